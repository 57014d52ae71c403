/*
 * Carries the part of the picket corrupt-data detector that every extractor shares: Take buffers
 * the points of the current picket, and Flush judges the finished picket and may emit one record.
 */
#include "calclib/detectors/pkcorrupt.h"

#include <cmath>

#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/textformat.h"
#include "calclib/detectors/geometrysituation.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/tracksituation.h"

VPkCorruptDetectorBase::VPkCorruptDetectorBase(uint32_t typeCode, double threshold, const VGeometryContext& context)
    : extractors_(context.Ride()), typeCode_(typeCode), threshold_(threshold), context_(context)
{
}

VPkCorruptDetectorBase::~VPkCorruptDetectorBase()
{
    ReportUnprocessed(L"VPkCorruptDetector");
}

void VPkCorruptDetectorBase::Take(const VPoint& point)
{
    if (!std::isfinite(point.coord))
        return;
    // A picket change flushes before the new point joins, so the buffer only ever holds one
    // picket.
    if (picketTracker_.Push(context_.geometry->GetPkNum(point.coord)))
        Flush();
    points_.push_back(point);
}

void VPkCorruptDetectorBase::Flush()
{
    if (points_.empty())
        return;
    std::size_t corrupt = 0;
    for (const VPoint& p : points_)
        if (p.corrupt)
            ++corrupt;
    // The share is in per cent: 3 corrupt points of 12 give 25, which passes a threshold of 20 but
    // not one of 25, because the test is strict.
    const double share = static_cast<double>(corrupt) * 100.0 / static_cast<double>(points_.size());
    const double first = points_.front().coord;
    const double last = points_.back().coord;
    // The buffer empties before the direction tests, so a rejected picket is dropped and not
    // carried over.
    points_.clear();
    const VTrackSituation& situation = context_.Situation();
    if (!(share > threshold_) || !situation.IsInDirection(first) || !situation.IsInDirection(last))
        return;
    const double middle = (first + last) / 2;
    const int32_t picket = context_.geometry->GetPkNum(Round(middle));
    output_.push_back(std::make_shared<VPkCorruptOverstep<3>>(first, last, share, typeCode_, picket, context_.Ride()));
    VLogStream(VLOG_DEBUG) << FormatText(L"Сбои: км %1% пк %2% %3% %4%",
                                         {situation.GetRealCoord(middle).km, context_.geometry->GetPkNum(middle),
                                          typeCode_, static_cast<long long>(Round(share))});
}
