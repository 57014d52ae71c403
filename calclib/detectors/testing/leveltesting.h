#pragma once

// Test support of the cross-level detectors: a fake of the level role of the
// situation, a ride fixture with both fakes and the level context, and
// frames whose measured and mean level follow a shape.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/levelcontext.h"
#include "calclib/detectors/levelsituation.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/intake/mvparameter.h"

namespace testing_support {

// Answers from stretches (each from its key up to the next; the defaults
// before the first: every line straight, zero line 0, elements 0 m long,
// plan sign 0) and switches over ranges, each with or without a measured
// place.
class FakeLevelSituation : public VLevelSituation {
public:
    struct Facts {
        double zeroLine = 0;
        int levelKind = 1;
        int passportLevelKind = 1;
        int planKind = 1;
        double levelSegmentLength = 0;
        double passportLevelSegmentLength = 0;
        int planSign = 0;
    };
    struct Switch {
        VInterval range;
        bool corrected = false;
    };
    std::map<double, Facts> stretches;
    std::vector<Switch> switches;

    const Facts& At(double x) const;
    // The stretch from x on, starting as a copy of the facts at x.
    Facts& From(double x);

    VSwitchFound HasSwitchAt(double x) const override;
    double GetLevelZeroLine(double x) const override { return At(x).zeroLine; }
    int GetLevelElementKind(double x) const override { return At(x).levelKind; }
    int GetPassportLevelElementKind(double x) const override { return At(x).passportLevelKind; }
    int GetPlanElementKind(double x) const override { return At(x).planKind; }
    double GetLevelSegmentLength(double x) const override { return At(x).levelSegmentLength; }
    double GetPassportLevelSegmentLength(double x) const override { return At(x).passportLevelSegmentLength; }
    int GetPlanSign(double x) const override { return At(x).planSign; }

private:
    Facts defaults_;
};

// The wave ride (speeds 120/80 everywhere) with the level role and the
// level family's tuning values; the context of its present state.
class VLevelRide : public VWaveRide {
public:
    explicit VLevelRide(const VOptionsSpec& options = {});

    FakeLevelSituation levels;
    VLevelTuning levelTuning;

    VLevelContext LevelContext();
};

using VFramePtr = std::shared_ptr<VMvParameter>;

// A valid frame at x whose measured level (LEVEL) and mean level (midLevel)
// are both `level`.
VFramePtr MakeLevelFrame(double x, double level);
// Frames every step metres from `from` to `to` (both included; either
// direction), the levels following the shape.
std::vector<VFramePtr> MakeLevelFrames(double from, double to, double step, const VShape& level);

// Puts the frames into a stage, taking what it has ready after each.
template <class Stage>
std::vector<VOverstepPtr> Feed(Stage& stage, const std::vector<VFramePtr>& frames)
{
    std::vector<VOverstepPtr> out;
    for (const VFramePtr& f : frames) {
        stage.Put(f);
        while (stage.Ready()) {
            out.push_back(stage.Front());
            stage.Pop();
        }
    }
    return out;
}

}  // namespace testing_support
