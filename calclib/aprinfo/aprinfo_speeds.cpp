/*
 * Answers speed queries against the a-priori speed lists. A point query takes the record that
 * FindIndex picks for x and returns a default VSpeeds or VSpeed when that index is past the end. A
 * range query folds max or min over every record that overlaps the open interval (a, b). The
 * all-category variants repeat a one-category query for each of ALL_TRAIN_CATEGORIES.
 * GetTransitionSpeed caps a record's speed by two sloped lines built from its differently-speeded
 * neighbours, so a change of speed is reached gradually rather than in one step.
 */
#include <algorithm>
#include <cmath>

#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"

namespace {

// Some category of the shared list holds a set speed.
bool HasAnySpeed(const VSpeeds& speeds)
{
    // Stops at the first category with a set speed.
    for (VTrainCategory category : ALL_TRAIN_CATEGORIES)
        if (speeds.GetSpeed(category).IsSet())
            return true;
    return false;
}

template <class T>
VSpeeds SpeedsAt(const VAprinfoParameter<T>& list, double x)
{
    // FindIndex reports "no record" by an index at or beyond Size(), and that case yields a
    // default-constructed VSpeeds.
    const size_t index = list.FindIndex(x);
    return index < list.Size() ? list.At(index).spd : VSpeeds();
}

// Records lying against (a, b): touching at one point does not count.
template <class T>
bool LiesAgainst(const T& record, double a, double b)
{
    // Both comparisons are strict, so touching does not count: a record [0, 100] against the range
    // (100, 200) gives 0 < 200 but 100 > 100 is false, so the record is skipped.
    return record.base < b && record.end > a;
}

template <class T>
VSpeed MaxSpeedOver(const VAprinfoParameter<T>& list, VTrainCategory category, double a, double b)
{
    // Starts from a default VSpeed and is returned unchanged when no record overlaps; VSpeed::Max
    // decides how an unset value combines with a set one.
    VSpeed result;
    for (size_t i = 0; i < list.Size(); ++i) {
        const T& record = list.At(i);
        if (LiesAgainst(record, a, b))
            result = VSpeed::Max(result, record.spd.GetSpeed(category));
    }
    return result;
}

template <class T>
VSpeed MinSpeedOver(const VAprinfoParameter<T>& list, VTrainCategory category, double a, double b)
{
    VSpeed result;
    for (size_t i = 0; i < list.Size(); ++i) {
        const T& record = list.At(i);
        if (LiesAgainst(record, a, b)) {
            const VSpeed& speed = record.spd.GetSpeed(category);
            // A record replaces the running result only when VSpeed's operator< puts its speed
            // below it, starting from a default VSpeed.
            if (speed < result)
                result = speed;
        }
    }
    return result;
}

}  // namespace

VSpeeds VAprinfo::GetSpeeds(double x) const
{
    return SpeedsAt(speedList, x);
}

VSpeed VAprinfo::GetSpeed(VTrainCategory category, double x) const
{
    // Same lookup as SpeedsAt, narrowed to one category; a position without a record gives a
    // default VSpeed.
    const size_t index = speedList.FindIndex(x);
    return index < speedList.Size() ? speedList.At(index).spd.GetSpeed(category) : VSpeed();
}

VSpeeds VAprinfo::GetTempSpeeds(double x) const
{
    return SpeedsAt(speedTmpList, x);
}

VSpeeds VAprinfo::GetTestrunSpeeds(double x) const
{
    return SpeedsAt(testrunList, x);
}

VSpeed VAprinfo::GetMaxSpeed(VTrainCategory category, double a, double b) const
{
    return MaxSpeedOver(speedList, category, a, b);
}

VSpeed VAprinfo::GetMinSpeed(VTrainCategory category, double a, double b) const
{
    return MinSpeedOver(speedList, category, a, b);
}

VSpeed VAprinfo::GetMinTempSpeed(VTrainCategory category, double a, double b) const
{
    return MinSpeedOver(speedTmpList, category, a, b);
}

VSpeeds VAprinfo::GetMaxSpeeds(double a, double b) const
{
    VSpeeds speeds;
    // Each category is maximised on its own, so the set can combine speeds that come from
    // different records.
    for (VTrainCategory category : ALL_TRAIN_CATEGORIES)
        speeds.SetSpeed(category, GetMaxSpeed(category, a, b));
    return speeds;
}

VSpeeds VAprinfo::GetMinSpeeds(double a, double b) const
{
    VSpeeds speeds;
    for (VTrainCategory category : ALL_TRAIN_CATEGORIES)
        speeds.SetSpeed(category, GetMinSpeed(category, a, b));
    return speeds;
}

VSpeeds VAprinfo::GetMinTempSpeeds(double a, double b) const
{
    VSpeeds speeds;
    for (VTrainCategory category : ALL_TRAIN_CATEGORIES)
        speeds.SetSpeed(category, GetMinTempSpeed(category, a, b));
    return speeds;
}

bool VAprinfo::HasSpeeds() const
{
    // True as soon as any record has at least one set category; an empty list gives false.
    for (size_t i = 0; i < speedList.Size(); ++i)
        if (HasAnySpeed(speedList.At(i).spd))
            return true;
    return false;
}

bool VAprinfo::HasSpeedsInRange(double a, double b) const
{
    for (size_t i = 0; i < speedList.Size(); ++i) {
        const VAprinfoSpeedRecord& record = speedList.At(i);
        // Unlike LiesAgainst, both bounds are inclusive: a record [0, 100] with a = 100 and b =
        // 200 gives 100 >= 100 and 0 <= 200, so it counts.
        if (record.end >= a && record.base <= b && HasAnySpeed(record.spd))
            return true;
    }
    return false;
}

VSpeed VAprinfo::GetTransitionSpeed(VTrainCategory category, double x) const
{
    const size_t k = speedList.FindIndex(x);
    if (k >= speedList.Size())
        return VSpeed();
    // Compares raw integer values through GetValue, so the walks below stop at any change of
    // value.
    auto speed = [&](size_t i) { return speedList.At(i).spd.GetSpeed(category).GetValue(); };
    const int32_t v = speed(k);

    // The nearest records on either side with another speed (or the ends of
    // the list).
    size_t p = k;
    // p moves back over records whose value equals v and stops at the first different one or at
    // index 0; at index 0, previous may still carry v.
    while (p > 0 && speed(p) == v)
        --p;
    size_t n = k;
    // n moves forward the same way and stops at the last index when no later value differs.
    while (n + 1 < speedList.Size() && speed(n) == v)
        ++n;

    const VAprinfoSpeedRecord& here = speedList.At(k);
    const VAprinfoSpeedRecord& previous = speedList.At(p);
    const VAprinfoSpeedRecord& next = speedList.At(n);
    // Both slopes below spread the speed difference over this record's length; fabs keeps that
    // length positive whatever the order of base and end.
    const double length = std::fabs(here.end - here.base);
    constexpr double minSlope = 0.5;  // km/h per metre

    // A section faster than its neighbour is entered and left on straight
    // ramps from the neighbour's speed.
    const int32_t low = VSpeed(speed(p)) < VSpeed(v) ? speed(p) : v;
    // The ramp is anchored at whichever comes first, this record's base or the previous record's
    // end.
    const double x0 = std::min(here.base, previous.end);
    // The slope is never flatter than minSlope. Example: v = 80, previous = 60, length 100 m gives
    // 20/100 = 0.2, which is raised to 0.5.
    const double s1 = std::max(std::abs(v - speed(p)) / length, minSlope);
    // The line passes through (x0, low) at an angle derived from s1; the second line uses the
    // mirrored angle atan(s2) - pi/2.
    const line_t rising(point_t(x0, low), VAngle(-std::atan(s1) - MATH_PI / 2));

    const int32_t low2 = VSpeed(speed(n)) < VSpeed(v) ? speed(n) : v;
    // The second ramp is anchored at whichever comes later, the next record's base or this
    // record's end.
    const double x1 = std::max(next.base, here.end);
    const double s2 = std::max(std::abs(v - speed(n)) / length, minSlope);
    const line_t falling(point_t(x1, low2), VAngle(std::atan(s2) - MATH_PI / 2));

    // Taking the minimum with v means the result never exceeds this record's own speed; nearbyint
    // rounds under the current rounding mode.
    const double limited = std::min({rising.GetY(x), falling.GetY(x), static_cast<double>(v)});
    return VSpeed(static_cast<int32_t>(std::nearbyint(limited)));
}
