/*
 * Checks the files written around a ride section and the situation made for each section.
 * WriteSectionStartLogs puts the a-priori markers and the options in the ride folder, under the
 * section's prefix. WriteSectionEndFiles puts the zero-line files in the recording folder and the
 * switches list in the ride folder, and it reports failure by its return value.
 * MakeSectionSituation builds a standalone situation from a way, shared options and a ride kind.
 * It derives its working zero lines from those options, not from the published ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/testing/aprinfogenerator.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/geometry/zerolinetraits.h"
#include "calclib/ride/sectionfiles.h"
#include "calclib/situation/situation.h"

namespace sectionfiles_test {

using namespace testing_support;
namespace fs = std::filesystem;

// True only for an existing regular file with at least one byte; the type is checked first, so
// file_size is never asked about a missing path, which would throw.
bool NonEmptyFile(const std::string& path) { return fs::is_regular_file(path) && fs::file_size(path) > 0; }

TEST(SectionFiles, StartLogsAndEndFilesLandInTheirFolders)
{
    ScopedSituation scoped;
    TempDir ride;
    TempDir recording;
    const VSituation& situation = VSingleton<VSituation>::Instance();
    VDetectOptions options;
    // Set here so that reading the options log back can show that this value came through.
    SetOptionValue(options, L"SAVE_CORRECTED_COORDINATE", L"Да");

    WriteSectionStartLogs(situation, options, ride.wpath(), L"ride 1");
    EXPECT_TRUE(NonEmptyFile(ride.file("ride 1_apr_markers.log")));
    ASSERT_TRUE(NonEmptyFile(ride.file("ride 1_options.log")));
    // The log is the decoding modes as the ride had them.
    VDetectOptions reread(ride.wfile(L"ride 1_options.log"));
    EXPECT_TRUE(reread.GetOption(L"SAVE_CORRECTED_COORDINATE").IsYes());

    // Both folders exist, so the call reports success: the zero-line files go to the recording
    // folder, and the switches list goes to the ride folder under the prefix.
    EXPECT_TRUE(WriteSectionEndFiles(situation, recording.wpath(), ride.wpath(), L"ride 1"));
    EXPECT_TRUE(fs::is_regular_file(recording.file("zeroLinePlan.tmp")));
    EXPECT_TRUE(fs::is_regular_file(recording.file("zeroLineLevel.tmp")));
    EXPECT_TRUE(fs::is_regular_file(ride.file("ride 1_switches.csv")));

    // A folder that is not there: reported, not thrown.
    EXPECT_FALSE(WriteSectionEndFiles(situation, recording.wpath() + L"/missing", ride.wpath(), L"ride 1"));
}

TEST(SectionFiles, EachSectionHasASituationOfItsOwn)
{
    ScopedSituation scoped;
    VDetectOptions options;
    SetOptionValue(options, L"VPS", L"ЦНИИ-4");
    SetOptionValue(options, L"VPS_MODEL", L"м1");
    auto shared = std::make_shared<const VDetectOptions>(options);
    const VSituation first = MakeSectionSituation(MakeWay(1, 3), shared, 1);
    const auto firstKms = first.GetSectionKmList().size();
    // A second situation, with another way and ride kind, leaves the first one's kilometre list at
    // the size it had and its kind at 1.
    const VSituation second = MakeSectionSituation(MakeWay(10, 5), shared, 4);
    EXPECT_EQ(first.GetSectionKmList().size(), firstKms);
    EXPECT_NE(second.GetSectionKmList().size(), firstKms);
    EXPECT_EQ(first.GetVps(), L"ЦНИИ-4");
    EXPECT_EQ(first.GetVpsModel(), L"м1");
    // The vendor is never set here, so it must match whatever the options already hold for it.
    EXPECT_EQ(first.GetVpsVendor(), options.GetOption(L"VPS_VENDOR").GetValue());
    EXPECT_EQ(first.GetRideKind(), 1);
    EXPECT_EQ(second.GetRideKind(), 4);
    EXPECT_THROW(MakeSectionSituation(MakeWay(1, 3), nullptr, 0), std::runtime_error);
}

// The working zero lines are derived when the a-priori data are set: they
// follow the ride's instruction, not the one published since.
TEST(SectionFiles, TheSituationDerivesItsLinesFromTheRidesOptions)
{
    ScopedSituation scoped;
    const VAprinfo way = MakeGeneratedAprinfo(3);
    for (const wchar_t* rideInstruction : {L"ЦДИ-436/р", L"ЦП-515"}) {
        const bool cdi436 = std::wstring(rideInstruction) == L"ЦДИ-436/р";
        SCOPED_TRACE(cdi436);
        // Published: the other instruction.
        SetDetectOption(L"INSTRUCTION", cdi436 ? L"ЦП-515" : L"ЦДИ-436/р");
        VDetectOptions ride = VSingleton<VDetectOptions>::Instance();
        SetOptionValue(ride, L"INSTRUCTION", rideInstruction);
        const VSituation situation = MakeSectionSituation(way, std::make_shared<const VDetectOptions>(ride), 0);
        // Only the lines of "ЦДИ-436/р" carry the zero-line rules.
        EXPECT_EQ(dynamic_cast<const VZeroLineTraitsPlan*>(situation.GetWorkingPlanLine()->GetTraits().get()) != nullptr,
                  cdi436);
        EXPECT_EQ(
            dynamic_cast<const VZeroLineTraitsLevel*>(situation.GetWorkingLevelLine()->GetTraits().get()) != nullptr,
            cdi436);
    }
}

}  // namespace sectionfiles_test
