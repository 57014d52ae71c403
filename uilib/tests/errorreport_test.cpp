#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include <wx/app.h>

#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/errorreport.h"

namespace errorreport_test {

using testing_support::LogCapture;
using testing_support::ScriptedPrompter;

namespace {

// Without an application object (a headless tool, a test of the ride)
// there is nothing to show a box on: the log record alone, on any thread.
TEST(ErrorReport, WithoutApplicationOnlyTheLog)
{
    ASSERT_EQ(wxTheApp, nullptr);
    ScriptedPrompter prompter;
    const ScriptedPrompter::Scope scope(prompter);
    LogCapture log;
    const VSimpleException error(L"Не удалось открыть файл", L"/data/a.vzt", "/src/mv/ride.cpp", 17);
    ReportException(error, nullptr);
    std::thread([] { ReportStdException(std::runtime_error("Диск заполнен")); }).join();

    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR),
              (std::vector<std::wstring>{error.FormatFull(), L"Диск заполнен"}));
    EXPECT_NE(error.FormatFull(), error.Format());
    EXPECT_TRUE(prompter.messages.empty());
}

}  // namespace

}  // namespace errorreport_test
