/*
 * Turns frames into express widening and narrowing records as soon as their run ends. Put takes
 * the frame's gauge point, feeds it to one run finder with a fixed range condition, then drains
 * every run the finder has finished through the maker given at construction. Flush closes the open
 * run and drains it in the same way, and Finish only calls Flush. The two subclasses differ only
 * in their name and maker; the caller supplies the condition, usually from
 * MakeWidenExpressCondition or MakeNarrowExpressCondition.
 */
#include "calclib/detectors/gaugeexpress.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "calclib/detectors/gaugerecords.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"

namespace {

constexpr double kExpressLargest = std::numeric_limits<double>::max();

// Both extent bounds are closed, so the condition accepts a run of any length. The only length
// filter is the check in TakeRuns.
const VInterval kAnyExtent(0, kExpressLargest, true, true);

}  // namespace

VRangeCondition MakeWidenExpressCondition(const VDetectOptions& options)
{
    const double threshold = options.GetOption(L"EXPRESS_WIDEN_THRESHOLD").GetDouble();
    return VRangeCondition(VInterval(threshold, kExpressLargest, true, true), kAnyExtent);
}

VRangeCondition MakeNarrowExpressCondition(const VDetectOptions& options)
{
    const double threshold = options.GetOption(L"EXPRESS_NARROW_THRESHOLD").GetDouble();
    return VRangeCondition(VInterval(0, threshold, true, true), kAnyExtent);
}

VGaugeExpressDetector::VGaugeExpressDetector(const wchar_t* name, const VGaugeContext& context,
                                             const VRangeCondition& condition, Make make)
    : name_(name), context_(context), extractors_(context.ride), condition_(condition), make_(make)
{
    // The makers dereference the context's situation and read its options, so a detector without
    // them is refused here rather than failing at its first record.
    if (!context_.options || !context_.situation)
        throw std::invalid_argument("Null pointer");
}

VGaugeExpressDetector::~VGaugeExpressDetector()
{
    ReportUnprocessed(name_);
}

void VGaugeExpressDetector::TakeRuns()
{
    // A run of length 0, such as a single point, is dropped. So is any run holding a point flagged
    // corrupt in Put.
    while (finder_.Ready()) {
        const VExcessPtr run = finder_.Front();
        finder_.Pop();
        if (run->GetLength() > 0 && !run->HasCorrupt())
            output_.push_back(make_(*run, context_));
    }
}

void VGaugeExpressDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    VPoint p = extractors_.MakeWidthPointBySource(VSideSelector(0), *frame);
    // The frame never reaches the finder, so the finder's state is left as it was.
    if (!std::isfinite(p.coord))
        return;
    // The point is still fed to the finder so that its run is known to be corrupt and is dropped
    // as a whole.
    if (!std::isfinite(p.value))
        p.corrupt = true;
    finder_.Put(p, condition_);
    TakeRuns();
}

void VGaugeExpressDetector::Flush()
{
    finder_.Flush();
    TakeRuns();
}

void VGaugeExpressDetector::Finish()
{
    Flush();
}

VWidenExpressDetector::VWidenExpressDetector(const VGaugeContext& context, const VRangeCondition& condition)
    : VGaugeExpressDetector(L"VWidenExpressDetector", context, condition, &MakeWidenExpress)
{
}

VNarrowExpressDetector::VNarrowExpressDetector(const VGaugeContext& context, const VRangeCondition& condition)
    : VGaugeExpressDetector(L"VNarrowExpressDetector", context, condition, &MakeNarrowExpress)
{
}
