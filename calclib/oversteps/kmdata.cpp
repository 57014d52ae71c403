/*
 * Collects one kilometre of a ride: its frames, its deviations, and place data read once from the
 * track situation at construction. Deviations are appended with AddOverstep. Once a failure or
 * no-speeds record is in the list, each later one appended is excluded from assessment. Close adds
 * the failure record when too many own frames are corrupt, excludes deviations that touch a
 * side-track frame, and adds the no-speeds record. Of the queries, the sums, restriction tests and
 * minimum speeds leave excluded deviations out. The counts of degrees and restrictions take them
 * in.
 */
#include "calclib/oversteps/kmdata.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// These are the types of the kilometre failure and no-speeds records that Close creates and that
// IsCorrupt and HasNoSpeeds look for.
constexpr uint32_t kCorruptType = 10035;
constexpr uint32_t kNoSpeedsType = 10080;

// It throws on an empty kilometre, so GetFramesMinCoord and GetTime fail with out_of_range instead
// of reading past the end.
const VMvParameter& FirstFrame(const std::deque<VMVKmData::FramePtr>& frames)
{
    if (frames.empty())
        throw std::out_of_range("The kilometre has no frames");
    return *frames.front();
}

// Per category the smallest of the restricted speeds of the deviations
// that pass the test; an empty set when none does.
template <class Pred>
VSpeeds MinRestrictedSpeeds(const std::deque<VMVKmData::OverstepPtr>& oversteps, Pred pred)
{
    VSpeeds result;
    for (const auto& o : oversteps)
        if (pred(*o))
            result = MinSpeeds(result, o->GetRestrictedSpeeds());
    return result;
}

// The members of a kilometre's failure or no-speeds record: the kilometre's
// extent, placed 1 m before its larger end (the no-speeds record of a
// kilometre of 10 m or less at its middle), at the ride's time.
VOverstepData KmServiceData(const VAprinfoKmRecord& km, uint32_t type, const VTrackSituation& situation)
{
    VOverstepData data;
    data.begin = km.base;
    data.end = km.end;
    // For a kilometre from 1000 to 1008, the no-speeds record sits at 1004 and the failure record
    // at 1007. For a kilometre from 2000 down to 1000, both records sit at 1999, and the length is
    // 1000 either way.
    const bool middle = type == kNoSpeedsType && std::fabs(km.end - km.base) <= 10.0;
    data.coord = middle ? (km.base + km.end) / 2 : std::max(km.base, km.end) - 1.0;
    // The coordinate is rounded half up before the lookup. For example, 1004.5 is looked up as
    // 1005.
    data.wayCoord = situation.GetRealCoord(std::floor(data.coord + 0.5));
    data.time = situation.GetRideTime();
    data.length = std::fabs(km.end - km.base);
    data.type = type;
    data.moveDirection = situation.GetMoveDirection();
    data.carOrientation = situation.GetCarOrientation();
    return data;
}

}  // namespace

// A linear search, so a code listed twice does no harm.
bool VOverstepTypeSet::contains(uint32_t code) const
{
    return std::find(items_.begin(), items_.end(), code) != items_.end();
}

VMVKmData::VMVKmData(VMVKmPlace place) : place_(std::move(place)) {}

// Everything is read from the situation here, once. kmIndex, taken from coord, is what later
// decides which frames are the kilometre's own.
VMVKmData::VMVKmData(int32_t km, double coord, const VTrackSituation& situation, int32_t instruction,
                     std::shared_ptr<const VDetectOptions> options)
{
    place_.km = situation.GetKm(km);
    const double a = place_.km.base;
    const double b = place_.km.end;
    place_.speedsAtBegin = situation.GetSpeeds(a);
    place_.minSpeeds = situation.GetMinSpeeds(a, b);
    place_.maxSpeeds = situation.GetMaxSpeeds(a, b);
    place_.tempSpeeds = situation.GetTempSpeedsInRange(a, b);
    place_.instruction = instruction;
    place_.lineClass = situation.GetLineClass(a, b);
    place_.first = situation.IsFirstKm(km);
    place_.last = situation.IsLastKm(km);
    place_.aprinfoFlag = situation.HasAprinfo();
    place_.coord = coord;
    place_.kmIndex = static_cast<int64_t>(situation.GetKmDivisionIndex(coord));
    place_.roadName = situation.GetRoadName(coord);
    place_.stationText = situation.GetStationText(coord);
    place_.pchText = situation.GetPchNum(coord);
    place_.pchuText = situation.GetPchuNum(coord);
    place_.distanceType = situation.GetDistantionType(coord);
    place_.sectionText = situation.GetAdminSectionString(coord);
    place_.sectionPostfix = situation.GetAdminSectionPostfix(coord);
    place_.options = std::move(options);
}

// With null options the instruction comes from a default VDetectOptions. The options stay null,
// and GetOptions then answers its static defaults.
VMVKmData::VMVKmData(int32_t km, double coord, const VTrackSituation& situation,
                     std::shared_ptr<const VDetectOptions> options)
    : VMVKmData(km, coord, situation,
                options ? ::GetInstructionCode(*options, L"INSTRUCTION") : ::GetInstructionCode(VDetectOptions(), L"INSTRUCTION"),
                options)
{
}

VMVKmData::~VMVKmData() = default;

void VMVKmData::AddFrame(FramePtr frame)
{
    frames_.push_back(std::move(frame));
}

namespace {

bool ClosesAssessment(const VBasicOverstep& overstep)
{
    return overstep.IsType(kCorruptType) || overstep.IsType(kNoSpeedsType);
}

}  // namespace

// The flag is tested before it is updated. A failure or no-speeds record is therefore never
// excluded by its own arrival; only the deviations added after it are.
void VMVKmData::AddOverstep(OverstepPtr overstep)
{
    if (unassessed_)
        overstep->Exclude(L"Км исключен из оценки");
    unassessed_ = unassessed_ || ClosesAssessment(*overstep);
    oversteps_.push_back(std::move(overstep));
}

// Records put in front are not excluded, but they still stop the assessment of later AddOverstep
// calls.
void VMVKmData::PushFrontOverstep(OverstepPtr overstep)
{
    unassessed_ = unassessed_ || ClosesAssessment(*overstep);
    oversteps_.push_front(std::move(overstep));
}

void VMVKmData::Close(const VTrackSituation& situation)
{
    // With no own frames both bounds are 0, so no frame is tested and no failure record can arise.
    const std::optional<FrameRange> range = GetKmFrameRange(situation);
    const size_t first = range ? range->first : 0;
    const size_t end = range ? range->second + 1 : 0;

    size_t corrupt = 0;
    for (size_t i = first; i < end; ++i)
        if (situation.IsGeometryCorrupt(*frames_[i]))
            ++corrupt;
    bool failed = false;
    // The kilometre fails when more than a third of its own frames are corrupt. With 10 frames, 4
    // corrupt fail (10 < 12) and 3 do not (10 < 9 is false); 9 frames with 3 corrupt do not fail
    // either.
    if (corrupt != 0 && end - first < 3 * corrupt) {
        // With repair-project speeds present, the deviations of groups 1, 2 and 7 stay assessed
        // even on a failed kilometre.
        if (!situation.HasRepairProjectSpeeds())
            for (const OverstepPtr& o : oversteps_) {
                const int group = o->GetGroup();
                if (group == 1 || group == 2 || group == 7)
                    o->Exclude(L"Км исключен из оценки");
            }
        VOverstepData data = KmServiceData(place_.km, kCorruptType, situation);
        data.options = place_.options;
        PushFrontOverstep(std::make_shared<VKmCorruptOverstep>(std::move(data)));
        failed = true;
    }

    // The places of the own side-track frames, sorted, so that each
    // deviation looks its span up instead of scanning the kilometre's
    // frames (deviations times frames would cost more than the whole ride).
    std::vector<double> sideway;
    // Coordinates that are no number are left out, since they have no place in the sorted order
    // that lower_bound needs.
    for (size_t i = first; i < end; ++i)
        if (frames_[i]->sideway && !std::isnan(frames_[i]->correctedAbsCoord))
            sideway.push_back(frames_[i]->correctedAbsCoord);
    if (!sideway.empty()) {
        std::sort(sideway.begin(), sideway.end());
        for (const OverstepPtr& o : oversteps_) {
            const double a = std::min(o->GetBegin(), o->GetEnd());
            const double b = std::max(o->GetBegin(), o->GetEnd());
            // The first side-track place not below the deviation's start decides the overlap. With
            // places {10, 50}, a deviation from 20 to 40 is kept (50 > 40), while one from 20 to
            // 60 is excluded.
            const auto it = std::lower_bound(sideway.begin(), sideway.end(), a);
            if (it != sideway.end() && *it <= b)
                o->Exclude(L"Съезд на боковой путь");
        }
    }

    // The no-speeds record goes just after the failure record when there is one, so the front
    // reads failure, then no-speeds.
    if (!place_.maxSpeeds.HasPassOrFreight()) {
        VOverstepData data = KmServiceData(place_.km, kNoSpeedsType, situation);
        data.options = place_.options;
        oversteps_.insert(oversteps_.begin() + (failed ? 1 : 0),
                          std::make_shared<VKmNoSpeedsOverstep>(std::move(data)));
        unassessed_ = true;
    }
}

const VDetectOptions& VMVKmData::GetOptions() const
{
    // The function-local static is built once and lives to the end of the program, so the returned
    // reference stays valid.
    if (place_.options)
        return *place_.options;
    static const VDetectOptions defaults;
    return defaults;
}

// ------------------------------------------------------------- frames

const VMvParameter& VMVKmData::GetFrame(size_t i) const
{
    // at() throws out_of_range for a bad index instead of reading past the end.
    return *frames_.at(i);
}

int VMVKmData::GetDirection() const
{
    if (frames_.empty())
        return 0;
    const double first = frames_.front()->correctedAbsCoord;
    const double last = frames_.back()->correctedAbsCoord;
    // Only the first and last frames count. With no frames, equal coordinates, or a coordinate
    // that is no number, the answer is 0.
    return last > first ? 1 : (last < first ? -1 : 0);
}

int VMVKmData::GetMeanSpeed() const
{
    if (frames_.empty())
        return 0;
    double sum = 0;
    for (const auto& f : frames_)
        sum += f->speed;
    // The sum is taken over all frames, not only the own ones.
    return static_cast<int>(std::round(sum / static_cast<double>(frames_.size())));
}

int VMVKmData::GetKmDirection() const
{
    // A mean speed of 0, including the empty case, counts as forward (1).
    return GetMeanSpeed() >= 0 ? 1 : -1;
}

double VMVKmData::GetFramesMinCoord() const
{
    const double first = FirstFrame(frames_).correctedAbsCoord;
    // Only the end frames are compared; the frames between them are not looked at.
    return std::min(first, frames_.back()->correctedAbsCoord);
}

double VMVKmData::GetCounterSpan() const
{
    if (frames_.empty())
        return 0;
    // This is the spread of the way counter between the end frames, whatever their order.
    return std::fabs(frames_.back()->wayPassed - frames_.front()->wayPassed);
}

bool VMVKmData::GetStartFlag() const
{
    return !frames_.empty() && frames_.front()->versionFlag;
}

VTime VMVKmData::GetTime(const VTrackSituation& situation) const
{
    // The time is that of the first frame, and the call throws when there are no frames.
    return VTime(static_cast<time64_t>(situation.GetFrameTime(FirstFrame(frames_))));
}

// ------------------------------------------------------ range and side tracks

std::optional<VMVKmData::FrameRange> VMVKmData::GetKmFrameRange(const VTrackSituation& situation) const
{
    // The range runs from the first to the last own frame, and frames of other divisions between
    // them fall inside it. For example, division indexes 7, 8, 8, 9, 8 with kmIndex 8 give the
    // range 1 to 4.
    auto own = [&](const FramePtr& f) {
        return static_cast<int64_t>(situation.GetKmDivisionIndex(f->correctedAbsCoord)) == place_.kmIndex;
    };
    const auto first = std::find_if(frames_.begin(), frames_.end(), own);
    if (first == frames_.end())
        return std::nullopt;
    const auto last = std::find_if(frames_.rbegin(), frames_.rend(), own);
    return FrameRange(static_cast<size_t>(first - frames_.begin()),
                      frames_.size() - 1 - static_cast<size_t>(last - frames_.rbegin()));
}

std::deque<VInterval> VMVKmData::GetSidewayRanges(const VTrackSituation& situation) const
{
    std::deque<VInterval> ranges;
    const auto range = GetKmFrameRange(situation);
    if (!range)
        return ranges;
    // The flags are not sorted: each run of flagged frames is walked to its
    // end, so every run gives its own stretch.
    size_t i = range->first;
    while (i <= range->second) {
        if (!frames_[i]->sideway) {
            ++i;
            continue;
        }
        size_t j = i;
        // The test j + 1 <= range->second keeps a run from going beyond the own frames.
        while (j + 1 <= range->second && frames_[j + 1]->sideway)
            ++j;
        const double a = frames_[i]->correctedAbsCoord;
        const double b = frames_[j]->correctedAbsCoord;
        // A single flagged frame gives a stretch of zero length.
        ranges.emplace_back(std::min(a, b), std::max(a, b), true, true);
        i = j + 1;
    }
    return ranges;
}

double VMVKmData::GetCheckedLength(const VTrackSituation& situation) const
{
    double measured = 0;
    if (const auto range = GetKmFrameRange(situation))
        measured = std::fabs(frames_[range->first]->correctedAbsCoord - frames_[range->second]->correctedAbsCoord);
    double side = 0;
    for (const VInterval& r : GetSidewayRanges(situation))
        side += r.end - r.begin;
    // For example, 1000.4 m measured less 100 m of side track gives ceil(900.4) = 901, capped by
    // the kilometre's length. With no own frames the answer is 0.
    return std::min(GetLength(), std::ceil(measured - side));
}

// ------------------------------------------------------------- deviations

bool VMVKmData::IsCorrupt() const
{
    return std::any_of(oversteps_.begin(), oversteps_.end(), [](const OverstepPtr& o) { return o->IsType(kCorruptType); });
}

bool VMVKmData::HasNoSpeeds() const
{
    return std::any_of(oversteps_.begin(), oversteps_.end(), [](const OverstepPtr& o) { return o->IsType(kNoSpeedsType); });
}

bool VMVKmData::HasRestriction(VOverstepTypeSet types) const
{
    // A failed or no-speeds kilometre never reports a restriction, whatever its deviations are.
    if (IsCorrupt() || HasNoSpeeds())
        return false;
    return std::any_of(oversteps_.begin(), oversteps_.end(), [&](const OverstepPtr& o) {
        return !o->IsExcluded() && types.contains(o->GetType()) && o->RestrictsSpeed();
    });
}

// Despite the name, it sums amounts, not penalty points. Unlike SumPointsByTypes, it still answers
// on a failed or no-speeds kilometre.
int64_t VMVKmData::SumPoints(uint32_t type, int64_t degree) const
{
    int64_t sum = 0;
    for (const auto& o : oversteps_)
        if (!o->IsExcluded() && o->IsType(type) && o->GetDegree() == degree)
            sum += o->GetAmount();
    return sum;
}

int64_t VMVKmData::SumPointsByTypes(VOverstepTypeSet types, int64_t degree) const
{
    if (IsCorrupt() || HasNoSpeeds())
        return 0;
    int64_t sum = 0;
    for (const auto& o : oversteps_)
        if (!o->IsExcluded() && types.contains(o->GetType()) && o->GetDegree() == degree)
            sum += o->GetAmount();
    return sum;
}

int64_t VMVKmData::GetCategoryPoints(int group) const
{
    int64_t sum = 0;
    for (const auto& o : oversteps_)
        if (!o->IsExcluded() && o->GetGroup() == group)
            sum += o->GetAmount();
    return sum;
}

int64_t VMVKmData::SumCategoryPoints(int group, int64_t degree) const
{
    int64_t sum = 0;
    for (const auto& o : oversteps_)
        if (!o->IsExcluded() && o->GetGroup() == group && o->GetDegree() == degree)
            sum += o->GetAmount();
    return sum;
}

size_t VMVKmData::CountCategoryDegree(int group, int64_t degree) const
{
    // Excluded deviations are counted here, and in the three restriction counts below.
    return static_cast<size_t>(std::count_if(oversteps_.begin(), oversteps_.end(), [&](const OverstepPtr& o) {
        return o->GetGroup() == group && o->GetDegree() == degree;
    }));
}

size_t VMVKmData::CountRestrictions(int group) const
{
    return static_cast<size_t>(std::count_if(oversteps_.begin(), oversteps_.end(), [&](const OverstepPtr& o) {
        return o->GetGroup() == group && o->RestrictsSpeed();
    }));
}

size_t VMVKmData::CountCategoryRestrictions(int group, VTrainCategory category) const
{
    return static_cast<size_t>(std::count_if(oversteps_.begin(), oversteps_.end(), [&](const OverstepPtr& o) {
        return o->GetGroup() == group && o->RestrictsCategory(category);
    }));
}

size_t VMVKmData::CountAllRestrictions() const
{
    return static_cast<size_t>(std::count_if(oversteps_.begin(), oversteps_.end(),
                                             [](const OverstepPtr& o) { return o->RestrictsSpeed(); }));
}

VSpeeds VMVKmData::GetRestrictedSpeeds(VOverstepTypeSet types) const
{
    // A failed or no-speeds kilometre gives an empty set of speeds.
    if (IsCorrupt() || HasNoSpeeds())
        return VSpeeds();
    return MinRestrictedSpeeds(oversteps_, [&](const VBasicOverstep& o) {
        return !o.IsExcluded() && o.RestrictsSpeed() && types.contains(o.GetType());
    });
}

VSpeeds VMVKmData::GetCategoryRestrictedSpeeds(int group) const
{
    return MinRestrictedSpeeds(oversteps_, [&](const VBasicOverstep& o) {
        return !o.IsExcluded() && o.RestrictsSpeed() && o.GetGroup() == group;
    });
}

VSpeeds VMVKmData::GetAllRestrictedSpeeds() const
{
    return MinRestrictedSpeeds(oversteps_,
                               [](const VBasicOverstep& o) { return !o.IsExcluded() && o.RestrictsSpeed(); });
}
