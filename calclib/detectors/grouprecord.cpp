/*
 * Builds the data that group and combination records share from their ordered members and the wave
 * context, and formats the coordinate-range comment that the group makers append. The constructor
 * fills data_ in place. A maker then adjusts the restriction, adds comments, and moves the data
 * into the record class with TakeData.
 */
#include "calclib/detectors/grouprecord.h"

#include <cmath>

#include "baselib/textformat.h"
#include "calclib/oversteps/tracksituation.h"

VGroupRecordBuilder::VGroupRecordBuilder(const std::deque<VOverstepPtr>& members, uint32_t type,
                                         const VWaveContext& context)
{
    // members must not be empty, because front() and back() are read unchecked.
    const VOverstepData& first = members.front()->GetData();
    const VOverstepData& last = members.back()->GetData();
    VOverstepData& d = data_;
    TakeRide(d, context.ride);
    d.options = context.options;
    d.begin = members.front()->GetCoord();
    d.end = members.back()->GetCoord();
    d.dpp = first.dpp;
    d.pprFrameCode = first.pprFrameCode;
    d.pprFileCode = first.pprFileCode;
    d.latitude = first.latitude;
    d.longitude = first.longitude;
    d.altitude = first.altitude;
    d.time = first.time;
    d.startDpp = first.dpp;
    d.startLatitude = first.latitude;
    d.startLongitude = first.longitude;
    d.endDpp = last.dpp;
    d.endLatitude = last.latitude;
    d.endLongitude = last.longitude;
    d.coord = (d.begin + d.end) / 2;
    const VTrackSituation& situation = *context.situation;
    const double rc = GetCoord();
    d.wayCoord = situation.GetRealCoord(rc);
    // The extent is rounded up. For example, members at 100 and 112.4 give a length of 13.
    d.length = std::ceil(std::fabs(d.end - d.begin));
    d.type = type;
    d.prkSpeeds = situation.GetSpeeds(rc);
    d.tempSpeeds = situation.GetTempSpeeds(rc);
    // The restriction starts as a copy of the permanent speeds, and each maker then lowers it by
    // its family's rule.
    d.restrictedSpeeds = d.prkSpeeds;
    SetSituation(situation);
}

std::wstring RangeComment(const VBasicOverstep& first, const VBasicOverstep& last, const VWaveContext& context)
{
    const VTrackSituation& situation = *context.situation;
    const double a = situation.GetRealCoord(first.GetCoord()).m;
    const double b = situation.GetRealCoord(last.GetCoord()).m;
    return FormatText(L"[%0.0f-%0.0f]", {a, b});
}

