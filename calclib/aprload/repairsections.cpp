// Track repairs, rail types, rail fastenings and chamfered rail joints.

#include "calclib/aprload/loadframe.h"
#include "calclib/aprload/passportsections.h"

void LoadRepairs(VAprinfoLoadFrame& frame, bool oldRepairs)
{
    VAprinfo& apr = frame.Apr();
    VIBParameters parameters;
    // One parameter, the way id, is bound to the single placeholder of either query.
    parameters.AddInteger(frame.WayId());
    uint64_t count = 0;
    if (oldRepairs) {
        // The procedure's sections are left-joined to the projects and types, so a section without
        // a project still yields a row.
        count = frame.Run(std::wstring(L"select r.start_date, r.end_date, s.start_km, s.start_m, s.end_km, s.end_m, "
                                       L"r.enu_repair_type_id, t.name  ") +
                              L"from get_repair_sections(?) s " + L"left join repair_project r on r.id=s.repair_id " +
                              L"left join enu_repair_type t on t.id=r.enu_repair_type_id;",
                          parameters);
    } else {
        // Keeps the repairs that no repair started later overlaps; two repairs
        // overlap unless one ends before the other begins.
        count = frame.Run(
            std::wstring(L"select start_date, end_date, start_km, start_m, end_km, end_m, enu_repair_type_id, name ") +
                L"from repair_project rp inner join enu_repair_type ert on enu_repair_type_id = ert.id " +
                L"where adm_way_id = ? " + L"and not exists (" +
                L"select start_date, start_km, start_m, end_km, end_m from repair_project rp1 " +
                L"where rp.adm_way_id = rp1.adm_way_id and rp.start_date < rp1.start_date " + L"and not (" +
                L"(rp.end_km < rp1.start_km) or (rp.end_km = rp1.start_km and rp.end_m < rp1.start_m) " +
                L"or (rp.start_km > rp1.end_km) or (rp.start_km = rp1.end_km and rp.start_m > rp1.end_m))) " +
                L"order by start_km, start_m;",
            parameters);
    }
    // With no rows, repairList is left as it was, with no "no repair" stretch over the section.
    if (count == 0)
        return;
    // runningEnd holds the end of the last repair added. Gaps are found only against it, so the
    // rows must arrive sorted by start; the second query orders them by start kilometre and metre.
    double runningEnd = apr.absCoordBase;
    // Adds a stretch with isThere false between two coordinates.
    auto noRepair = [&](double base, double end) {
        VAprinfoRepairRecord stretch;
        stretch.base = base;
        stretch.end = end;
        stretch.isThere = false;
        apr.repairList.Add(stretch);
    };
    // The rows are not checked against the section, so every repair returned is added, even one
    // reaching past its bounds.
    frame.ReadRows([&](uint64_t row) {
        VAprinfoRepairRecord repair;
        repair.isThere = true;
        repair.start_date = frame.ReadDate(row, 0);
        repair.end_date = frame.ReadDate(row, 1);
        repair.base = frame.ReadAbsCoord(row, 2, 3);
        repair.end = frame.ReadAbsCoord(row, 4, 5);
        repair.type_id = frame.ReadInt32(row, 6);
        repair.type_descr = frame.ReadString(row, 7);
        // Example: with the section base at 1000, a repair over 1200–1500 first adds a gap over
        // 1000–1200 and leaves runningEnd at 1500. A next repair over 1400–1800 starts inside it,
        // so no gap is added and runningEnd becomes 1800.
        if (repair.base > runningEnd)
            noRepair(runningEnd, repair.base);
        apr.repairList.Add(repair);
        // runningEnd takes the last repair's end even when it is smaller than the previous one, so
        // a repair nested inside another moves it back.
        runningEnd = repair.end;
    });
    // The tail stretch is added before MakeContinuous so that it is part of what the continuity
    // pass works on over the section bounds.
    noRepair(runningEnd, apr.absCoordEnd);
    apr.repairList.MakeContinuous(apr.absCoordBase, apr.absCoordEnd);
}

void LoadRailTypes(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    // The columns are read by position: 0–3 are the coordinates, 4 the type id, 5 the type's text
    // and 6 the rail head.
    const uint64_t count = frame.RunForPeriod(std::wstring(L"select t.start_km, t.start_m, t.end_km, t.end_m, ") +
                                                  L"t.enu_rails_type_id, e.type_of_rail, e.rail_head " +
                                                  L"from apr_rails_sections t inner join enu_rails_type e " +
                                                  L"on t.enu_rails_type_id = e.id " +
                                                  L"inner join apr_rails_sections_period p " +
                                                  L"on t.apr_rails_sections_period_id = p.id ",
                                              L" order by t.start_km, t.start_m;");
    frame.ReadRows([&](uint64_t row) {
        VAprinfoRailRecord rail;
        rail.base = frame.ReadAbsCoord(row, 0, 1);
        rail.end = frame.ReadAbsCoord(row, 2, 3);
        if (!apr.IsInSection(rail))
            return;
        rail.value = frame.ReadInt32(row, 4);
        rail.descr = frame.ReadString(row, 5);
        rail.head = frame.ReadInt32(row, 6);
        apr.railsType.Add(rail);
    });
    // This filler of type 2 with its text and head 75 covers the gaps only when the query returned
    // rows.
    if (count > 0) {
        VAprinfoRailRecord fill;
        fill.value = 2;
        fill.descr = L"р65";
        fill.head = 75;
        apr.railsType.FillGaps(apr.absCoordBase, apr.absCoordEnd, fill);
    }
}

void LoadFastenings(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    // The columns are read by position: 0–3 are the coordinates, 4 the fastening type id and 5 its
    // text.
    const uint64_t count = frame.RunForPeriod(std::wstring(L"select t.start_km, t.start_m, t.end_km, t.end_m, ") +
                                                  L"t.enu_brace_type_id, e.type_of_brace " +
                                                  L"from apr_rails_brace t inner join enu_brace_type e " +
                                                  L"on t.enu_brace_type_id = e.id " +
                                                  L"inner join apr_rails_brace_period p " +
                                                  L"on t.apr_rails_brace_period_id = p.id ",
                                              L" order by t.start_km, t.start_m;");
    frame.ReadRows([&](uint64_t row) {
        VAprinfoIndexDescrRecord brace;
        brace.base = frame.ReadAbsCoord(row, 0, 1);
        brace.end = frame.ReadAbsCoord(row, 2, 3);
        if (!apr.IsInSection(brace))
            return;
        brace.value = frame.ReadInt32(row, 4);
        brace.descr = frame.ReadString(row, 5);
        apr.railsBrace.Add(brace);
    });
    // This filler with value 1 and its text is applied only when rows came.
    if (count > 0) {
        VAprinfoIndexDescrRecord fill;
        fill.value = 1;
        fill.descr = L"К2";
        apr.railsBrace.FillGaps(apr.absCoordBase, apr.absCoordEnd, fill);
    }
}

void LoadChamferedJoints(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    const uint64_t count = frame.RunForPeriod(std::wstring(L"select t.start_km, t.start_m, t.end_km, t.end_m ") +
                                                  L"from apr_cham_joint t inner join apr_cham_joint_period p " +
                                                  L"on t.apr_cham_joint_period_id = p.id ",
                                              L" order by t.start_km, t.start_m");
    // With no rows, chamJointList is left untouched.
    if (count == 0)
        return;
    double runningEnd = apr.absCoordBase;
    // Adds one record with the given value: 0 for a stretch without a chamfered joint and 3 for a
    // joint.
    auto add = [&](double base, double end, int32_t value) {
        VAprinfoChamJointRecord record;
        record.base = base;
        record.end = end;
        record.value = value;
        apr.chamJointList.Add(record);
    };
    frame.ReadRows([&](uint64_t row) {
        const double start = frame.ReadAbsCoord(row, 0, 1);
        const double end = frame.ReadAbsCoord(row, 2, 3);
        // A row that starts before runningEnd, because it overlaps the last joint kept or starts
        // before the section base, is skipped. So is a row ending past the section end.
        if (start < runningEnd || end > apr.absCoordEnd)
            return;
        // Example: with the base at 1000 and rows 1100–1150, 1140–1200 and 1300–1350, the list
        // gets 0 over 1000–1100, 3 over 1100–1150, then 0 over 1150–1300 and 3 over 1300–1350. The
        // row 1140–1200 is skipped. A row starting exactly at runningEnd adds a zero-length 0
        // record.
        add(runningEnd, start, 0);
        add(start, end, 3);
        runningEnd = end;
    });
    // The closing 0 stretch runs from the last joint to the section end.
    add(runningEnd, apr.absCoordEnd, 0);
    apr.chamJointList.MakeContinuous(apr.absCoordBase, apr.absCoordEnd);
}
