#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/waycoord.h"
#include "dblib/ibdatabase.h"
#include "grlib/area.h"
#include "grlib/axes.h"
#include "grlib/drawing.h"
#include "grlib/graphdescription.h"

class VAprinfo;
class VDataProvider;
class VDataSet;

// The drawing of measured parameters laid out by a graph description: areas
// stacked between the page margins, each with its axes, showing rides
// against the absolute coordinate, scrolled along x and cut into pages of
// one page width. The graph template tree makes one per description file
// and asks it for the name, filter and group it lists the description
// under; whoever builds the drawing fills the members below.
class VParameterDrawing : public VDrawing {
public:
    VParameterDrawing();
    // Commits an open transaction; a failed commit is logged, never thrown.
    ~VParameterDrawing() override;

    // Remembers the path and reads the description from it over the values
    // held; a malformed value throws std::invalid_argument. False, with the
    // reader's text in `error` when given, when the file is missing or not
    // well-formed: the description then keeps the values it held.
    bool Load(const std::wstring& path, std::wstring* error = nullptr);
    // The description's name, not the drawing's own.
    std::wstring GetName() const override { return description_.name; }
    std::wstring GetFilter() const { return description_.filter; }
    // kOtherGraphsGroup for a description without a group.
    std::wstring GetGroup() const;
    static constexpr const wchar_t* kOtherGraphsGroup = L"Прочие";

    const std::wstring& GetFilePath() const { return filePath_; }
    const VGraphDescription& GetDescription() const { return description_; }

    void Layout() override;
    void AutoScale() override;
    // Layer "Dynamic" is hidden while writing and its visibility restored.
    void SaveAs(const std::string& fileName, int type) override;
    // Type 1 the whole track as one SVG, type 2 a PDF of every page.
    void SaveAllPages(const std::string& fileName, int type) override;
    // A page length that is 0 or not a number counts as one page.
    uint64_t GetPageCount() const override;
    double GetPageLength() const override;
    void SetPage(uint64_t page) override;
    bool IsModified() const override;
    void UpdateTracking() override;
    // Saves the changed data sets, then commits an active transaction and
    // starts a new one. A data set that cannot be saved raises the runtime
    // error with its file name; nothing is committed then.
    void SaveData() override;
    double GetPosition() const override;
    double GetMinPosition() const override;
    double GetMaxPosition() const override;
    // Within the range every axes moves to x and the drawing needs a repaint;
    // outside it nothing moves and no repaint is asked for.
    void SetPosition(double x) override;

    virtual void SaveWholeSVG(const std::string& fileName);
    // Shows layer "PageNumbers" while writing and leaves it hidden.
    virtual void SaveMultiPagePDF(const std::string& fileName);

    // What a builder fills.
    std::wstring sectionText;
    VWayCoord sectionBegin;
    VWayCoord sectionEnd;
    std::vector<VAreaSizer> sizers;
    std::vector<std::shared_ptr<VAxes>> axes;
    std::map<std::shared_ptr<VAxes>, std::vector<std::shared_ptr<VDataProvider>>> trackedByAxes;
    std::shared_ptr<VArea> headerArea;
    std::shared_ptr<VArea> footerArea;
    std::shared_ptr<uint64_t> pageNumber;
    std::vector<std::shared_ptr<VDataSet>> dataSets;
    std::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::shared_ptr<VAprinfo> aprinfo;

private:
    void SetOriginX(double x);

    std::wstring filePath_;
    VGraphDescription description_;
};
