#pragma once

// The fake track situation of the deviation model's tests, extended by the
// writing role of the frame stages: it answers from its way description
// (FakeTrackSituation) and records, in order, every call of the writing
// role as one line of text. What the ride writes of itself (direction, car
// orientation, ride time, GPS start time) is then what the reading roles
// answer, as the real situation does.
//
// And the ride context of a detector test: the fake as situation and
// writer, the decoding modes of an options description, default
// calculation options.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/testing/fakes.h"

namespace testing_support {

class FakeRideSituation : public FakeTrackSituation, public VSituationWriter {
public:
    // "SetMoveDirection -1", "SetCarOrientation 1", "SetStartGpsTime 12.5",
    // "SetRideTime 1700000000", "AddSwitchCorrection 1 105.25 -1",
    // "CorrectJoint 310.5 1", "SetWorkingLevelLine", "SetWorkingPlanLine",
    // "BuildCurvePlanZeroLine 41 100 110 1 1" (frames, first and last
    // coordinate, side, flag), "BuildCurveLevelZeroLine ...".
    std::vector<std::wstring> writes;

    void SetMoveDirection(int32_t value) override;
    void SetCarOrientation(int32_t value) override;
    void SetStartGpsTime(double value) override;
    void SetRideTime(uint32_t value) override;
    void AddSwitchCorrection(const VSwitchCorrectionEvent& event) override;
    void CorrectJoint(double coord, int side) override;
    void SetWorkingLevelLine(const VZeroLine& line) override;
    void SetWorkingPlanLine(const VZeroLine& line) override;
    void BuildCurveLevelZeroLine(const std::deque<std::shared_ptr<VMvParameter>>& frames, int32_t side,
                                 bool flag) override;
    void BuildCurvePlanZeroLine(const std::deque<std::shared_ptr<VMvParameter>>& frames, int32_t side,
                                bool flag) override;
    // The frames of every fit, in the order of the writes.
    std::vector<std::deque<std::shared_ptr<VMvParameter>>> fits;
};

// A context reading and writing the situation, with the decoding modes of
// the description; the situation must outlive the context.
VRideContext MakeTestRideContext(FakeRideSituation& situation, const VOptionsSpec& options = {});

}  // namespace testing_support
