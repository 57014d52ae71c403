#include "calclib/detection/speedstepdown.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct VLadderStep {
    int pass;
    int freight;
    int empty;
    int high;
};

// From the highest step down; the step with H = 180 is ladder A's only.
constexpr std::array<VLadderStep, 12> kSteps{{
    {140, 90, 90, 250},
    {140, 90, 90, 200},
    {140, 90, 90, 180},
    {140, 90, 90, 160},
    {140, 90, 90, 140},
    {120, 80, 80, 120},
    {100, 80, 80, 100},
    {60, 60, 60, 60},
    {40, 40, 40, 40},
    {25, 25, 25, 25},
    {15, 15, 15, 15},
    {0, 0, 0, 0},
}};
constexpr int kLadderAOnlyHigh = 180;

std::vector<VSpeeds> BuildLadder(bool cp617)
{
    std::vector<VSpeeds> ladder;
    for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it) {
        if (!cp617 && it->high == kLadderAOnlyHigh)
            continue;
        ladder.emplace_back(VSpeed(it->pass), VSpeed(it->freight), VSpeed(it->empty), VSpeed(it->high));
    }
    return ladder;
}

// Some category 0 to 13 is set in both and lower in a.
bool IsBelow(const VSpeeds& a, const VSpeeds& b)
{
    for (const auto& [category, speed] : a)
        if (speed.IsSet() && speed < b.GetSpeed(category) && b.GetSpeed(category).IsSet())
            return true;
    return false;
}

}  // namespace

std::span<const VSpeeds> GetSpeedLadder(bool cp617)
{
    static const std::vector<VSpeeds> ladderA = BuildLadder(true);
    static const std::vector<VSpeeds> ladderB = BuildLadder(false);
    return cp617 ? ladderA : ladderB;
}

VSpeeds StepDownSpeeds(const VSpeeds& speeds, bool cp617)
{
    return StepAlongLadder(speeds, GetSpeedLadder(cp617), -1);
}

VSpeeds StepAlongLadder(const VSpeeds& speeds, std::span<const VSpeeds> ladder, int direction)
{
    const VSpeeds* step = nullptr;
    if (direction < 0) {
        // The steps below S form the ladder's lower part: the last of them.
        const auto firstNotBelow = std::partition_point(
            ladder.begin(), ladder.end(), [&](const VSpeeds& s) { return IsBelow(s, speeds); });
        if (firstNotBelow != ladder.begin())
            step = &*(firstNotBelow - 1);
    } else {
        // The steps above S form the upper part: the first of them.
        const auto firstAbove = std::partition_point(
            ladder.begin(), ladder.end(), [&](const VSpeeds& s) { return !IsBelow(speeds, s); });
        if (firstAbove != ladder.end())
            step = &*firstAbove;
    }
    if (!step)
        return speeds;
    VSpeeds result;
    for (const auto& [category, own] : speeds) {
        if (!own.IsSet())
            continue;
        const VSpeed& other = step->GetSpeed(category);
        if (direction < 0)
            result.SetSpeed(category, other < own ? other : own);
        else
            result.SetSpeed(category, VSpeed::Max(own, other));
    }
    return result;
}
