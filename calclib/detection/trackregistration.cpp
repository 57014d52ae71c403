/*
 * Reports to the ride's situation writer where frames carry switch marks and rail gaps, and marks
 * frames lying on a crossover to a side track. Each stage takes frame pointers in Put and hands
 * them on through output_. The switch and sideway stages hold frames in a ring and release them by
 * coordinate distance; the joint stage passes each frame at once. The sideway stage keeps three
 * counters that rise as frames enter its ring and fall as they leave, so judging needs no rescan
 * for them. Flush releases everything held.
 */
#include "calclib/detection/trackregistration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "baselib/exception.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/stagereports.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

using Frame = std::shared_ptr<VMvParameter>;
using Flags = VSwitchMarkFlags;

// A null option makes a row apply without any decoding mode. The PPR point row and the PPR frog
// row of a side share one option.
constexpr VSwitchMarkRow kSwitchMarkTable[] = {
    {Flags::kPointLeft, L"USE_SWITCHES_LEFT", 1, -1},
    {Flags::kPointRight, L"USE_SWITCHES_RIGHT", 1, 1},
    {Flags::kSwitch, nullptr, 1, 0},
    {Flags::kPointLeftPpr, L"USE_SWITCHES_LEFT_PPR", 1, -1},
    {Flags::kPointRightPpr, L"USE_SWITCHES_RIGHT_PPR", 1, 1},
    {Flags::kFrogLeftPpr, L"USE_SWITCHES_LEFT_PPR", 2, -1},
    {Flags::kFrogRightPpr, L"USE_SWITCHES_RIGHT_PPR", 2, 1},
};

void CheckTrackFrame(const Frame& frame)
{
    if (!frame)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

// This is called from the member initialiser, so the writer is checked before the reference is
// bound.
VSituationWriter& TrackWriter(const VRideContext& context)
{
    if (!context.situationWriter)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *context.situationWriter;
}

// The newest frame lies more than the span from the oldest; a coordinate
// that is not a number spans no known stretch, so the oldest is let go.
bool Beyond(const VMvParameter& oldest, const VMvParameter& newest, double span)
{
    // With a 60 m span, frames at 0 and 60 are not beyond each other, but 0 and 60.1 are. A NaN on
    // either side makes the comparison false, so the result is beyond.
    return !(std::fabs(newest.absCoord - oldest.absCoord) <= span);
}

}  // namespace

std::span<const VSwitchMarkRow> GetSwitchMarkTable()
{
    return kSwitchMarkTable;
}

// --------------------------------------------------------- VSwitchDetector

VSwitchDetector::VSwitchDetector(const VRideContext& context) : writer_(TrackWriter(context))
{
    if (!context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // Keeps enabled_ as long as the table, so index i names the same row in both.
    static_assert(std::size(kSwitchMarkTable) == std::tuple_size_v<decltype(enabled_)>);
    for (std::size_t i = 0; i < enabled_.size(); ++i) {
        const wchar_t* option = kSwitchMarkTable[i].option;
        enabled_[i] = !option || context.detectOptions->GetOption(option).IsYes();
    }
}

VSwitchDetector::~VSwitchDetector()
{
    // Reports whether any frame is still held in the ring or waiting in the output.
    ReportHeldSwitchMarks({}, !output_.empty() || !buffer_.empty());
}

void VSwitchDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    CheckTrackFrame(frame);
    const VMvParameter& f = *frame;
    for (std::size_t i = 0; i < enabled_.size(); ++i) {
        const VSwitchMarkRow& row = kSwitchMarkTable[i];
        // At most one event per frame: the first enabled row whose flag is set wins.
        if (enabled_[i] && f.marks[row.flag]) {
            writer_.AddSwitchCorrection(VSwitchCorrectionEvent(row.part, f.absCoord, row.side));
            break;
        }
    }
    buffer_.push_back(frame);
    // Every frame more than the delay behind leaves, not only the oldest:
    // frames taken while the car stood would otherwise stay held, and the
    // stage would lag ever further behind the car.
    while (buffer_.size() > 1 && Beyond(*buffer_.front(), *buffer_.back(), kDelay)) {
        // For frames at 0, 30 and 61, putting 61 releases 0, and 30 stays because it is 31 m away,
        // within the delay.
        output_.push_back(std::move(buffer_.front()));
        buffer_.pop_front();
    }
}

void VSwitchDetector::Flush()
{
    while (!buffer_.empty()) {
        output_.push_back(std::move(buffer_.front()));
        buffer_.pop_front();
    }
}

// ---------------------------------------------------------- VJointDetector

VJointDetector::VJointDetector(const VRideContext& context) : writer_(TrackWriter(context)) {}

VJointDetector::~VJointDetector()
{
    ReportStageUnprocessed(L"VJointDetector", !output_.empty());
}

void VJointDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    CheckTrackFrame(frame);
    const VMvParameter& f = *frame;
    // Each rail is checked on its own, so one frame can correct a joint on both rails.
    if (f.zazorLeft.value >= 0 && !f.zazorLeft.corrupt)
        writer_.CorrectJoint(f.absCoord, -1);
    if (f.zazorRight.value >= 0 && !f.zazorRight.corrupt)
        writer_.CorrectJoint(f.absCoord, 1);
    output_.push_back(frame);
}

// -------------------------------------------------------- VSidewayDetector

VSidewayDetector::~VSidewayDetector()
{
    ReportHeldSwitchMarks({}, !output_.empty() || !buffer_.empty());
}

void VSidewayDetector::Count(const VMvParameter& frame, int step)
{
    // Counts +1 as a frame enters the ring and -1 as it leaves, so each counter equals the number
    // of held frames that meet its test.
    const auto apply = [step](std::size_t& counter, bool applies) {
        if (applies)
            counter = step > 0 ? counter + 1 : counter - 1;
    };
    apply(switches_, frame.HasEventFlags());
    // A curvature within ±kMinCurvature counts for neither direction.
    apply(curvesUp_, frame.curv.value > kMinCurvature);
    apply(curvesDown_, frame.curv.value < -kMinCurvature);
}

bool VSidewayDetector::Judge() const
{
    // Called only after a push, so the ring holds at least one frame.
    const std::size_t n = buffer_.size();
    const double c1 = buffer_.front()->kurs.value;
    const double c2 = buffer_[n / 2]->kurs.value;
    const double c3 = buffer_.back()->kurs.value;
    // Courses are taken as radians and turned into degrees; a is the turn over the first half, b
    // over the second. Courses 0, 0.1 and 0 give about -5.73° and +5.73°: opposite signs, both
    // above 5, so an S.
    const double a = (c1 - c2) * 180.0 / std::numbers::pi;
    const double b = (c2 - c3) * 180.0 / std::numbers::pi;
    // A turn of zero counts as positive.
    const auto sign = [](double v) { return v >= 0 ? 1 : -1; };
    const bool sShape = sign(a) != sign(b) && std::fabs(a) > kMinTurn && std::fabs(b) > kMinTurn;
    // The S must also hold a switch-marked frame and curvature both ways.
    if (!sShape || switches_ == 0 || curvesUp_ == 0 || curvesDown_ == 0)
        return false;
    // The course must also vary over the held frames; the extremes are compared as float.
    float smallest = buffer_.front()->kurs.value;
    float largest = smallest;
    for (std::size_t i = 1; i < n; ++i) {
        smallest = std::min(smallest, buffer_[i]->kurs.value);
        largest = std::max(largest, buffer_[i]->kurs.value);
    }
    return largest - smallest != 0;
}

void VSidewayDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    CheckTrackFrame(frame);
    buffer_.push_back(frame);
    Count(*frame, 1);
    // Judged only while the ring spans more than 100 m and before trimming, so the marks also
    // reach the frames about to leave.
    if (Beyond(*buffer_.front(), *buffer_.back(), kSpan) && Judge()) {
        for (std::size_t i = 0; i < buffer_.size(); ++i)
            buffer_[i]->sideway = true;
    }
    // A newest frame whose coordinate is no number is beyond even itself, so every frame leaves,
    // that one included; the emptiness test ends the loop.
    while (!buffer_.empty() && Beyond(*buffer_.front(), *buffer_.back(), kSpan)) {
        Count(*buffer_.front(), -1);
        output_.push_back(std::move(buffer_.front()));
        buffer_.pop_front();
    }
}

void VSidewayDetector::Flush()
{
    while (!buffer_.empty()) {
        // Lowering the counters here brings all three back to zero.
        Count(*buffer_.front(), -1);
        output_.push_back(std::move(buffer_.front()));
        buffer_.pop_front();
    }
}
