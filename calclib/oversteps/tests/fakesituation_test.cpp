#include <gtest/gtest.h>

#include <stdexcept>

#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/oversteps/testing/fakes.h"

namespace fakesituation_test {

using testing_support::FakeTrackSituation;

// Values over stretches answer from their key up to the next key, in
// whatever order they are set; a bounded range begun later answers over a
// way-wide value; a range set again is replaced; the fallback answers where
// nothing holds.
TEST(FakeTrackSituation, AFactAnswersFromTheRangeThatBeginsLast)
{
    FakeTrackSituation s;
    EXPECT_EQ(s.GetCurveRadius(0), 50000);
    s.Set(&VTrackSituation::GetCurveRadius, 300, 2000);
    s.Set(&VTrackSituation::GetCurveRadius, 650, 1000);
    struct Case {
        double x;
        double radius;
    };
    for (const Case c : {Case{999.9, 50000}, Case{1000, 650}, Case{1999.9, 650}, Case{2000, 300}, Case{1e9, 300}})
        EXPECT_EQ(s.GetCurveRadius(c.x), c.radius) << c.x;

    s.Set(&VTrackSituation::IsInDirection, false);
    s.Set(&VTrackSituation::IsInDirection, true, VInterval(0, 3000, true, false));
    for (const auto& [x, inside] : {std::pair{-0.1, false}, {0.0, true}, {2999.9, true}, {3000.0, false}})
        EXPECT_EQ(s.IsInDirection(x), inside) << x;
    s.Set(&VTrackSituation::IsInDirection, true);
    EXPECT_TRUE(s.IsInDirection(-0.1));

    // Queries without an argument answer the value set last.
    EXPECT_EQ(s.GetMoveDirection(), 1);
    s.Set(&VTrackSituation::GetMoveDirection, -1);
    EXPECT_EQ(s.GetMoveDirection(), -1);
}

// Each query answers only its own facts, also beside a query of the same
// signature in the same role or in another one.
TEST(FakeTrackSituation, QueriesOfOneSignatureStayApart)
{
    FakeTrackSituation s;
    s.Set(&VTrackSituation::GetMaxNormWidth, 1535);
    s.Set(&VTrackSituation::GetCurveSide, -1);
    EXPECT_EQ(s.GetMaxNormWidth(0), 1535);
    EXPECT_EQ(s.GetMinNormWidth(0), 1520);
    EXPECT_EQ(s.GetWearNorm(0), 0);
    EXPECT_EQ(s.GetCurveSide(0), -1);
    EXPECT_EQ(s.GetRailType(0), 0);
    EXPECT_EQ(s.GetWayClass(0), 0);
    EXPECT_EQ(s.GetLineClass(0, 10), 0);

    // The override speeds of GetSpeed, else those of GetSpeeds.
    s.Set(&VTrackSituation::GetSpeeds, VSpeeds(80, 70));
    EXPECT_EQ(s.GetSpeed(0, 1), VSpeed(70));
    EXPECT_EQ(s.GetPkSpeeds(0), VSpeeds(80, 70));
    s.SetAs<VSpeeds>(&VTrackSituation::GetSpeed, VSpeeds(60, 50), FakeTrackSituation::From(100));
    EXPECT_EQ(s.GetSpeed(99, 1), VSpeed(70));
    EXPECT_EQ(s.GetSpeed(100, 1), VSpeed(50));
}

// A value held as another type than its query answers is a mistake of the
// test: asking it throws instead of answering the fallback.
TEST(FakeTrackSituation, AFactOfTheWrongTypeThrows)
{
    FakeTrackSituation s;
    s.SetAs<int>(&VTrackSituation::GetCurveRadius, 650);
    EXPECT_THROW(s.GetCurveRadius(0), std::logic_error);
}

// The kilometres of a way running against the coordinate: the first of the
// list is the one that starts lowest; a fact on a kilometre number answers
// over the list's own.
// The benchmarks read what the fake's own look-ups cost: every query asked,
// set or not, is counted once, and the counts start again once taken.
TEST(FakeTrackSituation, ItsLookUpsAreCountedForTheBenchmarks)
{
    FakeTrackSituation s;
    s.Set(&VTrackSituation::GetCurveRadius, 300, 2000);
    s.TakeLookupCost();
    s.GetCurveRadius(2500);
    s.GetCurveRadius(10);
    s.IsPrjCurve(5);  // nothing set: a scan of every query
    const FakeTrackSituation::VLookupCost cost = s.TakeLookupCost();
    EXPECT_EQ(cost.queries, 3u);
    EXPECT_GE(cost.seconds, 0);
    EXPECT_EQ(s.TakeLookupCost().queries, 0u);
}

TEST(FakeTrackSituation, KilometresOfAWay)
{
    FakeTrackSituation s;
    EXPECT_FALSE(s.HasAprinfo());
    EXPECT_FALSE(s.IsFirstKm(0));
    s.SetKms(testing_support::MakeWay(7, 3, 100, -1000));
    EXPECT_TRUE(s.HasAprinfo());
    EXPECT_TRUE(s.IsFirstKm(7));
    EXPECT_FALSE(s.IsFirstKm(5));
    EXPECT_TRUE(s.IsLastKm(5));
    EXPECT_FALSE(s.IsLastKm(6));
    EXPECT_EQ(s.GetKm(6).base, 1100);
    EXPECT_EQ(s.GetKm(6).pk.size(), 10u);
    EXPECT_EQ(s.GetKm(9).km, 9);
    EXPECT_EQ(s.GetKm(9).len, 0);
    EXPECT_EQ(s.FindNearestKm(1900).km, 5);

    s.Set(&VTrackSituation::IsLastKm, true, FakeTrackSituation::Only(6));
    s.Set(&VTrackSituation::IsLastKm, false, FakeTrackSituation::Only(5));
    EXPECT_TRUE(s.IsLastKm(6));
    EXPECT_FALSE(s.IsLastKm(5));
}

}  // namespace fakesituation_test
