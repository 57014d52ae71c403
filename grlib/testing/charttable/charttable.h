#pragma once

#include <cstdint>
#include <string>

class VIBDatabase;

namespace testing_support {

// A table of chart points for the tests and the benchmark of the report
// chart, made in its own transactions: X DOUBLE PRECISION, Y, SIZE_X,
// SIZE_Y, LABEL VARCHAR(40), SHORT_LABEL VARCHAR(10), FLAGS BIGINT. Row i
// (from 0) holds x = 10 i, y = round(40 sin(i / 3), 1), sizes 6 and 0,
// label "т<i>", short label "<i>" and flags i mod 5 = 4 (every fifth point
// flagged), so the table is the same every time.
void CreateChartTable(VIBDatabase& database, const std::string& table, uint64_t rows);

}  // namespace testing_support
