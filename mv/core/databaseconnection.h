#pragma once

// The main window's one connection to a database: made at start to the
// current base of the program settings, made again when the operator opens
// another base ("Подключить БД"), and followed after every success by the
// questions that keep a base healthy: an update of an older structure, a
// backup after the backup interval, a check after the check interval.
//
// Every box and question goes through the operator seam. What the program's
// windows add (the structure-version check with its boxes, the update dialog,
// the base dialog) comes in as functions, so the decisions run and are tested
// without a display.
//
// Errors: a failed connection is logged and answered false; the program goes
// on without a base. The maintenance procedures report their own failures to
// the operator; a base on another computer, which they cannot back up or
// check, makes them throw, and the caller reports that like any error of its
// handler.
//
// Threads: the window's thread only. No worker uses the connection while
// these steps run (the command is disabled during a ride).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dblib/dbupdate.h"

class VBaseListEntry;
class VFileName;
class VIBDatabase;
class VMaintenancePrompter;
struct VMvConfig;

// The address that the texts about Firebird 2.1 send the operator to.
inline constexpr const wchar_t* kFirebirdMigrationAddress = L"https://mirval.example.org/firebird3";

// "Поддержка Firebird 2.1 скоро будет прекращена. ..." up to the address.
std::wstring MakeFirebird21Warning();
// "Обновление БД возможно только в Firebird 3! ..." up to the address.
std::wstring MakeFirebird21UpdateRefusal();
// The caption of both.
inline constexpr const wchar_t* kFirebird21Caption = L"Прекращение поддержки Firebird 2.1";

// Why a connection failed when no base is current (no base list yet, or a
// current entry without a database).
inline constexpr const wchar_t* kNoBaseChosenText = L"текущая база не выбрана";

// "Мирвал [" + the base's name + "]".
std::wstring MakeMainWindowTitle(const std::wstring& baseName);

// What the connection needs of the program's windows and of the servers.
struct VDatabaseSeams {
    // The generation of the Firebird server on a host: 0 when none answers,
    // 1 another version, 2 Firebird 2.1, 3 Firebird 3. Empty: the server's
    // service manager is asked.
    std::function<int(const std::string& host)> serverGeneration;
    // Whether the structure of the connected base is to be updated (a version
    // from 1000 below the one the program needs); for a base the program
    // cannot use at all it shows its own message and answers false.
    // Required.
    std::function<bool(VIBDatabase& db)> needsUpgrade;
    // The update dialog, shown while the connection is closed, for a base of
    // the given structure version: the operator's choices when the update is
    // to run, nothing when the operator declined. Empty: declined.
    std::function<std::optional<VUpdateDBRequest>(const std::shared_ptr<VIBDatabase>& db, int version)>
        updateDialog;
};

class VDatabaseConnection {
public:
    // configFolder: where ".dbedit" names the backup folder. Throws a null
    // pointer error without a connection or without needsUpgrade.
    VDatabaseConnection(std::shared_ptr<VIBDatabase> db, VMaintenancePrompter& prompter, VDatabaseSeams seams,
                        std::wstring configFolder);

    const std::shared_ptr<VIBDatabase>& GetDatabase() const { return db_; }

    // At start, to the current base: the Firebird 2.1 warning when its server
    // is one, the connection, then the maintenance. When it fails, the error
    // record "Не удалось подключиться к текущей базе: " and the reason; false.
    bool ConnectAtStart(const std::shared_ptr<VBaseListEntry>& entry);

    // "Подключить БД". chooseBase shows the base dialog and answers whether
    // the operator opened a base; when not, nothing changes and the answer is
    // false. Otherwise the current base is read again from the base list
    // file into the settings, setTitle gets the new title, the connection is
    // closed and made to the new current base (with the warning, the error
    // record "Не удалось подключиться к базе: " or the maintenance, as at
    // start); true.
    bool ConnectChosen(const std::function<bool()>& chooseBase, VMvConfig& config, const VFileName& baseList,
                       const std::function<void(const std::wstring&)>& setTitle);

    // After a successful connection to the entry's base: the structure, then
    // the backup, then the check.
    void CheckDatabaseMaintenance(const std::shared_ptr<VBaseListEntry>& entry);

private:
    int ServerGeneration(const std::string& host) const;
    void WarnOfFirebird21(const VBaseListEntry& entry);
    bool Connect(const std::shared_ptr<VBaseListEntry>& entry, const wchar_t* failure);
    // False when the check is to end here.
    bool CheckStructure(const std::shared_ptr<VBaseListEntry>& entry);
    void OfferBackup(const VBaseListEntry& entry);
    void OfferCheck(const std::shared_ptr<VBaseListEntry>& entry);

    std::shared_ptr<VIBDatabase> db_;
    VMaintenancePrompter& prompter_;
    VDatabaseSeams seams_;
    std::wstring configFolder_;
};
