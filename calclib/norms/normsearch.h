#pragma once

// The norm tables: for each graded track parameter, the band of values that
// makes a deviation of a degree (1 to 4, 4 the most severe) at a place's
// permitted speeds, the speed a value limits traffic to, and the bases and
// limits that depend on speed. Tables are constant data in one place each,
// built at compile time, read without locks from any thread; look-ups
// allocate nothing and return references into them.
//
// Errors: a missing norm is no error. A band look-up gives EmptyNormInterval
// (which holds no value), a value look-up its fixed default.
//
// Two tables per parameter: one for "ЦП-617" and one for every other
// instruction. The choice is made on every call from the decoding modes the
// caller passes (a ride passes its own snapshot); no look-up reads the
// process-wide set.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/norms/speedinterval.h"

// (0, 0), both ends open: the answer of every band look-up that finds no row.
extern const VInterval EmptyNormInterval;

// The values v for which IsNearlyEqual(v, x) holds, for one x: from the
// double below x to the double above it, both included; none when x is NaN.
// Made once per look-up, it spares the scan two library calls per row.
class VNearlyEqualTo {
public:
    explicit VNearlyEqualTo(double x);
    bool operator()(double v) const { return low_ <= v && v <= high_; }

private:
    double low_;
    double high_;
};

// The start row of the common search over rows sorted by Speeds.Lower,
// descending: the first row whose Speeds.Lower is not greater
// (VSpeed::operator>) than s, found by halving; rows.size() when there is
// none (every lower end is greater than a speed that is not set). The
// halving, and the start rows worked out from it (VDegreeIndex), are sound
// only on a table whose rows all have Speeds.Lower set, each no greater than
// the one before: each table searched with FindNormRow checks that of every
// row at compile time (IsSortedBySpeedsLowerDescending); the tables that are
// not in that order are scanned from their first row instead.
template <class Row>
constexpr std::size_t FindNormStartRow(std::span<const Row> rows, const VSpeed& s)
{
    std::size_t p = 0;
    std::size_t n = rows.size();
    while (n > 0) {
        const std::size_t h = n / 2;
        if (rows[p + h].Speeds.Lower > s) {
            p += h + 1;
            n -= h + 1;
        } else {
            n = h;
        }
    }
    return p;
}

// The speeds up to which the start rows of a table are worked out ahead.
inline constexpr std::size_t kNormStartRowSpeeds = 400;

// The rows of each degree of a table, in stored order, so that a scan for
// one degree visits its own rows only. Built at compile time beside the
// table; a row of a degree outside 1 to 4 stops the build. It also holds
// what the per-wave searches would otherwise work out on every call: the
// start row of each speed 0 ... kNormStartRowSpeeds and, for each degree and
// row, where the degree's scan from that row begins.
template <std::size_t N>
struct VDegreeIndex {
    std::array<std::uint16_t, N> rows{};
    // The rows of degree d are rows[first[d]] up to rows[first[d + 1]].
    std::array<std::size_t, 6> first{};
    // before[d][r]: how many rows of degree d lie above row r.
    std::array<std::array<std::uint16_t, N + 1>, 6> before{};
    // FindNormStartRow of each speed 0 ... kNormStartRowSpeeds.
    std::array<std::uint16_t, kNormStartRowSpeeds + 1> startRows{};

    constexpr std::span<const std::uint16_t> Of(int64_t degree) const
    {
        if (degree < 1 || degree > 4)
            return {};
        const auto d = static_cast<std::size_t>(degree);
        return std::span<const std::uint16_t>(rows.data() + first[d], first[d + 1] - first[d]);
    }
};

template <class Row, std::size_t N>
constexpr VDegreeIndex<N> IndexByDegree(const std::array<Row, N>& table)
{
    VDegreeIndex<N> index;
    std::size_t n = 0;
    for (std::size_t d = 1; d <= 4; ++d) {
        index.first[d] = n;
        std::uint16_t above = 0;
        for (std::size_t i = 0; i < N; ++i) {
            index.before[d][i] = above;
            if (table[i].Degree == static_cast<int64_t>(d)) {
                index.rows[n++] = static_cast<std::uint16_t>(i);
                ++above;
            }
        }
        index.before[d][N] = above;
    }
    index.first[5] = n;
    if (n != N)
        throw "a row of a degree outside 1 to 4";
    for (std::size_t v = 0; v <= kNormStartRowSpeeds; ++v)
        index.startRows[v] = static_cast<std::uint16_t>(
            FindNormStartRow(std::span<const Row>(table), VSpeed(static_cast<int32_t>(v))));
    return index;
}

// The scan of the norm searches over the rows of one degree (ofDegree, from
// VDegreeIndex::Of), from row `from` of the table to its end (not to the end
// of the speed band): the first row whose Speeds hold the greatest speed or,
// when testFreight, whose FreightSpeeds hold the freight speed, and for which
// keys(row) holds. nullptr when no row does. Each test looks at the row
// alone, so their order changes no answer: the further keys (a gauge norm,
// mostly) go before the speeds because they reject more rows for less.
template <class Row, class Keys>
const Row* ScanNormRowsFrom(std::span<const Row> table, std::span<const std::uint16_t> candidates,
                            const VSpeed& greatest, const VSpeed& freight, bool testFreight, const Keys& keys)
{
    for (const std::uint16_t k : candidates) {
        const Row& row = table[k];
        if (!keys(row))
            continue;
        if (row.Speeds.Contains(greatest) || (testFreight && row.FreightSpeeds.Contains(freight)))
            return &row;
    }
    return nullptr;
}

template <class Row, class Keys>
const Row* ScanNormRows(std::span<const Row> table, std::span<const std::uint16_t> ofDegree, std::size_t from,
                        const VSpeed& greatest, const VSpeed& freight, bool testFreight, const Keys& keys)
{
    const auto k = std::lower_bound(ofDegree.begin(), ofDegree.end(), from);
    return ScanNormRowsFrom(table, ofDegree.subspan(static_cast<std::size_t>(k - ofDegree.begin())), greatest, freight,
                            testFreight, keys);
}

// The two speeds of a set that the common search reads: the greatest and the
// freight speed. Taken once, they serve every search on the same set (the
// degrees of one wave, say) without walking the set again.
struct VNormSpeeds {
    explicit VNormSpeeds(const VSpeeds& speeds) : greatest(speeds.GetMaxSpeed()), freight(speeds.GetSpeed(1)) {}
    VSpeed greatest;
    VSpeed freight;
};

// The common search: the start row by halving on the greatest speed, then
// the scan of the degree's rows.
template <class Row, std::size_t N, class Keys>
const Row* FindNormRow(const std::array<Row, N>& table, const VDegreeIndex<N>& index, int64_t degree,
                       const VNormSpeeds& speeds, bool testFreight, const Keys& keys)
{
    const std::span<const std::uint16_t> ofDegree = index.Of(degree);
    if (ofDegree.empty())
        return nullptr;
    const std::span<const Row> rows(table);
    const VSpeed& greatest = speeds.greatest;
    const std::size_t start =
        greatest.GetValue() >= 0 && static_cast<std::size_t>(greatest.GetValue()) <= kNormStartRowSpeeds
            ? index.startRows[static_cast<std::size_t>(greatest.GetValue())]
            : FindNormStartRow(rows, greatest);
    if (start == rows.size())
        return nullptr;
    const auto d = static_cast<std::size_t>(degree);
    return ScanNormRowsFrom(rows, ofDegree.subspan(index.before[d][start]), greatest, speeds.freight, testFreight,
                            keys);
}

// The same on a set of speeds.
template <class Row, std::size_t N, class Keys>
const Row* FindNormRow(const std::array<Row, N>& table, const VDegreeIndex<N>& index, int64_t degree,
                       const VSpeeds& speeds, bool testFreight, const Keys& keys)
{
    // A degree without rows (degree 0 of the graders' downward scans, degree
    // 1 of some tables) finds nothing: no need to go through the speeds.
    if (index.Of(degree).empty())
        return nullptr;
    return FindNormRow(table, index, degree, VNormSpeeds(speeds), testFreight, keys);
}

// The common search without further keys.
template <class Row, std::size_t N, class Speeds>
const Row* FindNormRow(const std::array<Row, N>& table, const VDegreeIndex<N>& index, int64_t degree,
                       const Speeds& speeds)
{
    return FindNormRow(table, index, degree, speeds, true, [](const Row&) { return true; });
}
