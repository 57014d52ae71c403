/*
 * Checks how VCoordinatesData turns a way's kilometres into a list of marks ordered by x. Each
 * kilometre becomes one entry followed by its pickets, and only kilometres that the requested
 * interval touches appear. Way builds a synthetic way from plain kilometre numbers, and KmFlags
 * drops the pickets so the kilometre flags can be compared on their own.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "grlib/coordinatesdata.h"

namespace coordinatesdata_test {

// A way of 1 km kilometres with the given numbers, one after another from 0.
VAprinfo Way(const std::vector<int>& numbers)
{
    VAprinfo a(1);
    // The i-th kilometre of the list starts at 1000·i, so {4, 5, 6} gives bases 0, 1000 and 2000
    // and an absolute end of 3000.
    double base = 0;
    for (int n : numbers) {
        VAprinfoKmRecord km;
        km.km = n;
        km.base = base;
        km.end = base + 1000;
        km.len = 1000;
        // Pickets are built only once base, end and len hold their final values.
        km.BuildPickets();
        a.kmList.Add(km);
        base += 1000;
    }
    a.absCoordBase = 0;
    a.absCoordEnd = base;
    return a;
}

// The kilometre marks' flags, in order.
std::vector<uint64_t> KmFlags(const VCoordinatesData& d)
{
    std::vector<uint64_t> flags;
    // Picket flags carry the picket's index in the upper 32 bits, as the picket test expects, so
    // only the lower half is compared with Picket.
    for (uint64_t i = 0; i < d.GetCount(); ++i)
        if ((d.GetFlags(i) & 0xFFFFFFFF) != VCoordinatesData::Picket)
            flags.push_back(d.GetFlags(i));
    return flags;
}

TEST(VCoordinatesData, FirstAndLastKilometresWinOverTheRoundNumbers)
{
    const struct {
        std::vector<int> kms;
        std::vector<uint64_t> flags;
    } cases[] = {
        {{4, 5, 6}, {3, 0, 4}},
        {{5, 7, 10, 11}, {3, 1, 0, 4}},
        {{10}, {3}},
        {{1, 2}, {3, 4}},
    };
    for (const auto& c : cases) {
        const VAprinfo way = Way(c.kms);
        // The interval spans the whole way, so every kilometre is reported and the flag lists
        // match one for one.
        const VCoordinatesData d(way, VInterval(0, 1000.0 * c.kms.size(), true, true));
        EXPECT_EQ(KmFlags(d), c.flags) << c.kms.size();
    }
}

TEST(VCoordinatesData, EachKilometreIsFollowedByItsPickets)
{
    const VAprinfo way = testing_support::MakeWay(4, 3, 5000);
    const VCoordinatesData d(way, VInterval(5200, 6100, true, true));  // touches kms 4 and 5
    // Two kilometres, each one entry plus ten pickets: 2 × 11 = 22.
    ASSERT_EQ(d.GetCount(), 22u);
    EXPECT_EQ(d.GetX(0), 5000);
    EXPECT_EQ(d.GetSizeX(0), 1000);
    EXPECT_EQ(d.GetLabel(0), L"4");
    const std::vector<VPkInfo> pickets = way.GetKmPkInfos(4);
    ASSERT_EQ(pickets.size(), 10u);
    for (uint64_t j = 0; j < 10; ++j) {
        EXPECT_EQ(d.GetFlags(1 + j), (j << 32) + 2) << j;
        EXPECT_EQ(d.GetX(1 + j), pickets[j].absBegin);
        EXPECT_EQ(d.GetSizeX(1 + j), pickets[j].absEnd - pickets[j].absBegin);
        EXPECT_EQ(d.GetLabel(1 + j), std::to_wstring(j + 1));
    }
    EXPECT_EQ(d.GetX(2), 5100);
    EXPECT_EQ(d.GetFlags(11), VCoordinatesData::LastKm);
    EXPECT_EQ(d.GetLabel(11), L"5");
    EXPECT_EQ(d.GetMinX(), 5000);
    // The largest x is where the last picket of kilometre 5 begins, 6900, not where it ends at
    // 7000.
    EXPECT_EQ(d.GetMaxX(), 6900);
    EXPECT_EQ(d.GetY(3), 0);
    EXPECT_EQ(d.GetMinY(), std::numeric_limits<double>::max());
    EXPECT_THROW(d.GetX(22), std::out_of_range);
    EXPECT_THROW(d.GetLabel(22), std::out_of_range);
}

TEST(VCoordinatesData, NegativeNumbersAreWrittenInParentheses)
{
    const VAprinfo way = Way({-7, -6});
    const VCoordinatesData d(way, VInterval(0, 500, true, true));
    ASSERT_GT(d.GetCount(), 3u);
    EXPECT_EQ(d.GetLabel(0), L"(7)");
    // Index 3 is the third picket of kilometre -7, and its number has no parentheses.
    EXPECT_EQ(d.GetLabel(3), L"3");
}

TEST(VCoordinatesData, AStretchWithoutKilometresAnswersAnInvertedRange)
{
    const VAprinfo way = Way({1});
    // The way ends at 1000, so nothing lies between 5000 and 6000.
    const VCoordinatesData d(way, VInterval(5000, 6000, true, true));
    EXPECT_EQ(d.GetCount(), 0u);
    EXPECT_EQ(d.GetMinX(), std::numeric_limits<double>::max());
    EXPECT_EQ(d.GetMaxX(), -std::numeric_limits<double>::max());
    EXPECT_EQ(d.GetYAt(5500), VDataProvider::NoValue);
}

}  // namespace coordinatesdata_test
