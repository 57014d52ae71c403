/*
 * Builds the two gauge-widening tables at compile time by expanding each printed group into one
 * row per degree it has. Compile-time checks keep rows sorted by Speeds.Lower descending, keep the
 * degree bands of a group joined, and keep every band clear of 0 mm. The rows are then indexed by
 * degree. Both FindWidenNorm overloads reduce the instruction to a flag for one search, which
 * matches rows by a nearly equal norm width and a radius the row's band holds.
 */
#include "calclib/norms/widennormtable.h"

#include "calclib/norms/normlines.h"
#include "calclib/norms/normsearch.h"
#include "calclib/options/detectoptions.h"

namespace {

// One group as printed: speed bands, radius band, gauge norm, the lower ends
// of the degrees' bands (all open below).
struct VWidenLine {
    VSpeedInterval Speeds;
    VSpeedInterval FreightSpeeds;
    VInterval Radius;
    double NormWidth;
    // Four lower ends for degrees 1 to 4, with kNoDegree where the group has no band for that
    // degree.
    VDegreeLine Widen;
};

constexpr double _ = kNoDegree;
constexpr VSpeedInterval none = NoSpeedBand;
// any holds both 0 and the top radius; tight leaves 3000 out, so a radius of 3000 goes to wide
// only.
constexpr VInterval any(0, kNormTop, true, true);
constexpr VInterval wide(3000, kNormTop, true, true);
constexpr VInterval tight(0, 3000, true, false);

// Groups go from the highest speed band to the lowest, as IsWellFormed requires of the rows.
// Within a speed band several norms follow, and at 161–200 and 141–160 two radius halves as well.
constexpr VWidenLine kLines[] = {
    {SpeedBand(201, 250), none, any, 1520, {5, 6, 10, 14}},
    {SpeedBand(161, 200), none, wide, 1520, {6, 7, 12, 14}},
    {SpeedBand(161, 200), none, tight, 1520, {8, 9, 14, 16}},
    {SpeedBand(141, 160), none, wide, 1520, {7, 8, 13, 16}},
    {SpeedBand(141, 160), none, tight, 1520, {8, 10, 16, 18}},
    {SpeedBand(121, 140), none, any, 1520, {9, 14, 16, 20}},
    {SpeedBand(121, 140), none, any, 1524, {9, 10, 14, 16}},
    {SpeedBand(121, 140), none, any, 1530, {9, 10, 11, 12}},
    {SpeedBand(101, 120), SpeedBand(81, 90), any, 1535, {5, 9, 10, 11}},
    {SpeedBand(101, 120), SpeedBand(81, 90), any, 1520, {9, 16, 18, 22}},
    {SpeedBand(101, 120), SpeedBand(81, 90), any, 1524, {9, 12, 14, 18}},
    {SpeedBand(101, 120), SpeedBand(81, 90), any, 1530, {9, 12, 14, 16}},
    {SpeedBand(61, 100), SpeedBand(61, 80), any, 1520, {9, 18, 20, 24}},
    {SpeedBand(61, 100), SpeedBand(61, 80), any, 1524, {9, 14, 16, 20}},
    {SpeedBand(61, 100), SpeedBand(61, 80), any, 1530, {9, 12, 14, 16}},
    {SpeedBand(61, 100), SpeedBand(61, 80), any, 1535, {5, 9, 10, 11}},
    {SpeedBand(26, 60), SpeedBand(26, 60), any, 1520, {9, 18, 22, 26}},
    {SpeedBand(26, 60), SpeedBand(26, 60), any, 1524, {9, 14, 16, 22}},
    {SpeedBand(26, 60), SpeedBand(26, 60), any, 1530, {9, 14, _, 16}},
    {SpeedBand(26, 60), SpeedBand(26, 60), any, 1535, {5, 10, 11, 13}},
    {SpeedBand(26, 60), SpeedBand(26, 60), any, 1540, {5, 7, _, 8}},
    {SpeedBand(0, 25), SpeedBand(0, 25), any, 1520, {9, 18, 26, 28}},
    {SpeedBand(0, 25), SpeedBand(0, 25), any, 1524, {9, 14, 22, 24}},
    {SpeedBand(0, 25), SpeedBand(0, 25), any, 1530, {9, 14, 16, 18}},
    {SpeedBand(0, 25), SpeedBand(0, 25), any, 1535, {5, 10, 11, 13}},
    {SpeedBand(0, 25), SpeedBand(0, 25), any, 1540, {5, 7, _, 8}},
};

// ЦП-617 groups have no degree 1 band and stop at 140 km/h; a group such as 1540 at 101–140 yields
// only a degree 4 row.
constexpr VWidenLine kLinesCP617[] = {
    {SpeedBand(101, 140), SpeedBand(81, 90), any, 1520, {_, 8, 14, 16}},
    {SpeedBand(101, 140), SpeedBand(81, 90), any, 1524, {_, 8, 14, 16}},
    {SpeedBand(101, 140), SpeedBand(81, 90), any, 1530, {_, 8, 14, 16}},
    {SpeedBand(101, 140), SpeedBand(81, 90), any, 1535, {_, 6, 9, 11}},
    {SpeedBand(101, 140), SpeedBand(81, 90), any, 1540, {_, _, _, 6}},
    {SpeedBand(61, 100), SpeedBand(61, 80), any, 1520, {_, 8, 18, 22}},
    {SpeedBand(61, 100), SpeedBand(61, 80), any, 1524, {_, 8, 16, 20}},
    {SpeedBand(61, 100), SpeedBand(61, 80), any, 1530, {_, 8, 14, 16}},
    {SpeedBand(61, 100), SpeedBand(61, 80), any, 1535, {_, 6, 9, 11}},
    {SpeedBand(61, 100), SpeedBand(61, 80), any, 1540, {_, 6, _, 8}},
    {SpeedBand(26, 60), SpeedBand(26, 60), any, 1520, {_, 8, 20, 26}},
    {SpeedBand(26, 60), SpeedBand(26, 60), any, 1524, {_, 8, 16, 22}},
    {SpeedBand(26, 60), SpeedBand(26, 60), any, 1530, {_, 8, 14, 16}},
    {SpeedBand(26, 60), SpeedBand(26, 60), any, 1535, {_, 8, 11, 13}},
    {SpeedBand(26, 60), SpeedBand(26, 60), any, 1540, {_, 6, _, 8}},
    {SpeedBand(0, 25), SpeedBand(0, 25), any, 1520, {_, 10, 26, 28}},
    {SpeedBand(0, 25), SpeedBand(0, 25), any, 1524, {_, 10, 22, 24}},
    {SpeedBand(0, 25), SpeedBand(0, 25), any, 1530, {_, 10, 16, 18}},
    {SpeedBand(0, 25), SpeedBand(0, 25), any, 1535, {_, 10, 11, 13}},
    {SpeedBand(0, 25), SpeedBand(0, 25), any, 1540, {_, _, _, 8}},
};

// N, the row count, must equal the number of degrees present over all lines. A throw during
// constant evaluation stops the build, so a miscounted table does not compile. Rows keep the order
// of the lines and, within a line, ascending degree, which RowsAsTranscribed checks by position.
template <std::size_t N, std::size_t L>
constexpr std::array<VWidenNormRecord, N> Expand(const VWidenLine (&lines)[L])
{
    std::array<VWidenNormRecord, N> rows{};
    std::size_t n = 0;
    for (const VWidenLine& line : lines) {
        for (int d = 1; d <= 4; ++d) {
            if (!HasDegree(line.Widen, d))
                continue;
            if (n == N)
                throw "more rows than the table holds";
            rows[n++] = VWidenNormRecord{DegreeBand(line.Widen, d, false), line.Radius, line.NormWidth,
                                         line.FreightSpeeds, line.Speeds, d};
        }
    }
    if (n != N)
        throw "fewer rows than the table holds";
    return rows;
}

// Radius is compared by its two ends only. Rows that differ in any of these fields belong to
// different groups, whose degree bands need not join.
constexpr bool SameGroup(const VWidenNormRecord& a, const VWidenNormRecord& b)
{
    return a.Speeds == b.Speeds && a.FreightSpeeds == b.FreightSpeeds && a.NormWidth == b.NormWidth &&
           a.Radius.begin == b.Radius.begin && a.Radius.end == b.Radius.end;
}

template <std::size_t N>
constexpr bool IsWellFormed(const std::array<VWidenNormRecord, N>& rows)
{
    return IsSortedBySpeedsLowerDescending(rows) &&
           DegreeBandsJoin(rows, [](const VWidenNormRecord& r) -> const VInterval& { return r.Widen; }, SameGroup);
}

}  // namespace

// Sizes 101 and 54 are the degree counts of kLines and kLinesCP617; changing a line's dashes
// changes them.
constexpr std::array<VWidenNormRecord, 101> WidenNormTable = Expand<101>(kLines);
constexpr std::array<VWidenNormRecord, 54> WidenNormTableCP617 = Expand<54>(kLinesCP617);

namespace {

// Built from the finished tables; FindNormRow takes each table together with its index.
constexpr auto kIndex = IndexByDegree(WidenNormTable);
constexpr auto kIndexCP617 = IndexByDegree(WidenNormTableCP617);

const VInterval& Find(bool cp617, int64_t degree, const VSpeeds& speeds, double normWidth, double radius)
{
    const VNearlyEqualTo nearNorm(normWidth);
    // Speed and degree are left to FindNormRow; this lambda adds the norm and radius keys.
    const auto keys = [&nearNorm, radius](const VWidenNormRecord& r) {
        return nearNorm(r.NormWidth) && r.Radius.Contains(radius);
    };
    const VWidenNormRecord* row = cp617 ? FindNormRow(WidenNormTableCP617, kIndexCP617, degree, speeds, true, keys)
                                        : FindNormRow(WidenNormTable, kIndex, degree, speeds, true, keys);
    // EmptyNormInterval is returned by reference, as rows are, so the caller gets a band that
    // outlives the call either way.
    return row ? row->Widen : EmptyNormInterval;
}

}  // namespace

static_assert(IsWellFormed(WidenNormTable));
static_assert(IsWellFormed(WidenNormTableCP617));

namespace {

// Every band lies above a widening of 0 mm: the widening detector closes
// its runs on a gauge within the norm without asking the conditions.
template <std::size_t N>
constexpr bool BandsLieAboveZero(const std::array<VWidenNormRecord, N>& rows)
{
    for (const VWidenNormRecord& r : rows) {
        // A band starting at 0 passes only when it is open there, so a widening of exactly 0 lies
        // in no band.
        if (r.Widen.begin < 0 || (r.Widen.begin == 0 && r.Widen.beginClosed))
            return false;
    }
    return true;
}

}  // namespace

static_assert(BandsLieAboveZero(WidenNormTable));
static_assert(BandsLieAboveZero(WidenNormTableCP617));

// Any instruction other than ЦП-617 uses WidenNormTable.
const VInterval& FindWidenNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds,
                               double normWidth, double radius)
{
    return Find(options.IsInstructionCP617(), degree, speeds, normWidth, radius);
}

const VInterval& FindWidenNorm(bool cp617, int64_t degree, const VSpeeds& speeds, double normWidth, double radius)
{
    return Find(cp617, degree, speeds, normWidth, radius);
}

