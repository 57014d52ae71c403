/*
 * Implements the wave-test fakes and builders. FakeWaveSituation answers situation queries by
 * scanning the public lists a test fills. VWaveRide keeps an options spec, the options parsed from
 * it, a fake track and a fake wave situation together, and builds a VWaveContext from them on each
 * call to Context(). SetOptions and SetInstruction both reparse the whole spec, so spec and
 * options stay in step. The free functions make cosine dip waves and the fixed lists of
 * first-stage and second-stage detectors used by the wave tests.
 */
#include "calclib/detectors/testing/wavetesting.h"

#include <cmath>
#include <numbers>

#include "calclib/detectors/combinations.h"
#include "calclib/detectors/distortion.h"
#include "calclib/detectors/groups.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/rich.h"
#include "calclib/options/detectoptions.h"
#include "calclib/norms/detecttables.h"
#include "calclib/options/testing/optionvalues.h"

namespace testing_support {

namespace {

// Counts the values the interval contains, using whatever end closedness the interval carries;
// duplicates count once each, and an empty vector gives 0.
int64_t CountIn(const std::vector<double>& xs, const VInterval& interval)
{
    int64_t n = 0;
    for (double x : xs)
        n += interval.Contains(x) ? 1 : 0;
    return n;
}

}  // namespace

// Finds the stretch holding x. upper_bound gives the first key above x, so its predecessor is the
// last key not above x. With keys 0 and 50, x = 50 gives the line keyed 50 and x = 49.9 the line
// keyed 0. An x below every key, or an empty map, gives line_t(0.0).
line_t FakeWaveSituation::Segment(const std::map<double, line_t>& segments, double x)
{
    auto it = segments.upper_bound(x);
    if (it == segments.begin())
        return line_t(0.0);
    return std::prev(it)->second;
}

int64_t FakeWaveSituation::CountPlanBreakPoints(const VInterval& interval) const
{
    return CountIn(planBreakPoints, interval);
}

int64_t FakeWaveSituation::CountLevelBreakPoints(const VInterval& interval) const
{
    return CountIn(levelBreakPoints, interval);
}

bool FakeWaveSituation::HasSwitchFrontInRange(const VInterval& interval) const
{
    return CountIn(switchFronts, interval) > 0;
}

// A rear matches when it lies in the interval and either its stored side or the asked side is 0,
// or the two sides are equal. A rear stored with side 1 matches asked sides 0 and 1 but not -1.
bool FakeWaveSituation::HasSwitchRearInRange(const VInterval& interval, int side) const
{
    for (const auto& [x, s] : switchRears)
        if (interval.Contains(x) && (s == 0 || side == 0 || s == side))
            return true;
    return false;
}

// Unlike rears, an asked side of 0 is no wildcard here. A point stored with side 0 matches every
// asked side, while a point stored with side 1 matches only an asked side of 1.
bool FakeWaveSituation::HasSwitchPointInRange(const VInterval& interval, int side) const
{
    for (const auto& [x, s] : switchPoints)
        if (interval.Contains(x) && (s == 0 || s == side))
            return true;
    return false;
}

// Needs an exact side match; 0 matches only stretches stored with side 0.
bool FakeWaveSituation::IsWob(double x, int side) const
{
    for (const auto& [range, s] : weldedRail)
        if (range.Contains(x) && s == side)
            return true;
    return false;
}

bool FakeWaveSituation::HasChamJointNear(const VInterval& interval) const
{
    // Widens the interval by 10 m on each side with both ends closed, so a device at exactly
    // interval.end + 10 still counts.
    const VInterval near(interval.begin - 10, interval.end + 10, true, true);
    return CountIn(expansionDevices, near) > 0;
}

VWaveRide::VWaveRide(const VOptionsSpec& spec)
{
    // The severity order reads the penalty tables.
    InstallDetectTables();
    // The speeds apply from -1e12 on, so every coordinate a test uses falls under them. SetOptions
    // then fills spec and options.
    SetSpeeds(VSpeeds(120, 80));
    SetOptions(spec);
}

VWaveContext VWaveRide::Context()
{
    // Builds a fresh ride context from the current track and spec on every call. The context takes
    // the address of waves, so the fixture must outlive any context it returns.
    return MakeWaveContext(MakeTestRideContext(track, spec), &waves, tuning, waveTuning);
}

void VWaveRide::SetInstruction(const std::wstring& instruction)
{
    spec.instruction = instruction;
    // Reparses the whole spec, so the options reflect the new instruction together with every
    // other field of the spec.
    options = MakeDetectOptions(spec);
}

void VWaveRide::SetOptions(const VOptionsSpec& options_)
{
    spec = options_;
    options = MakeDetectOptions(spec);
}

void VWaveRide::SetSpeeds(const VSpeeds& speeds)
{
    track.Set(&VTrackSituation::GetSpeeds, speeds, -1e12);
}

void VWaveRide::AddEverywhere(FakeObjectKind kind, int32_t code)
{
    // The interval from -1e9 to 1e9 with both ends closed covers any coordinate a test uses; the
    // code goes into the object's last field.
    track.objects.push_back(FakeObject{kind, VInterval(-1e9, 1e9, true, true), 0, false, code});
}

void VWaveRide::AddPointObject(double x)
{
    // A degenerate closed interval [x, x], so it contains exactly x.
    track.objects.push_back(FakeObject{FakeObjectKind::PointObject, VInterval(x, x, true, true), 0, false, 0});
}

void VWaveRide::Remove(FakeObjectKind kind)
{
    // Removes every object of the kind, including those added by AddEverywhere and AddPointObject.
    std::erase_if(track.objects, [&](const FakeObject& o) { return o.kind == kind; });
}

VWavePtr MakeDipWave(double x1, double x2, double depth, double from, double to, double step)
{
    // Gives 0 at x1 and -depth at x2 whatever their order, with a half cosine between them. For
    // example, with x1 = 10, x2 = 20 and depth 4, at x = 15 t is 0.5 and the value is -4 * (1 - 0)
    // / 2 = -2.
    auto valueAt = [&](double x) {
        const double lo = std::min(x1, x2);
        const double hi = std::max(x1, x2);
        if (x <= lo)
            return x1 < x2 ? 0.0 : -depth;
        if (x >= hi)
            return x1 < x2 ? -depth : 0.0;
        // t runs from 0 at x1 to 1 at x2 even when x2 < x1, because the numerator and the
        // denominator change sign together.
        const double t = (x - x1) / (x2 - x1);
        return -depth * (1 - std::cos(std::numbers::pi * t)) / 2;
    };
    std::vector<VPoint> points;
    // Number of steps. The 1e-9 keeps a span that is an exact multiple of step, such as 2 / 0.25 =
    // 8, from losing its last sample to rounding, so the samples run from `from` to `to`
    // inclusive. When to < from, n is negative and no samples are made.
    const int n = static_cast<int>(std::floor((to - from) / step + 1e-9));
    for (int i = 0; i <= n; ++i) {
        const double x = from + i * step;
        points.emplace_back(x, valueAt(x));
    }
    // The wave's two extremes are x1 and x2 with their exact values, whether or not they fall on
    // the sample grid.
    return std::make_shared<VWave>(VPoint(x1, valueAt(x1)), VPoint(x2, valueAt(x2)), points);
}

VWavePtr MakeDipWaveWithCorrupt(double x1, double x2, double depth, double corruptAt)
{
    // Samples from one metre before the lower extreme to one metre after the higher one, at the
    // default 0.25 m step.
    VWavePtr clean = MakeDipWave(x1, x2, depth, std::min(x1, x2) - 1, std::max(x1, x2) + 1);
    std::vector<VPoint> points(clean->GetPoints().begin(), clean->GetPoints().end());
    for (VPoint& p : points)
        if (std::fabs(p.coord - corruptAt) < 0.125)
            p.corrupt = true;
    return std::make_shared<VWave>(clean->GetFirst(), clean->GetSecond(), points);
}

std::vector<std::unique_ptr<VWaveOverstepDetector>> MakeWaveDetectors(const VWaveContext& context)
{
    std::vector<std::unique_ptr<VWaveOverstepDetector>> detectors;
    // Pit and rich detectors for sides -1 and 1, then one distortion detector. The vector keeps
    // this order.
    detectors.push_back(std::make_unique<VPitOverstepDetector>(-1, context));
    detectors.push_back(std::make_unique<VPitOverstepDetector>(1, context));
    detectors.push_back(std::make_unique<VRichOverstepDetector>(-1, context));
    detectors.push_back(std::make_unique<VRichOverstepDetector>(1, context));
    detectors.push_back(std::make_unique<VDistortionOverstepDetector>(context));
    return detectors;
}

std::vector<std::unique_ptr<VDataProcessor<VOverstepPtr, VOverstepPtr>>> MakeWaveSecondStage(
    const VWaveContext& context)
{
    std::vector<std::unique_ptr<VDataProcessor<VOverstepPtr, VOverstepPtr>>> second;
    // Eleven processors in a fixed order. The per-side pit and rich group detectors take sides -1
    // and 1, the three other group detectors take side 0, and the last four take only the context.
    second.push_back(std::make_unique<VPitGroupOverstepDetector>(30, 3, -1, context));
    second.push_back(std::make_unique<VPitGroupOverstepDetector>(30, 3, 1, context));
    second.push_back(std::make_unique<V8PitGroupOverstepDetector>(100, 8, 0, context));
    second.push_back(std::make_unique<VRichGroupOverstepDetector>(100, 3, -1, context));
    second.push_back(std::make_unique<VRichGroupOverstepDetector>(100, 3, 1, context));
    second.push_back(std::make_unique<VDistortionGroupOverstepDetector>(30, 3, 0, context));
    second.push_back(std::make_unique<VRichOrDistortionGroupOverstepDetector>(200, 3, 0, context));
    second.push_back(std::make_unique<VPitGroupDetector>(context));
    second.push_back(std::make_unique<VDistortionGroupDetector>(context));
    second.push_back(std::make_unique<VRichAndPitCombinationDetector>(context));
    second.push_back(std::make_unique<VRichAndDistortionCombinationDetector>(context));
    return second;
}

}  // namespace testing_support
