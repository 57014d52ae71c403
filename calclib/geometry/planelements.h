#pragma once

// The plan elements of a recorded ride: curves (whole, or split into
// transitions and circular parts), side tracks, incomplete curves and the
// straights between them. The ride data set builds the lists; the plan
// calculations read them through the data-set interface.

#include <cstdint>
#include <string>

#include "baselib/interval.h"
#include "vztlib/indexlist.h"

// Kinds of plan elements.
enum VPlanElementKind : int32_t {
    PLAN_ELEM_STRAIGHT = 0,
    PLAN_ELEM_INCOMPLETE_STRAIGHT = 1,
    PLAN_ELEM_COMPLEX_STRAIGHT = 2,
    PLAN_ELEM_CURVE = 3,
    PLAN_ELEM_INCOMPLETE_CURVE = 4,
    PLAN_ELEM_SIDEWAY = 5,
    PLAN_ELEM_CIRCULAR = 6,
    PLAN_ELEM_TRANSITION = 7,
};

struct VPlanElement {
    int32_t kind = PLAN_ELEM_STRAIGHT;
    // Absolute coordinates of the end points, m.
    double begin = 0;
    double end = 0;
    // Indices of the end points among the ride's frames.
    uint32_t beginIndex = 0;
    uint32_t endIndex = 0;
    // For the curve kinds the index of the curve in its list; else -1.
    int64_t curveNumber = -1;
};

// Kinds 3, 6 and 7.
bool IsCurvePlanElementKind(int32_t kind);
// Kinds 4 and 5.
bool IsSidewayPlanElementKind(int32_t kind);
// "прямая", "кривая", ...; "неизвестный тип" for any other code.
std::wstring GetPlanElementKindName(int32_t kind);

class VPlanElemList : public VIndexList<VPlanElement> {
public:
    // The first element whose closed span holds x decides; false when none does.
    bool IsCurveAt(double x) const;
    bool HasElementAt(double x) const;
    // Some element of the kind has a closed span overlapping the interval.
    bool HasCurveIn(const VInterval& interval) const;
    bool HasSidewayIn(const VInterval& interval) const;
    // The first element whose closed span holds x; nullptr when none does.
    const VPlanElement* FindElementAt(double x) const;

    // Empty and not loaded.
    void Clear() { Reset(); }
    // Marks the list loaded (also an empty one) with the frame count.
    void SetLoaded(uint64_t frameCount)
    {
        kadrCount_ = frameCount;
        this->loaded_ = true;
        this->status_ = VDataStatusText::Ok;
    }
};
