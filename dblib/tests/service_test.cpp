/*
 * Tests the service-manager helpers: backup, validation with shutdown and bring-online, attaching
 * to a server, and turning validation output into a summary. RecordingProgress implements the
 * progress interface by recording the title and gauge positions, and can throw from Update at a
 * chosen call to break off an operation midway. The Service fixture reads the shutdown mode
 * through a fresh connection, so a test can see whether a helper left the base shut down.
 * Validation tests first close the fixture's own connection, since the server validates only a
 * base that nobody else has open.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/progress.h"
#include "dblib/dblib.h"
#include "dblib/ibclient.h"
#include "dblib/ibblocks.h"
#include "dblib/testing/fbtest.h"

namespace service_test {

using testing_support::BaseFixture;
using testing_support::LogCapture;

namespace {

class RecordingProgress : public VProgressInterface {
public:
    void SetRange(int, int) override {}
    void SetPosition(int gauge, int) override { positions.push_back(gauge); }
    void Step(int) override {}
    void SetText(int, const std::wstring&) override {}
    void SetTitle(const std::wstring& text) override { title = text; }
    bool IsCancelled() override { return false; }
    void Update() override
    {
        // Counts every call and throws at the call whose number equals failAtUpdate. The default
        // -1 is never reached, because the first call already counts 1.
        if (++updates == failAtUpdate)
            throw std::runtime_error("window gone");
    }

    std::wstring title;
    std::vector<int> positions;
    int updates = 0;
    int failAtUpdate = -1;
};

class Service : public BaseFixture {
protected:
    // 0 online, 1 multi-user, 2 single-user, 3 full shutdown.
    int64_t ShutdownMode()
    {
        // A separate connection is used, so the mode can be read even after the fixture's own
        // connection was dropped.
        VIBDatabase db;
        db.Connect("", path_.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
        VIBTransaction tr;
        db.StartTransaction(tr);
        VIBDataHandlerParameter rows;
        db.ExecuteStatement(tr, "select mon$shutdown_mode from mon$database", rows);
        db.CommitTransaction(tr);
        return rows.GetField(0, 0).GetInteger();
    }
};

TEST_F(Service, BackupThatGbakRestores)
{
    VIBParameters p;
    p.AddString(L"ОКТ").AddString(L"Октябрьская");
    // The row inserted here is what the restored copy must contain at the end.
    Exec(L"insert into adm_road (code, name) values (?, ?)", p);

    const std::string backup = dir_.file("base.fbk");
    RecordingProgress progress;
    LogCapture log;
    {
        VIBService service;
        AttachService(service, "", testing_support::kOwner, testing_support::kOwnerPassword);
        BackupDatabase(service, path_, backup, &progress);
    }
    EXPECT_TRUE(std::filesystem::exists(backup));
    EXPECT_EQ(progress.title, L"Резервное копирование БД");
    EXPECT_FALSE(progress.positions.empty());
    // The server's gbak output lines and a closing line reach the log.
    EXPECT_TRUE(log.Contains(L"gbak:"));
    EXPECT_TRUE(log.Contains(L"Завершение операции"));

    // The command-line tool restores the backup into a new file.
    const std::string restored = dir_.file("restored.fdb");
    // The tool's output goes to gbak.log, which the assertion prints if the exit code is not zero.
    const std::string command = "gbak -c " + backup + " " + restored + " -user SYSDBA > " + dir_.file("gbak.log") + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << testing_support::ReadBytes(dir_.file("gbak.log"));
    VIBDatabase copy;
    copy.Connect("", restored.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
    VIBTransaction tr;
    copy.StartTransaction(tr);
    VIBDataHandlerParameter rows;
    copy.ExecuteStatement(tr, "select name from adm_road", rows);
    copy.CommitTransaction(tr);
    ASSERT_EQ(rows.GetRowCount(), 1u);
    EXPECT_EQ(rows.GetField(0, 0).GetString(), L"Октябрьская");
}

TEST_F(Service, ValidationShutsDownAndBringsOnline)
{
    db_->Disconnect();
    std::string summary = "kept\n";
    RecordingProgress progress;
    {
        VIBService service;
        AttachService(service, "", testing_support::kOwner, testing_support::kOwnerPassword);
        ValidateDatabase(service, path_, summary, false, &progress);
    }
    EXPECT_EQ(progress.title, L"Проверка БД");
    EXPECT_EQ(summary, "kept\n");  // a sound base adds no error counts
    // The helper brought the base back online after its shutdown.
    EXPECT_EQ(ShutdownMode(), 0);

    // The way the test looks at the mode does see a shut-down base.
    {
        VIBService service;
        AttachService(service, "", testing_support::kOwner, testing_support::kOwnerPassword);
        // A shutdown request is sent by hand. In a Firebird status vector, status[0] == 1 with a
        // non-zero status[1] signals an error.
        const std::string request = MakeShutdownRequest(path_);
        ISC_STATUS_ARRAY status{};
        isc_service_start(status, &service.handle, nullptr, static_cast<unsigned short>(request.size()), request.data());
        ASSERT_FALSE(status[0] == 1 && status[1]) << GetStatusText(status);
    }
    // This time the base is left shut down, so the mode reads non-zero.
    EXPECT_NE(ShutdownMode(), 0);
}

TEST_F(Service, FailureDuringValidationBringsTheBaseOnline)
{
    db_->Disconnect();
    std::string summary;
    RecordingProgress progress;
    progress.failAtUpdate = 2;  // after the shutdown
    {
        VIBService service;
        AttachService(service, "", testing_support::kOwner, testing_support::kOwnerPassword);
        // Update's second call throws while the base is shut down. The exception reaches the
        // caller, yet the mode below reads 0, so the helper brought the base online on its way
        // out.
        EXPECT_THROW(ValidateDatabase(service, path_, summary, false, &progress), std::runtime_error);
    }
    EXPECT_EQ(ShutdownMode(), 0);
}

TEST_F(Service, OnlineCheckLeavesTheBaseAlone)
{
    std::string summary;
    // The server validates only a base that nobody else has open; its refusal
    // is reported and the open connection goes on working.
    {
        VIBService service;
        AttachService(service, "", testing_support::kOwner, testing_support::kOwnerPassword);
        // With the fixture's connection still open, the online check is refused and surfaces as
        // std::runtime_error.
        EXPECT_THROW(ValidateDatabase(service, path_, summary, true, nullptr), std::runtime_error);
    }
    EXPECT_EQ(Query(L"select count(*) from srv_version")->GetField(0, 0).GetInteger(), 1);
    db_->Disconnect();
    {
        VIBService service;
        AttachService(service, "", testing_support::kOwner, testing_support::kOwnerPassword);
        // After the disconnect, the same check succeeds, adds nothing to the summary and leaves
        // the mode at 0.
        ValidateDatabase(service, path_, summary, true, nullptr);
    }
    EXPECT_EQ(summary, "");
    EXPECT_EQ(ShutdownMode(), 0);
}

TEST(ServiceErrors, AttachToAMissingServerIsARuntimeError)
{
    VIBService service;
    // No server listens on port 1 of the local host. The failed attach leaves the handle at 0, and
    // the version query reports the failure as text instead of throwing.
    EXPECT_THROW(AttachService(service, "127.0.0.1/1", "SYSDBA", "x"), std::runtime_error);
    EXPECT_EQ(service.handle, 0u);
    EXPECT_EQ(GetFirebirdServerVersion("127.0.0.1/1"), L"не удалось соединиться");
}

TEST(ValidationSummary, CountsLines)
{
    struct Case {
        std::string line;
        std::string added;
    };
    const Case cases[] = {
        {"Number of record level errors\t: 3", "Количество ошибок record level : 3\n"},
        {"Number of index page errors : 0", "Количество ошибок index page : 0\n"},
        {"Summary of validation errors", ""},
        {"Number of warnings: 2", "Количество ошибок warnings: 2\n"},
        {"Number of bad things", "Количество ошибок bad things\n"},
    };
    for (const auto& c : cases) {
        std::string summary = "x\n";
        // A line starting with Number of gets a fixed prefix plus the rest of the line, with the
        // word errors and the character after it removed. For example, record level errors\t: 3
        // becomes record level : 3. Other lines add nothing, and the text already in the summary
        // is kept.
        AppendValidationSummary(c.line, summary);
        EXPECT_EQ(summary, "x\n" + c.added) << c.line;
    }
}

}  // namespace

}  // namespace service_test
