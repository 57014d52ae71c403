#include "dblib/dbupdate.h"

#include <fstream>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/iniconfig.h"
#include "baselib/progress.h"
#include "baselib/textformat.h"
#include "dblib/dbbackup.h"
#include "dblib/dblog.h"
#include "dblib/ibdatabase.h"
#include "dblib/maintenanceprompter.h"

using dblib_detail::Log;
using dblib_detail::kError;
using dblib_detail::kInfo;

namespace {


std::wstring ConfigFolder(const VUpdateDBRequest& request)
{
    return request.configFolder.empty() ? VAppFolders::Instance().GetConfigFolder().GetPath() : request.configFolder;
}

std::wstring SqlFolder(const VUpdateDBRequest& request)
{
    return request.sqlFolder.empty() ? VAppFolders::Instance().GetSqlFolder().GetPath() : request.sqlFolder;
}

// The schema version as the transaction of a script sees it.
int ReadVersionIn(VIBDatabase& db, VIBTransaction& tr)
{
    VIBDataHandlerParameter rows;
    db.ExecuteStatementW(tr, L"select max(version) from srv_version;", rows);
    return rows.GetRowCount() == 1 ? static_cast<int>(rows.GetField(0, 0).GetInteger()) : 0;
}

// The text of a failure in a script: the server's when the server reported
// one, else the failure's own.
std::wstring FailureText(const VIBDatabase& db, const std::exception& e)
{
    const VIBStatus* status = db.GetStatusVector();
    if (status[0] == 1 && status[1] != 0)
        return db.GetErrorTextW();
    if (const auto* v = dynamic_cast<const VException*>(&e))
        return v->Format();
    return StringToWString(e.what());
}

bool BackUpBeforeUpdate(VUpdateDBRequest& request, VMaintenancePrompter& prompter)
{
    if (!prompter.AskYesNo(L"Начать резервное копирование БД?",
                           L"Резервное копирование БД может занять длительное время.\n\nНачать резервное "
                           L"копирование БД?",
                           false))
        return false;
    const std::wstring folder = ReadBackupFolder(ConfigFolder(request));
    if (RunDatabaseBackup(prompter, *request.db, folder))
        return true;
    if (prompter.AskYesNo(L"Ошибка резервного копирования БД",
                          L"Резервное копирование БД не выполнено.\nВсе равно обновить БД?", true)) {
        Log(kInfo, L"Резервное копирование не выполнено.");
        return true;
    }
    Log(kInfo, L"Резервное копирование не выполнено, БД не обновлена.");
    return false;
}

}  // namespace

std::wstring ReadBackupFolder(const std::wstring& configFolder)
{
    const VIniConfig config(VFileName(configFolder, L".dbedit").GetPath());
    std::wstring folder;
    if (config.TryGetString(L"Backup_directory", &folder, std::wstring()))
        return folder;
    return VAppFolders::Instance().GetBackupFolder().GetPath();
}

bool ConfirmDatabaseUpdate(VUpdateDBRequest& request, VMaintenancePrompter& prompter)
{
    VIniConfig settings(VFileName(ConfigFolder(request), L".update_dialog").GetPath());
    settings.SetBool(L"checkChecked", request.checkBeforeUpdate);
    settings.SetBool(L"backupChecked", request.backupBeforeUpdate);
    if (!settings.Save())
        Log(kError, L"Не удалось сохранить настройки " + settings.GetPath());
    if (!request.checkBeforeUpdate)
        return true;
    if (!prompter.AskYesNo(L"Начать проверку БД?", L"Проверка БД займет длительное время.\n\nНачать проверку БД?",
                           false))
        return false;
    if (CheckDatabase(prompter, *request.db, true)) {
        request.checkPassed = true;
        return true;
    }
    prompter.ShowMessage(L"Найдены ошибки БД",
                         L"Перед обновлением БД необходимо исправить ошибки с помощью редактора БД.",
                         VPromptIcon::Warning);
    return false;
}

bool UpdateDatabaseStructure(VUpdateDBRequest& request, VMaintenancePrompter& prompter)
{
    if (!request.db)
        throw MakeNullPointerError(__FILE__, __LINE__);
    VIBDatabase& db = *request.db;
    const int from = request.version;
    if (request.backupBeforeUpdate && !BackUpBeforeUpdate(request, prompter))
        return false;

    const std::unique_ptr<VProgressInterface> progress =
        prompter.CreateProgress(1, FormatText(L"Обновление базы %1% -> %2%", {from, kRequiredSchemaVersion}), false);
    progress->SetRange(0, kRequiredSchemaVersion - from);
    progress->SetPosition(0, 0);

    const std::wstring sqlFolder = SqlFolder(request);
    for (int version = from + 1; version <= kRequiredSchemaVersion; ++version) {
        VIBTransaction tr;
        db.StartTransaction(tr);
        const std::wstring path = VFileName(sqlFolder, FormatText(L"alter_%1%.sql", {version})).GetPath();
        const std::wstring step = L"Обновление до версии " + std::to_wstring(version);
        progress->SetText(0, step);
        Log(kInfo, step);

        const std::string narrowPath = WStringToString(path);
        if (!std::ifstream(narrowPath, std::ios::binary)) {
            db.RollbackAfterFailure(tr);
            prompter.ShowMessage(L"Ошибка", L"Отсутствует файл\n" + path, VPromptIcon::Error);
            return false;
        }
        try {
            db.ExecuteScriptFile(tr, narrowPath.c_str(), true);
            const int reached = ReadVersionIn(db, tr);
            if (reached != version)
                throw MakeRuntimeError(
                    WStringToString(FormatText(L"Сценарий не установил версию БД %1% (версия после него: %2%).",
                                               {version, reached})),
                    __FILE__, __LINE__);
            db.CommitTransaction(tr);
        } catch (const std::exception& e) {
            const std::wstring text = path + L"\n\n" + FailureText(db, e);
            db.RollbackAfterFailure(tr);
            Log(kError, text);
            prompter.ShowMessage(L"Ошибка", text, VPromptIcon::Error);
            return false;
        }
        progress->Step(0);
        progress->Update();
        Log(kInfo, L"Обновление завершено");
    }
    if (request.checkPassed)
        RecordDatabaseCheck(prompter, db);
    Log(kInfo,
        FormatText(L"Структура БД успешно обновлена с версии %1% до версии %2%.", {from, kRequiredSchemaVersion}));
    return true;
}
