/*
 * Checks that CombinationDistanceForSpeed picks a pairing distance by speed band, and that the
 * alignment-and-pit and alignment-and-distortion conditions give the expected answer for each pair
 * of deviations. Each condition is built under each of two instructions over one fake track
 * situation whose speeds are set at a few coordinates. Every row runs with its two deviations in
 * both orders, so each Check must give the same answer either way round.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep_pairing.h"
#include "calclib/oversteps/testing/fakes.h"

namespace overstep_pairing_test {

namespace {

using FakeSituation = testing_support::FakeTrackSituation;

// Makes a shared basic deviation whose coordinate is the middle of its span, so 100 and 110 give
// 105; the degree-2 rows measure their distances between these middles.
VOverstepPtr Dev(uint32_t type, int64_t degree, double begin, double end)
{
    VOverstepData data;
    data.type = type;
    data.degree = degree;
    data.begin = begin;
    data.end = end;
    data.coord = (begin + end) / 2;
    return std::make_shared<VBasicOverstep>(data);
}

// The conditions read only the INSTRUCTION option here; every other option stays at its default.
VDetectOptions Instruction(const wchar_t* value)
{
    VDetectOptions options;
    options.GetOption(L"INSTRUCTION").SetValue(value);
    return options;
}

constexpr uint32_t kRich = 13, kRichStraight = 92, kPit = 5, kDistortion = 11;

}  // namespace

// Speeds that are not set and speeds up to 80 km/h give 12 m, 81 to 140 give 20 m, and anything
// higher gives 40 m. Both sides of each bound are checked.
TEST(CombinationDistance, GrowsWithSpeed)
{
    const struct {
        int speed;
        double distance;
    } cases[] = {{VSpeed::NotSet, 12}, {0, 12}, {80, 12}, {81, 20}, {140, 20}, {141, 40}, {300, 40}};
    // The speed is streamed into the failure message so that a wrong band can be found.
    for (const auto& c : cases)
        EXPECT_EQ(CombinationDistanceForSpeed(VSpeed(c.speed)), c.distance) << c.speed;
}

// Each row under both instructions and with the arguments in both orders.
TEST(CombinationPairing, TableUnderBothInstructions)
{
    // The rows assume that a middle takes the speeds set at the nearest point at or before it, so
    // 1007.5 falls under 1005 and 1012.5 under 1010. The empty speeds at 3000 make the last rows
    // fall back to 12 m.
    FakeSituation situation;
    situation.Set(&VTrackSituation::GetSpeeds, VSpeeds(60, 60), 0);
    situation.Set(&VTrackSituation::GetSpeeds, VSpeeds(100, 80), 1005);
    situation.Set(&VTrackSituation::GetSpeeds, VSpeeds(60, 60), 1010);
    situation.Set(&VTrackSituation::GetSpeeds, VSpeeds(160, 90), 2000);
    situation.Set(&VTrackSituation::GetSpeeds, VSpeeds(), 3000);

    // There is one expected answer for each of the four condition and instruction combinations.
    const struct {
        const char* name;
        VOverstepPtr a, b;
        bool pitCp, pitCdi, distortionCp, distortionCdi;
    } cases[] = {
        {"two alignment deviations", Dev(kRich, 4, 100, 110), Dev(kRich, 4, 100, 110), false, false, false, false},
        {"pit and distortion", Dev(kPit, 4, 100, 110), Dev(kDistortion, 4, 100, 110), false, false, false, false},
        {"alignment 3, pit 4, overlapping", Dev(kRich, 3, 100, 110), Dev(kPit, 4, 105, 115), true, true, false,
         false},
        {"alignment 3, distortion 4, overlapping", Dev(kRichStraight, 3, 100, 110), Dev(kDistortion, 4, 105, 115),
         false, false, false, true},
        {"alignment 3, distortion 3, overlapping", Dev(kRich, 3, 100, 110), Dev(kDistortion, 3, 110, 115), false,
         false, true, true},
        {"alignment 3, distortion 3, 1 m apart", Dev(kRich, 3, 100, 110), Dev(kDistortion, 3, 111, 115), false,
         false, false, true},
        // Middle 1007.5 at 100 km/h: 20 m; the distance 15 m pairs.
        {"degree 2 at 1000 and 1015, fast", Dev(kRich, 2, 995, 1005), Dev(kPit, 2, 1012, 1018), false, true,
         false, false},
        // Middle 1012.5 at 60 km/h: 12 m.
        {"degree 2 at 1005 and 1020, slow", Dev(kRich, 2, 1000, 1010), Dev(kPit, 2, 1017, 1023), false, false,
         false, false},
        // Middle 2019 at 160 km/h: 40 m; 38 m pairs.
        {"degree 2 38 m apart, very fast", Dev(kRich, 2, 1995, 2005), Dev(kDistortion, 2, 2035, 2041), false,
         false, false, true},
        // No speeds at the middle: 12 m, and 12 is not below 12.
        {"12 m apart without speeds", Dev(kRich, 2, 3000, 3000), Dev(kPit, 4, 3012, 3012), false, false, false,
         false},
        {"11 m apart without speeds", Dev(kRich, 2, 3000, 3000), Dev(kPit, 4, 3011, 3011), false, true, false,
         false},
        {"degree 1 never pairs", Dev(kRich, 1, 100, 110), Dev(kPit, 4, 100, 110), false, false, false, false},
    };
    const VDetectOptions cp = Instruction(L"ЦП-617");
    const VDetectOptions cdi = Instruction(L"ЦДИ-436/р");
    // The conditions are built once and reused across all rows, so Check must keep no state
    // between calls.
    const VRichAndPitCondition pitCp(cp, situation), pitCdi(cdi, situation);
    const VRichAndDistortionCondition distortionCp(cp, situation), distortionCdi(cdi, situation);
    // Each row runs forwards and swapped, and the swap flag is streamed into the message to show
    // which order failed.
    for (const auto& c : cases)
        for (bool swapped : {false, true}) {
            const VOverstepPtr& a = swapped ? c.b : c.a;
            const VOverstepPtr& b = swapped ? c.a : c.b;
            EXPECT_EQ(pitCp.Check(a, b), c.pitCp) << c.name << swapped;
            EXPECT_EQ(pitCdi.Check(a, b), c.pitCdi) << c.name << swapped;
            EXPECT_EQ(distortionCp.Check(a, b), c.distortionCp) << c.name << swapped;
            EXPECT_EQ(distortionCdi.Check(a, b), c.distortionCdi) << c.name << swapped;
        }
}

}  // namespace overstep_pairing_test
