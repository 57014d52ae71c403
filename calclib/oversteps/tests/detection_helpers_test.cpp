/*
 * Checks stand-alone detection helpers on hand-built inputs: the kind codes of the restriction
 * set, the count of valid points, the coordinate range of held deviations, and control-section
 * tolerance together with the display level it chooses.
 */
#include <gtest/gtest.h>

#include <memory>

#include "calclib/oversteps/detection_helpers.h"
#include "calclib/oversteps/overstep_classes.h"

TEST(DetectionHelpers, KindsOfTheRestrictionSet)
{
    // Codes -1..14 are swept, and only 1, 3-7 and 9-12 belong.
    for (int code = -1; code <= 14; ++code)
        EXPECT_EQ(IsKindInRestrictionSet(code), code == 1 || (code >= 3 && code <= 7) || (code >= 9 && code <= 12))
            << code;
}

TEST(DetectionHelpers, EnoughValidPoints)
{
    std::deque<VPoint> points;
    for (int i = 0; i < 10; ++i)
        points.emplace_back(i, 0.0);
    points.emplace_back(10, 0.0, true);  // corrupt: does not count
    // Ten valid points plus a corrupt one are not enough; one more valid point makes eleven and
    // passes.
    EXPECT_FALSE(HasEnoughValidPoints(points));
    points.emplace_back(11, 0.0);
    EXPECT_TRUE(HasEnoughValidPoints(points));
}

TEST(DetectionHelpers, CoordinateRangeOfHeldDeviations)
{
    auto at = [](double coord) {
        VOverstepData data;
        data.coord = coord;
        return std::make_shared<VBasicOverstep>(data);
    };
    const VInterval none = GetOverstepCoordRange({});
    EXPECT_TRUE(none.begin == 0 && none.end == 0 && !none.beginClosed && !none.endClosed);
    const VInterval one = GetOverstepCoordRange({at(500.4)});
    EXPECT_TRUE(one.begin == 500 && one.end == 500 && one.beginClosed && one.endClosed);
    // Only the first and last deviations bound the range, swapped when they run backwards, and
    // coordinates are rounded. Here 700.6 becomes 701 and the 100 in the middle is ignored; an
    // empty list gives an open [0, 0].
    const VInterval backwards = GetOverstepCoordRange({at(900), at(100), at(700.6)});
    EXPECT_EQ(backwards.begin, 701);
    EXPECT_EQ(backwards.end, 900);
}

// Control-section measurements against the norm of the section.
TEST(DetectionHelpers, ControlSectionTolerance)
{
    const struct {
        uint32_t type;
        double norm, value;
        bool within;
    } cases[] = {
        {30, 100, 102, true},    {30, 100, 106, true},   {30, 100, 107, false}, {30, -100, -94, true},
        {44, 1.0, 1.15, true},   {44, 1.0, 1.16, false}, {44, 1.0, 0.85, true}, {45, 2.0, 2.5, true},
        {45, 2.0, 2.52, false},  {29, 1520, 1521, true}, {29, 1520, 1521.5, false},
        {10051, 0, 1, true},     {10053, 1.0, 1.2, false}, {10066, 100, 120, true}, {10066, 100, 121, false},
        {10074, 50, 60, true},   {10074, 50, 61, false}, {10075, 1, 100, true}, {10038, 0, 5, true},
        // A norm of 0 takes no percentage.
        {44, 0, 0, true},        {44, 0, 0.1, false},
    };
    // E.g. type 30 with norm 100 accepts 106 but not 107, and a norm of -100 accepts -94. A value
    // within tolerance shows at level 3, one outside at 4.
    for (const auto& c : cases) {
        VOverstepData data;
        data.type = c.type;
        data.norm = c.norm;
        data.value = c.value;
        const VControlSectionOverstep section(data);
        EXPECT_EQ(section.IsWithinTolerance(), c.within) << c.type << " " << c.norm << " " << c.value;
        EXPECT_EQ(section.GetDisplayLevel(), c.within ? 3 : 4) << c.type;
    }
}
