/*
 * Builds the gauge fixture and its helpers. RunFrames puts each frame and collects the records
 * ready after it, then drains after Flush or Finish, so records come out in the order the detector
 * gives them.
 */
#include "calclib/detectors/testing/gaugetesting.h"

#include <cmath>

#include "calclib/intake/mvparameter.h"
#include "calclib/norms/detecttables.h"

namespace testing_support {

VGaugeRide::VGaugeRide(const std::wstring& instruction)
{
    // The severity order and the records' points read the penalty tables.
    InstallDetectTables();
    spec.instruction = instruction;
    // Assigning the list drops any values set before, leaving only the main-channel gauge source.
    spec.values = {{L"WIDTH_SOURCE", L"стандарт"}};
    track.Set(&VTrackSituation::GetSpeeds, VSpeeds(120, 80));
}

VGaugeContext VGaugeRide::Context()
{
    return MakeGaugeContext(MakeTestRideContext(track, spec), tuning);
}

void VGaugeRide::SetInstruction(const std::wstring& instruction)
{
    spec.instruction = instruction;
}

void VGaugeRide::Add(FakeObjectKind kind, double begin, double end, int32_t code)
{
    track.objects.push_back(FakeObject{kind, VInterval(begin, end, true, true), 0, false, code});
}

VGaugeFrames GaugeFrames(const VShape& gauge, double from, double to, double step,
                         std::function<bool(double x)> corrupt)
{
    VFrameStream stream({.startCoord = from, .frameStep = step});
    stream.Slot(&VMvImportedParameter::width, gauge);
    if (corrupt)
        stream.Corrupt(&VMvImportedParameter::width, std::move(corrupt));
    // The 1e-9 keeps an exact multiple from flooring one short: from 0 to 1 at 0.25 gives floor(4
    // + 1e-9) + 1 = 5 frames, at 0, 0.25, 0.5, 0.75 and 1.
    const auto count = static_cast<std::size_t>(std::floor((to - from) / step + 1e-9)) + 1;
    return stream.Frames(count);
}

VShape GaugeStep(double begin, double end, double value, double base)
{
    // Both ends of the interval take the value, and the bounds are captured by copy.
    return [=](double x) { return x >= begin && x <= end ? value : base; };
}

std::deque<VPoint> GaugeRun(double from, double to, double value, double step)
{
    std::deque<VPoint> run;
    const auto count = static_cast<int>(std::floor((to - from) / step + 1e-9));
    // The loop runs to count inclusive, so both from and to get a point.
    for (int i = 0; i <= count; ++i)
        run.emplace_back(from + i * step, value);
    return run;
}

std::vector<VOverstepPtr> RunFrames(VDataProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr>& detector,
                                    const VGaugeFrames& frames, bool finish)
{
    std::vector<VOverstepPtr> records;
    for (const auto& frame : frames) {
        detector.Put(frame);
        for (VOverstepPtr& r : TakeReady(detector))
            records.push_back(std::move(r));
    }
    for (VOverstepPtr& r : finish ? DrainAfterFinish(detector) : DrainAfterFlush(detector))
        records.push_back(std::move(r));
    return records;
}

}  // namespace testing_support
