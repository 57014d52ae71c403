/*
 * Checks that the norm look-ups work in a child process where the process-wide VDetectOptions
 * singleton was never set up. The child calls each look-up that takes options with a default-built
 * VDetectOptions and counts every exception. It then checks a list of expected answers. Finally it
 * checks that the singleton is still uninitialised and exits with 0 only when no fault was
 * counted. The test asserts only that exit code; the messages on stderr say what failed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "baselib/singleton.h"
#include "calclib/norms/anpnormtable.h"
#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/jointpitnormtable.h"
#include "calclib/norms/narrownormtable.h"
#include "calclib/norms/normsearch.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/otvodwidthnormtable.h"
#include "calclib/norms/passportlevelnormtable.h"
#include "calclib/norms/richnormtable.h"
#include "calclib/norms/speedlimittable.h"
#include "calclib/norms/tapnormtable.h"
#include "calclib/norms/wearnormtable.h"
#include "calclib/norms/widennormtable.h"
#include "calclib/norms/zazornorm.h"
#include "calclib/options/detectoptions.h"

namespace optionsnotloaded_test {

namespace {

// Run in a fresh process, where the process-wide decoding modes were never
// loaded: every look-up answers from the options it is given, the extent
// gates before they are asked, and none of them touches the process-wide
// set. Prints what went wrong.
[[noreturn]] void ExitWithLookUpsBeforeLoading()
{
    // One pair of speeds, passenger 130 and freight 80, shared by every call below.
    const VSpeeds speeds(130, 80);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    int faults = 0;
    // Built locally and passed explicitly, so no look-up needs the singleton to get its options.
    const VDetectOptions options;
    // These entries only have to return without throwing; their results are ignored.
    const std::pair<const char*, std::function<void()>> asking[] = {
        {"pit", [&] { FindPitNorm(options, 2, speeds, 3); }},
        {"distortion", [&] { FindDistortionNorm(options, 2, speeds, 20); }},
        {"level", [&] { FindLevelNorm(options, 2, speeds); }},
        {"narrow", [&] { FindNarrowNorm(options, 2, speeds, 1520); }},
        {"rich", [&] { FindRichNorm(options, 2, speeds, 10); }},
        {"widen", [&] { FindWidenNorm(options, 2, speeds, 1520, 500); }},
        {"ramp", [&] { FindOtvodWidthNorm(options, speeds); }},
        {"anp average", [&] { GetAnpAverageNorm(options, 6, 400.5); }},
        {"anp close", [&] { GetAnpCloseToUnsafeNorm(options, 6, 400.5); }},
        {"anp horizontal", [&] { GetAnpHorizontalNorm(options, 6, 400.5); }},
    };
    // Every look-up runs even after a fault, so stderr lists all failures in one run.
    for (const auto& [name, lookUp] : asking) {
        try {
            lookUp();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", name, e.what());
            ++faults;
        }
    }
    // Each entry is true only for the expected answer. For a value outside the table (6.5, -0.1,
    // 0, 20.1 or NaN), the answer must be the shared EmptyNormInterval object itself, compared by
    // address, not an equal copy.
    const std::pair<const char*, std::function<bool()>> answering[] = {
        {"pit 6.5", [&] { return &FindPitNorm(options, 2, speeds, 6.5) == &EmptyNormInterval; }},
        {"pit -0.1", [&] { return &FindPitNorm(options, 2, speeds, -0.1) == &EmptyNormInterval; }},
        {"pit NaN", [&] { return &FindPitNorm(options, 2, speeds, nan) == &EmptyNormInterval; }},
        {"distortion 0", [&] { return &FindDistortionNorm(options, 2, speeds, 0) == &EmptyNormInterval; }},
        {"distortion 20.1", [&] { return &FindDistortionNorm(options, 2, speeds, 20.1) == &EmptyNormInterval; }},
        {"distortion NaN", [&] { return &FindDistortionNorm(options, 2, speeds, nan) == &EmptyNormInterval; }},
        {"joint pit", [&] { return FindJointPitNorm(3, speeds).begin == 11; }},
        {"close to limit", [&] { return FindCloseToLimitRecord(speeds) == &CloseToLimitTable[0]; }},
        {"passport level", [&] { return FindPassportLevelNorm(speeds).begin == 15; }},
        {"speed limit", [&] { return GetPitSpeedLimit(31).GetValue() == 15; }},
        {"zazor", [&] { return GetZazorNorm(speeds) == 25; }},
        {"tap", [&] { return GetTapNorm(0, 130) == 1.2; }},
        {"wear", [&] { return GetWearNorm436(speeds, 300) == 15; }},
        {"anp at 400", [&] { return GetAnpAverageNorm(options, 6, 400) == 0.7; }},
        {"anp category 4", [&] { return GetAnpCloseToUnsafeNorm(options, 4, 5000) == 0.87; }},
        {"anp horizontal 0", [&] { return GetAnpHorizontalNorm(options, 0, 500) == 0.9; }},
        {"psi", [&] { return GetPsiNorm(8) == 0.9; }},
    };
    for (const auto& [name, answers] : answering) {
        // Starts false, so a look-up that throws prints its message, then also "a wrong answer",
        // and counts as one fault.
        bool right = false;
        try {
            right = answers();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", name, e.what());
        }
        if (!right) {
            std::fprintf(stderr, "%s: a wrong answer\n", name);
            ++faults;
        }
    }
    // Checked after every look-up has run, so any of them that set up the singleton is caught
    // here.
    if (VSingleton<VDetectOptions>::IsInitialized()) {
        std::fprintf(stderr, "a look-up initialised the process-wide decoding modes\n");
        ++faults;
    }
    // The function never returns; the death test sees only this exit code.
    std::exit(faults == 0 ? 0 : 1);
}

}  // namespace

TEST(NormsDeathTest, LookUpsBeforeTheOptionsAreLoaded)
{
    // The threadsafe style re-runs the test binary for the child, so earlier tests in this binary
    // cannot have set up the singleton.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts any stderr, so the outcome rests only on exit code 0.
    EXPECT_EXIT(ExitWithLookUpsBeforeLoading(), testing::ExitedWithCode(0), "");
}

}  // namespace optionsnotloaded_test
