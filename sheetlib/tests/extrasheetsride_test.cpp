/*
 * Drives one ride through a ride processor with all three sheets switched on and checks what it
 * writes. It checks the per-kilometre PDFs, the page images and the data file that reads them back
 * as pictures, the pages sent to print, and the single PDFs. The fixture sets detection options
 * and the published config before any test body runs, and MakeSetup wires the shared recorder and
 * print queue into the processor. Print pages are matched to saved page images by sampling pixels,
 * which recovers the order in which sheets were printed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/ride/rideprocessor.h"
#include "calclib/ride/testing/chaintags.h"
#include "calclib/ride/testing/ridefakes.h"
#include "grlib/testing/pixelprobe.h"
#include "sheetlib/graphprocessor.h"
#include "sheetlib/sheetimage.h"
#include "sheetlib/testing/pdfpages.h"
#include "sheetlib/testing/sheetfixture.h"
#include "vztlib/paramtypes.h"

namespace extrasheetsride_test {

using namespace testing_support;
namespace fs = std::filesystem;

// Keeps the pages it is handed.
class KeptQueue : public VPrintQueueAccess {
public:
    // Stores every page as it arrives, so the test can read the print order from pages.
    void Put(const VSheetPagePtr& page) override { pages.push_back(page); }
    std::vector<VSheetPagePtr> pages;
};

std::vector<std::string> FilesIn(const fs::path& folder)
{
    // A folder that does not exist yields an empty list rather than an error.
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared
    // with fixed expected lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Whether a print image is the page of a page image file, by a grid of
// pixels over the whole page and every pixel of the page number's corner.
bool IsPageOf(const VRGBImage& image, cairo_surface_t* png)
{
    // Returns early when the sizes differ, so the pixel loops below only run over images of equal
    // size.
    if (cairo_image_surface_get_width(png) != image.GetWidth() ||
        cairo_image_surface_get_height(png) != image.GetHeight())
        return false;
    // A sparse grid starting at (5,3) and stepping 13 pixels across and 17 down, so a whole page
    // is checked without reading every pixel.
    for (int64_t y = 3; y < image.GetHeight(); y += 17)
        for (int64_t x = 5; x < image.GetWidth(); x += 13)
            if (ProbePixel(image, x, y) != ProbePixel(png, static_cast<int>(x), static_cast<int>(y)))
                return false;
    // Every pixel of columns 3330 to 3506 and rows 0 to 46 is compared, so pages that differ only
    // in that corner are still told apart.
    for (int y = 0; y < 47; ++y)
        for (int x = 3330; x < 3507; ++x)
            if (ProbePixel(image, x, y) != ProbePixel(png, x, y))
                return false;
    return true;
}

// A ride of kilometres 1 to 3 through the real stages of one section and the
// program's sheet maker, with a real recording, every save and print policy
// "все" and the page images saved for the data file.
class ExtraSheetsRide : public ::testing::Test {
protected:
    // Members such as options_, situation_ and config_ are built before this body runs, so the
    // options and the config set here are made inside their scopes.
    ExtraSheetsRide()
    {
        // Every chain option is turned off first, so only the stages and policies set below take
        // effect.
        for (const wchar_t* name : ChainOptionNames())
            SetDetectOption(name, L"Нет");
        SetDetectOption(L"APPEND_VPS_TO_FILENAME", L"Нет");
        SetDetectOption(L"SAVE_CORRECTED_COORDINATE", L"Да");
        SetDetectOption(L"SHOW_INVALID_COORD", L"Да");
        SetDetectOption(L"SAVE_POLICY_VZT", L"Да");
        // Landscape page images, to compare with the print images.
        SetDetectOption(L"PORTRAIT_ORIENTATION_TMP", L"Нет");
        // Each of the six save and print policies for the three sheets gets the same value, so
        // every sheet is both saved and printed.
        for (const wchar_t* key : {L"SAVE_POLICY_GEOMETRY", L"SAVE_POLICY_EXTRA", L"SAVE_POLICY_EXTRA_2330",
                                   L"PRINT_POLICY_GEOMETRY", L"PRINT_POLICY_EXTRA", L"PRINT_POLICY_EXTRA_2330"})
            SetDetectOption(key, L"все");
        way.dirCode = L"27001";
        way.wayName = L"1";
        way.isLoaded = true;
        // A single division from 0 to 4000 covers every coordinate the ride reaches, which goes up
        // to 2999.
        VAprinfoDivisionRecord division;
        division.base = 0;
        division.end = 4000;
        division.isThere = true;
        division.pchCode = L"3";
        way.divisionList.records.push_back(division);
        // The config is marked initialized, the three printing flags are raised, and only then is
        // it published, so readers see all three flags at once.
        VSingleton<VMvConfig>::SetInitialized();
        VSingleton<VMvConfig>::Instance().PrintingGeometry = true;
        VSingleton<VMvConfig>::Instance().PrintingExtra = true;
        VSingleton<VMvConfig>::Instance().PrintingExtra2330 = true;
        VSingleton<VMvConfig>::Publish();
    }

    VRideProcessorSetup MakeSetup()
    {
        VRideProcessorSetup setup;
        setup.spoolerFolder = temp.wpath() + L"/spooler";
        setup.sectionName = L"поездка";
        setup.expressDetector = std::make_shared<FakeExpressDetector>();
        setup.recorder = recorder;
        setup.switches = VChainSwitches{};
        // A fixed clock keeps the folder and file names the processor derives from the time the
        // same on every run.
        setup.clock = [] { return MakeTime(2024, 3, 5, 7, 8, 9); };
        VSheetSettings settings;
        settings.versionText = kTestVersion;
        setup.sheets = MakeSheetMaker(settings, TestClock);
        setup.printQueue = queue;
        return setup;
    }

    ScopedOptions options_;
    ScopedSituation situation_;
    VSingleton<VMvConfig>::VScopedOverride config_;
    TempDir temp;
    std::shared_ptr<VRideRecorder> recorder = std::make_shared<VRideRecorder>();
    std::shared_ptr<KeptQueue> queue = std::make_shared<KeptQueue>();
    VAprinfo way = MakeWay(1, 4);
    VMvRideDescr descr = MakeRideDescr(1, MakeTime(2024, 3, 5, 7, 0, 0), 0);
};

TEST_F(ExtraSheetsRide, EveryOutputOfTheThreeSheets)
{
    std::wstring folder, name, recording;
    // Captures warnings and above; each captured text is reported as a failure below, so the ride
    // must finish without a warning.
    LogCapture log(VLOG_WARN);
    {
        // The processor lives only inside this block, so it is destroyed before the files it wrote
        // are inspected.
        VMvRideProcessor processor(MakeSetup());
        processor.BuildChain(way, descr, 0);
        folder = processor.GetRideFolder();
        name = processor.GetRideFileName(0);
        recording = recorder->GetLastSegmentFolder();
        // The second argument grows by 0.25 per frame, so frame 11996 reaches 2999 and the ride
        // spans three kilometres.
        for (int32_t n = 1; n <= 11996; ++n) {
            const auto frame = MakeFrame(n, 0.25 * n);
            // Each frame's way coordinate is taken from the processor's own situation, so it
            // agrees with the correction it applies.
            frame->wayCoord = processor.GetSituation().GetRealCoord(frame->correctedAbsCoord);
            processor.Put(*frame);
        }
        processor.Finish();
    }
    for (const auto& text : log.Texts())
        ADD_FAILURE() << WStringToUtf8(text);

    // Per-kilometre PDFs of all three sheets, a page each.
    const std::vector<std::string> graphs = FilesIn(fs::path(WStringToUtf8(folder)) / "Графики");
    // One PDF per kilometre and sheet is expected, which gives three files for each suffix.
    for (const char* suffix : {"_ГРК_", "_ДОП_436р_", "_ДОП_2230_"}) {
        SCOPED_TRACE(suffix);
        const auto count = std::count_if(graphs.begin(), graphs.end(), [&](const std::string& file) {
            return file.find(suffix) != std::string::npos && file.ends_with(".pdf");
        });
        EXPECT_EQ(count, 3);
    }

    // A page image per page in "graph", read back by the data file's
    // assembly as pictures of kinds 3, 4 and 5.
    const std::vector<std::string> images = FilesIn(fs::path(WStringToUtf8(recording)) / "graph");
    // Names run prefix, kilometre, then a running index from 0 to 2, and they are listed sorted.
    EXPECT_EQ(images, (std::vector<std::string>{"E_1_0.tmp", "E_2_1.tmp", "E_3_2.tmp", "G_1_0.tmp", "G_2_1.tmp",
                                                "G_3_2.tmp", "X_1_0.tmp", "X_2_1.tmp", "X_3_2.tmp"}));
    fs::create_directories(temp.file("rides"));
    // The data file is built from the recording folder, which is how the page images become
    // pictures.
    const VRideFileResult saved =
        WriteSegmentFolderFile(recording, temp.wfile(L"rides"), temp.wfile(L"rides"), VRideFileContext());
    ASSERT_TRUE(saved.written) << WStringToUtf8(saved.answer);
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(saved.dataFile, VDataSet::OpenedForReading)) << WStringToUtf8(dataSet.GetLastMessage());
    ASSERT_TRUE(dataSet.Load(TRACKMEASURE));
    const VPictureList& pictures = dataSet.GetPictureList(TRACKMEASURE);
    ASSERT_EQ(pictures.GetCount(), 9u);
    std::vector<int32_t> kinds;
    for (size_t i = 0; i < pictures.GetCount(); ++i)
        kinds.push_back(pictures.GetItem(i).channel);
    // Three pictures of each kind, listed in the order the data file returns them.
    EXPECT_EQ(kinds, (std::vector<int32_t>{5, 5, 5, 3, 3, 3, 4, 4, 4}));

    // Print images in sheet order within each kilometre.
    // (each the page image of its sheet and kilometre).
    std::vector<std::pair<std::string, cairo_surface_t*>> pngs;
    // The key is the first three characters of the file name, for example "G_1" from "G_1_0.tmp".
    for (const std::string& file : images)
        pngs.emplace_back(file.substr(0, 3),
                          cairo_image_surface_create_from_png((fs::path(WStringToUtf8(recording)) / "graph" / file).c_str()));
    std::vector<std::string> order;
    for (const auto& page : queue->pages) {
        const auto* image = dynamic_cast<const VSheetImage*>(page.get());
        ASSERT_NE(image, nullptr);
        // "?" stays when no image matches; if several match, the last one found is kept.
        std::string found = "?";
        for (const auto& [name, png] : pngs)
            if (IsPageOf(image->GetImage(), png))
                found = name;
        order.push_back(found);
    }
    // Every surface is destroyed here, after the matching loop, because IsPageOf reads them there.
    for (const auto& [name, png] : pngs)
        cairo_surface_destroy(png);
    // Within each kilometre the sheets are printed G, X, then E.
    EXPECT_EQ(order, (std::vector<std::string>{"G_1", "X_1", "E_1", "G_2", "X_2", "E_2", "G_3", "X_3", "E_3"}));

    // The single PDFs, their page counts those drawn.
    for (const wchar_t* suffix : {L"_ГРК.pdf", L"_ДОП_436р.pdf", L"_ДОП_2230.pdf"}) {
        // The single PDF's path is the ride folder plus the ride file name plus the sheet suffix;
        // it holds one page per kilometre, so three.
        const std::wstring path = folder + L"/" + name + suffix;
        ASSERT_TRUE(fs::exists(WStringToUtf8(path))) << WStringToUtf8(path);
        EXPECT_EQ(ReadPdfPages(path).size(), 3u);
    }
}

}  // namespace extrasheetsride_test
