// The side-wear, rail-gap, canting, NPK and profile detectors and the
// profile calculator on any frames: the first byte chooses the instruction
// (bit 0 "ЦП-617"), the lower-rail profile (bit 1), the control records at
// switches (bit 2) and ENABLE_1291 off (bit 3); then every twelve bytes make
// a frame: the step of the coordinate (a signed byte / 32 m; flag bit 5
// jumps 1000 m, bit 6 makes it no number), the left and right wear, the
// left and right gap, the left canting, the right NPK, the gradient, the
// cross level and the rail temperature (a signed byte / 2; -128 no number,
// 127 and -127 infinities), the curve side (the byte's sign), and the flag
// byte (bits 0 to 3 corrupt wear, gaps, canting and NPK, gradient; bit 4
// side track). A switch and a switch point lie near the start. No crash, no
// endless loop, every record's numbers finite, every profile the calculator
// lets go finite, the control collection never above its 500 points.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "calclib/detectors/canting.h"
#include "calclib/detectors/profile.h"
#include "calclib/detectors/testing/extratesting.h"
#include "calclib/detectors/wear.h"
#include "calclib/detectors/zazor.h"
#include "calclib/intake/mvparameter.h"
#include "detector_fuzz_support.h"

using fuzz_support::Require;
using fuzz_support::ByteValue;

namespace extraparams_fuzz {

using namespace testing_support;

#ifdef MV_FUZZING
// A fuzzing run takes the first 128 frames of an input only (its options cap
// the input's length to match) and one stage in three (picked by the
// input's length): all of them cost some 35 microseconds a frame under the
// sanitizers, so a few hundred frames are far too slow to find anything; a
// replay takes every frame and stage.
constexpr size_t kMaxFrames = 128;
#else
constexpr size_t kMaxFrames = 20000;
#endif

using Stage = VDataProcessor<VFramePtr, VOverstepPtr>;

void CheckRecord(const VOverstepPtr& o)
{
    fuzz_support::RequireFiniteRecord(o);
    const VOverstepData& d = o->GetData();
    Require(std::isfinite(d.maxValue) && std::isfinite(d.minValue), "measured values finite");
}

// The ride of each choice of the first byte's four bits, made once: its
// options cost more than a short input. A switch and a switch point lie
// near the start.
struct Ride {
    VExtraRide ride;
    VExtraContext context;
    explicit Ride(uint8_t settings) : ride({.instruction = (settings & 1) ? L"ЦП-617" : L"ЦДИ-436/р"})
    {
        if (settings & 2)
            ride.calcValues = {{L"PROFILE_TYPE", L"по нижней нити"}};
        ride.tuning.enableControlCanting = (settings & 4) != 0;
        if (settings & 8)
            ride.SetOption(L"ENABLE_1291", L"Нет");
        ride.track.Set(&VTrackSituation::GetCurveRadius, 300.0, 1050);
        ride.track.Set(&VTrackSituation::GetCurveSide, 1, 1050);
        ride.track.Set(&VTrackSituation::GetLevelZero, 90.0, 1050);
        ride.AddObject(FakeObjectKind::Switch, 1000, 1040);
        ride.AddObject(FakeObjectKind::SwitchPoint, 1010, 1010, -1);
        context = ride.Context();
    }
};

}  // namespace extraparams_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace extraparams_fuzz;
    if (size < 1)
        return 0;
    fuzz_support::KeepLogSmall();
    Ride& ride = fuzz_support::MadeOnce<Ride, 16>(data[0]);
    const VExtraContext& context = ride.context;
    const fuzz_support::ForgetWritesAfterInput forgetWrites(ride.ride.track);

    std::vector<std::unique_ptr<Stage>> stages;
    stages.push_back(std::make_unique<VWearOverstepDetector>(context));
    std::vector<VCantingFamilyDetector*> canting;
    for (int side : {-1, 1}) {
        stages.push_back(std::make_unique<VWearExpressDetector>(side, context));
        stages.push_back(std::make_unique<VZazorOverstepDetector>(side, context));
        stages.push_back(std::make_unique<VZeroZazorOverstepDetector>(side, context));
        stages.push_back(std::make_unique<VZazorExpressDetector>(side, context));
        auto c = std::make_unique<VCantingOverstepDetector>(side, context);
        auto n = std::make_unique<VNPKOverstepDetector>(side, context);
        canting.push_back(c.get());
        canting.push_back(n.get());
        stages.push_back(std::move(c));
        stages.push_back(std::move(n));
    }
    stages.push_back(std::make_unique<VProfileOverstepDetector>(context));
#ifdef MV_FUZZING
    {
        std::vector<std::unique_ptr<Stage>> kept;
        for (size_t i = 0; i < stages.size(); ++i)
            if (i % 3 == size % 3)
                kept.push_back(std::move(stages[i]));
        stages = std::move(kept);
        std::erase_if(canting, [&](VCantingFamilyDetector* c) {
            return std::none_of(stages.begin(), stages.end(),
                                [c](const std::unique_ptr<Stage>& s) { return s.get() == c; });
        });
    }
#endif
    VProfileCalculator calculator(context);

    auto drain = [&](Stage& stage, bool all) {
        while (all ? !stage.Empty() : stage.Ready()) {
            CheckRecord(stage.Front());
            stage.Pop();
        }
    };
    auto feed = [&](const VFramePtr& frame) {
        const VFloatSlot& profile = frame->computed[VMvParameter::kProfile];
        Require(std::isfinite(profile.value), "profile finite");
        for (auto& stage : stages) {
            stage->Put(frame);
            drain(*stage, false);
        }
        for (VCantingFamilyDetector* c : canting)
            Require(c->GetControlCount() <= 500, "control collection bounded");
    };

    double coord = 1000;
    for (size_t at = 1; at + 12 <= size && at < 1 + 12 * kMaxFrames; at += 12) {
        const uint8_t* r = data + at;
        const uint8_t flags = r[11];
        coord += static_cast<int8_t>(r[0]) / 32.0 + ((flags & 32) ? 1000.0 : 0.0);
        auto frame = std::make_shared<VMvParameter>();
        frame->absCoord = frame->boundAbsCoord = frame->correctedAbsCoord =
            (flags & 64) ? std::numeric_limits<double>::quiet_NaN() : coord;
        SetSlot(frame->ppr.iznIntLeft, ByteValue(r[1]), flags & 1);
        SetSlot(frame->ppr.iznIntRight, ByteValue(r[2]), flags & 1);
        SetSlot(frame->zazorLeft, ByteValue(r[3]), flags & 2);
        SetSlot(frame->zazorRight, ByteValue(r[4]), flags & 2);
        SetSlot(frame->ppr.podLeft, ByteValue(r[5]), flags & 4);
        SetSlot(frame->ppr.nakRight, ByteValue(r[6]), flags & 4);
        SetSlot(frame->gradient, ByteValue(r[7]), flags & 8);
        SetSlot(frame->level, ByteValue(r[8]));
        SetSlot(frame->tempLeft, ByteValue(r[9]));
        SetSlot(frame->tempRight, ByteValue(r[9]));
        frame->curveSide = static_cast<int8_t>(r[10]) > 0 ? 1 : static_cast<int8_t>(r[10]) < 0 ? -1 : 0;
        frame->sideway = (flags & 16) != 0;
        // The sliding mean of the profile, as the mean stage leaves it.
        frame->computed[VMvParameter::kMidProfile].value = 0;
        frame->computed[VMvParameter::kMidProfile].corrupt = false;
        calculator.Put(frame);
        while (calculator.Ready())
            feed(calculator.TakeFront());
    }
    calculator.Flush();
    while (!calculator.Empty())
        feed(calculator.TakeFront());
    for (auto& stage : stages) {
        stage->Flush();
        stage->Finish();
        drain(*stage, true);
    }
    return 0;
}
