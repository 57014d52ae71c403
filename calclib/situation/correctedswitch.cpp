/*
 * Answers the questions a corrected switch is asked: the passport coordinate of each part, a
 * whole-metre correction taken from the measured event nearest its part, and a direction and side
 * derived from the point and frog events when the passport leaves them at 0. Each range is a
 * closed interval. The range methods first check GetDirection and fall back to the uncorrected
 * base-to-end extent when it is 0. Cross marks are matched by exact string equality.
 */
#include "calclib/situation/correctedswitch.h"

#include <algorithm>
#include <cmath>


namespace {

bool IsOneOf(const std::wstring& text, std::initializer_list<const wchar_t*> set)
{
    return std::any_of(set.begin(), set.end(), [&](const wchar_t* item) { return text == item; });
}

// Ordering the ends lets a switch whose front lies above its rear still give a valid interval;
// both ends are included.
VInterval ClosedBetween(double a, double b)
{
    return VInterval(std::min(a, b), std::max(a, b), true, true);
}

}  // namespace

double VCorrectedSwitch::GetPassportCoord(int32_t part) const
{
    switch (part) {
    case 1: return o;
    case 2: return x;
    default: return base;
    }
}

double VCorrectedSwitch::GetCorrection() const
{
    const VSwitchCorrectionEvent* nearest = nullptr;
    double best = 0.0;
    for (const auto& e : corrections) {
        // Each event is measured from the passport coordinate of its own part. The strict < keeps
        // the first of equal distances.
        const double d = std::fabs(e.coord - GetPassportCoord(e.part));
        if (!nearest || d < best) {
            nearest = &e;
            best = d;
        }
    }
    if (!nearest)
        return 0.0;
    // floor(x + 0.5) rounds halves up: an event at 1002.5 for part 1 with o = 1000 gives 3, and a
    // shift of -2.5 gives -2.
    return std::floor(nearest->coord - GetPassportCoord(nearest->part) + 0.5);
}

VPartCorrection VCorrectedSwitch::GetPartCorrection(int32_t part) const
{
    VPartCorrection result;
    double best = 0.0;
    const double passport = GetPassportCoord(part);
    for (const auto& e : corrections) {
        if (e.part != part)
            continue;
        const double d = std::fabs(e.coord - passport);
        if (!result.found || d < best) {
            result.found = true;
            result.event = e;
            best = d;
        }
    }
    return result;
}

int32_t VCorrectedSwitch::GetDirection(int sideCorrection) const
{
    // A passport direction always wins. Only SWITCH_SIDE_CORRECTION 1 derives a direction, and
    // both parts need an event.
    if (dir != 0)
        return dir;
    if (sideCorrection != 1)
        return 0;
    const VPartCorrection frog = GetPartCorrection(2);
    const VPartCorrection point = GetPartCorrection(1);
    if (frog.found && point.found)
        return frog.event.coord > point.event.coord ? -1 : 1;
    return 0;
}

int32_t VCorrectedSwitch::GetSide(int sideCorrection) const
{
    if (IsDoubleCrossover() || IsDiamondCrossing())
        return side;
    if (sideCorrection == 0)
        return side;
    const VPartCorrection frog = GetPartCorrection(2);
    // The frog's side is used only when the passport side is 0 and a direction is known. Direction
    // -1 takes the frog event's side as it is, and 1 takes its negation.
    if (frog.found && side == 0) {
        const int32_t direction = GetDirection(sideCorrection);
        if (direction != 0)
            return direction == -1 ? frog.event.side : -frog.event.side;
    }
    return side;
}

VInterval VCorrectedSwitch::GetRange(int sideCorrection) const
{
    if (GetDirection(sideCorrection) != 0) {
        const double k = GetCorrection();
        // With frontEnd 100, rearEnd 140 and k 3, the range is [103, 143].
        return ClosedBetween(frontEnd + k, rearEnd + k);
    }
    return ClosedBetween(base, end);
}

VInterval VCorrectedSwitch::GetExtendedRange(int sideCorrection) const
{
    if (GetDirection(sideCorrection) == 0)
        return GetRange(sideCorrection);
    const double k = GetCorrection();
    const double front = frontEnd + k;
    double rear = rearEnd + k;
    // The 10 m go away from the front: with front 140, rear 100 and k 0, the range is [90, 140].
    rear += frontEnd < rearEnd ? 10.0 : -10.0;
    return ClosedBetween(front, rear);
}

VInterval VCorrectedSwitch::GetSectionRange(int sideCorrection) const
{
    if (GetDirection(sideCorrection) == 0)
        return GetRange(sideCorrection);
    const double first = GetCoord(1);
    const double second = GetCoord(2);
    // Both coordinates carry the same correction, so only their order decides which way the 10 m
    // go.
    return ClosedBetween(first, second + (second >= first ? 10.0 : -10.0));
}

VInterval VCorrectedSwitch::GetFrontRange() const
{
    // Unlike the other ranges, this one does not depend on the direction or on sideCorrection.
    const double k = GetCorrection();
    return ClosedBetween(frontEnd + k, o + k);
}

bool VCorrectedSwitch::IsDoubleCrossover() const
{
    return cross_mark == L"Дв.перекр.";
}

bool VCorrectedSwitch::IsDiamondCrossing() const
{
    return IsOneOf(cross_mark, {L"Гл.пер.2/6", L"Гл.пер.2/9", L"Гл.пер.2/11"});
}

bool VCorrectedSwitch::IsPMark() const
{
    return IsOneOf(cross_mark, {L"1/18п", L"1/11п", L"1/22п"});
}

bool VCorrectedSwitch::MatchesSide(int32_t side_, int sideCorrection) const
{
    const int32_t s = GetSide(sideCorrection);
    // Side 0 matches every side. Otherwise side times direction must be the negated given side: s
    // = 1 and direction -1 match side_ 1. With direction 0, only side_ 0 matches.
    return s == 0 || s * GetDirection(sideCorrection) == -side_;
}
