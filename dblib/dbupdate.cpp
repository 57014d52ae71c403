/*
 * Carries out the schema update the update dialog asks for. ReadUpdateChoices fills the check and
 * backup choices from .update_dialog. ConfirmDatabaseUpdate saves them back, runs the optional
 * check and sets checkPassed. UpdateDatabaseStructure then runs the optional backup and the script
 * loop, through the request's runner or on this thread, and turns the outcome into log records and
 * messages. RunUpdateScripts reports how it ended instead of throwing, so a runner on another
 * thread can hand the outcome back.
 */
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
    // An empty configFolder means the application's configuration folder.
    return request.configFolder.empty() ? VAppFolders::Instance().GetConfigFolder().GetPath() : request.configFolder;
}

std::wstring UpdateDialogPath(const VUpdateDBRequest& request)
{
    return VFileName(ConfigFolder(request), L".update_dialog").GetPath();
}

std::wstring SqlFolder(const VUpdateDBRequest& request)
{
    return request.sqlFolder.empty() ? VAppFolders::Instance().GetSqlFolder().GetPath() : request.sqlFolder;
}

// The schema version as the transaction of a script sees it.
int ReadVersionIn(VIBDatabase& db, VIBTransaction& tr)
{
    VIBDataHandlerParameter rows;
    // Read in the script's own transaction, so it sees the version the script wrote before the
    // commit.
    db.ExecuteStatementW(tr, L"select max(version) from srv_version;", rows);
    return rows.GetRowCount() == 1 ? static_cast<int>(rows.GetField(0, 0).GetInteger()) : 0;
}

// The text of a failure in a script: the server's when the server reported
// one, else the failure's own.
std::wstring FailureText(const VIBDatabase& db, const std::exception& e)
{
    const VIBStatus* status = db.GetStatusVector();
    // A first element 1 with a non-zero code marks a server error in the status vector; otherwise
    // the failure came from this code, such as the version mismatch, and its own text is used.
    if (status[0] == 1 && status[1] != 0)
        return db.GetErrorTextW();
    return GetFailureText(e);
}

bool BackUpBeforeUpdate(VUpdateDBRequest& request, VMaintenancePrompter& prompter)
{
    // Declining the backup returns false, so the whole update does not run.
    if (!prompter.AskYesNo(L"Начать резервное копирование БД?",
                           L"Резервное копирование БД может занять длительное время.\n\nНачать резервное "
                           L"копирование БД?",
                           false))
        return false;
    const std::wstring folder = ReadBackupFolder(ConfigFolder(request));
    if (RunDatabaseBackup(prompter, *request.db, folder))
        return true;
    // After a failed backup the operator may still update; either answer is logged.
    if (prompter.AskYesNo(L"Ошибка резервного копирования БД",
                          L"Резервное копирование БД не выполнено.\nВсе равно обновить БД?", true)) {
        Log(kInfo, L"Резервное копирование не выполнено.");
        return true;
    }
    Log(kInfo, L"Резервное копирование не выполнено, БД не обновлена.");
    return false;
}

// The loop on this thread under the prompter's progress window, which is
// closed before any message of the outcome.
VUpdateScriptsOutcome RunScriptsHere(VMaintenancePrompter& prompter, const std::wstring& title,
                                     const VUpdateScriptsLoop& loop)
{
    const std::unique_ptr<VProgressInterface> progress = prompter.CreateProgress(1, title, false);
    // The flag is never set, so a loop run here cannot be stopped.
    const std::atomic<bool> never{false};
    return loop(*progress, never);
}

}  // namespace

std::wstring ReadBackupFolder(const std::wstring& configFolder)
{
    const VIniConfig config(VFileName(configFolder, L".dbedit").GetPath());
    std::wstring folder;
    // When the key is absent the application's backup folder is used.
    if (config.TryGetString(L"Backup_directory", &folder, std::wstring()))
        return folder;
    return VAppFolders::Instance().GetBackupFolder().GetPath();
}

void ReadUpdateChoices(VUpdateDBRequest& request)
{
    const VIniConfig settings(UpdateDialogPath(request));
    settings.TryGetBool(L"checkChecked", &request.checkBeforeUpdate, false);
    settings.TryGetBool(L"backupChecked", &request.backupBeforeUpdate, false);
}

bool ConfirmDatabaseUpdate(VUpdateDBRequest& request, VMaintenancePrompter& prompter)
{
    VIniConfig settings(UpdateDialogPath(request));
    // The choices are saved before any question, so they are remembered even when the operator
    // then declines; a failed save is only logged.
    settings.SetBool(L"checkChecked", request.checkBeforeUpdate);
    settings.SetBool(L"backupChecked", request.backupBeforeUpdate);
    if (!settings.Save())
        Log(kError, L"Не удалось сохранить настройки " + settings.GetPath());
    if (!request.checkBeforeUpdate)
        return true;
    if (!prompter.AskYesNo(L"Начать проверку БД?", L"Проверка БД займет длительное время.\n\nНачать проверку БД?",
                           false))
        return false;
    // Only a passing check sets checkPassed, which UpdateDatabaseStructure uses to record the
    // check after a full update.
    if (CheckDatabase(prompter, *request.db, true)) {
        request.checkPassed = true;
        return true;
    }
    // Errors found stop the update until the base is repaired.
    prompter.ShowMessage(L"Найдены ошибки БД",
                         L"Перед обновлением БД необходимо исправить ошибки с помощью редактора БД.",
                         VPromptIcon::Warning);
    return false;
}

VUpdateScriptsOutcome RunUpdateScripts(VIBDatabase& db, int from, const std::wstring& sqlFolder,
                                       VProgressInterface& progress, const std::atomic<bool>& stop)
{
    VUpdateScriptsOutcome outcome;
    outcome.reachedVersion = from;
    // One step per script: from 1393 gives a range of 3 and runs alter_1394.sql to alter_1396.sql.
    // With from already at the required version, no script runs and the outcome is Done at from.
    progress.SetRange(0, kRequiredSchemaVersion - from);
    progress.SetPosition(0, 0);
    for (int version = from + 1; version <= kRequiredSchemaVersion; ++version) {
        // The flag is read only between scripts; a running script is interrupted by cancelling its
        // statement instead.
        if (stop) {
            outcome.end = VUpdateScriptsOutcome::End::Stopped;
            return outcome;
        }
        const std::wstring path = VFileName(sqlFolder, FormatText(L"alter_%1%.sql", {version})).GetPath();
        const std::wstring step = L"Обновление до версии " + std::to_wstring(version);
        progress.SetText(0, step);
        Log(kInfo, step);

        const std::string narrowPath = WStringToString(path);
        // A missing file is found before any transaction starts, so nothing needs rolling back.
        if (!std::ifstream(narrowPath, std::ios::binary)) {
            outcome.end = VUpdateScriptsOutcome::End::MissingScript;
            outcome.path = path;
            return outcome;
        }
        VIBTransaction tr;
        try {
            db.StartTransaction(tr);
            db.ExecuteScriptFile(tr, narrowPath.c_str(), true);
            const int reached = ReadVersionIn(db, tr);
            // A script that did not record its own version fails here and is rolled back like a
            // script with a failing statement.
            if (reached != version)
                throw MakeRuntimeError(
                    WStringToString(FormatText(L"Сценарий не установил версию БД %1% (версия после него: %2%).",
                                               {version, reached})),
                    __FILE__, __LINE__);
            db.CommitTransaction(tr);
        } catch (const std::exception& e) {
            // Both are taken before the rollback, so they describe the script's failure rather
            // than anything the rollback does.
            const bool cancelled = db.WasCancelled();
            const std::wstring failure = FailureText(db, e);
            // Once stopping, the rollback must not be cancelled in turn.
            if (stop)
                db.SetCancelEnabled(false);
            db.RollbackAfterFailure(tr);
            // Once asked to stop, a script that ended in an error is taken
            // as stopped: the cancel may reach the engine as another error
            // than a cancel (depending on the call it interrupts), and the
            // base stands at a whole script either way. An error that was
            // not the cancel is still logged.
            if (stop) {
                if (!cancelled)
                    Log(kError, failure);
                outcome.end = VUpdateScriptsOutcome::End::Stopped;
                return outcome;
            }
            outcome.end = VUpdateScriptsOutcome::End::Failed;
            outcome.path = path;
            outcome.failure = failure;
            return outcome;
        }
        // reachedVersion advances only after a commit, so Stopped and Failed report the last
        // committed version.
        outcome.reachedVersion = version;
        progress.Step(0);
        progress.Update();
        Log(kInfo, L"Обновление завершено");
    }
    return outcome;
}

bool UpdateDatabaseStructure(VUpdateDBRequest& request, VMaintenancePrompter& prompter)
{
    if (!request.db)
        throw MakeNullPointerError(__FILE__, __LINE__);
    VIBDatabase& db = *request.db;
    const int from = request.version;
    if (request.backupBeforeUpdate && !BackUpBeforeUpdate(request, prompter))
        return false;

    const std::wstring title = FormatText(L"Обновление базы %1% -> %2%", {from, kRequiredSchemaVersion});
    const std::wstring sqlFolder = SqlFolder(request);
    // db is captured by reference, while from and sqlFolder are copied; request.db holds the
    // connection for this whole call, and the runner returns its outcome before the call goes on.
    const VUpdateScriptsLoop loop = [&db, from, sqlFolder](VProgressInterface& progress,
                                                           const std::atomic<bool>& stop) {
        return RunUpdateScripts(db, from, sqlFolder, progress, stop);
    };
    const VUpdateScriptsOutcome outcome =
        request.runScripts ? request.runScripts(db, title, loop) : RunScriptsHere(prompter, title, loop);

    switch (outcome.end) {
    case VUpdateScriptsOutcome::End::Done:
        break;
    case VUpdateScriptsOutcome::End::Stopped:
        Log(kInfo, L"Обновление БД прервано, версия БД: " + std::to_wstring(outcome.reachedVersion));
        return false;
    case VUpdateScriptsOutcome::End::MissingScript:
        prompter.ShowMessage(L"Ошибка", L"Отсутствует файл\n" + outcome.path, VPromptIcon::Error);
        return false;
    case VUpdateScriptsOutcome::End::Failed: {
        const std::wstring text = outcome.path + L"\n\n" + outcome.failure;
        Log(kError, text);
        prompter.ShowMessage(L"Ошибка", text, VPromptIcon::Error);
        return false;
    }
    }
    // Recorded only after a full update, so a check run before an update that fails or stops
    // leaves no record.
    if (request.checkPassed)
        RecordDatabaseCheck(prompter, db);
    Log(kInfo,
        FormatText(L"Структура БД успешно обновлена с версии %1% до версии %2%.", {from, kRequiredSchemaVersion}));
    return true;
}
