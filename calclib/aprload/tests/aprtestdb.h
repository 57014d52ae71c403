#pragma once

// A database of the project's schema with the made-up way of
// sql/testdata/apr_way.sql, built once per test program and copied for each
// test, so that every test starts from the same fresh file.

#include <gtest/gtest.h>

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

// A fresh copy of the test way's database for each test, connected as the owner.
class TestWayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = dir_.file("way.fdb");
        CopyTestWayDatabase(path_);
        db_ = ConnectOwner(path_);
        ASSERT_TRUE(db_->IsConnected());
    }
    void TearDown() override
    {
        if (db_)
            db_->Disconnect();
    }
    // Runs one statement in a transaction of its own.
    void Exec(const std::wstring& sql)
    {
        VIBTransaction tr;
        db_->StartTransaction(tr);
        VIBDataHandler none;
        db_->ExecuteStatementW(tr, sql, none);
        db_->CommitTransaction(tr);
    }

    testing_support::TempDir dir_;
    std::string path_;
    std::shared_ptr<VIBDatabase> db_;
};

}  // namespace aprtest
