#include <algorithm>
#include <cmath>
#include <deque>

#include "baselib/log.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

template class VAprinfoFields<VAprinfoPkRecord, VAprinfoBasicRecord>;
template class VAprinfoFields<VAprinfoKmRecord, VAprinfoBasicRecord>;

// ------------------------------------------------------------------ picket

VPkInfo VAprinfoPkRecord::GetPkInfo(const VAprinfoKmRecord& kmRecord) const
{
    VPkInfo info;
    info.recSize = 52;
    info.km = km;
    info.pk = pk;
    info.len = len;
    info.wayRange.begin = kmRecord.GetRealCoord(base);
    info.wayRange.end = kmRecord.GetRealCoord(end);
    info.absBegin = base;
    info.absEnd = end;
    return info;
}

// -------------------------------------------------------------- kilometre

bool VAprinfoKmRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    if (!VAprinfoFields::LoadKeys(tree, prefix, index))
        return false;
    // The stored pickets serve readers of the tree; the record's own are
    // always derived from the kilometre. Those beyond the stored ones count
    // against the load's budget (keyedbudget.h), so that a damaged tree of
    // long kilometres cannot multiply its size.
    const size_t stored = pk.size();
    BuildPickets();
    if (pk.size() > stored)
        pk.resize(stored + static_cast<size_t>(record_io::TakeDerivedItems(pk.size() - stored)));
    return true;
}

void VAprinfoKmRecord::BuildPickets()
{
    const float L = std::fabs(len) + start_m;
    const float s = len > 0 ? 1.0f : -1.0f;
    // No kilometre is 100 km long, beyond 2^24 m a float no longer holds
    // whole metres, and a length that is no number never ends the picket
    // grid: such a kilometre comes only from damaged data and gets no pickets
    // rather than a run without end or a hundred thousand pickets.
    constexpr float kMaxLength = 100000.0f;
    constexpr float kMaxMetre = 16777216.0f;
    if (!std::isfinite(start_m) || !(std::fabs(len) <= kMaxLength) || !(L <= kMaxMetre)) {
        VLogStream(1) << L"Километр " << km << L": недопустимая длина " << len << L" или начальный метр "
                      << start_m << L", пикеты не построены";
        pk.clear();
        return;
    }
    std::deque<VAprinfoPkRecord> seq;
    for (int n = 1;; ++n) {
        const float b = 100.0f * static_cast<float>(n - 1) + 1.0f;
        const float e = b + 100.0f;
        if (start_m >= e)
            continue;
        if (b >= L)
            break;
        VAprinfoPkRecord p;
        p.km = km;
        p.pk = n;
        p.start_m = std::max(start_m, b);
        p.len = s * (std::min(L, e) - std::max(start_m, b));
        seq.push_back(p);
    }
    if (seq.size() > 1 && std::fabs(seq.front().len) <= 50.0f) {
        const float add = seq.front().len;
        seq.pop_front();
        seq.front().len += add;
    }
    if (seq.size() > 1 && std::fabs(seq.back().len) <= 50.0f) {
        const float add = seq.back().len;
        seq.pop_back();
        seq.back().len += add;
    }
    if (!(len > 0))
        std::reverse(seq.begin(), seq.end());
    double x = base;
    for (auto& p : seq) {
        p.base = x;
        p.end = x + std::fabs(p.len);
        x = p.end;
    }
    pk.assign(seq.begin(), seq.end());
}

double VAprinfoKmRecord::GetAbsCoord(float m, bool allowOutside) const
{
    if (!allowOutside) {
        if (m < start_m)
            return len < 0 ? end : base;
        if (m > start_m + std::fabs(len))
            return len < 0 ? base : end;
    }
    const double d = static_cast<double>(m - start_m);
    return len < 0 ? end - d : base + d;
}

VWayCoord VAprinfoKmRecord::GetRealCoord(double x) const
{
    VWayCoord wc{};
    wc.km = km;
    if (x < base)
        wc.m = len > 0 ? start_m : std::fabs(len) + start_m;
    else if (x > end)
        wc.m = len > 0 ? len + start_m : start_m;
    else if (len >= 0)
        wc.m = static_cast<float>((x - base) + start_m);
    else
        wc.m = static_cast<float>((end - x) + start_m);
    return wc;
}

bool VAprinfoKmRecord::IsRegular() const
{
    if (std::fabs(len) != 1000.0f || start_m != 0.0f || pk.size() != 10)
        return false;
    for (size_t i = 0; i < pk.size(); ++i) {
        if (len > 0) {
            if (pk[i].pk != static_cast<int32_t>(i) + 1 || pk[i].len != 100.0f)
                return false;
        } else {
            if (pk[i].pk != 10 - static_cast<int32_t>(i) || pk[i].len != -100.0f)
                return false;
        }
    }
    return true;
}

std::vector<VPkInfo> VAprinfoKmRecord::GetPkInfos() const
{
    std::vector<VPkInfo> result;
    for (const auto& p : pk)
        if (p.len != 0.0f)
            result.push_back(p.GetPkInfo(*this));
    return result;
}
