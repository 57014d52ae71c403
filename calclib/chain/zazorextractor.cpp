#include "calclib/chain/zazorextractor.h"

#include "baselib/singleton.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/situation/situation.h"

void VMvZazorExtractor::Put(const std::shared_ptr<VMvParameter>& frame)
{
    const VMvParameter& f = *frame;
    // Written so that a NaN fails both.
    const bool left = f.zazorLeft.value >= 0.0f;
    const bool right = f.zazorRight.value >= 0.0f;
    if (!left && !right)
        return;

    const VSituation& situation = VSingleton<VSituation>::CheckInitialized();
    const bool useDppPpr = UseDppPpr();
    auto add = [&](int32_t side, float gap) {
        VZazorRecord r;
        r.side = side;
        r.gap = gap;
        r.coordinate = f.correctedAbsCoord;
        r.counter = useDppPpr ? static_cast<uint32_t>(f.pprDpp.value) : f.dpp;
        r.wayCoord = situation.GetRealCoord(f.correctedAbsCoord);
        r.direction = situation.GetMoveDirection();
        r.orientation = situation.GetCarOrientation();
        records_.push_back(r);
    };
    if (left)
        add(-1, f.zazorLeft.value);
    if (right)
        add(1, f.zazorRight.value);
}

std::deque<VZazorRecord> VMvZazorExtractor::TakeRecords()
{
    std::deque<VZazorRecord> taken;
    taken.swap(records_);
    return taken;
}

bool VMvZazorExtractor::UseDppPpr()
{
    const uint64_t generation = VSingleton<VCalcOptions>::Generation();
    if (generation != optionsGeneration_) {
        useDppPpr_ = VSingleton<VCalcOptions>::Snapshot()->GetOptionByHash(HashName(L"USE_DPP_PPR")).IsYes();
        optionsGeneration_ = generation;
    }
    return useDppPpr_;
}
