#pragma once

// The curvature of the track taken from the course (CURV_FROM_KURS): the
// least-squares slope of the course over 20 m around each point, scaled to
// the versine of the measuring chord as CURV holds it. The curve marking
// optimises its plan marks on it, and the measured unbalanced acceleration
// reads it.

#include "calclib/geometry/plan.h"

class VCurvFromKurs : public VDerivedParameter {
public:
    // From the course (COURSE) and the absolute coordinates: true at once
    // when loaded; false with "Необходимый параметр не загружен" when an
    // input is not, or with the reason the slope gave when it could not be
    // taken (the coordinates shorter than the course).
    bool Compute(const VParameter& course, const VAbsCoordData& abs);
};
