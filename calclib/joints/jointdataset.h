#pragma once

// What the joint assessment reads of a recorded ride beyond the geometry's
// data-set interface: the recorded deviations, the track situation and the
// joint defects, whose kinds live above the geometry library. The ride data
// set implements it; tests use the fake of calclib/joints/testing/.

#include <vector>

#include "calclib/geometry/datasetaccess.h"
#include "calclib/joints/jointstorage.h"
#include "calclib/oversteps/overstep_analysis.h"

class VTrackSituation;

// The geometry's interface is a virtual base, so that one data set (or fake)
// implements it once for this interface and the geometry's together.
class VJointDataSetAccess : public virtual VDataSetAccess {
public:
    // The ride's recorded deviations (OVRS3), in list order; empty when not loaded.
    virtual const std::vector<VOverstepAnalysis>& GetRecordedOversteps() = 0;
    // The track situation of the ride (SITUATION).
    virtual const VTrackSituation& GetTrackSituation() = 0;
    // The joint defects (JOINT_DEFECTS).
    virtual const VJointDefectList& GetJointDefects() = 0;
};

// The data set's load of the joint assessment (COMPLEX_JOINTS): tries the
// inputs without requiring them, reads the stored records when the file has
// them, assesses, and hands the joint defects on when they are loaded. False
// when a stored block cannot be read or the assessment fails; the list's
// status text then says why.
bool LoadComplexJoints(VComplexJointList& list, VJointDataSetAccess& dataSet);
