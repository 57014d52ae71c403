#include "calclib/geometry/maxwave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vztlib/parameters.h"

namespace maxwave_test {

namespace {

// 100 m of a flat parameter every 0.25 m, with dips of the given depths,
// each 1 m wide on either side of its bottom.
struct Ride {
    VAbsCoordData coords;
    VParameter values;

    explicit Ride(const std::vector<std::pair<double, double>>& dips)
    {
        const uint64_t n = 401;
        coords.Create(n, 0, 0);
        values.Create(n, 0, 0);
        for (uint64_t i = 0; i < n; ++i) {
            const double x = 0.25 * static_cast<double>(i);
            coords.GetItem(i) = x;
            double v = 0;
            for (auto [at, depth] : dips)
                if (std::fabs(x - at) < 1)
                    v -= depth * (1 - std::fabs(x - at));
            values.GetItem(i) = static_cast<float>(v);
        }
    }
    VWavePtr Find(double x) const { return FindMaxWave(values, static_cast<uint64_t>(x / 0.25), 15, coords, 1, 10); }
};

TEST(FindMaxWave, SingleDip)
{
    const Ride ride({{50, 12}});
    const VWavePtr w = ride.Find(50);
    ASSERT_TRUE(w);
    EXPECT_NEAR(w->GetAmplitude(), 12, 1e-6);
    EXPECT_EQ(w->GetFirst().coord, 49) << "from the edge of the dip";
    EXPECT_EQ(w->GetSecond().coord, 50) << "to its bottom";
    EXPECT_TRUE(w->IsValid());
}

TEST(FindMaxWave, GreatestThenEarliest)
{
    const Ride two({{47, 8}, {53, 12}});
    ASSERT_TRUE(two.Find(50));
    EXPECT_NEAR(two.Find(50)->GetAmplitude(), 12, 1e-6);
    EXPECT_EQ(two.Find(50)->GetSecond().coord, 53);

    const Ride equal({{47, 12}, {53, 12}});
    const VWavePtr w = equal.Find(50);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetFirst().coord, 46);
    EXPECT_EQ(w->GetSecond().coord, 47);

    // Out of the base: the dip at 53 m is not seen from 40 m.
    EXPECT_NEAR(two.Find(40)->GetAmplitude(), 8, 1e-6);
}

TEST(FindMaxWave, FlatStretchAndBadIndex)
{
    const Ride flat({});
    EXPECT_FALSE(flat.Find(50));
    EXPECT_FALSE(FindMaxWave(flat.values, 401, 15, flat.coords, 1, 10));

    // A corrupt bottom hides the bottom and the far edge: the near edge
    // alone gives its wave with itself.
    Ride corrupt({{50, 12}});
    corrupt.values.SetCorrupt(200, true);
    const VWavePtr w = corrupt.Find(50);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetAmplitude(), 0);
    EXPECT_EQ(w->GetFirst().coord, 49);
}

}  // namespace

}  // namespace maxwave_test
