/*
 * Builds and queries the list of rail joints. Pair matches left and right gap halves by coordinate
 * into joints. Reindex builds sorted coordinate arrays that HasJointNear and HasWeldedJointNear
 * search by binary search. The Attach and Link methods hang deviations, pictures and defect values
 * on the paired joints. A joint with a missing half gets an absent half placed at the present one,
 * so its coordinate, index and counter come from the present half alone. Reindex must run after
 * any change to the records or their kinds; Pair calls it at its end.
 */
#include "calclib/joints/complexjoint.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "baselib/debugoption.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/joints/jointstorage.h"
#include "vztlib/indexlist.h"

namespace {

// Halves pair only when strictly closer than this many metres, so two halves exactly 2.0 m apart
// stay unpaired.
constexpr double PAIR_DISTANCE = 2.0;

// An absent half placed at the present one, so that the joint keeps a position.
VJointSide AbsentAt(const VJointSide& present, const VComplexJointList::VTemperatureAt& temperature)
{
    // The gap keeps its default of -1, so IsPresent is false and the joint's position methods skip
    // this half.
    VJointSide absent;
    absent.index = present.index;
    absent.counter = present.counter;
    absent.coord = present.coord;
    absent.wayCoord = present.wayCoord;
    // The temperature is read from the absent rail's series at the present half's index. With an
    // empty callback or no value there, the default 0 stays.
    if (temperature) {
        if (auto t = temperature(present.index))
            absent.temperature = *t;
    }
    return absent;
}

} // namespace

VComplexJoint::VComplexJoint(const VJointSide& l, const VJointSide& r) : left(l), right(r)
{
    leftDefects.side = -1;
    rightDefects.side = 1;
    // An index of -1 marks an absent half's defect key.
    leftDefects.index = left.IsPresent() ? left.index : -1;
    rightDefects.index = right.IsPresent() ? right.index : -1;
}

double VComplexJoint::GetCoord() const
{
    // Example: halves at 100.0 and 101.5 give 100.75.
    if (left.IsPresent() && right.IsPresent())
        return (left.coord + right.coord) / 2.0;
    if (left.IsPresent())
        return left.coord;
    if (right.IsPresent())
        return right.coord;
    return 0.0;
}

int64_t VComplexJoint::GetIndex() const
{
    // Example: indices 5 and 7 give 2 + 3 + 1 = 6; indices 5 and 6 give 2 + 3 + 0 = 5, the mean
    // 5.5 rounded down.
    if (left.IsPresent() && right.IsPresent()) {
        // The mean rounded down, without the sum that could overflow.
        return (left.index >> 1) + (right.index >> 1) + (left.index & right.index & 1);
    }
    if (left.IsPresent())
        return left.index;
    if (right.IsPresent())
        return right.index;
    return -1;
}

uint32_t VComplexJoint::GetCounter() const
{
    // AttachDeviations matches pit counter ranges against this value.
    if (left.IsPresent() && right.IsPresent())
        return std::min(left.counter, right.counter);
    if (left.IsPresent())
        return left.counter;
    if (right.IsPresent())
        return right.counter;
    return 0;
}

double VComplexJointList::GetDetectionRange() const
{
    // A range set through SetDetectionRange wins over the tuning option; otherwise the option is
    // read anew on each call.
    return range_ ? *range_ : JOINT_DETECTION_RANGE::Instance().value;
}

void VComplexJointList::Pair(const std::vector<VJointSide>& leftHalves, const std::vector<VJointSide>& rightHalves,
                             const VTemperatureAt& leftTemperature, const VTemperatureAt& rightTemperature)
{
    joints_.clear();
    // Remaining right halves by (coordinate, list position): the nearest one
    // is a neighbour of the lower bound, and among equal coordinates the
    // smallest position comes first.
    // A half whose coordinate is not a finite number has no place: in the
    // set it would equal every key, and it would break the order of the list.
    std::set<std::pair<double, size_t>> remaining;
    for (size_t i = 0; i < rightHalves.size(); ++i)
        if (std::isfinite(rightHalves[i].coord))
            remaining.emplace(rightHalves[i].coord, i);

    for (const auto& l : leftHalves) {
        if (!std::isfinite(l.coord))
            continue;
        std::optional<std::pair<double, size_t>> best;
        if (!remaining.empty()) {
            // Position 0 makes lower_bound land on the first half at or above l.coord, and on the
            // smallest position among equal coordinates.
            auto above = remaining.lower_bound({l.coord, 0});
            if (above != remaining.end())
                best = *above;
            if (above != remaining.begin()) {
                // The first (by position) of the group with the largest coordinate below.
                const double belowCoord = std::prev(above)->first;
                const auto below = *remaining.lower_bound({belowCoord, 0});
                if (!best)
                    best = below;
                else {
                    // Example: l at 10.0, below at 9.0 (position 4), above at 11.0 (position 2).
                    // The distances tie at 1.0 and 4 is not smaller than 2, so the half above is
                    // kept.
                    const double dBelow = std::fabs(below.first - l.coord);
                    const double dAbove = std::fabs(best->first - l.coord);
                    if (dBelow < dAbove || (dBelow == dAbove && below.second < best->second))
                        best = below;
                }
            }
        }
        // A nearest half 2 m or more away stays in the set for later left halves, and this left
        // half gets an absent partner.
        if (best && std::fabs(best->first - l.coord) < PAIR_DISTANCE) {
            joints_.emplace_back(l, rightHalves[best->second]);
            // Erased so that no later left half can take the same right half.
            remaining.erase(*best);
        } else {
            joints_.emplace_back(l, AbsentAt(l, rightTemperature));
        }
    }
    // Unpaired right halves in their list order.
    std::vector<size_t> rest;
    for (const auto& r : remaining)
        rest.push_back(r.second);
    // The set iterates by coordinate; sorting the positions restores the input order of the
    // unpaired right halves.
    std::sort(rest.begin(), rest.end());
    for (size_t i : rest)
        joints_.emplace_back(AbsentAt(rightHalves[i], leftTemperature), rightHalves[i]);

    // Stable, so at equal coordinates the joints built from left halves stay ahead of those built
    // from unpaired right halves.
    std::stable_sort(joints_.begin(), joints_.end());
    Reindex();
}

void VComplexJointList::Reindex()
{
    // coords_ holds every joint's coordinate, including one-sided joints. The welded lists take
    // only halves of welded kind, which absent halves never are.
    coords_.clear();
    weldedLeft_.clear();
    weldedRight_.clear();
    for (const auto& j : joints_) {
        const double x = j.GetCoord();
        coords_.push_back(x);
        if (j.left.jointKind == JOINT_KIND_WELDED)
            weldedLeft_.push_back(x);
        if (j.right.jointKind == JOINT_KIND_WELDED)
            weldedRight_.push_back(x);
    }
    // Sorted so that AnyNear can find neighbours by binary search.
    std::sort(coords_.begin(), coords_.end());
    std::sort(weldedLeft_.begin(), weldedLeft_.end());
    std::sort(weldedRight_.begin(), weldedRight_.end());
}

bool VComplexJointList::AnyNear(const std::vector<double>& coords, double x) const
{
    const double range = GetDetectionRange();
    // The nearest coordinates are the neighbours of x in sorted order.
    auto it = std::lower_bound(coords.begin(), coords.end(), x);
    // Example with range 1.0 and coords {3, 7}: x = 6.2 finds 7 at 0.8, so true. x = 5 finds 7 and
    // 3, both at 2.0, so false.
    if (it != coords.end() && std::fabs(*it - x) < range)
        return true;
    return it != coords.begin() && std::fabs(*std::prev(it) - x) < range;
}

bool VComplexJointList::HasJointNear(double x) const
{
    return AnyNear(coords_, x);
}

bool VComplexJointList::HasWeldedJointNear(double x, VJointSideKey side) const
{
    // Any side that is not negative selects the right rail's list.
    return AnyNear(side < 0 ? weldedLeft_ : weldedRight_, x);
}

void VComplexJointList::LinkDefects(const std::vector<VJointDefects>& defects)
{
    // Key (index, side) -> last matching defect record.
    std::map<std::pair<int64_t, int32_t>, const VJointDefects*> last;
    // Later records overwrite earlier ones under the same key, so the last matching record wins.
    for (const auto& d : defects)
        last[{d.index, d.side}] = &d;
    for (auto& j : joints_) {
        for (VJointSideKey side : {-1, 1}) {
            if (!j.Side(side).IsPresent())
                continue;
            auto& own = j.Defects(side);
            // own.index comes from the half, set in the constructor and again in SetAprinfo.
            auto it = last.find({own.index, own.side});
            if (it != last.end())
                own.values = it->second->values;
        }
    }
}

VComplexJointList::VComplexJointList() = default;
VComplexJointList::~VComplexJointList() = default;

void VComplexJoint::SetAprinfo(const VAprinfo& aprinfo, double range)
{
    // Every a-priori lookup uses the joint coordinate, the mean of the present halves.
    const double x = GetCoord();
    wayCoord = aprinfo.GetRealCoord(x);
    speeds = aprinfo.GetSpeeds(x);
    const bool insulated = aprinfo.HasInsJoint(x, range);
    for (VJointSideKey side : {-1, 1}) {
        VJointSide& half = Side(side);
        // A present half of unknown kind becomes insulated when an insulated joint lies within
        // range and stays unknown otherwise. Halves that already have a kind keep it.
        if (half.IsPresent() && half.jointKind == JOINT_KIND_UNKNOWN)
            half.jointKind = insulated ? JOINT_KIND_INSULATED : JOINT_KIND_UNKNOWN;
    }
    insulatedJointCoord = aprinfo.FindInsJoint(x, range);
    sleeperKind = aprinfo.GetSpalaDbType(x);
    holeDiameter = aprinfo.GetHoleDiameter(x);
    // The defect keys are derived again from the halves, as in the constructor.
    leftDefects.index = left.IsPresent() ? left.index : -1;
    rightDefects.index = right.IsPresent() ? right.index : -1;
}

void VComplexJointList::AttachDeviations(std::span<const VOverstepAnalysis> deviations)
{
    constexpr uint32_t PIT_LEFT_TYPE = 5, PIT_RIGHT_TYPE = 6, GAP_LEFT_TYPE = 21, GAP_RIGHT_TYPE = 22;
    // Joints by joint counter and by each present half's counter, so that a
    // deviation finds its joints without walking all of them.
    std::vector<std::pair<int64_t, size_t>> byCounter;
    std::multimap<int64_t, size_t> byLeft, byRight;
    for (size_t i = 0; i < joints_.size(); ++i) {
        const auto& j = joints_[i];
        // A joint without a present half enters with counter 0.
        byCounter.emplace_back(j.GetCounter(), i);
        if (j.left.IsPresent())
            byLeft.emplace(j.left.counter, i);
        if (j.right.IsPresent())
            byRight.emplace(j.right.counter, i);
    }
    // Sorted by counter, so the joints covered by one pit form a contiguous run that starts at
    // lower_bound.
    std::sort(byCounter.begin(), byCounter.end());
    for (size_t k = 0; k < deviations.size(); ++k) {
        const VOverstepAnalysis& d = deviations[k];
        const uint32_t type = d.GetType();
        if (type == PIT_LEFT_TYPE || type == PIT_RIGHT_TYPE) {
            // Start and end may come in either order; both ends are included. Example: start 120
            // and end 100 cover joints with counters 100 through 120.
            const int64_t lo = std::min<int64_t>(d.GetStartDpp(), d.GetEndDpp());
            const int64_t hi = std::max<int64_t>(d.GetStartDpp(), d.GetEndDpp());
            const VJointSideKey side = type == PIT_LEFT_TYPE ? -1 : 1;
            for (auto it = std::lower_bound(byCounter.begin(), byCounter.end(), std::make_pair(lo, size_t{0}));
                 it != byCounter.end() && it->first <= hi; ++it)
                joints_[it->second].oversteps.emplace(side, d);
        } else if (type == GAP_LEFT_TYPE || type == GAP_RIGHT_TYPE) {
            const VJointSideKey side = type == GAP_LEFT_TYPE ? -1 : 1;
            const auto& halves = side < 0 ? byLeft : byRight;
            // Gap deviations match only by exact counter equality with a present half of that
            // rail; several joints may share one counter.
            auto [from, to] = halves.equal_range(d.GetDpp());
            for (auto it = from; it != to; ++it) {
                auto& joint = joints_[it->second];
                joint.gapOversteps.emplace(side, d);
                joint.gapOverstepIndex.emplace(side, k); // keeps the first
            }
        }
    }
}

void VComplexJointList::AttachPictures(const VPictureList& pictures)
{
    for (auto& j : joints_) {
        // Joints without a present half have index -1 and get no pictures.
        const int64_t index = j.GetIndex();
        if (index < 0)
            continue;
        for (VJointSideKey side : {-1, 1}) {
            const int64_t found = pictures.Find(static_cast<uint64_t>(index), side < 0 ? 1 : 2);
            // A negative result means there is no picture, and that side gets no entry.
            if (found >= 0)
                j.pictures[side] = pictures.GetItem(static_cast<uint64_t>(found));
        }
    }
}

VFlags15 GetRailMarks(const VFlags15& flags, VJointSideKey side)
{
    // Flags 7 to 14 come in pairs, the left rail's first.
    constexpr std::size_t FIRST_RAIL_FLAG = 7;
    // Starts from all flags and clears only the other rail's flags among 7 onward. Example: side
    // -1 clears 8, 10, 12 and 14.
    VFlags15 rail = flags;
    for (std::size_t i = FIRST_RAIL_FLAG; i < VFlags15::Count; ++i) {
        const bool left = (i - FIRST_RAIL_FLAG) % 2 == 0;
        if (left != (side < 0))
            rail[i] = false;
    }
    return rail;
}
