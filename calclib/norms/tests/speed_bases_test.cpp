/*
 * Checks ANP_BASE's speed bands through a SPEED_DEPENDED_BASE reference: 30 up to 60 km/h and when
 * not set, 50 up to 140, and 70 above.
 */
#include <gtest/gtest.h>

#include "calclib/norms/speed_bases.h"

namespace {

TEST(AnpBase, BandsByGreaterThan)
{
    const struct {
        int speed;
        double base;
    } cases[] = {
        {VSpeed::NotSet, 30}, {0, 30}, {60, 30}, {61, 50}, {140, 50}, {141, 70}, {250, 70},
    };
    const ANP_BASE base;
    const SPEED_DEPENDED_BASE& asBase = base;
    for (const auto& c : cases)
        EXPECT_EQ(asBase.GetValue(VSpeed(c.speed)), c.base) << c.speed;
}

}  // namespace
