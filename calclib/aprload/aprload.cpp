/*
 * Loads the a-priori data of one way inside one database transaction. LoadTransaction opens the
 * transaction and guarantees it is ended on every way out. The loader first reads the default
 * kilometre length, then picks the way row that overlaps the requested stretch and copies its
 * identity into apr. With a frame bound to that way id it reads the EKASUI codes, the last
 * comparison date, the passport sections, the other section loaders, the markers and the
 * subgrades, in that order. It then commits, and only after that adds defaults and marks the data
 * loaded. MakePeriodFilter, MakeDbErrorText, ReadWayCoord and CheckWayCoord are the shared helpers
 * the section loaders call.
 */
#include "calclib/aprload/aprload.h"

#include <cmath>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/aprload/entrysections.h"
#include "calclib/aprload/loadframe.h"
#include "calclib/options/detectoptions.h"
#include "dblib/dblib.h"

namespace {

// Railway order: km first, then the metre.
bool IsBefore(const VWayCoord& a, const VWayCoord& b) { return a.km < b.km || (a.km == b.km && a.m < b.m); }

// Ends the load's transaction on every way out: committed by Commit after a
// complete run, rolled back otherwise, also while an exception passes.
class LoadTransaction {
public:
    // The transaction starts in the constructor, so it is open for the whole lifetime of the
    // object, and the object lives only inside one load.
    explicit LoadTransaction(VIBDatabase& db) : db_(db) { db_.StartTransaction(transaction_); }
    ~LoadTransaction()
    {
        // Only a transaction whose handle is still non-zero is rolled back here. This is the path
        // taken when the load returns or throws without ending it.
        if (transaction_.GetHandle() != 0)
            db_.RollbackAfterFailure(transaction_);
    }
    // Copying is forbidden because two copies would both try to end the same transaction in their
    // destructors.
    LoadTransaction(const LoadTransaction&) = delete;
    LoadTransaction& operator=(const LoadTransaction&) = delete;

    VIBTransaction& Get() { return transaction_; }
    void Commit() { db_.CommitTransaction(transaction_); }
    void Rollback() { db_.RollbackTransaction(transaction_); }

private:
    VIBDatabase& db_;
    VIBTransaction transaction_;
};

// The way is not identified: the text replaces everything collected before.
bool FailWay(VAprinfo& apr, LoadTransaction& transaction, const wchar_t* text)
{
    // The message is assigned, not prepended, so text gathered earlier is dropped. Returning false
    // lets a caller write return FailWay(...).
    apr.message = text;
    transaction.Rollback();
    apr.error = true;
    return false;
}

}  // namespace

// The placeholders are positional, so the values must be added in text order: way id first, then
// the date for start_date, then the date for end_date. Example: alias p, way 7 gives
// "(p.adm_way_id = ? and p.start_date <= ? and p.end_date >= ?)" bound to 7, day, day.
std::wstring MakePeriodFilter(const std::wstring& alias, const VTime& date, int64_t wayId, VIBParameters& parameters)
{
    std::wstring text = L"(";
    if (wayId >= 0) {
        text += alias + L".adm_way_id = ? and ";
        parameters.AddInteger(wayId);
    }
    text += alias + L".start_date <= ? and " + alias + L".end_date >= ?)";
    // The same day is bound to both comparisons, so a period matches when it starts on or before
    // that day and ends on or after it. Both ends are inclusive.
    const std::tm day = ToDateTm(date);
    parameters.AddDate(day).AddDate(day);
    return text;
}

std::wstring MakeDbErrorText(const std::wstring& statement, const std::wstring& error)
{
    return L"Ошибка БД: " + statement + L"\n\n" + error;
}

VWayCoord ReadWayCoord(const VIBDataHandlerParameter& result, uint64_t row, uint64_t kmColumn, uint64_t metreColumn)
{
    const int32_t km = static_cast<int32_t>(result.GetField(row, kmColumn).GetInteger());
    const float m = static_cast<float>(result.GetField(row, metreColumn).GetDouble());
    return VWayCoord(km, m);
}

std::wstring CheckWayCoord(const VAprinfo& apr, const VWayCoord& coord)
{
    // A missing kilometre does not stop the check: it is logged, and the metre is still compared
    // with whatever GetKm returns.
    if (!apr.HasKm(coord.km))
        VLogStream(VLOG_DEBUG) << FormatWayCoord(coord) << L": отсутствует километр";
    const VAprinfoKmRecord km = apr.GetKm(coord.km);
    // The range is inclusive at both ends. Example: start_m 0 and len 1000 accept 1000 m but
    // reject 1000.5 m.
    if (coord.m < km.start_m || coord.m > km.start_m + km.len)
        return FormatWayCoord(coord) + L": некорректный метр на км";
    return std::wstring();
}

bool LoadAprinfo(VAprinfo& apr, VIBDatabase& db, const std::wstring& dirCode, const std::wstring& wayCode,
                 const VWayRange& stretch, const VTime& date)
{
    // The connection is checked here, before the options snapshot is dereferenced, so a
    // disconnected call never touches the options.
    if (!db.IsConnected()) {
        apr.Clear();
        apr.message = L"Отсутствует соединение с БД";
        return false;
    }
    return LoadAprinfo(apr, db, dirCode, wayCode, stretch, date, *VSingleton<VDetectOptions>::Snapshot());
}

bool LoadAprinfo(VAprinfo& apr, VIBDatabase& db, const std::wstring& dirCode, const std::wstring& wayCode,
                 const VWayRange& stretch, const VTime& date, const VDetectOptions& options)
{
    // The message is emptied explicitly so the load starts with no text from an earlier run.
    apr.Clear();
    apr.message.clear();
    if (!db.IsConnected()) {
        apr.message = L"Отсутствует соединение с БД";
        return false;
    }
    // Both dates are set to the load date; later frames read periods valid on this same day.
    apr.dateRide = date;
    apr.dateMakeinfo = date;

    VWayRange range = stretch;
    // After the swap, range.begin is never after range.end in railway order. Example: 120 km 300 m
    // to 118 km 0 m becomes 118 km 0 m to 120 km 300 m.
    if (IsBefore(range.end, range.begin))
        std::swap(range.begin, range.end);

    // From this line on, every return goes through the LoadTransaction destructor, including the
    // two FailWay returns.
    LoadTransaction transaction(db);
    // The way id is not known yet, so this frame carries -1. A second frame with the real id is
    // made once the way row is chosen.
    VAprinfoLoadFrame frame(apr, db, transaction.Get(), -1, date);

    // Default km length.
    if (frame.Run(L"select default_km_length from srv_options") > 0)
        frame.ReadRows([&](uint64_t row) {
            // Only the first row counts. With no rows, defaultKmLength keeps whatever apr.Clear
            // left in it.
            if (row == 0)
                apr.defaultKmLength = frame.ReadInt32(0, 0);
        });

    // Way rows: the codes are bound as texts, so a code of any content only
    // finds its own way.
    VIBParameters wayParameters;
    wayParameters.AddString(dirCode).AddString(wayCode);
    frame.Run(std::wstring(L"select adm_direction.code, adm_direction.name, adm_way.code,  ") +
                  L"adm_way.id, gwp.start_km, gwp.start_m, gwp.end_km, gwp.end_m, " +
                  L"adm_direction.enu_dir_type_id " +
                  L"from adm_direction inner join adm_way on adm_way.adm_direction_id = adm_direction.id " +
                  L"inner join GET_WAY_COORD_DP gwp on gwp.adm_way_id = adm_way.id " +
                  L"where adm_direction.code = cast(? as varchar(255)) and adm_way.code = cast(? as varchar(255));",
              wayParameters);
    // Only a strict overlap with the stretch chooses a row.
    int64_t chosen = -1;
    VWayCoord wayStart, wayEnd;
    // The first overlapping row in result order wins, and later rows are skipped. Example: a way
    // from 100 km 0 m to 150 km 0 m and a stretch from 150 km 0 m to 160 km 0 m only touch, so
    // IsBefore(150/0, 150/0) is false and no row is chosen.
    frame.ReadRows([&](uint64_t row) {
        if (chosen >= 0)
            return;
        const VWayCoord start = ReadWayCoord(frame.Result(), row, 4, 5);
        const VWayCoord end = ReadWayCoord(frame.Result(), row, 6, 7);
        if (IsBefore(range.begin, end) && IsBefore(start, range.end)) {
            chosen = static_cast<int64_t>(row);
            wayStart = start;
            wayEnd = end;
        }
    });
    if (chosen < 0)
        return FailWay(apr, transaction, L"Направление/путь отсутствуют в базе");

    // Every field is read into locals before apr is assigned. A read that throws therefore leaves
    // apr's way fields as they were and ends the load through FailWay.
    int64_t wayId = -1;
    try {
        const uint64_t row = static_cast<uint64_t>(chosen);
        std::wstring code = frame.ReadString(row, 0), name = frame.ReadString(row, 1);
        std::wstring way = frame.ReadString(row, 2);
        wayId = frame.Result().GetField(row, 3).GetInteger();
        const int32_t dirType = frame.ReadInt32(row, 8);
        apr.dirCode = std::move(code);
        apr.dirName = std::move(name);
        apr.wayName = std::move(way);
        apr.section.recSize = 20;
        apr.section.begin = wayStart;
        apr.section.end = wayEnd;
        apr.dirType = dirType;
    } catch (...) {
        return FailWay(apr, transaction, L"Ошибка при получении информации о пути");
    }
    VLogStream(VLOG_DEBUG) << apr.dirCode << L"-" << apr.wayName << L": way_id = " << wayId;

    // All way-bound statements below run through this frame in the same transaction as the way
    // look-up.
    VAprinfoLoadFrame wayFrame(apr, db, transaction.Get(), wayId, date);

    // EKASUI codes of the way by road; the first identifier of a road holds.
    apr.ekasuiWayCode.clear();
    VIBParameters ekasuiParameters;
    ekasuiParameters.AddInteger(wayId);
    wayFrame.Run(std::wstring(L"select adm_road.code, adm_ekasui_code.ekasui_id ") +
                     L"from adm_ekasui_code inner join adm_road " + L"on adm_ekasui_code.adm_road_id = adm_road.id " +
                     L"where adm_ekasui_code.adm_way_id = ?;",
                 ekasuiParameters);
    // emplace does not replace a key that is already present, so a repeated road keeps its first
    // identifier.
    wayFrame.ReadRows([&](uint64_t row) {
        std::wstring road = wayFrame.ReadString(row, 0);
        std::wstring id = wayFrame.ReadString(row, 1);
        apr.ekasuiWayCode.emplace(std::move(road), std::move(id));
    });

    // Date of the last comparison.
    VIBParameters compParameters;
    compParameters.AddInteger(wayId);
    bool dateCompRead = false;
    // Exactly one row is required. Zero or several rows leave dateComp unchanged and produce only
    // the warning below.
    if (wayFrame.Run(L"select date_comp from get_last_date_comp(?);", compParameters) == 1)
        wayFrame.ReadRows([&](uint64_t row) {
            apr.dateComp = wayFrame.ReadDate(row, 0);
            dateCompRead = true;
        });
    if (!dateCompRead)
        VLogStream(VLOG_WARN) << L"Некорректный результат функции GET_LAST_DATE_COMP()";

    // The passport sections use their own frames on the same transaction, with the instruction
    // flag taken from the options.
    LoadAprinfoSections(apr, db, transaction.Get(), wayId, date, options.IsInstructionCDI436(), options);

    LoadDistances(wayFrame);
    LoadDivisions(wayFrame, options);
    LoadTempSpeeds(wayFrame);
    LoadRfids(wayFrame);
    LoadTestruns(wayFrame);

    // Markers of the reference rides (read in a transaction of their own) and
    // of the passport just loaded.
    apr.markers.Clear();
    // The passport markers are built from apr, so they must come after the sections above have
    // filled it.
    apr.markers.LoadFromDatabase(db, apr.dirCode, apr.wayName, options);
    apr.markers_passport.Clear();
    apr.markers_passport.LoadFromPassport(apr, options);

    LoadSubgrades(wayFrame);

    // The missing-data text is placed in front of the messages collected by the loaders.
    const std::wstring missing = apr.GetMissingDataText(VCoordRange(apr.absCoordBase, apr.absCoordEnd));
    apr.message = missing + apr.message;

    // The commit comes before AddDefaults, so the defaults are added to apr only and isLoaded is
    // set last, after a complete run.
    transaction.Commit();
    apr.AddDefaults();
    apr.isLoaded = true;
    return true;
}
