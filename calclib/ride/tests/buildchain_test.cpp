#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/ride/chainplan.h"
#include "calclib/ride/rideprocessor.h"
#include "calclib/ride/testing/chaintags.h"
#include "calclib/ride/testing/ridefakes.h"
#include "calclib/situation/situation.h"

namespace buildchain_test {

using namespace testing_support;
using S = VRideStage;
namespace fs = std::filesystem;

const std::vector<S>& kCanonicalProcessing = CanonicalProcessingChain();

std::vector<std::wstring> Names(const std::vector<S>& stages) { return StageNames(stages); }

bool IsFile(const std::wstring& path) { return fs::is_regular_file(WStringToString(path)); }
bool IsFolder(const std::wstring& path) { return fs::is_directory(WStringToString(path)); }

// A ride on a way of kilometres 1 to 4 of direction 27001, its published
// decoding modes canonical (the corrected coordinate saved, invalid
// coordinates shown, the rest off), the tuning switches off, the clock
// standing at one second, the recorder's recordings and the ride folders in
// a temporary folder.
class BuildChain : public ::testing::Test {
protected:
    BuildChain()
    {
        for (const wchar_t* name : ChainOptionNames())
            SetDetectOption(name, L"Нет");
        SetDetectOption(L"SAVE_CORRECTED_COORDINATE", L"Да");
        SetDetectOption(L"SHOW_INVALID_COORD", L"Да");
        SetDetectOption(L"APPEND_VPS_TO_FILENAME", L"Нет");
        way.dirCode = L"27001";
        way.wayName = L"1";
        way.isLoaded = true;
        VSingleton<VMvConfig>::SetInitialized();
    }

    VRideProcessorSetup MakeSetup()
    {
        VRideProcessorSetup setup;
        setup.spoolerFolder = spooler;
        setup.sectionName = L"поездка";
        setup.expressDetector = std::make_shared<FakeExpressDetector>();
        setup.recorder = recorder;
        setup.sectionStages = sections.Maker();
        setup.switches = VChainSwitches{};
        setup.clock = [] { return MakeTime(2024, 3, 5, 7, 8, 9); };
        return setup;
    }

    ScopedSituation situation_;
    VSingleton<VMvConfig>::VScopedOverride config_;
    TempDir temp;
    std::wstring spooler = temp.wpath() + L"/spooler";
    std::shared_ptr<FakeRideRecorder> recorder = std::make_shared<FakeRideRecorder>(temp.wpath() + L"/temp");
    FakeSectionStages sections{10};
    VAprinfo way = MakeWay(1, 4);
    VMvRideDescr descr = MakeRideDescr(2, MakeTime(2024, 3, 5, 7, 0, 0), 1);
};

// The chains built, read from the tags, for the canonical options and with
// one change each; the stage counts agree with the tags.
TEST_F(BuildChain, TheOptionsChooseTheChains)
{
    std::vector<S> canonicalWriterFirst = kCanonicalProcessing;
    canonicalWriterFirst.pop_back();
    canonicalWriterFirst.insert(canonicalWriterFirst.begin(), S::Writer);
    struct Case {
        const char* name;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> options;
        std::vector<S> main;
        std::vector<S> processing;
    };
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> allGaps = {
        {L"USE_ZAZOR_LEFT", L"Да"},       {L"USE_ZAZOR_RIGHT", L"Да"},       {L"USE_MAG_ZAZOR_LEFT", L"Да"},
        {L"USE_MAG_ZAZOR_RIGHT", L"Да"},  {L"USE_RAIL_LENGTH_LEFT", L"Да"},  {L"USE_RAIL_LENGTH_RIGHT", L"Да"},
        {L"USE_BUTT_STRAP_LEFT", L"Да"},  {L"USE_BUTT_STRAP_RIGHT", L"Да"}};
    auto with = [&](std::vector<std::pair<const wchar_t*, const wchar_t*>> more) {
        more.insert(more.begin(), allGaps.begin(), allGaps.end());
        return more;
    };
    const Case cases[] = {
        {"canonical", {}, {}, kCanonicalProcessing},
        {"every gap calculator",
         allGaps,
         {S::ZazorCalculatorLeft, S::ZazorCalculatorRight, S::RailCalculatorLeft, S::RailCalculatorRight,
          S::ButtstrapCalculatorLeft, S::ButtstrapCalculatorRight, S::ZazorValidatorLeft, S::ZazorValidatorRight},
         kCanonicalProcessing},
        {"joint calculator over every gap option",
         with({{L"JOINT_CALCULATOR", L"Да"}, {L"ZAZOR_CORRUPT_DETECTION", L"Да"}}),
         {S::JointCalculator, S::JointValidator},
         kCanonicalProcessing},
        {"joint calculator without validation", with({{L"JOINT_CALCULATOR", L"Да"}}), {S::JointCalculator},
         kCanonicalProcessing},
        {"raw coordinate saved", {{L"SAVE_CORRECTED_COORDINATE", L"Нет"}}, {}, canonicalWriterFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, value] : c.options)
            SetDetectOption(name, value);
        VMvRideProcessor processor(MakeSetup());
        processor.BuildChain(way, descr, 0);
        EXPECT_EQ(Names(processor.GetMainChainTags()), Names(c.main));
        EXPECT_EQ(Names(processor.GetProcessingChainTags()), Names(c.processing));
        EXPECT_EQ(processor.GetMainStageCount(), c.main.size());
        EXPECT_EQ(processor.GetProcessingStageCount(), c.processing.size());
        processor.Finish();
        EXPECT_TRUE(processor.GetProcessingChainTags().empty());
        EXPECT_EQ(processor.GetProcessingStageCount(), 0u);
        for (const auto& [name, value] : c.options)
            SetDetectOption(name, L"Нет");
        SetDetectOption(L"SAVE_CORRECTED_COORDINATE", L"Да");
    }
}

// The writer built into the chain is the one bound to the recorder: every
// frame is recorded once and in order, wherever the writer stands.
TEST_F(BuildChain, TheChainsWriterRecordsEveryFrame)
{
    // An unknown value places the writer by the option's default.
    for (const wchar_t* saveCorrected : {L"Да", L"Нет", L"иное"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(saveCorrected)));
        SetDetectOption(L"SAVE_CORRECTED_COORDINATE", saveCorrected);
        recorder->frames.clear();
        VMvRideProcessor processor(MakeSetup());
        processor.BuildChain(way, descr, 0);
        std::vector<int32_t> all;
        for (int32_t n = 1; n <= 200; ++n) {
            processor.Put(*MakeFrame(n, 1000.0 + 0.25 * n));
            all.push_back(n);
        }
        processor.Finish();
        EXPECT_EQ(recorder->frames, all);
        // The stage maker's kilometre processor got them as well.
        EXPECT_EQ(sections.kmProcessors.back()->frames, all);
    }
}

TEST_F(BuildChain, TheTuningSwitchesAddTheirStages)
{
    VRideProcessorSetup setup = MakeSetup();
    setup.switches = VChainSwitches{true, true};
    VMvRideProcessor processor(std::move(setup));
    processor.BuildChain(way, descr, 0);
    std::vector<S> expected = {S::SidewayDetector, S::SidewayHandler, S::RichCalculator};
    expected.insert(expected.end(), kCanonicalProcessing.begin(), kCanonicalProcessing.end());
    EXPECT_EQ(Names(processor.GetProcessingChainTags()), Names(expected));

    // Without a setting the process-wide switches of the ".debug" file are
    // read; the test's configuration folder has none.
    setup = MakeSetup();
    setup.switches.reset();
    VMvRideProcessor fromFile(std::move(setup));
    fromFile.BuildChain(way, descr, 0);
    EXPECT_EQ(Names(fromFile.GetProcessingChainTags()), Names(kCanonicalProcessing));
}

// The index is checked before the folder is made and the number raised; the
// index one below the count is taken.
TEST_F(BuildChain, ARefusedSectionLeavesNoFolderAndSkipsNoNumber)
{
    VMvRideProcessor processor(MakeSetup());
    try {
        processor.BuildChain(way, descr, 2);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector subscript");
    }
    EXPECT_FALSE(fs::exists(WStringToString(spooler)));
    EXPECT_EQ(processor.GetRecordingNumber(), -1);
    EXPECT_TRUE(recorder->segments.empty());

    // Without a recorder nothing is made either.
    VRideProcessorSetup setup = MakeSetup();
    setup.recorder.reset();
    VMvRideProcessor withoutRecorder(std::move(setup));
    EXPECT_THROW(withoutRecorder.BuildChain(way, descr, 0), std::runtime_error);
    EXPECT_FALSE(fs::exists(WStringToString(spooler)));

    processor.BuildChain(way, descr, 1);
    EXPECT_EQ(processor.GetRecordingNumber(), 0);
    EXPECT_TRUE(IsFolder(processor.GetRideFolder()));
    ASSERT_EQ(recorder->segments.size(), 1u);
    EXPECT_EQ(recorder->segments[0].start.rideId.guid, L"guid1");
}

// A section whose stages cannot be made: the error reaches the caller, what
// was done stays done, and the end of the ride finds no section to close.
TEST_F(BuildChain, AFailedSectionKeepsItsStepsAndLeavesNoEndFiles)
{
    VRideProcessorSetup setup = MakeSetup();
    setup.sectionStages = [](const VSectionStageStart&, VRideSectionStages&) {
        throw std::runtime_error("stages failed");
    };
    VMvRideProcessor processor(std::move(setup));
    EXPECT_THROW(processor.BuildChain(way, descr, 0), std::runtime_error);
    EXPECT_EQ(processor.GetRecordingNumber(), 0);
    EXPECT_TRUE(IsFolder(processor.GetRideFolder()));
    EXPECT_EQ(recorder->segments.size(), 1u);
    EXPECT_TRUE(processor.GetProcessingChainTags().empty());
    EXPECT_NO_THROW(processor.Finish());
    EXPECT_TRUE(fs::is_empty(WStringToString(processor.GetRideFolder())));
}

// Two sections of a ride opened in the same second: each has a folder,
// a recording and files of its own, and the recording members reach the
// recordings.
TEST_F(BuildChain, TwoSectionsOfOneSecondKeepTheirFilesApart)
{
    LogCapture log;
    VMvRideProcessor processor(MakeSetup());
    const VTime firstStart = processor.BuildChain(way, descr, 0);
    const std::wstring firstFolder = processor.GetRideFolder();
    EXPECT_EQ(firstFolder, spooler + L"/2024.03.05 07.08.09 27001-1");
    ASSERT_EQ(recorder->segments.size(), 1u);
    EXPECT_EQ(firstStart, recorder->segments[0].startTime);
    EXPECT_TRUE(log.Contains(VLOG_DEBUG, L"Для временных файлов используется папка " + recorder->segments[0].folder));
    // The recording is started with the ride's description.
    const VRecordingStart& start = recorder->segments[0].start;
    EXPECT_EQ(start.sourceText, L"поездка");
    EXPECT_EQ(start.chief, L"Иванов");
    EXPECT_EQ(start.roadText, L"17");
    EXPECT_EQ(start.dfxPath, L"ride.dfx");
    EXPECT_EQ(start.rideStart, descr.startTime);
    EXPECT_EQ(start.typeOfTrail, 1);
    EXPECT_EQ(start.rideId.guid, L"guid0");
    EXPECT_EQ(recorder->segments[0].dirCode, L"27001");

    const std::wstring firstName = processor.GetRideFileName(0);
    EXPECT_EQ(firstName, L"27001_1_" + ToBase36(processor.GetRecordingStart(0)));
    EXPECT_EQ(processor.GetRecordingStart(0), firstStart.ToTimeT());
    // The stage maker was asked with the section's folder and name.
    ASSERT_EQ(sections.starts.size(), 1u);
    EXPECT_EQ(sections.starts[0].rideFolder, firstFolder);
    EXPECT_EQ(sections.starts[0].rideFileName, firstName);
    ASSERT_NE(sections.starts[0].context, nullptr);
    EXPECT_EQ(sections.starts[0].context->situation, &processor.GetSituation());
    // The two start logs.
    EXPECT_TRUE(IsFile(firstFolder + L"/" + firstName + L"_apr_markers.log"));
    EXPECT_TRUE(IsFile(firstFolder + L"/" + firstName + L"_options.log"));

    for (int32_t n = 1; n <= 20; ++n)
        processor.Put(*MakeFrame(n, 1000.0 + n));
    processor.Finish();
    // The end files: zero lines in the recording's folder, switches beside
    // the logs.
    EXPECT_TRUE(IsFile(recorder->segments[0].folder + L"/zeroLinePlan.tmp"));
    EXPECT_TRUE(IsFile(recorder->segments[0].folder + L"/zeroLineLevel.tmp"));
    EXPECT_TRUE(IsFile(firstFolder + L"/" + firstName + L"_switches.csv"));
    processor.FinalizeRecording();
    EXPECT_EQ(recorder->finalizeCalls, 1);

    // The next section, on another way, in the same second.
    VAprinfo second = MakeWay(10, 3);
    second.dirCode = L"27001";
    second.wayName = L"1";
    second.isLoaded = true;
    processor.BuildChain(second, descr, 1);
    EXPECT_EQ(processor.GetRecordingNumber(), 1);
    EXPECT_EQ(processor.GetRideFolder(), firstFolder + L"_2");
    const std::wstring secondName = processor.GetRideFileName(1);
    EXPECT_NE(secondName, firstName);
    EXPECT_EQ(processor.GetRecordingStart(1), processor.GetRecordingStart(0) + 1);
    EXPECT_TRUE(IsFile(processor.GetRideFolder() + L"/" + secondName + L"_options.log"));
    // The ride's situation is the new section's, at the same address the
    // express detector reads; the process-wide one is not the ride's.
    ASSERT_EQ(sections.starts.size(), 2u);
    EXPECT_EQ(sections.starts[1].context->situation, &processor.GetSituation());
    EXPECT_EQ(processor.GetSituation().GetSectionKmList().size(), 3u);
    EXPECT_EQ(processor.GetSituation().GetRideKind(), 1);
    EXPECT_NE(&processor.GetSituation(), &VSingleton<VSituation>::Instance());

    // The identifiers reach the open recording only.
    VHostInfo ids;
    ids.guid = L"ride-guid";
    processor.SaveRideIds(ids);
    EXPECT_TRUE(recorder->segments[0].ids.empty());
    EXPECT_EQ(recorder->segments[1].ids, std::vector<std::wstring>({L"ride-guid"}));
    // A recording that does not exist.
    EXPECT_THROW(processor.GetRideFileName(2), std::out_of_range);
    EXPECT_THROW(processor.GetRecordingStart(-1), std::out_of_range);
}

// Without a maker of its own the section gets the real detectors and
// kilometre stages, made for its folder and name: the frames run through
// them, and the report leaves its workbooks when the processor is gone.
TEST_F(BuildChain, WithoutAStageMakerTheSectionGetsItsRealStages)
{
    std::wstring folder, name;
    {
        VRideProcessorSetup setup = MakeSetup();
        setup.sectionStages = nullptr;
        VMvRideProcessor processor(std::move(setup));
        processor.BuildChain(way, descr, 0);
        folder = processor.GetRideFolder();
        name = processor.GetRideFileName(0);
        LogCapture errors(VLOG_ERROR);
        for (int32_t n = 1; n <= 4000; ++n)
            processor.Put(*MakeFrame(n, 500.0 + 0.25 * n));
        processor.Finish();
        EXPECT_TRUE(errors.TextsAtLevel(VLOG_ERROR).empty());
        EXPECT_EQ(recorder->frames.size(), 4000u);
        EXPECT_FALSE(processor.TakeKmData().empty());
    }
    for (const wchar_t* suffix : {L"_oversteps.xlsx", L"_control.xlsx", L"_km.xlsx"})
        EXPECT_TRUE(IsFile(folder + L"/" + name + suffix)) << WStringToString(suffix);
}

// The kilometres reach the sheets, which get the printing switches of the
// settings published last, and the pages reach the print queue; the sheets
// are made with the section's texts.
TEST_F(BuildChain, SheetsArePrintedAsTheSettingsSay)
{
    VSingleton<VMvConfig>::Instance().PrintingGeometry = true;
    VSingleton<VMvConfig>::Instance().PrintingExtra = false;
    VSingleton<VMvConfig>::Instance().PrintingExtra2330 = true;
    VSingleton<VMvConfig>::Publish();
    std::vector<VSheetStart> sheetStarts;
    std::shared_ptr<FakeSheets> sheets;
    auto queue = std::make_shared<FakePrintQueue>();
    VRideProcessorSetup setup = MakeSetup();
    setup.sheets = [&](const VSheetStart& start) {
        sheetStarts.push_back(start);
        sheets = std::make_shared<FakeSheets>();
        return sheets;
    };
    setup.printQueue = queue;
    VMvRideProcessor processor(std::move(setup));
    processor.BuildChain(way, descr, 0);
    ASSERT_EQ(sheetStarts.size(), 1u);
    EXPECT_EQ(sheetStarts[0].rideFolder, processor.GetRideFolder());
    EXPECT_EQ(sheetStarts[0].recordingFolder, recorder->segments[0].folder);
    EXPECT_EQ(sheetStarts[0].rideFileName, processor.GetRideFileName(0));
    EXPECT_EQ(sheetStarts[0].rideStart, descr.startTime);
    EXPECT_EQ(sheetStarts[0].sourceText, L"сеть");
    EXPECT_EQ(sheetStarts[0].rideKind, L"Контр.");
    EXPECT_EQ(sheetStarts[0].vps, VSingleton<VDetectOptions>::Instance().GetOption(L"VPS").GetValue());

    // A kilometre every ten frames; the chain holds a few hundred metres
    // back.
    for (int32_t n = 1; n <= 1000; ++n)
        processor.Put(*MakeFrame(n, 1000.0 + n));
    ASSERT_FALSE(sheets->kms.empty());
    EXPECT_EQ(queue->pages.size(), sheets->kms.size());
    EXPECT_TRUE(sheets->printGeometry);
    EXPECT_FALSE(sheets->printExtra);
    EXPECT_TRUE(sheets->printExtra2230);

    // Switched off during the ride: the next kilometre is told.
    VSingleton<VMvConfig>::Instance().PrintingGeometry = false;
    VSingleton<VMvConfig>::Publish();
    processor.Finish();
    EXPECT_EQ(sheets->kms.size(), 100u);
    EXPECT_FALSE(sheets->printGeometry);
    ASSERT_EQ(queue->pages.size(), 100u);
    EXPECT_EQ(static_cast<const FakeSheets::Page&>(*queue->pages.back()).km, sheets->kms.back());
}

}  // namespace buildchain_test
