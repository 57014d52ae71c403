/*
 * Holds the ramp slope limits, with one speed column per train kind. It checks at compile time
 * that no column rises from row to row, and looks a limit up by halving over the chosen column.
 */
#include "calclib/norms/tapnormtable.h"

#include <cstddef>

constexpr std::array<VTapNormRecord, 20> TapNormTable = {{
    // Freight140Speed, Freight120Speed, FreightSpeed, PassengerSpeed, Limit
    {140, 120, 90, 250, 0.7},
    {140, 120, 90, 220, 0.8},
    {140, 120, 90, 200, 0.9},
    {140, 120, 90, 180, 1.0},
    {140, 120, 90, 160, 1.1},
    {140, 120, 90, 140, 1.2},
    {90, 90, 90, 120, 1.4},
    {90, 90, 90, 110, 1.5},
    {90, 90, 90, 100, 1.6},
    {90, 90, 90, 95, 1.7},
    {85, 85, 85, 90, 1.8},
    {80, 80, 80, 85, 1.9},
    {75, 75, 75, 80, 2.1},
    {70, 70, 70, 75, 2.3},
    {65, 65, 65, 70, 2.5},
    {60, 60, 60, 65, 2.7},
    {55, 55, 55, 55, 2.9},
    {50, 50, 50, 50, 3.0},
    {40, 40, 40, 40, 3.1},
    {25, 25, 25, 25, 3.2},
}};

namespace {

using Column = VSpeed VTapNormRecord::*;

constexpr bool IsNonIncreasing(Column column)
{
    for (std::size_t i = 0; i + 1 < TapNormTable.size(); ++i) {
        if (!(TapNormTable[i].*column).IsSet() ||
            (TapNormTable[i + 1].*column).GetValue() > (TapNormTable[i].*column).GetValue())
            return false;
    }
    return true;
}

static_assert(IsNonIncreasing(&VTapNormRecord::Freight140Speed) && IsNonIncreasing(&VTapNormRecord::Freight120Speed) &&
              IsNonIncreasing(&VTapNormRecord::FreightSpeed) && IsNonIncreasing(&VTapNormRecord::PassengerSpeed));

// Passenger categories are tested first, then codes 11 and 12; any other code reads the general
// freight column.
Column ColumnOf(VTrainCategory category)
{
    if (PassengerCategories.contains(category))
        return &VTapNormRecord::PassengerSpeed;
    if (category == 11)
        return &VTapNormRecord::Freight120Speed;
    if (category == 12)
        return &VTapNormRecord::Freight140Speed;
    return &VTapNormRecord::FreightSpeed;
}

}  // namespace

double GetTapNorm(VTrainCategory category, const VSpeed& speed)
{
    const Column column = ColumnOf(category);
    // No column rises, so the rows whose speed is below the given one form a tail; the loop
    // narrows [e - n, e) until e is the first row of that tail.
    std::size_t e = TapNormTable.size();
    std::size_t n = TapNormTable.size();
    while (n > 0) {
        const std::size_t h = n / 2;
        const std::size_t r = e - (h + 1);
        // A row below the speed moves the tail's start to r and the search continues before it;
        // otherwise the start lies after r.
        if (TapNormTable[r].*column < speed) {
            e = r;
            n -= h + 1;
        } else {
            n = h;
        }
    }
    // Row e - 1 is the last whose speed is not below the given one. Passenger 100 km/h: the tail
    // starts at 95, so the 100 row gives 1.6. Passenger 60: the tail starts at 55, so the 65 row
    // gives 2.7. Above 250, e stays 0 and the result is 0.
    return e == 0 ? 0.0 : TapNormTable[e - 1].Limit;
}
