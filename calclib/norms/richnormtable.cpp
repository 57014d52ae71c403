/*
 * Builds the two alignment norm tables at compile time from printed groups and answers look-ups in
 * them. Each VRichLine carries speed bands, a length band and the lower ends of up to four
 * degrees. Expand turns every degree present into one VRichNormRecord. IsWellFormed, run by
 * static_assert, requires rows sorted by the lower end of Speeds, descending, and checks the
 * degree bands of each group with DegreeBandsJoin. IndexByDegree builds an index per table, and
 * FindRichNorm picks the table by instruction and passes it, its index and a length test to
 * FindNormRow.
 */
#include "calclib/norms/richnormtable.h"

#include "calclib/norms/normlines.h"
#include "calclib/norms/normsearch.h"
#include "calclib/options/detectoptions.h"

namespace {

// One group as printed: speed bands, length band, the lower ends of the
// degrees' bands.
struct VRichLine {
    VSpeedInterval Speeds;
    // NoSpeedBand in every kLines group: that band holds no speed, so those rows never match on a
    // freight speed.
    VSpeedInterval FreightSpeeds;
    VInterval Length;
    // Lower ends of degrees 1 to 4 in order; a degree written as _ gives no row.
    VDegreeLine Rich;
};

constexpr double _ = kNoDegree;
constexpr VSpeedInterval none = NoSpeedBand;
// Lengths in metres: (0, 20], (20, 40] and (40, 60], each open below and closed above, so 20 m
// falls in the first band and 20.5 m in the second.
constexpr VInterval L20(0, 20, false, true);
constexpr VInterval L40(20, 40, false, true);
constexpr VInterval L60(40, 60, false, true);

// 19 lines, speed bands from the top down; the 0–15 lines lack degrees 1 and 2, so 17 × 4 + 2 × 2
// = 72 rows.
constexpr VRichLine kLines[] = {
    {SpeedBand(201, 250), none, L20, {9, 10, 14, 18}},
    {SpeedBand(201, 250), none, L40, {11, 12, 18, 24}},
    {SpeedBand(201, 250), none, L60, {12, 15, 19, 27}},
    {SpeedBand(161, 200), none, L20, {9, 10, 15, 20}},
    {SpeedBand(161, 200), none, L40, {12, 15, 20, 27}},
    {SpeedBand(161, 200), none, L60, {15, 20, 23, 30}},
    {SpeedBand(141, 160), none, L20, {9, 10, 15, 22}},
    {SpeedBand(141, 160), none, L40, {12, 15, 23, 30}},
    {SpeedBand(141, 160), none, L60, {15, 20, 25, 35}},
    {SpeedBand(121, 140), none, L20, {10, 12, 15, 25}},
    {SpeedBand(121, 140), none, L40, {16, 20, 25, 35}},
    {SpeedBand(61, 120), none, L20, {10, 15, 25, 35}},
    {SpeedBand(61, 120), none, L40, {16, 20, 35, 40}},
    {SpeedBand(41, 60), none, L20, {18, 20, 35, 40}},
    {SpeedBand(41, 60), none, L40, {25, 30, 40, 50}},
    {SpeedBand(16, 40), none, L20, {18, 20, 40, 50}},
    {SpeedBand(16, 40), none, L40, {25, 30, 50, 65}},
    {SpeedBand(0, 15), none, L20, {_, _, 50, 65}},
    {SpeedBand(0, 15), none, L40, {_, _, 65, 90}},
};

// In the [16, 40] band the (20, 40] group comes first.
constexpr VRichLine kLinesCP617[] = {
    {SpeedBand(121, 140), SpeedBand(81, 90), L20, {_, 10, 15, 25}},
    {SpeedBand(121, 140), SpeedBand(81, 90), L40, {_, 15, 25, 35}},
    {SpeedBand(61, 120), SpeedBand(61, 80), L20, {_, 10, 25, 35}},
    {SpeedBand(61, 120), SpeedBand(61, 80), L40, {_, 15, 35, 40}},
    {SpeedBand(41, 60), SpeedBand(41, 60), L20, {_, 15, 35, 40}},
    {SpeedBand(41, 60), SpeedBand(41, 60), L40, {_, 25, 40, 50}},
    {SpeedBand(16, 40), SpeedBand(16, 40), L40, {_, 30, 50, 65}},
    {SpeedBand(16, 40), SpeedBand(16, 40), L20, {_, 20, 40, 50}},
    {SpeedBand(0, 15), SpeedBand(0, 15), L20, {_, 25, 50, 65}},
    {SpeedBand(0, 15), SpeedBand(0, 15), L40, {_, 35, 65, 90}},
};

// Flattens lines into exactly N rows, line by line and degree 1 to 4 within a line. A throw during
// constant evaluation makes the initializer not a constant expression, so a wrong N stops the
// build. E.g. {9, 10, 14, 18} yields four rows for degrees 1–4, and {_, _, 50, 65} yields two, for
// degrees 3 and 4.
template <std::size_t N, std::size_t L>
constexpr std::array<VRichNormRecord, N> Expand(const VRichLine (&lines)[L])
{
    std::array<VRichNormRecord, N> rows{};
    std::size_t n = 0;
    for (const VRichLine& line : lines) {
        for (int d = 1; d <= 4; ++d) {
            if (!HasDegree(line.Rich, d))
                continue;
            // Checked before the write, so an extra row is refused rather than stored past the
            // end.
            if (n == N)
                throw "more rows than the table holds";
            // Fields follow the declaration order of VRichNormRecord: Rich, Length, FreightSpeeds,
            // Speeds, Degree.
            rows[n++] = VRichNormRecord{DegreeBand(line.Rich, d, true), line.Length, line.FreightSpeeds, line.Speeds, d};
        }
    }
    if (n != N)
        throw "fewer rows than the table holds";
    return rows;
}

// Groups are told apart by speed bands and the start of the length band; in each table the length
// bands differ in their start, so the end need not be compared.
constexpr bool SameGroup(const VRichNormRecord& a, const VRichNormRecord& b)
{
    return a.Speeds == b.Speeds && a.FreightSpeeds == b.FreightSpeeds && a.Length.begin == b.Length.begin;
}

template <std::size_t N>
constexpr bool IsWellFormed(const std::array<VRichNormRecord, N>& rows)
{
    // Order is checked on the lower end of Speeds alone, so the CP617 [16, 40] group may list (20,
    // 40] before (0, 20]. DegreeBandsJoin gets each row's Rich band and SameGroup to tell where a
    // group ends.
    return IsSortedBySpeedsLowerDescending(rows) &&
           DegreeBandsJoin(rows, [](const VRichNormRecord& r) -> const VInterval& { return r.Rich; }, SameGroup);
}

}  // namespace

constexpr std::array<VRichNormRecord, 72> RichNormTable = Expand<72>(kLines);
// 10 lines, each lacking degree 1: 10 × 3 = 30 rows.
constexpr std::array<VRichNormRecord, 30> RichNormTableCP617 = Expand<30>(kLinesCP617);

namespace {

// Built at compile time from the finished tables, so these must follow the table definitions.
constexpr auto kIndex = IndexByDegree(RichNormTable);
constexpr auto kIndexCP617 = IndexByDegree(RichNormTableCP617);

// The freight band is tested in the "ЦП-617" table only.
const VInterval& Find(bool cp617, int64_t degree, const VSpeeds& speeds, double length)
{
    // Only the length is tested here; degree and speeds are matched inside FindNormRow.
    const auto keys = [length](const VRichNormRecord& r) { return r.Length.Contains(length); };
    const VRichNormRecord* row = cp617 ? FindNormRow(RichNormTableCP617, kIndexCP617, degree, speeds, true, keys)
                                       : FindNormRow(RichNormTable, kIndex, degree, speeds, false, keys);
    // A reference is returned: the row lives in a static table and EmptyNormInterval is a global,
    // so the reference outlives the call.
    return row ? row->Rich : EmptyNormInterval;
}

}  // namespace

// The build fails if either table loses its order or its degree bands fail the check.
static_assert(IsWellFormed(RichNormTable));
static_assert(IsWellFormed(RichNormTableCP617));

// Reads the instruction from the given options on each call.
const VInterval& FindRichNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds, double length)
{
    return Find(options.IsInstructionCP617(), degree, speeds, length);
}

