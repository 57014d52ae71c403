#pragma once

// Combinations: an alignment deviation paired with a nearby pit or
// distortion, which together restrict speed where each alone would not.
//
// VOverstepCombinationDetector<Record, Condition> sees every deviation; one
// of degree 2 or more of the three kinds, not excluded, where the largest
// speed is above 60 km/h, looks for its partner among the held ones from the
// newest back (the pairing conditions of the deviation model). A pair that
// restricts speed is output and its held partner leaves the history; one
// that does not is dropped and the deviation is held like any other.
//
// The history keeps every deviation it took for the whole ride. Deviations
// arrive in the order the first stage releases them, not in coordinate
// order: each family's selector holds its newest deviation until a later one
// is selected or the car is 300 m past it, and it holds a chain of close
// deviations for as long as the chain goes on, so an alignment and a
// distortion beside it can arrive with a pit hundreds of metres away between
// them. No distance behind the newest deviation is therefore safe to forget
// for every order the first stage can produce. What keeps the search cheap
// instead: no pairing reaches 40 m (the longest pairing distance; under
// "ЦП-617" the two must overlap, which makes their distance 0), so held
// deviations that far away are passed over before the pairing condition and
// its speed look-up.
//
// Destroyed with records in the output, it writes "VOverstepCombinationDetector:
// Необработанные данные..." to the log.

#include <deque>
#include <memory>

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/overstep_pairing.h"
#include "calclib/oversteps/overstep_types.h"

// The records of a pair (earlier, later): the alignment member A first, the
// pit or distortion member B second; type 17 / 18 when A is of type 13,
// else 10012 / 10011; the restriction under "ЦП-617" by the search (floor
// 15) over A's and B's conditions of degree 3 or 4 (for the pit pair while
// either holds, for the distortion pair while both hold), under the other
// instructions by the table of values when A is shorter than 20 m (and B
// shorter than 10 m for the distortion pair); the comment "[mA-mB]".
std::shared_ptr<VRichAndPitCombination> MakeRichAndPitCombination(const VOverstepPtr& earlier,
                                                                  const VOverstepPtr& later,
                                                                  const VWaveContext& context);
std::shared_ptr<VRichAndDistortionCombination> MakeRichAndDistortionCombination(const VOverstepPtr& earlier,
                                                                                const VOverstepPtr& later,
                                                                                const VWaveContext& context);

template <class Record>
struct VCombinationRecordMaker;
template <>
struct VCombinationRecordMaker<VRichAndPitCombination> {
    static constexpr auto Make = &MakeRichAndPitCombination;
};
template <>
struct VCombinationRecordMaker<VRichAndDistortionCombination> {
    static constexpr auto Make = &MakeRichAndDistortionCombination;
};

template <class Record, class Condition>
class VOverstepCombinationDetector : public VRingQueuedProcessor<VOverstepPtr, VOverstepPtr> {
public:
    explicit VOverstepCombinationDetector(const VWaveContext& context)
        : context_(context), condition_(*context_.options, *context_.situation)
    {
    }
    VOverstepCombinationDetector(const VOverstepCombinationDetector&) = delete;
    VOverstepCombinationDetector& operator=(const VOverstepCombinationDetector&) = delete;
    ~VOverstepCombinationDetector() override { ReportUnprocessed(L"VOverstepCombinationDetector"); }

    void Put(const VOverstepPtr& d) override
    {
        if (d->IsExcluded() || !(d->GetPrkSpeeds().GetMaxSpeed() > 60) ||
            !(IsPitOverstep(*d) || IsDistortionOverstep(*d) || IsRichOverstep(*d)) || d->GetDegree() <= 1)
            return;
        for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
            if (!(d->GetDistance(**it) < kLongestPairingDistance) || !condition_.Check(d, *it))
                continue;
            auto record = VCombinationRecordMaker<Record>::Make(*it, d, context_);
            if (record->RestrictsSpeed()) {
                output_.push_back(std::move(record));
                history_.erase(std::next(it).base());
                return;
            }
            break;
        }
        history_.push_back(d);
    }

    const std::deque<VOverstepPtr>& GetHistory() const { return history_; }

    // The largest of CombinationDistanceForSpeed.
    static constexpr double kLongestPairingDistance = 40.0;

private:
    VWaveContext context_;
    Condition condition_;
    std::deque<VOverstepPtr> history_;
};

using VRichAndPitCombinationDetector = VOverstepCombinationDetector<VRichAndPitCombination, VRichAndPitCondition>;
using VRichAndDistortionCombinationDetector =
    VOverstepCombinationDetector<VRichAndDistortionCombination, VRichAndDistortionCondition>;
