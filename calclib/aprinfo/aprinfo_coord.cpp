// Conversion between absolute coordinates (metres along the way) and railway
// coordinates (kilometre and metre), built on the kilometre list.

#include <algorithm>
#include <cmath>
#include <limits>

#include "calclib/aprinfo/aprinfo.h"

namespace {

constexpr size_t kNotFound = static_cast<size_t>(-1);
constexpr double kOutsideKmLength = 1000.0;

// A kilometre number computed in 64 bits, held in the 32 bits of VWayCoord.
int32_t SaturateKm(double km)
{
    if (!(km > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (!(km < std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(km);
}

int32_t SaturateKm(int64_t km)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(km, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A metre held as float; a distance beyond the float range is held at its end.
float ToMetre(double m)
{
    return static_cast<float>(std::clamp<double>(m, -std::numeric_limits<float>::max(),
                                                 std::numeric_limits<float>::max()));
}

// Count of whole kilometre steps, kept where a 64-bit number holds it.
double ClampSteps(double steps)
{
    return std::clamp(steps, 0.0, 1e15);
}

}  // namespace

// ------------------------------------------------------------ kilometre list

int VAprinfo::GetKmDirection() const
{
    const auto& r = kmList.records;
    if (r.empty())
        return 0;
    const int32_t first = r.front().km;
    const int32_t last = r.back().km;
    if (last > first)
        return 1;
    if (last < first)
        return -1;
    if (first >= 0)
        return r.front().len > 0 ? 1 : -1;
    return r.front().len < 0 ? 1 : -1;
}

size_t VAprinfo::FindKmIndex(int km) const
{
    const auto& r = kmList.records;
    const int d = GetKmDirection();
    if (d == 0)
        return kNotFound;
    // Numbers run in the list's direction: search by number × direction, so a
    // way whose numbers fall along it is searched as well as one where they rise.
    const int64_t key = static_cast<int64_t>(d) * km;
    auto below = [d](const VAprinfoKmRecord& rec, int64_t k) { return static_cast<int64_t>(d) * rec.km < k; };
    size_t i = static_cast<size_t>(std::lower_bound(r.begin(), r.end(), key, below) - r.begin());
    for (; i < r.size() && static_cast<int64_t>(d) * r[i].km <= key; ++i)
        if (r[i].km == km)
            return i;
    // A list whose numbers are not in order: look at every record.
    for (i = 0; i < r.size(); ++i)
        if (r[i].km == km)
            return i;
    return kNotFound;
}

bool VAprinfo::HasKm(int km) const
{
    const int d = GetKmDirection();
    if (d == 0)
        return false;
    const int64_t n = static_cast<int64_t>(d) * km;
    return static_cast<int64_t>(d) * kmList.records.front().km <= n &&
           n <= static_cast<int64_t>(d) * kmList.records.back().km;
}

size_t VAprinfo::FindKmRecordIndex(double x) const
{
    const auto& r = kmList.records;
    // First record whose end is not below x, then forward while records begin
    // at or before x: at a shared boundary the later kilometre holds x.
    size_t lo = 0, hi = r.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (r[mid].end < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (; lo < r.size() && r[lo].base <= x; ++lo)
        if (x < r[lo].end)
            return lo;
    return kNotFound;
}

VAprinfoKmRecord VAprinfo::MakeOutsideKm(double base, int64_t km, int direction) const
{
    VAprinfoKmRecord rec;
    rec.base = base;
    rec.end = base + kOutsideKmLength;
    rec.km = SaturateKm(km);
    // The metres of a kilometre beyond the list start at its end facing
    // kilometre 0.
    rec.len = static_cast<int64_t>(rec.km) * direction < 0 ? -1000.0f : 1000.0f;
    rec.start_m = 0.0f;
    return rec;
}

// ------------------------------------------------- absolute to railway

VWayCoord VAprinfo::GetRealCoord(double x, VAprinfoKmRecord* record) const
{
    if (!std::isfinite(x)) {
        // No position at all: a fixed answer.
        if (record)
            *record = VAprinfoKmRecord();
        return VWayCoord(0, 0.0f);
    }

    const auto& r = kmList.records;
    const size_t index = FindKmRecordIndex(x);
    if (index != kNotFound) {
        if (record)
            *record = r[index];
        return r[index].GetRealCoord(x);
    }

    if (r.empty()) {
        const int32_t km = SaturateKm(std::trunc(x / 1000.0));
        if (record)
            *record = VAprinfoKmRecord();
        return VWayCoord(km, ToMetre(x - static_cast<double>(km) * 1000.0));
    }

    const int d = GetKmDirection();
    VAprinfoKmRecord window;
    // Kilometres above an upper bound, numbered on from the last record.
    auto above = [&](double upper) {
        double k = ClampSteps(std::floor((x - upper) / kOutsideKmLength));
        double begin = upper + k * kOutsideKmLength;
        if (x < begin && k > 0)
            begin = upper + --k * kOutsideKmLength;
        else if (x >= begin + kOutsideKmLength)
            begin = upper + ++k * kOutsideKmLength;
        return MakeOutsideKm(begin, r.back().km + d * (static_cast<int64_t>(k) + 1), d);
    };
    // Kilometres below a lower bound, numbered back from the first record.
    auto below = [&](double lower) {
        double k = ClampSteps(std::ceil((lower - x) / kOutsideKmLength) - 1.0);
        double begin = lower - (k + 1.0) * kOutsideKmLength;
        if (x >= begin + kOutsideKmLength && k > 0)
            begin = lower - (--k + 1.0) * kOutsideKmLength;
        else if (x < begin)
            begin = lower - (++k + 1.0) * kOutsideKmLength;
        return MakeOutsideKm(begin, r.front().km - d * (static_cast<int64_t>(k) + 1), d);
    };

    if (x >= absCoordEnd) {
        window = above(absCoordEnd);
    } else if (x < absCoordBase) {
        window = below(absCoordBase);
    } else {
        // Inside the section but in no kilometre: the section reaches beyond
        // the list, or the list has a gap. Beyond the list the first and last
        // kilometres run on to the section's bounds, so that the railway
        // coordinate keeps its order and names one place only; the kilometres
        // numbered on from them start at the bounds.
        size_t next = 0;
        while (next < r.size() && r[next].end <= x)
            ++next;
        if (next == r.size() || next == 0) {
            const VAprinfoKmRecord& edge = next == 0 ? r.front() : r.back();
            if (record)
                *record = edge;
            return VWayCoord(edge.km, ToMetre(edge.len >= 0 ? (x - edge.base) + edge.start_m
                                                            : (edge.end - x) + edge.start_m));
        } else {
            // The kilometre whose metres run into the gap counts on across
            // it; where both run away from it, the one before holds its end.
            const VAprinfoKmRecord& before = r[next - 1];
            const VAprinfoKmRecord& after = r[next];
            if (before.len >= 0) {
                if (record)
                    *record = before;
                return VWayCoord(before.km, ToMetre((x - before.base) + before.start_m));
            }
            if (after.len < 0) {
                if (record)
                    *record = after;
                return VWayCoord(after.km, ToMetre((after.end - x) + after.start_m));
            }
            if (record)
                *record = before;
            return before.GetRealCoord(x);
        }
    }
    if (record)
        *record = window;
    return window.GetRealCoord(x);
}

// ------------------------------------------------- railway to absolute

const VAprinfoKmRecord& VAprinfo::KmByNumber(int km, VAprinfoKmRecord& temp) const
{
    const auto& r = kmList.records;
    const size_t index = FindKmIndex(km);
    if (index != kNotFound)
        return r[index];

    temp = VAprinfoKmRecord();
    temp.km = km;
    temp.start_m = 0.0f;
    if (r.empty()) {
        temp.base = static_cast<double>(static_cast<float>(km) * 1000.0f);
        temp.end = temp.base + kOutsideKmLength;
        temp.len = 1000.0f;
        return temp;
    }
    const int d = GetKmDirection();
    const int64_t afterLast = static_cast<int64_t>(d) * (static_cast<int64_t>(km) - r.back().km);
    const int64_t beforeFirst = static_cast<int64_t>(d) * (static_cast<int64_t>(r.front().km) - km);
    if (afterLast > 0) {
        temp = MakeOutsideKm(r.back().end + static_cast<double>(afterLast - 1) * kOutsideKmLength, km, d);
    } else if (beforeFirst > 0) {
        temp = MakeOutsideKm(r.front().base - static_cast<double>(beforeFirst) * kOutsideKmLength, km, d);
    } else {
        // A number within the list's span that the list lacks: it takes no
        // length, at the junction where its neighbours meet.
        size_t i = 0;
        while (i < r.size() && static_cast<int64_t>(d) * r[i].km < static_cast<int64_t>(d) * km)
            ++i;
        temp.base = i < r.size() ? r[i].base : r.back().end;
        temp.end = temp.base;
        temp.len = 0.0f;
    }
    return temp;
}

VAprinfoKmRecord VAprinfo::GetKm(int km) const
{
    VAprinfoKmRecord temp;
    return KmByNumber(km, temp);
}

double VAprinfo::GetAbsCoord(const VWayCoord& wc, bool allowOutside) const
{
    VAprinfoKmRecord temp;
    return KmByNumber(wc.km, temp).GetAbsCoord(wc.m, allowOutside);
}

float VAprinfo::GetKmLength(int km) const
{
    if (!HasKm(km))
        return static_cast<float>(GetKmDirection()) * 1000.0f;
    // A number between the list's ends that the list lacks breaks the
    // kilometre list: refused by the element access rather than guessed.
    return kmList.At(FindKmIndex(km)).len;
}

double VAprinfo::GetDefaultKmLength() const
{
    return defaultKmLength;
}

bool VAprinfo::IsFirstKm(int km) const
{
    return !kmList.records.empty() && FindKmIndex(km) == 0;
}

bool VAprinfo::IsLastKm(int km) const
{
    if (kmList.records.empty())
        return false;
    const size_t index = FindKmIndex(km);
    return index != kNotFound && index + 1 == kmList.records.size();
}

// ----------------------------------------------------------------- pickets

VPkInfo VAprinfo::GetPk(double x) const
{
    const size_t index = FindKmRecordIndex(x);
    if (index != kNotFound) {
        const VAprinfoKmRecord& km = kmList.records[index];
        for (const auto& p : km.pk)
            if (p.base <= x && x < p.end)
                return p.GetPkInfo(km);
    }
    // Beyond the list kilometres have no pickets.
    return VPkInfo{};
}

std::vector<VPkInfo> VAprinfo::GetKmPkInfos(int km) const
{
    VAprinfoKmRecord temp;
    return KmByNumber(km, temp).GetPkInfos();
}

std::vector<VPkInfo> VAprinfo::GetPkInfos(double a, double b, bool clip) const
{
    std::vector<VPkInfo> result;
    const auto& r = kmList.records;
    const int d = GetKmDirection();
    if (d == 0)
        return result;  // no kilometre has pickets
    int64_t ka = GetRealCoord(a).km;
    int64_t kb = GetRealCoord(b).km;
    // The kilometres from ka to kb in the list's direction. Only kilometres of
    // the list have pickets, so the list's records are walked in order rather
    // than every number between the two.
    if (d * (kb - ka) < 0)
        std::swap(ka, kb);
    for (const VAprinfoKmRecord& km : r) {
        const int64_t k = d * static_cast<int64_t>(km.km);
        if (k < d * ka || k > d * kb)
            continue;
        for (auto& info : km.GetPkInfos())
            if (info.absBegin < b && info.absEnd > a)
                result.push_back(info);
    }
    if (clip && !result.empty()) {
        VPkInfo& head = result.front();
        if (a > GetAbsCoord(head.wayRange.begin, false)) {
            head.absBegin = a;
            head.wayRange.begin = GetRealCoord(a);
        }
        VPkInfo& tail = result.back();
        if (b < GetAbsCoord(tail.wayRange.end, false)) {
            tail.absEnd = b;
            tail.wayRange.end = GetRealCoord(b);
        }
    }
    return result;
}

// ------------------------------------------------------- ranges and texts

VWayRange VAprinfo::GetWayRange(double begin, double end, VAprinfoKmRecord* record) const
{
    VWayRange range;
    range.recSize = 20;
    // The end first, so that the record ends up with the begin's kilometre.
    range.end = GetRealCoord(end, record);
    range.begin = GetRealCoord(begin, record);
    return range;
}

std::wstring VAprinfo::GetSectionRangeText() const
{
    return FormatWayCoord(GetRealCoord(absCoordBase)) + L" - " + FormatWayCoord(GetRealCoord(absCoordEnd));
}

std::vector<VAprinfoKmRecord> VAprinfo::SelectKms(double begin, double end, int clip) const
{
    return kmList.Select(begin, end, HasPositiveLength, clip != 0);
}

std::vector<VAprinfoKmRecord> VAprinfo::GetSectionKms() const
{
    return kmList.Select(absCoordBase, absCoordEnd, HasPositiveLength, false);
}
