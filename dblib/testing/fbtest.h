#pragma once

// Shared fixtures of the database tests: a fresh embedded database in a
// temporary folder, built from the project's SQL scripts, and a view of the
// program log.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "dblib/dblib.h"

namespace testing_support {

// The account the tests own the databases with (the embedded engine takes
// any password).
inline constexpr const char* kOwner = "SYSDBA";
inline constexpr const char* kOwnerPassword = "plumbgate";

// Path of a file under the project's sql folder.
std::string SqlScriptPath(const std::string& name);

// Creates an empty WIN1251 database file.
void CreateDatabaseFile(const std::string& path);

// Copies to path a database built from these scripts of the sql folder, run
// in this order, each in a transaction of its own. Building one takes
// seconds, so it is built once: once per test run when the environment names
// a cache folder in MV_TEST_CACHE_DIR (scripts/test does: there every test
// runs in a process of its own), else once per process. A changed script
// builds a new one.
void CopyScriptDatabase(const std::vector<std::string>& scripts, const std::string& path);

// A new database built from sql/create_base.sql, connected as the owner.
class BaseFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Leaves one row in srv_version: the base reads as of that schema.
    void SetSchemaVersion(int version);
    // Runs SQL in a transaction of its own and commits it.
    void Exec(const std::wstring& sql, const VIBParameters& parameters = VIBParameters());
    // Runs a query in a transaction of its own.
    std::unique_ptr<VIBDataHandlerParameter> Query(const std::wstring& sql,
                                                  const VIBParameters& parameters = VIBParameters());

    testing_support::TempDir dir_;
    std::string path_;
    std::shared_ptr<VIBDatabase> db_;
};


// Writes the update script of a version into folder ("alter_N.sql"): a
// table t_N of its own, the middle text, then the record of version N.
void WriteUpdateScript(const std::string& folder, int version, const std::string& middle = std::string());

}  // namespace testing_support
