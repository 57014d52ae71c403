/*
 * Test helpers for the chain's stages: they install a four-kilometre situation as the process
 * singleton, make numbered frames, and keep what a recorder is handed.
 */
#include "calclib/chain/testing/chaintesting.h"

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/options/detectoptions.h"

namespace testing_support {

ScopedSituation::ScopedSituation(int32_t moveDirection, int32_t carOrientation)
{
    // The situation reads the decoding modes as it is built.
    VSingleton<VDetectOptions>::SetInitialized();
    VAprinfo a = MakeWay(1, 4);
    a.isLoaded = true;
    // The way is built, marked loaded, and given the ride direction and orientation before it is
    // moved into the singleton.
    VSituation situation(a);
    situation.SetMoveDirection(moveDirection);
    situation.SetCarOrientation(carOrientation);
    // The members are built before this body runs, so both singletons are already overridden when
    // they are written here.
    VSingleton<VSituation>::Instance() = std::move(situation);
    VSingleton<VSituation>::SetInitialized();
}

std::shared_ptr<VMvParameter> MakeFrame(int32_t number, double coord)
{
    auto f = std::make_shared<VMvParameter>();
    f->frameNumber = number;
    // All three coordinates are set alike, so a stage reading any one of them sees the same place.
    f->absCoord = f->boundAbsCoord = f->correctedAbsCoord = coord;
    return f;
}

std::vector<int32_t> Numbers(const std::vector<std::shared_ptr<VMvParameter>>& frames)
{
    std::vector<int32_t> out;
    for (const auto& f : frames)
        out.push_back(f->frameNumber);
    return out;
}

void RecordingRecorder::WriteFrame(const VMvParameter& frame)
{
    frames.push_back(frame.frameNumber);
}

void RecordingRecorder::WriteOverstep(const VBasicOverstep& overstep)
{
    // Keeps the address, not a copy, so the entry is usable only while the caller keeps the
    // deviation alive.
    oversteps.push_back(&overstep);
}

}  // namespace testing_support
