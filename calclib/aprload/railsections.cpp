// Long welded rails of each thread, sleeper kinds, the reference thread on
// straight track, bolt-hole norms and the choice of the passport curves.

#include <cmath>

#include "baselib/log.h"
#include "calclib/aprload/curvesources.h"
#include "calclib/aprload/loadframe.h"
#include "calclib/aprload/passportsections.h"
#include "calclib/options/detectoptions.h"

namespace {

// The sleeper kind the program uses for a sleeper type of the database.
int32_t SleeperKind(int32_t typeId)
{
    // Maps database sleeper type ids onto the program's kinds: 1 gives 1, 3 and 4 give 2, 17 gives
    // 3, and any other id, including a negative or unknown one, gives 0.
    switch (typeId) {
    case 1:
        return 1;
    case 3:
    case 4:
        return 2;
    case 17:
        return 3;
    default:
        return 0;
    }
}

// Index records of one value column over the section; with fillAlways the
// default closes the gaps whatever the rows, else only after rows.
void LoadIndexSection(VAprinfoLoadFrame& frame, const std::wstring& head, const std::wstring& tail,
                      VAprinfoParameter<VAprinfoIndexRecord>& list, int32_t defaultValue, bool fillAlways)
{
    VAprinfo& apr = frame.Apr();
    // The count is the number of rows the query returned, not the number kept, so the gap fill
    // below runs even when every row lies outside the section.
    const uint64_t count = frame.RunForPeriod(head, tail);
    frame.ReadRows([&](uint64_t row) {
        VAprinfoIndexRecord record;
        record.base = frame.ReadAbsCoord(row, 1, 2);
        record.end = frame.ReadAbsCoord(row, 3, 4);
        // Column 0 is read only for rows that pass the section check.
        if (!apr.IsInSection(record))
            return;
        record.value = frame.ReadInt32(row, 0);
        list.Add(record);
    });
    // With fillAlways, an empty result still leaves one record of defaultValue over the whole
    // section. Without it, an empty result leaves the list as it was.
    if (count > 0 || fillAlways) {
        VAprinfoIndexRecord fill;
        fill.value = defaultValue;
        list.FillGaps(apr.absCoordBase, apr.absCoordEnd, fill);
    }
}

// Plan curves of one candidate source: their number, and their extent in whole kilometres.
struct CurveCount {
    size_t count;
    int64_t km;
};

CurveCount CountCurves(const VAprinfoCurveSet& set)
{
    // The extent is divided by 1000 and truncated toward zero, so 2999.9 gives 2.
    return {set.GetPlanCurveCount(), static_cast<int64_t>(std::trunc(set.GetPlanCurveExtent() / 1000.0))};
}

}  // namespace

void LoadWeldedRails(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    // The columns are read by position: 1 is the side, 2 the rail number, 3 and 4 the start, and 5
    // and 6 the end.
    frame.RunForPeriod(std::wstring(L"select t.id, t.enu_side_id, t.num, t.start_km, t.start_m, t.end_km, t.end_m ") +
                           L"from apr_long_rails t inner join apr_long_rails_period p " +
                           L"on t.apr_long_rails_period_id = p.id ",
                       L" order by t.start_km, t.start_m");
    frame.ReadRows([&](uint64_t row) {
        VAprinfoWobRecord rail;
        rail.isThere = true;
        rail.base = frame.ReadAbsCoord(row, 3, 4);
        rail.end = frame.ReadAbsCoord(row, 5, 6);
        if (!apr.IsInSection(rail))
            return;
        rail.num = frame.ReadString(row, 2);
        const int32_t side = frame.ReadInt32(row, 1);
        // A negative side goes to the left list and a positive one to the right list. A side of 0
        // is dropped from both.
        if (side < 0)
            apr.wobLeftList.Add(rail);
        else if (side > 0)
            apr.wobRightList.Add(rail);
    });
    // The gaps are filled with a default-constructed record, unlike the read rows, which set
    // isThere. The fill is unconditional, so both lists span the section even when the query
    // returned nothing.
    const VAprinfoWobRecord none;
    apr.wobLeftList.FillGaps(apr.absCoordBase, apr.absCoordEnd, none);
    apr.wobRightList.FillGaps(apr.absCoordBase, apr.absCoordEnd, none);
}

void LoadSleepers(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    const uint64_t count =
        frame.RunForPeriod(std::wstring(L"select t.enu_crosstie_type_id, t.start_km, t.start_m, t.end_km, t.end_m ") +
                               L"from apr_crosstie t inner join apr_crosstie_period p " +
                               L"on t.apr_crosstie_period_id = p.id ",
                           L" order by t.start_km, t.start_m;");
    frame.ReadRows([&](uint64_t row) {
        VAprinfoSpalaRecord sleeper;
        sleeper.value_original = 2;
        sleeper.base = frame.ReadAbsCoord(row, 1, 2);
        sleeper.end = frame.ReadAbsCoord(row, 3, 4);
        if (!apr.IsInSection(sleeper))
            return;
        sleeper.value_original = frame.ReadInt32(row, 0);
        // The database id stays in value_original, and value gets the program's kind.
        sleeper.value = SleeperKind(sleeper.value_original);
        apr.spalaList.Add(sleeper);
    });
    // The filler sets both fields to 2 directly rather than through SleeperKind, and it is used
    // only when the query returned rows.
    if (count > 0) {
        VAprinfoSpalaRecord fill;
        fill.value = 2;
        fill.value_original = 2;
        apr.spalaList.FillGaps(apr.absCoordBase, apr.absCoordEnd, fill);
    }
}

void LoadStraightThreads(VAprinfoLoadFrame& frame)
{
    // The reference thread comes from column 0, the side id. Gaps default to 1, and only when rows
    // came.
    LoadIndexSection(frame,
                     std::wstring(L"select t.enu_side_id, t.start_km, t.start_m, t.end_km, t.end_m ") +
                         L"from apr_straight_side t inner join apr_straight_side_period p " +
                         L"on t.apr_straight_side_period_id = p.id ",
                     L" order by t.start_km, t.start_m", frame.Apr().threadStraightList, 1, false);
}

void LoadBoltHoles(VAprinfoLoadFrame& frame)
{
    // The norm is the joined diameter norm. Gaps default to 36 even when the table has no rows for
    // the period.
    LoadIndexSection(frame,
                     std::wstring(L"select e.norma, t.start_km, t.start_m, t.end_km, t.end_m ") +
                         L"from apr_boltslot t inner join apr_boltslot_period p on t.apr_boltslot_period_id = p.id " +
                         L"inner join enu_norma_diameter e on e.id = t.enu_norma_diameter_id ",
                     L" order by t.start_km, t.start_m;", frame.Apr().holeList, 36, true);
}

void LoadCurveSource(VAprinfoLoadFrame& frame, const VDetectOptions& options)
{
    VAprinfo& apr = frame.Apr();
    VIBDatabase& db = frame.Db();
    VIBTransaction& tr = frame.Transaction();
    const int64_t wayId = frame.WayId();
    // The options are tried in a fixed order: automatic, then the EKASUI, DI and ZALVIR curve
    // sources. The first that is set wins.
    if (options.IsPassportAuto()) {
        VLogStream(VLOG_DEBUG) << L"Автоматический выбор источника кривых";
        VAprinfoCurveSet ekasui, di, own;
        LoadEkasuiCurves(apr, ekasui, db, tr, wayId);
        LoadDiCurves(apr, di, db, tr, wayId, frame.Date());
        LoadPassportCurves(apr, own, db, tr, wayId, frame.Date());
        // The counts are used only for the log and the choice below. The kilometres appear only in
        // the log.
        const CurveCount e = CountCurves(ekasui), d = CountCurves(di), o = CountCurves(own);
        VLogStream(VLOG_DEBUG) << L"Кривые ЕКАСУИ " << e.count << L" шт / " << e.km << L" км; " << L"ДИ " << d.count
                               << L" шт / " << d.km << L" км; " << L"ЗАЛВИР " << o.count << L" шт / " << o.km
                               << L" км";
        // The source is chosen by curve count alone. For example, EKASUI 0, DI 5 and ZALVIR 12
        // picks DI. The database's own curves are taken whenever the other two are empty, even if
        // it has none either.
        apr.crvPassport = e.count > 0 ? std::move(ekasui) : (d.count > 0 ? std::move(di) : std::move(own));
    } else if (options.IsPassportEkasuiCurves()) {
        VLogStream(VLOG_DEBUG) << L"Используются кривые ЕКАСУИ";
        VAprinfoCurveSet set;
        apr.crvPassport = std::move(LoadEkasuiCurves(apr, set, db, tr, wayId));
    } else if (options.IsPassportDiCurves()) {
        VLogStream(VLOG_DEBUG) << L"Используются кривые ДИ";
        VAprinfoCurveSet set;
        apr.crvPassport = std::move(LoadDiCurves(apr, set, db, tr, wayId, frame.Date()));
    } else if (options.IsPassportZalvirCurves()) {
        VLogStream(VLOG_DEBUG) << L"Используются кривые ЗАЛВИР";
        VAprinfoCurveSet set;
        apr.crvPassport = std::move(LoadPassportCurves(apr, set, db, tr, wayId, frame.Date()));
    } else {
        VLogStream(VLOG_WARN) << L"Паспортные кривые не загружены";
        // Apart from this source label, crvPassport is left as it was.
        apr.crvPassport.dataSource = L"нет";
    }
}
