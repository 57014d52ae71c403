#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "baselib/logthrottle.h"
#include "baselib/testing/logcapture.h"

namespace logthrottle_test {

namespace {

using namespace std::chrono_literals;
using testing_support::LogCapture;

const std::wstring kCount = L"Строк не записано в журнал: ";

// A clock that stands where the test puts it.
class TestClock {
public:
    VLogThrottle::Clock Get()
    {
        return [this] { return now_; };
    }
    void Advance(std::chrono::nanoseconds step) { now_ += step; }

private:
    std::chrono::steady_clock::time_point now_{std::chrono::seconds(1000)};
};

// How many of n lines at this instant pass.
int Passed(VLogThrottle& throttle, int n)
{
    int passed = 0;
    for (int i = 0; i < n; ++i)
        passed += throttle.Admit() ? 1 : 0;
    return passed;
}

// A burst of 20 passes whole; then one line every 200 ms, the first just
// at 200 ms after the burst's end and not a nanosecond before.
TEST(LogThrottle, BurstThenRate)
{
    LogCapture log;
    TestClock clock;
    VLogThrottle throttle(kCount, VLOG_DEBUG, {5, 20}, clock.Get());
    EXPECT_EQ(Passed(throttle, 20), 20);
    EXPECT_FALSE(throttle.Admit());
    clock.Advance(200ms - 1ns);
    EXPECT_FALSE(throttle.Admit());
    EXPECT_TRUE(log.Records().empty());
    clock.Advance(1ns);
    // The count of the two left out goes before the line that passes.
    EXPECT_TRUE(throttle.Admit());
    EXPECT_EQ(log.Texts(), std::vector<std::wstring>{kCount + L"2"});
    EXPECT_EQ(log.Records().back().GetLevel(), VLOG_DEBUG);
    EXPECT_FALSE(throttle.Admit());

    // A quiet time fills the burst again, never beyond it.
    clock.Advance(1h);
    EXPECT_EQ(Passed(throttle, 25), 20);
    EXPECT_EQ(throttle.GetLeftOut(), 5u);
    EXPECT_EQ(log.Texts().back(), kCount + L"1");
}

// A lasting flood of 1000 lines a second for 3 s: beside the burst one line
// every 200 ms passes (at 200, 400 ... 2800 ms), each after one count line,
// and the counts with the lines passed make up every line.
TEST(LogThrottle, AFloodIsBoundedAndCounted)
{
    TestClock clock;
    LogCapture log;
    int passed = 0;
    {
        VLogThrottle throttle(kCount, VLOG_ERROR, {5, 20}, clock.Get());
        for (int i = 0; i < 3000; ++i) {
            passed += throttle.Admit() ? 1 : 0;
            clock.Advance(1ms);
        }
    }
    EXPECT_EQ(passed, 20 + 14);
    uint64_t counted = 0;
    for (const std::wstring& text : log.Texts()) {
        ASSERT_EQ(text.rfind(kCount, 0), 0u) << text;
        counted += std::stoull(text.substr(kCount.size()));
    }
    // 14 told before the lines that passed, the last when the throttle ended.
    EXPECT_EQ(log.Texts().size(), 15u);
    EXPECT_EQ(counted + passed, 3000u);
}

// One line a second and no burst; settings below 1 count as 1.
TEST(LogThrottle, FlushTellsTheCountOnce)
{
    for (const VLogThrottleSettings settings : {VLogThrottleSettings{1, 1}, VLogThrottleSettings{0, 0},
                                                VLogThrottleSettings{-5, -5}}) {
        SCOPED_TRACE(settings.perSecond);
        TestClock clock;
        LogCapture log;
        VLogThrottle throttle(kCount, VLOG_WARN, settings, clock.Get());
        EXPECT_TRUE(throttle.Admit());
        EXPECT_EQ(Passed(throttle, 3), 0);
        throttle.Flush();
        throttle.Flush();
        EXPECT_EQ(log.Texts(), std::vector<std::wstring>{kCount + L"3"});
        EXPECT_EQ(throttle.GetLeftOut(), 0u);
        clock.Advance(1s - 1ns);
        EXPECT_FALSE(throttle.Admit());
        clock.Advance(1ns);
        EXPECT_TRUE(throttle.Admit());
        EXPECT_EQ(log.Texts().back(), kCount + L"1");
    }
}

}  // namespace

}  // namespace logthrottle_test
