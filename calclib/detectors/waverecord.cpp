#include "calclib/detectors/waverecord.h"

#include <cmath>

#include "baselib/mathlib.h"
#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/normsearch.h"
#include "calclib/oversteps/overstep_order.h"
#include "calclib/oversteps/tracksituation.h"

double GetRoundedWaveLength(const VWave& wave)
{
    const double length = Round(std::fabs(wave.GetFirst().coord - wave.GetSecond().coord));
    return length > 1.0 ? length : 1.0;
}

VWaveRecordBuilder::VWaveRecordBuilder(const VWave& wave, double auxValue, double value, double length,
                                       int32_t side, int64_t degree, const VWaveContext& context)
{
    const VPoint& first = wave.GetFirst();
    const VPoint& second = wave.GetSecond();
    VOverstepData& d = data_;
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
    if (&row == &EmptyNormInterval)
        return false;
    return value > std::ceil((3 * row.end + row.begin) / 4 - 0.5);
}

bool IsNearLimitBySpeedBand(double value, const VSpeeds& speeds, VInterval VCloseToLimitRecord::*band)
{
    const VCloseToLimitRecord* row = FindCloseToLimitRecord(speeds);
    return row && (row->*band).Contains(value);
}

void ApplyBridgeRestriction(VSpeeds& restriction, const VSpeed& limit, bool cp617)
{
    if (!limit.IsSet())
        return;
    while (restriction.GetMaxSpeed() > limit.GetValue()) {
        VSpeeds next = StepDownSpeeds(restriction, cp617);
        if (next == restriction)
            break;
        restriction = std::move(next);
    }
}

VOverstepPtr PickWorstFinding(const std::deque<VOverstepPtr>& findings, const VDetectOptions& options)
{
    const auto worst = FindWorstOverstep(findings.begin(), findings.end(), OverstepSeverityLess(options));
    return worst == findings.end() ? nullptr : *worst;
}
