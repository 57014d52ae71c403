#pragma once

// A database of the project's schema with the made-up way of
// sql/testdata/apr_way.sql, built once per test program and copied for each
// test, so that every test starts from the same fresh file.

#include <memory>
#include <string>

#include "baselib/testing/temp_dir.h"
#include "dblib/dblib.h"

namespace aprtest {

// Runs an SQL script of the project's sql folder in a transaction of its own.
void RunSqlScript(VIBDatabase& db, const std::string& name);

// Builds (once per process) the database of the schema and the test way and
// copies it to path.
void CopyTestWayDatabase(const std::string& path);

// Connects to a database file as the owner.
std::shared_ptr<VIBDatabase> ConnectOwner(const std::string& path);

}  // namespace aprtest
