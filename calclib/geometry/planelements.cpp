#include "calclib/geometry/planelements.h"

bool IsCurvePlanElementKind(int32_t kind)
{
    return kind == PLAN_ELEM_CURVE || kind == PLAN_ELEM_CIRCULAR || kind == PLAN_ELEM_TRANSITION;
}

bool IsSidewayPlanElementKind(int32_t kind)
{
    return kind == PLAN_ELEM_INCOMPLETE_CURVE || kind == PLAN_ELEM_SIDEWAY;
}

std::wstring GetPlanElementKindName(int32_t kind)
{
    switch (kind) {
    case PLAN_ELEM_STRAIGHT:
        return L"прямая";
    case PLAN_ELEM_INCOMPLETE_STRAIGHT:
        return L"неполная прямая";
    case PLAN_ELEM_COMPLEX_STRAIGHT:
        return L"сложная прямая";
    case PLAN_ELEM_CURVE:
        return L"кривая";
    case PLAN_ELEM_INCOMPLETE_CURVE:
        return L"неполная кривая";
    case PLAN_ELEM_SIDEWAY:
        return L"боковой путь";
    case PLAN_ELEM_CIRCULAR:
        return L"круговая кривая";
    case PLAN_ELEM_TRANSITION:
        return L"переходная кривая";
    default:
        return L"неизвестный тип";
    }
}

const VPlanElement* VPlanElemList::FindElementAt(double x) const
{
    for (const VPlanElement& e : items_)
        if (e.begin <= x && x <= e.end)
            return &e;
    return nullptr;
}

bool VPlanElemList::IsCurveAt(double x) const
{
    const VPlanElement* e = FindElementAt(x);
    return e != nullptr && IsCurvePlanElementKind(e->kind);
}

bool VPlanElemList::HasElementAt(double x) const
{
    const VPlanElement* e = FindElementAt(x);
    return e != nullptr && IsSidewayPlanElementKind(e->kind);
}

namespace {

template <class Accept>
bool AnyOverlaps(const std::vector<VPlanElement>& items, const VInterval& interval, Accept accept)
{
    for (const VPlanElement& e : items)
        if (accept(e.kind) && interval.Intersects(VInterval(e.begin, e.end, true, true)))
            return true;
    return false;
}

}  // namespace

bool VPlanElemList::HasCurveIn(const VInterval& interval) const
{
    return AnyOverlaps(items_, interval, IsCurvePlanElementKind);
}

bool VPlanElemList::HasSidewayIn(const VInterval& interval) const
{
    return AnyOverlaps(items_, interval, IsSidewayPlanElementKind);
}
