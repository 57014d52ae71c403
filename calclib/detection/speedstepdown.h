#pragma once

// The speed step-down of the restriction search. A deviation that is
// dangerous at the speeds in force gets the speed set at which it would no
// longer be a deviation of its kind; the search lowers the set one step at
// a time along the ladder of the instruction in force and re-tests the
// deviation's condition after each step.
//
// The ladders are speed sets of four numbers P, F, E, H (passenger 0 = P,
// freight 1 = F, empty 2 = E, 11 = min(P, 120), 12 = min(P, 140), the
// high-speed categories 4 to 10 and 13 = H; never 3), built once on first
// use and only read afterwards, from any thread. Ladder A ("ЦП-617") has
// twelve steps; ladder B (every other instruction) the same without H = 180.
//
// Nothing here fails.

#include <cmath>
#include <span>
#include <utility>

#include "baselib/speeds.h"

// The ladder, from the all-zero step upwards; cp617 chooses ladder A.
std::span<const VSpeeds> GetSpeedLadder(bool cp617);

// The next lower speed set: the highest step X of the ladder below S (some
// category set in both is lower in X); each category of S takes the smaller
// of its own and X's speed (its own where X lacks it), categories absent
// from S stay absent. S itself when no step is below it (an empty set, all
// zeros, or speeds only in categories no step carries).
VSpeeds StepDownSpeeds(const VSpeeds& speeds, bool cp617);

// One step along a ladder: direction below 0 as StepDownSpeeds; 0 or above
// the lowest step above S (greater in some category set in both), each
// category of S then taking the larger (VSpeed::Max) of the two. A category
// not set in S stays unset; S itself when no step is found.
VSpeeds StepAlongLadder(const VSpeeds& speeds, std::span<const VSpeeds> ladder, int direction);

// The restriction search: starting from the speeds in force, while the
// largest speed is set and above the floor and holds(speeds) (the caller's
// condition built on that set, by reference) says the deviation still is
// one, the set steps down. It ends also when a step leaves the set as it
// was (speeds above the floor only in categories no step carries), where
// stepping again would change nothing and the ride would hang.
template <class Holds>
VSpeeds SearchRestrictionSpeeds(VSpeeds speeds, int floor, bool cp617, Holds&& holds)
{
    while (speeds.GetMaxSpeed() > floor && holds(std::as_const(speeds))) {
        VSpeeds next = StepDownSpeeds(speeds, cp617);
        if (next == speeds)
            break;
        speeds = std::move(next);
    }
    return speeds;
}

// The test-run lowering: while the largest speed is above 0 and holds(speeds)
// says the deviation still is one, every speed above (largest - 5, at least
// 0) is lowered to that figure. Each pass lowers the top by 5 km/h, so it
// ends.
template <class Holds>
void LowerForTestRun(VSpeeds& speeds, Holds&& holds)
{
    while (speeds.GetMaxSpeed() > 0 && holds(std::as_const(speeds)))
        speeds.CapBelowMax(5);
}

// Rounding of deviation values. With toLess (the tuning switch
// OVERSTEP_VALUE_ROUND_TO_LESS) towards the smaller deviation, else to the
// nearest whole number, halves upwards.
// Pits, alignments, distortions, widenings: floor(x) or floor(x + 0.5).
inline double RoundDeviationValue(double x, bool toLess)
{
    return toLess ? std::floor(x) : std::floor(x + 0.5);
}
// Narrowings, whose value is the gauge: ceil(x) or floor(x + 0.5).
inline double RoundNarrowValue(double x, bool toLess)
{
    return toLess ? std::ceil(x) : std::floor(x + 0.5);
}
// Levels: towards zero, or floor(x + 0.5).
inline double RoundLevelValue(double x, bool toLess)
{
    if (!toLess)
        return std::floor(x + 0.5);
    return x > 0 ? std::floor(x) : std::ceil(x);
}
