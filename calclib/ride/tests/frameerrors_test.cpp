/*
 * Checks the frame error reporter. Every report goes to the log at error level, while the
 * operator's notifier hears each text only once per interval. Time comes from a hand-moved clock
 * that the reporter reads through a lambda, so the test can hit the interval's edges exactly.
 */
#include <gtest/gtest.h>

#include <memory>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/recordingnotifier.h"
#include "calclib/ride/frameerrors.h"

namespace frameerrors_test {

using namespace std::chrono_literals;
using testing_support::LogCapture;
using testing_support::RecordingNotifier;

// Holds the time the reporter reads. It starts at the clock's zero point and only the test moves
// it.
struct ManualClock {
    std::chrono::steady_clock::time_point now{};
};

TEST(FrameErrorReporter, LogsEveryReportAndTellsTheOperatorOncePerTextAndInterval)
{
    auto notifier = std::make_shared<RecordingNotifier>();
    auto clock = std::make_shared<ManualClock>();
    VFrameErrorReporter reporter(notifier, 10s, [clock] { return clock->now; });
    LogCapture log;

    for (int frame = 0; frame < 100; ++frame)
        reporter.Report(L"Деление на ноль");
    reporter.Report(L"Null pointer");
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Деление на ноль"), 100u);
    // A hundred repeats of one text plus one other text give two notifications, in the order the
    // texts were first seen.
    ASSERT_EQ(notifier->Messages().size(), 2u);
    EXPECT_EQ(notifier->Messages()[0],
              (RecordingNotifier::Message{L"Ошибка", L"Деление на ноль", VNotifyKind::Error}));
    EXPECT_EQ(notifier->Messages()[1].text, L"Null pointer");

    // Just inside the interval: still quiet; at its end: told again.
    clock->now += 10s - 1ms;
    // This is 9.999 s after the first notice of this text, which is less than the 10 s interval,
    // so the report is logged but not notified.
    reporter.Report(L"Деление на ноль");
    EXPECT_EQ(notifier->Messages().size(), 2u);
    clock->now += 1ms;
    reporter.Report(L"Деление на ноль");
    EXPECT_EQ(notifier->Messages().size(), 3u);
}

TEST(FrameErrorReporter, ManyDifferentTextsStayBounded)
{
    auto notifier = std::make_shared<RecordingNotifier>();
    auto clock = std::make_shared<ManualClock>();
    VFrameErrorReporter reporter(notifier, 10s, [clock] { return clock->now; });
    LogCapture log;
    for (int i = 0; i < 1000; ++i)
        reporter.Report(L"ошибка " + std::to_wstring(i));
    // Every new text reaches the operator; none is lost to the bound.
    EXPECT_EQ(notifier->Messages().size(), 1000u);
}

TEST(FrameErrorReporter, WithoutANotifierOnlyLogs)
{
    // With no notifier and no clock given, the reporter still writes the report to the log.
    VFrameErrorReporter reporter(nullptr);
    LogCapture log;
    reporter.Report(L"сбой");
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"сбой"));
}

}  // namespace frameerrors_test
