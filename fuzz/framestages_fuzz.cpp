// The frame-preparation stages on any stream of frames: coordinates that
// step, stand, fall, jump or are not numbers, GPS times that stand or step,
// kilometre posts, RFID tags, GNSS minute changes, corrupt channels and curve
// sides. Every frame must leave the chain after the end of the data, no
// smoothed GPS time may become a non-number.
//
// Input: 4 bytes per frame: the coordinate step (low 3 bits), the GPS time
// step, the flags, a value.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "calclib/detection/framecheckstages.h"
#include "calclib/detection/levelweight.h"
#include "calclib/detection/meancalculator.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "fuzz_support.h"

namespace {

using Frame = std::shared_ptr<VMvParameter>;

void SetSlot(VFloatSlot& slot, float value, bool corrupt)
{
    slot.value = value;
    slot.corruptIn = slot.corrupt = corrupt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::KeepLogSmall();
    const size_t count = std::min<size_t>(size / 4, 4096);
    if (count == 0)
        return 0;

    testing_support::FakeRideSituation situation;
    VCoordCorrection correction;
    std::mutex mutex;
    VRideContext context = testing_support::MakeTestRideContext(
        situation, {.values = {{L"COORDINATES_CORRECTION_GPS", L"Да"}, {L"COORDINATES_CORRECTION_RFID", L"Да"}}});
    context.correction = {&correction, &mutex};

    const bool experiment = data[0] & 0x80;
    VGPSTimeInterpolation gps(100);
    VMarkerDetector marks(context);
    VCoordCorrector corrector(context);
    VCorrectionVerificator verificator(context);
    std::unique_ptr<VMeanCalculatorStage> means;
    if (experiment)
        means = std::make_unique<VMeanCalculatorExperiment>(context);
    else
        means = std::make_unique<VMeanCalculator>(context);
    VLevelWeightCalculator weight(1);
    VMvParameterDelay delay(250.0);
    std::vector<VDataProcessor<Frame, Frame>*> chain = {&gps, &marks, &corrector, &verificator, means.get(), &weight,
                                                        &delay};

    size_t delivered = 0;
    const auto pump = [&](const Frame& frame, bool flush) {
        std::vector<Frame> items = {frame};
        for (auto* stage : chain) {
            std::vector<Frame> next;
            for (const Frame& item : items)
                if (item)
                    stage->Put(item);
            if (flush)
                stage->Flush();
            while (flush ? !stage->Empty() : stage->Ready())
                next.push_back(stage->TakeFront());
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
        pump(f, false);
    }
    pump(nullptr, true);
    if (delivered != count)
        fuzz_support::Fail("a frame did not leave the chain");
    return 0;
}
