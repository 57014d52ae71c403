/*
 * Answers questions about a whole base from its service tables: days since the last backup and
 * check, whether either is due, its identifier, and whether it holds a given direction and way.
 * Each dated question first reads the schema version through GetSchemaVersion to pick a query that
 * schema can answer. It then runs that query in a VIBTransactionGuard committed at the end. The
 * anonymous helpers give a one-row integer read and a private connection with the program's
 * account, which IsBaseWithId and IsRouteSectionInBase open for one question each.
 */
#include "dblib/dbfunc.h"

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "dblib/baselist.h"
#include "dblib/dblog.h"

using dblib_detail::Log;
using dblib_detail::kError;
using dblib_detail::kWarn;
using dblib_detail::kDebug;

namespace {


// The first column of the only row of a query, or nothing.
bool QuerySingleInteger(VIBDatabase& db, VIBTransaction& tr, const wchar_t* sql, int& result)
{
    VIBDataHandlerParameter handler;
    db.ExecuteStatementW(tr, sql, handler);
    // Any row count but one, whether an empty result or several rows, leaves result untouched and
    // returns false.
    if (handler.GetRowCount() != 1)
        return false;
    result = static_cast<int>(handler.GetField(0, 0).GetInteger());
    return true;
}

// A database of its own, connected to the base with the program's account;
// null (and an error record) when the entry names no base.
std::unique_ptr<VIBDatabase> OpenBase(const VBaseListEntry& base)
{
    // Connect is not wrapped here, so a client failure propagates to the caller; only a Connect
    // that returns without a connection gives null.
    auto db = std::make_unique<VIBDatabase>();
    const std::string server = WStringToString(base.server);
    const std::string path = WStringToString(base.database);
    db->Connect(server.c_str(), path.c_str(), kBuiltInUser, kBuiltInPassword, false);
    if (!db->IsConnected()) {
        Log(kError, L"Не удалось открыть базу " + StringToWString(db->GetConnectionString()));
        return nullptr;
    }
    return db;
}

}  // namespace

bool ConnectDatabase(std::shared_ptr<VIBDatabase> db, std::shared_ptr<VBaseListEntry> entry)
{
    // Null pointers answer false before any client call, so this function keeps its promise never
    // to throw.
    if (!db || !entry)
        return false;
    const std::string server = WStringToString(entry->server);
    const std::string path = WStringToString(entry->database);
    // Both exception families are caught and logged, so the result rests only on IsConnected.
    try {
        db->Connect(server.c_str(), path.c_str(), kBuiltInUser, kBuiltInPassword, false);
    } catch (const VException& e) {
        Log(kError, e.Format());
    } catch (const std::exception& e) {
        Log(kError, StringToWString(e.what()));
    }
    return db->IsConnected();
}

int GetDaysSinceBackup(VIBDatabase& db)
{
    const int version = GetSchemaVersion(db);
    // Below kSchemaWithBackups the base records no backups, so 0 is returned; IsBackupDue never
    // calls this for such a base.
    if (version < kSchemaWithBackups)
        return 0;
    VIBTransactionGuard tr(db);
    int days = 0;
    // From kSchemaWithBackupTable the newest srv_backup row (highest id) is used; with no such row
    // it falls back to date_comp of the lowest-id srv_version row. Between kSchemaWithBackups and
    // kSchemaWithBackupTable, last_backup of the highest version row is read instead.
    if (version >= kSchemaWithBackupTable) {
        if (!QuerySingleInteger(db, tr.Get(),
                                L"select cast((cast(current_date+0.5 as timestamp) - time_backup) as integer) "
                                L"from srv_backup where id=(select max(id) from srv_backup);",
                                days)) {
            if (!QuerySingleInteger(db, tr.Get(),
                                    L"select cast((cast(current_date as timestamp) - date_comp) as integer) "
                                    L"from srv_version where id=(select min(id) from srv_version);",
                                    days))
                days = 0;
        }
    } else {
        if (!QuerySingleInteger(db, tr.Get(),
                                L"select cast((cast(current_date as timestamp) - last_backup) as integer) "
                                L"from srv_version where version=(select max(version) from srv_version);",
                                days))
            days = 0;
    }
    // Commit ends the transaction on success; if a query throws, the guard ends it instead.
    tr.Commit();
    return days;
}

int GetDaysSinceCheck(VIBDatabase& db)
{
    // -1 here and as the default below tells IsCheckDue that no check date exists.
    if (GetSchemaVersion(db) < kSchemaWithChecks)
        return -1;
    VIBTransactionGuard tr(db);
    int days = -1;
    // Rows whose last_check is null or equal to 01-01-1970 are excluded, so such a base reads as
    // never checked and the query gives no row.
    if (!QuerySingleInteger(db, tr.Get(),
                            L"select cast((cast(current_date as timestamp) - last_check) as integer) from srv_version "
                            L"where version=(select max(version) from srv_version) and last_check is not null and "
                            L"last_check != '01-01-1970';",
                            days))
        days = -1;
    tr.Commit();
    return days;
}

bool IsBackupDue(VIBDatabase& db, int backupDays)
{
    // With backupDays 7, eight days since the backup is due and seven is not. A base whose date
    // cannot be read counts 0 days, so it is due only for a negative period.
    return GetSchemaVersion(db) >= kSchemaWithBackups && GetDaysSinceBackup(db) > backupDays;
}

bool IsCheckDue(VIBDatabase& db, int checkDays)
{
    // kNeverDays turns the check off for every base, whatever its dates.
    if (GetSchemaVersion(db) < kSchemaWithChecks || checkDays == kNeverDays)
        return false;
    const int days = GetDaysSinceCheck(db);
    // -1 (no recorded check) makes the check due at once; otherwise, with checkDays 30, 31 days is
    // due and 30 is not.
    return days > checkDays || days == -1;
}

std::wstring GetDatabaseId(VIBDatabase& db)
{
    // A closed connection answers empty rather than running a query.
    if (!db.IsConnected())
        return std::wstring();
    VIBTransactionGuard tr(db);
    VIBDataHandlerParameter handler;
    db.ExecuteStatementW(tr.Get(), L"select cast(db_id as varchar(32)) from srv_db_info;", handler);
    std::wstring id;
    // With several rows in srv_db_info the last row returned wins; with none the identifier stays
    // empty.
    if (handler.GetRowCount() > 0)
        id = handler.GetField(handler.GetRowCount() - 1, 0).GetString(std::locale::classic());
    tr.Commit();
    return id;
}

void QueryValues(std::shared_ptr<VIBDatabase> db, VIBTransaction& tr, const std::wstring& sql,
                 std::vector<std::wstring>& values, const VIBParameters& parameters)
{
    if (!db)
        throw MakeNullPointerError(__FILE__, __LINE__);
    VIBDataHandlerParameter handler;
    db->ExecuteStatementW(tr, sql, handler, parameters);
    // A query not giving exactly one column throws before any value is appended.
    if (handler.GetColumnCount() != 1)
        throw MakeRuntimeError(WStringToString(L"Запрос должен возвращать одно значение"), __FILE__, __LINE__);
    for (uint64_t row = 0; row < handler.GetRowCount(); ++row)
        values.push_back(handler.GetField(row, 0).GetString(std::locale::classic()));
}

bool IsBaseWithId(const VBaseListEntry& base, const std::wstring& id)
{
    auto db = OpenBase(base);
    if (!db)
        return false;
    // An exact comparison: letter case matters, and an empty identifier matches only an empty id.
    return GetDatabaseId(*db) == id;
}

bool HasRouteSection(VIBDatabase& db, const std::wstring& directionCode, const std::wstring& wayCode,
                     int32_t startKm, int32_t endKm, const std::wstring& description)
{
    // Taken before the try so every catch can name the base, whatever step failed.
    const std::wstring connection = StringToWString(db.GetConnectionString());
    try {
        VIBTransactionGuard tr(db);
        // The codes and kilometres are bound, never pasted into the text (a
        // code longer than the column is simply not found); the way must
        // cover both kilometres.
        VIBParameters parameters;
        parameters.AddString(directionCode).AddString(wayCode);
        // The pairs bind startKm, startKm, endKm, endKm in placeholder order, so a way matches
        // only when start_km <= km <= end_km holds for both; a way from 10 to 50 matches 12 and 40
        // but not 12 and 60.
        for (const int32_t km : {startKm, endKm})
            parameters.AddInteger(km).AddInteger(km);
        VIBDataHandlerParameter handler;
        db.ExecuteStatementW(tr.Get(),
                             L"select count(adm_way.id) from adm_way "
                             L"inner join adm_direction on adm_way.adm_direction_id = adm_direction.id "
                             L"inner join GET_WAY_COORD_DP gwp on gwp.adm_way_id = adm_way.id "
                             L"where adm_direction.code = cast(? as varchar(255)) and adm_way.code = cast(? as varchar(255)) "
                             L"and gwp.start_km <= ? and gwp.end_km >= ? "
                             L"and gwp.start_km <= ? and gwp.end_km >= ?",
                             handler, parameters);
        tr.Commit();
        // A count query returns a row even when nothing matches, so a missing row is reported as a
        // read error, not as absence.
        if (handler.GetRowCount() == 0) {
            Log(kError, L"Ошибка чтения пути-направления из " + connection + L" (отсутствует запись)");
            return false;
        }
        const int64_t count = handler.GetField(0, 0).GetInteger();
        // A count above one still answers true, only with a warning.
        if (count == 0)
            Log(kWarn, description + L": запись не найдена");
        else if (count > 1)
            Log(kWarn, description + L": не уникальная запись");
        else
            Log(kDebug, description + L": уникальная запись");
        return count != 0;
    } catch (const VException& e) {
        Log(kError, L"Ошибка чтения направления-пути " + description + L" из " + connection + L" (" +
                        db.GetErrorTextW() + L") " + e.FormatFull());
    } catch (const std::exception& e) {
        Log(kError, L"Ошибка чтения направления-пути " + description + L" из " + connection + L" (" +
                        db.GetErrorTextW() + L")" + StringToWString(e.what()));
    } catch (...) {
        Log(kError, L"Ошибка чтения направления-пути " + description + L" из " + connection + L" (" +
                        db.GetErrorTextW() + L")");
    }
    // Reached only after a catch: the read failure is answered false, like absence.
    return false;
}

bool IsRouteSectionInBase(const VBaseListEntry& base, const std::wstring& directionCode,
                          const std::wstring& wayCode, int32_t startKm, int32_t endKm,
                          const std::wstring& description)
{
    // The private connection serves this one question only.
    auto db = OpenBase(base);
    if (!db)
        return false;
    return HasRouteSection(*db, directionCode, wayCode, startKm, endKm, description);
}
