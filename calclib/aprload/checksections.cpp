// Check sections with their reference statistics, the stations with the
// stretches between them, and the order speeds by train category.

#include <array>
#include <optional>

#include "calclib/aprload/loadframe.h"
#include "calclib/aprload/passportsections.h"

namespace {

// Check-section types in the order they are read, with their mean column;
// the deviation column follows it.
constexpr std::array<std::pair<int, uint64_t>, 11> kCheckSectionColumns = {{
    {1, 4}, {0, 6}, {2, 8}, {3, 10}, {4, 12}, {5, 14}, {6, 16}, {7, 18}, {8, 20}, {9, 22}, {10, 24},
}};

// Train category of each speed column speed1 ... speed13 (category 3, the
// weighted average, has none).
constexpr std::array<VTrainCategory, 13> kSpeedColumnCategories = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

}  // namespace

// Each row is one stretch. Each of the eleven statistics that is present in the row adds a copy of
// the stretch, with that statistic's mean and deviation, to the check-section list of its type.
// Example: a row with avg_width 1520.5 and a null sko_width adds to checkSections[1] a record with
// mo 1520.5 and sko 0.
void LoadCheckSections(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    frame.RunForPeriod(std::wstring(L"select t.start_km, t.start_m, t.end_km, t.end_m, ") +
                           L"t.avg_width, t.sko_width, t.avg_level, t.sko_level, " +
                           L"t.podukl_mo, t.podukl_sko, t.r_podukl_mo, t.r_podukl_sko, " +
                           L"t.shgr_mo, t.shgr_sko, t.r_shgr_mo, t.r_shgr_sko, " +
                           L"t.izn_ng_mo, t.izn_ng_sko, t.r_izn_ng_mo, t.r_izn_ng_sko, " +
                           L"t.plecho_mo, t.plecho_sko, t.r_plecho_mo, t.r_plecho_sko, t.box_mo, t.box_sko " +
                           L"from apr_check_sections t inner join apr_check_sections_period p " +
                           L"on t.apr_check_sections_period_id = p.id ",
                       L" order by t.start_km, t.start_m;");
    frame.ReadRows([&](uint64_t row) {
        const VIBDataHandlerParameter& r = frame.Result();
        VAprinfoControlAreaRecord record;
        record.isThere = true;
        record.base = frame.ReadAbsCoord(row, 0, 1);
        record.end = frame.ReadAbsCoord(row, 2, 3);
        // A row outside the section is left before any statistic is read.
        if (!apr.IsInSection(record))
            return;
        // Every value is read before any list changes.
        std::array<std::optional<std::pair<float, float>>, kCheckSectionColumns.size()> values;
        for (size_t i = 0; i < kCheckSectionColumns.size(); ++i) {
            const uint64_t mean = kCheckSectionColumns[i].second;
            // A null mean leaves out that type for this row. A null deviation alone becomes 0.
            if (r.GetField(row, mean).IsNull())
                continue;
            const VIBValue& deviation = r.GetField(row, mean + 1);
            values[i] = std::make_pair(static_cast<float>(r.GetField(row, mean).GetDouble()),
                                       deviation.IsNull() ? 0.0f : static_cast<float>(deviation.GetDouble()));
        }
        // One record is reused for every type: base and end stay fixed while mo and sko are
        // overwritten before each Add.
        for (size_t i = 0; i < kCheckSectionColumns.size(); ++i) {
            if (!values[i])
                continue;
            record.mo = values[i]->first;
            record.sko = values[i]->second;
            apr.checkSections[kCheckSectionColumns[i].first].Add(record);
        }
    });
}

void LoadStations(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    const uint64_t count = frame.RunForPeriod(
        std::wstring(L"select t.code, t.name, s.start_km, s.start_m, s.end_km, s.end_m, s.axis_km, s.axis_m ") +
            L"from adm_station t inner join tpl_station_section s on t.id = s.adm_station_id " +
            L"inner join tpl_station_section_period p on p.id = s.tpl_station_section_period_id ",
        L" order by s.axis_km, s.axis_m;");
    // With no station rows the list stays empty; not even the end stretch is added.
    if (count == 0)
        return;
    // runningEnd and runningName carry the end and name of the last station added. They start at
    // the section base with the unknown name.
    double runningEnd = apr.absCoordBase;
    std::wstring runningName = L"????";
    auto stretch = [&](double base, double end, const std::wstring& next) {
        VAprinfoPntRecord record;
        record.base = base;
        record.end = end;
        record.isThere = false;
        record.axis = (end + base) * 0.5;
        record.code = 0;
        record.name = runningName + L" - " + next;
        record.nameReverse = next + L" - " + runningName;
        apr.pntList.Add(record);
    };
    frame.ReadRows([&](uint64_t row) {
        VAprinfoPntRecord station;
        // A code that is no decimal number, or beyond 32 bits, makes the row
        // unreadable: it is reported and skipped, the other stations load.
        station.code = frame.ReadInt32(row, 0);
        station.name = frame.ReadString(row, 1);
        station.nameReverse = station.name;
        station.base = frame.ReadAbsCoord(row, 2, 3);
        station.end = frame.ReadAbsCoord(row, 4, 5);
        station.axis = frame.ReadAbsCoord(row, 6, 7);
        station.isThere = true;
        // Only a gap creates a stretch record. A station that touches or overlaps the one before
        // gets none, and runningEnd still takes its end, even if that end is smaller.
        if (station.base > runningEnd)
            stretch(runningEnd, station.base, station.name);
        apr.pntList.Add(station);
        runningEnd = station.end;
        runningName = station.name;
    });
    VAprinfoPntRecord last;
    last.base = runningEnd;
    last.end = apr.absCoordEnd;
    last.axis = (apr.absCoordEnd + runningEnd) * 0.5;
    last.name = runningName + L" - ????";
    last.nameReverse = L"???? - " + runningName;
    apr.pntList.Add(last);
    // MakeContinuous receives the section bounds after every record has been added, including the
    // closing stretch.
    apr.pntList.MakeContinuous(apr.absCoordBase, apr.absCoordEnd);
}

void LoadOrderSpeeds(VAprinfoLoadFrame& frame, bool cdi436)
{
    VAprinfo& apr = frame.Apr();
    VIBParameters parameters;
    // The way id binds the first placeholder and the date the second; the instruction literal sits
    // between them in the text.
    parameters.AddInteger(frame.WayId()).AddDate(ToDateTm(frame.Date()));
    // The instruction flag is the program's own 0 or 1 and stays in the text.
    frame.Run(std::wstring(L"select speed1, speed2, speed3, speed4, speed5, speed6, speed7, speed8, speed9, "
                           L"speed10, speed11, speed12, speed13, start_abs, end_abs ") +
                  L"from GET_SPEEDS_SECTIONS(?, " + (cdi436 ? L"0" : L"1") + L", ?);",
              parameters);
    frame.ReadRows([&](uint64_t row) {
        const VIBDataHandlerParameter& r = frame.Result();
        VAprinfoSpeedRecord record;
        // Columns 13 and 14 are already absolute coordinates, so they are not converted from km
        // and metre.
        record.base = r.GetField(row, 13).GetDouble();
        record.end = r.GetField(row, 14).GetDouble();
        if (!apr.IsInSection(record))
            return;
        // Column index maps to category through the table. Example: speed1 120 and speed4 80 set
        // category 0 to 120 and category 4 to 80, and leave the rest unset.
        for (size_t column = 0; column < kSpeedColumnCategories.size(); ++column) {
            const int64_t speed = r.GetField(row, column).GetInteger();
            // A zero or negative value leaves that category unset for the record.
            if (speed > 0)
                record.spd.SetSpeed(kSpeedColumnCategories[column], VSpeed(static_cast<int32_t>(speed)));
        }
        apr.speedList.Add(record);
    });
    std::wstring gaps;
    // On failure the gap text goes in front of the earlier messages and the error flag is set.
    // speedStatus becomes 1 in either case.
    if (!apr.speedList.NormalizeSpeeds(apr.absCoordBase, apr.absCoordEnd, gaps)) {
        apr.error = true;
        apr.message = std::wstring(L"Отсутствуют скорости по приказу") + L":" + gaps + L"\n" + apr.message;
    }
    apr.speedStatus = 1;
}
