#include "dblib/dbbackup.h"

#include <filesystem>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/progress.h"
#include "baselib/textformat.h"
#include "dblib/dbfunc.h"
#include "dblib/ibservice.h"
#include "dblib/maintenanceprompter.h"

namespace {

constexpr const char* kLocalAddress = "127.0.0.1";

std::string EffectiveHost(const std::string& host) { return host == "localhost" ? kLocalAddress : host; }

// Reports a failure of a procedure step to the operator; what is neither a
// VException nor a std::exception passes on.
template <typename Step>
bool RunReported(VMaintenancePrompter& prompter, Step step)
{
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        ReportMaintenanceError(prompter, e);
        return false;
    }
}

// Removes a file the backup left under its temporary name; a folder or
// anything else there is not the backup's and stays.
void RemovePartialBackup(const std::string& temp) noexcept
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(temp, ec)))
        std::filesystem::remove(temp, ec);
}

// The server writes beside the chosen file under a temporary name, which is
// renamed over the chosen one only once the backup is whole: a backup that
// fails (a full disk, a folder gone) never leaves a broken file under a name
// that may hold an earlier good backup.
void BackUpThroughTemporaryName(VIBService& service, const VIBDatabase& db, const std::wstring& chosen,
                                VProgressInterface* progress)
{
    const std::string target = WStringToString(chosen);
    const std::string temp = target + ".tmp";
    RemovePartialBackup(temp);
    try {
        BackupDatabase(service, db.GetDatabasePath(), temp, progress);
        std::error_code ec;
        std::filesystem::rename(temp, target, ec);
        if (ec)
            throw MakeRuntimeError(WStringToString(L"Не удалось переименовать файл резервной копии: ") + temp +
                                       " (" + ec.message() + ")",
                                   __FILE__, __LINE__);
    } catch (...) {
        RemovePartialBackup(temp);
        throw;
    }
}

void RecordBackup(VIBDatabase& db, const std::wstring& backupPath)
{
    VIBTransactionGuard tr(db);
    const int version = GetSchemaVersion(db);
    if (version >= kSchemaWithBackupTable) {
        // The path is the operator's choice: bound, never pasted into SQL.
        VIBParameters parameters;
        parameters.AddString(backupPath);
        VIBDataHandlerParameter none;
        db.ExecuteStatementW(tr.Get(), L"insert into srv_backup (FILENAME) values (?);", none, parameters);
    } else if (version >= kSchemaWithBackups) {
        db.ExecuteImmediate(tr.Get(), "update srv_version set last_backup = current_date "
                                      "where version=(select max(version) from srv_version);");
    }
    tr.Commit();
}

}  // namespace

bool IsLocalBackupHost(const std::string& host)
{
    const std::string effective = EffectiveHost(host);
    return effective.empty() || effective.find(kLocalAddress) != std::string::npos ||
           effective.find("localhost") != std::string::npos;
}

bool IsLocalCheckHost(const std::string& host)
{
    const std::string effective = EffectiveHost(host);
    return effective.empty() || effective == kLocalAddress;
}

std::wstring MakeBackupFileName(const std::string& databasePath, int schemaVersion, const VTime& date)
{
    const std::wstring name = StringToWString(std::filesystem::path(databasePath).stem().string());
    return FormatText(L"%s[%d_%s].fbk", {name, schemaVersion, FormatDateIsoW(date)});
}

bool RunDatabaseBackup(VMaintenancePrompter& prompter, VIBDatabase& db, const std::wstring& folder, const VTime& today)
{
    if (!IsLocalBackupHost(db.GetHost()))
        throw MakeRuntimeError(CWStringToString(L"Резервное копирование удаленных баз данных не поддерживается."),
                               __FILE__, __LINE__);
    const std::wstring proposed = MakeBackupFileName(db.GetDatabasePath(), GetSchemaVersion(db), today);
    std::wstring chosen;
    if (!prompter.ChooseSaveFile(L"Резервное копирование", folder, proposed,
                                 L"Файлы Interbase(*.fbk;*.gbk)|*.fbk;*.gbk", chosen))
        return false;

    VIBService service;
    const bool written = RunReported(prompter, [&] {
        const std::unique_ptr<VProgressInterface> progress =
            prompter.CreateProgress(1, L"Резервное копирование БД", false);
        AttachService(service, db.GetEffectiveHost(), kServiceAdminUser, kServiceAdminPassword);
        BackUpThroughTemporaryName(service, db, chosen, progress.get());
    });
    if (!written) {
        try {
            DetachService(service);
        } catch (const std::exception&) {
            // The failure that matters has been reported.
        }
        return false;
    }
    // The file exists whatever becomes of its record.
    RunReported(prompter, [&] { RecordBackup(db, chosen); });
    RunReported(prompter, [&] { DetachService(service); });
    return true;
}

bool CheckDatabase(VMaintenancePrompter& prompter, VIBDatabase& db, bool online)
{
    if (!IsLocalCheckHost(db.GetHost()))
        throw MakeRuntimeError(CWStringToString(L"Проверка удаленных баз данных не поддерживается."), __FILE__,
                               __LINE__);
    std::string summary;
    {
        VIBService service;
        const bool checked = RunReported(prompter, [&] {
            const std::unique_ptr<VProgressInterface> progress = prompter.CreateProgress(1, L"Проверка БД", false);
            AttachService(service, db.GetEffectiveHost(), kServiceAdminUser, kServiceAdminPassword);
            ValidateDatabase(service, db.GetDatabasePath(), summary, online, progress.get());
            DetachService(service);
        });
        if (!checked)
            return false;
    }
    if (!summary.empty()) {
        prompter.ShowMessage(L"Проверка завершена", StringToWString(summary) + L"\nРекомендуется исправить ошибки БД.",
                             VPromptIcon::Information);
        return false;
    }
    prompter.ShowMessage(L"Проверка завершена", L"Ошибок БД не обнаружено.", VPromptIcon::Information);
    return true;
}

void RecordDatabaseCheck(VMaintenancePrompter& prompter, VIBDatabase& db)
{
    VIBService service;
    // The attachment only proves the administrator's access.
    if (!RunReported(prompter, [&] {
            AttachService(service, db.GetEffectiveHost(), kServiceAdminUser, kServiceAdminPassword);
        }))
        return;
    RunReported(prompter, [&] {
        if (GetSchemaVersion(db) < kSchemaWithChecks)
            return;
        VIBTransactionGuard tr(db);
        db.ExecuteImmediate(tr.Get(), "update srv_version set last_check = current_date "
                                      "where version=(select max(version) from srv_version);");
        tr.Commit();
    });
    RunReported(prompter, [&] { DetachService(service); });
}
