/*
 * Loads the ways for one date and, optionally, their switches and stations, all within one
 * database transaction that is rolled back rather than committed. LoadWayObjects runs ReadWays and
 * then, when points are wanted, ReadSwitches and ReadStations. Each of those attaches a row to the
 * list entry of its way id whose range holds the row's coordinate; rows with no such entry are
 * counted and logged as skipped. Progress runs over the range 0 to 6: the readers set 1, 3 and 5
 * along with their row counts, and LoadWayObjects sets 2 and 4 before each reader. On any
 * exception the list is emptied and the message is returned in error.
 */
#include "mv/core/wayobjects.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "dblib/dblib.h"

#include "mv/core/programlog.h"

namespace {

using mv_log::Log;

using Clock = std::chrono::steady_clock;

// Whole milliseconds as seconds with two decimals.
std::wstring SecondsSince(Clock::time_point start)
{
    // For example, 1234 ms gives "1.23".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    wchar_t text[32];
    std::swprintf(text, 32, L"%.2f", static_cast<double>(ms) / 1000.0);
    return text;
}

// A negative position changes only the text and leaves the bar where it is.
void Progress(VProgressInterface* progress, const std::wstring& text, int position)
{
    if (!progress)
        return;
    progress->SetText(0, text);
    if (position >= 0)
        progress->SetPosition(0, position);
    progress->Update();
}

// Only the date fields are set; the time fields stay zero.
std::tm DateTm(const VTime& date)
{
    std::tm t{};
    t.tm_year = date.year - 1900;
    t.tm_mon = date.month - 1;
    t.tm_mday = date.day;
    return t;
}

// The km is taken from kmColumn and the metres from the column after it.
VWayCoord Coord(const VIBDataHandlerParameter& rows, uint64_t row, uint64_t kmColumn)
{
    return VWayCoord(static_cast<int32_t>(rows.GetField(row, kmColumn).GetInteger()),
                     static_cast<float>(rows.GetField(row, kmColumn + 1).GetDouble()));
}

std::shared_ptr<VWayPoint> MakePoint(int32_t kind, const VWayCoord& coord)
{
    auto point = std::make_shared<VWayPoint>();
    point->kind = kind;
    point->coord = coord;
    return point;
}

void ReadWays(VIBDatabase& db, VIBTransaction& tr, bool withPoints, VWayObjectList& list,
              VProgressInterface* progress)
{
    VIBDataHandlerParameter rows;
    // GET_WAY_COORD_DP can give several ranges for one way, so one way id may produce several
    // entries.
    db.ExecuteStatementW(tr,
                         L"select distinct adm_way.id, adm_direction.code, adm_way.code, adm_direction.name, "
                         L"gwp.start_km, gwp.start_m, gwp.end_km, gwp.end_m, adm_direction.enu_dir_type_id "
                         L"from adm_way inner join adm_direction on adm_way.adm_direction_id = adm_direction.id "
                         L"inner join GET_WAY_COORD_DP gwp on gwp.adm_way_id = adm_way.id "
                         L"order by adm_direction.code, adm_way.code, gwp.start_km, gwp.start_m;",
                         rows);
    Progress(progress, L"Загрузка объектов: главные и станционные пути [" + std::to_wstring(rows.GetRowCount()) + L"]",
             1);
    list.reserve(rows.GetRowCount());
    for (uint64_t r = 0; r < rows.GetRowCount(); ++r) {
        auto way = std::make_shared<VDirWay>();
        way->wayId = rows.GetField(r, 0).GetInteger();
        way->dirCode = rows.GetField(r, 1).GetString();
        way->wayCode = rows.GetField(r, 2).GetString();
        way->dirName = rows.GetField(r, 3).GetString();
        way->range.begin = Coord(rows, r, 4);
        way->range.end = Coord(rows, r, 6);
        const VIBValue& type = rows.GetField(r, 8);
        // A NULL type counts as 0. Values 0 to 2 are kept and any other value becomes -1.
        const int64_t t = type.IsNull() ? 0 : type.GetInteger();
        way->wayType = t >= 0 && t <= 2 ? static_cast<int32_t>(t) : -1;
        list.push_back(MakeWayObjects(std::move(way), withPoints));
    }
}

// The entries of each way id in list order, so that a row finds its entry
// without a scan of the list.
std::unordered_map<int64_t, std::vector<size_t>> IndexByWayId(const VWayObjectList& list)
{
    std::unordered_map<int64_t, std::vector<size_t>> index;
    for (size_t i = 0; i < list.size(); ++i)
        index[list[i].way->wayId].push_back(i);
    return index;
}

// dates holds the load day twice, for start_date < day and end_date > day. A period that starts or
// ends that day is therefore excluded.
void ReadSwitches(VIBDatabase& db, VIBTransaction& tr, const VIBParameters& dates, VWayObjectList& list,
                  VProgressInterface* progress)
{
    VIBDataHandlerParameter rows;
    db.ExecuteStatementW(tr,
                         L"select swp.adm_way_id, sw.km, sw.m, obj.stype, sw.num, side.s_name, dir.name2 "
                         L"from tpl_switch sw "
                         L"inner join enu_point_object_type obj on sw.enu_point_object_type_id=obj.id "
                         L"inner join enu_side side on sw.enu_side_id=side.id "
                         L"inner join enu_switch_dir dir on sw.enu_switch_dir_id=dir.id "
                         L"inner join tpl_switch_period swp on sw.tpl_switch_period_id=swp.id "
                         L"where swp.start_date < ? and swp.end_date > ? "
                         L"order by swp.adm_way_id, sw.km, sw.m;",
                         rows, dates);
    Progress(progress, L"Загрузка объектов: стрелки [" + std::to_wstring(rows.GetRowCount()) + L"]", 3);
    const auto byWay = IndexByWayId(list);
    size_t skipped = 0;
    // Rows are ordered by way and km, so consecutive rows mostly fall in the same entry. Checking
    // the previous one first saves the lookup.
    VWayObjects* previous = nullptr;
    for (uint64_t r = 0; r < rows.GetRowCount(); ++r) {
        const int64_t wayId = rows.GetField(r, 0).GetInteger();
        const VWayCoord coord = Coord(rows, r, 1);
        VWayObjects* entry = nullptr;
        if (previous && previous->way->wayId == wayId && previous->Holds(coord)) {
            entry = previous;
        } else if (auto it = byWay.find(wayId); it != byWay.end()) {
            for (size_t i : it->second)
                if (list[i].Holds(coord)) {
                    entry = &list[i];
                    break;
                }
        }
        if (!entry) {
            ++skipped;
            continue;
        }
        previous = entry;
        auto point = MakePoint(4, coord);
        // The 1-based row in the whole result, skipped rows included, so the numbers within one
        // way can have gaps.
        point->number = std::to_wstring(r + 1);
        // A NULL switch number becomes empty text, which MakeSwitchText shows as "N/A".
        point->text = MakeSwitchText(rows.GetField(r, 4).IsNull() ? std::wstring() : rows.GetField(r, 4).GetString(),
                                     rows.GetField(r, 5).GetString(), rows.GetField(r, 6).GetString());
        AddSwitch(*entry, std::move(point));
    }
    if (skipped)
        Log(VLOG_WARN, L"Пропущено стрелок: " + std::to_wstring(skipped));
}

void ReadStations(VIBDatabase& db, VIBTransaction& tr, const VIBParameters& dates, VWayObjectList& list,
                  VProgressInterface* progress)
{
    VIBDataHandlerParameter rows;
    db.ExecuteStatementW(tr,
                         L"select ssp.adm_way_id, st.name, st.code, ss.start_km, ss.start_m, "
                         L"ss.axis_km, ss.axis_m, ss.end_km, ss.end_m "
                         L"from tpl_station_section ss inner join adm_station st "
                         L"on ss.adm_station_id = st.id "
                         L"inner join tpl_station_section_period ssp "
                         L"on ss.tpl_station_section_period_id = ssp.id "
                         L"where ssp.start_date < ? and ssp.end_date > ? "
                         L"order by ssp.adm_way_id, ss.start_km, ss.start_m;",
                         rows, dates);
    Progress(progress, L"Загрузка объектов: участки станций [" + std::to_wstring(rows.GetRowCount()) + L"]", 5);
    const auto byWay = IndexByWayId(list);
    size_t skipped = 0;
    for (uint64_t r = 0; r < rows.GetRowCount(); ++r) {
        const int64_t wayId = rows.GetField(r, 0).GetInteger();
        const VWayCoord start = Coord(rows, r, 3), axis = Coord(rows, r, 5), end = Coord(rows, r, 7);
        VWayObjects* entry = nullptr;
        if (auto it = byWay.find(wayId); it != byWay.end()) {
            for (size_t i : it->second)
                if (list[i].Holds(start) || list[i].Holds(axis) || list[i].Holds(end)) {
                    entry = &list[i];
                    break;
                }
        }
        if (!entry) {
            ++skipped;
            continue;
        }
        auto station = std::make_shared<VWayStation>();
        station->name = rows.GetField(r, 1).GetString();
        station->code = rows.GetField(r, 2).GetString();
        int32_t kind = 1;
        // Kinds 1, 2 and 3 go to the start, axis and end points. Each point gets the station's
        // name and code.
        for (auto* slot : {&station->startPoint, &station->axisPoint, &station->endPoint}) {
            *slot = MakePoint(kind, kind == 1 ? start : kind == 2 ? axis : end);
            (*slot)->name = station->name;
            (*slot)->number = station->code;
            ++kind;
        }
        AddStation(*entry, std::move(station));
    }
    if (skipped)
        Log(VLOG_WARN, L"Пропущено участков станций: " + std::to_wstring(skipped));
}

}  // namespace

bool VWayObjects::Holds(const VWayCoord& x) const
{
    // Both ends are inclusive. An entry without a way holds nothing.
    return way && CompareWayCoord(way->range.begin, x) <= 0 && CompareWayCoord(x, way->range.end) <= 0;
}

VWayObjects MakeWayObjects(std::shared_ptr<VDirWay> way, bool withPoints)
{
    VWayObjects entry;
    entry.way = std::move(way);
    if (withPoints) {
        // The user point has kind 6 and the default coordinate, the start point kind 0 and the end
        // point kind 5. Without points the entry keeps empty lists and null pointers.
        entry.userPoint = MakePoint(6, VWayCoord());
        entry.startPoint = MakePoint(0, entry.way->range.begin);
        entry.endPoint = MakePoint(5, entry.way->range.end);
        entry.points = {entry.userPoint, entry.startPoint, entry.endPoint};
    }
    return entry;
}

void AddSwitch(VWayObjects& entry, std::shared_ptr<VWayPoint> point)
{
    // The same point object is shared by points and switches.
    entry.points.push_back(point);
    entry.switches.push_back(std::move(point));
}

void AddStation(VWayObjects& entry, std::shared_ptr<VWayStation> station)
{
    entry.points.push_back(station->startPoint);
    entry.points.push_back(station->axisPoint);
    entry.points.push_back(station->endPoint);
    entry.stations.push_back(std::move(station));
}

std::wstring MakeSwitchText(const std::wstring& number, const std::wstring& side, const std::wstring& direction)
{
    // For example "7", "лев." and "прот." give "7 (лев./прот.)".
    return (number.empty() ? std::wstring(L"N/A") : number) + L" (" + side + L"/" + direction + L")";
}

bool LoadWayObjects(VIBDatabase& db, const VTime& date, bool withPoints, VProgressInterface* progress,
                    VWayObjectList& list, std::wstring& error)
{
    // Cleared first so that the list and the error describe only this load.
    list.clear();
    error.clear();
    const auto start = Clock::now();
    if (progress) {
        progress->SetText(0, L"Загрузка объектов: главные и станционные пути");
        progress->SetRange(0, 6);
        progress->SetPosition(0, 0);
        progress->Update();
    }
    try {
        VIBTransaction tr;
        db.StartTransaction(tr);
        try {
            ReadWays(db, tr, withPoints, list, progress);
            Log(VLOG_INFO, L"Загрузка главных путей, сек: " + SecondsSince(start));
            if (withPoints) {
                VIBParameters dates;
                dates.AddDate(DateTm(date)).AddDate(DateTm(date));
                Progress(progress, L"Загрузка объектов: стрелки", 2);
                auto phase = Clock::now();
                ReadSwitches(db, tr, dates, list, progress);
                Log(VLOG_INFO, L"Загрузка стрелок, сек: " + SecondsSince(phase));
                Progress(progress, L"Загрузка объектов: участки станций", 4);
                phase = Clock::now();
                ReadStations(db, tr, dates, list, progress);
                Log(VLOG_INFO, L"Загрузка станций, сек: " + SecondsSince(phase));
            }
            // Passing -1 leaves the last position in place: 5 with points, 1 without.
            Progress(progress, L"Загрузка объектов: завершение операции", -1);
        } catch (...) {
            // Rolls back, then rethrows so that the outer handlers fill in the error.
            db.RollbackAfterFailure(tr);
            throw;
        }
        // Nothing was written, so the transaction is rolled back even on success.
        db.RollbackTransaction(tr);
        return true;
    } catch (const VException& e) {
        error = e.GetDescription();
    } catch (const std::exception& e) {
        error = StringToWString(e.what());
    } catch (const std::wstring& text) {
        error = text;
    } catch (...) {
        error = L"Неизвестное исключение";
    }
    // Half a list would be taken for the whole one by an emergency dialog,
    // which reuses the list without loading it again.
    list.clear();
    return false;
}

VWayObjectIndex::VWayObjectIndex(const VWayObjectList& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        byCode_[list[i].way->dirCode + L'\n' + list[i].way->wayCode].push_back(i);
}

const std::vector<size_t>& VWayObjectIndex::Find(const std::wstring& dirCode, const std::wstring& wayCode) const
{
    // The empty vector is returned by reference when no key matches, so callers always get a valid
    // reference.
    static const std::vector<size_t> none;
    auto it = byCode_.find(dirCode + L'\n' + wayCode);
    return it == byCode_.end() ? none : it->second;
}
