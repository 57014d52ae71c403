/*
 * Answers the fake geometry role from its maps and break point list, and builds the geometry
 * context on the level fixture's context.
 */
#include "calclib/detectors/testing/geometrytesting.h"

#include <cmath>

namespace testing_support {

int64_t FakeGeometrySituation::CountPlanBreakPoints(const VInterval& interval) const
{
    int64_t n = 0;
    for (double x : planBreakPoints)
        if (interval.Contains(x))
            ++n;
    return n;
}

int32_t FakeGeometrySituation::GetPkNum(double x) const
{
    // The offset within the kilometre is never negative: x = 2350 gives 350 and picket 4, and x =
    // -50 gives 950 and picket 10.
    const double inKm = x - 1000 * std::floor(x / 1000);
    return static_cast<int32_t>(std::floor(inKm / 100)) + 1;
}

int64_t FakeGeometrySituation::GetKmIndex(double x) const
{
    return static_cast<int64_t>(std::floor(x / 1000));
}

void FakeGeometrySituation::SetElement(double begin, double end, int planSign, int planKind, int levelSign,
                                       int levelKind)
{
    planSigns[begin] = planSign;
    planKinds[begin] = planKind;
    levelSigns[begin] = levelSign;
    levelKinds[begin] = levelKind;
    // emplace leaves an existing key alone, so an element set earlier that starts at this end
    // keeps its facts.
    for (auto* facts : {&planSigns, &planKinds, &levelSigns, &levelKinds})
        facts->emplace(end, 0);
}

VGeometryContext VGeometryRide::GeometryContext()
{
    VLevelContext level = LevelContext();
    level.ride.conditionMakers = &makers;
    return MakeGeometryContext(level, &geometry, dynamics);
}

}  // namespace testing_support
