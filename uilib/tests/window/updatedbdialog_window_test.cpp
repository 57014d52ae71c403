// The database update dialog on a display, and the update behind it with
// its scripts on a worker thread: the window answers events while a slow
// script runs, Cancel stops at a whole script, failures are shown after the
// worker ended. The fixture base is set to 1390 and synthetic scripts
// alter_1391 ... alter_1396 make a table each.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "baselib/encoding.h"
#include "dblib/dbupdate.h"
#include "dblib/ibdatabase.h"
#include "dblib/testing/fbtest.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/progresswindow.h"
#include "uilib/testing/dialogdriver.h"
#include "uilib/testing/wxtestenv.h"
#include "uilib/updatedbdialog.h"
#include "uilib/updatescriptsworker.h"

namespace updatedbdialog_window_test {

using testing_support::ClickButton;
using testing_support::LogCapture;
using testing_support::ScriptedPrompter;

namespace {

// Runs long enough for a timer to fire many times, and ends.
const std::string kSlowStatement =
    "set term ^;\nexecute block as declare i bigint = 0; begin while (i < 40000000) do i = i + 1; end^\n"
    "set term ;^\n";
// Ends only when cancelled (within any test's patience).
const std::string kEndlessBlock =
    "execute block as declare i bigint = 0; begin while (i < 100000000000) do i = i + 1; end";
const std::string kEndlessStatement = "set term ^;\n" + kEndlessBlock + "^\nset term ;^\n";

// How long a test waits for an endless statement to be stopped by the code
// under test; long, for a loaded machine.
constexpr std::chrono::seconds kStopLimit{60};

// While it lives, a statement still running on the connection after the
// limit is cancelled again and again, so that a test whose update does not
// stop fails instead of hanging. Used() tells whether it had to.
class StatementRescue {
public:
    explicit StatementRescue(VIBDatabase& db)
        : thread_([this, &db] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (wake_.wait_for(lock, kStopLimit, [this] { return ended_; }))
                  return;
              used_ = true;
              while (!wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return ended_; }))
                  db.CancelOperation();
          })
    {
    }
    ~StatementRescue()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    StatementRescue(const StatementRescue&) = delete;
    StatementRescue& operator=(const StatementRescue&) = delete;

    bool Used() const { return used_; }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ended_ = false;
    std::atomic<bool> used_{false};
    std::thread thread_;
};

// The message of a test whose update had to be stopped by the rescue.
const char* const kNotStopped = "the update was still running after 60 s and was cancelled by the test";

class UpdateDBDialog : public testing_support::BaseFixture {
protected:
    void SetUp() override
    {
        BaseFixture::SetUp();
        std::filesystem::create_directories(dir_.file("sql"));
        std::filesystem::create_directories(dir_.file("config"));
        SetSchemaVersion(1390);
    }

    std::string ScriptPath(int version) const { return dir_.file("sql/alter_" + std::to_string(version) + ".sql"); }
    void WriteScript(int version, const std::string& middle = std::string()) const
    {
        testing_support::WriteUpdateScript(dir_.file("sql"), version, middle);
    }
    void WriteScripts() const
    {
        for (int v = 1391; v <= 1396; ++v)
            WriteScript(v);
    }
    std::wstring Config() const { return dir_.wfile(L"config"); }
    std::string SettingsFile() const { return dir_.file("config/.update_dialog"); }

    // The dialog's request with the test's script folder, run as the main
    // window runs it.
    bool Update(VUpdateDBDialog& dialog)
    {
        VUpdateDBRequest request = dialog.GetRequest();
        request.sqlFolder = dir_.wfile(L"sql");
        return UpdateDatabaseStructure(request, GetOperatorPrompter());
    }

    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
};

TEST_F(UpdateDBDialog, ShowsTheVersionsThePictureAndTheChoices)
{
    SetSchemaVersion(1200);
    VUpdateDBDialog dialog(wxtestenv::Frame(), db_);
    EXPECT_EQ(dialog.GetTitle(), L"Требуется обновление базы данных");
    EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(dialog.GetVersion(), 1200);
    EXPECT_EQ(dialog.GetMessage()->GetLabel(), L"Текущая версия БД - 1200. Обновить до версии 1396?");
    auto* picture = dynamic_cast<wxStaticBitmap*>(dialog.FindWindow(wxID_STATIC));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetBitmap().GetSize(), wxSize(32, 32));
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_YES))->GetLabel(), L"Да");
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_NO))->GetLabel(), L"Нет");
    EXPECT_EQ(dialog.GetCheckBox()->GetLabel(), L"Проверить БД перед обновлением");
    EXPECT_EQ(dialog.GetBackupBox()->GetLabel(), L"Создать резервную копию БД");
    EXPECT_EQ(dialog.GetRequest().db, db_);
    EXPECT_TRUE(static_cast<bool>(dialog.GetRequest().runScripts));
}

// The choices come from ".update_dialog", cleared without it; "Да" writes
// them before the check's question, whose No ends the dialog with wxID_NO.
TEST_F(UpdateDBDialog, ChoicesAreRememberedByYes)
{
    {
        VUpdateDBDialog dialog(wxtestenv::Frame(), db_, 1390, Config());
        EXPECT_FALSE(dialog.GetCheckBox()->GetValue());
        EXPECT_FALSE(dialog.GetBackupBox()->GetValue());
        dialog.GetCheckBox()->SetValue(true);
        dialog.GetBackupBox()->SetValue(true);
        prompter_.answers = {false};
        const testing_support::ModalGuard guard;
        testing_support::CallInNextModalLoop([&] { ClickButton(dialog, wxID_YES); });
        EXPECT_EQ(dialog.ShowModal(), wxID_NO);
        ASSERT_EQ(prompter_.questions.size(), 1u);
        EXPECT_EQ(prompter_.questions[0].caption, L"Начать проверку БД?");
    }
    const std::string text = testing_support::ReadBytes(SettingsFile());
    EXPECT_NE(text.find("checkChecked=1"), std::string::npos) << text;
    EXPECT_NE(text.find("backupChecked=1"), std::string::npos) << text;
    VUpdateDBDialog next(wxtestenv::Frame(), db_, 1390, Config());
    EXPECT_TRUE(next.GetCheckBox()->GetValue());
    EXPECT_TRUE(next.GetBackupBox()->GetValue());
}

TEST_F(UpdateDBDialog, NoAndTheCloseBoxWriteNothing)
{
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        VUpdateDBDialog dialog(wxtestenv::Frame(), db_, 1390, Config());
        dialog.GetCheckBox()->SetValue(true);
        const testing_support::ModalGuard guard;
        testing_support::CallInNextModalLoop([&] {
            if (closeBox)
                dialog.Close();
            else
                ClickButton(dialog, wxID_NO);
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_NO);
    }
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    EXPECT_TRUE(prompter_.questions.empty());
}

TEST_F(UpdateDBDialog, YesWithoutACheckLetsTheUpdateRun)
{
    VUpdateDBDialog dialog(wxtestenv::Frame(), db_, 1390, Config());
    const testing_support::ModalGuard guard;
    testing_support::CallInNextModalLoop([&] { ClickButton(dialog, wxID_YES); });
    EXPECT_EQ(dialog.ShowModal(), wxID_YES);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
    EXPECT_FALSE(dialog.GetRequest().checkPassed);
}

// While a slow script runs on the worker, the window thread handles timer
// events and shows the progress window with its title and range; the base
// ends at the required version.
TEST_F(UpdateDBDialog, WindowAnswersWhileTheScriptsRun)
{
    WriteScripts();
    WriteScript(1392, kSlowStatement);
    VUpdateDBDialog dialog(wxtestenv::Frame(), db_, 1390, Config());
    int ticks = 0;
    wxString title;
    int range = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        // The range once the first script is under way.
        auto* window = testing_support::FindOpenDialog<VProgressWindow>();
        if (window && window->GetTextLine(0)->GetLabel() == L"Обновление до версии 1392") {
            title = window->GetTitle();
            range = window->GetGauge(0)->GetRange();
        }
    });
    timer.Start(10);
    LogCapture log;
    EXPECT_TRUE(Update(dialog));
    timer.Stop();
    EXPECT_GT(ticks, 3);
    EXPECT_EQ(title, L"Обновление базы 1390 -> 1396");
    EXPECT_EQ(range, 6);
    EXPECT_EQ(GetSchemaVersion(*db_), 1396);
    EXPECT_TRUE(log.Contains(3, L"Структура БД успешно обновлена с версии 1390 до версии 1396."));
    EXPECT_EQ(testing_support::FindOpenDialog<VProgressWindow>(), nullptr);
    EXPECT_TRUE(prompter_.messages.empty());
}

// Cancel while 1392 runs, answered Yes: its statement is cancelled, the
// script rolled back whole, no later one starts; the window goes.
TEST_F(UpdateDBDialog, CancelStopsAtAWholeScript)
{
    WriteScripts();
    WriteScript(1392, kEndlessStatement);
    VUpdateDBDialog dialog(wxtestenv::Frame(), db_, 1390, Config());
    prompter_.answers = {true};
    bool clicked = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto* window = testing_support::FindOpenDialog<VProgressWindow>();
        if (!clicked && window && window->GetTextLine(0)->GetLabel() == L"Обновление до версии 1392") {
            clicked = true;
            ClickButton(*window, wxID_CANCEL);
        }
    });
    timer.Start(20);
    LogCapture log;
    {
        const StatementRescue rescue(*db_);
        EXPECT_FALSE(Update(dialog));
        EXPECT_FALSE(rescue.Used()) << kNotStopped;
    }
    timer.Stop();
    EXPECT_TRUE(clicked);
    ASSERT_EQ(prompter_.questions.size(), 1u);
    EXPECT_EQ(prompter_.questions[0].text, L"Прервать текущую операцию?");
    EXPECT_EQ(GetSchemaVersion(*db_), 1391);
    EXPECT_TRUE(log.Contains(3, L"Обновление БД прервано, версия БД: 1391"));
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_EQ(testing_support::FindOpenDialog<VProgressWindow>(), nullptr);
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
}

// The progress window gone with the program's windows stops the update and
// the worker is waited for.
TEST_F(UpdateDBDialog, WindowGoneStopsTheUpdate)
{
    WriteScripts();
    WriteScript(1393, kEndlessStatement);
    VUpdateDBDialog dialog(wxtestenv::Frame(), db_, 1390, Config());
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        auto* window = testing_support::FindOpenDialog<VProgressWindow>();
        if (window && window->GetTextLine(0)->GetLabel() == L"Обновление до версии 1393")
            window->Hide();
    });
    timer.Start(20);
    {
        const StatementRescue rescue(*db_);
        EXPECT_FALSE(Update(dialog));
        EXPECT_FALSE(rescue.Used()) << kNotStopped;
    }
    timer.Stop();
    EXPECT_EQ(GetSchemaVersion(*db_), 1392);
}

// The window seen gone once stops the update for good, though it reads shown
// again before the next statement starts (as the toolkit may report a hidden
// window after a late map notification): that statement is cancelled too.
// The loop on the worker hides the window, waits until the runner stops,
// shows the window again and only then starts an endless statement.
TEST_F(UpdateDBDialog, WindowSeenGoneStopsTheUpdateThoughItReadsShownLater)
{
    struct Shared {
        wxWeakRef<VProgressWindow> window;
        std::atomic<bool> shownAgain{false};
    };
    const auto shared = std::make_shared<Shared>();
    // A bounded wait of the worker for a condition the window thread sets.
    const auto waitFor = [](const auto& condition) {
        const auto limit = std::chrono::steady_clock::now() + kStopLimit;
        while (!condition() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return condition();
    };
    VIBDatabase& db = *db_;
    bool stopped = false;
    bool shownAgain = false;
    bool cancelled = false;
    const VUpdateScriptsLoop loop = [&](VProgressInterface&, const std::atomic<bool>& stop) {
        wxTheApp->CallAfter([shared] {
            shared->window = testing_support::FindOpenDialog<VProgressWindow>();
            if (shared->window)
                shared->window->Hide();
        });
        stopped = waitFor([&stop] { return stop.load(); });
        wxTheApp->CallAfter([shared] {
            if (shared->window)
                shared->window->Show();
            shared->shownAgain = true;
        });
        shownAgain = waitFor([&shared] { return shared->shownAgain.load(); });
        VIBTransaction tr;
        try {
            // The cancels may already reach the start of the transaction.
            db.StartTransaction(tr);
            db.ExecuteImmediate(tr, kEndlessBlock.c_str());
        } catch (const std::exception&) {
            cancelled = db.WasCancelled();
        }
        // As the script loop does: the rollback is not cancelled in turn.
        db.SetCancelEnabled(false);
        db.RollbackAfterFailure(tr);
        VUpdateScriptsOutcome outcome;
        outcome.end = VUpdateScriptsOutcome::End::Stopped;
        return outcome;
    };
    {
        const StatementRescue rescue(*db_);
        EXPECT_EQ(RunUpdateScriptsOnWorker(*db_, L"Обновление", loop).end, VUpdateScriptsOutcome::End::Stopped);
        EXPECT_FALSE(rescue.Used()) << kNotStopped;
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(shownAgain);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(testing_support::FindOpenDialog<VProgressWindow>(), nullptr);
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
    // Cancels work again for the connection's owner.
    EXPECT_EQ(GetSchemaVersion(*db_), 1390);
}

// Failures are shown once the worker has ended: a failing 1392 rolled back
// with the server's text, a missing 1393 named.
TEST_F(UpdateDBDialog, FailuresAreShownAfterTheWorkerEnded)
{
    WriteScripts();
    WriteScript(1392, "insert into no_such_table (x) values (1);\n");
    {
        VUpdateDBDialog dialog(wxtestenv::Frame(), db_, 1390, Config());
        prompter_.onMessage = [](const ScriptedPrompter::Message&) {
            EXPECT_EQ(testing_support::FindOpenDialog<VProgressWindow>(), nullptr);
        };
        EXPECT_FALSE(Update(dialog));
        EXPECT_EQ(GetSchemaVersion(*db_), 1391);
        ASSERT_EQ(prompter_.messages.size(), 1u);
        EXPECT_EQ(prompter_.messages[0].text.rfind(StringToWString(ScriptPath(1392)) + L"\n\n", 0), 0u);
        EXPECT_NE(prompter_.messages[0].text.find(L"NO_SUCH_TABLE"), std::wstring::npos);
    }
    WriteScript(1392);
    std::filesystem::remove(ScriptPath(1393));
    VUpdateDBDialog dialog(wxtestenv::Frame(), db_, 1391, Config());
    EXPECT_FALSE(Update(dialog));
    EXPECT_EQ(GetSchemaVersion(*db_), 1392);
    ASSERT_EQ(prompter_.messages.size(), 2u);
    EXPECT_EQ(prompter_.messages[1].text, L"Отсутствует файл\n" + StringToWString(ScriptPath(1393)));
}

// The update of a dialog over a base that needs no script.
TEST_F(UpdateDBDialog, UpdateOfTheDialogItself)
{
    SetSchemaVersion(kRequiredSchemaVersion);
    VUpdateDBDialog dialog(wxtestenv::Frame(), db_);
    EXPECT_TRUE(UpdateDatabaseStructure(dialog));
    EXPECT_TRUE(prompter_.messages.empty());
}

}  // namespace

}  // namespace updatedbdialog_window_test
