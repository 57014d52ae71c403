/*
 * Checks the schema update that runs numbered SQL scripts against a test base, both through
 * UpdateDatabaseStructure and through its script loop RunUpdateScripts. The SchemaUpdate fixture
 * starts each test with the base at version 1390 and empty sql and config folders, and it writes
 * one alter_N.sql script per version. A ScriptedPrompter stands in for the operator: it records
 * messages, questions, file dialogs and progress windows, and it answers from its answers list.
 * LogCapture collects the log records. Together they cover script order, a missing script, failed
 * and stopped runs, a cancelled statement, and the backup and check steps that can come before the
 * scripts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "baselib/encoding.h"
#include "baselib/testing/recordingprogress.h"
#include "dblib/dbupdate.h"
#include "dblib/testing/fbtest.h"
#include "dblib/testing/scriptedprompter.h"

namespace dbupdate_test {

using testing_support::BaseFixture;
using testing_support::LogCapture;
using testing_support::ScriptedPrompter;

namespace {

// A base at an older schema version and a folder of update scripts that
// each make a table of their own and record their version.
class SchemaUpdate : public BaseFixture {
protected:
    // The base fixture's SetUp runs first so that dir_ and db_ exist; Request points at both
    // folders, so they must be there even when they are empty.
    void SetUp() override
    {
        BaseFixture::SetUp();
        std::filesystem::create_directories(dir_.file("sql"));
        std::filesystem::create_directories(dir_.file("config"));
        SetVersion(1390);
    }

    void SetVersion(int version) { SetSchemaVersion(version); }

    // The update looks for scripts by this name; the missing-file message and the failure message
    // are checked against it.
    std::string ScriptPath(int version) const { return dir_.file("sql/alter_" + std::to_string(version) + ".sql"); }
    // Writes arbitrary text, so a test can plant a bad or hand-made script for one version.
    void WriteScript(int version, const std::string& text) const
    {
        testing_support::WriteBytes(ScriptPath(version), text);
    }
    // A sound script: a table of its own, then its version.
    void WriteGoodScript(int version) const { testing_support::WriteUpdateScript(dir_.file("sql"), version); }
    // Inclusive at both ends: 1391 to 1396 writes six scripts.
    void WriteGoodScripts(int from, int to) const
    {
        for (int v = from; v <= to; ++v)
            WriteGoodScript(v);
    }

    // True only when exactly one relation has the name. Unquoted identifiers are stored in upper
    // case, so callers pass names such as T_1391.
    bool HasTable(const std::wstring& name)
    {
        VIBParameters p;
        p.AddString(name);
        return Query(L"select count(*) from rdb$relations where rdb$relation_name = ?", p)
                   ->GetField(0, 0)
                   .GetInteger() == 1;
    }

    VUpdateDBRequest Request(int version)
    {
        VUpdateDBRequest request;
        request.db = db_;
        // The version the caller believes the base is at; the run starts with the script for the
        // next number, and this version is the "from" figure in the window title and the final
        // record.
        request.version = version;
        request.sqlFolder = StringToWString(dir_.file("sql"));
        request.configFolder = StringToWString(dir_.file("config"));
        return request;
    }

    // The "Обновление до версии N" records, in order.
    static std::vector<std::wstring> StepRecords(const LogCapture& log)
    {
        // rfind with position 0 matches only a prefix, so records that merely contain the phrase
        // are not counted.
        std::vector<std::wstring> steps;
        for (const std::wstring& text : log.Texts())
            if (text.rfind(L"Обновление до версии", 0) == 0)
                steps.push_back(text);
        return steps;
    }

    // Shared by tests that make a single run; tests with several runs make their own prompter so
    // that the recorded messages of one run don't mix with another's.
    ScriptedPrompter prompter_;
};

// From 1390 with scripts 1391 to 1396, six steps are expected: a progress range of 0 to 6, six
// Step calls and six step records in ascending order.
TEST_F(SchemaUpdate, RunsEveryScriptInOrderUpToTheRequiredVersion)
{
    WriteGoodScripts(1391, 1396);
    LogCapture log;
    VUpdateDBRequest request = Request(1390);
    ASSERT_TRUE(UpdateDatabaseStructure(request, prompter_));

    EXPECT_EQ(GetSchemaVersion(*db_), 1396);
    for (int v = 1391; v <= 1396; ++v)
        EXPECT_TRUE(HasTable(L"T_" + std::to_wstring(v))) << v;
    EXPECT_EQ(StepRecords(log),
              (std::vector<std::wstring>{L"Обновление до версии 1391", L"Обновление до версии 1392",
                                         L"Обновление до версии 1393", L"Обновление до версии 1394",
                                         L"Обновление до версии 1395", L"Обновление до версии 1396"}));
    EXPECT_TRUE(log.Contains(3, L"Структура БД успешно обновлена с версии 1390 до версии 1396."));
    // A successful run neither shows a box nor asks a question.
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_TRUE(prompter_.questions.empty());

    // One window, range 6, one step per script, closed at the end.
    ASSERT_EQ(prompter_.progressTitles, std::vector<std::wstring>{L"Обновление базы 1390 -> 1396"});
    const auto& progress = *prompter_.progresses[0];
    EXPECT_EQ(progress.CallsStartingWith(L"SetRange"), std::vector<std::wstring>{L"SetRange 0 6"});
    EXPECT_EQ(progress.CallsStartingWith(L"SetPosition"), std::vector<std::wstring>{L"SetPosition 0 0"});
    EXPECT_EQ(progress.CallsStartingWith(L"Step 0").size(), 6u);
    EXPECT_EQ(progress.CallsStartingWith(L"SetText 0 Обновление до версии 1396").size(), 1u);
    // Zero open windows means every progress window that was opened has been closed.
    EXPECT_EQ(prompter_.openProgressWindows, 0);
    // Every script transaction has been committed or rolled back.
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
}

TEST_F(SchemaUpdate, BaseAtTheRequiredVersionRunsNothing)
{
    // The base is already at the target, and the 1396 script is not valid SQL, so a successful
    // result proves that no script ran; a window is still opened but gets no Step.
    SetVersion(1396);
    WriteScript(1396, "this is not sql;");
    LogCapture log;
    VUpdateDBRequest request = Request(1396);
    EXPECT_TRUE(UpdateDatabaseStructure(request, prompter_));
    EXPECT_TRUE(StepRecords(log).empty());
    EXPECT_TRUE(log.Contains(3, L"Структура БД успешно обновлена с версии 1396 до версии 1396."));
    EXPECT_EQ(prompter_.progresses[0]->CallsStartingWith(L"Step").size(), 0u);
    EXPECT_EQ(prompter_.openProgressWindows, 0);
}

TEST_F(SchemaUpdate, MissingScriptKeepsTheEarlierOnesAndARerunGoesOnFromThere)
{
    // 1393 is missing while 1394 to 1396 exist: the run commits 1391 and 1392, then stops at the
    // gap instead of skipping it.
    WriteGoodScripts(1391, 1392);
    WriteGoodScripts(1394, 1396);
    VUpdateDBRequest request = Request(1390);
    EXPECT_FALSE(UpdateDatabaseStructure(request, prompter_));

    EXPECT_EQ(GetSchemaVersion(*db_), 1392);
    EXPECT_TRUE(HasTable(L"T_1391"));
    EXPECT_TRUE(HasTable(L"T_1392"));
    EXPECT_FALSE(HasTable(L"T_1394"));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter_.messages[0].text, L"Отсутствует файл\n" + StringToWString(ScriptPath(1393)));
    EXPECT_EQ(prompter_.openProgressWindows, 0);
    EXPECT_TRUE(db_->GetOpenTransactions().empty());

    WriteGoodScript(1393);
    LogCapture log;
    // The rerun starts from the version read from the base, 1392, so it runs 1393 to 1396, which
    // is four steps.
    VUpdateDBRequest rerun = Request(GetSchemaVersion(*db_));
    EXPECT_TRUE(UpdateDatabaseStructure(rerun, prompter_));
    const std::vector<std::wstring> steps = StepRecords(log);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), L"Обновление до версии 1393");
    EXPECT_EQ(steps.size(), 4u);
    EXPECT_EQ(GetSchemaVersion(*db_), 1396);
}

// A script that fails or leaves the base at another version is rolled back
// whole and named; the scripts before it stay.
TEST_F(SchemaUpdate, FailingScriptIsRolledBackWholeAndNamed)
{
    struct Case {
        const char* name;
        std::string script1392;
        std::wstring expectedInMessage;
    };
    // Every case expects the base at 1391: the 1392 script is undone together with its table and
    // its version row, and in the first case t_after is never made because the script stops at the
    // failing insert.
    const Case cases[] = {
        {"failing statement",
         "create table t_1392 (x integer);\ninsert into srv_version (version) values (1392);\n"
         "insert into no_such_table (x) values (1);\ncreate table t_after (x integer);\n",
         L"NO_SUCH_TABLE"},
        {"no version recorded", "create table t_1392 (x integer);\n", L"1392"},
        {"wrong version recorded",
         "create table t_1392 (x integer);\ninsert into srv_version (version) values (1393);\n", L"1393"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets to 1390 between cases. The previous case committed 1391, so its version row and
        // table are removed; otherwise the good 1391 script would fail at its create table.
        SetVersion(1390);
        Exec(L"delete from srv_version where version <> 1390");
        if (HasTable(L"T_1391"))
            Exec(L"drop table t_1391");
        WriteGoodScripts(1391, 1396);
        WriteScript(1392, c.script1392);
        // A fresh prompter per case, so the single expected message belongs to this case.
        ScriptedPrompter prompter;
        LogCapture log;
        VUpdateDBRequest request = Request(1390);
        EXPECT_FALSE(UpdateDatabaseStructure(request, prompter));

        EXPECT_EQ(GetSchemaVersion(*db_), 1391);
        EXPECT_TRUE(HasTable(L"T_1391"));
        EXPECT_FALSE(HasTable(L"T_1392"));
        EXPECT_FALSE(HasTable(L"T_AFTER"));
        ASSERT_EQ(prompter.messages.size(), 1u);
        const std::wstring& text = prompter.messages[0].text;
        EXPECT_EQ(prompter.messages[0].caption, L"Ошибка");
        // The message starts with the script's path and a blank line, and the server's error text
        // follows.
        EXPECT_EQ(text.rfind(StringToWString(ScriptPath(1392)) + L"\n\n", 0), 0u) << text;
        EXPECT_NE(text.find(c.expectedInMessage), std::wstring::npos) << text;
        EXPECT_TRUE(log.Contains(1, StringToWString(ScriptPath(1392))));
        EXPECT_FALSE(log.Contains(L"Структура БД успешно обновлена"));
        EXPECT_EQ(prompter.openProgressWindows, 0);
        EXPECT_TRUE(db_->GetOpenTransactions().empty());
    }
}

// A progress that raises the stop flag once the step text names a version.
class StoppingProgress : public testing_support::RecordingProgress {
public:
    // The flag is held by reference and must outlive this object. It is raised on the exact text
    // of the step that begins the named version, so the script for that version is already under
    // way.
    StoppingProgress(std::atomic<bool>& stop, std::wstring at) : stop_(stop), at_(std::move(at)) {}
    void SetText(int line, const std::wstring& text) override
    {
        RecordingProgress::SetText(line, text);
        if (text == at_)
            stop_ = true;
    }

private:
    std::atomic<bool>& stop_;
    std::wstring at_;
};

// Stopped while 1392 runs: that script finishes and stays, no later one
// starts; the update is false with the info record and no box.
TEST_F(SchemaUpdate, StopLetsTheScriptUnderWayFinishAndStartsNoOther)
{
    WriteGoodScripts(1391, 1396);
    LogCapture log;
    VUpdateDBRequest request = Request(1390);
    std::wstring title;
    // The runScripts hook takes the place of the runner: it receives the title and the loop and
    // drives the loop with its own progress and flag. For that reason the prompter's progress list
    // stays empty.
    request.runScripts = [&title](VIBDatabase&, const std::wstring& t, const VUpdateScriptsLoop& loop) {
        title = t;
        std::atomic<bool> stop{false};
        StoppingProgress progress(stop, L"Обновление до версии 1392");
        const VUpdateScriptsOutcome outcome = loop(progress, stop);
        EXPECT_EQ(progress.CallsStartingWith(L"SetRange"), std::vector<std::wstring>{L"SetRange 0 6"});
        // Two steps: 1391 and 1392 both finished, and 1393 never started.
        EXPECT_EQ(progress.CallsStartingWith(L"Step").size(), 2u);
        return outcome;
    };
    EXPECT_FALSE(UpdateDatabaseStructure(request, prompter_));
    EXPECT_EQ(title, L"Обновление базы 1390 -> 1396");
    EXPECT_EQ(GetSchemaVersion(*db_), 1392);
    EXPECT_TRUE(HasTable(L"T_1392"));
    EXPECT_FALSE(HasTable(L"T_1393"));
    EXPECT_TRUE(log.Contains(3, L"Обновление БД прервано, версия БД: 1392"));
    EXPECT_FALSE(log.Contains(L"Структура БД успешно обновлена"));
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_TRUE(prompter_.progresses.empty());
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
}

// A slow statement of 1392 cancelled from another thread: the script is
// rolled back whole and the run ends as stopped at 1391; the connection
// serves the next statement. A cancel with nothing running does nothing.
TEST_F(SchemaUpdate, CancelledStatementRollsItsScriptBackWhole)
{
    // A cancel with no statement running must leave the connection usable; the version query right
    // after it shows this.
    db_->CancelOperation();
    EXPECT_EQ(GetSchemaVersion(*db_), 1390);
    WriteGoodScripts(1391, 1396);
    // The execute block counts to two billion, so only a cancel ends it inside the 20-second
    // bound. "set term" switches the terminator to ^ so that the semicolons inside the block don't
    // split it.
    WriteScript(1392, "create table t_1392 (x integer);\ninsert into srv_version (version) values (1392);\n"
                      "set term ^;\nexecute block as declare i bigint = 0; begin while (i < 2000000000) do "
                      "i = i + 1; end^\nset term ;^\n");
    // The stop flag is raised by the step text before the slow statement starts. A single cancel
    // could therefore land while nothing runs and, as shown above, do nothing; hence the repeated
    // cancels every 20 ms.
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    StoppingProgress progress(stop, L"Обновление до версии 1392");
    // Cancels again and again once stopped, so that the slow statement is
    // caught whenever it starts.
    std::thread canceller([&] {
        while (!ended) {
            if (stop)
                db_->CancelOperation();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const VUpdateScriptsOutcome outcome = RunUpdateScripts(*db_, 1390, StringToWString(dir_.file("sql")), progress, stop);
    // ended must be set before join, or the thread's loop never exits.
    ended = true;
    canceller.join();
    db_->SetCancelEnabled(true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // A cancelled statement ends the run as Stopped, not Failed, and the 1392 script is gone
    // whole, table and version row alike.
    EXPECT_EQ(outcome.end, VUpdateScriptsOutcome::End::Stopped);
    EXPECT_EQ(outcome.reachedVersion, 1391);
    EXPECT_EQ(GetSchemaVersion(*db_), 1391);
    EXPECT_FALSE(HasTable(L"T_1392"));
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
}

// The outcome names what ended the run, for the caller's messages.
TEST_F(SchemaUpdate, OutcomeOfTheScriptLoop)
{
    WriteGoodScripts(1391, 1392);
    std::atomic<bool> stop{false};
    testing_support::RecordingProgress progress;
    // Only 1391 and 1392 exist, so the loop commits both and then ends on the path of the missing
    // 1393.
    VUpdateScriptsOutcome outcome = RunUpdateScripts(*db_, 1390, StringToWString(dir_.file("sql")), progress, stop);
    EXPECT_EQ(outcome.end, VUpdateScriptsOutcome::End::MissingScript);
    EXPECT_EQ(outcome.reachedVersion, 1392);
    EXPECT_EQ(outcome.path, StringToWString(ScriptPath(1393)));

    WriteScript(1393, "insert into no_such_table (x) values (1);\n");
    // Starts from 1392, which the first call left in the base; the planted 1393 fails at once.
    outcome = RunUpdateScripts(*db_, 1392, StringToWString(dir_.file("sql")), progress, stop);
    EXPECT_EQ(outcome.end, VUpdateScriptsOutcome::End::Failed);
    EXPECT_EQ(outcome.reachedVersion, 1392);
    EXPECT_NE(outcome.failure.find(L"NO_SUCH_TABLE"), std::wstring::npos) << outcome.failure;

    // With the flag raised before the call, no script starts, not even the failing 1393, so the
    // end is Stopped and the version stays at 1392.
    stop = true;
    outcome = RunUpdateScripts(*db_, 1392, StringToWString(dir_.file("sql")), progress, stop);
    EXPECT_EQ(outcome.end, VUpdateScriptsOutcome::End::Stopped);
    EXPECT_EQ(outcome.reachedVersion, 1392);
    EXPECT_EQ(GetSchemaVersion(*db_), 1392);
}

TEST_F(SchemaUpdate, LastStatementWithoutTerminatorRuns)
{
    SetVersion(1395);
    // The last statement has no closing semicolon; the recorded 1396 shows that it still ran.
    WriteScript(1396, "create table t_1396 (x integer);\ninsert into srv_version (version) values (1396)");
    VUpdateDBRequest request = Request(1395);
    EXPECT_TRUE(UpdateDatabaseStructure(request, prompter_));
    EXPECT_EQ(GetSchemaVersion(*db_), 1396);
}

TEST_F(SchemaUpdate, BackupDeclinedChangesNothing)
{
    WriteGoodScripts(1391, 1396);
    VUpdateDBRequest request = Request(1390);
    request.backupBeforeUpdate = true;
    // The first question is whether to start the backup; a No returns false before any file
    // dialog, window or script.
    prompter_.answers = {false};
    EXPECT_FALSE(UpdateDatabaseStructure(request, prompter_));
    EXPECT_EQ(GetSchemaVersion(*db_), 1390);
    ASSERT_EQ(prompter_.questions.size(), 1u);
    EXPECT_EQ(prompter_.questions[0].caption, L"Начать резервное копирование БД?");
    EXPECT_TRUE(prompter_.fileDialogs.empty());
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_TRUE(prompter_.progresses.empty());
}

TEST_F(SchemaUpdate, BackupBeforeTheScripts)
{
    WriteGoodScripts(1391, 1396);
    VUpdateDBRequest request = Request(1390);
    request.backupBeforeUpdate = true;
    prompter_.answers = {true};
    // The chosen file makes the backup succeed; its window comes before the update window.
    prompter_.chosenFile = StringToWString(dir_.file("before.fbk"));
    ASSERT_TRUE(UpdateDatabaseStructure(request, prompter_));
    EXPECT_TRUE(std::filesystem::exists(dir_.file("before.fbk")));
    // The backup of a schema-1390 base is recorded as a row of srv_backup,
    // the update window follows the backup's.
    EXPECT_EQ(Query(L"select count(*) from srv_backup")->GetField(0, 0).GetInteger(), 1);
    EXPECT_EQ(prompter_.progressTitles,
              (std::vector<std::wstring>{L"Резервное копирование БД", L"Обновление базы 1390 -> 1396"}));
    EXPECT_EQ(GetSchemaVersion(*db_), 1396);
    EXPECT_TRUE(prompter_.messages.empty());
}

// The backup fails (the operator cancels its file dialog): the operator
// decides, No being the default, whether the update goes on.
TEST_F(SchemaUpdate, FailedBackupAsksWhetherToGoOn)
{
    WriteGoodScripts(1391, 1396);
    // The backup folder from the config file is where the file dialog opens.
    testing_support::WriteBytes(dir_.file("config/.dbedit"), "Backup_directory=/backups/here\n");
    // false runs first so the base is still at 1390 for the true case; in the other order the
    // second run would start at 1396. The first answer starts the backup; with no chosen file the
    // dialog is cancelled, so the backup fails and the second answer decides.
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn);
        ScriptedPrompter prompter;
        prompter.answers = {true, goOn};
        LogCapture log;
        VUpdateDBRequest request = Request(GetSchemaVersion(*db_));
        request.backupBeforeUpdate = true;
        EXPECT_EQ(UpdateDatabaseStructure(request, prompter), goOn);
        ASSERT_EQ(prompter.fileDialogs.size(), 1u);
        EXPECT_EQ(prompter.fileDialogs[0].folder, L"/backups/here");
        ASSERT_EQ(prompter.questions.size(), 2u);
        EXPECT_EQ(prompter.questions[1].caption, L"Ошибка резервного копирования БД");
        EXPECT_EQ(prompter.questions[1].text, L"Резервное копирование БД не выполнено.\nВсе равно обновить БД?");
        EXPECT_TRUE(prompter.questions[1].defaultNo);
        EXPECT_EQ(log.Contains(3, L"Резервное копирование не выполнено, БД не обновлена."), !goOn);
        EXPECT_EQ(GetSchemaVersion(*db_), goOn ? 1396 : 1390);
    }
}

TEST_F(SchemaUpdate, ConfirmationRemembersTheChoicesAndChecksWhenAsked)
{
    // The dialog's choices are saved here as checkChecked and backupChecked.
    const std::string settings = dir_.file("config/.update_dialog");
    {
        // Backup alone asks nothing at this stage and saves the choices as 0 and 1.
        VUpdateDBRequest request = Request(1390);
        request.backupBeforeUpdate = true;
        EXPECT_TRUE(ConfirmDatabaseUpdate(request, prompter_));
        EXPECT_TRUE(prompter_.questions.empty());
        const std::string text = testing_support::ReadBytes(settings);
        EXPECT_NE(text.find("checkChecked=0"), std::string::npos) << text;
        EXPECT_NE(text.find("backupChecked=1"), std::string::npos) << text;
    }
    {
        ScriptedPrompter prompter;
        prompter.answers = {false};
        VUpdateDBRequest request = Request(1390);
        request.checkBeforeUpdate = true;
        // With the check chosen, a No to the duration question returns false, but the choice is
        // saved all the same.
        EXPECT_FALSE(ConfirmDatabaseUpdate(request, prompter));
        EXPECT_EQ(prompter.questions.at(0).text, L"Проверка БД займет длительное время.\n\nНачать проверку БД?");
        EXPECT_TRUE(prompter.messages.empty());
        EXPECT_NE(testing_support::ReadBytes(settings).find("checkChecked=1"), std::string::npos);
    }
    // The check passes on the sound base, which nobody else has attached
    // (the main window disconnects for the dialog), and the update that
    // follows on a new connection records it.
    db_->Disconnect();
    ScriptedPrompter prompter;
    prompter.answers = {true};
    VUpdateDBRequest request = Request(1390);
    request.checkBeforeUpdate = true;
    // A Yes runs the check on the disconnected base; it sets checkPassed and shows one message.
    ASSERT_TRUE(ConfirmDatabaseUpdate(request, prompter)) << (prompter.messages.empty() ? L"" : prompter.messages[0].text);
    EXPECT_TRUE(request.checkPassed);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, L"Ошибок БД не обнаружено.");

    WriteGoodScripts(1391, 1396);
    // The update reuses request.db, which is db_, so db_ must be connected again first; the 1396
    // version row then carries today's check date.
    db_->Connect("", path_.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
    ASSERT_TRUE(UpdateDatabaseStructure(request, prompter));
    EXPECT_EQ(Query(L"select count(*) from srv_version where version = 1396 and last_check = current_date")
                  ->GetField(0, 0)
                  .GetInteger(),
              1);
}

}  // namespace

}  // namespace dbupdate_test
