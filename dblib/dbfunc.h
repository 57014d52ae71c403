#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dblib/dblib.h"

class VBaseListEntry;

// Questions about a base as a whole: schema version (GetSchemaVersion in
// dblib.h), last backup and check, identifier, one-column queries, and
// whether a known base is the one with an identifier or holds a way.
//
// Errors: as in dblib.h, a failure of the client throws, unless a function
// below says otherwise.

// The program's own database account.
inline constexpr const char* kBuiltInUser = "ZALVIR";
inline constexpr const char* kBuiltInPassword = "KRAU7";

// Connects the database to the entry's server and database path with the
// program's account; true when it is connected. Both pointers are taken by
// value. A failure of the client is logged at level error with its reason
// and answered false, never thrown, as is a null pointer.
bool ConnectDatabase(std::shared_ptr<VIBDatabase> db, std::shared_ptr<VBaseListEntry> entry);

// Schema versions from which a base records backups (594), records them as
// rows of srv_backup (606), and records checks (769).
inline constexpr int kSchemaWithBackups = 594;
inline constexpr int kSchemaWithBackupTable = 606;
inline constexpr int kSchemaWithChecks = 769;
// A period that means "never".
inline constexpr int kNeverDays = 2147483647;

int GetDaysSinceBackup(VIBDatabase& db);
// -1 when the schema records no checks or no check was recorded.
int GetDaysSinceCheck(VIBDatabase& db);
bool IsBackupDue(VIBDatabase& db, int backupDays);
bool IsCheckDue(VIBDatabase& db, int checkDays);
// Empty when the database is not connected or has no identifier.
std::wstring GetDatabaseId(VIBDatabase& db);
// Appends the only column of every row of the query to values; the query
// must give exactly one column. Values from outside go in parameters.
void QueryValues(std::shared_ptr<VIBDatabase> db, VIBTransaction& tr, const std::wstring& sql,
                 std::vector<std::wstring>& values, const VIBParameters& parameters = VIBParameters());

// Opens the base with the program's account and compares its identifier
// (letter case matters). False (logged) when the entry names no base; a
// failure to connect or to read the identifier throws.
bool IsBaseWithId(const VBaseListEntry& base, const std::wstring& id);

// A route section as the way look-up needs it: direction and way codes, the
// kilometres of its start and end, and its description for the log.
// Never throws: every failure (of the client, the query, the transaction) is
// caught and logged at level error ("Ошибка чтения направления-пути ..."),
// and gives false. So false means "not in the base" or "could not read": the
// log tells which.
bool HasRouteSection(VIBDatabase& db, const std::wstring& directionCode, const std::wstring& wayCode,
                     int32_t startKm, int32_t endKm, const std::wstring& description);
// Opens the base with the program's account and asks HasRouteSection. False
// (logged) also when the entry names no base; a failure to connect throws.
bool IsRouteSectionInBase(const VBaseListEntry& base, const std::wstring& directionCode,
                          const std::wstring& wayCode, int32_t startKm, int32_t endKm,
                          const std::wstring& description);
