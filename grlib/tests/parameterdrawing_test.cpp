/*
 * Tests VParameterDrawing, starting with loading the header attributes of a graphics description,
 * including their defaults and errors. It then covers the position range and page geometry taken
 * from the a-priori range, and the rejection of positions outside that range. Further tests cover
 * PDF and SVG writes, which need their layers and restore layer visibility and position. Tracking
 * takes providers only from axes whose area is active. The range can also come from a chosen
 * section or from the data sets, with the description able to switch back to the a-priori range.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "grlib/parameterdrawing.h"
#include "grlib/yconstantdata.h"

namespace parameterdrawing_test {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Load replaces the name set before, even with an empty one when the attribute is absent. A
// missing filter becomes main, and a missing or empty group becomes the default group.
TEST(ParameterDrawing, ListsTheDescriptionByItsNameFilterAndGroup)
{
    TempDir dir;
    const struct {
        std::string xml;
        std::wstring name, filter, group;
    } cases[] = {
        {"<graphics name='Геометрия' group='Путь' filter='main;office'/>", L"Геометрия", L"main;office", L"Путь"},
        {"<graphics name='n'/>", L"n", L"main", L"Прочие"},
        {"<graphics group=''/>", L"", L"main", L"Прочие"},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.file("d.xml"), c.xml);
        VParameterDrawing drawing;
        drawing.SetName(L"own name");
        EXPECT_TRUE(drawing.Load(dir.wfile(L"d.xml")));
        EXPECT_EQ(drawing.GetName(), c.name) << c.xml;
        EXPECT_EQ(drawing.GetFilter(), c.filter) << c.xml;
        EXPECT_EQ(drawing.GetGroup(), c.group) << c.xml;
        // The path given to Load is kept as the file path whatever the content.
        EXPECT_EQ(drawing.GetFilePath(), dir.wfile(L"d.xml"));
    }
}

TEST(ParameterDrawing, LoadPassesDescriptionErrorsOn)
{
    TempDir dir;
    // The value of the area's show_name makes Load throw invalid_argument. The name read from the
    // header before the error stays set.
    WriteBytes(dir.file("d.xml"), "<graphics name='kept'><area show_name='yes'/></graphics>");
    VParameterDrawing drawing;
    EXPECT_THROW(drawing.Load(dir.wfile(L"d.xml")), std::invalid_argument);
    EXPECT_EQ(drawing.GetName(), L"kept");
    VParameterDrawing missing;
    // A missing file makes Load return false rather than throw. The description stays
    // default-constructed and the group keeps its default.
    EXPECT_FALSE(missing.Load(dir.wfile(L"missing.xml")));
    EXPECT_EQ(missing.GetDescription(), VGraphDescription());
    EXPECT_EQ(missing.GetGroup(), L"Прочие");
}

// A page of one area and two axes over an a-priori range of 2.5 pages.
struct Paged {
    VParameterDrawing drawing;
    double page = 0;

    explicit Paged(double pages = 2.5)
    {
        drawing.SetSize(400, 200);
        drawing.AddLayer(L"Dynamic");
        drawing.AddLayer(L"PageNumbers");
        auto area = std::make_shared<VArea>();
        area->SetSize(400, 200);
        for (int i = 0; i < 2; ++i) {
            // Both axes share one area and the drawing's device, so they always move together.
            auto axes = std::make_shared<VAxes>(area, drawing.GetDevice());
            axes->SetScaleX(1);
            drawing.axes.push_back(axes);
        }
        page = drawing.GetPageLength();
        drawing.aprinfo = std::make_shared<VAprinfo>(1);
        drawing.aprinfo->absCoordBase = 1000;
        // Worked range: the minimum is 1000 - 100 = 900 and the maximum is (1000 + pages * page -
        // 200) + 100 = 900 + pages * page. The range is therefore exactly `pages` page lengths.
        drawing.aprinfo->absCoordEnd = 1000 + pages * page - 200;
    }
};

TEST(ParameterDrawing, PagesCoverTheTrackRange)
{
    Paged p;
    ASSERT_GT(p.page, 0);
    // The a-priori range gets a 100 margin on each side.
    EXPECT_DOUBLE_EQ(p.drawing.GetMinPosition(), 900);
    EXPECT_DOUBLE_EQ(p.drawing.GetMaxPosition(), 900 + 2.5 * p.page);
    // Partial pages count as whole ones: 2.5 pages gives 3, 2 gives 2 and 2.01 gives 3.
    EXPECT_EQ(p.drawing.GetPageCount(), 3u);
    p.drawing.SetPage(2);
    // Pages count from 0. Page 2 starts two page lengths after the minimum, and every axes' origin
    // follows the position.
    EXPECT_DOUBLE_EQ(p.drawing.GetPosition(), 900 + 2 * p.page);
    EXPECT_DOUBLE_EQ(p.drawing.axes[1]->GetOriginX(), 900 + 2 * p.page);
    EXPECT_EQ(Paged(2).drawing.GetPageCount(), 2u);
    EXPECT_EQ(Paged(2.01).drawing.GetPageCount(), 3u);
}

TEST(ParameterDrawing, SetPositionOnlyWithinTheRange)
{
    Paged p;
    const double min = p.drawing.GetMinPosition();
    const double max = p.drawing.GetMaxPosition();
    p.drawing.SetPosition(min + 10);
    for (double outside : {min - 0.001, max + 0.001}) {
        // A position outside [min, max] is ignored: NeedsRepaint reports false and both origins
        // stay at min + 10.
        p.drawing.SetPosition(outside);
        EXPECT_FALSE(p.drawing.NeedsRepaint());
        EXPECT_DOUBLE_EQ(p.drawing.axes[0]->GetOriginX(), min + 10);
        EXPECT_DOUBLE_EQ(p.drawing.axes[1]->GetOriginX(), min + 10);
    }
    // Both ends of the range are accepted.
    for (double inside : {min, max}) {
        p.drawing.SetPosition(inside);
        EXPECT_TRUE(p.drawing.NeedsRepaint());
        EXPECT_DOUBLE_EQ(p.drawing.axes[0]->GetOriginX(), inside);
        EXPECT_DOUBLE_EQ(p.drawing.axes[1]->GetOriginX(), inside);
    }
}

// Counts page objects by finding each /Type /Page marker and skipping those that are really /Type
// /Pages. Twelve is the length of that longer marker.
int CountPdfPages(const std::string& pdf)
{
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1)) {
        pages += pdf.compare(at, 12, "/Type /Pages") != 0;
    }
    return pages;
}

TEST(ParameterDrawing, MultiPagePdfLeavesPageNumbersHidden)
{
    TempDir dir;
    Paged p;
    // The write pages through the drawing. Afterwards the position must be 910 again and the
    // PageNumbers layer hidden, even though it was made visible beforehand.
    p.drawing.SetPosition(910);
    p.drawing.FindLayer(L"PageNumbers")->SetVisible(true);
    p.drawing.SaveMultiPagePDF(dir.file("all.pdf"));
    EXPECT_EQ(CountPdfPages(ReadBytes(dir.file("all.pdf"))), 3);
    EXPECT_FALSE(p.drawing.FindLayer(L"PageNumbers")->IsVisible());
    EXPECT_DOUBLE_EQ(p.drawing.GetPosition(), 910);

    VParameterDrawing bare;  // no axes: one page, and the write ends
    bare.SetSize(100, 100);
    bare.AddLayer(L"PageNumbers");
    EXPECT_EQ(bare.GetPageCount(), 1u);
    bare.SaveMultiPagePDF(dir.file("bare.pdf"));
    EXPECT_EQ(CountPdfPages(ReadBytes(dir.file("bare.pdf"))), 1);
    // The whole-drawing SVG also works with no axes.
    bare.SaveWholeSVG(dir.file("bare.svg"));
    EXPECT_FALSE(ReadBytes(dir.file("bare.svg")).empty());
}

TEST(ParameterDrawing, WritesNeedTheirLayers)
{
    TempDir dir;
    VParameterDrawing drawing;
    drawing.SetSize(100, 100);
    // Without the layers, all three writes throw runtime_error, and the multi-page PDF error
    // carries the text checked below.
    try {
        drawing.SaveMultiPagePDF(dir.file("x.pdf"));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Слой не найден"), std::string::npos);
    }
    EXPECT_THROW(drawing.SaveAs(dir.file("x.svg"), VDrawing::SaveTypeSVG), std::runtime_error);
    EXPECT_THROW(drawing.SaveAllPages(dir.file("y.svg"), VDrawing::SaveTypeSVG), std::runtime_error);
    // None of the writes leaves data behind: each file reads back empty.
    EXPECT_TRUE(ReadBytes(dir.file("x.pdf")).empty());
    EXPECT_TRUE(ReadBytes(dir.file("x.svg")).empty());
    EXPECT_TRUE(ReadBytes(dir.file("y.svg")).empty());
}

TEST(ParameterDrawing, SaveAsRestoresDynamic)
{
    TempDir dir;
    // Both starting states of the Dynamic layer are tried. Each must come back unchanged after
    // SaveAs and after SaveAllPages, and the width must stay at 400.
    for (bool visible : {true, false}) {
        Paged p;
        p.drawing.FindLayer(L"Dynamic")->SetVisible(visible);
        p.drawing.SaveAs(dir.file("p.svg"), VDrawing::SaveTypeSVG);
        EXPECT_EQ(p.drawing.FindLayer(L"Dynamic")->IsVisible(), visible);
        p.drawing.SaveAllPages(dir.file("all.svg"), VDrawing::SaveTypeSVG);
        EXPECT_EQ(p.drawing.FindLayer(L"Dynamic")->IsVisible(), visible);
        EXPECT_DOUBLE_EQ(p.drawing.GetWidth(), 400);
    }
    EXPECT_FALSE(ReadBytes(dir.file("all.svg")).empty());
}

TEST(ParameterDrawing, TracksTheProvidersOfTheActiveAxes)
{
    Paged p;
    auto second = std::make_shared<VArea>();
    // The second axes gets its own area, so the two can be activated separately.
    p.drawing.axes[1] = std::make_shared<VAxes>(second, p.drawing.GetDevice());
    auto first = std::make_shared<VYConstantData>(p.drawing.axes[0], 1, L"a");
    auto other = std::make_shared<VYConstantData>(p.drawing.axes[1], 2, L"b");
    p.drawing.trackedByAxes[p.drawing.axes[0]] = {first};
    p.drawing.trackedByAxes[p.drawing.axes[1]] = {other};
    // Tracking is recomputed only by UpdateTracking, so it is called after each activation change.
    p.drawing.UpdateTracking();
    // With no active area, nothing is tracked.
    EXPECT_EQ(p.drawing.GetTrackedCount(), 0u);
    second->SetActive(true);
    p.drawing.UpdateTracking();
    ASSERT_EQ(p.drawing.GetTrackedCount(), 1u);
    EXPECT_EQ(p.drawing.GetTracked(0), other);
    p.drawing.axes[0]->GetArea()->SetActive(true);
    p.drawing.UpdateTracking();
    ASSERT_EQ(p.drawing.GetTrackedCount(), 2u);
    // With both active, providers come in the order of the axes, so the first axes' provider is at
    // index 0.
    EXPECT_EQ(p.drawing.GetTracked(0), first);
}

TEST(ParameterDrawing, NothingModifiedWithoutDataOrTransaction)
{
    Paged p;
    EXPECT_FALSE(p.drawing.IsModified());
    // SaveData must return without error when there are no data sets.
    p.drawing.SaveData();  // nothing to save, nothing to commit
}

TEST(ParameterDrawing, ChosenSectionGivesTheRange)
{
    Paged p;
    *p.drawing.aprinfo = testing_support::MakeWay(10, 5, 0.0);
    p.drawing.sectionText = L"11 км 200 м - 13 км 500 м";
    p.drawing.sectionBegin = VWayCoord(11, 200);
    p.drawing.sectionEnd = VWayCoord(13, 500);
    // A chosen section overrides the a-priori range. The range runs from the section's begin
    // coordinate minus 100 to its end coordinate plus 100.
    EXPECT_DOUBLE_EQ(p.drawing.GetMinPosition(), p.drawing.aprinfo->GetAbsCoord(VWayCoord(11, 200), true) - 100);
    EXPECT_DOUBLE_EQ(p.drawing.GetMaxPosition(), p.drawing.aprinfo->GetAbsCoord(VWayCoord(13, 500), true) + 100);
    // From 11 km 200 m to 13 km 500 m is 2300 on this way, and 2300 plus the two margins of 100
    // gives 2500.
    EXPECT_DOUBLE_EQ(p.drawing.GetMaxPosition() - p.drawing.GetMinPosition(), 2500);
}

TEST(ParameterDrawing, DataSetsGiveTheRangeAndTheirChanges)
{
    // The detect option and the options singleton are set up before the generated ride is built.
    testing_support::SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
    VSingleton<VCalcOptions>::SetInitialized();
    Paged p;
    std::shared_ptr<VDataSet> ride = testing_support::MakeGeneratedDataSet(testing_support::VGeneratedRide{1, 0, false});
    const VAbsCoordData& abs = ride->GetAbsCoord();
    ASSERT_GT(abs.GetCount(), 1u);
    // Once a data set is added, the range follows the ride's first and last absolute coordinates
    // with the 100 margin, and the drawing reports itself modified.
    p.drawing.dataSets.push_back(ride);
    EXPECT_DOUBLE_EQ(p.drawing.GetMinPosition(), abs.GetItem(0) - 100);
    EXPECT_DOUBLE_EQ(p.drawing.GetMaxPosition(), abs.GetItem(abs.GetCount() - 1) + 100);
    EXPECT_TRUE(p.drawing.IsModified());
    // The description's choice of the a-priori range wins over the rides.
    TempDir dir;
    WriteBytes(dir.file("d.xml"), "<graphics abscoord_margins='1'/>");
    p.drawing.Load(dir.wfile(L"d.xml"));
    // The 900 is the a-priori base of 1000 less the margin of 100.
    EXPECT_DOUBLE_EQ(p.drawing.GetMinPosition(), 900);
    // A ride that cannot be written: the error names its file.
    try {
        p.drawing.SaveData();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // what() is a narrow string, so the wide file path is converted to UTF-8 before searching
        // for it.
        EXPECT_NE(std::string(e.what()).find(WStringToUtf8(ride->GetFileName().GetPath())), std::string::npos);
    }
}

}  // namespace parameterdrawing_test
