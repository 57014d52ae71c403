/*
 * Checks VSpeedInterval::Contains on closed, open and empty bands. An end counts only when it is
 * included, and an unset speed lies in no band, not even one starting at 0.
 */
#include <gtest/gtest.h>

#include "calclib/norms/speedinterval.h"

namespace speedinterval_test {

namespace {

constexpr int N = VSpeed::NotSet;

TEST(SpeedInterval, Contains)
{
    // Both ends are excluded, so of whole speeds only 122 through 139 fall inside.
    const VSpeedInterval open{VSpeed(121), false, VSpeed(140), false};
    const VSpeedInterval fromNotSet{VSpeed(), true, VSpeed(40), true};
    const struct {
        VSpeedInterval band;
        int speed;
        bool in;
    } cases[] = {
        {SpeedBand(121, 140), 121, true},  {SpeedBand(121, 140), 140, true},  {SpeedBand(121, 140), 130, true},
        {SpeedBand(121, 140), 120, false}, {SpeedBand(121, 140), 141, false}, {SpeedBand(121, 140), N, false},
        {SpeedBand(0, 15), 0, true},       {SpeedBand(0, 15), N, false},      {open, 121, false},
        {open, 122, true},                 {open, 139, true},                 {open, 140, false},
        {NoSpeedBand, 0, false},           {NoSpeedBand, 100, false},         {NoSpeedBand, N, false},
        // A lower end that is not set is below no speed: the band holds nothing.
        {fromNotSet, N, false},            {fromNotSet, 10, false},
    };
    // The failure message prints each end with i for included or x for excluded.
    for (const auto& c : cases) {
        EXPECT_EQ(c.band.Contains(VSpeed(c.speed)), c.in)
            << c.band.Lower.GetValue() << (c.band.LowerIncluded ? "i " : "x ") << c.band.Upper.GetValue()
            << (c.band.UpperIncluded ? "i " : "x ") << c.speed;
    }
}

}  // namespace

}  // namespace speedinterval_test
