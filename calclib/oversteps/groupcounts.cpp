/*
 * Counts the members of a group deviation that would reach a high degree on their own. Each kind
 * of condition has a small adapter with the one signature Make, which reads what its maker needs
 * from the situation at the member's coordinate. PassesHighDegree takes one adapter and checks the
 * member's value and length against it. The three CountHighDegrees methods walk the group's
 * members and pick the adapter by the member's type or class. What each passing member adds
 * differs by group: its amount, one, or the units from CountHighDegreeUnits.
 */
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/oversteps/tracksituation.h"

// How many members of a group deviation reach degree 3 or 4 of their own
// kind. Each member is tested again with the norms of the situation at its
// rounded coordinate: at degree 3 and, when that fails, at degree 4; it
// counts once per kind whichever degree it passed.

namespace {

using Make = VConditionMakers::Condition (*)(const VConditionMakers&, int64_t degree, const VBasicOverstep& member,
                                             const VSpeeds& speeds, const VTrackSituation& situation);

// A new condition is built for each degree on each call, and nothing is kept between members. A
// member that passes degree 3 returns true without building the degree-4 condition.
bool PassesHighDegree(const VConditionMakers& makers, Make make, const VBasicOverstep& member, const VSpeeds& speeds,
                      const VTrackSituation& situation)
{
    for (int64_t degree = 3; degree <= 4; ++degree)
        if (make(makers, degree, member, speeds, situation)->Check(member.GetValue(), member.GetLength()))
            return true;
    return false;
}

// The curve radius and the IsPrjCurve flag are read at the member's own coordinate. The same value
// can therefore pass in one curve and fail in another, or on a straight.
VConditionMakers::Condition Rich(const VConditionMakers& makers, int64_t degree, const VBasicOverstep& member,
                                 const VSpeeds& speeds, const VTrackSituation& situation)
{
    const double x = member.GetCoord();
    return makers.MakeRichCondition(degree, speeds, situation.GetCurveRadius(x), situation.IsPrjCurve(x));
}

VConditionMakers::Condition Distortion(const VConditionMakers& makers, int64_t degree, const VBasicOverstep& member,
                                       const VSpeeds& speeds, const VTrackSituation& situation)
{
    const double x = member.GetCoord();
    return makers.MakeDistortionCondition(degree, speeds, situation.GetCurveRadius(x), situation.IsPrjCurve(x));
}

// The level and pit norms depend only on degree and speeds, so the member and the situation are
// ignored.
VConditionMakers::Condition LevelCondition(const VConditionMakers& makers, int64_t degree, const VBasicOverstep&,
                                  const VSpeeds& speeds, const VTrackSituation&)
{
    return makers.MakeLevelCondition(degree, speeds);
}

VConditionMakers::Condition Pit(const VConditionMakers& makers, int64_t degree, const VBasicOverstep&,
                                const VSpeeds& speeds, const VTrackSituation&)
{
    return makers.MakePitCondition(degree, speeds);
}

// Widening needs the most norms: the greatest norm width, the wear norm and the IsGauge1520OnSpala
// flag, all read at the member's coordinate.
VConditionMakers::Condition Widen(const VConditionMakers& makers, int64_t degree, const VBasicOverstep& member,
                                  const VSpeeds& speeds, const VTrackSituation& situation)
{
    const double x = member.GetCoord();
    return makers.MakeWidenCondition(degree, speeds, situation.GetCurveRadius(x), situation.GetMaxNormWidth(x),
                                     situation.GetWearNorm(x), situation.IsGauge1520OnSpala(x));
}

// Unlike widening, narrowing takes the smallest norm width and no wear norm.
VConditionMakers::Condition Narrow(const VConditionMakers& makers, int64_t degree, const VBasicOverstep& member,
                                   const VSpeeds& speeds, const VTrackSituation& situation)
{
    const double x = member.GetCoord();
    return makers.MakeNarrowCondition(degree, speeds, situation.GetCurveRadius(x), situation.GetMinNormWidth(x),
                                      situation.IsGauge1520OnSpala(x));
}

}  // namespace

// The speeds come from the caller, while the two other groups use their own restricted speeds.
// Each passing member adds its amount as a double, once per listed kind it belongs to. For
// example, a type-5 member with amount 2 that passes at degree 3 adds 2.
double VD3Overstep::CountHighDegrees(const VSpeeds& speeds, const VTrackSituation& situation) const
{
    const VConditionMakers& makers = GetMakers();
    double count = 0;
    for (const VOverstepPtr& member : GetMembers()) {
        const VBasicOverstep& m = *member;
        const auto amount = static_cast<double>(m.GetAmount());
        // A member of several listed kinds counts for each of them.
        if (m.IsType(13) && PassesHighDegree(makers, Rich, m, speeds, situation))
            count += amount;
        if (m.IsType(11) && PassesHighDegree(makers, Distortion, m, speeds, situation))
            count += amount;
        if (m.IsType(9) && PassesHighDegree(makers, LevelCondition, m, speeds, situation))
            count += amount;
        // Types 5 and 6 share one test, so a member of both still counts once for the pit
        // condition.
        if ((m.IsType(5) || m.IsType(6)) && PassesHighDegree(makers, Pit, m, speeds, situation))
            count += amount;
    }
    return count;
}

// Counts one per passing member and per class, ignoring amount. A member that is both a rich and a
// distortion deviation and passes both tests adds 2.
int VRichOrDistortionGroupOverstep::CountHighDegrees(const VTrackSituation& situation) const
{
    const VConditionMakers& makers = GetMakers();
    const VSpeeds& speeds = GetRestrictedSpeeds();
    int count = 0;
    for (const VOverstepPtr& member : GetMembers()) {
        if (IsRichOverstep(*member) && PassesHighDegree(makers, Rich, *member, speeds, situation))
            ++count;
        if (IsDistortionOverstep(*member) && PassesHighDegree(makers, Distortion, *member, speeds, situation))
            ++count;
    }
    return count;
}

// A passing member adds what CountHighDegreeUnits gives for it, not its amount.
double VW10Overstep::CountHighDegrees(const VTrackSituation& situation) const
{
    const VConditionMakers& makers = GetMakers();
    const VSpeeds& speeds = GetRestrictedSpeeds();
    double count = 0;
    for (const VOverstepPtr& member : GetMembers()) {
        if (member->IsType(1) && PassesHighDegree(makers, Widen, *member, speeds, situation))
            count += makers.CountHighDegreeUnits(*member, speeds);
        if (member->IsType(2) && PassesHighDegree(makers, Narrow, *member, speeds, situation))
            count += makers.CountHighDegreeUnits(*member, speeds);
    }
    return count;
}
