// The cross-level detectors on any frames: the first byte chooses the other
// instruction ("ЦП-617" or "ЦП-515") and the rounding, then every four
// bytes make a frame: the step of the coordinate (a signed byte / 32 m; 0
// stands), the measured level and the mean level (a signed byte / 2 mm;
// -128 no number, 127 and -127 infinities, 126 152 mm and 125 80 mm), and the flag
// byte (bit 0 corrupt level, bit 1 corrupt mean level, bit 2 side track,
// bit 3 jumps 1000 m, bit 4 makes the coordinate no number, bit 5 a
// switch here). The level analyser runs under the other instruction, the
// episode, level-75 and on-straight detectors under "ЦДИ-436/р", the
// per-curve detectors on every frame; the analyser and the episode detector
// are flushed at every change of kilometre. No crash, no endless loop,
// every record's numbers finite, the graded records at least 1 m long, and
// the analyser holds no frame after a flush.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "calclib/detectors/conditionmakers.h"
#include "calclib/detectors/level75.h"
#include "calclib/detectors/levelcurve.h"
#include "calclib/detectors/leveldetector.h"
#include "calclib/detectors/leveldetector436.h"
#include "calclib/detectors/levelonstraight.h"
#include "calclib/detectors/testing/leveltesting.h"
#include "calclib/norms/detecttables.h"
#include "detector_fuzz_support.h"

using fuzz_support::Require;

namespace leveldetectors_fuzz {

using namespace testing_support;

#ifdef MV_FUZZING
// A fuzzing run takes the first 160 frames of an input only (its options
// cap the input's length to match) and one part of the detectors (below):
// a few hundred frames cost some 5 ms in all the level detectors, far too
// slow to find anything; a replay takes every frame and detector.
constexpr size_t kMaxFrames = 160;
#else
constexpr size_t kMaxFrames = 20000;
#endif

float Value(uint8_t byte)
{
    const auto v = static_cast<int8_t>(byte);
    if (v == 126)
        return 152;
    if (v == 125)
        return 80;
    return fuzz_support::ByteValue(byte);
}

void CheckRecord(const VOverstepPtr& o, bool graded)
{
    fuzz_support::RequireFiniteRecord(o);
    const VOverstepData& d = o->GetData();
    if (graded && o->GetType() == 9)
        Require(d.length >= 1, "a level record at least 1 m long");
}

void Drain(VDataOut<VOverstepPtr>& stage, bool all, bool graded)
{
    while (all ? !stage.Empty() : stage.Ready()) {
        CheckRecord(stage.Front(), graded);
        stage.Pop();
    }
}

}  // namespace leveldetectors_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace leveldetectors_fuzz;
    if (size < 1)
        return 0;
    fuzz_support::KeepLogSmall();
    InstallDetectTables();
    // The rides of each choice of the first byte, made once: their options
    // cost more than the detectors on a short input. Only the switches
    // change with the input.
    struct Rides {
        VLevelRide other;
        VLevelRide cdi;
        VLevelContext contextOther;
        VLevelContext context436;
        explicit Rides(uint8_t choice) : other(OtherSpec(choice))
        {
            for (VLevelRide* ride : {&other, &cdi}) {
                ride->SetSpeeds(VSpeeds(120, 80));
                ride->tuning.roundToLess = (choice & 2) != 0;
                ride->track.Set(&VTrackSituation::GetZeroLineRadius, 400.0, 1000);
                ride->levels.From(1000).planSign = 1;
            }
            contextOther = other.LevelContext();
            context436 = cdi.LevelContext();
        }
        static VOptionsSpec OtherSpec(uint8_t choice)
        {
            VOptionsSpec spec;
            spec.instruction = (choice & 1) ? L"ЦП-617" : L"ЦП-515";
            return spec;
        }
    };
    Rides& rides = fuzz_support::MadeOnce<Rides, 4>(data[0]);
    VLevelRide& rideOther = rides.other;
    rideOther.levels.switches.clear();
    const VLevelContext& contextOther = rides.contextOther;
    const VLevelContext& context436 = rides.context436;
    static const bool installed = InstallConditionMakers(std::make_shared<VDetectorConditionMakers>(contextOther));
    (void)installed;

    VLevelAnalyser analyser(contextOther);
    VLevelOverstepDetector436 episodes(context436);
    VLevel75OverstepDetector level75(context436);
    VLevelOnStraightOverstepDetector onStraight(context436);
    VLevel150OverstepDetector level150(contextOther);
    VPassportLevelOverstepDetector passport(contextOther);
    VReverseLevelOverstepDetector reverse(contextOther);
    std::vector<VDataProcessor<VFramePtr, VOverstepPtr>*> others = {&level75, &onStraight, &level150, &passport,
                                                                    &reverse};
    bool useAnalyser = true;
    bool useEpisodes = true;
#ifdef MV_FUZZING
    // A fuzzing run drives one part per input, chosen by its length: the
    // analyser, the episode detector or the other five; a replay drives all.
    useAnalyser = size % 3 == 0;
    useEpisodes = size % 3 == 1;
    if (size % 3 != 2)
        others.clear();
#endif

    auto flushKm = [&] {
        if (useAnalyser) {
            analyser.Flush();
            Drain(analyser, true, true);
            Require(analyser.GetHeldFrameCount() == 0, "no frame held after a flush");
        }
        if (useEpisodes) {
            episodes.Flush();
            Drain(episodes, true, true);
        }
    };

    double coord = 1000;
    double km = 1;
    for (size_t at = 1; at + 4 <= size && at < 1 + 4 * kMaxFrames; at += 4) {
        const uint8_t* r = data + at;
        const uint8_t flags = r[3];
        coord += static_cast<int8_t>(r[0]) / 32.0 + ((flags & 8) ? 1000.0 : 0.0);
        const double x = (flags & 16) ? std::numeric_limits<double>::quiet_NaN() : coord;
        if (flags & 32)
            rideOther.levels.switches.push_back({VInterval(coord - 2, coord + 2, true, true), false});
        auto frame = MakeLevelFrame(x, 0);
        frame->level.value = Value(r[1]);
        frame->level.corrupt = frame->level.corruptIn = (flags & 1) != 0;
        VFloatSlot& mean = frame->computed[VMvParameter::kMidLevel];
        mean.value = Value(r[2]);
        mean.corrupt = (flags & 2) != 0;
        frame->sideway = (flags & 4) != 0;
        if (std::isfinite(x) && std::floor(x / 1000) != km) {
            km = std::floor(x / 1000);
            flushKm();
        }
        if (useAnalyser) {
            analyser.Put(frame);
            Drain(analyser, false, true);
        }
        if (useEpisodes) {
            episodes.Put(frame);
            Drain(episodes, false, true);
        }
        for (auto* stage : others) {
            stage->Put(frame);
            Drain(*stage, false, false);
        }
    }
    if (useAnalyser) {
        analyser.Finish();
        Drain(analyser, true, true);
    }
    flushKm();
    for (auto* stage : others) {
        stage->Flush();
        Drain(*stage, true, false);
    }
    return 0;
}
