// The ranges of the way-coordinate entry: from the kilometres a ride
// covers and the length of a kilometre in its a-priori data, never with
// the upper bound below the lower.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "uilib/waycoordinateranges.h"
#include "vztlib/paramtypes.h"

namespace waycoordinateranges_test {

namespace {

// A ride from the absolute coordinate `from` to `to` (a point a metre), on
// a way of kilometres numbered from firstKm, each `length` metres long
// (negative: numbers falling), the first starting at 0; without a way when
// count is 0.
std::unique_ptr<VDataSet> MakeRide(double from, double to, int firstKm, int count, float length)
{
    auto ride = std::make_unique<VDataSet>();
    VAbsCoordData& abs = ride->GetAbsCoord();
    const uint64_t points = static_cast<uint64_t>(std::fabs(to - from)) + 1;
    abs.Create(points, 0, 0.0);
    for (uint64_t i = 0; i < points; ++i)
        abs.GetItem(i) = from + (to > from ? 1.0 : -1.0) * static_cast<double>(i);
    ride->MarkChanged(ABS_COORD);
    if (count > 0) {
        ride->GetAprinfo() = testing_support::MakeWay(firstKm, count, 0.0, length);
        ride->GetAprinfo().isLoaded = true;
        ride->MarkChanged(APRINFO);
    }
    return ride;
}

TEST(WayCoordinateRanges, SpinRanges)
{
    struct Case {
        double a, b;
        VSpinRange range;
    };
    const Case cases[] = {
        {0, 10000, {0, 10000}},  {450.7, 1450.7, {450, 1450}},  {1000, 0, {0, 1000}},
        {-0.5, 2.9, {0, 2}},     {-999.9, -0.1, {-999, 0}},     {std::nan(""), 5, {0, 5}},
        {1e12, -1e12, {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}},
    };
    for (const Case& c : cases) {
        const VSpinRange r = MakeSpinRange(c.a, c.b);
        EXPECT_EQ(r, c.range) << c.a << " " << c.b;
    }
}

// A ride starting 450.7 m into km 245 of 1000 m kilometres.
TEST(WayCoordinateRanges, RideOverRisingKilometres)
{
    const auto ride = MakeRide(1450.7, 3200, 244, 5, 1000.0f);
    const VWayCoordinateRanges ranges = GetRideCoordinateRanges(*ride);
    EXPECT_EQ(ranges.km, (VSpinRange{245, 247}));
    EXPECT_EQ(ranges.metre, (VSpinRange{0, 1000}));
    EXPECT_EQ(GetKmMetreRange(*ride, 300), (VSpinRange{0, 1000})) << "outside the list: a kilometre of 1000 m";
}

// Falling kilometres of negative length go in as (min, max).
TEST(WayCoordinateRanges, RideOverFallingKilometres)
{
    const auto ride = MakeRide(500, 2500, 50, 4, -1000.0f);
    const VWayCoordinateRanges ranges = GetRideCoordinateRanges(*ride);
    EXPECT_EQ(ranges.km, (VSpinRange{48, 50}));
    EXPECT_LE(ranges.metre.min, ranges.metre.max);
    EXPECT_EQ(ranges.metre.max - ranges.metre.min, 1000);
}

TEST(WayCoordinateRanges, RideWithoutWayOrCoordinates)
{
    const auto plain = MakeRide(245450.7, 246100, 0, 0, 0);
    EXPECT_EQ(GetRideAprinfo(*plain), nullptr);
    EXPECT_EQ(GetRideCoordinateRanges(*plain).km, (VSpinRange{245, 246}));
    EXPECT_EQ(GetRideCoordinateRanges(*plain).metre, (VSpinRange{0, 1000}));

    VDataSet empty;
    EXPECT_EQ(GetRideCoordinateRanges(empty).km, (VSpinRange{0, 0}));
}

}  // namespace

}  // namespace waycoordinateranges_test
