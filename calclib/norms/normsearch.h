#pragma once

// The norm tables: for each graded track parameter, the band of values that
// makes a deviation of a degree (1 to 4, 4 the most severe) at a place's
// permitted speeds, the speed a value limits traffic to, and the bases and
// limits that depend on speed. Tables are constant data in one place each,
// built at compile time, read without locks from any thread; look-ups
// allocate nothing and return references into them.
//
// Errors: a missing norm is no error. A band look-up gives EmptyNormInterval
// (which holds no value), a value look-up its fixed default. The only
// exception that passes through is the not-initialised error of the
// process-wide decoding modes, from the forms of the two-table look-ups that
// ask that set for the instruction.
//
// Two tables per parameter: one for "ЦП-617" and one for every other
// instruction. The choice is made on every call from the decoding modes the
// caller passes (a ride passes its own snapshot); each such look-up also has
// a form without them that asks the process-wide set as last published.

#include <cstddef>
#include <cstdint>
#include <span>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/norms/speedinterval.h"

// (0, 0), both ends open: the answer of every band look-up that finds no row.
extern const VInterval EmptyNormInterval;

// Whether the process-wide decoding modes, as last published, name the
// instruction "ЦП-617"; their not-initialised error before they are loaded.
bool IsPublishedInstructionCP617();

// The start row of the common search over rows sorted by Speeds.Lower,
// descending: the first row whose Speeds.Lower is not greater
// (VSpeed::operator>) than s, found by halving; rows.size() when there is
// none (every lower end is greater than a speed that is not set).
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

// The scan of the norm searches, from row `from` to the end of the table (not
// of the speed band): the first row of the degree whose Speeds hold the
// greatest speed or, when testFreight, whose FreightSpeeds hold the freight
// speed, and for which keys(row) holds. nullptr when no row does.
template <class Row, class Keys>
const Row* ScanNormRows(std::span<const Row> rows, std::size_t from, int64_t degree, const VSpeed& greatest,
                        const VSpeed& freight, bool testFreight, const Keys& keys)
{
    for (std::size_t i = from; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.Degree != degree)
            continue;
        if (!row.Speeds.Contains(greatest) && !(testFreight && row.FreightSpeeds.Contains(freight)))
            continue;
        if (keys(row))
            return &row;
    }
    return nullptr;
}

// The common search: the greatest and the freight speed of the set, the start
// row by halving on the greatest speed, then the scan.
template <class Row, class Keys>
const Row* FindNormRow(std::span<const Row> rows, int64_t degree, const VSpeeds& speeds, bool testFreight,
                       const Keys& keys)
{
    const VSpeed& greatest = speeds.GetMaxSpeed();
    const std::size_t start = FindNormStartRow(rows, greatest);
    if (start == rows.size())
        return nullptr;
    return ScanNormRows(rows, start, degree, greatest, speeds.GetSpeed(1), testFreight, keys);
}

// The common search without further keys.
template <class Row>
const Row* FindNormRow(std::span<const Row> rows, int64_t degree, const VSpeeds& speeds)
{
    return FindNormRow(rows, degree, speeds, true, [](const Row&) { return true; });
}
