// The kilometre stage, the rater and the additional-parameter, service and
// express detectors on any frames and deviations. The first byte chooses the
// instruction ("ЦП-617" or "ЦДИ-436/р") and EXPAND_VISIBLE_RANGE; then every
// five bytes make a frame: the step of the coordinate (a signed byte / 8 m;
// 0 stands), the gauge and the level (signed bytes; -128 no number, 127 and
// -127 infinities), a flag byte (bit 0 corrupt gauge, bit 1 in a curve, bit
// 2 side track, bit 3 jumps 1000 m, bit 4 the coordinate no number, bit 5 a
// deviation here, bit 6 of no kilometre, bit 7 of the kilometre before) and
// the deviation's type and degree. No crash, every deviation placed in a
// kilometre or reported, every kilometre handed on with the index of the
// place it opened at, and nothing held but what the input made.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detectors/kmprocessor.h"
#include "calclib/detectors/topdetectors.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "detector_fuzz_support.h"

using fuzz_support::Require;

namespace kmpipeline_fuzz {

using namespace testing_support;

#ifdef MV_FUZZING
// A fuzzing run takes the first 24 frames of an input only (its options cap
// the input's length to match) and one of the three detectors beside the
// kilometre stage (picked by the input's length): all of them cost some 60
// microseconds a frame under the sanitizers, so a few hundred frames are far
// too slow to find anything; a replay takes every frame and detector.
constexpr size_t kMaxFrames = 24;
#else
constexpr size_t kMaxFrames = 20000;
#endif

// Kilometres of 1000 m; a gauge control area over the first 100 m of each
// odd kilometre, a level one over the first 100 m of each even kilometre.
class Situation : public FakeRideSituation {
public:
    uint64_t GetKmDivisionIndex(double x) const override
    {
        if (!std::isfinite(x) || std::fabs(x) > 1e9)
            return ~uint64_t{0};
        return static_cast<uint64_t>(static_cast<int64_t>(std::floor(x / 1000)) + 100000);
    }
    int32_t GetKmNum(double x) const override
    {
        return std::isfinite(x) && std::fabs(x) <= 1e9 ? static_cast<int32_t>(std::floor(x / 1000)) : 0;
    }
    bool IsCheckSection(int type, double x) const override
    {
        if (!std::isfinite(x) || std::fabs(x) > 1e9)
            return false;
        const auto km = static_cast<int64_t>(std::floor(x / 1000));
        return std::fmod(std::fabs(x), 1000.0) < 100 && (km % 2 != 0) == (type == 1);
    }
};

float Value(uint8_t byte, float base)
{
    return base + fuzz_support::ByteValue(byte, 0.25f);
}

void Sound(VConstantValueCheck<float>& slot, float value, bool corrupt)
{
    slot.value = value;
    slot.corrupt = slot.corruptIn = corrupt;
}

constexpr uint32_t kTypes[] = {1, 2, 5, 6, 9, 11, 13, 14, 92, 10035, 10039, 10041, 10076, 10079, 29};

// The ride of each choice of the first byte's three bits, made once: its
// options cost more than a short input.
struct Ride {
    Situation track;
    VRideContext context;
    explicit Ride(uint8_t settings)
    {
        track.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
        VOptionsSpec spec;
        spec.instruction = (settings & 1) ? L"ЦП-617" : L"ЦДИ-436/р";
        spec.values = {{L"EXPAND_VISIBLE_RANGE", (settings & 2) ? L"Да" : L"Нет"},
                       {L"USE_CURV", (settings & 4) ? L"Да" : L"Нет"},
                       {L"WIDTH_SOURCE", L"стандарт"}};
        context = MakeTestRideContext(track, spec);
    }
};

}  // namespace kmpipeline_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kmpipeline_fuzz;
    if (size < 1)
        return 0;
    fuzz_support::KeepLogSmall();
    static const bool installed = [] {
        InstallOverstepFakes();
        return true;
    }();
    (void)installed;
    static const VScopedConditionMakers makers(std::make_shared<FakeConditionMakers>());

    Ride& ride = fuzz_support::MadeOnce<Ride, 8>(data[0]);
    const Situation& track = ride.track;
    const VRideContext& context = ride.context;
    const fuzz_support::ForgetWritesAfterInput forgetWrites(ride.track);

    std::size_t put = 0;
    std::size_t placed = 0;
    std::size_t frames = 0;
    std::set<const VBasicOverstep*> ours;
    {
        VMVKmProcessor kms(context);
        VKmRater rater(context);
        VExtraOverstepDetector extra(context);
        VServiceOverstepDetector service(context, VDetectionTuning{});
        VMVExpressDetector express(context);
        std::vector<VDataProcessor<VFramePtr, VOverstepPtr>*> detectors = {&extra, &service, &express};
#ifdef MV_FUZZING
        detectors = {detectors[size % detectors.size()]};
#endif

        auto rate = [&](bool all) {
            while (all ? !kms.Empty() : kms.Ready()) {
                VKmDataPtr km = kms.TakeFront();
                if (km->GetFrameCount() > 0) {
                    const double at = km->GetCoord();
                    Require(km->GetKmIndex() == static_cast<int64_t>(track.GetKmDivisionIndex(at)),
                            "a kilometre keeps the index of where it opened");
                }
                for (std::size_t i = 0; i < km->GetOverstepCount(); ++i)
                    placed += ours.count(km->GetOverstep(i).get());
                rater.Put(km);
                while (!rater.Empty())
                    rater.Pop();
            }
        };
        auto drain = [&](VDataOut<VOverstepPtr>& d, bool all) {
            while (all ? !d.Empty() : d.Ready()) {
                const VOverstepPtr& o = d.Front();
                if (o->GetType() == 29 || o->GetType() == 30)
                    Require(std::isfinite(o->GetValue()), "a control-area mean is a number");
                d.Pop();
            }
        };

        double coord = 500;
        for (size_t at = 1; at + 5 <= size && at < 1 + 5 * kMaxFrames; at += 5) {
            const uint8_t* r = data + at;
            const uint8_t flags = r[3];
            coord += static_cast<int8_t>(r[0]) / 8.0 + ((flags & 8) ? 1000.0 : 0.0);
            const double x = (flags & 16) ? std::numeric_limits<double>::quiet_NaN() : coord;
            auto frame = std::make_shared<VMvParameter>();
            frame->absCoord = frame->correctedAbsCoord = x;
            Sound(frame->width, Value(r[1], 1520), (flags & 1) != 0);
            Sound(frame->widthFront, Value(r[1], 1521), false);
            Sound(frame->level, Value(r[2], 0), false);
            frame->curveSide = (flags & 2) ? 1 : 0;
            frame->sideway = (flags & 4) != 0;
            ++frames;
            for (auto* d : detectors) {
                d->Put(frame);
                drain(*d, false);
            }
            kms.Put(frame);
            if (flags & 32) {
                VOverstepSpec o;
                o.coord = coord;
                o.type = kTypes[(r[4] >> 2) % std::size(kTypes)];
                o.degree = r[4] & 3;
                o.value = static_cast<int8_t>(r[4]);
                VOverstepData d = MakeOverstep(o)->GetData();
                int64_t index = static_cast<int64_t>(track.GetKmDivisionIndex(coord));
                if (flags & 64)
                    index = -1;
                else if (flags & 128)
                    index -= 1;
                d.kmDivisionIndex = index;
                auto overstep = std::make_shared<VOverstepAnalysis>(std::move(d), 1, 1, 0);
                ours.insert(overstep.get());
                ++put;
                kms.Put(VOverstepPtr(overstep));
            }
            rate(false);
            Require(kms.GetQueuedCount() <= frames, "no more kilometres than frames");
        }
        for (auto* d : detectors) {
            d->Flush();
            d->Finish();
            drain(*d, true);
        }
        kms.Flush();
        rate(true);
        Require(placed + kms.GetReportedCount() + kms.GetPendingCount() == put,
                "every deviation placed, reported or reported at the end");
    }
    return 0;
}
