/*
 * Tests how VDatabaseConnection opens the current base at start-up, refuses or runs a structure
 * update, and asks the maintenance questions, against a real base file supplied by BaseFixture.
 * The fixture fills VDatabaseSeams with lambdas: serverGeneration records each host it is asked
 * about and returns generation_, needsUpgrade reads the schema version, and updateDialog records
 * the version and whether the connection was open, then returns acceptUpdate_. ScriptedPrompter
 * records the questions, messages, file dialogs and progress titles it is given, and plays back
 * the scripted answers. Each test first edits srv_version or srv_backup through the fixture's own
 * attachment and closes it. It then calls ConnectAtStart, CheckDatabaseMaintenance or
 * ConnectChosen and compares what the prompter and the seams recorded.
 */
#include "mv/core/databaseconnection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "calclib/acquisition/mvconfig.h"
#include "dblib/baselist.h"
#include "dblib/dbfunc.h"
#include "dblib/testing/fbtest.h"
#include "dblib/testing/scriptedprompter.h"

namespace databaseconnection_test {

using testing_support::BaseFixture;
using testing_support::LogCapture;
using testing_support::ScriptedPrompter;

namespace {

// A base of the project's schema on the embedded engine, reached through
// the program's own connection; the servers' generation and the windows'
// steps are the test's.
class Connection : public BaseFixture {
protected:
    void SetUp() override
    {
        // The base fixture's setup runs first because entry_ below is built from the fixture's
        // path_.
        BaseFixture::SetUp();
        entry_ = std::make_shared<VBaseListEntry>();
        entry_->name = L"Тестовая";
        entry_->database = StringToWString(path_);
        // Each host is kept so a test can check which server was asked about. The returned
        // generation_ is 3 unless a case sets it; the cases expect generation 2 to bring the
        // server warnings.
        seams_.serverGeneration = [this](const std::string& host) {
            hostsAsked_.push_back(host);
            return generation_;
        };
        // The windows' structure check answers as it does for the versions
        // the program can use.
        seams_.needsUpgrade = [](VIBDatabase& db) {
            const int version = GetSchemaVersion(db);
            // Versions below 1000 never count as old. The cases expect 1395 to fall inside this
            // range and 1396 to fall outside it.
            return version >= 1000 && version < kRequiredSchemaVersion;
        };
        seams_.updateDialog = [this](const std::shared_ptr<VIBDatabase>& db,
                                     int version) -> std::optional<VUpdateDBRequest> {
            // The offered version and the connection state are kept, so a test can assert that the
            // dialog ran while the program's connection was closed.
            dialogVersions_.push_back(version);
            connectedDuringDialog_ = db->IsConnected();
            // acceptUpdate_ is empty by default, so the dialog declines unless a test has stored a
            // request.
            return acceptUpdate_;
        };
    }

    // Replaces the version rows by one; the test's own attachment is closed
    // afterwards, so that the code under test has the base to itself (a
    // check takes it offline).
    void SetVersion(int version, const std::wstring& columns = L"", const std::wstring& values = L"")
    {
        // Clearing the table first leaves the inserted row as the only version row.
        Exec(L"delete from srv_version");
        VIBParameters p;
        p.AddInteger(version);
        // columns and values are pasted in verbatim, so each must begin with a comma. For example,
        // SetVersion(1396, L", last_check", L", current_date - 31") gives "insert into srv_version
        // (version, last_check) values (?, current_date - 31)".
        Exec(L"insert into srv_version (version" + columns + L") values (?" + values + L")", p);
    }
    void CloseOwnAttachment() { db_->Disconnect(); }

    VDatabaseConnection Make()
    {
        // The connection works through program_, a second database object separate from the
        // fixture's db_. The fourth argument is the fixture's temporary folder, where the backup
        // test writes its ".dbedit" file.
        return VDatabaseConnection(program_, prompter_, seams_, StringToWString(dir_.path()));
    }

    std::vector<std::wstring> QuestionTexts() const
    {
        // Only the texts are kept, so comparisons ignore captions and icons.
        std::vector<std::wstring> texts;
        for (const auto& q : prompter_.questions)
            texts.push_back(q.text);
        return texts;
    }
    std::vector<std::wstring> MessageTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : prompter_.messages)
            texts.push_back(m.text);
        return texts;
    }

    // This is the connection under test's own database object. Tests read its state after the
    // calls.
    std::shared_ptr<VIBDatabase> program_ = std::make_shared<VIBDatabase>();
    std::shared_ptr<VBaseListEntry> entry_;
    ScriptedPrompter prompter_;
    VDatabaseSeams seams_;
    // Generation 3 is the value for which the cases expect no server warning.
    int generation_ = 3;
    std::vector<std::string> hostsAsked_;
    std::vector<int> dialogVersions_;
    // This is overwritten on each dialog call; it is asserted only in cases where a dialog is
    // expected.
    bool connectedDuringDialog_ = false;
    std::optional<VUpdateDBRequest> acceptUpdate_;
};

// These are expected prompter texts that several tests share.
const std::wstring kCheckNever = L"Выполнить проверку БД?\nБД ни разу не проверялась.";
const std::wstring kStartCheck =
    L"Исправление БД займет длительное время.\nВо время исправления работа с БД будет невозможна!\n\n"
    L"Начать проверку БД?";
const std::wstring kOutdated = L"Вы используете устаревшую версию базы данных.";

TEST_F(Connection, MaintenanceQuestionsFollowTheBaseAndItsIntervals)
{
    struct Case {
        const char* name;
        int version;
        // Extra columns of the version row and their values.
        const wchar_t* columns;
        const wchar_t* values;
        int backupDaysAgo;  // a backup row that old; -1 none
        int32_t backupInterval;
        int32_t checkInterval;
        int generation;
        std::vector<std::wstring> questions;
        std::vector<std::wstring> messages;
        std::vector<int> dialogs;
    };
    const std::wstring backup10 =
        L"Выполнить резервное копирование?\nВремя с последнего резервного копирования (10 дней)";
    // Worked thresholds from the table: a check done 31 days ago with a 30-day interval is asked
    // about, while one done 30 days ago is not. A backup 10 days old is asked about at intervals 7
    // and 9 but not at 10. With server generation 2 and version 1395, the refusal stops everything
    // that follows, even though intervals 7 and 30 would otherwise ask.
    const Case cases[] = {
        {"current base, both intervals never", 1396, L"", L"", -1, kNeverDays, kNeverDays, 3, {}, {}, {}},
        {"one version behind: the update step", 1395, L"", L"", -1, kNeverDays, kNeverDays, 3, {}, {kOutdated},
         {1395}},
        {"Firebird 2.1 and an old structure: refused, nothing more asked", 1395, L"", L"", 10, 7, 30, 2, {},
         {MakeFirebird21Warning(), MakeFirebird21UpdateRefusal()}, {}},
        {"Firebird 2.1 and a current structure: warned only", 1396, L"", L"", -1, kNeverDays, kNeverDays, 2, {},
         {MakeFirebird21Warning()}, {}},
        {"never checked, interval 30", 1396, L"", L"", -1, kNeverDays, 30, 3, {kCheckNever}, {}, {}},
        {"checked 31 days ago, interval 30", 1396, L", last_check", L", current_date - 31", -1, kNeverDays, 30, 3,
         {L"Выполнить проверку БД?\nВремя с последней проверки БД: 31 дней"}, {}, {}},
        {"checked 30 days ago, interval 30", 1396, L", last_check", L", current_date - 30", -1, kNeverDays, 30, 3,
         {}, {}, {}},
        {"check interval never", 1396, L"", L"", -1, kNeverDays, kNeverDays, 3, {}, {}, {}},
        {"backup 10 days ago, interval 7", 1396, L"", L"", 10, 7, kNeverDays, 3, {backup10}, {}, {}},
        {"backup 10 days ago, interval 10", 1396, L"", L"", 10, 10, kNeverDays, 3, {}, {}, {}},
        {"backup 10 days ago, interval 9", 1396, L"", L"", 10, 9, kNeverDays, 3, {backup10}, {}, {}},
        {"backup then check", 1396, L"", L"", 10, 7, 30, 3, {backup10, kCheckNever}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case closed the fixture's attachment, so it is reopened here before the
        // rows are edited.
        db_->Connect("", path_.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
        SetVersion(c.version, c.columns, c.values);
        // The backup rows are cleared so a row from the previous case cannot change this case's
        // question.
        Exec(L"delete from srv_backup");
        if (c.backupDaysAgo >= 0) {
            VIBParameters p;
            p.AddInteger(c.backupDaysAgo);
            // The row's time is 18:00 (0.75 of a day) on the day backupDaysAgo days before today.
            Exec(L"insert into srv_backup (filename, time_backup) values ('a.fbk', "
                 L"cast(current_date - cast(? as integer) as timestamp) + 0.75)",
                 p);
        }
        // The fixture's attachment is closed so that the connection under test has the base to
        // itself.
        CloseOwnAttachment();
        entry_->backupDays = c.backupInterval;
        entry_->checkDays = c.checkInterval;
        generation_ = c.generation;
        // A fresh prompter drops the previous case's records. Every expected question gets a "no",
        // so no follow-up steps start.
        prompter_ = ScriptedPrompter();
        prompter_.answers.assign(c.questions.size(), false);
        dialogVersions_.clear();

        LogCapture log;
        EXPECT_TRUE(Make().ConnectAtStart(entry_));
        EXPECT_TRUE(program_->IsConnected());
        EXPECT_EQ(QuestionTexts(), c.questions);
        EXPECT_EQ(MessageTexts(), c.messages);
        EXPECT_EQ(dialogVersions_, c.dialogs);
        if (!c.dialogs.empty()) {
            EXPECT_FALSE(connectedDuringDialog_) << "the dialog runs while the connection is closed";
        }
        // The program's connection is closed so the next case can reopen the base through the
        // fixture.
        program_->Disconnect();
    }
}

TEST_F(Connection, QuestionsAndBoxesOfTheMaintenance)
{
    // With date_comp set 20 days back, the test expects the backup question to count 20 days.
    SetVersion(1396, L", date_comp", L", current_date - 20");
    CloseOwnAttachment();
    entry_->backupDays = 7;
    entry_->checkDays = 30;
    generation_ = 2;
    // The update check is switched off so that the only message is the server warning.
    seams_.needsUpgrade = [](VIBDatabase&) { return false; };
    prompter_.answers = {false, false};
    EXPECT_TRUE(Make().ConnectAtStart(entry_));

    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Прекращение поддержки Firebird 2.1");
    EXPECT_EQ(prompter_.messages[0].icon, VPromptIcon::Warning);
    EXPECT_NE(prompter_.messages[0].text.find(L"опубликованной на сайте https://"), std::wstring::npos);
    // The warning is about the server of the base, asked before connecting.
    EXPECT_EQ(hostsAsked_, std::vector<std::string>{""});

    ASSERT_EQ(prompter_.questions.size(), 2u);
    EXPECT_EQ(prompter_.questions[0].caption, L"Рекомендуется резервное копирование");
    EXPECT_EQ(prompter_.questions[0].text,
              L"Выполнить резервное копирование?\nВремя с последнего резервного копирования (20 дней)");
    // Neither maintenance question defaults to "no", unlike the confirmation before a check in the
    // later test.
    EXPECT_FALSE(prompter_.questions[0].defaultNo);
    EXPECT_EQ(prompter_.questions[1].caption, L"Рекомендуется проверка БД");
    EXPECT_FALSE(prompter_.questions[1].defaultNo);
}

TEST_F(Connection, BackupAcceptedOffersTheFileInTheBackupFolder)
{
    SetVersion(1396, L", date_comp", L", current_date - 20");
    CloseOwnAttachment();
    // The ".dbedit" file in the connection's folder names the folder that the backup's file dialog
    // should open in.
    testing_support::WriteBytes(dir_.file(".dbedit"), "Backup_directory=" + dir_.file("копии") + "\n");
    entry_->backupDays = 7;
    VDatabaseConnection connection = Make();

    // The backup is declined at start, so no file dialog may appear yet.
    prompter_.answers = {false};
    EXPECT_TRUE(connection.ConnectAtStart(entry_));
    EXPECT_TRUE(prompter_.fileDialogs.empty());

    // Yes: the backup's file dialog in the folder of ".dbedit" (cancelled).
    prompter_.answers = {true};
    // Maintenance can be run again on the same connected object; the scripted dialog is cancelled
    // and the connection stays open.
    connection.CheckDatabaseMaintenance(entry_);
    ASSERT_EQ(prompter_.fileDialogs.size(), 1u);
    EXPECT_EQ(prompter_.fileDialogs[0].folder, StringToWString(dir_.file("копии")));
    EXPECT_TRUE(program_->IsConnected());
}

TEST_F(Connection, NothingIsAskedOfAClosedConnection)
{
    SetVersion(1395);
    CloseOwnAttachment();
    entry_->checkDays = 30;
    VDatabaseConnection connection = Make();
    // program_ was never connected, so neither the old version nor the 30-day interval may lead to
    // a question or a dialog.
    connection.CheckDatabaseMaintenance(entry_);
    EXPECT_TRUE(prompter_.questions.empty());
    EXPECT_TRUE(dialogVersions_.empty());
    VDatabaseSeams none;
    // A default VDatabaseSeams and a null database object are both rejected by the constructor.
    EXPECT_THROW(VDatabaseConnection(program_, prompter_, none, L""), std::exception);
    EXPECT_THROW(VDatabaseConnection(nullptr, prompter_, seams_, L""), std::exception);
}

TEST_F(Connection, UpdateTheOperatorAcceptsRunsOverTheReconnectedBase)
{
    // Version 1395 makes needsUpgrade true, so updateDialog is consulted and returns the request
    // set up below.
    SetVersion(1395);
    CloseOwnAttachment();
    VUpdateDBRequest request;
    request.sqlFolder = StringToWString(dir_.file("sql"));
    request.configFolder = StringToWString(dir_.path());
    request.version = 1395;
    acceptUpdate_ = request;
    std::filesystem::create_directories(dir_.file("sql"));
    // The script creates a table and inserts a 1396 row; the final assertion expects
    // GetSchemaVersion to report 1396 afterwards.
    testing_support::WriteBytes(dir_.file("sql/alter_1396.sql"),
                                "create table t_update (x integer);\ninsert into srv_version (version) values (1396);\n");
    prompter_.answers = {};

    EXPECT_TRUE(Make().ConnectAtStart(entry_));
    EXPECT_EQ(dialogVersions_, std::vector<int>{1395});
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Внимание");
    EXPECT_EQ(prompter_.messages[0].text, L"Структура БД успешно обновлена");
    EXPECT_EQ(prompter_.messages[0].icon, VPromptIcon::Information);
    EXPECT_TRUE(program_->IsConnected());
    EXPECT_EQ(GetSchemaVersion(*program_), 1396);
}

TEST_F(Connection, CheckAcceptedTwiceChecksReconnectsAndRecordsTheDate)
{
    SetVersion(1396);
    CloseOwnAttachment();
    entry_->checkDays = 30;
    // The first "yes" accepts the due check and the second confirms the long-running start.
    prompter_.answers = {true, true};
    EXPECT_TRUE(Make().ConnectAtStart(entry_));

    EXPECT_EQ(QuestionTexts(), (std::vector<std::wstring>{kCheckNever, kStartCheck}));
    EXPECT_EQ(prompter_.questions[1].caption, L"Начать проверку БД?");
    EXPECT_TRUE(prompter_.questions[1].defaultNo);
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"Ошибок БД не обнаружено."});
    EXPECT_EQ(prompter_.progressTitles, std::vector<std::wstring>{L"Проверка БД"});
    ASSERT_TRUE(program_->IsConnected());
    // A completed check stores today's date, so zero days have passed and a 30-day interval is not
    // due.
    EXPECT_EQ(GetDaysSinceCheck(*program_), 0);
    EXPECT_FALSE(IsCheckDue(*program_, 30));
}

TEST_F(Connection, CheckDeclinedAtTheSecondQuestionLeavesTheBaseAlone)
{
    SetVersion(1396);
    CloseOwnAttachment();
    entry_->checkDays = 30;
    prompter_.answers = {true, false};
    EXPECT_TRUE(Make().ConnectAtStart(entry_));
    EXPECT_EQ(prompter_.questions.size(), 2u);
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_TRUE(prompter_.progressTitles.empty());
    // The declined check stores no date; -1 is the value for a base that was never checked.
    EXPECT_EQ(GetDaysSinceCheck(*program_), -1);
}

TEST_F(Connection, FailedStartIsLoggedAndAsksNothing)
{
    // The fixture's attachment is closed once; no case reopens it.
    CloseOwnAttachment();
    entry_->checkDays = 30;
    struct Case {
        const char* name;
        std::shared_ptr<VBaseListEntry> entry;
        std::wstring database;
        // The reason after "Не удалось подключиться к текущей базе: ".
        std::wstring reason;
    };
    // All the cases share entry_. The first case points it at a missing file and the third clears
    // its database, so the order of the cases matters.
    const Case cases[] = {
        // The engine's own words, never a status that reads as a success.
        {"missing file", entry_, StringToWString(dir_.file("missing.fdb")), L"I/O error"},
        {"no base list yet", nullptr, L"", L"текущая база не выбрана"},
        {"current entry without a database", entry_, L"", L"текущая база не выбрана"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The null-entry case has nothing to edit.
        if (c.entry)
            c.entry->database = c.database;
        LogCapture log;
        EXPECT_FALSE(Make().ConnectAtStart(c.entry));
        EXPECT_FALSE(program_->IsConnected());
        EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Не удалось подключиться к текущей базе: " + c.reason));
        EXPECT_FALSE(log.Contains(L"Success!"));
        EXPECT_TRUE(prompter_.questions.empty());
        EXPECT_TRUE(prompter_.messages.empty());
    }
}

TEST_F(Connection, BaseChosenInTheDialogReplacesTheConnectionAndTheTitle)
{
    const std::string other = dir_.file("other.fdb");
    // A second base is built from the same schema scripts to act as the dialog's choice.
    testing_support::CopyScriptDatabase({"create_base.sql", "create_base_data.sql"}, other);
    CloseOwnAttachment();
    const std::wstring listPath = StringToWString(dir_.file(".databases"));
    VBaseListEntry chosen;
    chosen.name = L"Другая";
    chosen.database = StringToWString(other);
    {
        // The base list holds one entry, which ConnectChosen reads back. It is written in a scope
        // so the list object is gone before the test continues.
        VBaseListFile list(listPath);
        list.Write(L"Database", chosen.ToString());
        ASSERT_TRUE(list.Flush());
    }
    VMvConfig config;
    // config.currentDatabase starts as entry_; the test then checks that opening a chosen base
    // replaces it.
    config.currentDatabase = entry_;
    VDatabaseConnection connection = Make();
    ASSERT_TRUE(connection.ConnectAtStart(entry_));

    // Cancelled: nothing changes.
    std::vector<std::wstring> titles;
    const auto setTitle = [&](const std::wstring& title) { titles.push_back(title); };
    // A chooser that returns false means the choice was cancelled: the call returns false and
    // leaves the title, config and connection as they were.
    EXPECT_FALSE(connection.ConnectChosen([] { return false; }, config, VFileName(listPath), setTitle));
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(config.currentDatabase, entry_);
    EXPECT_TRUE(program_->IsConnected());
    EXPECT_EQ(program_->GetDatabasePath(), path_);

    // Opened: the list read again, the title, the new base with its server's
    // warning and its maintenance.
    chosen.checkDays = 30;
    {
        VBaseListFile list(listPath);
        list.Write(L"Database", chosen.ToString());
        ASSERT_TRUE(list.Flush());
    }
    // Generation 2 makes the new base's server warning appear. The single "no" declines the check
    // question that the never-checked base brings.
    generation_ = 2;
    prompter_.answers = {false};
    EXPECT_TRUE(connection.ConnectChosen([] { return true; }, config, VFileName(listPath), setTitle));
    EXPECT_EQ(titles, std::vector<std::wstring>{L"Мирвал [Другая]"});
    EXPECT_EQ(config.currentDatabase->name, L"Другая");
    EXPECT_TRUE(program_->IsConnected());
    EXPECT_EQ(program_->GetDatabasePath(), other);
    EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{MakeFirebird21Warning()});
    EXPECT_EQ(QuestionTexts(), std::vector<std::wstring>{kCheckNever});
    // The generation is reset so the next open brings no warning.
    generation_ = 3;

    // A chosen base that cannot be opened: logged, the title still names it.
    chosen.name = L"Пропавшая";
    chosen.database = StringToWString(dir_.file("gone.fdb"));
    {
        VBaseListFile list(listPath);
        list.Write(L"Database", chosen.ToString());
        ASSERT_TRUE(list.Flush());
    }
    LogCapture log;
    // The call still returns true and sets the title even though the chosen base cannot be opened;
    // the program is left disconnected and the failure is logged at level 1.
    EXPECT_TRUE(connection.ConnectChosen([] { return true; }, config, VFileName(listPath), setTitle));
    EXPECT_EQ(titles.back(), L"Мирвал [Пропавшая]");
    EXPECT_FALSE(program_->IsConnected());
    EXPECT_TRUE(log.Contains(1, L"Не удалось подключиться к базе: "));
}

}  // namespace

}  // namespace databaseconnection_test
