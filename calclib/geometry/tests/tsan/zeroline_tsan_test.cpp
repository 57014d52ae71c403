#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "calclib/geometry/zeroline.h"

namespace zeroline_tsan_test {

namespace {

// Two threads query one line at once, one rising and one falling, so each
// keeps moving the place the line remembers away from the other's: no data
// race, and each gets the answers of a line that has seen no other query.
TEST(ZeroLineThreads, QueriesInOppositeOrders)
{
    VZeroLine line(VPointList{{100, 0}, {150, 60}, {400, 60}, {450, 0}, {500, 0}, {550, -40}, {600, -40}, {650, 0}});
    line.AddSentinels();
    std::vector<double> xs;
    std::vector<double> expected;
    for (double x = 50; x <= 700; x += 2.5) {
        xs.push_back(x);
        expected.push_back(VZeroLine(line).GetValue(x));
    }
    std::atomic<int> wrong{0};
    auto query = [&](bool rising) {
        for (int round = 0; round < 200; ++round) {
            for (size_t k = 0; k < xs.size(); ++k) {
                const size_t i = rising ? k : xs.size() - 1 - k;
                if (line.GetValue(xs[i]) != expected[i])
                    ++wrong;
            }
        }
    };
    std::thread up(query, true);
    std::thread down(query, false);
    up.join();
    down.join();
    EXPECT_EQ(0, wrong.load());
}

}  // namespace

}  // namespace zeroline_tsan_test
