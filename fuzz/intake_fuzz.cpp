// The measurement collector and the coordinate binder on any stream of
// frames, as the ride thread drives them. Whatever the coordinates (NaN,
// infinities, wild jumps), no frame without a usable coordinate and way is
// handed on, a batch the collector releases after its order check is in the
// running direction, the binder hands frames on with a way passed that never
// falls and a bound coordinate that is a number, and no frame is made up.
//
// Input: one byte of settings (bit 0 the order check off, bit 1 binding by
// the computer's coordinate, bit 2 the section waits for a point, bit 3 a
// falling section), then frames of 20 bytes: the absolute coordinate and the
// way passed (doubles), the marks word and the speed (16 bits each).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/intake/coordbinder.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/measurecollector.h"
#include "calclib/intake/testing/intaketesting.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace intake_fuzz {

constexpr size_t kFrameBytes = 20;

const VAprinfo& Way()
{
    // Short: the binder takes a copy of it for every input.
    static const VAprinfo way = testing_support::MakeWay(1, 20, 0.0);
    return way;
}

}  // namespace intake_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace intake_fuzz;
    fuzz_support::KeepLogSmall();
    if (size < 1)
        return 0;
    const uint8_t settings = data[0];
    const bool rollbackIgnore = settings & 1;
    const bool byComputer = settings & 2;
    const bool waiting = settings & 4;
    const double direction = (settings & 8) ? -1.0 : 1.0;
    VCoordCorrection correction;
    std::mutex correctionMutex;

    VMeasureCollector collector(false, rollbackIgnore);
    VBindStartOptions options;
    options.confirmFirst = true;  // never asks the operator
    options.confirmSecond = false;
    options.atStation = true;
    VBindOutputs outputs;
    VBindConfirmFlags flags;
    VMvCoordBinder binder(options, outputs, flags, VCoordCorrectionAccess{&correction, &correctionMutex});
    if (byComputer)
        binder.SetSectionByComputer(Way(), 0, waiting);
    else
        binder.SetSection(Way(), 0, 5000.0, 9000.0, direction, false, waiting);

    size_t offered = 0, bound = 0;
    double lastWay = -INFINITY;
    auto drainBinder = [&] {
        while (binder.HasReady()) {
            VMvParameter p;
            binder.TakeReady(p);
            ++bound;
            Require(p.wayPassed >= lastWay, "the binder's way passed never falls");
            lastWay = p.wayPassed;
            Require(std::isfinite(p.boundAbsCoord), "a bound coordinate is a number");
        }
    };
    auto release = [&](bool stop) {
        bool any = false;
        while (collector.Release(stop)) {
            any = true;
            double previous = NAN;
            for (bool first = true; collector.Ready(); first = false) {
                VMvImportedParameter frame = collector.Take();
                Require(IsUsableCoordinate(frame.absCoord) && IsUsableCoordinate(frame.wayPassed),
                        "a frame handed on has a usable coordinate and way");
                if (!stop && !rollbackIgnore && !first)
                    Require((frame.absCoord - previous) * collector.GetDirection() >= 0,
                            "a checked batch runs in the direction");
                previous = frame.absCoord;
                binder.Process(frame);
            }
            drainBinder();
            if (stop && collector.GetHeldCount() == 0)
                break;
        }
        return any;
    };

    for (size_t at = 1; at + kFrameBytes <= size; at += kFrameBytes) {
        double abs = 0, way = 0;
        uint16_t buttons = 0;
        int16_t speed = 0;
        std::memcpy(&abs, data + at, 8);
        std::memcpy(&way, data + at + 8, 8);
        std::memcpy(&buttons, data + at + 16, 2);
        std::memcpy(&speed, data + at + 18, 2);
        collector.Put(testing_support::MakeReceived(abs, way, 0, speed, buttons));
        ++offered;
        if (offered % 16 == 0)
            release(false);
    }
    release(false);
    release(true);
    Require(collector.GetHeldCount() == 0, "a stop releases every frame held");
    Require(bound + binder.GetPendingCount() <= offered, "no frame is made up");
    return 0;
}
