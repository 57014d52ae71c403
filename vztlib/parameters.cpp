/*
 * Implements the bit set of corrupt flags, the index searches over the coordinate and pulse
 * arrays, and the float parameter's queries. Queries "around" a frame or "over time" turn a base
 * length in metres into an index window with VAbsCoordData::FindIndex and hand it to the
 * index-range queries, which answer 0 whenever their bounds fail. Most ranges are inclusive [a, b]
 * and require a < b, but GetMax and GetMin take [a, b) and GetValidMax, GetValidMeanSingle and
 * GetCorruptCount accept a == b. Const queries fill the mutable caches of defined indices and of
 * the running sum, so changing the values needs ResetCaches afterwards.
 */
#include "vztlib/parameters.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/quantile.h"
#include "vztlib/datalog.h"

// ---------------------------------------------------------------- flags

void VParameterCorrupt::Reset(uint64_t count)
{
    // Rounds up to whole 32-bit words: 33 flags take 2 words, 0 flags take none; every bit starts
    // clear.
    words_.assign(static_cast<size_t>((count + 31) / 32), 0u);
    bits_ = count;
}

bool VParameterCorrupt::Get(uint64_t index) const
{
    // An empty set reads as "nothing corrupt" for any index, even one past the data, so parameters
    // without flags can still answer the corrupt-aware queries.
    if (bits_ == 0)
        return false;
    if (index >= bits_)
        throw std::out_of_range("VParameterCorrupt::Get");
    // Index 37 reads word 1, bit 5.
    return (words_[static_cast<size_t>(index / 32)] >> (index % 32)) & 1u;
}

void VParameterCorrupt::Set(uint64_t index, bool corrupt)
{
    // Unlike Get, an empty set gives no exemption: setting any index on it throws.
    if (index >= bits_)
        throw std::out_of_range("VParameterCorrupt::Set");
    uint32_t& w = words_[static_cast<size_t>(index / 32)];
    uint32_t bit = 1u << (index % 32);
    w = corrupt ? (w | bit) : (w & ~bit);
}

// ---------------------------------------------------------------- coordinate

uint64_t VAbsCoordData::FindIndex(double x, bool nearest) const
{
    const auto& v = data_;
    if (v.empty())
        return npos;
    const uint64_t last = v.size() - 1;
    // Only with nearest do coordinates at or beyond the ends clamp to index 0 or last; without it
    // such x fails the loop test at once and npos is returned. A NaN x fails every comparison and
    // also gives npos.
    if (nearest) {
        if (x <= v[0])
            return 0;
        if (x >= v[last])
            return last;
    }
    uint64_t lo = 0, hi = last, result = npos;
    // The loop runs only while x lies between v[lo] and v[hi]. When the range narrows to two
    // neighbours straddling x, the test fails and the last probe is returned. Example: v = {0, 10,
    // 20, 30}, x = 14: probe floor(3 * 14 / 30) = 1, v[1] < 14 so lo = 2, v[2] > 14 ends the loop,
    // result 1.
    while (lo <= hi && hi <= last && v[lo] <= x && x <= v[hi]) {
        if (x == v[lo])
            return lo;
        if (x == v[hi])
            return hi;
        // Positive for finite ends, because an end equal to x has already returned.
        double span = v[hi] - v[lo];
        double at = static_cast<double>(lo) + static_cast<double>(hi - lo) * ((x - v[lo]) / span);
        // An infinite end makes the interpolation meaningless (NaN or
        // infinite): the search halves the range instead.
        uint64_t probe = at >= static_cast<double>(lo) && at <= static_cast<double>(hi)
                             ? static_cast<uint64_t>(std::floor(at))
                             : lo + (hi - lo) / 2;
        probe = std::clamp(probe, lo, hi);  // guards against rounding
        result = probe;
        if (x > v[probe]) {
            lo = probe + 1;
        } else if (x < v[probe]) {
            // Stops rather than letting hi = probe - 1 wrap below zero.
            if (probe == 0)
                break;
            hi = probe - 1;
        } else {
            break;
        }
    }
    return result;
}

bool VAbsCoordData::Load(VBaseDataFile& file, int typeCode)
{
    // A second call does not reread the file or repeat the marking.
    if (IsLoaded())
        return true;
    if (!VTemplateParameter<double>::Load(file, typeCode))
        return false;
    // A coordinate that is not a finite number is ordered and searched with
    // the others: it is marked corrupt where it is read.
    uint64_t bad = 0;
    for (uint64_t i = 0; i < data_.size(); ++i) {
        if (!std::isfinite(data_[i])) {
            SetCorrupt(i, true);
            ++bad;
        }
    }
    if (bad != 0)
        WriteDataLog(1, L"Абсолютная координата: " + std::to_wstring(bad) + L" значений не число, помечены как сбойные");
    return true;
}

VIndexRange VAbsCoordData::GetIndexRange(double x, double base, bool nearest) const
{
    VIndexRange r;
    // The window is base metres centred at x: x = 100, base = 20 searches 90 and 110. Both ends
    // are marked valid whatever FindIndex returned.
    r.from = FindIndex(x - base / 2, nearest);
    r.fromValid = true;
    r.to = FindIndex(x + base / 2, nearest);
    r.toValid = true;
    return r;
}

double VAbsCoordData::GetMeanStep(uint64_t a, uint64_t b) const
{
    if (!(a < b && b < data_.size()))
        return 0;
    // Metres per frame: data {0, 10, 25}, a = 0, b = 2 gives 12.5.
    return (data_[b] - data_[a]) / static_cast<double>(b - a);
}

double VAbsCoordData::GetMeanStep() const
{
    if (data_.size() < 2)
        return 0;
    return (data_.back() - data_.front()) / static_cast<double>(data_.size() - 1);
}

bool VAbsCoordData::MapIndex(uint64_t& index, const VAbsCoordData& other) const
{
    // The index must exist in the other array, and its coordinate must lie within this array's
    // first and last values.
    if (index >= other.GetCount() || data_.empty())
        return false;
    double x = other.data_[index];
    if (x < data_.front() || x > data_.back())
        return false;
    index = FindIndex(x, true);
    return true;
}

// ---------------------------------------------------------------- pulse counter

uint64_t VDPPData::FindIndex(unsigned int value) const
{
    const auto& v = data_;
    if (v.empty())
        return npos;
    // The end values bound the search whichever way the count runs; a value outside them gives
    // npos.
    unsigned int lo = std::min(v.front(), v.back()), hi = std::max(v.front(), v.back());
    if (value < lo || value > hi)
        return npos;
    // Linear scans: ascending data gives the first element at or above the value, so {5, 7, 9}
    // with 6 gives 1. Descending data, or equal ends, gives the first element at or below it.
    if (v.front() < v.back()) {
        auto it = std::find_if(v.begin(), v.end(), [&](unsigned int e) { return e >= value; });
        return it == v.end() ? npos : static_cast<uint64_t>(it - v.begin());
    }
    auto it = std::find_if(v.begin(), v.end(), [&](unsigned int e) { return e <= value; });
    return it == v.end() ? npos : static_cast<uint64_t>(it - v.begin());
}

// ---------------------------------------------------------------- float parameter

void VParameter::ResetCaches()
{
    cachedSum_ = 0;
    // npos in both bounds means no cached window for GetMean.
    cachedLo_ = npos;
    cachedHi_ = npos;
    // notSearched forces the next query to scan again.
    firstDefined_ = notSearched;
    lastDefined_ = notSearched;
}

uint64_t VParameter::GetFirstDefinedIndex() const
{
    // Both npos and notSearched exceed any valid index, so a scan that found nothing is repeated
    // on every call.
    if (firstDefined_ < data_.size())
        return firstDefined_;
    firstDefined_ = npos;
    for (uint64_t i = 0; i < data_.size(); ++i) {
        if (data_[i] != 0) {
            firstDefined_ = i;
            break;
        }
    }
    return firstDefined_;
}

uint64_t VParameter::GetLastDefinedIndex() const
{
    if (lastDefined_ < data_.size())
        return lastDefined_;
    lastDefined_ = npos;
    for (uint64_t i = data_.size(); i-- > 0;) {
        if (data_[i] != 0) {
            lastDefined_ = i;
            break;
        }
    }
    return lastDefined_;
}

bool VParameter::IsDefinedIndex(uint64_t i) const
{
    if (i >= data_.size())
        return false;
    uint64_t first = GetFirstDefinedIndex(), last = GetLastDefinedIndex();
    // Defined means inside the span from the first to the last non-zero value, not non-zero
    // itself: with data {0, 3, 0, 4, 0} index 2 is defined.
    return first != npos && first <= i && i <= last;
}

double VParameter::GetMean(uint64_t a, uint64_t b) const
{
    if (!(a < b && b < data_.size()))
        return 0;
    uint64_t first = GetFirstDefinedIndex(), last = GetLastDefinedIndex();
    // The whole inclusive window must lie inside the defined span; otherwise, and for a
    // single-element window, the mean is 0.
    if (first == npos || a < first || b > last)
        return 0;
    const double n = static_cast<double>(b - a + 1);
    // With the cache off the cached window is neither read nor changed.
    if (!meanCacheOn_) {
        double sum = 0;
        for (uint64_t i = a; i <= b; ++i)
            sum += data_[i];
        return sum / n;
    }
    if (cachedLo_ == a && cachedHi_ == b)
        return cachedSum_ / n;
    // Reused only when the new window starts no earlier than the cached one, overlaps it and ends
    // no earlier. Example: cached [10, 20], request [12, 25] subtracts elements 10 and 11 and adds
    // 21 to 25, updating the cache in place.
    if (cachedLo_ != npos && cachedLo_ <= a && a < cachedHi_ && cachedHi_ <= b) {
        // The window moved forward or grew at its end: two values a step.
        for (; cachedLo_ < a; ++cachedLo_)
            cachedSum_ -= data_[cachedLo_];
        for (; cachedHi_ < b;)
            cachedSum_ += data_[++cachedHi_];
        return cachedSum_ / n;
    }
    double sum = 0;
    for (uint64_t i = a; i <= b; ++i)
        sum += data_[i];
    cachedSum_ = sum;
    cachedLo_ = a;
    cachedHi_ = b;
    return sum / n;
}

double VParameter::GetMeanOfDefined() const
{
    if (data_.empty())
        return 0;
    // With no non-zero value, or exactly one, first and last give no window with a < b, so the
    // answer is 0.
    return GetMean(GetFirstDefinedIndex(), GetLastDefinedIndex());
}

double VParameter::GetMeanAround(uint64_t i, double base, const VAbsCoordData& coord) const
{
    if (i >= coord.GetCount())
        return 0;
    double x = coord.GetItem(i);
    // Without nearest, a window reaching past either coordinate end gives npos, and GetMean then
    // answers 0.
    return GetMean(coord.FindIndex(x - base / 2, false), coord.FindIndex(x + base / 2, false));
}

double VParameter::GetMeanOverTime(uint64_t i, double seconds, const VAbsCoordData& coord, const VParameter& speed) const
{
    if (i >= speed.GetCount())
        return 0;
    // km/h times seconds times 1000 / 3600 is metres: 72 km/h over 2 s gives a 40 m window, 20 m
    // each side.
    double base = std::fabs(speed.GetItem(i) * seconds * 1000.0 / 3600.0);
    return GetMeanAround(i, base, coord);
}

double VParameter::GetValidMean(uint64_t a, uint64_t b) const
{
    if (!(a < b && b < data_.size()))
        return 0;
    double sum = 0;
    uint64_t n = 0;
    for (uint64_t i = a; i <= b; ++i) {
        if (!GetCorrupt(i)) {
            sum += data_[i];
            ++n;
        }
    }
    // All values corrupt gives 0.
    return n ? sum / static_cast<double>(n) : 0;
}

float VParameter::GetValidMeanSingle(uint64_t a, uint64_t b) const
{
    // a == b is allowed here and gives that one value if it is not corrupt; the sum is kept in
    // single precision.
    if (a > b)
        return 0;
    float sum = 0;
    uint64_t n = 0;
    for (uint64_t i = a; i <= b; ++i) {
        const float v = GetItem(i);  // past the array: std::out_of_range
        if (!GetCorrupt(i)) {
            sum += v;
            ++n;
        }
    }
    return n ? sum / static_cast<float>(n) : 0.0f;
}

double VParameter::GetValidMax(uint64_t a, uint64_t b) const
{
    if (a > b || b >= data_.size())
        return 0;
    double best = -3.4028235e38;
    bool any = false;
    for (uint64_t i = a; i <= b; ++i) {
        if (!GetCorrupt(i) && data_[i] > best) {
            best = data_[i];
            any = true;
        }
    }
    // 0 when no non-corrupt value replaced the starting value.
    return any ? best : 0;
}

double VParameter::GetRmsDeviation(uint64_t a, uint64_t b, double x) const
{
    if (!(a < b && b < data_.size()))
        return 0;
    double sum = 0;
    uint64_t n = 0;
    for (uint64_t i = a; i <= b; ++i) {
        if (!GetCorrupt(i)) {
            double d = data_[i] - x;
            sum += d * d;
            ++n;
        }
    }
    // Root mean square of the differences from x over non-corrupt values: {1, 3} with x = 2 gives
    // 1.
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

double VParameter::GetMax(uint64_t a, uint64_t b) const
{
    // b may equal the count because b itself is excluded; corrupt flags are not consulted. a = 2,
    // b = 3 looks at element 2 only.
    if (data_.empty() || !(a < b && b <= data_.size()))
        return 0;
    float best = data_[a];
    for (uint64_t i = a + 1; i < b; ++i)
        if (data_[i] > best)
            best = data_[i];
    return best;
}

double VParameter::GetMin(uint64_t a, uint64_t b) const
{
    if (data_.empty() || !(a < b && b <= data_.size()))
        return 0;
    float best = data_[a];
    for (uint64_t i = a + 1; i < b; ++i)
        if (data_[i] < best)
            best = data_[i];
    return best;
}

double VParameter::GetRange(uint64_t a, uint64_t b) const
{
    // Stricter than GetMax: b must be a valid index, yet it is still left out of the range by
    // GetMax and GetMin.
    if (!(a < data_.size() && b < data_.size()))
        return 0;
    return GetMax(a, b) - GetMin(a, b);
}

double VParameter::GetMaxAround(uint64_t i, double base, const VAbsCoordData& coord) const
{
    if (i >= coord.GetCount())
        return 0;
    double x = coord.GetItem(i);
    // With nearest, windows past the ends clamp to them; the upper index found is excluded by
    // GetMax.
    return GetMax(coord.FindIndex(x - base / 2, true), coord.FindIndex(x + base / 2, true));
}

double VParameter::GetRangeOverTime(uint64_t i, double seconds, const VAbsCoordData& coord, const VParameter& speed) const
{
    if (i >= speed.GetCount() || i >= coord.GetCount())
        return 0;
    // h is already half the window, so each side spans h metres.
    double h = std::fabs(speed.GetItem(i) * seconds * 1000.0 / 3600.0) / 2;
    double x = coord.GetItem(i);
    return GetRange(coord.FindIndex(x - h, false), coord.FindIndex(x + h, false));
}

double VParameter::GetDifference(uint64_t a, uint64_t b) const
{
    if (!(a < data_.size() && b < data_.size()))
        return 0;
    // Both values are widened before subtracting, so the difference is taken in double precision.
    return static_cast<double>(data_[b]) - static_cast<double>(data_[a]);
}

int VParameter::GetSign() const
{
    if (!loaded_ || data_.empty())
        return 0;
    // Samples about ten evenly spaced elements: 25 elements give step 2 and indices 0, 2, …, 24;
    // fewer than ten elements are all summed.
    uint64_t step = std::max<uint64_t>(data_.size() / 10, 1);
    double sum = 0;
    for (uint64_t i = 0; i < data_.size(); i += step)
        sum += data_[i];
    return sum > 0 ? 1 : (sum < 0 ? -1 : 0);
}

uint64_t VParameter::GetCorruptCount(uint64_t a, uint64_t b) const
{
    if (!(a < data_.size() && b < data_.size() && a <= b))
        return 0;
    uint64_t n = 0;
    for (uint64_t i = a; i <= b; ++i)
        n += GetCorrupt(i) ? 1 : 0;
    return n;
}

uint64_t VParameter::GetCorruptCountAround(uint64_t i, double base, const VAbsCoordData& coord) const
{
    if (i >= coord.GetCount())
        return 0;
    double x = coord.GetItem(i);
    uint64_t from = coord.FindIndex(x - base / 2, true), to = coord.FindIndex(x + base / 2, true);
    if (!(from < data_.size() && to < data_.size() && from <= to))
        return 0;
    return GetCorruptCount(from, to);
}

uint64_t VParameter::GetCountIf(uint64_t a, uint64_t b, const VIndexPredicate& accept) const
{
    // A window of one element counts nothing.
    if (!loaded_ || !(a < b && b < data_.size()))
        return 0;
    uint64_t n = 0;
    for (uint64_t i = a; i <= b; ++i)
        n += accept(i) ? 1 : 0;
    return n;
}

double VParameter::GetPercentIf(uint64_t a, uint64_t b, const VIndexPredicate& accept) const
{
    if (b < a)
        return 0;
    // Divides by the inclusive length: a = 0, b = 9 with 3 accepted gives 30. For a == b the count
    // is 0, so the answer is 0.
    return 100.0 * static_cast<double>(GetCountIf(a, b, accept)) / static_cast<double>(b - a + 1);
}

double VParameter::GetCorruptPercent(uint64_t a, uint64_t b) const
{
    return GetPercentIf(a, b, [this](uint64_t i) { return GetCorrupt(i); });
}

double VParameter::GetMaxIf(uint64_t a, uint64_t b, const VIndexPredicate& accept) const
{
    if (!loaded_ || !(a < b && b < data_.size()))
        return 0;
    bool any = false;
    float best = 0;
    for (uint64_t i = a; i <= b; ++i) {
        // The first accepted value starts the maximum whatever its sign; corrupt values count
        // unless the predicate rejects them. No accepted value gives 0.
        if (accept(i) && (!any || data_[i] > best)) {
            best = data_[i];
            any = true;
        }
    }
    return best;
}

double VParameter::GetMinIf(uint64_t a, uint64_t b, const VIndexPredicate& accept) const
{
    if (!loaded_ || !(a < b && b < data_.size()))
        return 0;
    bool any = false;
    float best = 0;
    for (uint64_t i = a; i <= b; ++i) {
        if (accept(i) && (!any || data_[i] < best)) {
            best = data_[i];
            any = true;
        }
    }
    return best;
}

double VParameter::GetMeanIf(uint64_t a, uint64_t b, const VIndexPredicate& accept) const
{
    if (!loaded_ || !(a < b && b < data_.size()))
        return 0;
    double sum = 0;
    uint64_t n = 0;
    for (uint64_t i = a; i <= b; ++i) {
        if (accept(i)) {
            sum += data_[i];
            ++n;
        }
    }
    return n ? sum / static_cast<double>(n) : 0;
}

double VParameter::GetPercentInRangeIf(uint64_t a, uint64_t b, const VParameterValueRange& range,
                                       const VIndexPredicate& accept) const
{
    if (!loaded_ || !(a < b && b < data_.size()))
        return 0;
    uint64_t considered = 0, inside = 0;
    for (uint64_t i = a; i <= b; ++i) {
        // Corrupt values are skipped before the predicate is called and do not enter the
        // denominator.
        if (GetCorrupt(i) || !accept(i))
            continue;
        ++considered;
        double v = data_[i];
        // With lowerIncluded false and upper 10 included, 0 is outside and 10 inside.
        bool aboveLower = range.lowerIncluded ? v >= range.lower : v > range.lower;
        bool belowUpper = range.upperIncluded ? v <= range.upper : v < range.upper;
        if (aboveLower && belowUpper)
            ++inside;
    }
    return considered ? 100.0 * static_cast<double>(inside) / static_cast<double>(considered) : 0;
}

VParameterStatistics VParameter::GetStatistics(uint64_t a, uint64_t b, const VIndexPredicate& accept) const
{
    VParameterStatistics s;
    if (!loaded_ || !(a < b && b < data_.size()))
        return s;
    VQuantileEstimator median;
    double sum = 0, variance = 0;
    double lo = std::numeric_limits<double>::max(), hi = -std::numeric_limits<double>::max();
    uint64_t n = 0;
    for (uint64_t i = a; i <= b; ++i) {
        if (!accept(i))
            continue;
        double v = data_[i];
        ++n;
        sum += v;
        median.Add(v);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (n > 1) {
            double m = sum / static_cast<double>(n);
            double dn = static_cast<double>(n);
            // The recurrence keeps the variance divided by n (not n - 1), updated with the new
            // mean m. Values 0, 2, 4 give 1 after two values and 8/3 after three; a single value
            // leaves 0.
            variance = variance * (dn - 1) / dn + (v - m) * (v - m) / (dn - 1);
        }
    }
    // With no accepted value every field keeps its zero default.
    if (n == 0)
        return s;
    s.count = n;
    s.mean = sum / static_cast<double>(n);
    s.median = median.GetEstimate();
    s.max = hi;
    s.min = lo;
    s.variance = variance;
    return s;
}

bool VParameter::CalcTimeFromSpeed(const VParameter& speed, const VAbsCoordData& coord)
{
    // An already computed or loaded time array is kept as it is.
    if (loaded_)
        return true;
    if (!speed.IsLoaded() || !coord.IsLoaded() || speed.GetCount() != coord.GetCount()) {
        status_ = VDataStatusText::ParameterNotLoaded;
        loaded_ = false;
        return false;
    }
    const uint64_t n = coord.GetCount();
    // Zero-filled, with clear corrupt flags; frame 0 is time 0.
    Create(n, 0, 0.0f);
    for (uint64_t i = 1; i < n; ++i) {
        // Mean of the two neighbouring speeds in m/s: 36 and 36 km/h give 10 m/s, so 5 m between
        // the frames adds 0.5 s.
        double metresPerSecond = std::fabs(static_cast<double>(speed.GetItem(i - 1)) + speed.GetItem(i)) * 0.5 * 1000.0 / 3600.0;
        double distance = std::fabs(coord.GetItem(i) - coord.GetItem(i - 1));
        double step = metresPerSecond > 0 ? distance / metresPerSecond : 0.0;
        // An infinite or NaN step, for example from an infinite coordinate, adds nothing.
        if (!std::isfinite(step))
            step = 0.0;
        // The sum runs in double precision from the stored float and is rounded back to float.
        data_[i] = static_cast<float>(data_[i - 1] + step);
    }
    status_ = VDataStatusText::Ok;
    loaded_ = true;
    return true;
}

double CalcSecondDifference(const VParameter& p, uint64_t i, double base, const VAbsCoordData& coord)
{
    // A zero base is refused because the result divides by base squared.
    if (i >= coord.GetCount() || i >= p.GetCount() || base == 0)
        return 0;
    double x = coord.GetItem(i);
    // Searches a full base on each side, not half; without nearest, ends beyond the data give npos
    // and fail the check below.
    uint64_t j = coord.FindIndex(x - base, false), k = coord.FindIndex(x + base, false);
    if (!(j < k && p.IsDefinedIndex(j) && p.IsDefinedIndex(k)))
        return 0;
    // Divides by base squared, not by the actual distances: values 1, 4, 9 with base 1 give 2.
    return (static_cast<double>(p.GetItem(j)) - 2.0 * p.GetItem(i) + p.GetItem(k)) / (base * base);
}

double CalcSlope(const VParameter& p, uint64_t i, double base, const VAbsCoordData& coord)
{
    if (i >= coord.GetCount())
        return 0;
    double x = coord.GetItem(i);
    // Half a base on each side; the slope uses the actual coordinate distance, so p 1 and 3 at 90
    // m and 110 m give 0.1 per metre.
    uint64_t j = coord.FindIndex(x - base / 2, false), k = coord.FindIndex(x + base / 2, false);
    if (!(j < k && k < p.GetCount() && k < coord.GetCount()))
        return 0;
    double dx = coord.GetItem(k) - coord.GetItem(j);
    if (dx == 0)
        return 0;
    return (static_cast<double>(p.GetItem(k)) - p.GetItem(j)) / dx;
}

double CalcDeviationFromMean(const VParameter& p, uint64_t i, double base, const VAbsCoordData& coord)
{
    if (i >= p.GetCount())
        return 0;
    double m = p.GetMeanAround(i, base, coord);
    // A mean of 0, which also stands for a window outside the data or the defined span, gives 0.
    return m != 0 ? p.GetItem(i) - m : 0;
}
