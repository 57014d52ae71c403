#pragma once

// The flow the geometry, additional-parameter and service detectors share:
// frames go to frame stages side by side, and what the stages find leaves
// through an arranger in coordinate order along the direction of travel,
// each deviation once the car is more than 150 m past it.
//
// Put, for a frame at the coordinate x (the corrected absolute coordinate):
// the very first frame goes to OnFirstFrame; a frame whose x is no finite
// number is passed over after that. A new kilometre, or a new division
// within a kilometre, flushes (Flush below) before the frame goes in. A
// frame within the way's direction goes to each frame stage in the order
// they were added; one outside it flushes them instead, moving nothing. The
// first frame at a coordinate other than its predecessor's fixes the
// direction of travel: the arranger of that order is made and OnDirection
// told, nothing moves in that call. From the next moving frame on, x goes
// to the arranger, and what each frame stage has ready moves to the
// arranger (and, for a stage that feeds the follower, then to the
// follower); last what the follower has ready.
//
// Only the arranger learns where the car is. The follower's members judge
// deviations by the deviations themselves: a frame stage can hold one back
// long after the car has passed it (a wave selector keeps its newest
// deviation for 300 m and more), so a window closed on the car's position
// would close before its last member arrives.
//
// Flush moves everything the stages hold into the arranger in the same
// order (nothing before the direction is known); the arranger keeps what it
// holds until the car is far enough or the owner drains it through Empty.
// Finish passes Finish to the frame stages and then the follower, and moves
// nothing.
//
// Equal coordinates leave the arranger in the order they reached it.

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/processing.h"
#include "calclib/detection/dataparallel.h"
#include "calclib/detection/indexchangetracker.h"
#include "calclib/detection/oversteparranger.h"
#include "calclib/oversteps/coordhistory.h"
#include "calclib/oversteps/overstep.h"

class VMvParameter;
class VTrackSituation;

using VTopMemberStage = VDataParallel<std::shared_ptr<VMvParameter>, VOverstepPtr>;
using VOverstepStage = VDataParallel<VOverstepPtr, VOverstepPtr>;

class VOrderedOverstepFlow : public VDataProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr> {
public:
    VOrderedOverstepFlow(const VOrderedOverstepFlow&) = delete;
    VOrderedOverstepFlow& operator=(const VOrderedOverstepFlow&) = delete;

    void Put(const std::shared_ptr<VMvParameter>& frame) final;
    void Flush() final;
    void Finish() override;

    // The arranger's; before it exists never ready, always empty.
    bool Ready() const final { return arranger_ && arranger_->Ready(); }
    bool Empty() const final { return !arranger_ || arranger_->Empty(); }
    const VOverstepPtr& Front() const final;
    void Pop() final;

    // The arranger, null until the direction of travel is known.
    const VOverstepArranger* GetArranger() const { return arranger_.get(); }
    bool HasArranger() const { return arranger_ != nullptr; }
    // What the arranger holds.
    std::size_t GetHeldCount() const;

protected:
    // The situation must outlive the flow.
    explicit VOrderedOverstepFlow(const VTrackSituation& situation);

    // The stages are owned by the derived detector and added while it is
    // built. The follower is fed with every deviation of the frame stages
    // added with `feedsFollower`.
    void AddFrameStage(VTopMemberStage& stage, bool feedsFollower = false) { sources_.push_back({&stage, feedsFollower}); }
    void SetFollower(VOverstepStage& follower) { follower_ = &follower; }
    const VTrackSituation& GetSituation() const { return situation_; }
    // Moves everything the frame stages and the follower hold, without
    // flushing them, into the arranger; nothing without one.
    void MoveHeld();

    // The indexes of the kilometre and of the division holding x: only
    // whether two of them are equal counts. The division is asked only when
    // the kilometre did not change, right after the kilometre of the same x.
    virtual int64_t GetKmIndex(double x) = 0;
    virtual int64_t GetDivisionIndex(double x) = 0;
    virtual void OnFirstFrame(const VMvParameter&) {}
    // d: the older coordinate minus the newer.
    virtual void OnDirection(double, const VMvParameter&) {}

private:
    struct Source {
        VTopMemberStage* stage;
        bool feedsFollower;
    };
    // While `all` or ready: each deviation to the arranger, then to the
    // follower when there is one.
    void Release(const Source& source, bool all);

    const VTrackSituation& situation_;
    std::vector<Source> sources_;
    VOverstepStage* follower_ = nullptr;
    VCoordHistory history_;
    VIndexChangeTracker kmTracker_;
    VIndexChangeTracker divisionTracker_;
    std::unique_ptr<VOverstepArranger> arranger_;
    bool firstDone_ = false;
};
