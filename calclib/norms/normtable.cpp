/*
 * Builds the pit, distortion and cross-level norm tables at compile time from printed speed lines,
 * checks their order and degree joins with static_assert, and answers look-ups by degree and
 * speeds. Each line expands into one row per degree it carries. IndexByDegree then indexes each
 * table by degree and by start row for speeds 0 to 400, so Find only picks the table by
 * instruction and hands it to FindNormRow. LeastPitNorm and LeastDistortionNorm are taken over
 * both tables.
 */
#include "calclib/norms/normtable.h"

#include <algorithm>

#include "calclib/norms/normlines.h"
#include "calclib/norms/normsearch.h"
#include "calclib/options/detectoptions.h"

namespace {

// One speed band as printed: the lower ends of the degrees of each parameter.
struct VNormLine {
    VSpeedInterval Speeds;
    VSpeedInterval FreightSpeeds;
    VDegreeLine Pit;
    VDegreeLine Distortion;
    VDegreeLine Level;
};

// _ marks a degree a line does not carry, and Expand makes no row for it; all three parameters of
// a line must leave out the same degrees.
constexpr double _ = kNoDegree;
constexpr VSpeedInterval none = NoSpeedBand;

// Lines run in descending speed bands, degrees 1 to 4 left to right. Seven lines carry all four
// degrees and the last only 3 and 4, which gives the 30 rows Expand<30> must produce.
constexpr VNormLine kLines[] = {
    {SpeedBand(201, 250), none, {8, 8, 13, 18}, {7, 8, 12, 14}, {6, 7, 13, 16}},
    {SpeedBand(161, 200), none, {9, 10, 14, 18}, {7, 9, 12, 15}, {8, 9, 16, 18}},
    {SpeedBand(141, 160), none, {10, 11, 15, 18}, {7, 9, 12, 16}, {8, 9, 16, 18}},
    {SpeedBand(121, 140), none, {10, 11, 15, 20}, {7, 9, 12, 16}, {8, 10, 16, 20}},
    {SpeedBand(61, 120), SpeedBand(61, 90), {10, 12, 20, 25}, {9, 10, 16, 20}, {9, 12, 20, 25}},
    {SpeedBand(41, 60), none, {11, 14, 25, 30}, {11, 14, 20, 25}, {11, 14, 25, 30}},
    {SpeedBand(16, 40), none, {13, 16, 30, 35}, {13, 16, 25, 30}, {13, 16, 30, 35}},
    {SpeedBand(0, 15), none, {_, _, 35, 45}, {_, _, 35, 50}, {_, _, 35, 50}},
};

// No degree-1 rows; every band open below.
constexpr VNormLine kLinesCP617[] = {
    {SpeedBand(121, 140), SpeedBand(81, 90), {_, 10, 15, 20}, {_, 8, 12, 16}, {_, 6, 16, 20}},
    {SpeedBand(61, 120), SpeedBand(61, 80), {_, 10, 20, 25}, {_, 10, 16, 20}, {_, 8, 20, 25}},
    {SpeedBand(41, 60), SpeedBand(41, 60), {_, 12, 25, 30}, {_, 12, 20, 25}, {_, 10, 25, 30}},
    {SpeedBand(16, 40), SpeedBand(16, 40), {_, 15, 30, 35}, {_, 14, 25, 30}, {_, 12, 30, 35}},
    {SpeedBand(0, 15), SpeedBand(0, 15), {_, 18, 35, 45}, {_, 16, 30, 50}, {_, 15, 35, 50}},
};

// One row per degree present on a line, in ascending degree; a line whose
// three parameters do not have the same degrees present stops the build.
template <std::size_t N, std::size_t L>
constexpr std::array<VNormRecord, N> Expand(const VNormLine (&lines)[L], bool degree1Closed)
{
    std::array<VNormRecord, N> rows{};
    std::size_t n = 0;
    for (const VNormLine& line : lines) {
        for (int d = 1; d <= 4; ++d) {
            if (HasDegree(line.Pit, d) != HasDegree(line.Distortion, d) ||
                HasDegree(line.Pit, d) != HasDegree(line.Level, d))
                throw "the three parameters of a line differ in their degrees";
            if (!HasDegree(line.Pit, d))
                continue;
            // The check comes before the write, so a table too small stops the build instead of
            // writing past rows.
            if (n == N)
                throw "more rows than the table holds";
            rows[n++] = VNormRecord{DegreeBand(line.Pit, d, degree1Closed), DegreeBand(line.Distortion, d, degree1Closed),
                                    DegreeBand(line.Level, d, degree1Closed), line.FreightSpeeds, line.Speeds, d};
        }
    }
    // With the check above, N must match the lines exactly; a throw during constant evaluation
    // makes the constexpr table fail to compile.
    if (n != N)
        throw "fewer rows than the table holds";
    return rows;
}

// The test handed to DegreeBandsJoin: two rows match when both their Speeds and their
// FreightSpeeds are equal.
constexpr bool SameBand(const VNormRecord& a, const VNormRecord& b)
{
    return a.Speeds == b.Speeds && a.FreightSpeeds == b.FreightSpeeds;
}

template <std::size_t N>
constexpr bool IsWellFormed(const std::array<VNormRecord, N>& rows)
{
    // The descending order is what the halving in FindNormRow and the start rows of VDegreeIndex
    // rely on.
    return IsSortedBySpeedsLowerDescending(rows) &&
           DegreeBandsJoin(rows, [](const VNormRecord& r) -> const VInterval& { return r.Pit; }, SameBand) &&
           DegreeBandsJoin(rows, [](const VNormRecord& r) -> const VInterval& { return r.Distortion; }, SameBand) &&
           DegreeBandsJoin(rows, [](const VNormRecord& r) -> const VInterval& { return r.Level; }, SameBand);
}

// The lowest lower end of a parameter's bands over the rows.
template <std::size_t N>
constexpr double LeastBegin(const std::array<VNormRecord, N>& rows, VInterval VNormRecord::*band)
{
    // Seeded with the first row, so the table must not be empty.
    double least = (rows[0].*band).begin;
    for (const VNormRecord& row : rows)
        least = std::min(least, (row.*band).begin);
    return least;
}

}  // namespace

// Five CP617 lines with degrees 2 to 4 each give 15 rows. The last argument goes to DegreeBand for
// every row of its table.
constexpr std::array<VNormRecord, 30> NormTable = Expand<30>(kLines, true);
constexpr std::array<VNormRecord, 15> NormTableCP617 = Expand<15>(kLinesCP617, false);

namespace {

// IndexByDegree throws on a row whose degree is outside 1 to 4, so a bad Degree also stops the
// build here.
constexpr auto kIndex = IndexByDegree(NormTable);
constexpr auto kIndexCP617 = IndexByDegree(NormTableCP617);

template <class Speeds, class Band>
const VInterval& Find(bool cp617, int64_t degree, const Speeds& speeds, Band band)
{
    // A degree with no rows in the chosen table, such as 1 under CP617, gives nullptr and so
    // EmptyNormInterval. Example: at a greatest speed of 130, the start row is the first row of
    // the 121-140 line, and the degree-2 scan begins there.
    const VNormRecord* row = cp617 ? FindNormRow(NormTableCP617, kIndexCP617, degree, speeds)
                                   : FindNormRow(NormTable, kIndex, degree, speeds);
    return row ? row->*band : EmptyNormInterval;
}

}  // namespace

// A failed order or join check stops compilation rather than giving wrong bands at run time.
static_assert(IsWellFormed(NormTable));
static_assert(IsWellFormed(NormTableCP617));

constexpr double LeastPitNorm =
    std::min(LeastBegin(NormTable, &VNormRecord::Pit), LeastBegin(NormTableCP617, &VNormRecord::Pit));
constexpr double LeastDistortionNorm =
    std::min(LeastBegin(NormTable, &VNormRecord::Distortion), LeastBegin(NormTableCP617, &VNormRecord::Distortion));

const VInterval& FindPitNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds, double extent)
{
    if (!IsPitNormExtent(extent))
        return EmptyNormInterval;
    return Find(options.IsInstructionCP617(), degree, speeds, &VNormRecord::Pit);
}

const VInterval& FindDistortionNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds,
                                    double extent)
{
    if (!IsDistortionNormExtent(extent))
        return EmptyNormInterval;
    return Find(options.IsInstructionCP617(), degree, speeds, &VNormRecord::Distortion);
}

const VInterval& FindPitNorm(bool cp617, int64_t degree, const VNormSpeeds& speeds, double extent)
{
    if (!IsPitNormExtent(extent))
        return EmptyNormInterval;
    return Find(cp617, degree, speeds, &VNormRecord::Pit);
}

const VInterval& FindDistortionNorm(bool cp617, int64_t degree, const VNormSpeeds& speeds, double extent)
{
    if (!IsDistortionNormExtent(extent))
        return EmptyNormInterval;
    return Find(cp617, degree, speeds, &VNormRecord::Distortion);
}

const VInterval& FindLevelNorm(const VDetectOptions& options, int64_t degree, const VSpeeds& speeds)
{
    return Find(options.IsInstructionCP617(), degree, speeds, &VNormRecord::Level);
}

const VInterval& FindLevelNorm(bool cp617, int64_t degree, const VSpeeds& speeds)
{
    return Find(cp617, degree, speeds, &VNormRecord::Level);
}

