// The frame-preparation stages on any stream of frames: coordinates that
// step, stand, fall, jump or are not numbers, GPS times that stand or step,
// kilometre posts, RFID tags, GNSS minute changes, corrupt channels, curve
// sides, rail-joint readings and switch marks. Every frame must leave the
// chain after the end of the data, no smoothed GPS time may become a
// non-number, and no stage may hold more than its rule lets it: while the
// coordinate has advanced steadily for longer than a stage's reach, the
// stage holds no more frames than lie within that reach; the curve detector
// holds nothing once a frame of a signed curve has passed it, the zero-line
// creator nothing once a frame that continues none of its stretches has.
//
// Input: 4 bytes per frame: the coordinate step (low 3 bits; the first
// frame's bit 7 chooses the experiment means, bit 6 the joint calculator
// instead of the pairing calculators), the GPS time step, the flags, a value
// (with flag 128 it also names a joint reading or a switch mark).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "calclib/detection/curvedetection.h"
#include "calclib/detection/framecheckstages.h"
#include "calclib/detection/jointfusion.h"
#include "calclib/detection/levelweight.h"
#include "calclib/detection/meancalculator.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detection/trackregistration.h"
#include "calclib/situation/pointextractors.h"
#include "detector_fuzz_support.h"

namespace framestages_fuzz {

#ifdef MV_FUZZING
// A fuzzing run takes the first 24 frames of an input only (its options
// cap the input's length to match): a few hundred frames cost some 50 ms in the whole chain of stages, far
// too slow to find anything; a replay takes them all.
constexpr size_t kMaxFrames = 24;
#else
constexpr size_t kMaxFrames = 4096;
#endif

using Frame = std::shared_ptr<VMvParameter>;

void SetSlot(VFloatSlot& slot, float value, bool corrupt)
{
    slot.value = value;
    slot.corruptIn = slot.corrupt = corrupt;
}

}  // namespace framestages_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace framestages_fuzz;
    fuzz_support::KeepLogSmall();
    const size_t count = std::min(size / 4, kMaxFrames);
    if (count == 0)
        return 0;

    // The situation and the options are made once: reading the options cost
    // more than the stages on a short input. The correction is fresh for
    // each input (the stages take it when they are made).
    struct Ride {
        testing_support::FakeRideSituation situation;
        std::mutex mutex;
        VRideContext context;
    };
    static Ride* const ride = [] {
        auto* r = new Ride;
        r->context = testing_support::MakeTestRideContext(
            r->situation,
            {.values = {{L"COORDINATES_CORRECTION_GPS", L"Да"}, {L"COORDINATES_CORRECTION_RFID", L"Да"}}});
        return r;
    }();
    VCoordCorrection correction;
    VRideContext& context = ride->context;
    context.correction = {&correction, &ride->mutex};
    const fuzz_support::ForgetWritesAfterInput forgetWrites(ride->situation);

    const bool experiment = data[0] & 0x80;
    const bool jointCalculator = data[0] & 0x40;
    VJointCalculator joints;
    VJointValidator jointValidator;
    VZazorCalculatorLeft zazorLeft;
    VZazorCalculatorRight zazorRight;
    VRailCalculatorLeft railLeft;
    VRailCalculatorRight railRight;
    VButtstrapCalculatorLeft strapLeft;
    VButtstrapCalculatorRight strapRight;
    VZazorValidator validatorLeft(context, -1);
    VZazorValidator validatorRight(context, 1);
    VGPSTimeInterpolation gps(100);
    VMarkerDetector marks(context);
    VCoordCorrector corrector(context);
    VCorrectionVerificator verificator(context);
    VSidewayDetector sideways;
    std::unique_ptr<VMeanCalculatorStage> means;
    if (experiment)
        means = std::make_unique<VMeanCalculatorExperiment>(context);
    else
        means = std::make_unique<VMeanCalculator>(context);
    VSwitchDetector switches(context);
    VJointDetector jointDetector(context);
    VCurveDetector curvesLeft(context, -1, false);
    VCurveDetector curvesRight(context, 1, true);
    VZeroLineCreator zeroLines(context);
    VLevelWeightCalculator weight(1);
    VMvParameterDelay delay(250.0);
    const VPointExtractors points(context);

    // Each stage with what it may hold: the metres of its reach (frames at
    // 0.25 m within it, and one more), or a check after each frame put.
    using Check = std::function<void(const Frame&)>;
    struct Member {
        VDataProcessor<Frame, Frame>* stage;
        double reach;
        std::function<size_t()> held;
        Check check;
        // Frames in a row given to the stage that each lay ahead of every
        // frame it was given before (by 0.25 m or more, as the input steps):
        // all older frames then lie at least that far behind.
        size_t advancing = 0;
        double top = -INFINITY;
    };
    std::vector<Member> chain;
    const auto add = [&](VDataProcessor<Frame, Frame>* stage, double reach, std::function<size_t()> held,
                         Check check = {}) { chain.push_back({stage, reach, std::move(held), std::move(check)}); };
    if (jointCalculator) {
        add(&joints, 10.25, [&] { return joints.GetHeldCount(); });
        add(&jointValidator, 0, [] { return size_t{0}; });
    } else {
        for (VPairingCalculator* c : std::initializer_list<VPairingCalculator*>{&zazorLeft, &zazorRight, &railLeft,
                                                                                &railRight, &strapLeft, &strapRight})
            add(c, 5.25, [c] { return c->GetHeldCount(); });
        add(&validatorLeft, 0, [] { return size_t{0}; });
        add(&validatorRight, 0, [] { return size_t{0}; });
    }
    add(&gps, -1, [&] { return gps.GetHeldCount(); }, [&](const Frame&) {
        if (gps.GetHeldCount() > 100)
            fuzz_support::Fail("the GPS time interpolation holds more than its buffer");
    });
    add(&marks, 0, [] { return size_t{0}; });
    add(&corrector, -1, [&] { return corrector.GetHeldCount(); });
    add(&verificator, 0, [] { return size_t{0}; });
    add(&sideways, 100.25, [&] { return sideways.GetHeldCount(); });
    add(means.get(), 160.25, [&] { return means->GetHeldCount(); });
    add(&switches, 60.25, [&] { return switches.GetHeldCount(); });
    add(&jointDetector, 0, [] { return size_t{0}; });
    for (VCurveDetector* d : {&curvesLeft, &curvesRight}) {
        add(d, -1, [d] { return d->GetHeldCount(); }, [d](const Frame& f) {
            if (f->curveSide != 0 && d->GetHeldCount() != 0)
                fuzz_support::Fail("the curve detector holds frames past a signed one");
        });
    }
    add(&zeroLines, -1, [&] { return zeroLines.GetHeldCount(); }, [&](const Frame& f) {
        const bool continues = f->curveSide != 0 || points.MakeLevelPoint(-1, *f).value < -1 ||
                               points.MakeLevelPoint(1, *f).value > 1;
        if (!continues && zeroLines.GetHeldCount() != 0)
            fuzz_support::Fail("the zero-line creator holds frames no stretch is open for");
    });
    add(&weight, 100.25, [&] { return weight.GetHeldCount(); });
    add(&delay, 250.25, [&] { return delay.GetHeldCount(); });

    size_t delivered = 0;
    const auto pump = [&](const Frame& frame, bool flush) {
        std::vector<Frame> items = {frame};
        for (Member& member : chain) {
            auto* stage = member.stage;
            std::vector<Frame> next;
            for (const Frame& item : items) {
                if (!item)
                    continue;
                const double at = item->absCoord;
                const bool ahead = at >= member.top + 0.25;
                member.advancing = ahead ? member.advancing + 1 : 0;
                if (at > member.top)
                    member.top = at;
                stage->Put(item);
                if (member.check)
                    member.check(item);
            }
            if (flush)
                stage->Flush();
            while (flush ? !stage->Empty() : stage->Ready())
                next.push_back(stage->TakeFront());
            if (!flush && member.reach > 0) {
                const auto most = static_cast<size_t>(member.reach / 0.25) + 2;
                if (member.advancing > most && member.held() > most)
                    fuzz_support::Fail("a stage holds frames beyond its reach");
            }
            items = std::move(next);
        }
        for (const Frame& f : items) {
            if (!std::isfinite(f->gpsTime.value))
                fuzz_support::Fail("a GPS time that is not a number");
            ++delivered;
        }
    };

    double x = 1000.0;
    double t = 100.0;
    double latitude = 0.97;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + 4 * i;
        switch (p[0] & 7) {
        case 0:
        case 1:
        case 2: x += 0.25; break;
        case 3: break;
        case 4: x -= 0.25; break;
        case 5: x += 2500.0; break;
        case 6: x -= 7.0; break;
        default: break;
        }
        t += p[1] & 1 ? p[1] * 0.01 : 0.0;
        const uint8_t flags = p[2];
        if (flags & 4)
            latitude += 0.0003;
        auto f = std::make_shared<VMvParameter>();
        f->absCoord = (p[0] & 7) == 7 ? NAN : x;
        f->gpsTime.value = t;
        f->gpsLatitude.value = latitude;
        f->gpsLongitude.value = 0.65;
        f->marks[6] = flags & 1;
        f->rfidTag = flags & 2 ? p[3] : 0;
        SetSlot(f->richLeft, p[3] * 0.1f, flags & 8);
        SetSlot(f->curv, p[3] * 0.2f, flags & 16);
        SetSlot(f->level, p[3] * 0.3f, false);
        f->curveSide = flags & 32 ? (flags & 64 ? -1 : 1) : 0;
        for (VFloatSlot* slot : {&f->computed[VMvParameter::kMidCurv], &f->kurs})
            SetSlot(*slot, p[3] * 0.2f - 25.0f, flags & 16);
        if (flags & 128) {
            const float reading = static_cast<float>(p[3] >> 3);
            switch (p[3] & 7) {
            case 0: SetSlot(f->zazorLeft, reading, false); break;
            case 1: SetSlot(f->zazorRight, reading, p[3] & 64); break;
            case 2: SetSlot(f->magZazorLeft, reading, false); break;
            case 3: SetSlot(f->magZazorRight, reading, false); break;
            case 4: SetSlot(f->railLenLeft, reading, false); break;
            case 5: f->marks[VMvParameter::kButtStrapLeftFlag] = true; break;
            case 6: SetSlot(f->ppr.zazorLeft, reading, false); break;
            default: f->marks[p[3] & 64 ? VSwitchMarkFlags::kPointLeft : VSwitchMarkFlags::kSwitch] = true; break;
            }
        }
        pump(f, false);
    }
    pump(nullptr, true);
    if (delivered != count)
        fuzz_support::Fail("a frame did not leave the chain");
    return 0;
}
