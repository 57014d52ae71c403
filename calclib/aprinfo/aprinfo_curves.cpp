/*
 * Answers curve questions at an absolute coordinate x from the passport curve set. Each getter
 * finds the plan or ZL record holding x through RecordAt and reads one field, giving 0, the
 * no-curve radius or an exception when no record holds x. The radius and circular-part look-ups
 * read a curve's marks in pairs: marks 2i+1 and 2i+2 bound circular part i, and the other pairs
 * are transitions. The curve-set methods count and span only the records whose isThere is set.
 */
#include <algorithm>

#include "baselib/exception.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/aprinfolists.h"

// Radius given for a place without a curve, and for the circular parts that a
// curve lacks although its marks call for them.
static constexpr double kNoCurveRadius = 50000.0;

namespace {

// Circular part i of a curve, or null when the curve has fewer parts.
const VAprinfoPlanRadius* FindPart(const VAprinfoPlanCurve& curve, size_t i)
{
    return i < curve.radius.size() ? &curve.radius[i] : nullptr;
}

// Radius of part i, or kNoCurveRadius when the curve has no such part.
double PartRadius(const VAprinfoPlanCurve& curve, size_t i)
{
    const VAprinfoPlanRadius* part = FindPart(curve, i);
    return part ? part->radius : kNoCurveRadius;
}

template <class T>
const T* RecordAt(const VAprinfoParameter<T>& list, double x)
{
    // A FindIndex result at or past Size() is treated as no record.
    const size_t index = list.FindIndex(x);
    return index < list.Size() ? &list.At(index) : nullptr;
}

}  // namespace

int64_t VAprinfo::GetCurveId(double x) const
{
    const VAprinfoPlanCurve* curve = RecordAt(crvPassport.curvePlanList, x);
    return curve ? curve->id : 0;
}

int32_t VAprinfo::GetCurveOrientation(double x) const
{
    const VAprinfoPlanCurve* curve = RecordAt(crvPassport.curvePlanList, x);
    return curve ? curve->orientation : 0;
}

int32_t VAprinfo::GetOppositeCurveOrientation(double x) const
{
    const VAprinfoPlanCurve* curve = RecordAt(crvPassport.curvePlanList, x);
    return curve ? ReverseDirection(curve->orientation) : 0;
}

size_t VAprinfo::GetCurveRadiusCount(double x) const
{
    const VAprinfoPlanCurve* curve = RecordAt(crvPassport.curvePlanList, x);
    return curve ? curve->radius.size() : 0;
}

float VAprinfo::GetPassportRadius(double x) const
{
    const VAprinfoPlanCurve* curve = RecordAt(crvPassport.curvePlanList, x);
    if (!curve)
        return static_cast<float>(kNoCurveRadius);
    const auto& marks = curve->labels;
    // Walks adjacent mark pairs, with k as the upper mark. The first pair that holds x wins, so a
    // coord shared by two pairs goes to the lower one.
    for (size_t k = 1; k < marks.size(); ++k) {
        if (!(marks[k - 1].coord <= x && x <= marks[k].coord))
            continue;
        double radius = kNoCurveRadius;
        // Even k is circular part k/2-1 (k=2 gives part 0, k=4 gives part 1). k=1 is the entry
        // transition and takes part 0's radius, and the last odd k is the exit transition. Any
        // other odd k lies between parts (k-3)/2 and (k-1)/2 and takes the smaller radius, e.g.
        // k=3 takes the min of parts 0 and 1.
        if (k % 2 == 0)
            radius = PartRadius(*curve, k / 2 - 1);
        else if (k == 1)
            radius = PartRadius(*curve, 0);
        else if (k == marks.size() - 1)
            radius = curve->radius.size() < GetRequiredCircularParts(*curve)
                         ? kNoCurveRadius
                         : curve->radius.back().radius;
        else
            radius = std::min(PartRadius(*curve, (k - 3) / 2), PartRadius(*curve, (k - 1) / 2));
        return static_cast<float>(radius);
    }
    // x lies before the first mark or after the last one.
    return static_cast<float>(kNoCurveRadius);
}

const VAprinfoPlanRadius& VAprinfo::GetCircularPart(double x) const
{
    const VAprinfoPlanCurve* curve = RecordAt(crvPassport.curvePlanList, x);
    if (!curve)
        V_THROW(L"Ошибка Aprinfo", L"Точка за пределами направления");
    if (!curve->isThere)
        V_THROW(L"Ошибка Aprinfo", L"В выбранной точке отсутствует кривая");
    const auto& marks = curve->labels;
    // Both bounds are needed, since a curve may have more parts than its marks cover, or more
    // marks than parts.
    for (size_t i = 0; i < curve->radius.size() && 2 * i + 2 < marks.size(); ++i)
        if (marks[2 * i + 1].coord <= x && x <= marks[2 * i + 2].coord)
            return curve->radius[i];
    V_THROW(L"Ошибка Aprinfo", L"Выбранная точка не лежит на круговой кривой");
}

int32_t VAprinfo::GetZLLevelType(double x) const
{
    const VAprinfoZLRecord* record = RecordAt(crvPassport.zlLevelList, x);
    return record ? record->zlType : 0;
}

int32_t VAprinfo::GetZLPlanType(double x) const
{
    const VAprinfoZLRecord* record = RecordAt(crvPassport.zlPlanList, x);
    return record ? record->zlType : 0;
}

float VAprinfo::GetZLValue(double x) const
{
    const VAprinfoZLRecord* record = RecordAt(crvPassport.zlLevelList, x);
    return record ? static_cast<float>(record->value_base + record->Interpolate(x, true)) : 0.0f;
}

bool VAprinfo::IsOnPassportCurve(double x) const
{
    // A missing ZL level record gives type 0 here, so the result is false.
    const int32_t type = GetZLLevelType(x);
    return type == 2 || type == 3 || type == 4;
}

size_t VAprinfoCurveSet::GetPlanCurveCount() const
{
    size_t count = 0;
    for (const auto& curve : curvePlanList.records)
        if (curve.isThere)
            ++count;
    return count;
}

double VAprinfoCurveSet::GetPlanCurveExtent() const
{
    bool any = false;
    double lowest = 0.0, highest = 0.0;
    for (const auto& curve : curvePlanList.records) {
        if (!curve.isThere)
            continue;
        // The first curve with isThere set seeds both ends, and later ones widen them.
        lowest = any ? std::min(lowest, curve.base) : curve.base;
        highest = any ? std::max(highest, curve.end) : curve.end;
        any = true;
    }
    // The span runs from the lowest base to the highest end, with gaps between curves included:
    // curves [100, 300] and [500, 800] give 700.
    return any ? highest - lowest : 0.0;
}
