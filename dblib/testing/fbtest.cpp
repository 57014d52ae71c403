/*
 * Prepares the embedded Firebird engine for the database tests. A global gtest environment gives
 * each test process its own lock and temporary folders and shuts the engine down at the end.
 * Databases are built once from SQL scripts under a name derived from a SHA-1 of the scripts'
 * names and contents, then copied for each test. BaseFixture copies one, connects as the owner,
 * and runs each Exec or Query in a transaction it commits at once.
 */
#include "dblib/testing/fbtest.h"

#include "baselib/testing/sourcedir.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "baselib/log.h"
#include "baselib/sha1.h"
#include "dblib/ibclient.h"

// Firebird's embedded engine keeps caches for the life of the process and
// uses thread-local storage that LeakSanitizer cannot walk; its own
// allocations are not this program's leaks.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
// LeakSanitizer reads this as its suppression list, one pattern per line, matched against the
// frames of each leak report.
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

namespace testing_support {

namespace {

// Every test process gets lock and temporary folders of its own, so that
// tests run in parallel without sharing the engine's lock files, whoever
// runs them.
class FirebirdEnvironment : public ::testing::Environment {
public:
    // This runs before the first test, so the variables are set before any test opens a database;
    // the last argument 1 replaces values inherited from the caller's environment.
    void SetUp() override
    {
        dir_ = std::make_unique<testing_support::TempDir>();
        std::filesystem::create_directories(dir_->file("lock"));
        std::filesystem::create_directories(dir_->file("tmp"));
        setenv("FIREBIRD_LOCK", dir_->file("lock").c_str(), 1);
        setenv("FIREBIRD_TMP", dir_->file("tmp").c_str(), 1);
    }
    // The engine is shut down before the folder is removed, so it no longer holds files in the
    // lock and temporary folders when they are deleted.
    void TearDown() override
    {
        fb_shutdown(0, fb_shutrsn_app_stopped);
        dir_.reset();
    }

private:
    std::unique_ptr<testing_support::TempDir> dir_;
};

// Registered during static initialisation, so every test binary that links this file gets the
// environment without a call from main; gtest takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new FirebirdEnvironment);

}  // namespace

std::string SqlScriptPath(const std::string& name)
{
    return (testing_support::SourceRoot() / "sql" / name).string();
}

void CreateDatabaseFile(const std::string& path)
{
    // With null database and transaction handles, the immediate CREATE DATABASE both creates the
    // file and attaches to it, leaving its handle in db.
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const std::string sql = "CREATE DATABASE '" + path + "' USER '" + kOwner +
                            "' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251";
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    // status[0] == 1 with a nonzero status[1] marks an error; the ASSERT then returns from this
    // function, so the detach is skipped.
    ASSERT_FALSE(status[0] == 1 && status[1]) << GetStatusText(status);
    isc_detach_database(status, &db);
}

namespace {

// The folder of the built databases: CTest's cache folder, else a
// temporary folder of this process.
std::filesystem::path DatabaseCacheFolder()
{
    // An empty value counts as unset.
    if (const char* dir = std::getenv("MV_TEST_CACHE_DIR"); dir != nullptr && *dir != '\0') {
        std::filesystem::create_directories(dir);
        return dir;
    }
    // The static folder lives until the process exits, so every test in this process finds the
    // databases built by earlier ones.
    static const testing_support::TempDir own;
    return own.path();
}

// Each name and each content is followed by a zero byte, so the boundaries count: scripts named
// "ab" and "c" give a different digest from "a" and "bc".
std::string ScriptsDigest(const std::vector<std::string>& scripts)
{
    VSha1 sha;
    for (const std::string& name : scripts) {
        const std::string bytes = testing_support::ReadBytes(SqlScriptPath(name));
        // An empty read is treated as a missing script.
        if (bytes.empty())
            throw std::runtime_error("no SQL script " + SqlScriptPath(name));
        for (const std::string* part : {&name, &bytes}) {
            for (char c : *part)
                sha.AddByte(static_cast<uint8_t>(c));
            sha.AddByte(0);
        }
    }
    return sha.GetDigest();
}

}  // namespace

void CopyScriptDatabase(const std::vector<std::string>& scripts, const std::string& path)
{
    const std::filesystem::path built = DatabaseCacheFolder() / ("scripts-" + ScriptsDigest(scripts) + ".fdb");
    if (!std::filesystem::exists(built)) {
        // Built under a name of this process and renamed into place when
        // complete and detached: parallel tests may build it at once, and
        // none ever copies a half-built file.
        const std::string building = built.string() + "." + std::to_string(getpid()) + ".building";
        // A leftover of an earlier process with the same id would make CREATE DATABASE fail on an
        // existing file.
        std::filesystem::remove(building);
        CreateDatabaseFile(building);
        VIBDatabase db;
        db.Connect("", building.c_str(), kOwner, kOwnerPassword, true);
        if (!db.IsConnected())
            throw std::runtime_error("cannot connect to " + building);
        // Each script is committed before the next starts, so later scripts see the objects that
        // earlier ones created.
        for (const std::string& name : scripts) {
            VIBTransaction tr;
            db.StartTransaction(tr);
            db.ExecuteScriptFile(tr, SqlScriptPath(name).c_str(), true);
            db.CommitTransaction(tr);
        }
        // The build disconnects before the rename, so no attachment holds the file when it is
        // published.
        db.Disconnect();
        std::filesystem::rename(building, built);
    }
    // The copy overwrites, so a test may reuse a path.
    std::filesystem::copy_file(built, path, std::filesystem::copy_options::overwrite_existing);
}

void BaseFixture::SetUp()
{
    path_ = dir_.file("base.fdb");
    CopyScriptDatabase({"create_base.sql", "create_base_data.sql"}, path_);
    db_ = std::make_shared<VIBDatabase>();
    db_->Connect("", path_.c_str(), kOwner, kOwnerPassword, true);
    ASSERT_TRUE(db_->IsConnected());
}

void BaseFixture::TearDown()
{
    // db_ stays null when SetUp failed before creating it, for example when the script database
    // could not be built.
    if (db_)
        db_->Disconnect();
}

void BaseFixture::SetSchemaVersion(int version)
{
    // Deleting every row first leaves exactly one version row, whatever the scripts inserted.
    Exec(L"delete from srv_version");
    VIBParameters p;
    p.AddInteger(version);
    Exec(L"insert into srv_version (version) values (?)", p);
}

void WriteUpdateScript(const std::string& folder, int version, const std::string& middle)
{
    const std::string v = std::to_string(version);
    // For version 3, this writes alter_3.sql with the comment line "-- update to 3", creates table
    // t_3, adds the middle text, and inserts version 3 into srv_version.
    WriteBytes(folder + "/alter_" + v + ".sql", "-- update to " + v + "\ncreate table t_" + v + " (x integer);\n" +
                                                    middle + "insert into srv_version (version) values (" + v +
                                                    ");\n");
}

void BaseFixture::Exec(const std::wstring& sql, const VIBParameters& parameters)
{
    VIBTransaction tr;
    db_->StartTransaction(tr);
    // The empty handler discards any result set of the statement.
    VIBDataHandler none;
    db_->ExecuteStatementW(tr, sql, none, parameters);
    db_->CommitTransaction(tr);
}

std::unique_ptr<VIBDataHandlerParameter> BaseFixture::Query(const std::wstring& sql, const VIBParameters& parameters)
{
    auto handler = std::make_unique<VIBDataHandlerParameter>();
    VIBTransaction tr;
    db_->StartTransaction(tr);
    // The handler collects the rows during execution, so they stay readable after the commit and
    // for as long as the caller holds the handler.
    db_->ExecuteStatementW(tr, sql, *handler, parameters);
    db_->CommitTransaction(tr);
    return handler;
}

}  // namespace testing_support
