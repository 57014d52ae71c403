#pragma once

// Backup and check of a base on the local computer through the service
// manager, with the server administrator's account, and the records of both
// in the base. The operator is reached through a VMaintenancePrompter.
//
// A base on another computer is refused with std::runtime_error before the
// operator is asked anything; service failures are reported to the operator
// (an error record and a message "Ошибка") and give false.

#include <string>

#include "baselib/vtime.h"
#include "dblib/ibdatabase.h"

class VMaintenancePrompter;

// The server administrator's account of the service manager.
inline constexpr const char* kServiceAdminUser = "SYSDBA";
inline constexpr const char* kServiceAdminPassword = "plumbgate";

// Whether a base on this host may be backed up: the embedded engine (empty
// host), or a host that names the local server, with a port or a path too
// ("localhost" counts as "127.0.0.1").
bool IsLocalBackupHost(const std::string& host);
// Whether a base on this host may be checked: the embedded engine or exactly
// the local address.
bool IsLocalCheckHost(const std::string& host);

// The proposed backup file name: "track[1396_2024-03-05].fbk" for
// ".../track.fdb" of schema 1396 on 5 March 2024.
std::wstring MakeBackupFileName(const std::string& databasePath, int schemaVersion, const VTime& date);

// Asks the operator for a backup file in folder (the proposed name given),
// backs the base up into it and records the backup in the base. True when
// the file was written, also when recording it failed; false when the
// operator cancelled (the server is not contacted) or the backup failed.
// The server writes the file under the chosen name with ".tmp" added, which
// replaces the chosen file only once the backup is whole; a failed backup
// leaves no file of its own, and an earlier file of the chosen name as it
// was.
bool RunDatabaseBackup(VMaintenancePrompter& prompter, VIBDatabase& db, const std::wstring& folder,
                       const VTime& today = VTime());

// Validates the base and shows the result; true when no error was found.
// Unless online, the base is taken offline for the check and brought back.
bool CheckDatabase(VMaintenancePrompter& prompter, VIBDatabase& db, bool online);

// Sets the check date of the base to today (schemas that record checks),
// once the administrator's access to the service manager is confirmed.
void RecordDatabaseCheck(VMaintenancePrompter& prompter, VIBDatabase& db);
