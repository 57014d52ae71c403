#include "calclib/aprload/tests/aprtestdb.h"

#include <filesystem>
#include <mutex>

#include "dblib/testing/fbtest.h"

namespace aprtest {

void RunSqlScript(VIBDatabase& db, const std::string& name)
{
    VIBTransaction tr;
    db.StartTransaction(tr);
    db.ExecuteScriptFile(tr, dbtest::SqlScriptPath(name).c_str(), true);
    db.CommitTransaction(tr);
}

std::shared_ptr<VIBDatabase> ConnectOwner(const std::string& path)
{
    auto db = std::make_shared<VIBDatabase>();
    db->Connect("", path.c_str(), dbtest::kOwner, dbtest::kOwnerPassword, true);
    return db;
}

void CopyTestWayDatabase(const std::string& path)
{
    static std::once_flag once;
    static std::unique_ptr<testing_support::TempDir> dir;
    static std::string templatePath;
    std::call_once(once, [] {
        dir = std::make_unique<testing_support::TempDir>();
        templatePath = dir->file("template.fdb");
        dbtest::CreateDatabaseFile(templatePath);
        auto db = ConnectOwner(templatePath);
        RunSqlScript(*db, "create_base.sql");
        RunSqlScript(*db, "create_base_data.sql");
        RunSqlScript(*db, "testdata/apr_way.sql");
        db->Disconnect();
    });
    std::filesystem::copy_file(templatePath, path, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace aprtest
