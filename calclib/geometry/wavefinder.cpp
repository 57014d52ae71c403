#include "calclib/geometry/wavefinder.h"

#include <cmath>

#include "baselib/processing.h"
#include "calclib/geometry/stagerecords.h"

namespace {

// The lesser and the greater of two values, a NaN giving way to a number.
double Least(double a, double b)
{
    return b < a || std::isnan(a) ? b : a;
}

double Greatest(double a, double b)
{
    return b > a || std::isnan(a) ? b : a;
}

}  // namespace

VFindWave::~VFindWave()
{
    if (first_ != held_.size())
        WriteInputNotEmpty(L"VFindWave");
    if (!output_.empty())
        WriteOutputNotEmpty(L"VFindWave");
}

void VFindWave::Put(const VExtremumPtr& extremum)
{
    held_.push_back(extremum);
    PairNewest();
    const double newest = held_.back()->GetCoord();
    while (first_ < held_.size() && std::fabs(held_[first_]->GetCoord() - newest) > maxLength_)
        held_[first_++].reset();
    DropTakenFront(held_, first_, 32);
}

void VFindWave::Finish()
{
    held_.clear();
    first_ = 0;
}

void VFindWave::PairNewest()
{
    const VExtremum& e = *held_.back();
    const double ev = e.GetValue();
    // Least and greatest value of the held extrema after the partner, up to
    // and including the newest, gathered while walking back.
    double low = ev;
    double high = ev;
    for (std::size_t i = held_.size(); i-- > first_;) {
        const VExtremum& k = *held_[i];
        const double kv = k.GetValue();
        // Opposite kinds, K beyond E in the direction of K's kind: a maximum
        // above the minimum E or a minimum below the maximum E.
        const bool ordered = k.GetKind() == -e.GetKind() && (kv - ev) * k.GetKind() > 0;
        const bool withheld = ordered && std::fabs(k.GetCoord() - e.GetCoord()) <= maxLength_ &&
                              std::fabs(kv - ev) >= minAmplitude_ && (flags_ & 1u) != 0 &&
                              (low < Least(kv, ev) || high > Greatest(kv, ev));
        if (!withheld)
            output_.push_back(MakeWave(k, e));
        low = Least(low, kv);
        high = Greatest(high, kv);
    }
}
