#include "dblib/testing/fbtest.h"

#include "baselib/testing/sourcedir.h"

#include <cstdlib>
#include <filesystem>

#include "baselib/log.h"
#include "dblib/ibclient.h"

// Firebird's embedded engine keeps caches for the life of the process and
// uses thread-local storage that LeakSanitizer cannot walk; its own
// allocations are not this program's leaks.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfbclient.so\n"
           "leak:libEngine12.so\n"
           "leak:libicuuc.so\n"
           "leak:libicui18n.so\n"
           "leak:libfbintl.so\n"
           "leak:__gconv_lookup_cache\n"
           "leak:__gconv_open\n";
}

namespace dbtest {

namespace {

// Every test process gets lock and temporary folders of its own, so that
// tests run in parallel without sharing the engine's lock files, whoever
// runs them.
class FirebirdEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        dir_ = std::make_unique<testing_support::TempDir>();
        std::filesystem::create_directories(dir_->file("lock"));
        std::filesystem::create_directories(dir_->file("tmp"));
        setenv("FIREBIRD_LOCK", dir_->file("lock").c_str(), 1);
        setenv("FIREBIRD_TMP", dir_->file("tmp").c_str(), 1);
    }
    void TearDown() override
    {
        fb_shutdown(0, fb_shutrsn_app_stopped);
        dir_.reset();
    }

private:
    std::unique_ptr<testing_support::TempDir> dir_;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new FirebirdEnvironment);

}  // namespace

std::string SqlScriptPath(const std::string& name)
{
    return (testing_support::SourceRoot() / "sql" / name).string();
}

void CreateDatabaseFile(const std::string& path)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const std::string sql = "CREATE DATABASE '" + path + "' USER '" + kOwner +
                            "' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251";
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    ASSERT_FALSE(status[0] == 1 && status[1]) << GetStatusText(status);
    isc_detach_database(status, &db);
}

void BaseFixture::SetUp()
{
    path_ = dir_.file("base.fdb");
    CreateDatabaseFile(path_);
    db_ = std::make_shared<VIBDatabase>();
    db_->Connect("", path_.c_str(), kOwner, kOwnerPassword, true);
    ASSERT_TRUE(db_->IsConnected());
    VIBTransaction tr;
    db_->StartTransaction(tr);
    db_->ExecuteScriptFile(tr, SqlScriptPath("create_base.sql").c_str(), true);
    db_->CommitTransaction(tr);
    db_->StartTransaction(tr);
    db_->ExecuteScriptFile(tr, SqlScriptPath("create_base_data.sql").c_str(), true);
    db_->CommitTransaction(tr);
}

void BaseFixture::TearDown()
{
    if (db_)
        db_->Disconnect();
}

void BaseFixture::Exec(const std::wstring& sql, const VIBParameters& parameters)
{
    VIBTransaction tr;
    db_->StartTransaction(tr);
    VIBDataHandler none;
    db_->ExecuteStatementW(tr, sql, none, parameters);
    db_->CommitTransaction(tr);
}

std::unique_ptr<VIBDataHandlerParameter> BaseFixture::Query(const std::wstring& sql, const VIBParameters& parameters)
{
    auto handler = std::make_unique<VIBDataHandlerParameter>();
    VIBTransaction tr;
    db_->StartTransaction(tr);
    db_->ExecuteStatementW(tr, sql, *handler, parameters);
    db_->CommitTransaction(tr);
    return handler;
}

}  // namespace dbtest
