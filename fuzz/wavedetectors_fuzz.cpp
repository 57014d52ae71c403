// The pit, alignment and distortion detectors with their groups and
// combinations on any frames: the first byte chooses the instruction and the
// rounding, then every seven bytes make a frame: the step of the coordinate
// (a signed byte / 32 m; flag bit 5 jumps 1000 m, bit 6 makes it no number),
// the left and right pit, the left and right alignment and the level (a
// signed byte / 2 mm; -128 no number, 127 and -127 infinities), and the flag
// byte (bits 0 to 3 corrupt pit, alignment, level, bit 4 side track). No
// crash, no endless loop, every record's numbers finite. A fuzzing run
// drives one of the five first-stage detectors per input (picked by the
// input's length) for speed; a replay drives all five.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detection/testing/framestream.h"
#include "calclib/detectors/combinations.h"
#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/distortion.h"
#include "calclib/detectors/groups.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/rich.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/norms/detecttables.h"
#include "detector_fuzz_support.h"

using fuzz_support::Require;
using fuzz_support::ByteValue;
using fuzz_support::RequireFiniteRecord;

namespace wavedetectors_fuzz {

using namespace testing_support;

#ifdef MV_FUZZING
// A fuzzing run takes the first 128 frames of an input only (its options
// cap the input's length to match): a few hundred frames cost some 4 ms in all the wave detectors, far
// too slow to find anything; a replay takes them all.
constexpr size_t kMaxFrames = 128;
#else
constexpr size_t kMaxFrames = 20000;
#endif

// The four contexts of the first byte's two bits (bit 0 "ЦП-617", bit 1
// rounding towards the smaller value), made once: a ride's situation and
// options cost more than a short input.
const VWaveContext& ContextOf(uint8_t settings)
{
    struct Rides {
        VWaveRide rides[2];
        VWaveContext contexts[4];
    };
    static Rides* const made = [] {
        InstallDetectTables();
        auto* r = new Rides;
        for (int i = 0; i < 2; ++i) {
            r->rides[i].SetSpeeds(VSpeeds(160, 90, 90));
            if (i == 1)
                r->rides[i].SetInstruction(L"ЦП-617");
            for (int toLess = 0; toLess < 2; ++toLess) {
                r->rides[i].tuning.roundToLess = toLess != 0;
                r->contexts[i + 2 * toLess] = r->rides[i].Context();
            }
        }
        InstallConditionMakers(std::make_shared<VDetectorConditionMakers>(r->contexts[0]));
        return r;
    }();
    return made->contexts[settings & 3];
}

}  // namespace wavedetectors_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace wavedetectors_fuzz;
    fuzz_support::KeepLogSmall();
    if (size < 1)
        return 0;
    const VWaveContext& context = ContextOf(data[0]);

    auto detectors = MakeWaveDetectors(context);
#ifdef MV_FUZZING
    auto chosen = std::move(detectors[size % detectors.size()]);
    detectors.clear();
    detectors.push_back(std::move(chosen));
#endif
    auto second = MakeWaveSecondStage(context);

    auto pass = [&](const VOverstepPtr& o) {
        RequireFiniteRecord(o);
        for (auto& stage : second)
            stage->Put(o);
    };
    auto drain = [&](VDataOut<VOverstepPtr>& stage, bool all) {
        while (all ? !stage.Empty() : stage.Ready()) {
            pass(stage.Front());
            stage.Pop();
        }
    };

    const auto base = testing_support::VFrameStream({.startCoord = 1000, .frameStep = 0.25}).Frames(1).front();
    double coord = 1000;
    for (size_t at = 1; at + 7 <= size && at < 1 + 7 * kMaxFrames; at += 7) {
        const uint8_t* r = data + at;
        const uint8_t flags = r[6];
        coord += static_cast<int8_t>(r[0]) / 32.0 + ((flags & 32) ? 1000.0 : 0.0);
        auto frame = std::make_shared<VMvParameter>(*base);
        frame->absCoord = frame->correctedAbsCoord =
            (flags & 64) ? std::numeric_limits<double>::quiet_NaN() : coord;
        auto set = [](VFloatSlot& slot, uint8_t byte, bool corrupt) {
            slot.value = ByteValue(byte);
            slot.corrupt = slot.corruptIn = corrupt;
        };
        set(frame->pitLeft, r[1], flags & 1);
        set(frame->pitRight, r[2], flags & 1);
        set(frame->richLeft, r[3], flags & 2);
        set(frame->richRight, r[4], flags & 2);
        set(frame->level, r[5], flags & 4);
        frame->sideway = (flags & 16) != 0;
        for (auto& detector : detectors) {
            detector->Put(frame);
            drain(*detector, false);
        }
        for (auto& stage : second)
            while (!stage->Empty()) {
                RequireFiniteRecord(stage->Front());
                stage->Pop();
            }
    }
    for (auto& detector : detectors) {
        detector->Finish();
        drain(*detector, true);
    }
    for (auto& stage : second) {
        stage->Flush();
        while (!stage->Empty()) {
            RequireFiniteRecord(stage->Front());
            stage->Pop();
        }
    }
    return 0;
}
