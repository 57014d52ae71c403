#pragma once

// Test support of the wave detectors: a fake of the wave families' situation
// role, a ride's situation and context in one fixture object, and waves made
// to order.

#include <cstdint>
#include <memory>
#include <vector>

#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detectors/wavecontext.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/detectors/wavesituation.h"
#include "calclib/geometry/wave.h"
#include "calclib/oversteps/testing/fakes.h"

namespace testing_support {

// Answers from lists: break points of the working lines, switch fronts and
// rears (by side, 0 = any), welded-rail stretches, expansion devices. The
// zero-line segment at x is the line of the stretch holding x (y = 0 before
// the first key).
class FakeWaveSituation : public VWaveSituation {
public:
    std::vector<double> planBreakPoints;
    std::vector<double> levelBreakPoints;
    std::map<double, line_t> planSegments;   // from a key on
    std::map<double, line_t> levelSegments;
    std::vector<double> switchFronts;
    std::vector<std::pair<double, int>> switchRears;
    std::vector<std::pair<double, int>> switchPoints;
    std::vector<std::pair<VInterval, int>> weldedRail;
    std::vector<double> expansionDevices;
    VTime rideDate = VTime::Zero();

    line_t GetPlanZeroLineSegment(double x) const override { return Segment(planSegments, x); }
    int64_t CountPlanBreakPoints(const VInterval& interval) const override;
    line_t GetLevelZeroLineSegment(double x) const override { return Segment(levelSegments, x); }
    int64_t CountLevelBreakPoints(const VInterval& interval) const override;
    bool HasSwitchFrontInRange(const VInterval& interval) const override;
    bool HasSwitchRearInRange(const VInterval& interval, int side) const override;
    bool HasSwitchPointInRange(const VInterval& interval, int side) const override;
    bool IsWob(double x, int side) const override;
    bool HasChamJointNear(const VInterval& interval) const override;
    VTime GetAprinfoRideDate() const override { return rideDate; }

private:
    static line_t Segment(const std::map<double, line_t>& segments, double x);
};

// The situation of a wave test (the process-wide penalty tables installed): speeds 120/80 on straight track everywhere
// unless the test changes the stretches; the context built on it with the
// instruction and options the test asks for and the given tuning values.
class VWaveRide {
public:
    explicit VWaveRide(const VOptionsSpec& options = {});

    FakeRideSituation track;
    FakeWaveSituation waves;
    VDetectionTuning tuning;
    VWaveTuning waveTuning;
    VOptionsSpec spec;
    std::shared_ptr<const VDetectOptions> options;

    // A context of the fixture's present state (rebuild after a change).
    VWaveContext Context();
    void SetInstruction(const std::wstring& instruction);
    void SetOptions(const VOptionsSpec& spec);
    // Speeds of every place.
    void SetSpeeds(const VSpeeds& speeds);
    // An object of the kind over the whole way (a section or a description
    // with its code); a point object at x.
    void AddEverywhere(FakeObjectKind kind, int32_t code = 0);
    void AddPointObject(double x);
    // Drops the objects of the kind.
    void Remove(FakeObjectKind kind);
};

// A wave between two extremes with samples every step metres from `from` to
// `to` along a cosine dip of the given depth between the extremes (the
// first extreme at 0, the second at -depth), 0 beyond them.
VWavePtr MakeDipWave(double x1, double x2, double depth, double from, double to, double step = 0.25);
// The same with one sample flagged corrupt.
VWavePtr MakeDipWaveWithCorrupt(double x1, double x2, double depth, double corruptAt);

// The five first-stage detectors of a geometry detector: pits and alignment
// of the left and the right rail, distortion.
std::vector<std::unique_ptr<VWaveOverstepDetector>> MakeWaveDetectors(const VWaveContext& context);
// The second stage behind them: the group detectors of the five records
// (pits and alignment per rail), the pit and distortion group detectors and
// the two pairings.
std::vector<std::unique_ptr<VDataProcessor<VOverstepPtr, VOverstepPtr>>> MakeWaveSecondStage(
    const VWaveContext& context);

}  // namespace testing_support
