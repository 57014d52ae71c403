#include <gtest/gtest.h>

#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/testing/logcapture.h"

namespace progress_test {

namespace {

using testing_support::LogCapture;

// Without a window the texts a long operation shows reach the log, and
// nothing cancels the work.
TEST(LogProgress, TextsGoToTheLog)
{
    LogCapture log;
    VLogProgress progress;
    progress.SetTitle(L"Обновление базы 1390 -> 1396");
    progress.SetRange(0, 6);
    progress.SetText(0, L"Обновление до версии 1391");
    progress.SetText(1, L"вторая строка");
    progress.SetText(2, L"нет такой строки");
    progress.SetText(0, L"");
    progress.Step(0);
    progress.Update();
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_EQ(log.TextsAtLevel(VLOG_INFO),
              (std::vector<std::wstring>{L"Обновление базы 1390 -> 1396", L"Обновление до версии 1391",
                                         L"вторая строка"}));
}

}  // namespace

}  // namespace progress_test
