// Traffic load, way class, line class with the track specialisation, and the
// GNSS marks of the passport. Every row is taken, inside the section or not.

#include "calclib/aprload/loadframe.h"
#include "calclib/aprload/passportsections.h"

// FillGaps runs only when the statement returned rows, so an empty result leaves the list empty
// rather than filled with defaults.
void LoadTraffic(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    const uint64_t count = frame.RunForPeriod(
        std::wstring(L"select t.start_km, t.start_m, t.end_km, t.end_m, t.traffic ") +
            L"from apr_traffic t inner join apr_traffic_period p on t.apr_traffic_period_id = p.id ",
        L" order by t.start_km, t.start_m");
    frame.ReadRows([&](uint64_t row) {
        VAprinfoTrafficRecord record;
        record.base = frame.ReadAbsCoord(row, 0, 1);
        record.end = frame.ReadAbsCoord(row, 2, 3);
        record.traffic = frame.Result().GetField(row, 4).GetDouble();
        apr.trafficList.Add(record);
    });
    if (count > 0)
        apr.trafficList.FillGaps(apr.absCoordBase, apr.absCoordEnd, VAprinfoTrafficRecord());
}

// Same pattern as traffic: no rows means no gap filling and an empty list.
void LoadWayClasses(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    const uint64_t count = frame.RunForPeriod(
        std::wstring(L"select t.start_km, t.start_m, t.end_km, t.end_m, t.enu_wayclass_id ") +
            L"from apr_wayclass t inner join apr_wayclass_period p on t.apr_wayclass_period_id = p.id ",
        std::wstring(L" ") + L" order by t.start_km, t.start_m");
    frame.ReadRows([&](uint64_t row) {
        VAprinfoIndexRecord record;
        record.base = frame.ReadAbsCoord(row, 0, 1);
        record.end = frame.ReadAbsCoord(row, 2, 3);
        record.value = frame.ReadInt32(row, 4);
        apr.wayClassList.Add(record);
    });
    if (count > 0)
        apr.wayClassList.FillGaps(apr.absCoordBase, apr.absCoordEnd, VAprinfoIndexRecord());
}

// This statement is filtered by way only, with no period or date condition, so every row of the
// way is read.
void LoadLineClasses(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    VIBParameters parameters;
    parameters.AddInteger(frame.WayId());
    const uint64_t count =
        frame.Run(std::wstring(L"select start_km, start_m, end_km, end_m, enu_lineclass_id, enu_special_lines_id ") +
                      L"from apr_lineclass where adm_way_id = ? order by start_km, start_m;",
                  parameters);
    // With no rows the function returns before FillGaps, leaving the list empty.
    if (count == 0)
        return;
    // The names come from look-ups of their own, each with its own result.
    VAprinfoLoadFrame names(apr, frame.Db(), frame.Transaction(), frame.WayId(), frame.Date());
    frame.ReadRows([&](uint64_t row) {
        VAprinfoLineClassRecord record;
        record.base = frame.ReadAbsCoord(row, 0, 1);
        record.end = frame.ReadAbsCoord(row, 2, 3);
        record.value_line_class = frame.ReadInt32(row, 4);
        record.value_line_spec = frame.ReadInt32(row, 5);

        VIBParameters classId;
        classId.AddInteger(record.value_line_class);
        // Only a single matching row sets the description. Zero or several rows leave it as
        // default-constructed.
        if (names.Run(L"select name from enu_lineclass where id = ?", classId) == 1)
            record.descr_line_class = names.ReadString(0, 0);

        VIBParameters specId;
        specId.AddInteger(record.value_line_spec);
        // A fresh frame is made per row for the specialisation look-up, separate from the
        // class-name frame.
        VAprinfoLoadFrame specNames(apr, frame.Db(), frame.Transaction(), frame.WayId(), frame.Date());
        if (specNames.Run(L"select name, s_name from enu_special_lines where id = ?", specId) == 1) {
            record.descr_line_spec = specNames.ReadString(0, 0);
            record.descr_line_spec_short = specNames.ReadString(0, 1);
        }
        apr.lineClassList.Add(record);
    });
    // This call is reached only when count was above zero, so no further check is needed.
    apr.lineClassList.FillGaps(apr.absCoordBase, apr.absCoordEnd, VAprinfoLineClassRecord());
}

void LoadGnssMarks(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    frame.RunForPeriod(std::wstring(L"select t.km, t.m, t.latitude, t.longitude, t.altitude ") +
                           L"from apr_gnss t inner join apr_gnss_period p on t.apr_gnss_period_id = p.id ",
                       std::wstring(L" ") + L" order by t.km, t.m");
    // GNSS marks are point labels and are neither gap-filled nor joined into intervals.
    frame.ReadRows([&](uint64_t row) {
        const VIBDataHandlerParameter& r = frame.Result();
        VAprinfoGNSSLabel mark;
        mark.coord = frame.ReadAbsCoord(row, 0, 1);
        mark.latitude = r.GetField(row, 2).GetDouble();
        mark.longitude = r.GetField(row, 3).GetDouble();
        mark.altitude = r.GetField(row, 4).GetDouble();
        apr.gnssList.Add(mark);
    });
}
