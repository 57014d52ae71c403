#pragma once

// A ride data set for tests of the joint assessment: the geometry's fake
// with the recorded deviations, a fake track situation and the joint
// defects besides.

#include <vector>

#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/joints/jointdataset.h"
#include "calclib/oversteps/testing/fakes.h"

namespace testing_support {

class VFakeJointDataSet : public testing_support::VFakeDataSet, public VJointDataSetAccess {
public:
    // The recorded deviations; OVRS3 loads once one is there.
    std::vector<VOverstepAnalysis>& EditOversteps() { return oversteps_; }
    testing_support::FakeTrackSituation& EditSituation() { return situation_; }
    // The joint defects; JOINT_DEFECTS loads once one is there.
    VJointDefectList& EditJointDefects() { return defects_; }

    // OVRS3, SITUATION (always) and JOINT_DEFECTS here, the rest as the geometry's fake.
    bool Load(int32_t code) override;
    const std::vector<VOverstepAnalysis>& GetRecordedOversteps() override { return oversteps_; }
    const VTrackSituation& GetTrackSituation() override { return situation_; }
    const VJointDefectList& GetJointDefects() override { return defects_; }

private:
    std::vector<VOverstepAnalysis> oversteps_;
    testing_support::FakeTrackSituation situation_;
    VJointDefectList defects_;
};

}  // namespace testing_support
