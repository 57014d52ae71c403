// Passport curves from the maker's own tables of curves and elements, and
// from the zero lines of the infrastructure directorate.

#include <algorithm>
#include <cmath>

#include "baselib/log.h"
#include "calclib/aprload/curvesources.h"
#include "calclib/aprload/loadframe.h"

namespace {

// Labels are appended in call order and nothing here sorts them, so callers must add them along
// the track.
template <class Curve>
void AddMark(Curve& curve, double coord, float value)
{
    VAprinfoCrvLabel mark;
    mark.coord = coord;
    mark.value = value;
    curve.labels.push_back(mark);
}

// Converts an absolute coordinate back to a way coordinate for log texts.
std::wstring CoordText(const VAprinfo& apr, double x) { return FormatWayCoord(apr.GetRealCoord(x)); }

// A zero-line curve still open when the next row starts more than 10 m after
// its last mark, or after the last row: it ends 10 m after that mark.
template <class Curve>
void CloseAfterGap(Curve& curve)
{
    // At least one label is needed; both callers call this only on a curve opened with its start
    // mark. Worked case: a last mark at 1500 gives a 0 mark and an end at 1510.
    const double end = curve.labels.back().coord + 10.0;
    AddMark(curve, end, 0.0f);
    curve.end = end;
}

}  // namespace

// Resets set, then reads each passport curve and, for each curve, its elements, building one plan
// curve and one level curve per row.
VAprinfoCurveSet& LoadPassportCurves(VAprinfo& apr, VAprinfoCurveSet& set, VIBDatabase& db,
                                     VIBTransaction& transaction, int64_t wayId, const VTime& date)
{
    set = VAprinfoCurveSet();
    VAprinfoLoadFrame curves(apr, db, transaction, wayId, date);
    // A second frame is needed because elements are queried inside the curves' row loop. Running
    // them through the first frame would replace the result being iterated.
    VAprinfoLoadFrame elements(apr, db, transaction, wayId, date);
    const uint64_t count = curves.RunForPeriod(std::wstring(L"select t.id, t.enu_side_id, t.angle, ") +
                                                   L"t.crv_start_km, t.crv_start_m, t.lvl_start_km, t.lvl_start_m, " +
                                                   L"t.crv_end_km, t.crv_end_m, t.lvl_end_km, t.lvl_end_m, " +
                                                   L"t.latitude_start, t.latitude_end, t.longitude_start, "
                                                   L"t.longitude_end " +
                                                   L"from apr_curve t inner join apr_curve_period p " +
                                                   L"on t.apr_curve_period_id = p.id ",
                                               L" order by t.crv_start_km, t.crv_start_m");
    // With no curves, set stays empty and only its source name is set.
    if (count > 0) {
        // These hold the ends of the last accepted curves, starting at the way's base, and are
        // used to reject overlaps.
        double previousPlanEnd = apr.absCoordBase;
        double previousLevelEnd = apr.absCoordBase;
        curves.ReadRows([&](uint64_t row) {
            const VIBDataHandlerParameter& r = curves.Result();
            VAprinfoPlanCurve plan;
            VAprinfoLevelCurve level;
            plan.Clear();
            level.Clear();
            plan.isThere = true;
            plan.id = r.GetField(row, 0).GetInteger();
            plan.orientation = SideSign(r.GetField(row, 1).GetInteger());
            plan.angle = r.GetField(row, 2).GetDouble();
            level.isThere = true;
            level.id = plan.id;

            // Each curve opens with a 0 mark at its own start and closes with one at its end; the
            // element marks go between them.
            plan.base = curves.ReadAbsCoord(row, 3, 4);
            AddMark(plan, plan.base, 0.0f);
            level.base = curves.ReadAbsCoord(row, 5, 6);
            AddMark(level, level.base, 0.0f);
            plan.latStart = r.GetField(row, 11).GetDouble();
            plan.latEnd = r.GetField(row, 12).GetDouble();
            plan.longStart = r.GetField(row, 13).GetDouble();
            plan.longEnd = r.GetField(row, 14).GetDouble();

            VIBParameters curveId;
            curveId.AddInteger(plan.id);
            // A failing element query is reported by Run and yields no elements, so the curve
            // keeps only its start and end marks.
            elements.Run(std::wstring(L"select radius, lvl, width, wear, ") + L"latitude_start, latitude_end, " +
                             L"longitude_start, longitude_end, " + L"crv_start_km, crv_start_m, crv_len, " +
                             L"lvl_start_km, lvl_start_m, lvl_len " + L"from apr_elcurve where apr_curve_id = ? " +
                             L"order by crv_start_km, crv_start_m;",
                         curveId);
            // An element of 100 m or less sets no curvature of its own: its
            // marks carry the plan value of the element before (0 for the
            // first), never a cant.
            float planValue = 0.0f;
            elements.ReadRows([&](uint64_t e) {
                const VIBDataHandlerParameter& el = elements.Result();
                VAprinfoPlanRadius part;
                part.radius = el.GetField(e, 0).GetDouble();
                part.width = el.GetField(e, 2).GetDouble();
                part.wear = el.GetField(e, 3).GetDouble();
                part.latStart = el.GetField(e, 4).GetDouble();
                part.latEnd = el.GetField(e, 5).GetDouble();
                part.longStart = el.GetField(e, 6).GetDouble();
                part.longEnd = el.GetField(e, 7).GetDouble();
                VAprinfoLevelRadius cant;
                cant.level = el.GetField(e, 1).GetDouble();
                const double c1 = elements.ReadAbsCoord(e, 8, 9);
                const double length1 = el.GetField(e, 10).GetDouble();
                const double c2 = elements.ReadAbsCoord(e, 11, 12);
                const double length2 = el.GetField(e, 13).GetDouble();

                plan.radius.push_back(part);
                level.radius.push_back(cant);
                // Worked case: radius 1000 on side -1 gives 50000 / 1000 * -1 = -50, and a
                // following 80 m element repeats -50.
                if (part.radius > 100.0)
                    planValue = static_cast<float>(50000.0 / part.radius * plan.orientation);
                AddMark(plan, c1, planValue);
                AddMark(plan, c1 + length1, planValue);
                // Cant takes its sign from the curve's side: cant 100 on side -1 is marked -100.
                const float levelValue = static_cast<float>(plan.orientation * cant.level);
                AddMark(level, c2, levelValue);
                AddMark(level, c2 + length2, levelValue);
            });

            // End marks are added after all elements, so with ordered element rows the label list
            // runs from start to end.
            plan.end = curves.ReadAbsCoord(row, 7, 8);
            AddMark(plan, plan.end, 0.0f);
            level.end = curves.ReadAbsCoord(row, 9, 10);
            AddMark(level, level.end, 0.0f);

            // Label faults are checked before overlaps, so a faulty curve never moves
            // previousPlanEnd or previousLevelEnd.
            const std::wstring planFault = plan.CheckLabels();
            if (!planFault.empty()) {
                VLogStream(VLOG_WARN) << L"Кривая на плане (паспорт) " << CoordText(apr, plan.base) << L": "
                                      << planFault << L" (пропущена)";
                return;
            }
            const std::wstring levelFault = level.CheckLabels();
            if (!levelFault.empty()) {
                VLogStream(VLOG_WARN) << L"Кривая на уровне (паспорт) " << CoordText(apr, level.base) << L": "
                                      << levelFault << L" (пропущена)";
                return;
            }
            // A curve is dropped when its start lies before the end of the last accepted one;
            // touching ends are allowed. Plan and level are always dropped together.
            if (previousPlanEnd > plan.base) {
                VLogStream(VLOG_WARN) << L"Кривая на плане (паспорт) " << CoordText(apr, plan.base)
                                      << L" пересекается с предыдущей (пропущена)";
                return;
            }
            if (previousLevelEnd > level.base) {
                VLogStream(VLOG_WARN) << L"Кривая на уровне (паспорт) " << CoordText(apr, level.base)
                                      << L" пересекается с предыдущей (пропущена)";
                return;
            }
            previousPlanEnd = plan.end;
            previousLevelEnd = level.end;
            // A zero angle from the table is replaced by the one computed from the marks.
            if (plan.angle == 0.0)
                plan.angle = plan.GetAngle();
            set.curvePlanList.Add(plan);
            set.curveLevelList.Add(level);
        });
        // Warnings for the whole set are appended only when curve rows came back.
        apr.AppendWarnings(set.CheckPlan(apr.absCoordBase, apr.absCoordEnd, apr), apr.message);
        apr.AppendWarnings(set.CheckLevel(apr.absCoordBase, apr.absCoordEnd, apr), apr.message);
    }
    set.dataSource = L"кривые ЗАЛВИР";
    return set;
}

// Zero-line rows are not one per curve. Consecutive rows merge into one curve until a row has an
// exit length over 1 m, or the next row starts more than 10 m past the last mark.
VAprinfoCurveSet& LoadDiCurves(VAprinfo& apr, VAprinfoCurveSet& set, VIBDatabase& db, VIBTransaction& transaction,
                               int64_t wayId, const VTime& date)
{
    set = VAprinfoCurveSet();
    VAprinfoLoadFrame frame(apr, db, transaction, wayId, date);

    // Plan.
    VAprinfoPlanCurve plan;
    // Stores the open curve with its angle computed, then clears it so that isThere is false and
    // the next row opens a new curve.
    auto storePlan = [&] {
        plan.angle = plan.GetAngle();
        set.curvePlanList.Add(plan);
        plan.Clear();
    };
    const uint64_t planRows =
        frame.RunForPeriod(std::wstring(L"select t.crv_start_km, t.crv_start_m, t.crv_end_km, t.crv_end_m, ") +
                               L"t.crv_len_1, t.crv_len_2, t.radius, t.width, t.wear, t.enu_side_id, t.id " +
                               L"from apr_zline_plan t inner join apr_zline_period p on t.apr_zline_period_id = p.id ",
                           L" order by t.crv_start_km, t.crv_start_m");
    frame.ReadRows([&](uint64_t row) {
        const VIBDataHandlerParameter& r = frame.Result();
        const double start = frame.ReadAbsCoord(row, 0, 1);
        const double end = frame.ReadAbsCoord(row, 2, 3);
        const double entry = r.GetField(row, 4).GetDouble();
        // Negative exit lengths count as 0, so they neither shift the end mark nor close the
        // curve.
        const double exit = std::max(0.0, r.GetField(row, 5).GetDouble());
        const double radius = r.GetField(row, 6).GetDouble();
        const double width = r.GetField(row, 7).GetDouble();
        const double wear = r.GetField(row, 8).GetDouble();
        const int64_t side = r.GetField(row, 9).GetInteger();
        const int64_t id = r.GetField(row, 10).GetInteger();
        // Rows whose radius is under 1 m in magnitude are skipped without a report; they neither
        // extend nor close the open curve.
        if (std::fabs(radius) < 1.0)
            return;
        // Worked case: an open curve whose last mark is at 400 is closed at 410 when the next row
        // starts at 415, but continues when the next row starts at 405.
        if (plan.isThere && start > plan.labels.back().coord + 10.0) {
            CloseAfterGap(plan);
            storePlan();
        }
        if (!plan.isThere) {
            plan.isThere = true;
            plan.orientation = SideSign(side);
            plan.id = id;
            AddMark(plan, start, 0.0f);
            plan.base = start;
        }
        // The value uses the raw side code, while orientation uses only its sign. Worked case:
        // side 1 and radius 800 give 62.5 at start + entry and at end - exit.
        const float value = static_cast<float>(side * 50000.0 / radius);
        AddMark(plan, start + entry, value);
        AddMark(plan, end - exit, value);
        VAprinfoPlanRadius part;
        part.radius = radius;
        // A width of 0 is stored as 1520.
        part.width = width == 0.0 ? 1520.0 : width;
        part.wear = wear;
        plan.radius.push_back(part);
        // An exit over 1 m ends the curve at this row's end; otherwise the next row continues it.
        if (exit > 1.0) {
            AddMark(plan, end, 0.0f);
            plan.end = end;
            storePlan();
        }
    });
    // A curve still open after the last row is closed as a gap closes it.
    if (plan.isThere) {
        CloseAfterGap(plan);
        storePlan();
    }
    // CheckPlan runs only when plan rows came back, and before the frame is reused for the level
    // rows.
    if (planRows > 0)
        apr.AppendWarnings(set.CheckPlan(apr.absCoordBase, apr.absCoordEnd, apr), apr.message);

    // Level.
    VAprinfoLevelCurve level;
    auto storeLevel = [&] {
        set.curveLevelList.Add(level);
        level.Clear();
    };
    const uint64_t levelRows =
        frame.RunForPeriod(std::wstring(L"select t.lvl_start_km, t.lvl_start_m, t.lvl_end_km, t.lvl_end_m, ") +
                               L"t.lvl_len_1, t.lvl_len_2, t.lvl, t.id " +
                               L"from apr_zline_level t inner join apr_zline_period p " +
                               L"on t.apr_zline_period_id = p.id ",
                           L" order by t.lvl_start_km, t.lvl_start_m");
    // Level rows merge the same way as plan rows, but with no radius filter, and the cant is used
    // as read, with no sign taken from the side.
    frame.ReadRows([&](uint64_t row) {
        const VIBDataHandlerParameter& r = frame.Result();
        const double start = frame.ReadAbsCoord(row, 0, 1);
        const double end = frame.ReadAbsCoord(row, 2, 3);
        const double entry = r.GetField(row, 4).GetDouble();
        const double exit = std::max(0.0, r.GetField(row, 5).GetDouble());
        const double cant = r.GetField(row, 6).GetDouble();
        const int64_t id = r.GetField(row, 7).GetInteger();
        if (level.isThere && start > level.labels.back().coord + 10.0) {
            CloseAfterGap(level);
            storeLevel();
        }
        if (!level.isThere) {
            level.isThere = true;
            level.id = id;
            AddMark(level, start, 0.0f);
            level.base = start;
        }
        AddMark(level, start + entry, static_cast<float>(cant));
        AddMark(level, end - exit, static_cast<float>(cant));
        VAprinfoLevelRadius part;
        part.level = cant;
        level.radius.push_back(part);
        if (exit > 1.0) {
            AddMark(level, end, 0.0f);
            level.end = end;
            storeLevel();
        }
    });
    if (level.isThere) {
        CloseAfterGap(level);
        storeLevel();
    }
    if (levelRows > 0)
        apr.AppendWarnings(set.CheckLevel(apr.absCoordBase, apr.absCoordEnd, apr), apr.message);
    // The source name is set even when both queries returned nothing.
    set.dataSource = L"кривые ДИ";
    return set;
}
