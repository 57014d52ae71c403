#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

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
    const std::vector<Row> rows = {
        {SpeedBand(121, 140), SpeedBand(81, 90), 2},
        {SpeedBand(61, 120), NoSpeedBand, 2},
        {SpeedBand(61, 120), SpeedBand(61, 90), 2},
        {SpeedBand(0, 60), SpeedBand(81, 90), 2},
    };
    const std::span<const Row> table(rows);
    auto index = [&](const VSpeeds& speeds, bool freight) -> long {
        const Row* row = FindNormRow(table, 2, speeds, freight, [](const Row&) { return true; });
        return row ? row - rows.data() : -1;
    };
    EXPECT_EQ(index(VSpeeds(100, 70), true), 1);
    EXPECT_EQ(index(VSpeeds(150, 85), true), 0);
    EXPECT_EQ(index(VSpeeds(150, 70), true), 2);
    EXPECT_EQ(index(VSpeeds(150, 70), false), -1);
    // The row above the start row is never reached through its freight band.
    const Row* below = FindNormRow(table, 2, VSpeeds(VSpeed(), 85), true,
                                   [&](const Row& r) { return &r != &rows[1] && &r != &rows[2]; });
    EXPECT_EQ(below, &rows[3]);
    EXPECT_EQ(index(VSpeeds(VSpeed(), VSpeed()), true), -1);
    EXPECT_EQ(FindNormRow(table, 3, VSpeeds(100, 70)), nullptr);
    // Further keys are tested after the speeds.
    const Row* keyed = FindNormRow(table, 2, VSpeeds(100, 70), true, [&](const Row& r) { return &r != &rows[1]; });
    EXPECT_EQ(keyed, &rows[2]);
}

}  // namespace

}  // namespace normsearch_test
