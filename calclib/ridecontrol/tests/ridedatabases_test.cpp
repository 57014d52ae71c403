// The track databases the automatic start asks, on the embedded engine: the
// program's account, the direction-name query with its code bound, and the
// bases that cannot be opened.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/ridecontrol/ridedatabases.h"
#include "dblib/dbfunc.h"
#include "dblib/ibdatabase.h"
#include "dblib/testing/fbtest.h"

namespace ridedatabases_test {

using testing_support::LogCapture;

// The fixture supplies path_, dir_, Query and Exec for the test's own base file; each test below
// works on that base.
class RideDatabases : public testing_support::BaseFixture {
protected:
    // A fresh entry for the fixture's base at each call, so a test can append to its database path
    // without changing the next call's entry.
    VBaseListEntry Entry() const
    {
        VBaseListEntry entry;
        entry.name = L"Тестовая";
        entry.database = StringToWString(path_);
        return entry;
    }
    // Used after the quoted codes to show that no query added or deleted a direction row.
    int64_t Directions()
    {
        auto rows = Query(L"select count(*) from adm_direction");
        return rows->GetField(0, 0).GetInteger();
    }
};

TEST_F(RideDatabases, ConnectWithTheProgramsAccount)
{
    auto db = std::make_shared<VIBDatabase>();
    ASSERT_TRUE(ConnectDatabase(db, std::make_shared<VBaseListEntry>(Entry())));
    EXPECT_TRUE(db->IsConnected());
    // The entry names no user, so the account used is the program's built-in one, kBuiltInUser.
    EXPECT_EQ(db->GetUserName(), kBuiltInUser);

    // No base, a missing file, no entry: false, never thrown.
    LogCapture log;
    // A separate database object, so the failed attempts below leave the connected one alone.
    auto other = std::make_shared<VIBDatabase>();
    VBaseListEntry missing = Entry();
    // The suffix gives a path where no file exists, so opening fails.
    missing.database += L".missing";
    EXPECT_FALSE(ConnectDatabase(other, std::make_shared<VBaseListEntry>(missing)));
    EXPECT_FALSE(other->IsConnected());
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Не удалось соединиться с базой."));
    // A default entry has no database path at all.
    EXPECT_FALSE(ConnectDatabase(other, std::make_shared<VBaseListEntry>()));
    EXPECT_FALSE(ConnectDatabase(other, nullptr));
    EXPECT_FALSE(ConnectDatabase(nullptr, std::make_shared<VBaseListEntry>(Entry())));
}

TEST_F(RideDatabases, DirectionNameQueryBindsTheCode)
{
    // Two rows, so a query that ignored the bound code would return both names.
    Exec(L"insert into adm_direction (code, name) values ('10230', 'Москва - Тверь')");
    Exec(L"insert into adm_direction (code, name) values ('10231', 'Тверь - Клин')");
    VRideDatabases bases(L"");
    VDirectionNameAnswer answer = bases.QueryDirectionNames(Entry(), L"10230");
    EXPECT_TRUE(answer.connected);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.names, (std::vector<std::wstring>{L"Москва - Тверь"}));

    // A code with quotation marks is a value like any other: no rows, no
    // error, nothing changed.
    for (const std::wstring code : {L"10230' or '1'='1", L"x'; delete from adm_direction where '1'='1", L"\"10230\""}) {
        // If the code were pasted into the query text, the first value would match every row and
        // the second would delete them all; bound as a parameter, each is just a code no row has.
        answer = bases.QueryDirectionNames(Entry(), code);
        EXPECT_TRUE(answer.connected);
        EXPECT_FALSE(answer.error) << WStringToUtf8(*answer.error);
        EXPECT_TRUE(answer.names.empty()) << WStringToUtf8(code);
    }
    // Longer than the query takes: the error of that connection, no rows.
    answer = bases.QueryDirectionNames(Entry(), std::wstring(300, L'1'));
    // The connection still opened; the engine rejects the 300-character value, and its message,
    // containing "truncation", is passed back as the error.
    EXPECT_TRUE(answer.connected);
    ASSERT_TRUE(answer.error);
    EXPECT_NE(answer.error->find(L"truncation"), std::wstring::npos);
    EXPECT_TRUE(answer.names.empty());
    // Both rows are still there after every quoted code.
    EXPECT_EQ(Directions(), 2);

    // A base that cannot be opened.
    VBaseListEntry missing = Entry();
    missing.database += L".missing";
    answer = bases.QueryDirectionNames(missing, L"10230");
    EXPECT_FALSE(answer.connected);
    // On failure the answer carries the path that was tried.
    EXPECT_EQ(answer.connectionString, missing.database);
}

TEST_F(RideDatabases, SearchesCountUnopenedBasesAsNo)
{
    // One id row, Base-7, for the searches below.
    Exec(L"insert into srv_db_info (db_id) values ('Base-7')");
    VRideDatabases bases(L"");
    EXPECT_TRUE(bases.DatabaseHasId(Entry(), L"Base-7"));
    EXPECT_FALSE(bases.DatabaseHasId(Entry(), L"Base-8"));
    LogCapture log;
    VBaseListEntry missing = Entry();
    missing.database += L".missing";
    // An unopened base counts as not having the id; an error is logged and nothing is thrown.
    EXPECT_FALSE(bases.DatabaseHasId(missing, L"Base-7"));
    VDirWay way;
    way.dirCode = L"10230";
    way.wayCode = L"1";
    EXPECT_FALSE(bases.DatabaseHasSection(missing, way));
    // One error record per failed search, each naming the missing path: two in all.
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Не удалось открыть базу " + missing.database), 2u);
}

TEST_F(RideDatabases, KnownBasesFromTheirFile)
{
    const std::wstring file = dir_.wfile(L".databases");
    // Fields are name;server;path;folder. Only the numbered entries 1 and 2 come back: the
    // unnumbered current entry is left out, and Database4 is not read after the gap at 3.
    testing_support::WriteBytes(dir_.file(".databases"),
                                "Database=cur;;/data/cur.fdb;/rides\nDatabase1=Первая;srv;/data/a.fdb;/rides/a\n"
                                "Database2=Вторая;;/data/b.fdb;/rides/b\nDatabase4=lost;;/x;/y\n");
    const auto known = VRideDatabases(file).ReadKnownDatabases();
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(known[0].name, L"Первая");
    // Server and path join with a colon: srv and /data/a.fdb give srv:/data/a.fdb.
    EXPECT_EQ(known[0].GetConnectionString(), L"srv:/data/a.fdb");
    EXPECT_EQ(known[1].database, L"/data/b.fdb");
    // A file that does not exist gives an empty list.
    EXPECT_TRUE(VRideDatabases(file + L".none").ReadKnownDatabases().empty());
}

}  // namespace ridedatabases_test
