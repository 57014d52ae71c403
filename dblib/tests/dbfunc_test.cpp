/*
 * Tests the database helpers that read the schema version, count the days since the last backup
 * and the last check, decide whether a backup or check is due, read the base's identity, collect
 * one-column query results and look up route sections. DbFunctions replaces the version row,
 * optionally with extra columns. Entry builds a list entry that points at the fixture's file, so
 * the helpers that open a connection of their own reach the same base. RouteSections adds one
 * direction with three way rows for the route lookups.
 */
#include <gtest/gtest.h>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "dblib/baselist.h"
#include "dblib/dbfunc.h"
#include "dblib/testing/fbtest.h"

namespace dbfunc_test {

using testing_support::BaseFixture;
using testing_support::LogCapture;

namespace {

class DbFunctions : public BaseFixture {
protected:
    // Replaces the version rows by one row of the given schema version.
    void SetVersion(int version, const std::wstring& extraColumns = L"", const std::wstring& extraValues = L"")
    {
        Exec(L"delete from srv_version");
        VIBParameters p;
        p.AddInteger(version);
        Exec(L"insert into srv_version (version" + extraColumns + L") values (?" + extraValues + L")", p);
    }
    VBaseListEntry Entry() const
    {
        // Only the name and the database path are set; every other field keeps its default.
        VBaseListEntry entry;
        entry.name = L"Тестовая";
        entry.database = StringToWString(path_);
        return entry;
    }
};

TEST_F(DbFunctions, NotConnectedBaseHasNothingDue)
{
    // On a closed connection the helpers answer without throwing: version -1, nothing due and an
    // empty id.
    db_->Disconnect();
    EXPECT_EQ(GetSchemaVersion(*db_), -1);
    EXPECT_FALSE(IsBackupDue(*db_, 0));
    EXPECT_FALSE(IsCheckDue(*db_, 0));
    EXPECT_EQ(GetDatabaseId(*db_), L"");
}

TEST_F(DbFunctions, SchemaVersionIsTheLargest)
{
    EXPECT_EQ(GetSchemaVersion(*db_), 1396);
    Exec(L"delete from srv_version");
    // An empty version table gives 0, which differs from the -1 of a closed connection. With
    // several rows the largest version is returned.
    EXPECT_EQ(GetSchemaVersion(*db_), 0);
    Exec(L"insert into srv_version (version) values (700)");
    Exec(L"insert into srv_version (version) values (1200)");
    EXPECT_EQ(GetSchemaVersion(*db_), 1200);
    // The helper ends its own transaction.
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
}

TEST_F(DbFunctions, BackupDaysFromTheVersionRow)
{
    // For schema 600 the days come from last_backup in the version row, giving 10. A backup is due
    // only when the days exceed the limit: 10 > 7 gives true, and 10 > 10 gives false. For 593 the
    // days read 0, and even a limit of -5 gives false.
    SetVersion(600, L", last_backup", L", current_date - 10");
    EXPECT_EQ(GetDaysSinceBackup(*db_), 10);
    EXPECT_TRUE(IsBackupDue(*db_, 7));
    EXPECT_FALSE(IsBackupDue(*db_, 10));
    SetVersion(593, L", last_backup", L", current_date - 10");
    EXPECT_EQ(GetDaysSinceBackup(*db_), 0);
    EXPECT_FALSE(IsBackupDue(*db_, -5));
}

TEST_F(DbFunctions, BackupDaysFromTheBackupTable)
{
    // For schema 1396 with srv_backup empty, the count starts from date_comp: 20 days.
    SetVersion(1396, L", date_comp", L", current_date - 20");
    // No backup yet: the days since the base was made.
    EXPECT_EQ(GetDaysSinceBackup(*db_), 20);
    // Days are counted to the end of today: a backup three days ago at 18:00
    // is three days old.
    Exec(L"insert into srv_backup (filename, time_backup) values ('a.fbk', cast(current_date - 9 as timestamp) + 0.75)");
    // The newest backup decides, so the row from nine days ago is ignored and the result is 3. It
    // is due at a limit of 2 but not at 3.
    Exec(L"insert into srv_backup (filename, time_backup) values ('b.fbk', cast(current_date - 3 as timestamp) + 0.75)");
    EXPECT_EQ(GetDaysSinceBackup(*db_), 3);
    EXPECT_TRUE(IsBackupDue(*db_, 2));
    EXPECT_FALSE(IsBackupDue(*db_, 3));
}

TEST_F(DbFunctions, CheckDays)
{
    // A base that was never checked reads -1 and is due at any ordinary limit, but not when the
    // limit is kNeverDays.
    SetVersion(800);  // never checked
    EXPECT_EQ(GetDaysSinceCheck(*db_), -1);
    EXPECT_TRUE(IsCheckDue(*db_, 30));
    EXPECT_FALSE(IsCheckDue(*db_, kNeverDays));

    // A last_check of 1 January 1970 reads as never checked.
    SetVersion(800, L", last_check", L", '01-01-1970'");
    EXPECT_EQ(GetDaysSinceCheck(*db_), -1);
    EXPECT_TRUE(IsCheckDue(*db_, 30));

    SetVersion(800, L", last_check", L", current_date - 10");
    EXPECT_EQ(GetDaysSinceCheck(*db_), 10);
    EXPECT_FALSE(IsCheckDue(*db_, 30));
    EXPECT_TRUE(IsCheckDue(*db_, 5));
    EXPECT_FALSE(IsCheckDue(*db_, kNeverDays));

    // Schema 700 reads -1 even with a date set and is never due, not even at a limit of 0.
    SetVersion(700, L", last_check", L", current_date - 100");
    EXPECT_EQ(GetDaysSinceCheck(*db_), -1);
    EXPECT_FALSE(IsCheckDue(*db_, 0));
}

TEST_F(DbFunctions, DatabaseIdentity)
{
    EXPECT_EQ(GetDatabaseId(*db_), L"");
    Exec(L"insert into srv_db_info (db_id) values ('first')");
    Exec(L"insert into srv_db_info (db_id) values ('Base-42')");
    // An empty table gives an empty id. With these two rows, Base-42 is the one returned.
    EXPECT_EQ(GetDatabaseId(*db_), L"Base-42");

    // The program's own account opens the base.
    LogCapture log;
    // IsBaseWithId opens the base through the entry and compares the id exactly: case counts and a
    // prefix does not match. An entry with no path answers false and logs the failure.
    EXPECT_TRUE(IsBaseWithId(Entry(), L"Base-42"));
    EXPECT_FALSE(IsBaseWithId(Entry(), L"base-42"));
    EXPECT_FALSE(IsBaseWithId(Entry(), L"Base-4"));
    EXPECT_TRUE(log.Contains(L"Соединение с БД: " + StringToWString(path_)));

    VBaseListEntry nowhere = Entry();
    nowhere.database.clear();
    EXPECT_FALSE(IsBaseWithId(nowhere, L"Base-42"));
    EXPECT_TRUE(log.Contains(L"Не удалось открыть базу "));
}

TEST_F(DbFunctions, QueryValuesAppendsOneColumn)
{
    Exec(L"insert into srv_db_info (db_id) values ('b')");
    Exec(L"insert into srv_db_info (db_id) values ('a')");
    VIBTransaction tr;
    db_->StartTransaction(tr);
    std::vector<std::wstring> values{L"before"};
    // Values are appended to what the vector already holds, in the order the query returns them.
    QueryValues(db_, tr, L"select db_id from srv_db_info order by db_id", values);
    EXPECT_EQ(values, (std::vector<std::wstring>{L"before", L"a", L"b"}));

    QueryValues(db_, tr, L"select db_id from srv_db_info where db_id = 'none'", values);
    // An empty result adds nothing.
    EXPECT_EQ(values.size(), 3u);

    VIBParameters p;
    p.AddString(L"b");
    QueryValues(db_, tr, L"select db_id from srv_db_info where db_id = ?", values, p);
    EXPECT_EQ(values.back(), L"b");

    try {
        // A query with two columns fails with a std::runtime_error that is not a VException.
        QueryValues(db_, tr, L"select id, db_id from srv_db_info", values);
        FAIL();
    } catch (const VException&) {
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(WStringToString(L"Запрос должен возвращать одно значение"), 0), 0u);
    }
    // The 4 values are "before", "a", "b" and the "b" from the parameter query; the failing query
    // added nothing.
    EXPECT_EQ(values.size(), 4u);
    db_->CommitTransaction(tr);
}

class RouteSections : public DbFunctions {
protected:
    void SetUp() override
    {
        DbFunctions::SetUp();
        Exec(L"insert into adm_direction (id, code, name) values (1, '10230', 'Москва - Петушки')");
        Exec(L"insert into adm_way (adm_direction_id, code, start_km, end_km) values (1, '1', 100, 200)");
        Exec(L"insert into adm_way (adm_direction_id, code, start_km, end_km) values (1, '2', 100, 200)");
        // Way 1 has one row covering km 100 to 200. Way 2 has two rows, so a stretch both rows
        // cover matches twice. No way 3 exists.
        Exec(L"insert into adm_way (adm_direction_id, code, start_km, end_km, date_start) "
             L"values (1, '2', 150, 300, '01.01.2020')");
    }
};

TEST_F(RouteSections, WayMustCoverBothKilometres)
{
    struct Case {
        const wchar_t* way;
        int32_t start;
        int32_t end;
        bool found;
        const wchar_t* record;
        int level;
    };
    // A section is found only when one row covers both kilometres, taken in either order (160, 150
    // also matches). A single match is logged at level 4. A missing match is logged at level 2 and
    // answers false. Two matches are also logged at level 2 but answer true.
    const Case cases[] = {
        {L"1", 150, 160, true, L": уникальная запись", 4},
        {L"1", 100, 200, true, L": уникальная запись", 4},
        {L"1", 160, 150, true, L": уникальная запись", 4},
        {L"1", 90, 160, false, L": запись не найдена", 2},
        {L"1", 150, 201, false, L": запись не найдена", 2},
        {L"2", 160, 170, true, L": не уникальная запись", 2},
        {L"3", 150, 160, false, L": запись не найдена", 2},
    };
    for (const auto& c : cases) {
        LogCapture log;
        const std::wstring description = L"10230-" + std::wstring(c.way);
        EXPECT_EQ(HasRouteSection(*db_, L"10230", c.way, c.start, c.end, description), c.found) << c.start;
        const auto records = log.TextsAtLevel(c.level);
        EXPECT_NE(std::find(records.begin(), records.end(), description + c.record), records.end())
            << WStringToUtf8(description + c.record);
    }
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
}

TEST_F(RouteSections, CodesAreBoundNotPasted)
{
    LogCapture log;
    // The quotes reach the query as bound values. They match no row and raise no read error.
    EXPECT_FALSE(HasRouteSection(*db_, L"10230' or '1'='1", L"1' or '1'='1", 150, 160, L"x"));
    EXPECT_TRUE(log.Contains(L"x: запись не найдена"));
    EXPECT_FALSE(log.Contains(L"Ошибка чтения"));
}

TEST_F(RouteSections, InAnotherBase)
{
    // The entry is opened as a base of its own. km 20 lies outside 100 to 200, and an entry
    // without a path answers false.
    EXPECT_TRUE(IsRouteSectionInBase(Entry(), L"10230", L"1", 120, 130, L"10230-1"));
    EXPECT_FALSE(IsRouteSectionInBase(Entry(), L"10230", L"1", 20, 130, L"10230-1"));
    VBaseListEntry nowhere = Entry();
    nowhere.database.clear();
    EXPECT_FALSE(IsRouteSectionInBase(nowhere, L"10230", L"1", 120, 130, L"10230-1"));
}

TEST_F(RouteSections, FailureIsLoggedAndAnswersFalse)
{
    // Without this procedure the lookup fails on the server. The helper answers false, logs the
    // server's error text and leaves no transaction open.
    Exec(L"drop procedure GET_WAY_COORD_DP");
    LogCapture log;
    EXPECT_FALSE(HasRouteSection(*db_, L"10230", L"1", 150, 160, L"10230-1"));
    // The record carries the server's error text of the failure.
    EXPECT_TRUE(log.Contains(L"Ошибка чтения направления-пути 10230-1 из " + StringToWString(path_) +
                             L" (Dynamic SQL Error"));
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
}

}  // namespace

}  // namespace dbfunc_test
