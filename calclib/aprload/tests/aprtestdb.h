#pragma once

// A database of the project's schema with the made-up way of
// sql/testdata/apr_way.sql, built once and copied for each test, so that
// every test starts from the same fresh file.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/testing/tempdir.h"
#include "calclib/aprload/aprload.h"
#include "calclib/options/detectoptions.h"
#include "dblib/dblib.h"

namespace aprtestdb {

// Copies the database of the schema and the test way to path.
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

VTime Day(int year, int month, int day);
VWayRange Stretch(int32_t km1, float m1, int32_t km2, float m2);

// The passport sections alone, loaded for a way without passport rows (way
// id 99) over a section of default kilometres from km 0: absolute coordinate
// x (1 to 5001) is km (x - 1) / 1000, metre x - 1000 km.
class SectionsFixture : public TestWayFixture {
protected:
    static constexpr int64_t kWay = 99;

    void LoadSections(VAprinfo& apr, const VWayRange& section = Stretch(0, 0, 5, 0), bool cdi436 = false,
                      int64_t wayId = kWay)
    {
        apr.section = section;
        apr.message.clear();
        apr.error = false;
        VIBTransaction tr;
        db_->StartTransaction(tr);
        EXPECT_TRUE(LoadAprinfoSections(apr, *db_, tr, wayId, Day(2024, 5, 1), cdi436, options_));
        db_->CommitTransaction(tr);
    }
    // A period of the table valid at the load's date for way 99.
    void AddPeriod(const std::wstring& table, int id)
    {
        Exec(L"insert into " + table + L"_period (id, adm_way_id, start_date, end_date) values (" +
             std::to_wstring(id) + L", 99, '2024-01-01', '2024-12-31')");
    }
    // "km, m" of an absolute coordinate of the sections' kilometres.
    static std::wstring KmM(double x);
    // An order speed over the whole section, so that a load has no
    // missing-speeds line.
    void AddSectionSpeed();

    VDetectOptions options_;
};

}  // namespace aprtestdb
