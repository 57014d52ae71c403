/*
 * Checks LoadFromDataSet, which fills a VMarkerList from a ride's data set. The tests build curve
 * marks from curvature and heading, kilometre posts from operator marks, RFID tags, and points
 * where latitude crosses a whole degree. VFakeDataSet supplies frames a metre apart over a way
 * whose kilometre 11 is 1200 m long. Detect names the coordinate source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "calclib/aprinfo/markerlist.h"
#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/intake/markerdataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"
#include "calclib/aprinfo/testing/makeway.h"

namespace markerdataset_test {

namespace {

using testing_support::VFakeDataSet;
using testing_support::LogCapture;

constexpr double kDeg = MATH_PI / 180.0;

VAprinfoKmRecord Km(int km, double base, float len)
{
    VAprinfoKmRecord r;
    r.km = km;
    r.base = base;
    // end is base plus the absolute length, so a negative len still puts end above base.
    r.end = base + std::fabs(len);
    r.len = len;
    r.BuildPickets();
    return r;
}

// Kilometres 1 ... 10 of 1000 m from 0, km 11 of 1200 m, km 12 ... 20.
VAprinfo LongKmWay()
{
    VAprinfo a(1);
    double x = 0;
    for (int km = 1; km <= 20; ++km) {
        const float len = km == 11 ? 1200.0f : 1000.0f;
        a.kmList.Add(Km(km, x, len));
        x += len;
    }
    a.absCoordBase = 0;
    a.absCoordEnd = x;
    return a;
}

// Turns on RFID and GPS correction and names the source. With GPS and no GPS columns in the data
// set, no GNSS marker comes out.
VDetectOptions Detect(const wchar_t* source)
{
    VDetectOptions options;
    options.GetOption(L"COORDINATES_CORRECTION_RFID").SetValue(L"Да");
    options.GetOption(L"COORDINATES_CORRECTION_GPS").SetValue(L"Да");
    options.GetOption(L"COORDINATES_CORRECTION_SOURCE").SetValue(source);
    return options;
}

// A ride of 20 000 frames a metre apart over that way.
class RideMarkersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds_.SetCoordinates(20000, 1.0, 0.0);
        ds_.EditAprinfo() = LongKmWay();
        std::tm t{};
        // tm_year counts from 1900 and tm_mon from 0; the first test reads the year back from a
        // marker.
        t.tm_year = 125;
        t.tm_mon = 4;
        t.tm_mday = 3;
        ds_.SetRideTime(VTime(t));
    }

    // Gives the markers of one type as tuples of type, coordinate and id, in list order, so whole
    // lists can be compared.
    std::vector<std::tuple<int32_t, double, int64_t>> Kinds(const VMarkerList& list, int32_t type)
    {
        std::vector<std::tuple<int32_t, double, int64_t>> out;
        for (const VMarker& m : list.markers)
            if (m.type == type)
                out.emplace_back(m.type, m.abscoord, m.id);
        return out;
    }

    VFakeDataSet ds_;
    VCalcOptions calc_;
};

TEST_F(RideMarkersTest, CurvesLongAndTurningEnoughAndNotStillOpen)
{
    ds_.SetParameter(CURV, [](double x) {
        if (x >= 3000 && x <= 3400)
            return 30.0;  // a curve of 0.2 rad
        if (x >= 6000 && x <= 6010)
            return -30.0;  // too short
        if (x >= 8000 && x <= 8300)
            return -30.0;  // too little turn
        if (x >= 19990)
            return 30.0;  // open at the end
        return 0.0;
    });
    ds_.SetParameter(KURS, [](double x) {
        double k = 0.2 * std::clamp((x - 3000) / 400, 0.0, 1.0);
        k -= 0.005 * std::clamp((x - 8000) / 300, 0.0, 1.0);
        k += 0.3 * std::clamp((x - 19990) / 9, 0.0, 1.0);
        return k;
    });
    VMarkerList list;
    ASSERT_TRUE(LoadFromDataSet(list, ds_, Detect(L"GPS"), calc_));
    EXPECT_TRUE(list.loaded);
    using T = std::tuple<int32_t, double, int64_t>;
    // The 400 m curve turning 0.2 rad gives a type-2 mark where it begins and a type-3 mark where
    // it ends. The 10 m curve, the 0.005 rad one and the one still open give none.
    EXPECT_EQ(Kinds(list, 2), (std::vector<T>{{2, 3000, 2000}}));
    EXPECT_EQ(Kinds(list, 3), (std::vector<T>{{3, 3400, 2000}}));
    ASSERT_EQ(list.markers.size(), 2u);
    // Frames sit a metre apart from 0, so a marker's frame index equals its coordinate.
    EXPECT_EQ(list.markers[0].index, 3000);
    EXPECT_EQ(list.markers[1].index, 3400);
    EXPECT_EQ(list.markers[0].source, L"измерения");
    EXPECT_EQ(list.markers[0].timestamp.year, 2025);
}

TEST_F(RideMarkersTest, KilometrePostsToTheNearerKilometre)
{
    LogCapture log;
    // 200 m into km 5; 100 m before km 9; 600 m into the 1200 m km 11;
    // 200 m into km 12; 100 m before km 13; a mark without the post flag.
    ds_.SetOpMarks({{4200, 0x40}, {7900, 0x40}, {10600, 0x40}, {11400, 0x40}, {12100, 0x40}, {13000, 0x10}});
    VMarkerList list;
    ASSERT_TRUE(LoadFromDataSet(list, ds_, Detect(L"GPS"), calc_));
    using T = std::tuple<int32_t, double, int64_t>;
    // A post goes to the kilometre whose start is nearer: 4200 is 200 m past km 5's start, and
    // 7900 is 100 m before km 9's. 10600 is 600 m from both ends of km 11 and yields nothing, and
    // the 0x10 mark lacks the post bit 0x40.
    EXPECT_EQ(Kinds(list, 1), (std::vector<T>{{1, 4200, 5}, {1, 7900, 9}, {1, 11400, 12}, {1, 12100, 13}}));
    EXPECT_EQ(list.markers[0].index, 4200);

    // Called again: the list is loaded, nothing is added.
    ds_.SetOpMarks({{15500, 0x40}});
    ASSERT_TRUE(LoadFromDataSet(list, ds_, Detect(L"GPS"), calc_));
    EXPECT_EQ(list.markers.size(), 4u);
}

TEST_F(RideMarkersTest, KilometrePostOnAFallingWayEndsTheSearchAndIsSkipped)
{
    ds_.EditAprinfo() = testing_support::MakeWay(10, 2, 0, -1000);
    ds_.SetOpMarks({{200, 0x40}, {1900, 0x40}});
    LogCapture log;
    VMarkerList list;
    ASSERT_TRUE(LoadFromDataSet(list, ds_, Detect(L"GPS"), calc_));
    EXPECT_TRUE(list.markers.empty());
    // Each post writes the debug message once, and neither becomes a marker.
    EXPECT_EQ(log.Count(VLOG_DEBUG, L"нет следующего километра"), 2u);
}

TEST_F(RideMarkersTest, TagsAndWholeDegreesCrossed)
{
    ds_.EditRfidList().push_back({5000, 0xAB});
    ds_.EditRfidList().push_back({25000, 0xCD});  // beyond the ride
    // Latitude crosses 56° between frames 5000 and 5001; longitude stays.
    ds_.SetDoubleParameter(GPS_LATITUDE, [](double x) { return (55.9949995 + x * 1e-6) * kDeg; });
    ds_.SetDoubleParameter(GPS_LONGITUDE, [](double) { return 37.5 * kDeg; });
    ds_.SetParameter(SPEED, [](double) { return 60.0; });
    VMarkerList list;
    ASSERT_TRUE(LoadFromDataSet(list, ds_, Detect(L"GPS"), calc_));
    using T = std::tuple<int32_t, double, int64_t>;
    // Only the tag inside the ride becomes a marker, with the tag value as its id.
    EXPECT_EQ(Kinds(list, 5), (std::vector<T>{{5, 5000, 0xAB}}));
    // Latitude reaches 56° at x = 5000.5 (0.0050005 / 1e-6), giving one type-8 crossing.
    const auto gnss = Kinds(list, 8);
    ASSERT_EQ(gnss.size(), 1u);
    // The receiver's lag at 60 km/h: 1.65 × 60 m.
    EXPECT_NEAR(std::get<1>(gnss[0]), 5001.0 - 99.0, 1e-9);
    const VMarker& tag = list.markers[0].type == 5 ? list.markers[0] : list.markers[1];
    EXPECT_NEAR(tag.latitude, (55.9949995 + 5000 * 1e-6) * kDeg, 1e-12);

    // With the inertial source the coordinate is the frame's own; without a
    // source no GNSS point and no position.
    VFakeDataSet other;
    other.SetCoordinates(20000, 1.0, 0.0);
    other.EditAprinfo() = LongKmWay();
    other.SetParameter(LATITUDE, [](double x) { return (55.9949995 + x * 1e-6) * kDeg; });
    other.SetParameter(LONGITUDE, [](double) { return 37.5 * kDeg; });
    other.SetMoveDirection(-1);
    VMarkerList bins;
    // Here latitude comes from LATITUDE, not GPS_LATITUDE; with direction -1, the crossing still
    // lands within 10 m of frame 5001.
    ASSERT_TRUE(LoadFromDataSet(bins, other, Detect(L"БИНС"), calc_));
    ASSERT_EQ(bins.markers.size(), 1u);
    EXPECT_EQ(bins.markers[0].type, 8);
    EXPECT_NEAR(bins.markers[0].abscoord, 5001.0, 10.0);
    VMarkerList none;
    ASSERT_TRUE(LoadFromDataSet(none, other, Detect(L"GPS"), calc_));
    EXPECT_TRUE(none.markers.empty());
}

}  // namespace

}  // namespace markerdataset_test
