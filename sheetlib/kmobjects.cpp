// The annotations of a kilometre that every sheet shows: the a-priori objects
// of the kilometre in the strip providers and their starts and ends as
// events, with ticks across the graph field where an object begins or ends.

#include <cmath>

#include "baselib/textformat.h"
#include "calclib/detection/overstepselection.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/situation/situation.h"
#include "grlib/containerdata.h"
#include "grlib/recordproviders.h"
#include "sheetlib/mvgraph.h"

namespace {

// Sampling steps of the status strips, m.
constexpr double kPassportStep = 5;
constexpr double kSpalaStep = 20;
constexpr double kThreadStep = 5;

// A status value as the status elements read it: in the flags, a negative
// code as its 32-bit form.
uint64_t StatusFlags(int32_t value)
{
    // Casts through uint32_t so a negative code keeps its 32-bit pattern: -1 becomes 0xFFFFFFFF,
    // not a 64-bit all-ones value.
    return static_cast<uint64_t>(static_cast<uint32_t>(value));
}

}  // namespace

// Fills the sheet's providers and events for one kilometre from the a-priori data over the
// kilometre record B..E. It only appends, so the providers must be emptied between kilometres,
// which the processor's ClearData does.
void VMVGraph::FillKmObjects(const VMVKmData& km, const VSituation& situation)
{
    const VRideSettings& settings = environment_.context->settings;
    const VAprinfoKmRecord kmRecord = situation.GetKm(km.GetKmNum());
    const double B = kmRecord.base, E = kmRecord.end;
    // onKm compares kilometre numbers of the real coordinate, not the range B..E; event writes the
    // rounded metre as the first text, and tick adds a point to lineData at x.
    const auto onKm = [&](double x) { return situation.GetRealCoord(x).km == km.GetKmNum(); };
    const auto event = [&](double x, const std::wstring& text, uint64_t kind) {
        eventData->AddEvent(x, FormatText(L"%.0f", {double(situation.GetRealCoord(x).m)}), text, kind);
    };
    const auto tick = [&](double x) { lineData->AddPoint(x, 0, 0); };
    const auto speedsText = [&](const VSpeeds& speeds) { return GetSpeedsTextByInstruction(speeds, settings.cdi436); };

    // 1. A-priori objects.
    const VAprinfo& aprinfo = situation.GetAprinfo();
    bridgeData->Load(aprinfo, B, E, false);
    bridgeAreaData->Load(aprinfo, B, E, true);
    tunnelData->Load(aprinfo, B, E, false);
    tunnelAreaData->Load(aprinfo, B, E, true);
    crossingData->Load(aprinfo, B, E);
    chamferedJointData->Load(aprinfo, B, E);

    // 2. Plan curves: one event per radius element, at its start when that
    // is on the kilometre, else at its end.
    for (const VAprinfoPlanCurve& curve : situation.SelectPassportCurves(B, E).curvePlanList.records) {
        // Radius element j lies between labels 2j+1 and 2j+2, and the loop stops when either list
        // runs out. Example: 2 radii and 5 labels: j=0 uses labels 1 and 2, j=1 labels 3 and 4.
        for (size_t j = 0; j < curve.radius.size() && 2 * j + 2 < curve.labels.size(); ++j) {
            const double u = curve.labels[2 * j + 1].coord, v = curve.labels[2 * j + 2].coord;
            const VAprinfoPlanRadius& element = curve.radius[j];
            const std::wstring text =
                FormatText(L"R:%.0f H:%.0f Ш:%.0f И:%.0f",
                           {element.radius, situation.GetRoundedLevel((u + v) / 2), element.width, element.wear});
            // A start inside the half-open range gives a begin event (kind 2); otherwise an end
            // inside it gives an end event (kind 0). An element reaching across the whole
            // kilometre gives none.
            if (B <= u && u < E)
                event(u, text, 2);
            else if (B <= v && v < E)
                event(v, text, 0);
        }
    }

    // 3. Order speeds.
    for (const VAprinfoSpeedRecord& record : situation.SelectSpeedRecords(B, E)) {
        const std::wstring text = L"Уст. " + speedsText(record.spd);
        // Only the start of an order speed gets a tick.
        if (onKm(record.base)) {
            event(record.base, text, 2);
            tick(record.base);
        }
        if (onKm(record.end))
            event(record.end, text, 0);
    }

    // 4. Temporary speed limits, with the reason beside the start.
    for (const VAprinfoTempSpeedRecord& record : situation.SelectTempSpeedRecords(B, E)) {
        const std::wstring text =
            FormatText(L"Врем. %1% до %2%", {speedsText(record.spd), FormatDateRuW(record.time_end)});
        // Temporary limits are tested against the closed range B..E instead of onKm. The start
        // adds a second event, kind 1, carrying the full reason in place of the metre, with an
        // empty second text.
        if (B <= record.base && record.base <= E) {
            event(record.base, text, 2);
            tick(record.base);
            eventData->AddEvent(record.base, record.reason_full, L"", 1);
        }
        if (B <= record.end && record.end <= E) {
            event(record.end, text, 0);
            tick(record.end);
        }
    }

    // 5. Stations.
    for (const VAprinfoPntRecord& record : situation.SelectStations(B, E)) {
        if (onKm(record.base)) {
            event(record.base, record.name, 2);
            tick(record.base);
        }
        if (onKm(record.end))
            event(record.end, record.name, 0);
    }

    // 6. Administrative divisions.
    for (const VAprinfoDivisionRecord& record : situation.SelectDivisions(B, E)) {
        // A division record that IsEmpty gets a fixed text instead of its section text.
        const std::wstring text = record.IsEmpty() ? L"Выход за пределы направления" : record.GetSectionText(L"/");
        if (onKm(record.base)) {
            event(record.base, text, 2);
            tick(record.base);
        }
        if (onKm(record.end))
            event(record.end, text, 0);
    }

    // 7. Repairs.
    for (const VAprinfoRepairRecord& record : situation.SelectRepairs(B, E)) {
        const std::wstring text =
            FormatText(L"%s %d.%d", {record.type_descr, int(record.end_date.month), int(record.end_date.year)});
        // Each end of a repair or test run on the kilometre gets an event and a tick, the begin
        // with kind 2 and the end with kind 0.
        for (const auto& [x, kind] : {std::pair{record.base, 2}, std::pair{record.end, 0}})
            if (onKm(x)) {
                event(x, text, kind);
                tick(x);
            }
    }

    // 8. Test runs.
    for (const VAprinfoTestrunRecord& record : situation.SelectTestruns(B, E)) {
        const std::wstring text =
            FormatText(L"%s %s", {GetTestrunMachineText(record.machine), speedsText(record.spd)});
        for (const auto& [x, kind] : {std::pair{record.base, 2}, std::pair{record.end, 0}})
            if (onKm(x)) {
                event(x, text, kind);
                tick(x);
            }
    }

    // 9. Welded rail, left then right.
    for (const auto& [side, data] : {std::pair{-1, wobLeftData}, std::pair{1, wobRightData}})
        for (const VAprinfoWobRecord& record : situation.SelectWobLabels(B, E, side))
            data->AddPoint(record.base, std::fabs(record.end - record.base), side, 0, record.num, 0);

    // 10. Object descriptions.
    for (const VAprinfoObjectDescrRecord& record : situation.SelectSubgrades(B, E))
        subgradeData->AddPoint(record.base, std::fabs(record.end - record.base), 0, 0, std::wstring(), 0);

    // 11. Status strips.
    for (double x = B; x < E; x += kPassportStep) {
        // 0 where an exclusion is found at x, 1 elsewhere.
        const int32_t present = situation.FindExclusion(x) ? 0 : 1;
        passportStatusData->AddPoint(x, 0, present, 0, std::wstring(), StatusFlags(present));
    }
    for (double x = B; x < E; x += kSpalaStep) {
        const int32_t code = situation.GetSpalaType(x);
        spalaStatusData->AddPoint(x, 0, code, 0, std::wstring(), StatusFlags(code));
    }
    for (double x = B; x < E; x += kThreadStep) {
        // With the cdi436 setting the curve side's sign is flipped.
        const int32_t side = settings.cdi436 ? -situation.GetCurveSide(x) : situation.GetCurveSide(x);
        threadStatusData->AddPoint(x, 0, side, 0, std::wstring(), StatusFlags(side));
    }

    // 12 and 13. Switches, and in developer mode their letters and ranges.
    const int sc = settings.switchSideCorrection;
    for (const VCorrectedSwitch& sw : situation.GetSwitchesInRange(VInterval(B, E, true, true))) {
        switchData2->AddSwitch(sw);
        switchSectionData2->AddSwitch(sw);
        const VInterval range = sw.GetRange(sc);
        tick(range.begin);
        tick(range.end);
        const double first = sw.GetCoord(1);
        event(first, FormatText(L"Стр. %1% %2%", {sw.num, sw.cross_mark}), 1);
        // A non-zero correction adds a second event at the same coordinate.
        if (const double correction = sw.GetCorrection(); correction != 0)
            event(first, FormatText(L"Положение стрелки %1% (%2% м)", {sw.num, correction}), 1);
        const VInterval section = sw.GetSectionRange(sc);
        const int side = sw.GetSide(sc);
        // product is +1 when side and direction agree in sign, -1 when they differ, and a
        // direction of 0 counts as positive. The section goes to waySectionData1 for +1, to
        // waySectionData2 for -1, and to both when side is 0. Example: side -1 and direction -3
        // give +1, so data 1 only.
        const int product = side * (sw.GetDirection(sc) < 0 ? -1 : 1);
        if (side == 0 || product == 1)
            waySectionData1->AddPoint(section.begin, section.end - section.begin, 0, 0, std::wstring(), 0);
        if (side == 0 || product == -1)
            waySectionData2->AddPoint(section.begin, section.end - section.begin, 0, 0, std::wstring(), 0);
        // Developer mode marks coordinates 1 and 2 on markData2, the front and rear on markData3
        // when side is 1 and on markData2 otherwise, and the whole range on waySectionData3.
        if (environment_.settings.developerMode) {
            markData2->AddPoint(first, 0, 0, 0, L"о", 0);
            markData2->AddPoint(sw.GetCoord(2), 0, 0, 0, L"x", 0);
            VDequeData& further = side == 1 ? *markData3 : *markData2;
            further.AddPoint(sw.GetFrontCoord(), 0, 0, 0, L"j", 0);
            further.AddPoint(sw.GetRearCoord(), 0, 0, 0, L"t", 0);
            waySectionData3->AddPoint(range.begin, range.end - range.begin, 0, 0, std::wstring(), 0);
        }
    }

    // 14. Insulated joints.
    for (const VAprinfoBasicLabel& joint : situation.SelectInsulatedJoints(VInterval(B, E, true, true)))
        insulatedJointData->AddPoint(joint.coord, 0, 0, 0, L"ис", 0);

    // 15. Side-track stretches.
    for (const VInterval& stretch : km.GetSidewayRanges(situation)) {
        event(stretch.begin, std::wstring(), 2);
        tick(stretch.begin);
        event(stretch.end, std::wstring(), 0);
        tick(stretch.end);
        waySectionData4->AddPoint(stretch.begin, stretch.end - stretch.begin, 0, 0, std::wstring(), 0);
    }

    // 16. RFID tags and operator marks of the frames.
    const bool operatorMarks = IsYes(L"SHOW_OPERATOR_MARKS");
    static const std::pair<int, const wchar_t*> kMarkLetters[] = {{1, L"м"}, {3, L"в"}, {5, L"п"}, {6, L"к"}};
    for (size_t i = 0; i < km.GetFrameCount(); ++i) {
        const VMvParameter& frame = km.GetFrame(i);
        const double x = frame.correctedAbsCoord;
        // A tag of zero adds no point.
        if (frame.rfidTag != 0)
            rfidData->AddPoint(x, 0, 0, 0, FormatText(L"%d", {frame.rfidTag}), 0);
        if (operatorMarks && frame.marks.AnyAfterFirst())
            for (const auto& [flag, letter] : kMarkLetters)
                if (frame.marks[flag])
                    markData->AddPoint(x, 0, 0, 0, letter, 0);
    }

    // 17. The kilometre's end.
    tick(km.GetEnd());
}
