#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "calclib/detection/speedstepdown.h"

namespace speedstepdown_test {

const VSpeed kNone = VSpeed::NotSet;

// The speeds of categories 0, 1, 2, 4, 11, 12 along the steps from start.
std::vector<std::vector<int>> Walk(VSpeeds s, bool cp617)
{
    std::vector<std::vector<int>> steps;
    for (int guard = 0; guard < 20; ++guard) {
        VSpeeds next = StepDownSpeeds(s, cp617);
        if (next == s)
            break;
        s = next;
        std::vector<int> row;
        for (VTrainCategory k : {0, 1, 2, 4, 11, 12})
            row.push_back(s.GetSpeed(k).GetValue());
        steps.push_back(row);
    }
    return steps;
}

std::vector<int> Column(const std::vector<std::vector<int>>& steps, std::size_t i)
{
    std::vector<int> c;
    for (const auto& row : steps)
        c.push_back(row[i]);
    return c;
}

TEST(StepDownSpeeds, HighSpeedColumnOfEachLadder)
{
    // Passenger 160, freight 90, high-speed 250.
    VSpeeds start(160, 90);
    start.SetSpeed(4, 250);
    const auto a = Walk(start, true);
    const auto b = Walk(start, false);
    EXPECT_EQ(Column(a, 3), (std::vector<int>{250, 200, 180, 160, 140, 120, 100, 60, 40, 25, 15, 0}));
    EXPECT_EQ(Column(b, 3), (std::vector<int>{250, 200, 160, 140, 120, 100, 60, 40, 25, 15, 0}));
    // The first step takes the passenger speed to 140, the freight stays;
    // only the categories of the start set appear.
    EXPECT_EQ(a.front(), (std::vector<int>{140, 90, -1, 250, -1, -1}));
    EXPECT_EQ(Column(a, 0), (std::vector<int>{140, 140, 140, 140, 140, 120, 100, 60, 40, 25, 15, 0}));
}

// The empty-train column of each step, from passenger 160, freight and
// empty 90.
TEST(StepDownSpeeds, EmptyTrainColumn)
{
    for (const bool cp617 : {true, false}) {
        VSpeeds start(160, 90, 90);
        start.SetSpeed(4, 250);
        const auto steps = Walk(start, cp617);
        std::vector<int> expected = {90, 90, 90, 90, 90, 80, 80, 60, 40, 25, 15, 0};
        if (!cp617)
            expected.erase(expected.begin());
        EXPECT_EQ(Column(steps, 2), expected);
    }
}

TEST(StepDownSpeeds, OwnLowerSpeedsStay)
{
    const struct {
        const char* name;
        VSpeeds start;
        std::vector<std::vector<int>> steps;  // passenger, freight
    } cases[] = {
        {"140/50", VSpeeds(140, 50), {{120, 50}, {100, 50}, {60, 50}, {40, 40}, {25, 25}, {15, 15}, {0, 0}}},
        {"120/80: step 6 is not below", VSpeeds(120, 80), {{100, 80}, {60, 60}, {40, 40}, {25, 25}, {15, 15}, {0, 0}}},
        {"121/80: step 6 is below", VSpeeds(121, 80), {{120, 80}, {100, 80}, {60, 60}, {40, 40}, {25, 25}, {15, 15}, {0, 0}}},
        {"freight 90 alone", VSpeeds(kNone, 90), {{-1, 80}, {-1, 60}, {-1, 40}, {-1, 25}, {-1, 15}, {-1, 0}}},
    };
    for (const bool cp617 : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<std::vector<int>> got;
            for (const auto& row : Walk(c.start, cp617))
                got.push_back({row[0], row[1]});
            EXPECT_EQ(got, c.steps);
        }
}

TEST(StepDownSpeeds, UnchangedWhenNoStepIsBelow)
{
    VSpeeds mediumOnly;
    mediumOnly.SetSpeed(3, 70);
    const VSpeeds cases[] = {VSpeeds(), VSpeeds(0, 0, 0, 0), mediumOnly, VSpeeds(0, kNone)};
    for (const bool cp617 : {true, false})
        for (const auto& s : cases)
            EXPECT_EQ(StepDownSpeeds(s, cp617), s) << s.ToString();
}

// No step carries category 3: it keeps its own speed while the others step.
TEST(StepDownSpeeds, MediumCategoryKeepsItsSpeed)
{
    VSpeeds s(100, 80);
    s.SetSpeed(3, 70);
    const VSpeeds next = StepDownSpeeds(s, false);
    EXPECT_EQ(next.GetSpeed(0).GetValue(), 60);
    EXPECT_EQ(next.GetSpeed(1).GetValue(), 60);
    EXPECT_EQ(next.GetSpeed(3).GetValue(), 70);
    EXPECT_EQ(next.size(), 3u);
}

TEST(SpeedLadder, StepsAsWritten)
{
    const auto a = GetSpeedLadder(true);
    const auto b = GetSpeedLadder(false);
    ASSERT_EQ(a.size(), 12u);
    ASSERT_EQ(b.size(), 11u);
    // The top step of both: 140/90/90/250, with 11 = 120 and 12 = 140; never 3.
    for (const auto& ladder : {a, b}) {
        const VSpeeds& top = ladder.back();
        EXPECT_EQ(top.GetSpeed(0).GetValue(), 140);
        EXPECT_EQ(top.GetSpeed(1).GetValue(), 90);
        EXPECT_EQ(top.GetSpeed(2).GetValue(), 90);
        EXPECT_EQ(top.GetSpeed(11).GetValue(), 120);
        EXPECT_EQ(top.GetSpeed(12).GetValue(), 140);
        for (VTrainCategory k : {4, 5, 6, 7, 8, 9, 10, 13})
            EXPECT_EQ(top.GetSpeed(k).GetValue(), 250) << k;
        EXPECT_FALSE(top.GetSpeed(3).IsSet());
        EXPECT_EQ(ladder.front(), VSpeeds(0, 0, 0, 0));
        for (std::size_t i = 1; i < ladder.size(); ++i)
            EXPECT_FALSE(ladder[i].IsAnyLess(ladder[i - 1])) << i;
    }
    // Step 6 (120/80/80/120): 11 = 120, 12 = 120.
    EXPECT_EQ(a[6].GetSpeed(0).GetValue(), 120);
    EXPECT_EQ(a[6].GetSpeed(12).GetValue(), 120);
    EXPECT_EQ(a[6].GetSpeed(1).GetValue(), 80);
}

TEST(StepAlongLadder, UpwardsTakesTheLowestStepAbove)
{
    const auto ladder = GetSpeedLadder(true);
    const VSpeeds up = StepAlongLadder(VSpeeds(60, 50), ladder, 1);
    // 60/60 is above (freight 60 > 50): passenger max(60, 60), freight 60.
    EXPECT_EQ(up, VSpeeds(60, 60));
    EXPECT_EQ(StepAlongLadder(VSpeeds(100, 80), ladder, 1), VSpeeds(120, 80));
    // Nothing above the top: unchanged.
    EXPECT_EQ(StepAlongLadder(VSpeeds(300, 90), ladder, 1), VSpeeds(300, 90));
    EXPECT_EQ(StepAlongLadder(VSpeeds(140, 50), ladder, -1), StepDownSpeeds(VSpeeds(140, 50), true));
    // Direction 0 steps up as well; any negative direction steps down.
    EXPECT_EQ(StepAlongLadder(VSpeeds(100, 80), ladder, 0), VSpeeds(120, 80));
    EXPECT_EQ(StepAlongLadder(VSpeeds(100, 80), ladder, -2), VSpeeds(60, 60));
}

// A category present but not set in S stays unset in either direction.
TEST(StepAlongLadder, CategoriesNotSetStayUnset)
{
    VSpeeds s{VSpeed()};
    s.SetSpeed(0, 100);
    for (const int direction : {-1, 1}) {
        const VSpeeds next = StepAlongLadder(s, GetSpeedLadder(true), direction);
        EXPECT_EQ(next.GetSpeed(0).GetValue(), direction < 0 ? 60 : 120) << direction;
        for (VTrainCategory k = 1; k <= 13; ++k)
            EXPECT_FALSE(next.GetSpeed(k).IsSet()) << k;
    }
}

// The search with a condition on the largest speed: a deviation that is
// one at every speed above 60 gets 60.
TEST(SearchRestrictionSpeeds, StopsWhereTheConditionNoLongerHolds)
{
    int asked = 0;
    const auto above60 = [&](const VSpeeds& s) {
        ++asked;
        return s.GetMaxSpeed() > 60;
    };
    EXPECT_EQ(SearchRestrictionSpeeds(VSpeeds(120, 80), 0, false, above60), VSpeeds(60, 60));
    EXPECT_EQ(asked, 3);
    // The floor ends it first: at 100 nothing more is tried.
    EXPECT_EQ(SearchRestrictionSpeeds(VSpeeds(120, 80), 100, false, above60), VSpeeds(100, 80));
    // A condition that always holds goes to the bottom and ends.
    EXPECT_EQ(SearchRestrictionSpeeds(VSpeeds(120, 80), 0, true, [](const VSpeeds&) { return true; }),
              VSpeeds(0, 0));
    // Nothing set: not asked at all.
    asked = 0;
    EXPECT_EQ(SearchRestrictionSpeeds(VSpeeds(), 0, false, above60), VSpeeds());
    EXPECT_EQ(asked, 0);
}

// Speeds only in a category no step carries: stepping changes nothing, and
// a condition that keeps holding must not hang the ride.
TEST(SearchRestrictionSpeeds, EndsWhenAStepChangesNothing)
{
    VSpeeds mediumOnly;
    mediumOnly.SetSpeed(3, 70);
    int asked = 0;
    const VSpeeds result = SearchRestrictionSpeeds(mediumOnly, 0, true, [&](const VSpeeds&) {
        ++asked;
        return true;
    });
    EXPECT_EQ(result, mediumOnly);
    EXPECT_EQ(asked, 1);
    // Beside stepping categories: they reach 0, category 3 stays above the
    // floor, and the search still ends.
    VSpeeds mixed(100, 80);
    mixed.SetSpeed(3, 70);
    VSpeeds bottom(0, 0);
    bottom.SetSpeed(3, 70);
    EXPECT_EQ(SearchRestrictionSpeeds(mixed, 0, false, [](const VSpeeds&) { return true; }), bottom);
}

TEST(LowerForTestRun, LowersTheTopByFiveWhileTheConditionHolds)
{
    VSpeeds s(80, 70);
    LowerForTestRun(s, [](const VSpeeds& t) { return t.GetMaxSpeed() > 62; });
    EXPECT_EQ(s, VSpeeds(60, 60));
    VSpeeds always(12, 3);
    LowerForTestRun(always, [](const VSpeeds&) { return true; });
    EXPECT_EQ(always, VSpeeds(0, 0));
}

TEST(ValueRounding, EachWayAtItsEdges)
{
    const struct {
        double x;
        double deviation, deviationLess, narrow, narrowLess, level, levelLess;
    } cases[] = {
        {2.5, 3, 2, 3, 3, 3, 2},     {2.4999, 2, 2, 2, 3, 2, 2}, {2.0, 2, 2, 2, 2, 2, 2},
        {-2.5, -2, -3, -2, -2, -2, -2}, {-2.6, -3, -3, -3, -2, -3, -2}, {0.2, 0, 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundDeviationValue(c.x, false), c.deviation) << c.x;
        EXPECT_EQ(RoundDeviationValue(c.x, true), c.deviationLess) << c.x;
        EXPECT_EQ(RoundNarrowValue(c.x, false), c.narrow) << c.x;
        EXPECT_EQ(RoundNarrowValue(c.x, true), c.narrowLess) << c.x;
        EXPECT_EQ(RoundLevelValue(c.x, false), c.level) << c.x;
        EXPECT_EQ(RoundLevelValue(c.x, true), c.levelLess) << c.x;
    }
}

}  // namespace speedstepdown_test
