/*
 * Builds the records that the kilometre rater and the ride's end produce from collections rather
 * than from one wave. Kilometre counts start from KmCountData, then StepDown searches their speed
 * restriction by setting each candidate on the record and asking the maker's test. Summaries merge
 * one side's list into a single record whose type gains 1000 when an over-limit member is present.
 * Service and control-area records start from point or run data, and each maker ends by copying
 * the data, adding the ride's direction with SetRide and building a fresh record from that copy.
 */
#include "calclib/detectors/kmrecords.h"

#include <algorithm>
#include <cmath>

#include "baselib/exception.h"
#include "baselib/mathlib.h"
#include "baselib/textformat.h"
#include "calclib/detection/speedstepdown.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// Null options count as not ЦП-617.
bool IsCp617(const VDetectOptionsPtr& options)
{
    return options && options->IsInstructionCP617();
}

// Each maker calls this on the data of the record it finally returns, so every record carries the
// car orientation and move direction.
void SetRide(VOverstepData& d, const VTrackSituation& situation)
{
    d.carOrientation = situation.GetCarOrientation();
    d.moveDirection = situation.GetMoveDirection();
}

// The members of a kilometre count up to its restriction.
VOverstepData KmCountData(const std::deque<VOverstepPtr>& members, uint32_t type, const VTrackSituation& situation,
                          const VDetectOptionsPtr& options)
{
    // Needs at least one member, since front() and back() are read. Worked example: members at
    // 1200.4 and 1950.7 give coord 1949.7 and length floor(750.3) = 750. The speeds are taken over
    // [min, max], so this works whichever way the ride runs.
    VOverstepData d;
    d.options = options;
    d.begin = members.front()->GetCoord();
    d.end = members.back()->GetCoord();
    d.coord = std::max(d.begin, d.end) - 1;
    d.wayCoord = situation.GetRealCoord(Round(d.coord));
    d.type = type;
    d.length = std::floor(std::fabs(d.end - d.begin));
    d.prkSpeeds = situation.GetMaxSpeeds(std::min(d.begin, d.end), std::max(d.begin, d.end));
    d.restrictedSpeeds = d.prkSpeeds;
    return d;
}

// Steps the record's restriction down while holds(record) says so and its
// largest speed is above the floor; the record is asked with each set.
template <class Record, class Holds>
VOverstepPtr StepDown(std::shared_ptr<Record> record, int floor, bool cp617, const VTrackSituation& situation,
                      Holds&& holds)
{
    // The lambda puts each candidate on the record before calling holds, so holds can read the
    // candidate back through GetRestrictedSpeeds (D3 does). The record can be left holding a tried
    // candidate, which is why the found restriction is set again below.
    const VSpeeds restriction = SearchRestrictionSpeeds(record->GetRestrictedSpeeds(), floor, cp617,
                                                        [&](const VSpeeds& speeds) {
                                                            record->SetRestrictedSpeeds(speeds);
                                                            return holds(*record);
                                                        });
    record->SetRestrictedSpeeds(restriction);
    // SetRide writes to a copy of the data rather than to the record, so the record is rebuilt
    // from that copy.
    VOverstepData d = record->GetData();
    SetRide(d, situation);
    // The members stay; only the ride's direction is added.
    return std::make_shared<Record>(std::move(d), record->GetMembers());
}

// The summary of canting or NPK deviations; bigType answers whether the
// list holds an over-limit member of the side.
template <class Record>
VOverstepPtr MakeSummary(const std::deque<VOverstepPtr>& list, uint32_t leftType, uint32_t rightType,
                         uint32_t leftBig, uint32_t rightBig, const VTrackSituation& situation,
                         const VDetectOptionsPtr& options, bool canting)
{
    const VBasicOverstep& first = *list.front();
    const VBasicOverstep& last = *list.back();
    VOverstepData d;
    d.options = options;
    d.begin = first.GetBegin();
    d.end = last.GetEnd();
    d.dpp = first.GetDpp();
    d.startDpp = first.GetDpp();
    d.endDpp = last.GetDpp();
    d.pprFrameCode = first.GetPprFrameCode();
    d.pprFileCode = first.GetPprFileCode();
    d.time = first.GetTime();
    d.latitude = first.GetLatitude();
    d.longitude = first.GetLongitude();
    d.altitude = first.GetAltitude();
    d.startLatitude = first.GetLatitude();
    d.startLongitude = first.GetLongitude();
    d.startAltitude = first.GetAltitude();
    d.endLatitude = last.GetLatitude();
    d.endLongitude = last.GetLongitude();
    d.endAltitude = last.GetAltitude();
    d.coord = std::min(first.GetCoord(), last.GetCoord());
    d.wayCoord = situation.GetRealCoord(Round(d.coord));
    // True when any member of the list has the type.
    const auto holds = [&](uint32_t type) {
        return std::any_of(list.begin(), list.end(), [type](const VOverstepPtr& o) { return o->IsType(type); });
    };
    // Only the first member's side decides the type. A side other than -1 or 1 leaves d.type unset
    // here and big false.
    const int32_t side = first.GetSide();
    bool big = false;
    if (side == -1) {
        big = holds(leftBig);
        d.type = big ? leftType + 1000 : leftType;
    } else if (side == 1) {
        big = holds(rightBig);
        d.type = big ? rightType + 1000 : rightType;
    }
    const double x = d.coord;
    d.prkSpeeds = situation.GetSpeeds(x);
    d.tempSpeeds = situation.GetTempSpeeds(x);
    d.restrictedSpeeds = d.prkSpeeds;
    auto record = std::make_shared<Record>(std::move(d));
    // The data is read back after SetSituation, so the copy carries whatever the record filled in
    // from the situation.
    record->SetSituation(situation);
    VOverstepData filled = record->GetData();
    // The first of equal values wins either way.
    const bool largest = first.GetValue() > 5;
    double value = first.GetValue();
    double length = 0;
    for (const VOverstepPtr& o : list) {
        if (largest ? o->GetValue() > value : o->GetValue() < value)
            value = o->GetValue();
        length += o->GetLength();
    }
    filled.value = value;
    filled.length = length;
    if (canting && big)
        filled.comments.push_back(L">85 мм");
    SetRide(filled, situation);
    return std::make_shared<Record>(std::move(filled));
}

// A service record at x with the value v rounded to 0.1.
VOverstepData ServiceData(double x, double v, uint32_t type, const VTrackSituation& situation,
                          const VDetectOptionsPtr& options)
{
    VOverstepData d;
    d.options = options;
    // A point record: begin, end and coord coincide, and the length is fixed at 1.
    d.begin = d.end = d.coord = x;
    d.wayCoord = situation.GetRealCoord(Round(x));
    d.value = RoundTo(v, 1);
    d.length = 1;
    d.type = type;
    // These records take no situation texts, but they are filed with the
    // kilometre they lie on: left without its index the kilometre stage
    // would find them no kilometre, and they would be missing from the
    // kilometre's data and the control workbook.
    d.kmDivisionIndex = static_cast<int64_t>(situation.GetKmDivisionIndex(Round(x)));
    return d;
}

// The control-area types measured by their mean; every other type uses the standard deviation.
constexpr uint32_t kMeanTypes[] = {29,    30,    10016, 10017, 10018, 10036, 10043, 10044, 10047, 10048,
                                   10051, 10052, 10055, 10056, 10057, 10058, 10066, 10067, 10074};

// These types are valued in hundredths: the statistic is divided by 100 and both value and norm
// keep two decimals.
bool IsCantingControlType(uint32_t type)
{
    return type >= 10051 && type <= 10054;
}

}  // namespace

VOverstepPtr MakeK100Overstep(std::deque<VOverstepPtr> members, const VTrackSituation& situation,
                              const VDetectOptionsPtr& options)
{
    // Type 54. The test always holds, so only the floor of 60 bounds the step-down.
    VOverstepData d = KmCountData(members, 54, situation, options);
    auto record = std::make_shared<VK100Overstep>(std::move(d), std::move(members));
    return StepDown(record, 60, IsCp617(options), situation, [](const VBasicOverstep&) { return true; });
}

VOverstepPtr MakeK60Overstep(std::deque<VOverstepPtr> members, const VTrackSituation& situation,
                             const VDetectOptionsPtr& options)
{
    // Type 55, stepped down exactly as K100.
    VOverstepData d = KmCountData(members, 55, situation, options);
    auto record = std::make_shared<VK60Overstep>(std::move(d), std::move(members));
    return StepDown(record, 60, IsCp617(options), situation, [](const VBasicOverstep&) { return true; });
}

VOverstepPtr MakeW10Overstep(std::deque<VOverstepPtr> members, const VTrackSituation& situation,
                             const VDetectOptionsPtr& options)
{
    // Type 53, floor 25. A candidate is kept while more than 10 high-degree units count under it.
    VOverstepData d = KmCountData(members, 53, situation, options);
    auto record = std::make_shared<VW10Overstep>(std::move(d), std::move(members));
    return StepDown(record, 25, IsCp617(options), situation,
                    [&](const VW10Overstep& r) { return r.CountHighDegrees(situation) > 10; });
}

VOverstepPtr MakeD3Overstep(std::deque<VOverstepPtr> members, const VTrackSituation& situation,
                            const VDetectOptionsPtr& options)
{
    // Type 81, floor 0. The required count depends on the candidate itself: under a candidate
    // whose largest speed is 80 it needs 6 high-degree members, under 60 only 3.
    VOverstepData d = KmCountData(members, 81, situation, options);
    auto record = std::make_shared<VD3Overstep>(std::move(d), std::move(members));
    return StepDown(record, 0, IsCp617(options), situation, [&](const VD3Overstep& r) {
        const VSpeeds& speeds = r.GetRestrictedSpeeds();
        const double count = r.CountHighDegrees(speeds, situation);
        return speeds.GetMaxSpeed() > 60 ? count >= 6 : count >= 3;
    });
}

VOverstepPtr MakeSummaryCantingOverstep(const std::deque<VOverstepPtr>& list, const VTrackSituation& situation,
                                        const VDetectOptionsPtr& options)
{
    return MakeSummary<VSummaryCantingOverstep>(list, 79, 80, 10041, 10042, situation, options, true);
}

VOverstepPtr MakeSummaryNPKOverstep(const std::deque<VOverstepPtr>& list, const VTrackSituation& situation,
                                    const VDetectOptionsPtr& options)
{
    return MakeSummary<VSummaryNPKOverstep>(list, 106, 107, 10078, 10079, situation, options, false);
}

VOverstepPtr MakeWheelDiameterOverstep(double x, double v, const VTrackSituation& situation,
                                       const VDetectOptionsPtr& options)
{
    VOverstepData d = ServiceData(x, v, 10038, situation, options);
    // Max and min equal the rounded value.
    d.maxValue = d.minValue = d.value;
    // The test uses the rounded value. Worked example: v = -4.96 rounds to -5.0, whose magnitude
    // is not below 5, so the comment is "не в норме".
    d.comments.push_back(std::fabs(d.value) < 5 ? L"в норме" : L"не в норме");
    SetRide(d, situation);
    return std::make_shared<VWheelDiameterOverstep>(std::move(d));
}

VOverstepPtr MakeWidthZeroOverstep(double x, double v, uint32_t type, const VTrackSituation& situation,
                                   const VDetectOptionsPtr& options)
{
    VOverstepData d = ServiceData(x, v, type, situation, options);
    // The comment shows the unrounded v with two decimals, while the value is rounded to 0.1.
    d.comments.push_back(FormatText(L"%1$.2f", {v}));
    SetRide(d, situation);
    return std::make_shared<VWidthZeroOverstep>(std::move(d));
}

VOverstepPtr MakeWidthCorrelationOverstep(double begin, double end, double value, uint32_t type,
                                          const VTrackSituation& situation, const VDetectOptionsPtr& options)
{
    // Placed 1 m before the larger end, like the kilometre counts, and the kilometre index comes
    // from that point. Begin and end are then overwritten with the span. Worked example: 5000 to
    // 5000.3 rounds to 0, so the length becomes 1.
    VOverstepData d = ServiceData(std::max(begin, end) - 1, value, type, situation, options);
    d.begin = begin;
    d.end = end;
    d.length = std::max(1.0, Round(std::fabs(end - begin)));
    SetRide(d, situation);
    return std::make_shared<VWidthCorrelationOverstep>(std::move(d));
}

int GetControlSectionParameterIndex(int parameterCode)
{
    // Several measured codes share one area index; the index selects the passport widths read
    // below.
    switch (parameterCode) {
    case 29:
        return 0;
    case 31:
    case 32:
    case 33:
    case 65:
    case 239:
        return 1;
    case 68:
        return 2;
    case 69:
        return 3;
    case 46:
    case 70:
        return 4;
    case 47:
    case 71:
        return 5;
    case 72:
        return 6;
    case 73:
        return 7;
    case 228:
        return 8;
    case 229:
        return 9;
    case 137:
        return 10;
    default:
        throw VSimpleException(L"имя типа контрольной секции", L"", __FILE__, __LINE__);
    }
}

bool IsControlSectionMeanType(uint32_t type)
{
    return std::find(std::begin(kMeanTypes), std::end(kMeanTypes), type) != std::end(kMeanTypes);
}

VOverstepPtr MakeControlSectionOverstep(const VExcess& run, const VTrackSituation& situation, uint32_t type,
                                        int parameterCode, const VDetectOptionsPtr& options)
{
    // An unknown code throws here, before anything is read from the run.
    const int index = GetControlSectionParameterIndex(parameterCode);
    const VPoint& middle = run.GetMiddlePoint();
    const VPoint& first = run.GetPoints().front();
    const VPoint& last = run.GetPoints().back();
    VOverstepData d;
    d.options = options;
    d.type = type;
    d.begin = run.GetBegin();
    d.end = run.GetEnd();
    d.dpp = middle.counter;
    d.startDpp = first.counter;
    d.endDpp = last.counter;
    d.pprFrameCode = middle.pprFrameCode;
    d.pprFileCode = middle.pprFileCode;
    d.latitude = middle.latitude;
    d.longitude = middle.longitude;
    d.altitude = middle.altitude;
    d.time = middle.time;
    d.startLatitude = first.latitude;
    d.startLongitude = first.longitude;
    d.startAltitude = first.altitude;
    d.endLatitude = last.latitude;
    d.endLongitude = last.longitude;
    d.endAltitude = last.altitude;
    d.coord = middle.coord;
    // The real coordinate and the passport values are both looked up at the rounded middle
    // coordinate.
    const double x = Round(d.coord);
    d.wayCoord = situation.GetRealCoord(x);
    d.maxValue = RoundTo(run.GetMaxValue(), 1);
    d.minValue = RoundTo(run.GetMinValue(), 1);
    const bool mean = IsControlSectionMeanType(type);
    const double statistic = mean ? run.GetMeanValue() : run.GetStdDeviation();
    if (IsCantingControlType(type))
        d.value = RoundTo(statistic / 100, 2);
    else if (type >= 10055 && type <= 10058)
        d.value = RoundTo(statistic, 1) + 72.5;
    else
        d.value = RoundTo(statistic, 1);
    const double passport = mean ? situation.GetCheckSectionMoWidth(index, x)
                                 : situation.GetCheckSectionSkoWidth(index, x);
    // The norm is rounded to the same precision as the value it is set against.
    d.norm = RoundTo(passport, IsCantingControlType(type) ? 2 : 1);
    d.length = std::max(1.0, Round(run.GetLength()));
    auto record = std::make_shared<VControlSectionOverstep>(std::move(d));
    record->SetSituation(situation);
    // The comments go onto the record, and the data read back afterwards carries them into the
    // returned copy.
    record->AddComment(record->IsWithinTolerance() ? L"в норме!" : L"не в норме!");
    // With null options the values comment is skipped.
    if (options && options->GetOption(L"SHOW_CONTROL_SECTION_VALUES").IsYes())
        record->AddComment(FormatText(L"(%1%/%2%)", {record->GetValue(), record->GetNorm()}));
    VOverstepData filled = record->GetData();
    SetRide(filled, situation);
    return std::make_shared<VControlSectionOverstep>(std::move(filled));
}
