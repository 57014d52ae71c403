/*
 * Writes the narrowing norms as printed lines, one per gauge norm and speed band, for the general
 * table and the "ЦП-617" one. Each line is expanded at compile time into one row per degree.
 * Static assertions check that the expanded rows join up within each line. Find picks a table by
 * instruction and hands it to ScanNormRows, together with its index by degree and a key that
 * nearly matches the gauge norm; a null answer becomes EmptyNormInterval. Both FindNarrowNorm
 * overloads end in Find.
 */
#include "calclib/norms/narrownormtable.h"

#include "calclib/norms/normlines.h"
#include "calclib/norms/normsearch.h"
#include "calclib/options/detectoptions.h"

namespace {

// One group as printed: the gauge norm, the speed bands and the band of each
// degree from firstDegree up.
struct VNarrowLine {
    double NormWidth;
    VSpeedInterval Speeds;
    VSpeedInterval FreightSpeeds;
    // Holds degrees firstDegree and up; under "ЦП-617" only the first three are read and the
    // fourth stays default.
    std::array<VInterval, 4> Bands;
};

constexpr VSpeedInterval none = NoSpeedBand;

// Short names for the dense lines below: [a, b], (a, b], (a, DBL_MAX].
constexpr auto C = ClosedBand;
constexpr auto H = HalfOpenBand;
constexpr auto T = BandAbove;

// Twenty-one lines of four degrees make 84 rows. For 1520 at up to 140 km/h and freight up to 90,
// degree 1 is [4, 6], degree 2 (6, 7], degree 3 (7, 8] and degree 4 above 8.
constexpr VNarrowLine kLines[] = {
    {1520, SpeedBand(201, 250), none, {H(3, 3), H(3, 5), H(5, 6), T(6)}},
    {1520, SpeedBand(161, 200), none, {H(3, 4), H(4, 6), H(6, 8), T(8)}},
    {1520, SpeedBand(141, 160), none, {H(4, 5), H(5, 7), H(7, 8), T(8)}},
    {1520, SpeedBand(0, 140), SpeedBand(0, 90), {C(4, 6), H(6, 7), H(7, 8), T(8)}},
    {1524, SpeedBand(121, 140), none, {C(4, 8), H(8, 10), H(10, 12), T(12)}},
    {1524, SpeedBand(61, 120), SpeedBand(61, 90), {C(4, 10), H(10, 11), H(11, 12), T(12)}},
    {1524, SpeedBand(0, 60), SpeedBand(0, 60), {C(4, 10), H(10, 11), H(11, 12), T(12)}},
    {1530, SpeedBand(101, 120), SpeedBand(81, 90), {C(4, 10), H(10, 15), H(14, 15), T(15)}},
    {1530, SpeedBand(61, 100), SpeedBand(61, 80), {C(4, 10), H(10, 14), H(14, 15), T(15)}},
    {1530, SpeedBand(26, 60), SpeedBand(26, 60), {C(4, 10), H(10, 14), H(14, 15), T(15)}},
    {1530, SpeedBand(0, 25), SpeedBand(0, 25), {C(4, 12), H(12, 16), H(16, 18), T(18)}},
    {1535, SpeedBand(121, 140), SpeedBand(81, 90), {C(4, 8), H(8, 12), H(12, 15), T(15)}},
    {1535, SpeedBand(101, 120), SpeedBand(81, 90), {C(4, 12), H(12, 16), H(16, 18), T(18)}},
    {1535, SpeedBand(61, 100), SpeedBand(61, 80), {C(4, 12), H(12, 16), H(16, 18), T(18)}},
    {1535, SpeedBand(26, 60), SpeedBand(26, 60), {C(4, 14), H(14, 16), H(16, 18), T(18)}},
    {1535, SpeedBand(0, 25), SpeedBand(0, 25), {C(4, 14), H(14, 16), H(16, 23), T(23)}},
    {1540, SpeedBand(121, 140), SpeedBand(81, 90), {C(4, 16), H(16, 18), H(18, 20), T(20)}},
    {1540, SpeedBand(101, 120), SpeedBand(81, 90), {C(4, 16), H(16, 18), H(18, 20), T(20)}},
    {1540, SpeedBand(61, 100), SpeedBand(61, 80), {C(4, 16), H(16, 18), H(18, 20), T(20)}},
    {1540, SpeedBand(26, 60), SpeedBand(26, 60), {C(4, 16), H(16, 18), H(18, 20), T(20)}},
    {1540, SpeedBand(0, 25), SpeedBand(0, 25), {C(4, 16), H(16, 20), H(20, 28), T(28)}},
};

// Degrees 2 to 4 only (the first band of each line is degree 2's).
constexpr VNarrowLine kLinesCP617[] = {
    {1520, SpeedBand(0, 140), SpeedBand(0, 90), {H(4, 6), H(6, 8), T(8)}},
    {1524, SpeedBand(0, 140), SpeedBand(0, 90), {H(4, 10), H(10, 12), T(12)}},
    {1530, SpeedBand(101, 140), SpeedBand(81, 90), {H(4, 10), H(10, 12), T(12)}},
    {1530, SpeedBand(61, 100), SpeedBand(61, 80), {H(4, 10), H(10, 15), T(15)}},
    {1530, SpeedBand(26, 60), SpeedBand(26, 60), {H(4, 10), H(10, 15), T(15)}},
    {1530, SpeedBand(0, 25), SpeedBand(0, 25), {H(4, 10), H(10, 15), T(15)}},
    {1535, SpeedBand(101, 140), SpeedBand(81, 90), {H(4, 12), H(12, 15), T(15)}},
    {1535, SpeedBand(61, 100), SpeedBand(61, 80), {H(4, 12), H(12, 18), T(18)}},
    {1535, SpeedBand(26, 60), SpeedBand(26, 60), {H(4, 12), H(12, 18), T(18)}},
    {1535, SpeedBand(0, 25), SpeedBand(0, 25), {H(4, 12), H(12, 18), T(18)}},
    {1540, SpeedBand(61, 100), SpeedBand(61, 80), {H(4, 15), H(15, 20), T(20)}},
    {1540, SpeedBand(26, 60), SpeedBand(26, 60), {H(4, 15), H(15, 20), T(20)}},
    {1540, SpeedBand(0, 25), SpeedBand(0, 25), {H(4, 15), H(15, 20), T(20)}},
};

template <std::size_t N, std::size_t L>
constexpr std::array<VNarrowNormRecord, N> Expand(const VNarrowLine (&lines)[L], int firstDegree)
{
    // Degrees per line: 4 when starting from degree 1, 3 when starting from degree 2.
    const std::size_t perLine = static_cast<std::size_t>(5 - firstDegree);
    // Reached during constant evaluation, this throw stops the build, so a line cannot be added or
    // dropped without changing N: 21 × 4 = 84 and 13 × 3 = 39.
    if (perLine * L != N)
        throw "the lines do not make the table's rows";
    std::array<VNarrowNormRecord, N> rows{};
    std::size_t n = 0;
    for (const VNarrowLine& line : lines) {
        // Rows go line by line with degrees rising, so line k's degree d sits at k × perLine + (d
        // − firstDegree).
        for (std::size_t i = 0; i < perLine; ++i)
            rows[n++] = VNarrowNormRecord{line.Bands[i], line.NormWidth, line.FreightSpeeds, line.Speeds,
                                          static_cast<int64_t>(firstDegree) + static_cast<int64_t>(i)};
    }
    return rows;
}

// Each group ends at kNormTop, closed; within a group the degrees rise and
// no band begins above the end of the one before (group 8 overlaps, no group
// has a gap).
template <std::size_t N>
constexpr bool GroupsHaveNoGap(const std::array<VNarrowNormRecord, N>& rows, int perGroup)
{
    // rows[i + 1] is read only inside a group, never past the last row, because Expand makes N a
    // whole number of groups.
    for (std::size_t i = 0; i < N; ++i) {
        const VInterval& b = rows[i].Narrow;
        if (!(b.begin <= b.end) || !b.endClosed)
            return false;
        if ((i + 1) % static_cast<std::size_t>(perGroup) == 0) {
            if (b.end != kNormTop)
                return false;
            continue;
        }
        const VNarrowNormRecord& next = rows[i + 1];
        // Looser than DegreeBandsJoin: the next band may begin below this one's end, which lets
        // group 8's (10, 15] and (14, 15] pass.
        if (next.Degree != rows[i].Degree + 1 || next.NormWidth != rows[i].NormWidth || next.Speeds != rows[i].Speeds ||
            next.Narrow.begin > b.end || next.Narrow.beginClosed)
            return false;
    }
    return true;
}

}  // namespace

// Built and checked at compile time, so a bad line is a build error rather than a runtime one.
constexpr std::array<VNarrowNormRecord, 84> NarrowNormTable = Expand<84>(kLines, 1);
constexpr std::array<VNarrowNormRecord, 39> NarrowNormTableCP617 = Expand<39>(kLinesCP617, 2);

namespace {

// Computed at compile time, one index per table.
constexpr auto kIndex = IndexByDegree(NarrowNormTable);
constexpr auto kIndexCP617 = IndexByDegree(NarrowNormTableCP617);

// A scan from the first row, no halving: the rows are not sorted by speed.
const VInterval& Find(bool cp617, int64_t degree, const VSpeeds& speeds, double normWidth)
{
    // Built once per call so that the lambda can compare each row's NormWidth with normWidth.
    const VNearlyEqualTo nearNorm(normWidth);
    const auto keys = [&nearNorm](const VNarrowNormRecord& r) { return nearNorm(r.NormWidth); };
    // Passed to the scan as the greatest speed and the freight speed (index 1) of the set.
    const VSpeed& greatest = speeds.GetMaxSpeed();
    const VSpeed& freight = speeds.GetSpeed(1);
    const VNarrowNormRecord* row =
        cp617 ? ScanNormRows(std::span<const VNarrowNormRecord>(NarrowNormTableCP617), kIndexCP617.Of(degree), 0,
                             greatest, freight, true, keys)
              : ScanNormRows(std::span<const VNarrowNormRecord>(NarrowNormTable), kIndex.Of(degree), 0, greatest,
                             freight, true, keys);
    // A null row yields EmptyNormInterval rather than a null reference.
    return row ? row->Narrow : EmptyNormInterval;
}

}  // namespace

// The group size must equal Expand's perLine, or groups would straddle lines.
static_assert(GroupsHaveNoGap(NarrowNormTable, 4));
static_assert(GroupsHaveNoGap(NarrowNormTableCP617, 3));

const VInterval& FindNarrowNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds,
                                double normWidth)
{
    // Asks the options for the instruction on every call.
    return Find(options.IsInstructionCP617(), degree, speeds, normWidth);
}

const VInterval& FindNarrowNorm(bool cp617, int64_t degree, const VSpeeds& speeds, double normWidth)
{
    return Find(cp617, degree, speeds, normWidth);
}

