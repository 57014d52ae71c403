/*
 * Runs the service checks over the frame stream. The wheel, gauge-zero and correlation detectors
 * only gather data in Put and report at Finish, while the control-area detector turns an area's
 * points into records at the first frame outside that area. The gauge-zero and correlation checks
 * share four parallel tables indexed by channel. AssessControlSection judges the points of one
 * closed area, and each close of the control-area detector calls it.
 */
#include "calclib/detectors/servicedetectors.h"

#include <cmath>
#include <mutex>

#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/waycoord.h"
#include "calclib/detectors/kmrecords.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// Each detector here is constructed through this check, so a missing situation or missing options
// throw at construction and a detector never holds a null situation or null options.
const VTrackSituation& ServiceSituationOf(const VRideContext& context)
{
    if (context.situation == nullptr || !context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return *context.situation;
}

// Index i of these four tables is one channel: its extractor, its switch for the zero check, and
// the record types of its zero and correlation records.
constexpr VPointExtractors::ValueExtractor kChannels[kWidthChannels] = {
    &VPointExtractors::MakeWidthValue, &VPointExtractors::MakeWidthPprValue, &VPointExtractors::MakeWidthFrontValue,
    &VPointExtractors::MakeWidthBackValue};
constexpr const wchar_t* kChannelOptions[kWidthChannels] = {L"USE_WIDTH", L"USE_WIDTH_PPR", L"USE_WIDTH_FRONT",
                                                            L"USE_WIDTH_BACK"};
constexpr uint32_t kZeroTypes[kWidthChannels] = {10027, 10028, 10029, 10030};
constexpr uint32_t kCorrelationTypes[kWidthChannels] = {10031, 10032, 10033, 10034};

void Warn(const VBasicOverstep& record)
{
    VLogStream(VLOG_WARN) << record.GetDebugString();
}

}  // namespace

// Zero marks the unset state, so after a frame at exactly 0 the next frame is again taken
// unrounded. From 100.0, x = 105.7 gives 105 and x = 99.2 gives 100.
void VLastFrameCoord::Update(double x)
{
    if (coord_ != 0)
        coord_ = coord_ < x ? std::floor(x) : std::ceil(x);
    else
        coord_ = x;
}

// ------------------------------------------------------------ wheel diameter

VWheelDiameterDetector::VWheelDiameterDetector(const VRideContext& context)
    : situation_(ServiceSituationOf(context)), correction_(context.correction), options_(context.detectOptions)
{
}

void VWheelDiameterDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    last_.Update(frame->correctedAbsCoord);
}

void VWheelDiameterDetector::Finish()
{
    // With no correction, or with one that has no bindings, there is no record; the mutex, when
    // given, stays locked while the mean error is read.
    if (correction_.correction == nullptr)
        return;
    std::unique_lock<std::mutex> lock;
    if (correction_.mutex != nullptr)
        lock = std::unique_lock<std::mutex>(*correction_.mutex);
    if (!correction_.correction->HasBindings())
        return;
    output_.push_back(
        MakeWheelDiameterOverstep(last_.Get(), correction_.correction->GetMeanError(), situation_, options_));
}

// ---------------------------------------------------------------- gauge zero

VWidthZeroDetector::VWidthZeroDetector(const VRideContext& context)
    : situation_(ServiceSituationOf(context)), options_(context.detectOptions), points_(context)
{
    // Channel switches are read once here; a channel switched off gathers nothing and so never
    // reaches a zero record.
    for (std::size_t i = 0; i < kWidthChannels; ++i)
        used_[i] = options_->GetOption(kChannelOptions[i]).IsYes();
}

void VWidthZeroDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    const VMvParameter& f = *frame;
    last_.Update(f.correctedAbsCoord);
    // The coordinate is updated before this filter, so the record sits at the last frame even when
    // that frame is skipped; only frames with curveSide 0 enter the statistics.
    if (f.curveSide != 0)
        return;
    // A corrupt main gauge skips the frame for all channels. Each difference is main minus
    // channel, so a positive mean means the channel read less than the main gauge.
    const VPointValue main = points_.MakeWidthValueBySource(0, f);
    if (main.corrupt)
        return;
    for (std::size_t i = 0; i < kWidthChannels; ++i) {
        if (!used_[i])
            continue;
        const VPointValue channel = (points_.*kChannels[i])(0, f);
        if (!channel.corrupt)
            stats_[i].Add(main.value - channel.value);
    }
}

void VWidthZeroDetector::Finish()
{
    for (std::size_t i = 0; i < kWidthChannels; ++i) {
        const VRunningStats& s = stats_[i];
        // Both bounds are strict: 1500 differences averaging -2.5 give a record, while 1000
        // differences or a mean of 2.0 give none.
        if (s.GetCount() > 1000 && std::fabs(s.GetMean()) > 2) {
            VOverstepPtr record = MakeWidthZeroOverstep(last_.Get(), s.GetMean(), kZeroTypes[i], situation_, options_);
            output_.push_back(record);
            Warn(*record);
        }
    }
}

// --------------------------------------------------------------- correlation

VCorrelationVerificator::VCorrelationVerificator(const VRideContext& context)
    : situation_(ServiceSituationOf(context)), options_(context.detectOptions), points_(context)
{
}

void VCorrelationVerificator::Put(const std::shared_ptr<VMvParameter>& frame)
{
    const VMvParameter& f = *frame;
    // Unlike the zero check, the coordinate is taken unrounded, every frame counts whatever its
    // curveSide, and all four channels are correlated whatever their USE_ options say.
    last_ = f.correctedAbsCoord;
    const VPointValue main = points_.MakeWidthValueBySource(0, f);
    if (main.corrupt)
        return;
    for (std::size_t i = 0; i < kWidthChannels; ++i) {
        const VPointValue channel = (points_.*kChannels[i])(0, f);
        if (!channel.corrupt)
            correlations_[i].Add(main.value, channel.value);
    }
}

void VCorrelationVerificator::Finish()
{
    for (std::size_t i = 0; i < kWidthChannels; ++i) {
        const VCorrelation& c = correlations_[i];
        // The last frame's coordinate is passed for both positions of the record.
        if (c.GetCount() > 10000 && c.GetCoefficient() < 0.9) {
            VOverstepPtr record =
                MakeWidthCorrelationOverstep(last_, last_, c.GetCoefficient(), kCorrelationTypes[i], situation_, options_);
            output_.push_back(record);
            Warn(*record);
        }
    }
}

// -------------------------------------------------------------- control areas

VControlSectionDetector::VControlSectionDetector(const VRideContext& context, const VDetectionTuning& tuning)
    : situation_(ServiceSituationOf(context)),
      options_(context.detectOptions),
      points_(context),
      forceSko_(tuning.forceControlSectionSko),
      groups_{{
          {31, 29, 44, &VPointExtractors::MakeWidthPointBySource, {}},
          {31, 10036, 10037, &VPointExtractors::MakeWidthPoint, {}},
          {31, 10016, 10019, &VPointExtractors::MakeWidthPprPoint, {}},
          {31, 10017, 10020, &VPointExtractors::MakeWidthFrontPoint, {}},
          {31, 10018, 10021, &VPointExtractors::MakeWidthBackPoint, {}},
          {29, 30, 45, &VPointExtractors::MakeLevelPoint, {}},
      }}
{
}

void VControlSectionDetector::Put(const std::shared_ptr<VMvParameter>& frame)
{
    const VMvParameter& f = *frame;
    const double x = f.correctedAbsCoord;
    // The five gauge groups follow control areas of kind 1, and the level group, index 5, follows
    // those of kind 0. A frame outside an area closes the group, so an area's records appear at
    // the first frame past it.
    if (situation_.IsCheckSection(1, x)) {
        for (std::size_t i = 0; i < 5; ++i)
            groups_[i].points.push_back((points_.*groups_[i].extractor)(0, f));
    } else {
        for (std::size_t i = 0; i < 5; ++i)
            Close(groups_[i]);
    }
    Group& level = groups_[5];
    if (situation_.IsCheckSection(0, x))
        level.points.push_back((points_.*level.extractor)(0, f));
    else
        Close(level);
}

void VControlSectionDetector::Finish()
{
    for (Group& group : groups_)
        Close(group);
}

void VControlSectionDetector::Close(Group& group)
{
    // The group is empty on every frame outside an area, so nothing happens then; the swap empties
    // the group before the assessment, leaving it ready for the next area.
    if (group.points.empty())
        return;
    std::deque<VPoint> points;
    points.swap(group.points);
    for (VOverstepPtr& record : AssessControlSection(std::move(points), situation_, group.parameterCode,
                                                     group.meanType, group.deviationType, options_, forceSko_))
        output_.push_back(std::move(record));
}

std::vector<VOverstepPtr> AssessControlSection(std::deque<VPoint> points, const VTrackSituation& situation,
                                               int parameterCode, uint32_t meanType, uint32_t deviationType,
                                               const std::shared_ptr<const VDetectOptions>& options, bool forceSko)
{
    std::vector<VOverstepPtr> records;
    // A switched-off channel gives only corrupt points: nothing was measured,
    // so there is nothing to judge against the passport.
    bool measured = false;
    for (VPoint& p : points) {
        // A non-finite value is marked corrupt as well, so a channel giving only NaN counts as not
        // measured.
        if (!std::isfinite(p.value))
            p.corrupt = true;
        measured = measured || !p.corrupt;
    }
    if (!measured)
        return records;
    const VExcess run(std::move(points));
    // Each kept record is also written to the debug log with its position, name, value and norm.
    const auto emit = [&](const VOverstepPtr& record) {
        VLogStream(VLOG_DEBUG) << FormatWayCoord(record->GetWayCoord()) << L" " << record->GetNameText() << L" "
                               << record->GetValue() << L"/" << record->GetNorm();
        records.push_back(record);
    };
    emit(MakeControlSectionOverstep(run, situation, meanType, parameterCode, options));
    // The deviation record is built before the test because its norm is read from the record
    // itself; with a norm of 0 it is dropped unless forceSko is set.
    VOverstepPtr deviation = MakeControlSectionOverstep(run, situation, deviationType, parameterCode, options);
    if (deviation->GetNorm() != 0 || forceSko)
        emit(deviation);
    return records;
}
