#include "calclib/geometry/wavefinder.h"

#include <cmath>

#include "calclib/geometry/stagerecords.h"

VFindWave::~VFindWave()
{
    if (!held_.empty())
        WriteInputNotEmpty(L"VFindWave");
    if (!output_.empty())
        WriteOutputNotEmpty(L"VFindWave");
}

void VFindWave::Put(const VExtremumPtr& extremum)
{
    held_.push_back(extremum);
    PairNewest();
    while (std::fabs(held_.front()->GetCoord() - held_.back()->GetCoord()) > maxLength_)
        held_.pop_front();
}

void VFindWave::Finish()
{
    held_.clear();
}

void VFindWave::PairNewest()
{
    const VExtremum& e = *held_.back();
    const double ev = e.GetValue();
    // Least and greatest value of the held extrema after the partner, up to
    // and including the newest, gathered while walking back.
    double low = ev;
    double high = ev;
    for (std::size_t i = held_.size(); i-- > 0;) {
        const VExtremum& k = *held_[i];
        const double kv = k.GetValue();
        // Opposite kinds, K beyond E in the direction of K's kind: a maximum
        // above the minimum E or a minimum below the maximum E.
        const bool ordered = k.GetKind() == -e.GetKind() && (kv - ev) * k.GetKind() > 0;
        const bool withheld = ordered && std::fabs(k.GetCoord() - e.GetCoord()) <= maxLength_ &&
                              std::fabs(kv - ev) >= minAmplitude_ && (flags_ & 1u) != 0 &&
                              (low < std::fmin(kv, ev) || high > std::fmax(kv, ev));
        if (!withheld)
            output_.push_back(MakeWave(k, e));
        low = std::fmin(low, kv);
        high = std::fmax(high, kv);
    }
}
