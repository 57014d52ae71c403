#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "dblib/dblib.h"
#include "dblib/ibclient.h"
#include "dblib/testing/fbtest.h"

namespace connection_test {

using testing_support::BaseFixture;
using testing_support::LogCapture;

namespace {

class Connection : public BaseFixture {};

TEST_F(Connection, EmbeddedConnectLogsLineAndDisconnects)
{
    db_->Disconnect();
    EXPECT_FALSE(db_->IsConnected());
    LogCapture log;
    db_->Connect("", path_.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, false);
    ASSERT_TRUE(db_->IsConnected());
    EXPECT_EQ(db_->GetServerGeneration(), 3);
    EXPECT_EQ(db_->GetConnectionString(), path_);
    EXPECT_EQ(db_->GetCharacterSet(), L"WIN1251");
    EXPECT_TRUE(log.Contains(L"Соединение с БД: " + StringToWString(path_) + L"(WIN1251) Версия сервера: "));
    EXPECT_TRUE(log.Contains(L"Версия БД: 1396"));
    // The connection line holds no password.
    for (const auto& text : log.Texts())
        EXPECT_EQ(text.find(L"plumbgate"), std::wstring::npos) << WStringToUtf8(text);
    db_->Disconnect();
    EXPECT_FALSE(db_->IsConnected());
    EXPECT_EQ(db_->GetServerGeneration(), 0);
    db_->Disconnect();  // a second disconnect does nothing
}

TEST_F(Connection, MissingTextsConnectNothing)
{
    db_->Disconnect();
    {
        LogCapture log;
        db_->Connect("", "", testing_support::kOwner, testing_support::kOwnerPassword, false);
        EXPECT_FALSE(db_->IsConnected());
        EXPECT_TRUE(log.Contains(L"Отсутствует конфигурационный файл с описаниями баз данных"));
    }
    {
        LogCapture log;
        db_->Connect("", path_.c_str(), testing_support::kOwner, "", true);
        EXPECT_FALSE(db_->IsConnected());
        EXPECT_FALSE(log.Contains(L"Отсутствует конфигурационный файл"));
    }
    EXPECT_THROW(db_->Connect(nullptr, path_.c_str(), "a", "b"), std::runtime_error);
}

TEST_F(Connection, UserAndPasswordLengthLimits)
{
    db_->Disconnect();
    const std::string user128(128, 'U');
    const std::string password32(32, 'p');
    // At the limits the texts are accepted (the file does not exist, so the
    // attach itself fails).
    const std::string missing = dir_.file("missing.fdb");
    try {
        db_->Connect("", missing.c_str(), user128.c_str(), password32.c_str(), true);
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Не удалось соединиться с базой.");
    }
    try {
        db_->Connect("", path_.c_str(), (user128 + "U").c_str(), "x", true);
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Длина имени пользователя превышает 128 символов.");
        EXPECT_EQ(e.GetDetails(), StringToWString(user128 + "U"));
    }
    const std::string secret = password32 + "S";
    try {
        db_->Connect("", path_.c_str(), "u", secret.c_str(), true);
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Длина пароля превышает 32 символов.");
        // The password is never carried in an exception.
        EXPECT_EQ(e.FormatFull().find(StringToWString(secret)), std::wstring::npos);
    }
    EXPECT_FALSE(db_->IsConnected());
}

TEST_F(Connection, FailureAfterAttachingDetaches)
{
    // A base without the service tables cannot give the schema version for
    // the connection line: the connection fails and is not left attached.
    const std::string bare = dir_.file("bare.fdb");
    testing_support::CreateDatabaseFile(bare);
    VIBDatabase db;
    try {
        db.Connect("", bare.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, false);
        FAIL();
    } catch (const std::runtime_error& e) {
        // The statement cannot even be prepared.
        EXPECT_NE(std::string(e.what()).find("Table unknown SRV_VERSION"), std::string::npos);
    }
    EXPECT_FALSE(db.IsConnected());
    EXPECT_TRUE(db.GetOpenTransactions().empty());
    EXPECT_NE(db.GetErrorText().find("SRV_VERSION"), std::string::npos);
    EXPECT_EQ(db.GetErrorTextW(), StringToWString(db.GetErrorText()));
    // Quietly, without the connection line, the same base opens.
    db.Connect("", bare.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
    EXPECT_TRUE(db.IsConnected());
    EXPECT_THROW(GetSchemaVersion(db), std::runtime_error);
    EXPECT_TRUE(db.GetOpenTransactions().empty());
}

TEST_F(Connection, ConnectingAgainDisconnectsFirst)
{
    VIBTransaction tr;
    db_->StartTransaction(tr);
    LogCapture log;
    db_->Connect("", path_.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
    EXPECT_TRUE(db_->IsConnected());
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
    EXPECT_TRUE(log.Contains(L"Откат транзакции: " + std::to_wstring(tr.GetHandle())));
}

TEST_F(Connection, TransactionBookkeeping)
{
    VIBTransaction a;
    VIBTransaction b;
    db_->StartTransaction(a);
    db_->StartTransaction(b);
    EXPECT_EQ(db_->GetOpenTransactions().size(), 2u);
    EXPECT_GE(db_->GetHighestOpenCount(), 2u);
    EXPECT_FALSE(db_->GetTransactionId(a).empty());

    // Disconnect rolls both back in ascending handle order and reports.
    LogCapture log;
    db_->Disconnect();
    std::vector<std::wstring> rollbacks;
    for (const auto& text : log.TextsAtLevel(4))
        if (text.rfind(L"Откат транзакции: ", 0) == 0)
            rollbacks.push_back(text);
    const isc_tr_handle low = std::min(a.GetHandle(), b.GetHandle());
    const isc_tr_handle high = std::max(a.GetHandle(), b.GetHandle());
    ASSERT_EQ(rollbacks.size(), 2u);
    EXPECT_EQ(rollbacks[0], L"Откат транзакции: " + std::to_wstring(low));
    EXPECT_EQ(rollbacks[1], L"Откат транзакции: " + std::to_wstring(high));
    EXPECT_TRUE(log.Contains(L"Статистика времени выполнения запросов:"));
    EXPECT_TRUE(log.Contains(L"Максимальное число открытых транзакций: "));
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
    EXPECT_GE(db_->GetHighestOpenCount(), 2u);  // kept after Disconnect
}

TEST_F(Connection, CommitAndRollbackPreconditions)
{
    VIBTransaction none;
    try {
        db_->CommitTransaction(none);
        FAIL();
    } catch (const VException&) {
        FAIL() << "a commit failure is a standard runtime error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(WStringToString(L"Неверный дескриптор транзакции."), 0), 0u);
    }
    try {
        db_->RollbackTransaction(none);
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Неверный дескриптор транзакции.");
    }
    VIBDataHandlerParameter handler;
    try {
        db_->ExecuteStatement(none, "select 1 from rdb$database", handler);
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Нет активной транзакции.");
        EXPECT_EQ(e.GetDetails(), L"select 1 from rdb$database");
    }
    db_->Disconnect();
    try {
        db_->StartTransaction(none);
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Нет соединения с базой данных.");
    }
}

// A commit refused by the server leaves the transaction tracked: the
// rollback (or Disconnect) ends it.
class FailingCommit : public BaseFixture {
protected:
    void SetUp() override
    {
        BaseFixture::SetUp();
        VIBTransaction tr;
        db_->StartTransaction(tr);
        db_->ExecuteScript(tr,
                           L"CREATE EXCEPTION commit_refused 'commit refused';\n"
                           L"SET TERM ^ ;\n"
                           L"CREATE TRIGGER refuse_commit ON TRANSACTION COMMIT AS BEGIN\n"
                           L"  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REFUSE') = '1') THEN EXCEPTION commit_refused;\n"
                           L"END^\n"
                           L"SET TERM ; ^\n",
                           true);
        db_->CommitTransaction(tr);
    }
    void MarkRefused(VIBTransaction& tr)
    {
        db_->ExecuteImmediate(tr, "EXECUTE BLOCK AS BEGIN RDB$SET_CONTEXT('USER_TRANSACTION', 'REFUSE', '1'); END");
        VIBParameters p;
        p.AddString(L"kept?").AddString(L"name");
        VIBDataHandler none;
        db_->ExecuteStatementW(tr, L"insert into adm_road (code, name) values (?, ?)", none, p);
    }
};

TEST_F(FailingCommit, FailedCommitKeepsTransactionTracked)
{
    VIBTransaction tr;
    db_->StartTransaction(tr);
    MarkRefused(tr);
    EXPECT_THROW(db_->CommitTransaction(tr), std::runtime_error);
    EXPECT_NE(tr.GetHandle(), 0u);
    EXPECT_EQ(db_->GetOpenTransactions().count(tr.GetHandle()), 1u);
    // Disconnect rolls it back: nothing of it was stored.
    db_->Disconnect();
    db_->Connect("", path_.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
    EXPECT_EQ(Query(L"select count(*) from adm_road")->GetField(0, 0).GetInteger(), 0);
}

TEST_F(FailingCommit, CommitOrRollbackEndsTheTransaction)
{
    VIBTransaction tr;
    db_->StartTransaction(tr);
    MarkRefused(tr);
    LogCapture log;
    EXPECT_NO_THROW(db_->CommitOrRollback(tr));
    EXPECT_EQ(tr.GetHandle(), 0u);
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
    EXPECT_TRUE(log.Contains(L"commit refused"));
    EXPECT_EQ(Query(L"select count(*) from adm_road")->GetField(0, 0).GetInteger(), 0);
}

TEST(ServerVersion, EmbeddedServiceManagerAnswers)
{
    const std::wstring version = GetFirebirdServerVersion("");
    EXPECT_NE(version.find(L"-V3."), std::wstring::npos) << WStringToUtf8(version);
    EXPECT_EQ(GetFirebirdServerGenerationFromVersion(version), 3);
    EXPECT_FALSE(GetFirebirdClientVersion().empty());
}

TEST(ServerVersion, GenerationFromVersionText)
{
    EXPECT_EQ(GetFirebirdServerGenerationFromVersion(L"не удалось соединиться"), 0);
    EXPECT_EQ(GetFirebirdServerGenerationFromVersion(L"LI-V3.0.11.33637 Firebird 3.0"), 3);
    EXPECT_EQ(GetFirebirdServerGenerationFromVersion(L"WI-V2.1.7.18553 Firebird 2.1"), 2);
    EXPECT_EQ(GetFirebirdServerGenerationFromVersion(L"WI-V2.5.9.27139 Firebird 2.5"), 1);
    EXPECT_EQ(GetFirebirdServerGenerationFromVersion(L"LI-V4.0.2 Firebird 4.0"), 1);
    EXPECT_EQ(GetFirebirdServerGenerationFromVersion(L"no version mark"), 1);
}

TEST(StatusText, NoFailureIsSuccess)
{
    ISC_STATUS_ARRAY status{};
    status[0] = 1;
    EXPECT_EQ(GetStatusText(status), "Success!");
}

// Whether a connection still answers after the process got SIGTERM and the
// client was asked to end its connections for that signal: exits 0 when it
// does, 1 when they were ended. A handler of the program's own is there
// first, as in the program. The client's handler makes that request on a
// thread it starts at the process's first call, and that thread quits at
// once when it runs before the client has finished starting it; the signal
// then ends nothing. So the request is made here as that thread makes it,
// and the outcome does not hang on which of the two threads ran first.
[[noreturn]] void QueryAfterTerminationSignal(bool keepConnections)
{
    struct sigaction noted = {};
    noted.sa_handler = [](int) {};
    sigaction(SIGTERM, &noted, nullptr);
    testing_support::TempDir dir;
    const std::string path = dir.file("signal.fdb");
    testing_support::CopyScriptDatabase({"create_base.sql", "create_base_data.sql"}, path);
    VIBDatabase db;
    db.Connect("", path.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
    if (keepConnections && !KeepConnectionsOnSignals())
        std::_Exit(2);
    raise(SIGTERM);
    fb_shutdown(0, fb_shutrsn_signal);
    // A kept connection must go on answering while the client's own
    // request, if its thread runs, comes and is refused.
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bool answers = false;
        try {
            answers = GetSchemaVersion(db) == 1396;
        } catch (...) {
        }
        if (!answers)
            std::_Exit(1);
    }
    std::_Exit(0);
}

// A request to end the connections for a termination signal ends them; a
// program that closes itself on the signal keeps them. In processes of their
// own: ending the connections ends the client for the rest of the process.
TEST(ConnectionDeathTest, ConnectionsOutliveTheTerminationSignalWhenKept)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QueryAfterTerminationSignal(true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(QueryAfterTerminationSignal(false), ::testing::ExitedWithCode(1), "");
}

}  // namespace

}  // namespace connection_test
