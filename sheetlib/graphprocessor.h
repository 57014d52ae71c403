#pragma once

// The kilometre sheets as a stage of the ride's chain: every kilometre of
// the ride is drawn on the three sheets (geometry, additional parameters by
// 436 and by 2230), page by page; the pages go to the per-kilometre PDF files
// and page images the save policies ask for, to printing as the print
// policies ask, and into each sheet's single PDF, written when the processor
// is destroyed with its chain.
//
// A sheet that fails on a kilometre is logged (level 1, the failure's text)
// and starts the next kilometre empty; the other sheets are drawn.
//
// Threads: the ride thread, inside the ride processor's pump; no thread of
// its own and no lock.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "calclib/ride/sheetaccess.h"
#include "sheetlib/mvgraph.h"

class VSituation;

class VMVGraphProcessor : public VSheetProcessorAccess {
public:
    using Sheets = std::array<std::unique_ptr<VMVGraph>, 3>;

    // The three sheets in the order geometry, 436, 2230, made for the start
    // (its folders and file base); their header providers are filled from
    // the start and the chief of the options. A missing sheet or situation
    // raises "Null pointer".
    VMVGraphProcessor(const VSheetStart& start, Sheets sheets);
    // The same with the ride's own sheets, made here for the start with the
    // environment (MakeRideSheets); a sheet not made leaves its place empty
    // and is passed over.
    VMVGraphProcessor(const VSheetStart& start, const VSheetEnvironment& environment);
    // Writes the three single PDFs, each guarded.
    ~VMVGraphProcessor() override;

    void Put(const std::shared_ptr<VMVKmData>& km) override;
    bool Ready() const override { return !output_.empty(); }
    bool Empty() const override { return output_.empty(); }
    const VSheetPagePtr& Front() const override { return output_.front(); }
    void Pop() override { output_.pop_front(); }
    void Flush() override {}
    void Finish() override {}

    void SetPrintGeometry(bool print) override { SetPrint(0, print); }
    void SetPrintExtra(bool print) override { SetPrint(1, print); }
    void SetPrintExtra2230(bool print) override { SetPrint(2, print); }

    VMVGraph& GetSheet(size_t i) const { return *sheets_.at(i); }
    bool HasSheet(size_t i) const { return sheets_.at(i) != nullptr; }

private:
    // The header providers filled from the start; the sheets may have gaps.
    void Start(const VSheetStart& start);
    void SetPrint(size_t i, bool print)
    {
        if (sheets_[i])
            sheets_[i]->printEnabled = print;
    }

    void DrawSheets(const VMVKmData& km);
    void DrawSheet(VMVGraph& sheet, const VMVKmData& km);
    // One page from x into the page store and, as asked, a page image of its
    // own (imageFolder not empty), the kilometre's PDF and printing; the x of
    // the next page.
    double DrawPage(VMVGraph& sheet, const VMVKmData& km, double x, const std::wstring& imageFolder, bool turnImages,
                    bool print, const std::wstring& kmText);
    void CollectPrintImages();

    const VSituation* situation_;
    Sheets sheets_;
    std::deque<VSheetPagePtr> output_;
};

// Makes the three sheets of a route section.
using VSheetFactory = std::function<VMVGraphProcessor::Sheets(const VSheetStart&, const VSheetEnvironment&)>;

// The ride processor's sheet maker: a processor of the factory's sheets for
// each route section, with the section's context and situation, the
// settings and the clock.
VSheetMaker MakeSheetMaker(VSheetFactory factory, VSheetSettings settings, std::function<VTime()> clock = {});

// The sheets of a ride's route section: the geometry sheet and the two
// sheets of the additional parameters, for the start's folders and file
// base.
VMVGraphProcessor::Sheets MakeRideSheets(const VSheetStart& start, const VSheetEnvironment& environment);

// The ride processor's sheet maker of the program: a processor of the ride's
// own sheets (MakeRideSheets) for each route section.
VSheetMaker MakeSheetMaker(VSheetSettings settings, std::function<VTime()> clock = {});
