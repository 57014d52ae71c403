// The gauge detectors of both instruction variants on any frames: the first
// byte chooses the instruction ("ЦП-617" or "ЦДИ-436/р"), the rounding, the
// wear rule, whether excluded widenings are shown and whether the way holds
// a curve with a wear norm, a changing gauge norm and a switch's frog zone;
// then every four bytes make a frame: the step of the coordinate (a signed
// byte / 32 m; flag bit 5 jumps 1000 m, bit 6 makes it no number), the gauge
// (1520 + a signed byte / 2 mm; -128 no number, 127 and -127 infinities),
// the front gauge's difference (a signed byte / 4 mm) and the flag byte
// (bit 0 corrupt gauge, bit 1 side track, bit 2 corrupt front gauge, bit 7
// a ride time at the end of the 32-bit seconds with a GPS time 100 s after
// the start's, so the GPS-based time lies beyond them). No crash, no endless
// loop, every record's numbers finite.
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "calclib/detectors/gaugedetectors.h"
#include "calclib/detectors/gaugeexpress.h"
#include "calclib/detectors/gaugerunoff.h"
#include "calclib/detectors/testing/gaugetesting.h"
#include "calclib/intake/mvparameter.h"
#include "detector_fuzz_support.h"

using fuzz_support::Require;

namespace gaugedetectors_fuzz {

using namespace testing_support;

#ifdef MV_FUZZING
// A fuzzing run takes the first 256 frames of an input only (its options
// cap the input's length to match): a few hundred frames cost some 2 ms in a pair of gauge detectors, far
// too slow to find anything; a replay takes them all.
constexpr size_t kMaxFrames = 256;
#else
constexpr size_t kMaxFrames = 20000;
#endif

using VStage = VDataProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr>;

double Gauge(uint8_t byte)
{
    return 1520.0 + fuzz_support::ByteValue(byte);
}

template <class Detector>
std::unique_ptr<VStage> Make(const VGaugeContext& c)
{
    return std::make_unique<Detector>(c);
}

void CheckRecord(const VOverstepPtr& o)
{
    fuzz_support::RequireFiniteRecord(o);
    const VOverstepData& d = o->GetData();
    Require(std::isfinite(d.maxValue) && std::isfinite(d.minValue), "extremes finite");
}

// The ride of each choice of the first byte's five bits, made once: its
// option sets cost more than a short input.
struct Ride {
    VGaugeRide ride;
    VGaugeContext context;
    explicit Ride(uint8_t choice) : ride(choice & 1 ? L"ЦП-617" : L"ЦДИ-436/р")
    {
        FakeTrackSituation& t = ride.track;
        t.Set(&VTrackSituation::GetSpeeds, VSpeeds(140, 90));
        ride.tuning.roundToLess = (choice & 2) != 0;
        ride.tuning.wearExperimental = (choice & 4) != 0;
        ride.tuning.showExcludedWidens = (choice & 8) == 0;
        if (choice & 16) {
            t.Set(&VTrackSituation::GetCurveRadius, 600.0, 1010);
            t.Set(&VTrackSituation::GetZeroLineRadius, -600.0, 1010);
            t.Set(&VTrackSituation::GetWearNorm, 4.0, 1010);
            t.Set(&VTrackSituation::GetMaxNormWidth, 1524.0, 1010);
            t.Set(&VTrackSituation::GetMinNormWidth, 1524.0, 1010);
            t.Set(&VTrackSituation::GetNormWidthElementKind, 4, 1010);
            t.Set(&VTrackSituation::IsGauge1520OnSpala, true, 1010);
            ride.Add(FakeObjectKind::FrogZone, 1020, 1025);
            t.objects.push_back(FakeSwitch(VInterval(1030, 1040, true, true)));
        }
        context = ride.Context();
    }
};

}  // namespace gaugedetectors_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace gaugedetectors_fuzz;
    if (size < 1)
        return 0;
    fuzz_support::KeepLogSmall();
    const VGaugeContext& c = fuzz_support::MadeOnce<Ride, 32>(data[0]).context;

    // The detectors in pairs of the two instruction variants.
    using Maker = std::unique_ptr<VStage> (*)(const VGaugeContext&);
    static const Maker makers[] = {
        &Make<VWidenOverstepDetector>,
        &Make<VWidenOverstepDetector436>,
        &Make<VNarrowOverstepDetector>,
        &Make<VNarrowOverstepDetector436>,
        &Make<VOtvodWidthOverstepDetector>,
        &Make<VOtvodWidthOverstepDetector436>,
        &Make<VTransitionWidthOverstepDetector>,
        &Make<VDiffWidthOverstepDetector>,
        [](const VGaugeContext& c) -> std::unique_ptr<VStage> {
            return std::make_unique<VWidenExpressDetector>(c, MakeWidenExpressCondition(*c.options));
        },
        [](const VGaugeContext& c) -> std::unique_ptr<VStage> {
            return std::make_unique<VNarrowExpressDetector>(c, MakeNarrowExpressCondition(*c.options));
        },
    };
    std::vector<std::unique_ptr<VStage>> stages;
#ifdef MV_FUZZING
    // A fuzzing run builds and drives one pair of detectors per input,
    // chosen by its length, so that it runs fast enough to find anything;
    // a replay drives them all.
    const size_t pair = size % (std::size(makers) / 2);
    stages.push_back(makers[2 * pair](c));
    stages.push_back(makers[2 * pair + 1](c));
#else
    for (Maker make : makers)
        stages.push_back(make(c));
#endif

    static const auto base = GaugeFrames(Constant(1520), 1000, 1000).front();
    double coord = 1000;
    for (size_t at = 1; at + 4 <= size && at < 1 + 4 * kMaxFrames; at += 4) {
        const uint8_t* r = data + at;
        const uint8_t flags = r[3];
        coord += static_cast<int8_t>(r[0]) / 32.0 + ((flags & 32) ? 1000.0 : 0.0);
        auto frame = std::make_shared<VMvParameter>(*base);
        frame->absCoord = frame->correctedAbsCoord = (flags & 64) ? std::numeric_limits<double>::quiet_NaN() : coord;
        const double gauge = Gauge(r[1]);
        frame->width.value = static_cast<float>(gauge);
        frame->width.corrupt = frame->width.corruptIn = (flags & 1) != 0;
        frame->sideway = (flags & 2) != 0;
        if (flags & 128) {
            frame->rideTime = 4294967295u;
            frame->gpsStat = -1;
            frame->gpsTime.value = 100;
        }
        for (size_t slot : {VMvParameter::kMidWidth, VMvParameter::kMidWidthFront, VMvParameter::kMidWidthBack}) {
            const double off = slot == VMvParameter::kMidWidthFront ? static_cast<int8_t>(r[2]) / 4.0 : 0;
            frame->computed[slot].value = static_cast<float>(gauge + off);
            frame->computed[slot].corrupt = frame->computed[slot].corruptIn =
                slot == VMvParameter::kMidWidthFront && (flags & 4) != 0;
        }
        for (auto& stage : stages) {
            stage->Put(frame);
            while (stage->Ready()) {
                CheckRecord(stage->Front());
                stage->Pop();
            }
        }
    }
    for (auto& stage : stages) {
        stage->Flush();
        stage->Finish();
        while (!stage->Empty()) {
            CheckRecord(stage->Front());
            stage->Pop();
        }
    }
    return 0;
}
