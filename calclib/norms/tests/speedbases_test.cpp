/*
 * Checks each speed-dependent base at both edges of its bands, called through SPEED_DEPENDED_BASE,
 * and checks the fixed values of PSI_BASE and LEVEL_OTVOD_BASE. In every case here an unset speed
 * takes the base's lowest value.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "calclib/norms/speedbases.h"

namespace speedbases_test {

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

// LEVEL_OTVOD_BASE steps up at 60 where PSI_BASE waits until 61. JAGGY_BASE and JAGGY_OTVOD_BASE
// fall back to their lowest value above 250 km/h, and JAGGY_OTVOD_BASE still gives 30 at 141.
TEST(SpeedBases, BandsOfEveryBase)
{
    const PSI_BASE psi;
    const LEVEL_OTVOD_BASE level;
    const JAGGY_BASE jaggy;
    const JAGGY_OTVOD_BASE jaggySlope;
    const struct {
        const SPEED_DEPENDED_BASE* base;
        int speed;
        double value;
    } cases[] = {
        {&psi, VSpeed::NotSet, 20}, {&psi, 60, 20}, {&psi, 61, 30}, {&psi, 140, 30}, {&psi, 141, 40},
        {&level, VSpeed::NotSet, 20}, {&level, 59, 20}, {&level, 60, 30}, {&level, 140, 30}, {&level, 141, 40},
        {&jaggy, VSpeed::NotSet, 60}, {&jaggy, 120, 60}, {&jaggy, 121, 70}, {&jaggy, 140, 70},
        {&jaggy, 141, 100}, {&jaggy, 160, 100}, {&jaggy, 161, 120}, {&jaggy, 200, 120},
        {&jaggy, 201, 150}, {&jaggy, 250, 150}, {&jaggy, 251, 60},
        {&jaggySlope, VSpeed::NotSet, 30}, {&jaggySlope, 140, 30}, {&jaggySlope, 141, 30},
        {&jaggySlope, 161, 40}, {&jaggySlope, 200, 40}, {&jaggySlope, 201, 50}, {&jaggySlope, 250, 50},
        {&jaggySlope, 251, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.base->GetValue(VSpeed(c.speed)), c.value) << typeid(*c.base).name() << " " << c.speed;
    EXPECT_EQ(psi.GetFixedValue(), 35.0);
    EXPECT_EQ(level.GetFixedValue(), 30.0);
}

}  // namespace

}  // namespace speedbases_test
