#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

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

namespace optionsnotloaded_test {

namespace {

// Run in a fresh process, where the process-wide decoding modes were never
// loaded. The forms that ask them pass their error on; the extent gates
// answer before they are asked; the one-table look-ups, and the acceleration
// limits off the option's branch, never ask them. Prints what went wrong.
[[noreturn]] void ExitWithLookUpsBeforeLoading()
{
    const VSpeeds speeds(130, 80);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    int faults = 0;
    const std::string expected = "Object class VDetectOptions is not initialaized.";
    const std::pair<const char*, std::function<void()>> asking[] = {
        {"pit", [&] { FindPitNorm(2, speeds, 3); }},
        {"distortion", [&] { FindDistortionNorm(2, speeds, 20); }},
        {"level", [&] { FindLevelNorm(2, speeds); }},
        {"narrow", [&] { FindNarrowNorm(2, speeds, 1520); }},
        {"rich", [&] { FindRichNorm(2, speeds, 10); }},
        {"widen", [&] { FindWidenNorm(2, speeds, 1520, 500); }},
        {"ramp", [&] { FindOtvodWidthNorm(speeds); }},
        {"anp average", [&] { GetAnpAverageNorm(6, 400.5); }},
        {"anp close", [&] { GetAnpCloseToUnsafeNorm(6, 400.5); }},
        {"anp horizontal", [&] { GetAnpHorizontalNorm(6, 400.5); }},
    };
    for (const auto& [name, lookUp] : asking) {
        bool thrown = false;
        try {
            lookUp();
        } catch (const std::runtime_error& e) {
            thrown = std::string(e.what()).rfind(expected, 0) == 0;
        }
        if (!thrown) {
            std::fprintf(stderr, "%s: no not-initialised error\n", name);
            ++faults;
        }
    }
    const std::pair<const char*, std::function<bool()>> answering[] = {
        {"pit 6.5", [&] { return &FindPitNorm(2, speeds, 6.5) == &EmptyNormInterval; }},
        {"pit -0.1", [&] { return &FindPitNorm(2, speeds, -0.1) == &EmptyNormInterval; }},
        {"pit NaN", [&] { return &FindPitNorm(2, speeds, nan) == &EmptyNormInterval; }},
        {"distortion 0", [&] { return &FindDistortionNorm(2, speeds, 0) == &EmptyNormInterval; }},
        {"distortion 20.1", [&] { return &FindDistortionNorm(2, speeds, 20.1) == &EmptyNormInterval; }},
        {"distortion NaN", [&] { return &FindDistortionNorm(2, speeds, nan) == &EmptyNormInterval; }},
        {"joint pit", [&] { return FindJointPitNorm(3, speeds).begin == 11; }},
        {"close to limit", [&] { return FindCloseToLimitRecord(speeds) == &CloseToLimitTable[0]; }},
        {"passport level", [&] { return FindPassportLevelNorm(speeds).begin == 15; }},
        {"speed limit", [&] { return GetPitSpeedLimit(31).GetValue() == 15; }},
        {"zazor", [&] { return GetZazorNorm(speeds) == 25; }},
        {"tap", [&] { return GetTapNorm(0, 130) == 1.2; }},
        {"wear", [&] { return GetWearNorm436(speeds, 300) == 15; }},
        {"anp at 400", [&] { return GetAnpAverageNorm(6, 400) == 0.7; }},
        {"anp category 4", [&] { return GetAnpCloseToUnsafeNorm(4, 5000) == 0.87; }},
        {"anp horizontal 0", [&] { return GetAnpHorizontalNorm(0, 500) == 0.9; }},
        {"psi", [&] { return GetPsiNorm(8) == 0.9; }},
    };
    for (const auto& [name, answers] : answering) {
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
    std::exit(faults == 0 ? 0 : 1);
}

}  // namespace

TEST(NormsDeathTest, LookUpsBeforeTheOptionsAreLoaded)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithLookUpsBeforeLoading(), testing::ExitedWithCode(0), "");
}

}  // namespace optionsnotloaded_test
