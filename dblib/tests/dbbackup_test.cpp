/*
 * Tests the naming of backup files, the decision of which hosts count as local, and
 * RunDatabaseBackup, CheckDatabase and RecordDatabaseCheck run against the fixture's database. A
 * ScriptedPrompter answers the file dialog with its chosenFile and records the dialogs, messages
 * and progress windows, so each test can see which questions were asked. The Backup fixture adds
 * helpers that count rows, replace the schema-version row and take a snapshot of the user tables,
 * so a restored copy can be compared with the original.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "baselib/encoding.h"
#include "baselib/testing/times.h"
#include "dblib/dbbackup.h"
#include "dblib/testing/fbtest.h"
#include "dblib/testing/scriptedprompter.h"

namespace dbbackup_test {

using testing_support::BaseFixture;
using testing_support::ScriptedPrompter;

namespace {

using testing_support::MakeTime;

TEST(BackupName, FileNameVersionAndDate)
{
    // The name keeps only the file name without its folder and without its last extension, so
    // "Дорога.v2.fdb" keeps ".v2". The version and the date in YYYY-MM-DD form follow in brackets,
    // then ".fbk".
    EXPECT_EQ(MakeBackupFileName("/data/bases/track.fdb", 1396, MakeTime(2024, 3, 5)), L"track[1396_2024-03-05].fbk");
    EXPECT_EQ(MakeBackupFileName("Дорога.v2.fdb", 600, MakeTime(2023, 12, 31)), L"Дорога.v2[600_2023-12-31].fbk");
}

TEST(BackupHost, LocalHostsForBackupAndCheck)
{
    struct Case {
        const char* host;
        bool backup;
        bool check;
    };
    const Case cases[] = {
        {"", true, true},  // the embedded engine
        {"localhost", true, true},
        {"127.0.0.1", true, true},
        {"127.0.0.1/3051", true, false},
        {"localhost/3051", true, false},
        {"trackserver", false, false},
        {"10.0.0.7", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsLocalBackupHost(c.host), c.backup) << c.host;
        EXPECT_EQ(IsLocalCheckHost(c.host), c.check) << c.host;
    }
}

class Backup : public BaseFixture {
protected:
    // The query must return at least one row; the first field of the first row is read as an
    // integer.
    int64_t Count(const std::wstring& sql) { return Query(sql)->GetField(0, 0).GetInteger(); }

    // Deleting first leaves exactly one version row, so the version read back is the one given
    // here. The value is bound as a parameter.
    void SetVersion(int version)
    {
        Exec(L"delete from srv_version");
        VIBParameters p;
        p.AddInteger(version);
        Exec(L"insert into srv_version (version) values (?)", p);
    }

    // Names and row counts of the user tables of a database.
    static std::map<std::wstring, int64_t> Tables(VIBDatabase& db)
    {
        // All the reads run in one guarded transaction, which is committed at the end. System
        // tables and views are left out. Relation names are trimmed because the system table pads
        // them with blanks.
        std::map<std::wstring, int64_t> tables;
        VIBTransactionGuard tr(db);
        VIBDataHandlerParameter names;
        db.ExecuteStatementW(tr.Get(),
                             L"select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 and "
                             L"rdb$view_blr is null",
                             names);
        for (size_t i = 0; i < names.GetRowCount(); ++i) {
            const std::wstring name = names.GetField(i, 0).GetString();
            VIBDataHandlerParameter count;
            // The name is put in double quotes so that a table whose name needs quoting is counted
            // under its exact name.
            db.ExecuteStatementW(tr.Get(), L"select count(*) from \"" + name + L"\"", count);
            tables[name] = count.GetField(0, 0).GetInteger();
        }
        tr.Commit();
        return tables;
    }

    // A new fixture is made for each test, so prompter_ starts empty. With no chosenFile set, its
    // file dialog acts as cancelled.
    ScriptedPrompter prompter_;
};

TEST_F(Backup, RemoteBaseIsRefusedBeforeAnyQuestion)
{
    VIBDatabase remote;
    // With empty user and password, Connect returns without attaching and without throwing. The
    // refusal below comes from the host name alone.
    remote.Connect("trackserver", "", "", "", true);
    ScriptedPrompter prompter;
    EXPECT_THROW(RunDatabaseBackup(prompter, remote, L"/tmp"), std::runtime_error);
    EXPECT_THROW(CheckDatabase(prompter, remote, true), std::runtime_error);
    // The call is repeated to read the text of the message, which must begin with the sentence
    // about remote bases.
    try {
        RunDatabaseBackup(prompter, remote, L"/tmp");
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(CWStringToString(L"Резервное копирование удаленных баз данных не поддерживается."), 0), 0u);
    }
    // No file dialog and no message is shown before the refusal.
    EXPECT_TRUE(prompter.fileDialogs.empty());
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(Backup, CancelledFileDialogContactsNoServer)
{
    const VTime day = MakeTime(2024, 3, 5);
    // chosenFile is left unset, so the dialog is cancelled. Nothing is written, no progress window
    // is opened and no row is recorded.
    EXPECT_FALSE(RunDatabaseBackup(prompter_, *db_, L"/backups", day));
    ASSERT_EQ(prompter_.fileDialogs.size(), 1u);
    const auto& dialog = prompter_.fileDialogs[0];
    EXPECT_EQ(dialog.title, L"Резервное копирование");
    EXPECT_EQ(dialog.folder, L"/backups");
    // The proposed name is built from the base's path, its schema version 1396 and the day passed
    // in.
    EXPECT_EQ(dialog.name, MakeBackupFileName(path_, 1396, day));
    EXPECT_EQ(dialog.filter, L"Файлы Interbase(*.fbk;*.gbk)|*.fbk;*.gbk");
    EXPECT_TRUE(prompter_.progresses.empty());
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_EQ(Count(L"select count(*) from srv_backup"), 0);
}

// A path with a quote is recorded as it is: it is bound, not pasted into
// the statement.
TEST_F(Backup, BackupRestoresToEqualTablesAndIsRecorded)
{
    Exec(L"insert into adm_road (code, name) values ('ОКТ', 'Октябрьская')");
    const std::string backup = dir_.file("it's a backup.fbk");
    prompter_.chosenFile = StringToWString(backup);
    ASSERT_TRUE(RunDatabaseBackup(prompter_, *db_, StringToWString(dir_.path())));
    // The first message is printed only when the expectation fails, that is, when a message
    // exists.
    EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;
    ASSERT_EQ(prompter_.progressTitles, std::vector<std::wstring>{L"Резервное копирование БД"});
    // Zero means every progress window that was opened was closed again.
    EXPECT_EQ(prompter_.openProgressWindows, 0);
    ASSERT_TRUE(std::filesystem::exists(backup));

    auto rows = Query(L"select filename from srv_backup");
    ASSERT_EQ(rows->GetRowCount(), 1u);
    EXPECT_EQ(rows->GetField(0, 0).GetString(), StringToWString(backup));

    const std::string restored = dir_.file("restored.fdb");
    // Inside single quotes the shell needs '\'' for the apostrophe, so gbak receives the exact
    // file name. Its output goes to gbak.log, which is printed if the restore fails.
    const std::string command = "gbak -c '" + dir_.file("it'\\''s a backup.fbk") + "' " + restored +
                                " -user SYSDBA > " + dir_.file("gbak.log") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testing_support::ReadBytes(dir_.file("gbak.log"));
    VIBDatabase copy;
    copy.Connect("", restored.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
    std::map<std::wstring, int64_t> original = Tables(*db_);
    // The backup itself holds no row in SRV_BACKUP, so the expected count for the copy is set to
    // 0.
    original[L"SRV_BACKUP"] = 0;  // the record was written after the backup
    EXPECT_EQ(Tables(copy), original);
    // More than ten tables, so equal maps mean more than two empty maps.
    EXPECT_GT(original.size(), 10u);
}

TEST_F(Backup, RecordsBySchemaVersion)
{
    // 600: the date of the newest version row; 593: nothing.
    SetVersion(600);
    prompter_.chosenFile = StringToWString(dir_.file("a.fbk"));
    ASSERT_TRUE(RunDatabaseBackup(prompter_, *db_, L""));
    EXPECT_EQ(Count(L"select count(*) from srv_version where last_backup = current_date"), 1);
    EXPECT_EQ(Count(L"select count(*) from srv_backup"), 0);

    SetVersion(593);
    prompter_.chosenFile = StringToWString(dir_.file("b.fbk"));
    ASSERT_TRUE(RunDatabaseBackup(prompter_, *db_, L""));
    EXPECT_EQ(Count(L"select count(*) from srv_version where last_backup is not null"), 0);
    EXPECT_EQ(Count(L"select count(*) from srv_backup"), 0);
    EXPECT_TRUE(prompter_.messages.empty());
}

// A backup that cannot be written (its folder gone, the file under its
// temporary name refused) is reported, leaves nothing of its own behind and
// keeps an earlier backup of the chosen name byte for byte.
TEST_F(Backup, FailedBackupLeavesNothingBehindAndIsNotRecorded)
{
    // Making the folder and then removing it leaves a path that surely does not exist.
    std::filesystem::create_directories(dir_.file("gone"));
    std::filesystem::remove(dir_.file("gone"));
    const std::string earlier = dir_.file("earlier.fbk");
    // The length of 20 is given so the string keeps the embedded NUL byte and the 0xff byte. This
    // lets the later read compare byte for byte.
    testing_support::WriteBytes(earlier, std::string("an earlier backup\0\xff", 20));
    // A directory under the temporary name blocks writing the temporary file, so the backup to
    // earlier.fbk fails before it touches the file.
    std::filesystem::create_directories(earlier + ".tmp");
    for (const std::string& chosen : {dir_.file("gone/x.fbk"), earlier}) {
        SCOPED_TRACE(chosen);
        ScriptedPrompter prompter;
        prompter.chosenFile = StringToWString(chosen);
        EXPECT_FALSE(RunDatabaseBackup(prompter, *db_, L""));
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].caption, L"Ошибка");
        EXPECT_EQ(prompter.messages[0].icon, VPromptIcon::Error);
        EXPECT_FALSE(prompter.messages[0].text.empty());
        EXPECT_EQ(Count(L"select count(*) from srv_backup"), 0);
        EXPECT_EQ(prompter.openProgressWindows, 0);
    }
    // The failed run did not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("gone")));
    EXPECT_EQ(testing_support::ReadBytes(earlier), std::string("an earlier backup\0\xff", 20));
    // The blocking directory is left in place; only files of the run's own are removed.
    EXPECT_TRUE(std::filesystem::is_directory(earlier + ".tmp"));
}

// A whole backup replaces an earlier file of its name; nothing stays under
// the temporary name, a partial file left there by a killed run included.
TEST_F(Backup, WholeBackupReplacesTheEarlierFile)
{
    // Both the chosen name and its temporary name hold old bytes before the run. A success must
    // overwrite the first and remove the second.
    const std::string chosen = dir_.file("b.fbk");
    testing_support::WriteBytes(chosen, "an earlier backup");
    testing_support::WriteBytes(chosen + ".tmp", "left by a killed run");
    prompter_.chosenFile = StringToWString(chosen);
    ASSERT_TRUE(RunDatabaseBackup(prompter_, *db_, L""));
    EXPECT_GT(std::filesystem::file_size(chosen), 1000u);
    EXPECT_FALSE(std::filesystem::exists(chosen + ".tmp"));
    // The default schema version, 1396, records the backup as one row in srv_backup.
    EXPECT_EQ(Count(L"select count(*) from srv_backup"), 1);
}

TEST_F(Backup, CheckOfASoundBase)
{
    // The check runs with the connection closed, for both the online and the offline mode, and
    // each reports one message and one progress title.
    db_->Disconnect();
    for (const bool online : {true, false}) {
        ScriptedPrompter prompter;
        EXPECT_TRUE(CheckDatabase(prompter, *db_, online));
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].caption, L"Проверка завершена");
        EXPECT_EQ(prompter.messages[0].text, L"Ошибок БД не обнаружено.");
        EXPECT_EQ(prompter.progressTitles, std::vector<std::wstring>{L"Проверка БД"});
    }
}

TEST_F(Backup, CheckThatCannotRunIsReported)
{
    // As with the remote base, Connect with empty user and password does not throw. The check then
    // fails on the missing file and reports one error without leaving a progress window open.
    VIBDatabase missing;
    missing.Connect("", dir_.file("missing.fdb").c_str(), "", "", true);
    EXPECT_FALSE(CheckDatabase(prompter_, missing, true));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter_.openProgressWindows, 0);
}

TEST_F(Backup, CheckRecordBySchemaVersion)
{
    // SetVersion replaces the row on each pass, so a date written for one version does not carry
    // over to the next. Only versions above 768 get last_check = current_date: here 700 gets none,
    // and 769 and 1396 each get one.
    for (const int version : {700, 769, 1396}) {
        SetVersion(version);
        RecordDatabaseCheck(prompter_, *db_);
        EXPECT_EQ(Count(L"select count(*) from srv_version where last_check = current_date"), version > 768 ? 1 : 0)
            << version;
    }
    EXPECT_TRUE(prompter_.messages.empty());
}

}  // namespace

}  // namespace dbbackup_test
