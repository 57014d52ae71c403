#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/ride/rideprocessor.h"
#include "calclib/ride/testing/chaintags.h"
#include "calclib/ride/testing/ridefakes.h"
#include "sheetlib/graphprocessor.h"
#include "sheetlib/sheetimage.h"
#include "sheetlib/testing/pdfpages.h"
#include "sheetlib/testing/sheetfixture.h"
#include "sheetlib/testing/testsheet.h"

namespace sheetride_test {

using namespace testing_support;
namespace fs = std::filesystem;

// Keeps the pages it is handed.
class KeptQueue : public VPrintQueueAccess {
public:
    void Put(const VSheetPagePtr& page) override { pages.push_back(page); }
    std::vector<VSheetPagePtr> pages;
};

// A ride over kilometres 1 to 4 through the real stages of a section, its
// sheets the test sheet three times, printing the geometry and 2230 rows.
class SheetRide : public ::testing::Test {
protected:
    SheetRide()
    {
        for (const wchar_t* name : ChainOptionNames())
            SetDetectOption(name, L"Нет");
        SetDetectOption(L"APPEND_VPS_TO_FILENAME", L"Нет");
        SetDetectOption(L"SAVE_CORRECTED_COORDINATE", L"Да");
        SetDetectOption(L"SHOW_INVALID_COORD", L"Да");
        SetDetectOption(L"PRINT_POLICY_GEOMETRY", L"все");
        SetDetectOption(L"PRINT_POLICY_EXTRA_2330", L"все");
        way.dirCode = L"27001";
        way.wayName = L"1";
        way.isLoaded = true;
        // One division over the way: the kilometre stage tells kilometres
        // apart by kilometre and division.
        VAprinfoDivisionRecord division;
        division.base = 0;
        division.end = 4000;
        division.isThere = true;
        division.pchCode = L"3";
        way.divisionList.records.push_back(division);
        VSingleton<VMvConfig>::SetInitialized();
        VSingleton<VMvConfig>::Instance().PrintingGeometry = true;
        VSingleton<VMvConfig>::Instance().PrintingExtra = false;
        VSingleton<VMvConfig>::Instance().PrintingExtra2330 = true;
        VSingleton<VMvConfig>::Publish();
    }

    // The test sheets unless a maker is given.
    VRideProcessorSetup MakeSetup(VSheetMaker maker = {})
    {
        VRideProcessorSetup setup;
        setup.spoolerFolder = temp.wpath() + L"/spooler";
        setup.sectionName = L"поездка";
        setup.expressDetector = std::make_shared<FakeExpressDetector>();
        setup.recorder = recorder;
        setup.switches = VChainSwitches{};
        setup.clock = [] { return MakeTime(2024, 3, 5, 7, 8, 9); };
        VSheetSettings settings;
        settings.versionText = kTestVersion;
        setup.sheets = MakeSheetMaker(
            [this](const VSheetStart& start, const VSheetEnvironment& environment) {
                const VSheetNames* names[] = {&kGeometrySheetNames, &kExtraSheetNames, &kExtra2230SheetNames};
                const VSheetPolicy* policies[] = {&kGeometrySheetPolicy, &kExtraSheetPolicy, &kExtra2230SheetPolicy};
                VMVGraphProcessor::Sheets sheets;
                for (int i = 0; i < 3; ++i) {
                    auto sheet = std::make_unique<VTestSheet>(start.rideFolder, start.recordingFolder,
                                                              start.rideFileName, environment, *names[i], *policies[i]);
                    const size_t index = drawn.size();
                    drawn.emplace_back();
                    sheet->beforeDrawKm = [this, index](VTestSheet&, const VMVKmData& km) {
                        drawn[index].push_back(km.GetKmNum());
                    };
                    sheets[i] = std::move(sheet);
                }
                return sheets;
            },
            settings, TestClock);
        if (maker)
            setup.sheets = std::move(maker);
        setup.printQueue = queue;
        return setup;
    }

    // One route section over the way (2250 m, kilometres 1 to 3).
    void RideSection(VMvRideProcessor& processor, uint64_t section)
    {
        processor.BuildChain(way, descr, section);
        for (int32_t n = 1; n <= 9000; ++n) {
            const auto frame = MakeFrame(n, 0.25 * n);
            frame->wayCoord = processor.GetSituation().GetRealCoord(frame->correctedAbsCoord);
            processor.Put(*frame);
        }
        processor.Finish();
    }

    ScopedOptions options_;
    ScopedSituation situation_;
    VSingleton<VMvConfig>::VScopedOverride config_;
    TempDir temp;
    std::shared_ptr<FakeRideRecorder> recorder = std::make_shared<FakeRideRecorder>(temp.wpath() + L"/temp");
    std::shared_ptr<KeptQueue> queue = std::make_shared<KeptQueue>();
    VAprinfo way = MakeWay(1, 4);
    VMvRideDescr descr = MakeRideDescr(2, MakeTime(2024, 3, 5, 7, 0, 0), 0);
    // The kilometres each sheet made was given, in the order made.
    std::vector<std::vector<int>> drawn;
};

TEST_F(SheetRide, EveryKilometreIsDrawnPrintedAndCollectedInTheSinglePdfs)
{
    std::vector<std::wstring> folders, names;
    LogCapture log(VLOG_WARN);
    {
        VMvRideProcessor processor(MakeSetup());
        for (uint64_t section = 0; section < 2; ++section) {
            RideSection(processor, section);
            folders.push_back(processor.GetRideFolder());
            names.push_back(processor.GetRideFileName(static_cast<int64_t>(section)));
        }
    }
    for (const auto& text : log.Texts())
        ADD_FAILURE() << WStringToUtf8(text);
    ASSERT_EQ(drawn.size(), 6u);
    ASSERT_NE(folders[0], folders[1]);
    // Every kilometre once on each sheet of its section.
    for (size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(drawn[3 * s], (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(drawn[3 * s + 1], drawn[3 * s]);
        EXPECT_EQ(drawn[3 * s + 2], drawn[3 * s]);
    }
    // Geometry and 2230 printed, each kilometre's geometry page before its
    // 2230 page.
    ASSERT_EQ(queue->pages.size(), 12u);
    for (const auto& page : queue->pages) {
        const auto* image = dynamic_cast<const VSheetImage*>(page.get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetImage().GetWidth(), 3508);
    }
    // Two sets of single PDFs, one in each section's folder.
    for (size_t s = 0; s < 2; ++s)
        for (const wchar_t* suffix : {L"_ГРК.pdf", L"_ДОП_436р.pdf", L"_ДОП_2230.pdf"}) {
            const std::wstring path = folders[s] + L"/" + names[s] + suffix;
            ASSERT_TRUE(fs::exists(WStringToUtf8(path))) << WStringToUtf8(path);
            EXPECT_EQ(ReadPdfPages(path).size(), 3u);
        }
}

// The program's own sheets through a whole ride: every kilometre of the
// geometry sheet in a PDF of its own in "Графики", a page image per page in
// the recording's "graph" folder, each page printed, and the single PDF with
// as many pages as were drawn.
TEST_F(SheetRide, TheProgramsSheetMakerDrawsTheGeometrySheetOfEveryKilometre)
{
    SetDetectOption(L"SAVE_POLICY_GEOMETRY", L"все");
    SetDetectOption(L"SAVE_POLICY_VZT", L"Да");
    // The geometry sheet alone of the three saves and prints here.
    for (const wchar_t* key : {L"SAVE_POLICY_EXTRA", L"SAVE_POLICY_EXTRA_2330", L"PRINT_POLICY_EXTRA_2330"})
        SetDetectOption(key, L"нет");
    VSheetSettings settings;
    settings.versionText = kTestVersion;
    std::wstring folder, name;
    LogCapture log(VLOG_WARN);
    {
        VMvRideProcessor processor(MakeSetup(MakeSheetMaker(settings, TestClock)));
        RideSection(processor, 0);
        folder = processor.GetRideFolder();
        name = processor.GetRideFileName(0);
    }
    for (const auto& text : log.Texts())
        ADD_FAILURE() << WStringToUtf8(text);
    size_t kmPdfs = 0, kmPages = 0;
    for (const auto& entry : fs::directory_iterator(WStringToUtf8(folder) + "/Графики")) {
        const std::string file = entry.path().filename().string();
        EXPECT_EQ(file.rfind(WStringToUtf8(name) + "_ГРК_", 0), 0u) << file;
        ++kmPdfs;
        kmPages += ReadPdfPages(Utf8ToWString(entry.path().string())).size();
    }
    EXPECT_EQ(kmPdfs, 3u);
    const std::wstring single = folder + L"/" + name + L"_ГРК.pdf";
    ASSERT_TRUE(fs::exists(WStringToUtf8(single)));
    EXPECT_EQ(ReadPdfPages(single).size(), kmPages);
    EXPECT_EQ(queue->pages.size(), kmPages);
    size_t images = 0;
    for (const auto& entry : fs::recursive_directory_iterator(WStringToUtf8(temp.wpath())))
        images += entry.path().filename().string().rfind("G_", 0) == 0 && entry.path().extension() == ".tmp";
    EXPECT_EQ(images, kmPages);
}

}  // namespace sheetride_test
