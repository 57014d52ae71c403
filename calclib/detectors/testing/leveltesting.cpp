/*
 * Answers the fake level role from the stretch in force at a coordinate, and makes level frames as
 * copies of one stock frame with the level slots set.
 */
#include "calclib/detectors/testing/leveltesting.h"

#include <cmath>

namespace testing_support {

const FakeLevelSituation::Facts& FakeLevelSituation::At(double x) const
{
    auto it = stretches.upper_bound(x);
    if (it == stretches.begin())
        return defaults_;
    return std::prev(it)->second;
}

FakeLevelSituation::Facts& FakeLevelSituation::From(double x)
{
    // The facts are copied before inserting, so the new stretch starts with what held at x. The
    // returned reference stays valid because map nodes do not move.
    const Facts facts = At(x);
    return stretches.insert_or_assign(x, facts).first->second;
}

VSwitchFound FakeLevelSituation::HasSwitchAt(double x) const
{
    // The first listed switch containing x decides the answer.
    for (const Switch& s : switches)
        if (s.range.Contains(x))
            return {true, !s.corrected};
    return {};
}

VLevelRide::VLevelRide(const VOptionsSpec& options) : VWaveRide(options) {}

VLevelContext VLevelRide::LevelContext()
{
    return MakeLevelContext(Context(), &levels, levelTuning);
}

VFramePtr MakeLevelFrame(double x, double level)
{
    // The stock frame is made once per process and copied on each call, so frames share no state.
    static const VFramePtr base = VFrameStream({.startCoord = 0, .frameStep = 0.25}).Frames(1).front();
    auto frame = std::make_shared<VMvParameter>(*base);
    frame->absCoord = frame->correctedAbsCoord = x;
    frame->level.value = static_cast<float>(level);
    frame->level.corrupt = frame->level.corruptIn = false;
    VFloatSlot& mean = frame->computed[VMvParameter::kMidLevel];
    mean.value = static_cast<float>(level);
    mean.corrupt = false;
    frame->sideway = false;
    return frame;
}

std::vector<VFramePtr> MakeLevelFrames(double from, double to, double step, const VShape& level)
{
    std::vector<VFramePtr> frames;
    const double dir = to >= from ? 1.0 : -1.0;
    // From 10 to 9 at 0.25 gives dir -1 and n = 4, so frames fall at 10, 9.75, 9.5, 9.25 and 9.
    const auto n = static_cast<long>(std::floor(std::fabs(to - from) / step + 1e-9));
    for (long i = 0; i <= n; ++i) {
        const double x = from + dir * static_cast<double>(i) * step;
        frames.push_back(MakeLevelFrame(x, level(x)));
    }
    return frames;
}

}  // namespace testing_support
