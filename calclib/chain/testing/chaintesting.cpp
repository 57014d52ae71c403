#include "calclib/chain/testing/chaintesting.h"

#include "baselib/singleton.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/situation.h"

namespace chain_testing {

void InstallSituation(int32_t moveDirection, int32_t carOrientation)
{
    // The situation reads the decoding modes as it is built.
    if (!VSingleton<VDetectOptions>::IsInitialized())
        VSingleton<VDetectOptions>::SetInitialized();
    VAprinfo a(1);
    a.isLoaded = true;
    a.absCoordBase = 0;
    a.absCoordEnd = 4000;
    for (int32_t km = 1; km <= 4; ++km) {
        VAprinfoKmRecord r;
        r.km = km;
        r.base = (km - 1) * 1000.0;
        r.end = km * 1000.0;
        r.len = 1000.0f;
        r.BuildPickets();
        a.kmList.Add(r);
    }
    VSituation situation(a);
    situation.SetMoveDirection(moveDirection);
    situation.SetCarOrientation(carOrientation);
    VSingleton<VSituation>::Instance() = std::move(situation);
    VSingleton<VSituation>::SetInitialized();
}

void SetCalcOption(const std::wstring& name, const std::wstring& value)
{
    VSingleton<VCalcOptions>::Instance().GetOption(name).SetValue(value);
    VSingleton<VCalcOptions>::SetInitialized();
}

std::shared_ptr<VMvParameter> MakeFrame(int32_t number, double coord)
{
    auto f = std::make_shared<VMvParameter>();
    f->frameNumber = number;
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
    oversteps.push_back(&overstep);
}

}  // namespace chain_testing
