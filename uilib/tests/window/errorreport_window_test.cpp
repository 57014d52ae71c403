// The error reporters with the application running: the box comes through
// the operator seam on the GUI thread, after the log record.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/errorreport.h"
#include "uilib/testing/wxtestenv.h"

namespace errorreport_window_test {

using testing_support::LogCapture;
using testing_support::ScriptedPrompter;

namespace {

class Reporters : public ::testing::Test {
protected:
    Reporters()
    {
        // What the log held when each box was shown.
        prompter_.onMessage = [this](const ScriptedPrompter::Message&) {
            recordsAtBox_.push_back(log_.TextsAtLevel(VLOG_ERROR));
        };
    }

    LogCapture log_;
    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
    std::vector<std::vector<std::wstring>> recordsAtBox_;
};

TEST_F(Reporters, RecordThenBoxOnTheGuiThread)
{
    const VSimpleException error(L"Ошибка записи", L"нет места", "/src/uilib/x.cpp", 5);
    ReportException(error, wxtestenv::Frame());
    ReportStdException(std::runtime_error("Нет файла"), nullptr);

    ASSERT_EQ(prompter_.messages.size(), 2u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter_.messages[0].text, L"Ошибка записи нет места");
    EXPECT_EQ(prompter_.messages[0].icon, VPromptIcon::Error);
    EXPECT_EQ(prompter_.messages[1].text, L"Нет файла");
    ASSERT_EQ(recordsAtBox_.size(), 2u);
    EXPECT_EQ(recordsAtBox_[0], std::vector<std::wstring>{L"Ошибка записи нет места x.cpp:5"});
    EXPECT_EQ(recordsAtBox_[1], (std::vector<std::wstring>{L"Ошибка записи нет места x.cpp:5", L"Нет файла"}));
}

// A worker writes the record and goes on; the box waits for the GUI
// thread's events.
TEST_F(Reporters, FromAWorkerTheBoxIsPosted)
{
    std::thread worker([] { ReportStdException(std::runtime_error("Обрыв связи")); });
    worker.join();
    EXPECT_EQ(log_.TextsAtLevel(VLOG_ERROR), std::vector<std::wstring>{L"Обрыв связи"});
    EXPECT_TRUE(prompter_.messages.empty());

    ASSERT_TRUE(wxtestenv::PumpUntil([this] { return !prompter_.messages.empty(); }, std::chrono::seconds(5)));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter_.messages[0].text, L"Обрыв связи");
}

}  // namespace

}  // namespace errorreport_window_test
