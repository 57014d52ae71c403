/*
 * Fills the fields a wave deviation record takes from its wave and the track situation, and
 * supplies the shared decisions that the family record makers apply on top: near-limit tests, the
 * bridge step-down of the restriction, the test-run tables and the wave's value above the working
 * zero lines. The builder is made first. The rules then change its restriction, comments and type
 * bits through the VRecordBuilder calls. The test-run tables are constant arrays read by one table
 * walker.
 */
#include "calclib/detectors/waverecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "baselib/mathlib.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/normsearch.h"
#include "calclib/oversteps/overstep_order.h"
#include "calclib/oversteps/tracksituation.h"

double GetRoundedWaveLength(const VWave& wave)
{
    // Any rounded length of 1 or less, 0 included, comes out as 1, so a record length is never
    // zero.
    const double length = Round(std::fabs(wave.GetFirst().coord - wave.GetSecond().coord));
    return length > 1.0 ? length : 1.0;
}

VWaveRecordBuilder::VWaveRecordBuilder(const VWave& wave, double auxValue, double value, double length,
                                       int32_t side, int64_t degree, const VWaveContext& context)
{
    const VPoint& first = wave.GetFirst();
    const VPoint& second = wave.GetSecond();
    VOverstepData& d = data_;
    TakeRide(d, context.ride);
    d.options = context.options;
    d.begin = first.coord;
    d.end = second.coord;
    d.startDpp = first.counter;
    d.endDpp = second.counter;
    d.startLatitude = first.latitude;
    d.startLongitude = first.longitude;
    d.startAltitude = first.altitude;
    d.endLatitude = second.latitude;
    d.endLongitude = second.longitude;
    d.endAltitude = second.altitude;
    // Otherwise the middle point's counter, frame codes, position and time are not written here,
    // and only the coordinate is set, to the midpoint of the two ends.
    if (wave.LiesWithinPoints()) {
        const VPoint& middle = wave.GetMiddlePoint();
        d.coord = middle.coord;
        d.dpp = middle.counter;
        d.pprFrameCode = middle.pprFrameCode;
        d.pprFileCode = middle.pprFileCode;
        d.latitude = middle.latitude;
        d.longitude = middle.longitude;
        d.altitude = middle.altitude;
        d.time = middle.time;
    } else {
        d.coord = (d.begin + d.end) / 2;
    }
    const VTrackSituation& situation = *context.situation;
    // Read only after d.coord is set, so the railway coordinate and all three speed sets refer to
    // the place just chosen. The restriction starts as a copy of the permitted speeds, and the
    // family rules work from there.
    const double rc = GetCoord();
    d.wayCoord = situation.GetRealCoord(rc);
    d.maxValue = d.minValue = auxValue;
    d.value = value;
    d.length = length;
    d.side = side;
    d.degree = degree;
    d.prkSpeeds = situation.GetSpeeds(rc);
    d.tempSpeeds = situation.GetTempSpeeds(rc);
    d.restrictedSpeeds = d.prkSpeeds;
    SetSituation(situation);
}

bool IsNearLimitByNormRow(double value, const VInterval& row)
{
    // Compared by address: only the shared EmptyNormInterval object counts as no row, not another
    // interval with the same bounds. Example: row [10, 20] gives ceil(17.5 - 0.5) = 17, so 18 is
    // near the limit and 17 is not.
    if (&row == &EmptyNormInterval)
        return false;
    return value > std::ceil((3 * row.end + row.begin) / 4 - 0.5);
}

bool IsNearLimitBySpeedBand(double value, const VSpeeds& speeds, VInterval VCloseToLimitRecord::*band)
{
    const VCloseToLimitRecord* row = FindCloseToLimitRecord(speeds);
    // band selects which interval of the found row is tested. No row for these speeds gives false.
    return row && (row->*band).Contains(value);
}

void ApplyBridgeRestriction(VSpeeds& restriction, const VSpeed& limit, bool cp617)
{
    if (!limit.IsSet())
        return;
    // Stops when a step leaves the set unchanged, so speeds that the step cannot lower do not loop
    // forever.
    while (restriction.GetMaxSpeed() > limit.GetValue()) {
        VSpeeds next = StepDownSpeeds(restriction, cp617);
        if (next == restriction)
            break;
        restriction = std::move(next);
    }
}

void ApplyBridgeRule(VWaveRecordBuilder& record, const VSpeed& limit)
{
    record.AddComment(L"м");
    // The step-down runs with the cp617 switch off, the rule of the other instructions.
    ApplyBridgeRestriction(record.Restriction(), limit, false);
    record.SetTypeBits(kOnBridgeBit);
}

VOverstepPtr PickWorstFinding(const std::deque<VOverstepPtr>& findings, const VDetectOptions& options)
{
    const auto worst = FindWorstOverstep(findings.begin(), findings.end(), OverstepSeverityLess(options));
    // An empty deque gives end(), hence null.
    return worst == findings.end() ? nullptr : *worst;
}

namespace {

// One line of a test-run table: the largest speed above `speed` (none: -1,
// no speed test), and the value above `value` (at least it when inclusive),
// or the tuning switch TEST_RUN_TOTAL_RESTRICT in place of the value test.
struct VTestRunLine {
    int32_t speed;
    double value;
    bool inclusive;
    bool total;
};

using VTestRunTable = std::array<VTestRunLine, 5>;
// Speed -2 ends a table early. Tables with five real lines have no end line, and the walk stops at
// the array's end.
constexpr VTestRunLine kEnd{-2, 0, false, false};

bool HoldsTestRunTable(const VTestRunTable& table, const VSpeed& top, double v, bool total)
{
    for (const VTestRunLine& line : table) {
        if (line.speed == -2)
            break;
        if (line.speed >= 0 && !(top > line.speed))
            continue;
        // The first line that holds decides. Example with kDistortionClass13, largest speed 70,
        // total off and V = 20: the 60 line needs total, the 40 line needs V > 20, and the 25 and
        // unbounded lines need more than 25 and 30, so the result is false. V = 21 passes the 40
        // line.
        if (line.total ? total : (line.inclusive ? v >= line.value : v > line.value))
            return true;
    }
    return false;
}

constexpr VTestRunTable kDistortion436{{{60, 18, true, false}, {40, 20, false, false}, {15, 25, false, false},
                                        {-1, 30, false, false}, kEnd}};
constexpr VTestRunTable kDistortionClass13{{{60, 0, false, true}, {40, 20, false, false}, {25, 25, false, false},
                                            {-1, 30, false, false}, kEnd}};
constexpr VTestRunTable kDistortionClass2{{{50, 0, false, true}, {25, 20, false, false}, {15, 25, false, false},
                                           {-1, 30, false, false}, kEnd}};
constexpr VTestRunTable kDistortionClass4{{{70, 0, false, true}, {50, 20, false, false}, {25, 25, false, false},
                                           {-1, 30, false, false}, kEnd}};
constexpr VTestRunTable kLevel436{{{60, 18, true, false}, {40, 20, false, false}, {25, 25, false, false},
                                   {15, 30, false, false}, {-1, 40, false, false}}};
constexpr VTestRunTable kLevelClass13{{{60, 0, false, true}, {40, 20, false, false}, {25, 30, false, false},
                                       {-1, 40, false, false}, kEnd}};
constexpr VTestRunTable kLevelClass2{{{50, 0, false, true}, {25, 20, false, false}, {15, 30, false, false},
                                      {-1, 40, false, false}, kEnd}};
constexpr VTestRunTable kLevelClass4{{{70, 0, false, true}, {50, 20, false, false}, {25, 30, false, false},
                                      {-1, 40, false, false}, kEnd}};
constexpr VTestRunTable kRich436{{{60, 26, true, false}, {40, 35, false, false}, {25, 40, false, false},
                                  {15, 50, false, false}, {-1, 65, false, false}}};
constexpr VTestRunTable kRichClass13{{{60, 0, false, true}, {40, 35, false, false}, {25, 50, false, false},
                                      {-1, 65, false, false}, kEnd}};
constexpr VTestRunTable kRichClass2{{{50, 0, false, true}, {25, 35, false, false}, {15, 50, false, false},
                                     {-1, 65, false, false}, kEnd}};
constexpr VTestRunTable kRichClass4{{{70, 0, false, true}, {50, 35, false, false}, {25, 50, false, false},
                                     {-1, 65, false, false}, kEnd}};

bool IsTestRun(const VWaveContext& context, const VSpeeds& speeds, int32_t sectionClass, double value,
               const VTestRunTable& cdi436, const VTestRunTable& class13, const VTestRunTable& class2,
               const VTestRunTable& class4)
{
    if (!speeds.HasPassOrFreight())
        return false;
    const VTestRunTable* table = nullptr;
    // The ЦДИ-436/р table is taken whatever the section class; the class matters only under the
    // other instructions.
    if (context.IsCdi436())
        table = &cdi436;
    else if (sectionClass == 1 || sectionClass == 3)
        table = &class13;
    else if (sectionClass == 2)
        table = &class2;
    else if (sectionClass == 4)
        table = &class4;
    else
        return false;
    // The value is rounded before comparison. The tuning switch stands in for the value test only
    // on lines marked total.
    return HoldsTestRunTable(*table, speeds.GetMaxSpeed(), Round(value), context.tuning.testRunTotalRestrict);
}

}  // namespace

bool IsTestRunDistortion(const VWaveContext& context, const VSpeeds& speeds, int32_t sectionClass, double value)
{
    return IsTestRun(context, speeds, sectionClass, value, kDistortion436, kDistortionClass13, kDistortionClass2,
                     kDistortionClass4);
}

bool IsTestRunRich(const VWaveContext& context, const VSpeeds& speeds, int32_t sectionClass, double value)
{
    return IsTestRun(context, speeds, sectionClass, value, kRich436, kRichClass13, kRichClass2, kRichClass4);
}

bool IsTestRunLevel(const VWaveContext& context, const VSpeeds& speeds, int32_t sectionClass, double deviation)
{
    return IsTestRun(context, speeds, sectionClass, deviation, kLevel436, kLevelClass13, kLevelClass2,
                     kLevelClass4);
}

double GetZeroLineWaveValue(const VWave& wave, const line_t& first, const line_t& second, int64_t breaksInRange,
                            int64_t breaksNear, const VWaveContext& context)
{
    // With two or more break points no reading is taken at all.
    if (breaksInRange >= 2)
        return std::numeric_limits<double>::quiet_NaN();
    // The reading over both segments is needed in every remaining case, since each branch either
    // compares with it or returns it.
    const double across = context.RoundValue(wave.GetRelativeAmplitude(first, second));
    if (breaksInRange == 1) {
        const double atFirst = context.RoundValue(wave.GetRelativeAmplitude(first, first));
        const double atSecond = context.RoundValue(wave.GetRelativeAmplitude(second, second));
        return std::min({atFirst, atSecond, across});
    }
    if (breaksNear >= 1)
        return std::min(context.RoundValue(wave.GetAmplitude()), across);
    return across;
}

double GetZeroLineWaveValue(const VWave& wave, VWaveFamily family, const VWaveContext& context)
{
    const VWaveSituation& waves = *context.waves;
    const bool plan = family == VWaveFamily::Rich;
    auto count = [&](const VInterval& interval) {
        return plan ? waves.CountPlanBreakPoints(interval) : waves.CountLevelBreakPoints(interval);
    };
    const VInterval range = wave.GetRange();
    const double expand = plan ? context.wave.richRangeExpand : context.wave.distortionRangeExpand;
    // Closed at both ends. Example: range [100, 130] with expand 20 gives [80, 150].
    const VInterval widened(range.begin - expand, range.end + expand, true, true);
    // Break points are rare: with none in the widened range there is none in
    // the range either, and one count does.
    const int64_t near = count(widened);
    // A negative expand shrinks the widened range, so a zero count there proves nothing about the
    // range itself, and the range is counted anyway.
    const int64_t breaks = near == 0 && expand >= 0 ? 0 : count(range);
    const double x1 = wave.GetFirst().coord;
    const double x2 = wave.GetSecond().coord;
    // Both segments come from one call, which lets the adapter read them off the same working
    // line.
    const auto [first, second] = plan ? waves.GetPlanZeroLineSegments(x1, x2) : waves.GetLevelZeroLineSegments(x1, x2);
    return GetZeroLineWaveValue(wave, first, second, breaks, near, context);
}
