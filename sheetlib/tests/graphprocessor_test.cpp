/*
 * Checks VMVGraphProcessor with three VTestSheet sheets, set up by SheetRun with the geometry, 436
 * and 2230 names and policies. SheetRun puts options into the fixture, builds the sheets with the
 * given metres-per-centimetre scales, keeps raw pointers to them and hands ownership to the
 * processor. Tests Put kilometres and then check page numbers, log lines, per-kilometre PDFs in
 * the Графики folder, page images in rec/graph and print images taken from the processor's queue.
 * Single PDFs are written only when the processor is destroyed, so tests that read them reset the
 * processor first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/oversteps/kmdata.h"
#include "grlib/documents.h"
#include "grlib/recordproviders.h"
#include "grlib/testing/pixelprobe.h"
#include "grlib/testing/pngcompare.h"
#include "sheetlib/graphprocessor.h"
#include "sheetlib/headerprovider.h"
#include "sheetlib/sheetimage.h"
#include "sheetlib/testing/memorypagestore.h"
#include "sheetlib/testing/pdfpages.h"
#include "sheetlib/testing/sheetfixture.h"
#include "sheetlib/testing/testsheet.h"

namespace graphprocessor_test {

using testing_support::LogCapture;
using testing_support::ReadPdfPages;
using testing_support::TempDir;
using testing_support::VSheetFixture;
using testing_support::VTestSheet;

namespace fs = std::filesystem;
using Options = std::vector<std::pair<std::wstring, std::wstring>>;

// Names are sorted so comparisons do not depend on directory order; a folder that does not exist
// gives an empty list.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A processor of three test sheets over the fixture's way, its files in a
// temporary folder (page images in its "rec" folder when asked).
struct SheetRun {
    explicit SheetRun(const Options& options = {},
                 std::array<double, 3> scales = {40, 40, 40}, bool recordingFolder = false)
    {
        for (const auto& [key, value] : options)
            fixture.Set(key, value);
        // An empty recording folder means no page images are written; otherwise they go under the
        // temporary folder's "rec".
        temp = recordingFolder ? Utf8ToWString(dir.file("rec")) : L"";
        // Parallel arrays: index 0 is the geometry sheet, 1 the 436 sheet, 2 the 2230 sheet, the
        // same order as scales and sheets.
        const VSheetNames* names[] = {&kGeometrySheetNames, &kExtraSheetNames, &kExtra2230SheetNames};
        const VSheetPolicy* policies[] = {&kGeometrySheetPolicy, &kExtraSheetPolicy, &kExtra2230SheetPolicy};
        VMVGraphProcessor::Sheets made;
        for (int i = 0; i < 3; ++i) {
            auto sheet = std::make_unique<VTestSheet>(dir.wpath(), temp, L"ride", fixture.Environment(), *names[i],
                                                      *policies[i], scales[i]);
            // The raw pointer is taken before ownership moves into the processor. It stays usable
            // only while the processor lives, not after processor.reset().
            sheets[i] = sheet.get();
            made[i] = std::move(sheet);
        }
        processor = std::make_unique<VMVGraphProcessor>(fixture.Start(dir.wpath(), temp), std::move(made));
    }
    void Put(const std::shared_ptr<VMVKmData>& km) { processor->Put(km); }
    // Drains the print queue in order, taking the front and popping it while the processor reports
    // Ready; an item that is not a VSheetImage comes back as null.
    std::vector<std::shared_ptr<const VSheetImage>> TakeImages()
    {
        std::vector<std::shared_ptr<const VSheetImage>> images;
        while (processor->Ready()) {
            images.push_back(std::dynamic_pointer_cast<const VSheetImage>(processor->Front()));
            processor->Pop();
        }
        return images;
    }
    std::string Graphs() const { return dir.file("Графики"); }
    // The kilometre's admin postfix, made into a valid file name, as it appears in a kilometre's
    // file name.
    std::wstring Postfix(const VMVKmData& km) const
    {
        std::wstring postfix = km.GetAdminPostfix();
        MakeValidFileName(postfix);
        return postfix;
    }

    VSheetFixture fixture;
    TempDir dir;
    std::wstring temp;
    VTestSheet* sheets[3] = {};
    std::unique_ptr<VMVGraphProcessor> processor;
};

TEST(SheetProcessor, AKilometreWithoutFramesDrawsNothing)
{
    // Every policy is on and there is a recording folder, so any output at all would show.
    SheetRun run({{L"SAVE_POLICY_GEOMETRY", L"все"}, {L"SAVE_POLICY_VZT", L"Да"}}, {40, 40, 40}, true);
    for (int i = 0; i < 3; ++i)
        run.sheets[i]->GetHeader().comment = L"нетронуто";
    run.processor->SetPrintGeometry(true);
    run.Put(run.fixture.MakeEmptyKm(11));
    EXPECT_TRUE(run.processor->Empty());
    EXPECT_FALSE(run.processor->Ready());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(run.sheets[i]->drawnKms.empty());
        EXPECT_EQ(run.sheets[i]->GetPageNumber(), 0u);
        EXPECT_EQ(run.sheets[i]->GetHeader().comment, L"нетронуто");
    }
    EXPECT_TRUE(FilesIn(run.Graphs()).empty());
    EXPECT_TRUE(FilesIn(run.dir.file("rec/graph")).empty());
}

TEST(SheetProcessor, SavedKilometresAreNumberedAndAnExistingFileIsReplacedAndLogged)
{
    SheetRun run({{L"SAVE_POLICY_GEOMETRY", L"все"},
                  {L"SAVE_POLICY_EXTRA", L"с отступлениями"},
                  {L"SAVE_POLICY_EXTRA_2330", L"с ограничениями скорости"}});
    const auto km = run.fixture.MakeKm(11, 1000, 1999);
    // Saved kilometres are numbered in order: the first Put writes (0), the second writes (1).
    const std::string first = "ride_ГРК_" + WStringToUtf8(run.Postfix(*km)) + "_(0).pdf";
    const std::string second = "ride_ГРК_" + WStringToUtf8(run.Postfix(*km)) + "_(1).pdf";
    fs::create_directories(run.Graphs());
    // A stale file already sits at the name the second save will use.
    testing_support::WriteBytes(run.Graphs() + "/" + second, "old");
    LogCapture log;
    run.Put(km);
    EXPECT_EQ(FilesIn(run.Graphs()), (std::vector<std::string>{first, second}));
    // The first Put does not touch the stale file, so nothing about it is logged.
    EXPECT_FALSE(log.Contains(1, Utf8ToWString(second)));
    run.Put(km);
    // The second Put replaces it and logs the full path.
    EXPECT_TRUE(log.Contains(1, Utf8ToWString(run.Graphs() + "/" + second)));
    EXPECT_EQ(ReadPdfPages(Utf8ToWString(run.Graphs() + "/" + second)).size(), 1u);
    EXPECT_EQ(ReadPdfPages(Utf8ToWString(run.Graphs() + "/" + first)).size(), 1u);
}

TEST(SheetProcessor, PageImagesOnlyWithARecordingFolderOneFilePerPage)
{
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder);
        // Geometry at 20 m/cm needs two pages for the kilometre, so there are two G images; the
        // other sheets at 40 m/cm need one each.
        SheetRun run({{L"SAVE_POLICY_VZT", L"Да"}, {L"PORTRAIT_ORIENTATION_TMP", L"Да"}}, {20, 40, 40}, folder);
        run.Put(run.fixture.MakeKm(11, 1000, 1999));
        if (!folder) {
            // Without a recording folder no graph folder is made in the run's folder either.
            EXPECT_FALSE(fs::exists(run.dir.file("graph")));
            continue;
        }
        const std::vector<std::string> files = FilesIn(run.dir.file("rec/graph"));
        // The geometry row's names; the two others are 436 and 2230 rows.
        EXPECT_EQ(files, (std::vector<std::string>{"E_11_0.tmp", "G_11_0.tmp", "G_11_1.tmp", "X_11_0.tmp"}));
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(testing_support::ReadPngSize(run.dir.file("rec/graph/G_11_1.tmp"), w, h));
        // Portrait: 2480 × 3508 pixels, A4 at 300 dpi.
        EXPECT_EQ(w, 2480u);
        EXPECT_EQ(h, 3508u);
    }
    SheetRun flat({{L"SAVE_POLICY_VZT", L"Да"}, {L"PORTRAIT_ORIENTATION_TMP", L"Нет"}}, {40, 40, 40}, true);
    flat.Put(flat.fixture.MakeKm(11, 1000, 1999));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(testing_support::ReadPngSize(flat.dir.file("rec/graph/G_11_0.tmp"), w, h));
    // Landscape swaps the sides.
    EXPECT_EQ(w, 3508u);
    EXPECT_EQ(h, 2480u);
}

TEST(SheetProcessor, PagesStartAtTheFirstFrameOrTheKilometreButNeverFarBeforeIt)
{
    // A page of the test sheet spans 40 m/cm over the strip's 3212 pixels.
    const double page = 40 * 3212 * 2.54 / 300;
    struct Case {
        double from;   // the first frame
        double start;  // the first page
        bool logged;
    };
    // A first frame after the kilometre's start (1030) gives a page start of 1000; one before it
    // (970) gives 970; one at 0 gives 0; any first frame below 0 gives 0 and is logged.
    for (const Case& c : {Case{1030, 1000, false}, Case{970, 970, false}, Case{0, 0, false}, Case{-1, 0, true},
                          Case{-600, 0, true}}) {
        SCOPED_TRACE(c.from);
        SheetRun run;
        LogCapture log;
        run.Put(run.fixture.MakeKm(11, c.from, 1999));
        EXPECT_EQ(log.Contains(1, L"Км 11: кадры начинаются"), c.logged);
        // The axes keep the last page's start.
        const uint64_t pages = c.start + page < 2000 ? 2 : 1;
        EXPECT_EQ(run.sheets[0]->GetPageNumber(), pages);
        EXPECT_NEAR(run.sheets[0]->GetStripAxes()->GetOriginX(), c.start + (pages - 1) * page, 1e-6);
    }
}

TEST(SheetProcessor, APageLoopThatDoesNotAdvanceEnds)
{
    SheetRun run;
    // A kilometre strip without width: a page would show nothing of the
    // kilometre, and the next page would start where this one did.
    run.sheets[0]->Area(L"strip")->SetSize(0, 121);
    LogCapture log;
    run.Put(run.fixture.MakeKm(11, 1000, 1999));
    EXPECT_TRUE(log.Contains(1, L"Км 11: листы не продвигаются"));
    // The loop gives up after one page, and the other sheets still get their single page.
    EXPECT_EQ(run.sheets[0]->GetPageNumber(), 1u);
    EXPECT_EQ(run.sheets[1]->GetPageNumber(), 1u);
}

TEST(SheetProcessor, EventsThatDidNotFitGetPagesOfTheirOwn)
{
    SheetRun run;
    run.sheets[0]->afterDrawKm = [](VTestSheet& sheet, const VMVKmData&) {
        for (int i = 0; i < 400; ++i)
            sheet.GetEvents().AddEvent(1500, L"500", L"Событие", 1);
    };
    run.Put(run.fixture.MakeKm(11, 1000, 1999));
    const uint64_t pages = run.sheets[0]->GetPageNumber();
    EXPECT_GT(pages, 1u);
    // Every page, the event pages included, reached the page store, and the events were used up.
    EXPECT_EQ(run.sheets[0]->GetPageStore().GetCount(), pages);
    EXPECT_EQ(run.sheets[0]->GetEvents().GetCount(), 0u);
    EXPECT_EQ(run.sheets[1]->GetPageNumber(), 1u);
    // The layers hidden for the event pages are shown again.
    EXPECT_TRUE(run.sheets[0]->FindLayer(L"Graphs")->IsVisible());
    EXPECT_TRUE(run.sheets[0]->FindLayer(L"Frames")->IsVisible());
}

TEST(SheetProcessor, EventPagesEndWhenAPageDrawsNoEvent)
{
    SheetRun run;
    run.sheets[0]->afterDrawKm = [](VTestSheet& sheet, const VMVKmData&) {
        // With the events layer hidden, no page can draw any event, so the event loop has to stop
        // rather than repeat.
        sheet.FindLayer(L"Events")->SetVisible(false);
    };
    LogCapture log;
    run.Put(run.fixture.MakeKm(11, 1000, 1999));
    // Exactly one kilometre-11 line is logged, and it reports that the events did not fit.
    EXPECT_EQ(log.Count(1, L"Км 11: "), 1u);
    EXPECT_TRUE(log.Contains(1, L"событий не поместились"));
    EXPECT_EQ(run.sheets[0]->GetEvents().GetCount(), 0u);
}

TEST(SheetProcessor, PrintImagesLeaveInSheetOrderEachAWholePage)
{
    SheetRun run({{L"PRINT_POLICY_GEOMETRY", L"все"}, {L"PRINT_POLICY_EXTRA", L"все"}, {L"PRINT_POLICY_EXTRA_2330", L"все"}},
            {10, 20, 40});
    run.processor->SetPrintGeometry(true);
    run.processor->SetPrintExtra(true);
    run.processor->SetPrintExtra2230(true);
    run.Put(run.fixture.MakeKm(11, 1000, 1999));
    const auto images = run.TakeImages();
    ASSERT_EQ(images.size(), 7u);
    for (const auto& image : images) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetImage().GetWidth(), 3508);
        EXPECT_EQ(image->GetImage().GetHeight(), 2480);
        EXPECT_TRUE(image->GetImage().IsValid());
    }
    // The page numbers 1, 2, 3, 4 of the geometry sheet, 1, 2 of the 436
    // sheet, 1 of the 2230 sheet: equal numbers, equal corners.
    const auto corner = [&](size_t i) {
        std::vector<uint32_t> pixels;
        // The top-right corner, 177 × 47 pixels, holds the page number.
        for (int y = 0; y < 47; ++y)
            for (int x = 3330; x < 3507; ++x)
                pixels.push_back(testing_support::ProbePixel(images[i]->GetImage(), x, y));
        return pixels;
    };
    const int numbers[] = {1, 2, 3, 4, 1, 2, 1};
    for (size_t i = 0; i < 7; ++i)
        for (size_t j = i + 1; j < 7; ++j)
            EXPECT_EQ(corner(i) == corner(j), numbers[i] == numbers[j]) << i << " " << j;
    // Printing off: nothing of that sheet.
    run.processor->SetPrintGeometry(false);
    run.Put(run.fixture.MakeKm(11, 1000, 1999));
    // Only the 436 and 2230 sheets' 2 + 1 images remain.
    EXPECT_EQ(run.TakeImages().size(), 3u);
}

// Keeps the page records to look at them.
class KeptPages : public VSheetPageStore {
public:
    void Add(std::unique_ptr<VPageRecording> page) override { pages.push_back(std::move(page)); }
    uint64_t GetCount() const override { return pages.size(); }
    void Write(const VPdfMetadata&, bool) override {}
    std::vector<std::unique_ptr<VPageRecording>> pages;
};

// Rows 0–46 and every second column from 118 to 3329. The two overloads read a cairo surface and a
// VRGBImage the same way, so the three outputs can be compared directly.
std::vector<uint32_t> HeaderPixels(cairo_surface_t* surface)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 47; ++y)
        for (int x = 118; x < 3330; x += 2)
            pixels.push_back(testing_support::ProbePixel(surface, x, y));
    return pixels;
}

std::vector<uint32_t> HeaderPixels(const VRGBImage& image)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 47; ++y)
        for (int x = 118; x < 3330; x += 2)
            pixels.push_back(testing_support::ProbePixel(image, x, y));
    return pixels;
}

TEST(SheetProcessor, DuplicateMarksThePageRecordOnly)
{
    // The header's pixels of the printed image, the page image and the page
    // record, without and with MARK_AS_DUPLICATE.
    std::vector<uint32_t> printed[2], image[2], recorded[2];
    for (const int duplicate : {0, 1}) {
        SheetRun run({{L"MARK_AS_DUPLICATE", duplicate ? L"Да" : L"Нет"}, {L"PRINT_POLICY_GEOMETRY", L"все"},
                 {L"SAVE_POLICY_VZT", L"Да"}, {L"PORTRAIT_ORIENTATION_TMP", L"Нет"}},
                {40, 40, 40}, true);
        auto kept = std::make_unique<KeptPages>();
        // The reference stays valid after the move because the sheet owns the store while run
        // lives.
        KeptPages& pages = *kept;
        run.sheets[0]->SetPageStore(std::move(kept));
        run.processor->SetPrintGeometry(true);
        run.Put(run.fixture.MakeKm(11, 1000, 1999));
        const auto images = run.TakeImages();
        ASSERT_EQ(images.size(), 1u);
        ASSERT_EQ(pages.pages.size(), 1u);
        testing_support::ImageCanvas canvas(3508, 2480);
        // Replays the recorded page onto a blank landscape canvas at the origin so it can be read
        // pixel by pixel.
        cairo_set_source_surface(canvas.context(), pages.pages[0]->GetSurface(), 0, 0);
        cairo_paint(canvas.context());
        cairo_surface_t* png = cairo_image_surface_create_from_png(run.dir.file("rec/graph/G_11_0.tmp").c_str());
        printed[duplicate] = HeaderPixels(images[0]->GetImage());
        image[duplicate] = HeaderPixels(png);
        recorded[duplicate] = HeaderPixels(canvas.surface());
        // The PNG surface was created here and is released once its pixels are copied.
        cairo_surface_destroy(png);
    }
    // The printed image and the page image are the same with and without the mark; only the page
    // record changes.
    EXPECT_EQ(printed[1], printed[0]);
    EXPECT_EQ(image[1], image[0]);
    EXPECT_NE(recorded[1], recorded[0]);
    EXPECT_EQ(image[0], printed[0]);
}

TEST(SheetProcessor, AFailedSheetLeavesNothingToTheNextKilometre)
{
    SheetRun run(Options{{L"SAVE_POLICY_GEOMETRY", L"все"}});
    bool fail = true;
    std::vector<uint64_t> leftovers;
    run.sheets[0]->beforeDrawKm = [&](VTestSheet& sheet, const VMVKmData&) {
        // Read at the start of each kilometre, so after the failed one it shows what was left
        // behind.
        leftovers = {sheet.Events().GetCount(), sheet.Lines().GetCount(), sheet.Provider(L"passport").GetCount()};
    };
    run.sheets[0]->afterDrawKm = [&](VTestSheet&, const VMVKmData&) {
        if (fail)
            throw std::runtime_error("сбой листа");
    };
    LogCapture log;
    const auto km11 = run.fixture.MakeKm(11, 1000, 1999);
    run.Put(km11);
    EXPECT_TRUE(log.Has(L"сбой листа"));
    // The failure affects only sheet 0: the other sheets still draw their page.
    EXPECT_EQ(run.sheets[1]->GetPageNumber(), 1u);
    EXPECT_EQ(run.sheets[2]->GetPageNumber(), 1u);
    EXPECT_EQ(run.sheets[0]->GetPageNumber(), 0u);
    // The next kilometre starts empty, in a file of its own.
    fail = false;
    const auto km12 = run.fixture.MakeKm(12, 2000, 2999);
    run.Put(km12);
    EXPECT_EQ(leftovers, (std::vector<uint64_t>{0, 0, 0}));
    EXPECT_EQ(run.sheets[0]->GetPageNumber(), 1u);
    const std::string failed = run.Graphs() + "/ride_ГРК_" + WStringToUtf8(run.Postfix(*km11)) + "_(0).pdf";
    // The failed kilometre used number (0), so the next one is saved as (1).
    const std::string next = run.Graphs() + "/ride_ГРК_" + WStringToUtf8(run.Postfix(*km12)) + "_(1).pdf";
    EXPECT_LE(ReadPdfPages(Utf8ToWString(failed)).size(), 1u);  // cairo's blank page at most
    EXPECT_EQ(ReadPdfPages(Utf8ToWString(next)).size(), 1u);
    // The failed kilometre's page never reached the single PDF.
    EXPECT_EQ(run.sheets[0]->GetPageStore().GetCount(), 1u);
}

TEST(SheetProcessor, TheDestructorWritesEverySheetsSinglePdf)
{
    // At 20 m/cm the geometry sheet takes two pages a kilometre, so four for the two kilometres;
    // the others take one each, so two.
    SheetRun run({}, {20, 40, 40});
    run.Put(run.fixture.MakeKm(11, 1000, 1999));
    run.Put(run.fixture.MakeKm(12, 2000, 2999));
    run.processor.reset();
    EXPECT_EQ(ReadPdfPages(run.dir.wfile(L"ride_ГРК.pdf")).size(), 4u);
    EXPECT_EQ(ReadPdfPages(run.dir.wfile(L"ride_ДОП_436р.pdf")).size(), 2u);
    EXPECT_EQ(ReadPdfPages(run.dir.wfile(L"ride_ДОП_2230.pdf")).size(), 2u);
    // The temporary .part name is gone once the file is complete.
    EXPECT_FALSE(fs::exists(run.dir.file("ride_ГРК.pdf.part")));

    // A sheet never given a kilometre: a valid file, with cairo's blank page
    // at most.
    SheetRun idle;
    idle.processor.reset();
    EXPECT_LE(ReadPdfPages(idle.dir.wfile(L"ride_ГРК.pdf")).size(), 1u);
}

// PDF object numbers of the pages in page order, so two files with the same pages can be compared
// for order.
std::vector<uint32_t> Objects(const std::wstring& path)
{
    std::vector<uint32_t> objects;
    for (const auto& page : ReadPdfPages(path))
        objects.push_back(page.object);
    return objects;
}

TEST(SheetProcessor, PageOrderFollowsTheSortingAndTheLastDirection)
{
    struct Case {
        const wchar_t* sorting;
        double from, to;  // the last kilometre's frames
        bool reversed;
    };
    // The direction of the last kilometre's frames decides: ascending frames reverse the page
    // order under на убывание пикетажа, descending frames reverse it under на нарастание пикетажа,
    // and a kilometre with a single coordinate or без сортировки keeps the order.
    const Case cases[] = {
        {L"на убывание пикетажа", 2000, 2999, true},
        {L"на убывание пикетажа", 2999, 2000, false},
        {L"на убывание пикетажа", 2500, 2500, false},
        {L"на нарастание пикетажа", 2999, 2000, true},
        {L"на нарастание пикетажа", 2000, 2999, false},
        {L"без сортировки", 2999, 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.sorting)) + " " + std::to_string(c.from));
        std::vector<uint32_t> orders[2];
        for (const bool sorted : {false, true}) {
            SheetRun run(Options{{L"PAGE_SORTING", sorted ? c.sorting : L"без сортировки"}});
            run.Put(run.fixture.MakeKm(11, 1000, 1999));
            run.Put(run.fixture.MakeKm(12, c.from, c.to));
            run.processor.reset();
            orders[sorted] = Objects(run.dir.wfile(L"ride_ГРК.pdf"));
        }
        ASSERT_EQ(orders[0].size(), 2u);
        std::vector<uint32_t> expected = orders[0];
        if (c.reversed)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(orders[1], expected);
    }
}

// A4 in points.
constexpr double kA4Long = 841.89;
constexpr double kA4Short = 595.28;

TEST(SheetProcessor, PagesAreA4AndPortraitTurnsEveryPage)
{
    SheetRun run({{L"PORTRAIT_ORIENTATION_SINGLE_PDF", L"Да"}, {L"PORTRAIT_ORIENTATION_SPLITTED_PDF", L"Да"},
             {L"SAVE_POLICY_GEOMETRY", L"все"}},
            {20, 40, 40});
    const auto km = run.fixture.MakeKm(11, 1000, 1999);
    run.Put(km);
    const auto kmPages =
        ReadPdfPages(Utf8ToWString(run.Graphs() + "/ride_ГРК_" + WStringToUtf8(run.Postfix(*km)) + "_(0).pdf"));
    run.processor.reset();
    const auto pages = ReadPdfPages(run.dir.wfile(L"ride_ГРК.pdf"));
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(kmPages.size(), 2u);
    for (const auto& page : pages) {
        // Portrait: every page in the single PDF is set on its short side.
        EXPECT_NEAR(page.width, kA4Short, 0.01);
        EXPECT_NEAR(page.height, kA4Long, 0.01);
    }
    for (const auto& page : kmPages)
        EXPECT_NEAR(page.width, kA4Short, 0.01);
    const auto extra = ReadPdfPages(run.dir.wfile(L"ride_ДОП_436р.pdf"));
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_NEAR(extra[0].width, kA4Short, 0.01);
    EXPECT_NEAR(extra[0].height, kA4Long, 0.01);
    // Landscape unless asked: A4 on its long side.
    SheetRun landscape(Options{{L"SAVE_POLICY_GEOMETRY", L"все"}});
    landscape.Put(landscape.fixture.MakeKm(11, 1000, 1999));
    landscape.processor.reset();
    for (const auto& page : ReadPdfPages(landscape.dir.wfile(L"ride_ГРК.pdf"))) {
        EXPECT_NEAR(page.width, kA4Long, 0.01);
        EXPECT_NEAR(page.height, kA4Short, 0.01);
    }
}

// The engineers measure on paper: a strip's metres per centimetre and its
// units per centimetre hold on the printed page, landscape and turned, in
// the single PDF and in the kilometre's own.
TEST(SheetProcessor, AStripKeepsItsScaleOnThePrintedPage)
{
    constexpr double kPointsPerCm = 72 / 2.54;
    for (const bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        const wchar_t* turn = portrait ? L"Да" : L"Нет";
        SheetRun run({{L"PORTRAIT_ORIENTATION_SINGLE_PDF", turn}, {L"PORTRAIT_ORIENTATION_SPLITTED_PDF", turn},
                      {L"SAVE_POLICY_GEOMETRY", L"все"}},
                     {20, 40, 40});
        const auto km = run.fixture.MakeKm(11, 1000, 1999);
        run.Put(km);
        const VAxes& strip = *run.sheets[0]->GetStripAxes();
        const double width = strip.GetArea()->GetWidth();
        // Metres across the strip's full width; at 20 m/cm that is about 20 times the strip's
        // width on paper in centimetres.
        const double metres = std::fabs(strip.XToValue(width) - strip.XToValue(0));
        // Pixels for one unit of the y scale.
        const double unitPixels = std::fabs(strip.ValueToY(0) - strip.ValueToY(strip.GetScaleY()));
        run.processor.reset();
        for (const std::wstring& path :
             {run.dir.wfile(L"ride_ГРК.pdf"),
              Utf8ToWString(run.Graphs() + "/ride_ГРК_" + WStringToUtf8(run.Postfix(*km)) + "_(0).pdf")}) {
            SCOPED_TRACE(WStringToUtf8(path));
            const testing_support::VPdfMatrix page = testing_support::ReadPageTransform(path, 0);
            // The page transform turns pixels into points, and dividing by points per centimetre
            // gives paper centimetres.
            const double stripCm = width * page.ScaleX() / kPointsPerCm;
            EXPECT_NEAR(metres / stripCm, 20, 0.02);
            // One unit of the strip's axes a centimetre of paper.
            EXPECT_NEAR(unitPixels * page.ScaleY() / kPointsPerCm, 1, 0.01);
            // Within the paper's 29.7 cm less the margins.
            EXPECT_GT(stripCm, 26.5);
            EXPECT_LT(stripCm, 27.5);
        }
    }
}

// The file without its creation and modification dates.
std::string WithoutDates(const std::string& path)
{
    // Replaces each PDF date string, "(D:" with 14 digits and whatever follows up to ")", with
    // "(D:)", so two runs made at different times can be compared byte for byte.
    return std::regex_replace(testing_support::ReadBytes(path), std::regex("\\(D:[0-9]{14}[^)]*\\)"), "(D:)");
}

TEST(SheetProcessor, TheSinglePdfFromTheDiskEqualsTheOneKeptInMemory)
{
    std::string files[2];
    for (const bool memory : {false, true}) {
        SheetRun run(Options{{L"PAGE_SORTING", L"на нарастание пикетажа"}}, {20, 40, 40});
        if (memory)
            run.sheets[0]->SetPageStore(
                std::make_unique<testing_support::VMemoryPageStore>(run.sheets[0]->GetSinglePdfSpec()));
        run.sheets[0]->afterDrawKm = [](VTestSheet& sheet, const VMVKmData&) {
            for (int i = 0; i < 200; ++i)
                sheet.GetEvents().AddEvent(1500 + i, L"", L"Событие", 1);
        };
        for (int km = 11; km <= 12; ++km)
            run.Put(run.fixture.MakeKm(km, km * 1000 - 10000, km * 1000 - 9001));
        run.processor.reset();
        files[memory] = WithoutDates(run.dir.file("ride_ГРК.pdf"));
        EXPECT_GT(ReadPdfPages(run.dir.wfile(L"ride_ГРК.pdf")).size(), 4u);
    }
    // Guards against two empty reads passing the equality check.
    EXPECT_FALSE(files[0].empty());
    EXPECT_TRUE(files[0] == files[1]);
}

}  // namespace graphprocessor_test
