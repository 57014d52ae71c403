/*
 * Builds side-wear deviation records from a run of wear measurements, and summary records from
 * groups of such deviations. MakeWearOverstep copies the run's first, middle, last and peak points
 * into a VOverstepData and lets the track situation fill in its facts. It then searches for the
 * speed restriction at which the run stops being a degree-4 deviation, either by capping speeds or
 * by stepping down the wear ladder, and uses NextLowerWearSpeeds and HasWearRun for the ladder
 * search. MakeSummaryWearOverstep takes its place and speeds from the most severe member.
 */
#include "calclib/oversteps/wearoversteps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "baselib/exception.h"
#include "baselib/textformat.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/norms/wearnormtable.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/oversteps/overstep_order.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/tracksituation.h"

namespace {

// The passport radius that marks a straight. It is compared exactly, so a curve whose radius is
// exactly this value is also treated as a straight and gets no "R=" mark.
constexpr double kStraightRadius = 50000;

double Rounded(double x)
{
    // Rounds half up: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(x + 0.5);
}

// The step lies below the set: some category both carry is lower in the step.
bool IsBelow(const VSpeeds& step, const VSpeeds& speeds)
{
    // A category unset in either set never counts, so two sets that share no set category are
    // never "below" each other.
    for (const auto& [category, speed] : speeds) {
        const VSpeed& own = step.GetSpeed(category);
        if (speed.IsSet() && own.IsSet() && own.GetValue() < speed.GetValue())
            return true;
    }
    return false;
}

const std::vector<VSpeeds>& WearLadder(bool cdi436)
{
    // Each ladder runs from its highest step to its lowest, and NextLowerWearSpeeds relies on that
    // order. Both ladders are built once, on first use.
    static const std::vector<VSpeeds> ladder436 = {
        VSpeeds(140, 90, 90, 250), VSpeeds(140, 90, 90, 200), VSpeeds(140, 90, 90, 140), VSpeeds(100, 90, 80, 100),
        VSpeeds(80, 80, 60, 80),   VSpeeds(60, 60, 60, 60),   VSpeeds(50, 50, 50, 50),
    };
    static const std::vector<VSpeeds> ladder617 = {VSpeeds(80, 70, 70), VSpeeds(70, 60, 60), VSpeeds(40, 40, 40)};
    return cdi436 ? ladder436 : ladder617;
}

// Whether some run of the points, each tested at its own passport radius,
// is a side-wear deviation of degree 4 at the speeds at least the given
// length long (lengths rounded, at least 1 m).
bool HasWearRun(const VExcess& run, const VSpeeds& speeds, int32_t railType, double shortest,
                const VTrackSituation& situation, const VConditionMakers& makers)
{
    VFindExcess finder;
    // Each point gets its own condition, built at the radius found at that point's coordinate, so
    // a run that crosses curves of different radii is judged piecewise.
    for (const VPoint& p : run.GetPoints())
        finder.Put(p, *makers.MakeWearCondition(4, speeds, situation.GetCurveRadius(p.coord), railType));
    // Flush closes a run still open after the last point; without it that run would never reach
    // the queue.
    finder.Flush();
    bool found = false;
    // The loop drains every queued run rather than stopping at the first match, so the finder is
    // left empty.
    for (; finder.Ready(); finder.Pop())
        if (std::max(Rounded(std::fabs(finder.Front()->GetLength())), 1.0) >= shortest)
            found = true;
    return found;
}

}  // namespace

VSpeeds NextLowerWearSpeeds(const VSpeeds& speeds, bool cdi436)
{
    // Takes the first, that is the highest, step below the set. Example: 120/90/80/120 under the
    // 436 ladder passes over the three 140 steps (no category lower) and meets 100/90/80/100
    // first. Passenger drops to 100 and high-speed drops to 100; freight and empty are not lower,
    // so they stay, giving 100/90/80/100.
    for (const VSpeeds& step : WearLadder(cdi436)) {
        if (!IsBelow(step, speeds))
            continue;
        VSpeeds result = speeds;
        for (const auto& [category, speed] : speeds) {
            const VSpeed& own = step.GetSpeed(category);
            if (speed.IsSet() && own.IsSet() && own.GetValue() < speed.GetValue())
                result.SetSpeed(category, own);
        }
        return result;
    }
    // No step lies below, so the input comes back unchanged; the ladder search in MakeWearOverstep
    // detects this by equality.
    return speeds;
}

std::shared_ptr<VWearOverstep> MakeWearOverstep(const VExcess& run, int32_t side, const VTrackSituation& situation,
                                                const VRideContext& ride)
{
    const bool cdi436 = ride.settings.cdi436;
    const VPoint& first = run.GetPoints().front();
    const VPoint& last = run.GetPoints().back();
    const VPoint& middle = run.GetMiddlePoint();
    const VPoint& top = run.GetMaxPoint();

    VOverstepData d;
    d.begin = first.coord;
    d.end = last.coord;
    d.coord = top.coord;
    d.dpp = top.counter;
    d.startDpp = first.counter;
    d.endDpp = last.counter;
    d.pprFrameCode = middle.pprFrameCode;
    d.pprFileCode = middle.pprFileCode;
    d.latitude = middle.latitude;
    d.longitude = middle.longitude;
    d.altitude = middle.altitude;
    d.time = middle.time;
    d.startLatitude = first.latitude;
    d.startLongitude = first.longitude;
    d.startAltitude = first.altitude;
    d.endLatitude = last.latitude;
    d.endLongitude = last.longitude;
    d.endAltitude = last.altitude;
    d.maxValue = run.GetMaxValue();
    d.minValue = run.GetMinValue();
    // Every situation lookup below uses this one rounded peak coordinate.
    const double x = Rounded(d.coord);
    d.wayCoord = situation.GetRealCoord(x);
    d.value = Rounded(d.maxValue);
    // A run whose ends coincide still gets a length of 1.
    d.length = std::max(Rounded(std::fabs(d.end - d.begin)), 1.0);
    d.side = side;
    d.type = side == -1 ? 33 : side == 1 ? 34 : 4;
    d.prkSpeeds = situation.GetPkSpeeds(x);
    d.tempSpeeds = situation.GetTempSpeeds(x);
    // The restriction starts at the picket speeds. When the search below is skipped, the record
    // therefore restricts nothing and later gets the close-to-limit mark.
    d.restrictedSpeeds = d.prkSpeeds;
    TakeRide(d, ride);

    // The facts of the situation, then the curve's radius: the working plan
    // line's on a straight (its sign, the curve's direction, dropped).
    VWearOverstep placed(d);
    // SetSituation fills the situation's facts into the record. Copying the data back is what
    // makes onSwitch, intervalObjectNear and passportRadius available to the code below.
    placed.SetSituation(situation);
    d = placed.GetData();
    const int32_t railType = situation.GetRailType(x);
    if (d.passportRadius == kStraightRadius)
        d.passportRadius = std::fabs(situation.GetZeroLineRadius(x));
    const double radius = d.passportRadius;
    if (cdi436) {
        // A norm that no row gives is no number to show.
        const double norm = GetWearNorm436(d.prkSpeeds, radius);
        if (norm < std::numeric_limits<double>::max())
            d.norm = norm;
    }

    // With 0 every run qualifies, since a length is never under 1.
    const double shortest = cdi436 ? 5 : 0;
    if (!d.onSwitch && !d.intervalObjectNear && d.length >= shortest) {
        const VConditionMakers& makers = RequireConditionMakers(ride.conditionMakers);
        VSpeeds restriction = d.restrictedSpeeds;
        // Lowers every speed above the cap by steps of 5 while the run's rounded peak value and
        // its length still form a deviation at the current speeds.
        if (ride.settings.wearRestrictionByMaxValue) {
            while (restriction.GetMaxSpeed() > 0 &&
                   makers.MakeWearCondition(4, restriction, radius, railType)->Check(d.value, d.length)) {
                const VSpeeds before = restriction;
                restriction.CapBelowMax(5);
                // A set that no cap lowers any more ends the search.
                if (restriction == before)
                    break;
            }
        } else {
            // Walks down the ladder while some sub-run, judged at each point's own radius, is
            // still long enough to be a deviation. It stops once no speed is above 50.
            while (restriction.GetMaxSpeed() > 50 &&
                   HasWearRun(run, restriction, railType, shortest, situation, makers)) {
                const VSpeeds lower = NextLowerWearSpeeds(restriction, cdi436);
                // Below the lowest step of the ladder the search cannot go on.
                if (lower == restriction)
                    break;
                restriction = lower;
            }
        }
        // The largest value that is no deviation at the restriction.
        const auto allowed = makers.MakeWearCondition(4, restriction, radius, railType);
        // Starts from the rounded minimum, so if every point is still a deviation at the
        // restriction, the record's value is the run's minimum.
        double value = Rounded(d.minValue);
        for (const VPoint& p : run.GetPoints()) {
            const double v = Rounded(p.value);
            // A length of 0 judges the value alone.
            if (!allowed->Check(v, 0))
                value = std::max(value, v);
        }
        d.value = value;
        d.restrictedSpeeds = restriction;
    }

    auto wear = std::make_shared<VWearOverstep>(std::move(d));
    // No speed below the picket speeds means the run restricts nothing and sits only near the
    // limit.
    if (!wear->GetRestrictedSpeeds().IsAnyLess(wear->GetPrkSpeeds()))
        wear->SetCloseToLimit(true);
    if (radius != kStraightRadius)
        wear->AddComment(FormatText(L"R=%0.0f ", {radius}));
    if (wear->IsOnBridgeOrTunnel())
        wear->AddComment(L"м");
    if (wear->IsOnSwitch())
        wear->AddComment(L"стр.");
    if (cdi436 && wear->GetObjectKind() != 0)
        wear->AddComment(L"дз");
    return wear;
}

std::shared_ptr<VSummaryWearOverstep> MakeSummaryWearOverstep(std::deque<VOverstepPtr> members,
                                                              const VRideContext& ride)
{
    // Checked first because front, back and the worst search all need an element.
    if (members.empty())
        throw std::invalid_argument("A summary wear deviation needs at least one side-wear deviation");
    if (!ride.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // Severity is ranked by the ride's detect options, so a null pointer there is rejected above.
    const VBasicOverstep& worst = **FindWorstOverstep(members, OverstepSeverityLess(*ride.detectOptions));
    const VBasicOverstep& first = *members.front();
    const VBasicOverstep& last = *members.back();

    VOverstepData d;
    d.begin = first.GetCoord();
    d.end = last.GetCoord();
    d.dpp = worst.GetDpp();
    d.startDpp = first.GetDpp();
    d.endDpp = last.GetDpp();
    d.pprFrameCode = worst.GetPprFrameCode();
    d.pprFileCode = worst.GetPprFileCode();
    d.time = worst.GetTime();
    d.latitude = worst.GetLatitude();
    d.longitude = worst.GetLongitude();
    d.startLatitude = first.GetLatitude();
    d.startLongitude = first.GetLongitude();
    d.startAltitude = first.GetAltitude();
    d.endLatitude = last.GetLatitude();
    d.endLongitude = last.GetLongitude();
    d.endAltitude = last.GetAltitude();
    d.coord = worst.GetExactCoord();
    d.wayCoord = worst.GetWayCoord();
    // The length is the unrounded distance between the first and last member coordinates, in
    // either order.
    d.length = std::fabs(d.begin - d.end);
    d.type = 97;
    d.prkSpeeds = worst.GetPrkSpeeds();
    TakeRide(d, ride);
    return std::make_shared<VSummaryWearOverstep>(std::move(d), std::move(members));
}
