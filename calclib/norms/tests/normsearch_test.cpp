#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "baselib/mathlib.h"
#include "calclib/norms/normsearch.h"

namespace normsearch_test {

namespace {

struct Row {
    VSpeedInterval Speeds;
    VSpeedInterval FreightSpeeds;
    int64_t Degree = 0;
};

// The halving finds what a walk from the top finds: the first row whose
// lower end is not greater than the speed, on tables of every size with
// repeated lower ends, for speeds around every lower end and not set.
TEST(NormSearch, StartRowAgreesWithALinearWalk)
{
    std::mt19937 random(44);
    for (int table = 0; table < 300; ++table) {
        std::vector<Row> rows(random() % 12);
        std::vector<int> lowers;
        for (size_t i = 0; i < rows.size(); ++i)
            lowers.push_back(static_cast<int>(random() % 8) * 20);
        std::sort(lowers.rbegin(), lowers.rend());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].Speeds = SpeedBand(lowers[i], lowers[i] + 19);
        for (int s = -1; s <= 161; ++s) {
            size_t expected = 0;
            while (expected < rows.size() && rows[expected].Speeds.Lower > VSpeed(s))
                ++expected;
            ASSERT_EQ(FindNormStartRow(std::span<const Row>(rows), VSpeed(s)), expected) << table << " " << s;
        }
    }
}

// The scan runs past the start row's band to the end of the table, takes the
// first match in stored order, reaches a freight band only below the start
// row, and tests freight only when asked to.
TEST(NormSearch, ScanOrder)
{
    static constexpr std::array<Row, 5> rows = {{
        {SpeedBand(121, 140), SpeedBand(81, 90), 2},
        {SpeedBand(61, 120), NoSpeedBand, 2},
        {SpeedBand(61, 120), SpeedBand(61, 90), 3},
        {SpeedBand(61, 120), SpeedBand(61, 90), 2},
        {SpeedBand(0, 60), SpeedBand(81, 90), 2},
    }};
    const VDegreeIndex<5> index = IndexByDegree(rows);
    auto find = [&](int64_t degree, const VSpeeds& speeds, bool freight, auto keys) -> long {
        const Row* row = FindNormRow(rows, index, degree, speeds, freight, keys);
        return row ? row - rows.data() : -1;
    };
    const auto any = [](const Row&) { return true; };
    EXPECT_EQ(find(2, VSpeeds(100, 70), true, any), 1);
    EXPECT_EQ(find(3, VSpeeds(100, 70), true, any), 2);
    EXPECT_EQ(find(2, VSpeeds(150, 85), true, any), 0);
    EXPECT_EQ(find(2, VSpeeds(150, 70), true, any), 3);
    EXPECT_EQ(find(3, VSpeeds(150, 70), true, any), 2);
    EXPECT_EQ(find(2, VSpeeds(150, 70), false, any), -1);
    // The row above the start row is never reached through its freight band.
    const auto notRows1And3 = [&](const Row& r) { return &r != &rows[1] && &r != &rows[3]; };
    EXPECT_EQ(find(2, VSpeeds(VSpeed(), 85), true, notRows1And3), 4);
    EXPECT_EQ(find(2, VSpeeds(VSpeed(), VSpeed()), true, any), -1);
    for (const int64_t degree : {0, 1, 4, 5, -1})
        EXPECT_EQ(find(degree, VSpeeds(100, 70), true, any), -1) << degree;
    // Further keys are tested with the speeds.
    EXPECT_EQ(find(2, VSpeeds(100, 70), true, [&](const Row& r) { return &r != &rows[1]; }), 3);
}

// The search index's start rows and scan starts give what the halving and a
// walk of the degree's rows from the start row give: on tables with lower
// ends on both sides of the last speed worked out ahead, for speeds just
// inside and outside it, not set and negative, every degree and freight speed.
TEST(NormSearch, IndexAgreesWithHalvingAndWalk)
{
    std::mt19937 random(59);
    constexpr int limit = static_cast<int>(kNormStartRowSpeeds);
    const std::vector<int> speeds = {-5, -1, 0, 1, 59, 60, 61, limit - 1, limit, limit + 1, limit + 2, 1000};
    for (int table = 0; table < 200; ++table) {
        std::array<Row, 12> rows{};
        std::vector<int> lowers;
        for (size_t i = 0; i < rows.size(); ++i)
            lowers.push_back(static_cast<int>(random() % 9) * 60 - (random() % 2));
        std::sort(lowers.rbegin(), lowers.rend());
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].Speeds = SpeedBand(lowers[i], lowers[i] + 59);
            rows[i].FreightSpeeds = random() % 3 == 0 ? SpeedBand(40, 90) : NoSpeedBand;
            rows[i].Degree = static_cast<int64_t>(random() % 4) + 1;
        }
        const VDegreeIndex<12> index = IndexByDegree(rows);
        for (const int greatest : speeds) {
            for (const int freight : {-1, 50, 100}) {
                VSpeeds set;
                set.SetSpeed(0, VSpeed(greatest));
                set.SetSpeed(1, VSpeed(freight));
                const VNormSpeeds normSpeeds(set);
                size_t start = 0;
                while (start < rows.size() && rows[start].Speeds.Lower > normSpeeds.greatest)
                    ++start;
                for (int64_t degree = 0; degree <= 5; ++degree) {
                    const Row* expected = nullptr;
                    for (size_t i = start; i < rows.size() && !expected; ++i) {
                        if (rows[i].Degree == degree && (rows[i].Speeds.Contains(normSpeeds.greatest) ||
                                                         rows[i].FreightSpeeds.Contains(normSpeeds.freight)))
                            expected = &rows[i];
                    }
                    EXPECT_EQ(FindNormRow(rows, index, degree, normSpeeds), expected)
                        << table << " " << greatest << " " << freight << " " << degree;
                }
            }
        }
    }
}

// The bounds of IsNearlyEqual for a fixed value, taken once.
TEST(NormSearch, NearlyEqualToAgreesWithIsNearlyEqual)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    std::vector<double> values = {0.0, -0.0, tiny, -tiny, 1.0, 2.0, 1520, 1520.001, 1522, max, -max, inf, -inf, nan};
    for (double v : std::vector<double>(values)) {
        values.push_back(std::nextafter(v, inf));
        values.push_back(std::nextafter(v, -inf));
        values.push_back(std::nextafter(std::nextafter(v, inf), inf));
    }
    for (const double x : values) {
        const VNearlyEqualTo near(x);
        for (const double v : values)
            EXPECT_EQ(near(v), IsNearlyEqual(v, x)) << v << " " << x;
    }
}

}  // namespace

}  // namespace normsearch_test
