// The geometry detector on any frames: the first byte chooses the
// instruction ("ЦДИ-436/р" or "ЦП-617"), SHOW_PK_CORRUPT and which of the
// level and the left alignment are switched off; then every eight bytes
// make a frame: the step of the coordinate (a signed byte / 16 m, so the
// car goes forward, back or stands; flag bit 5 jumps 1000 m into the next
// kilometre, bit 6 makes the coordinate no number), the left and right pit,
// the left and right alignment, the level and the gauge offset (a signed
// byte / 2 mm; -128 no number, 127 and -127 infinities), and the flag byte
// (bits 0 to 3 corrupt pit, alignment, level, gauge, bit 4 side track).
// Curves of the working lines lie every 300 m. Then Finish, Flush and the
// drain. No crash; every record released once, its numbers finite; the
// arranger never holds more than the frames could have made.
#include <cstdint>
#include <limits>
#include <memory>
#include <set>

#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/geometrydetector.h"
#include "calclib/detectors/testing/geometrytesting.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/testing/scopedoptions.h"
#include "detector_fuzz_support.h"

using fuzz_support::Require;
using fuzz_support::ByteValue;
using fuzz_support::RequireFiniteRecord;

namespace geometrydetector_fuzz {

using namespace testing_support;

#ifdef MV_FUZZING
// A fuzzing run takes the first 24 frames of an input only (its options cap
// the input's length to match): the whole geometry detector costs some 50
// microseconds a frame under the sanitizers, so a few hundred frames are far
// too slow to find anything; a replay takes them all.
constexpr size_t kMaxFrames = 24;
#else
constexpr size_t kMaxFrames = 20000;
#endif

// The ride of each choice of the first byte's four bits, made once: a
// ride's options and way cost more than a short input. Curves of the
// working lines lie every 300 m.
struct Ride {
    VGeometryRide ride;
    VGeometryContext context;
    explicit Ride(uint8_t settings) : ride(Spec(settings))
    {
        ride.SetSpeeds(VSpeeds(160, 90, 90));
        ride.track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(160, 90, 90));
        ride.track.Set(&VTrackSituation::GetMinSpeeds, VSpeeds(160, 90, 90));
        for (double x = 1100; x < 8000; x += 300) {
            ride.geometry.SetElement(x, x + 20, 1, 2, 1, 2);
            ride.geometry.SetElement(x + 20, x + 80, 1, 3, 1, 3);
            ride.geometry.SetElement(x + 80, x + 100, 1, 2, 1, 2);
            ride.geometry.planBreakPoints.insert(ride.geometry.planBreakPoints.end(), {x, x + 20, x + 80, x + 100});
        }
        context = ride.GeometryContext();
    }
    static VOptionsSpec Spec(uint8_t settings)
    {
        VOptionsSpec spec;
        spec.instruction = (settings & 1) ? L"ЦП-617" : L"ЦДИ-436/р";
        if (settings & 2)
            spec.values.emplace_back(L"SHOW_PK_CORRUPT", L"Да");
        if (settings & 4)
            spec.values.emplace_back(L"USE_LEVEL", L"Нет");
        if (settings & 8)
            spec.values.emplace_back(L"USE_RICH_LEFT", L"Нет");
        return spec;
    }
};

}  // namespace geometrydetector_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace geometrydetector_fuzz;
    fuzz_support::KeepLogSmall();
    if (size < 1)
        return 0;
    // What the curve runs read of the process: the modes and the conditions
    // (of a ride that lives as long as the process).
    static const bool once = [] {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        Ride& first = fuzz_support::MadeOnce<Ride, 16>(0);
        return InstallConditionMakers(std::make_shared<VDetectorConditionMakers>(first.ride.Context()));
    }();
    (void)once;

    Ride& ride = fuzz_support::MadeOnce<Ride, 16>(data[0]);
    const fuzz_support::ForgetWritesAfterInput forgetWrites(ride.ride.track);
    VGeometryOverstepDetector detector(ride.context);

    std::set<const VBasicOverstep*> released;
    std::size_t frames = 0;
    auto take = [&](bool all) {
        while (all ? !detector.Empty() : detector.Ready()) {
            const VOverstepPtr o = detector.Front();
            RequireFiniteRecord(o);
            Require(released.insert(o.get()).second, "released once");
            detector.Pop();
        }
    };
    static const auto base = testing_support::VFrameStream({.startCoord = 1000, .frameStep = 0.25}).Frames(1).front();
    double coord = 1000;
    for (size_t at = 1; at + 8 <= size && at < 1 + 8 * kMaxFrames; at += 8) {
        const uint8_t* r = data + at;
        const uint8_t flags = r[7];
        coord += static_cast<int8_t>(r[0]) / 16.0 + ((flags & 32) ? 1000.0 : 0.0);
        auto frame = std::make_shared<VMvParameter>(*base);
        frame->absCoord = frame->correctedAbsCoord =
            (flags & 64) ? std::numeric_limits<double>::quiet_NaN() : coord;
        auto set = [](VFloatSlot& slot, float value, bool corrupt) {
            slot.value = value;
            slot.corrupt = slot.corruptIn = corrupt;
        };
        set(frame->pitLeft, ByteValue(r[1]), flags & 1);
        set(frame->pitRight, ByteValue(r[2]), flags & 1);
        set(frame->richLeft, ByteValue(r[3]), flags & 2);
        set(frame->richRight, ByteValue(r[4]), flags & 2);
        set(frame->level, ByteValue(r[5]), flags & 4);
        set(frame->width, 1520 + ByteValue(r[6]), flags & 8);
        frame->sideway = (flags & 16) != 0;
        detector.Put(frame);
        take(false);
        ++frames;
        Require(detector.GetHeldCount() <= 20 * frames + 20, "held deviations bounded");
    }
    detector.Finish();
    detector.Flush();
    take(true);
    return 0;
}
