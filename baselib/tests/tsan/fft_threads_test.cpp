#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "baselib/fft.h"

namespace fft_threads_test {

namespace {

// Sum of the filtered values of a fixed stream through a fresh kernel and filter.
double FilterOnce(double lower)
{
    auto kernel = std::make_shared<VBandPassSinc>(lower, lower * 1.5);
    VFFTFilter filter(kernel);
    double sum = 0;
    for (int i = 0; i < 600; ++i) {
        filter.Put(VPoint(0.25 * i, (i * 37 % 101) - 50.0, false));
        while (filter.Ready()) {
            sum += filter.Front().value;
            filter.Pop();
        }
    }
    return sum;
}

// Kernels and filters are made and destroyed in several threads at once;
// the transform planner behind them is shared.
TEST(FFTFilterThreads, FiltersBuiltInParallelAgree)
{
    const double lowers[] = {0.0278, 0.05, 0.1};
    std::vector<double> expected;
    for (double c : lowers)
        expected.push_back(FilterOnce(c));

    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                const int k = (t + r) % 3;
                if (FilterOnce(lowers[k]) != expected[k])
                    ++mismatches[t];
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[t], 0) << t;
}

}  // namespace

}  // namespace fft_threads_test
