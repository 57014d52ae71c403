#include "calclib/norms/otvodwidthnormtable.h"

#include <cstdint>
#include <span>

#include "calclib/norms/normlines.h"
#include "calclib/norms/normsearch.h"
#include "calclib/options/detectoptions.h"

namespace {

constexpr VOtvodWidthNormRecord Row(int32_t lower, int32_t upper, double limit)
{
    return VOtvodWidthNormRecord{ClosedBand(limit, kNormTop), SpeedBand(lower, upper)};
}

const VInterval& Scan(std::span<const VOtvodWidthNormRecord> rows, const VSpeed& greatest)
{
    for (const VOtvodWidthNormRecord& row : rows) {
        if (row.Speeds.Contains(greatest))
            return row.OtvodWidth;
    }
    return EmptyNormInterval;
}

// The speeds a row may hold, and then some: a speed is a number alone, so
// the row the scan finds for each of them can be worked out at compile time.
constexpr int32_t kIndexedSpeeds = 400;

// Per speed 0 ... kIndexedSpeeds - 1, the first row that holds it; -1 for none.
template <std::size_t N>
constexpr std::array<int8_t, kIndexedSpeeds> IndexBySpeed(const std::array<VOtvodWidthNormRecord, N>& rows)
{
    std::array<int8_t, kIndexedSpeeds> index{};
    for (int32_t v = 0; v < kIndexedSpeeds; ++v) {
        index[static_cast<std::size_t>(v)] = -1;
        for (std::size_t i = 0; i < N; ++i) {
            if (rows[i].Speeds.Contains(VSpeed(v))) {
                index[static_cast<std::size_t>(v)] = static_cast<int8_t>(i);
                break;
            }
        }
    }
    return index;
}

// The ramp detector asks at every frame: the row of a speed is read from the
// index, and only a speed beyond it (or not set) is looked for row by row.
template <std::size_t N>
const VInterval& Find(const std::array<VOtvodWidthNormRecord, N>& rows,
                      const std::array<int8_t, kIndexedSpeeds>& index, const VSpeeds& speeds)
{
    const VSpeed& greatest = speeds.GetMaxSpeed();
    const int32_t v = greatest.GetValue();
    if (v < 0 || v >= kIndexedSpeeds)
        return Scan(rows, greatest);
    const int8_t row = index[static_cast<std::size_t>(v)];
    return row < 0 ? EmptyNormInterval : rows[static_cast<std::size_t>(row)].OtvodWidth;
}

}  // namespace

constexpr std::array<VOtvodWidthNormRecord, 7> OtvodWidthNormTable = {
    Row(141, 250, 2), Row(121, 140, 2.5), Row(101, 120, 3), Row(81, 100, 3.5),
    Row(61, 80, 4),   Row(26, 60, 4.5),   Row(1, 25, 5),
};

constexpr std::array<VOtvodWidthNormRecord, 6> OtvodWidthNormTableCP617 = {
    Row(121, 250, 2.5), Row(101, 120, 3), Row(81, 100, 3.5), Row(61, 80, 4), Row(26, 60, 4.5), Row(1, 25, 5),
};

namespace {

constexpr auto kIndex = IndexBySpeed(OtvodWidthNormTable);
constexpr auto kIndexCP617 = IndexBySpeed(OtvodWidthNormTableCP617);

const VInterval& Find(bool cp617, const VSpeeds& speeds)
{
    return cp617 ? Find(OtvodWidthNormTableCP617, kIndexCP617, speeds) : Find(OtvodWidthNormTable, kIndex, speeds);
}

}  // namespace

const VInterval& FindOtvodWidthNorm(const VDetectOptions& options, const VSpeeds& speeds)
{
    return Find(options.IsInstructionCP617(), speeds);
}

const VInterval& FindOtvodWidthNorm(bool cp617, const VSpeeds& speeds)
{
    return Find(cp617, speeds);
}

