#pragma once

// Test support of the gauge detectors: a ride's fake situation and context
// in one fixture object (speeds 120/80 on straight track with 1520 mm
// gauge norms everywhere unless the test sets other facts), frames
// whose gauge follows a shape, runs of gauge points made to order, and the
// records a detector gives for a list of frames.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "baselib/processing.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/gaugecontext.h"
#include "calclib/oversteps/overstep.h"

class VMvParameter;

namespace testing_support {

using VGaugeFrames = std::vector<std::shared_ptr<VMvParameter>>;

class VGaugeRide {
public:
    // The gauge read from the main channel (WIDTH_SOURCE "стандарт").
    explicit VGaugeRide(const std::wstring& instruction = L"ЦДИ-436/р");

    FakeRideSituation track;
    VGaugeTuning tuning;
    VOptionsSpec spec;

    // A context of the fixture's present state (rebuild after a change).
    VGaugeContext Context();
    void SetInstruction(const std::wstring& instruction);
    // An object of the kind over [begin, end].
    void Add(FakeObjectKind kind, double begin, double end, int32_t code = 0);
};

// Frames every step metres from `from` up to `to` (included), the main gauge
// channel following the shape; the frames' gauge is corrupt where the test
// says.
VGaugeFrames GaugeFrames(const VShape& gauge, double from, double to, double step = 0.25,
                         std::function<bool(double x)> corrupt = {});
// Gauge 1520 with `value` over [begin, end] (a step shape).
VShape GaugeStep(double begin, double end, double value, double base = 1520);

// Points of one value every step metres over [from, to].
std::deque<VPoint> GaugeRun(double from, double to, double value, double step = 0.25);

// Every frame put, the ready records taken after each; then Flush (or
// Finish) and everything left.
std::vector<VOverstepPtr> RunFrames(VDataProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr>& detector,
                                    const VGaugeFrames& frames, bool finish = false);

}  // namespace testing_support
