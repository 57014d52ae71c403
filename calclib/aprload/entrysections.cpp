/*
 * Loads the way's remaining a-priori sections into the VAprinfo held by the load frame: distances,
 * divisions, temporary speeds, RFID labels, test runs and subgrade deformations. Each loader
 * builds its statement, runs it through the frame, and then lets ReadRows walk the frame's shared
 * result, turning every row into a record for one list of the VAprinfo. The loaders that check
 * bounds collect the problems into one report and hand it to the frame's error message after the
 * loop. Most loaders then close their interval list over the way with MakeContinuous or FillGaps
 * between absCoordBase and absCoordEnd.
 */
#include "calclib/aprload/entrysections.h"

#include "baselib/log.h"
#include "calclib/aprload/aprload.h"
#include "calclib/aprload/loadframe.h"
#include "calclib/options/detectoptions.h"

namespace {

// Both bounds checked against their kilometres, the start first; each
// problem becomes a line of the report.
void CheckBounds(const VAprinfo& apr, const VWayCoord& start, const VWayCoord& end, std::wstring& report)
{
    // The braced list copies both coordinates, so the loop visits the start and then the end. An
    // empty text from CheckWayCoord counts as no problem and adds nothing.
    for (const VWayCoord& bound : {start, end}) {
        const std::wstring problem = CheckWayCoord(apr, bound);
        if (!problem.empty())
            report += problem + L"\n";
    }
}

// This writes only a debug log entry: a section skipped this way leaves no trace in the report or
// in the error flag.
void LogOutsideSection(const VAprinfoBasicRecord& record)
{
    VLogStream(VLOG_DEBUG) << L"Участок " << record.base << L" - " << record.end
                           << L" выходит за пределы пути, пропущен";
}

// An empty report leaves message and error untouched. Otherwise the heading, the collected lines
// and one more line feed are appended, and error is set through ReportError.
void FlushReport(VAprinfoLoadFrame& frame, const wchar_t* head, const std::wstring& report)
{
    if (!report.empty())
        frame.ReportError(head + report + L"\n");
}

}  // namespace

// Distances are bound by the way id alone, not by a period filter, and come sorted by start
// kilometre and metre.
void LoadDistances(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    VIBParameters parameters;
    parameters.AddInteger(frame.WayId());
    const uint64_t count = frame.Run(
        std::wstring(L"select adm_distantion.code, adm_nod.code, adm_road.code, ") +
            L"adm_distantion.name, enu_dist_name.name, adm_nod.name, adm_road.name, " +
            L"tpl_dist_section.start_km, tpl_dist_section.start_m, " +
            L"tpl_dist_section.end_km, tpl_dist_section.end_m, adm_road.id " +
            L"from adm_distantion inner join tpl_dist_section " +
            L"on adm_distantion.id = tpl_dist_section.adm_distantion_id " + L"inner join tpl_dist_section_period " +
            L"on tpl_dist_section.tpl_dist_section_period_id = tpl_dist_section_period.id " +
            L"inner join adm_nod on adm_distantion.adm_nod_id = adm_nod.id " +
            L"inner join adm_road on adm_nod.adm_road_id = adm_road.id " +
            L"inner join enu_dist_name on adm_distantion.enu_dist_name_id = enu_dist_name.id " +
            L"where tpl_dist_section_period.adm_way_id = ? " + L"order by start_km, start_m;",
        parameters);
    // No rows, including a failed statement that Run has already reported, means no list update
    // and no MakeContinuous call.
    if (count == 0)
        return;
    std::wstring report;
    // Columns 7–10 hold the start and end kilometre/metre pairs. They are read as way coordinates
    // so they can be both converted and checked.
    frame.ReadRows([&](uint64_t row) {
        const VIBDataHandlerParameter& rows = frame.Result();
        const VWayCoord start = ReadWayCoord(rows, row, 7, 8);
        const VWayCoord end = ReadWayCoord(rows, row, 9, 10);
        VAprinfoDistRecord record;
        record.pchCode = frame.ReadString(row, 0);
        record.nodCode = frame.ReadInt32(row, 1);
        record.roadCode = frame.ReadInt32(row, 2);
        record.pchName = frame.ReadString(row, 3);
        record.distType = frame.ReadString(row, 4);
        record.nodName = frame.ReadString(row, 5);
        record.roadName = frame.ReadString(row, 6);
        // The road id is used only by the version query below.
        const int64_t roadId = rows.GetField(row, 11).GetInteger();
        record.base = apr.GetAbsCoord(start, false);
        record.end = apr.GetAbsCoord(end, false);
        // Bounds are checked before the in-section test, so a distance lying off the way still has
        // its bad kilometres reported.
        CheckBounds(apr, start, end, report);
        // A record outside the way is logged and dropped; returning from the lambda moves ReadRows
        // on to the next row.
        if (!apr.IsInSection(record)) {
            LogOutsideSection(record);
            return;
        }
        // The version of the road's EKASUI data, in a result of its own; a
        // failure is only logged.
        const std::wstring versionSql = L"select max(ekasui_ver) from srv_ekasui where adm_road_id = ?";
        try {
            VIBParameters versionParameters;
            versionParameters.AddInteger(roadId);
            VIBDataHandlerParameter version;
            // The version query needs a result of its own. Going through frame.Run would overwrite
            // the shared result that ReadRows is still iterating, and the remaining distance rows
            // would be lost.
            frame.Db().ExecuteStatementW(frame.Transaction(), versionSql, version, versionParameters);
            // Only a result of exactly one row is used; otherwise ekasuiVer keeps its default.
            if (version.GetRowCount() == 1)
                record.ekasuiVer = version.GetField(0, 0).GetString(std::locale::classic());
        } catch (...) {
            VLogStream(VLOG_ERROR) << MakeDbErrorText(versionSql, frame.Db().GetErrorTextW());
        }
        apr.pchList.Add(record);
    });
    FlushReport(frame, L"Границы дистанций:\n", report);
    // This runs whenever the query returned rows, even if every row was skipped.
    apr.pchList.MakeContinuous(apr.absCoordBase, apr.absCoordEnd);
}

void LoadDivisions(VAprinfoLoadFrame& frame, const VDetectOptions& options)
{
    VAprinfo& apr = frame.Apr();
    bool pdb = true;
    // This counts the rows of tpl_pd_section over all ways. If the count cannot be run or read,
    // pdb stays true.
    if (frame.Run(L"select count(id) from tpl_pd_section") > 0) {
        int64_t pdCount = 0;
        frame.ReadRows([&](uint64_t row) { pdCount = frame.Result().GetField(row, 0).GetInteger(); });
        // Worked case: a count of 0 keeps the PDB form. A count of 5 makes the form follow
        // USE_PDB, and the PDB form is used only when its value is "Да".
        if (pdCount != 0)
            pdb = options.GetOption(L"USE_PDB").IsValue(L"Да");
    }

    std::wstring sql;
    if (pdb)
        sql = std::wstring(L"select pdb.code, pdb.fio, pdbs.start_km, pdbs.start_m, pdbs.end_km, pdbs.end_m, ") +
              L"pd.code, pd.fio, pchu.code, pchu.fio, pch.code, pch.name, pch.fio, edn.name from " +
              L"adm_pdb pdb inner join adm_pd pd on pdb.adm_pd_id = pd.id " +
              L"inner join adm_pchu pchu on pd.adm_pchu_id = pchu.id " +
              L"inner join adm_distantion pch on pchu.adm_distantion_id = pch.id " +
              L"inner join tpl_pdb_section pdbs on pdbs.adm_pdb_id = pdb.id " +
              L"inner join tpl_pdb_section_period pdbsp on pdbs.tpl_pdb_section_period_id = pdbsp.id " +
              L"inner join enu_dist_name edn on pch.enu_dist_name_id = edn.id " + L"where pdbsp.adm_way_id = ";
    else
        sql = std::wstring(
                  L"select tpl_pd_section.start_km, tpl_pd_section.start_m, tpl_pd_section.end_km, tpl_pd_section.end_m, ") +
              L"adm_pd.code, adm_pd.fio, adm_pchu.code, adm_pchu.fio, adm_distantion.code, adm_distantion.name, "
              L"adm_distantion.fio, edn.name " +
              L"from adm_pd inner join adm_pchu on adm_pd.adm_pchu_id = adm_pchu.id " +
              L"inner join adm_distantion on adm_pchu.adm_distantion_id = adm_distantion.id " +
              L"inner join tpl_pd_section on tpl_pd_section.adm_pd_id = adm_pd.id " +
              L"inner join tpl_pd_section_period on tpl_pd_section.tpl_pd_section_period_id = "
              L"tpl_pd_section_period.id " +
              L"inner join enu_dist_name edn on adm_distantion.enu_dist_name_id = edn.id " +
              L"where tpl_pd_section_period.adm_way_id = ";
    VIBParameters parameters;
    parameters.AddInteger(frame.WayId());
    // Both forms end right before the way-id placeholder. The order clause names start_km and
    // end_km, which both forms select.
    if (frame.Run(sql + L"?" + L" order by start_km, end_km;", parameters) == 0)
        return;

    // Columns of the two forms: start, end, then the texts.
    struct Columns {
        uint64_t startKm, startM, endKm, endM;
        int pdbCode, pdbFio;
        uint64_t pdCode, pdFio, pchuCode, pchuFio, pchCode, pchName, pchFio, distType;
    };
    // In the PDB form, the pdb code and fio take columns 0 and 1, which pushes the coordinates to
    // columns 2–5. In the PD form the coordinates come first, and pdbCode/pdbFio are -1 to mark
    // columns that do not exist.
    static constexpr Columns kPdb{2, 3, 4, 5, 0, 1, 6, 7, 8, 9, 10, 11, 12, 13};
    static constexpr Columns kPd{0, 1, 2, 3, -1, -1, 4, 5, 6, 7, 8, 9, 10, 11};
    const Columns& c = pdb ? kPdb : kPd;

    std::wstring report;
    frame.ReadRows([&](uint64_t row) {
        const VWayCoord start = ReadWayCoord(frame.Result(), row, c.startKm, c.startM);
        const VWayCoord end = ReadWayCoord(frame.Result(), row, c.endKm, c.endM);
        VAprinfoDivisionRecord record;
        record.distType = L"ПЧ";
        record.isThere = true;
        // Only the PDB form has these columns; in the PD form pdbCode and pdbFio keep the record's
        // defaults.
        if (c.pdbCode >= 0) {
            record.pdbCode = frame.ReadString(row, static_cast<uint64_t>(c.pdbCode));
            record.pdbFio = frame.ReadString(row, static_cast<uint64_t>(c.pdbFio));
        }
        record.pdCode = frame.ReadString(row, c.pdCode);
        record.pdFio = frame.ReadString(row, c.pdFio);
        record.pchuCode = frame.ReadString(row, c.pchuCode);
        record.pchuFio = frame.ReadString(row, c.pchuFio);
        record.pchCode = frame.ReadString(row, c.pchCode);
        record.pchName = frame.ReadString(row, c.pchName);
        record.pchFio = frame.ReadString(row, c.pchFio);
        record.distType = frame.ReadString(row, c.distType);
        record.base = apr.GetAbsCoord(start, false);
        record.end = apr.GetAbsCoord(end, false);
        // As with distances, bounds are reported before the in-section test drops a record.
        CheckBounds(apr, start, end, report);
        if (!apr.IsInSection(record)) {
            LogOutsideSection(record);
            return;
        }
        apr.divisionList.Add(record);
    });
    FlushReport(frame, L"Границы подразделений:\n", report);
    // Gaps are filled only when at least one division was kept. The filler carries no codes, only
    // the type.
    if (apr.divisionList.Size() > 0) {
        VAprinfoDivisionRecord fill;
        fill.distType = L"ПЧ";
        apr.divisionList.FillGaps(apr.absCoordBase, apr.absCoordEnd, fill);
    }
}

void LoadTempSpeeds(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    VIBParameters parameters;
    // The period filter's values are bound in parameters before the statement runs, with the
    // period table aliased p.
    const std::wstring filter = frame.PeriodFilter(L"p", parameters);
    const uint64_t count = frame.Run(
        std::wstring(L"select t.speed1, t.speed2, t.speed3, t.start_km, t.start_m, t.end_km, t.end_m, ") +
            L"e.id, e.name, e.s_name, p.start_date, p.end_date " +
            L"from apr_tempspeed t inner join apr_tempspeed_period p " + L"on t.apr_tempspeed_period_id = p.id " +
            L"inner join enu_tempspeed_reason e " + L"on t.enu_tempspeed_reason_id = e.id " + L"where " + filter +
            L" " + L"order by t.start_km, t.start_m",
        parameters);
    // No count check is needed before reading, because a failed Run leaves ReadRows with zero
    // rows.
    frame.ReadRows([&](uint64_t row) {
        VAprinfoTempSpeedRecord record;
        record.base = frame.ReadAbsCoord(row, 3, 4);
        record.end = frame.ReadAbsCoord(row, 5, 6);
        // Out-of-way speeds are dropped silently, with no log and no report.
        if (!apr.IsInSection(record))
            return;
        // Only the passenger speed treats 0 as "none"; the others are taken
        // as they are.
        const int32_t pass = frame.ReadInt32(row, 0);
        const int32_t freight = frame.ReadInt32(row, 1);
        const int32_t empty = frame.ReadInt32(row, 2);
        // Worked case: speeds 0, 0 and 60 become VSpeed(-1), VSpeed(0) and VSpeed(60).
        record.spd = VSpeeds(VSpeed(pass > 0 ? pass : -1), VSpeed(freight), VSpeed(empty));
        record.reason_id = frame.ReadInt32(row, 7);
        record.reason_full = frame.ReadString(row, 8);
        record.reason_short = frame.ReadString(row, 9);
        record.time_start = frame.ReadDate(row, 10);
        record.time_end = frame.ReadDate(row, 11);
        apr.speedTmpList.Add(record);
    });
    // Gaps are filled with a default record whenever the query returned rows, even if all of them
    // were dropped as lying off the way.
    if (count > 0)
        apr.speedTmpList.FillGaps(apr.absCoordBase, apr.absCoordEnd, VAprinfoTempSpeedRecord());
}

// RFID labels are added in km/metre order with no section check and no gap filling. A failed query
// adds nothing.
void LoadRfids(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    VIBParameters parameters;
    const std::wstring filter = frame.PeriodFilter(L"p", parameters);
    frame.Run(std::wstring(L"select t.km, t.m, t.name ") + L"from apr_rfid t inner join apr_rfid_period p " +
                  L"on t.apr_rfid_period_id = p.id " + L"where " + filter + L" " + L"order by t.km, t.m;",
              parameters);
    frame.ReadRows([&](uint64_t row) {
        VAprinfoRFID label;
        label.coord = frame.ReadAbsCoord(row, 0, 1);
        label.name = frame.ReadString(row, 2);
        apr.rfidList.Add(label);
    });
}

void LoadTestruns(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    VIBParameters parameters;
    // The filter uses alias t here: apr_testrun is filtered directly, with no period table joined.
    const std::wstring filter = frame.PeriodFilter(L"t", parameters);
    const uint64_t count = frame.Run(
        std::wstring(L"select t.enu_machine_type_id, t.start_km, t.start_m, t.end_km, t.end_m, ") +
            L"t.start_date, t.end_date, t.speed1 from apr_testrun t " + L"where " + filter + L" " +
            L"order by t.start_km, t.start_m",
        parameters);
    if (count == 0)
        return;
    // gap is the running "no test run" record. Each row closes it at the run's start, and it
    // reopens at the run's end.
    VAprinfoTestrunRecord gap;
    gap.base = apr.absCoordBase;
    frame.ReadRows([&](uint64_t row) {
        VAprinfoTestrunRecord run;
        run.isThere = true;
        run.base = frame.ReadAbsCoord(row, 1, 2);
        run.end = frame.ReadAbsCoord(row, 3, 4);
        run.machine = frame.ReadInt32(row, 0);
        run.date_start = frame.ReadDate(row, 5);
        run.date_end = frame.ReadDate(row, 6);
        const int32_t speed = frame.ReadInt32(row, 7);
        run.spd = VSpeeds(VSpeed(speed), VSpeed(speed), VSpeed(speed));
        // Worked case: a way of 0–1000 with runs at 100–200 and 500–600 gives gap 0–100, run, gap
        // 200–500, run, gap 600–1000. All reads come before this line, so a failing row leaves gap
        // open and the next gap spans it.
        gap.end = run.base;
        apr.testrunList.Add(gap);
        apr.testrunList.Add(run);
        gap.base = run.end;
    });
    // The trailing gap runs from the last run's end to the way's end.
    gap.end = apr.absCoordEnd;
    apr.testrunList.Add(gap);
    apr.testrunList.MakeContinuous(apr.absCoordBase, apr.absCoordEnd);
}

void LoadSubgrades(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    VIBParameters parameters;
    const std::wstring filter = frame.PeriodFilter(L"p", parameters);
    const uint64_t count = frame.Run(
        std::wstring(L"select t.start_km, t.start_m, t.end_km, t.end_m, t.comment ") +
            L"from apr_deform_subgrade t inner join apr_deform_subgrade_period p " +
            L"on t.apr_deform_subgrade_period_id = p.id " + L"where " + filter + L" " +
            L"order by t.start_km, t.start_m;",
        parameters);
    if (count == 0)
        return;
    // Earlier subgrade records are discarded only when the query returned rows.
    apr.subgradeList.records.clear();
    double previousEnd = apr.absCoordBase;
    frame.ReadRows([&](uint64_t row) {
        const double s = frame.ReadAbsCoord(row, 0, 1);
        const double e = frame.ReadAbsCoord(row, 2, 3);
        // Every row adds an absent stretch from the previous end to its start, then the
        // deformation itself. A row starting exactly where the last one ended gives an absent
        // record of zero length.
        VAprinfoObjectDescrRecord absent;
        absent.base = previousEnd;
        absent.end = s;
        VAprinfoObjectDescrRecord present;
        present.isThere = true;
        present.base = s;
        present.end = e;
        present.descr = frame.ReadString(row, 4);
        apr.subgradeList.Add(absent);
        apr.subgradeList.Add(present);
        // This is updated only after all reads, so a skipped row leaves previousEnd in place for
        // the next row's absent stretch.
        previousEnd = e;
    });
    VAprinfoObjectDescrRecord last;
    last.base = previousEnd;
    last.end = apr.absCoordEnd;
    apr.subgradeList.Add(last);
    apr.subgradeList.MakeContinuous(apr.absCoordBase, apr.absCoordEnd);
}
