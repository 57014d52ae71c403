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

// A handler's work: each kind of exception reported by its own reporter,
// and nothing thrown on.
TEST(ErrorReport, RunReportingErrorsCatchesBothKinds)
{
    LogCapture log;
    const VSimpleException error(L"Нет области", L"индекс 3", "/src/uilib/x.cpp", 5);
    bool ran = false;
    EXPECT_TRUE(RunReportingErrors([&ran] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(RunReportingErrors([&error] { throw error; }));
    EXPECT_FALSE(RunReportingErrors([] { throw std::out_of_range("vector::_M_range_check"); }));
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR),
              (std::vector<std::wstring>{error.FormatFull(), L"vector::_M_range_check"}));
}

}  // namespace

}  // namespace errorreport_test
