/*
 * Manages the window's single database connection and the maintenance questions that follow each
 * successful connection. ConnectAtStart and ConnectChosen both warn about Firebird 2.1 servers,
 * connect through Connect, which logs failures, and then run CheckDatabaseMaintenance. That goes
 * in a fixed order: structure update, backup offer, check offer; a refused structure step stops
 * the rest. Servers are classed through an optional seam or the service manager, and the upgrade
 * test and update dialog come in as seams. Several steps close and reopen the same connection
 * object, so later steps see the reconnected base.
 */
#include "mv/core/databaseconnection.h"

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "calclib/acquisition/mvconfig.h"
#include "dblib/baselist.h"
#include "dblib/dbbackup.h"
#include "dblib/dbfunc.h"
#include "dblib/ibservice.h"
#include "dblib/maintenanceprompter.h"

namespace {

// The generation value ServerGeneration answers for a Firebird 2.1 server.
constexpr int kFirebird21 = 2;

void LogText(const std::wstring& text, int level) { VLog::Instance().Write(VLogRecord(text, level)); }

}  // namespace

std::wstring MakeFirebird21Warning()
{
    return std::wstring(L"Поддержка Firebird 2.1 скоро будет прекращена.\n\n"
                        L"В следующей версии подключение к БД Firebird 2.1 будет невозможно.\n"
                        L"Все используемые БД необходимо конвертировать в формат Firebird 3\n"
                        L"в соответствии с инструкцией, опубликованной на сайте ") +
           kFirebirdMigrationAddress;
}

std::wstring MakeFirebird21UpdateRefusal()
{
    return std::wstring(L"Обновление БД возможно только в Firebird 3!\n\n"
                        L"Поддержка Firebird 2.1 скоро будет прекращена.\n"
                        L"Все используемые БД необходимо конвертировать в формат Firebird 3\n"
                        L"в соответствии с инструкцией, опубликованной на сайте ") +
           kFirebirdMigrationAddress;
}

std::wstring MakeMainWindowTitle(const std::wstring& baseName) { return L"Мирвал [" + baseName + L"]"; }

VDatabaseConnection::VDatabaseConnection(std::shared_ptr<VIBDatabase> db, VMaintenancePrompter& prompter,
                                         VDatabaseSeams seams, std::wstring configFolder)
    : db_(std::move(db)), prompter_(prompter), seams_(std::move(seams)), configFolder_(std::move(configFolder))
{
    // needsUpgrade is required because CheckStructure calls it without a check; serverGeneration
    // and updateDialog may stay empty.
    if (!db_ || !seams_.needsUpgrade)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

int VDatabaseConnection::ServerGeneration(const std::string& host) const
{
    // The seam, when set, replaces the service-manager query entirely.
    if (seams_.serverGeneration)
        return seams_.serverGeneration(host);
    return GetFirebirdServerGenerationFromVersion(GetFirebirdServerVersion(host));
}

void VDatabaseConnection::WarnOfFirebird21(const VBaseListEntry& entry)
{
    // Only generation 2 warns; a server that does not answer (0) or any other generation passes
    // silently.
    if (ServerGeneration(WStringToString(entry.server)) == kFirebird21)
        prompter_.ShowMessage(kFirebird21Caption, MakeFirebird21Warning(), VPromptIcon::Warning);
}

bool VDatabaseConnection::Connect(const std::shared_ptr<VBaseListEntry>& entry, const wchar_t* failure)
{
    if (ConnectDatabase(db_, entry))
        return true;
    // Without a base the engine is never asked, and its last status would
    // read as a success.
    const bool named = entry && !entry->database.empty();
    // Example: a null entry logs the failure prefix followed by kNoBaseChosenText instead of the
    // engine's error text.
    LogText(failure + (named ? db_->GetErrorTextW() : std::wstring(kNoBaseChosenText)), VLOG_ERROR);
    return false;
}

bool VDatabaseConnection::ConnectAtStart(const std::shared_ptr<VBaseListEntry>& entry)
{
    if (entry)
        WarnOfFirebird21(*entry);
    // Maintenance runs only after the connection succeeded.
    if (!Connect(entry, L"Не удалось подключиться к текущей базе: "))
        return false;
    CheckDatabaseMaintenance(entry);
    return true;
}

bool VDatabaseConnection::ConnectChosen(const std::function<bool()>& chooseBase, VMvConfig& config,
                                        const VFileName& baseList,
                                        const std::function<void(const std::wstring&)>& setTitle)
{
    if (!chooseBase())
        return false;
    // The entry is read back from the base list file rather than taken from the dialog, so
    // config.currentDatabase decides which base is connected.
    config.LoadDatabases(baseList);
    const std::shared_ptr<VBaseListEntry> entry = config.currentDatabase;
    // A null entry gives an empty name, so the title still changes.
    if (setTitle)
        setTitle(MakeMainWindowTitle(entry ? entry->name : std::wstring()));
    if (db_->IsConnected())
        db_->Disconnect();
    if (entry)
        WarnOfFirebird21(*entry);
    if (Connect(entry, L"Не удалось подключиться к базе: "))
        CheckDatabaseMaintenance(entry);
    // True even when the connection failed, since the operator did open a base.
    return true;
}

void VDatabaseConnection::CheckDatabaseMaintenance(const std::shared_ptr<VBaseListEntry>& entry)
{
    // Guards a call with no entry or after a failed connection.
    if (!entry || !db_->IsConnected())
        return;
    if (!CheckStructure(entry))
        return;
    OfferBackup(*entry);
    OfferCheck(entry);
}

bool VDatabaseConnection::CheckStructure(const std::shared_ptr<VBaseListEntry>& entry)
{
    if (!seams_.needsUpgrade(*db_))
        return true;
    // Uses the host the connection actually reached, not the server name in the list entry.
    if (ServerGeneration(db_->GetEffectiveHost()) == kFirebird21) {
        prompter_.ShowMessage(kFirebird21Caption, MakeFirebird21UpdateRefusal(), VPromptIcon::Warning);
        return false;
    }
    // The dialog is made for the version the base has now; the update runs
    // over a connection of its own, so this one is closed meanwhile.
    const int version = GetSchemaVersion(*db_);
    db_->Disconnect();
    std::optional<VUpdateDBRequest> request;
    if (seams_.updateDialog)
        request = seams_.updateDialog(db_, version);
    // Without the connection the update could not run and no later step
    // could ask the base anything.
    if (!Connect(entry, L"Не удалось подключиться к базе: "))
        return false;
    bool updated = false;
    // The update runs only when the dialog returned a request, and it is given the reopened
    // connection.
    if (request) {
        request->db = db_;
        updated = UpdateDatabaseStructure(*request, prompter_);
    }
    // A declined dialog and a failed update both end in the outdated-version warning; true is
    // still returned, so the backup and check offers follow.
    if (updated)
        prompter_.ShowMessage(L"Внимание", L"Структура БД успешно обновлена", VPromptIcon::Information);
    else
        prompter_.ShowMessage(L"Внимание", L"Вы используете устаревшую версию базы данных.", VPromptIcon::Warning);
    return true;
}

void VDatabaseConnection::OfferBackup(const VBaseListEntry& entry)
{
    // Whether a backup is due is decided from the entry's backup interval in days.
    if (!IsBackupDue(*db_, entry.backupDays))
        return;
    const std::wstring text = L"Выполнить резервное копирование?\nВремя с последнего резервного копирования (" +
                              std::to_wstring(GetDaysSinceBackup(*db_)) + L" дней)";
    if (!prompter_.AskYesNo(L"Рекомендуется резервное копирование", text, false))
        return;
    // The backup folder is read from the configuration folder given at construction.
    RunDatabaseBackup(prompter_, *db_, ReadBackupFolder(configFolder_));
}

void VDatabaseConnection::OfferCheck(const std::shared_ptr<VBaseListEntry>& entry)
{
    if (!IsCheckDue(*db_, entry->checkDays))
        return;
    const int days = GetDaysSinceCheck(*db_);
    // A negative day count means no check was ever recorded, which gets its own text.
    const std::wstring text = days < 0 ? std::wstring(L"Выполнить проверку БД?\nБД ни разу не проверялась.")
                                       : L"Выполнить проверку БД?\nВремя с последней проверки БД: " +
                                             std::to_wstring(days) + L" дней";
    if (!prompter_.AskYesNo(L"Рекомендуется проверка БД", text, false))
        return;
    // A second confirmation precedes the check because the base cannot be used while it runs.
    if (!prompter_.AskYesNo(L"Начать проверку БД?",
                            L"Исправление БД займет длительное время.\nВо время исправления работа с БД будет "
                            L"невозможна!\n\nНачать проверку БД?",
                            true))
        return;
    // The check takes the base offline, which its own attachment would
    // prevent.
    db_->Disconnect();
    CheckDatabase(prompter_, *db_, false);
    // The check is recorded only once the reconnection succeeds; a failed reconnection is logged
    // by Connect and the check goes unrecorded.
    if (Connect(entry, L"Не удалось подключиться к базе: "))
        RecordDatabaseCheck(prompter_, *db_);
}
