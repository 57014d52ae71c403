/*
 * Compares each norm table of the library, record by record and field by field, with text lines
 * held in raw strings. Lines splits a text into rows of trimmed cells. Number, Band, Speeds and
 * DegreeBands turn those cells into the doubles, intervals and per-degree bands that the records
 * hold. Each test walks the parsed lines in step with a table. It either asserts the sizes up
 * front or keeps a running row index, guards that index with ASSERT_LT and compares it with the
 * table size at the end. For most tables a missing or surplus record therefore fails as well as a
 * wrong cell. Failure messages carry the row or line index.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "calclib/norms/anpnormtable.h"
#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/jointpitnormtable.h"
#include "calclib/norms/narrownormtable.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/otvodwidthnormtable.h"
#include "calclib/norms/passportlevelnormtable.h"
#include "calclib/norms/richnormtable.h"
#include "calclib/norms/speedlimittable.h"
#include "calclib/norms/tapnormtable.h"
#include "calclib/norms/tests/norms_testing.h"
#include "calclib/norms/wearnormtable.h"
#include "calclib/norms/widennormtable.h"

namespace printedtables_test {

// Every table against its printed form, cell by cell: the lines below are
// the tables as the instructions print them, keyed in apart from the data of
// the library, so a cell mistyped in one place shows here.

namespace {

using namespace norms_testing;

// The cells of a printed line, trimmed; the outer bars dropped.
std::vector<std::string> Cells(const std::string& line)
{
    // Reading starts at index 1, so the first character is taken as the opening bar. Each later
    // bar closes one cell, and any text after the last bar is dropped. For example "| 8 | - |"
    // gives {"8", "-"}, and "| |" gives a single empty cell.
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|') {
            // Only spaces are trimmed. A cell of spaces alone has no non-space character, so b is
            // npos and the cell becomes the empty string instead of reaching substr with npos.
            const size_t b = cell.find_first_not_of(' ');
            const size_t e = cell.find_last_not_of(' ');
            cells.push_back(b == std::string::npos ? std::string() : cell.substr(b, e - b + 1));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

// Skipping empty lines drops the blank first and last lines that each raw string gets from the
// newlines after its opening and before its closing delimiter. Every other line becomes one row of
// cells.
std::vector<std::vector<std::string>> Lines(const char* text)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty())
            lines.push_back(Cells(line));
    }
    return lines;
}

// The word DBL_MAX stands for kTop, the open top of the bands. Otherwise std::stod must consume
// the whole cell: "0.65" gives 0.65 and "12x" throws invalid_argument here. An empty or
// non-numeric cell throws from stod itself, so a mistyped cell aborts the test instead of
// comparing a partial number.
double Number(const std::string& text)
{
    if (text == "DBL_MAX")
        return kTop;
    size_t used = 0;
    const double value = std::stod(text, &used);
    if (used != text.size())
        throw std::invalid_argument("not a number: " + text);
    return value;
}

// "[a, b]", "(a, b]", "[a, b)", "*any*".
VInterval Band(const std::string& text)
{
    // Apart from the *any* word, the cell must read bracket, number, comma, one space, number,
    // bracket. For "(15, DBL_MAX]" the comma is at 3, the begin is substr(1, 2) = "15" and the end
    // is substr(5, 7) = "DBL_MAX". The first and last characters decide whether each end is
    // closed: '[' and ']' give closed, anything else gives open.
    if (text == "*any*")
        return Closed(0, kTop);
    const size_t comma = text.find(',');
    return VInterval(Number(text.substr(1, comma - 1)), Number(text.substr(comma + 2, text.size() - comma - 3)),
                     text.front() == '[', text.back() == ']');
}

// "[a, b]" or "*none*".
VSpeedInterval Speeds(const std::string& text)
{
    // A band cell goes through Band, and its ends are cut to int32 for SpeedBand, so the brackets
    // of a speed cell have no effect; "[61, 90]" gives SpeedBand(61, 90).
    if (text == "*none*")
        return NoSpeedBand;
    const VInterval band = Band(text);
    return SpeedBand(static_cast<int32_t>(band.begin), static_cast<int32_t>(band.end));
}

// The bands of a line of lower ends (cells for degrees first to 4, "-" where
// the degree has no row): up to the next number present, the last to
// DBL_MAX; open below but for degree 1 when degree1Closed.
std::vector<std::pair<int64_t, VInterval>> DegreeBands(const std::vector<std::string>& cells, int first,
                                                       bool degree1Closed)
{
    // Each present number is paired with its degree, which is first plus its column index. A "-"
    // column adds no pair, so the band below it runs on to the next present number and no record
    // of that degree is expected. With {"-", "-", "35", "45"} and first 1 the result is degree 3
    // (35, 45] and degree 4 (45, DBL_MAX]. With {"9", "10", "14", "18"}, first 1 and degree1Closed
    // it is [9, 10], (10, 14], (14, 18] and (18, DBL_MAX].
    std::vector<std::pair<int64_t, double>> present;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] != "-")
            present.emplace_back(first + static_cast<int64_t>(i), Number(cells[i]));
    }
    std::vector<std::pair<int64_t, VInterval>> bands;
    for (size_t i = 0; i < present.size(); ++i) {
        // The last present number has no successor, so its band runs to kTop. Every band is closed
        // at its top end.
        const double end = i + 1 < present.size() ? present[i + 1].second : kTop;
        bands.emplace_back(present[i].first,
                           VInterval(present[i].second, end, present[i].first == 1 && degree1Closed, true));
    }
    return bands;
}

// Drops the descriptive leading cells so that DegreeBands sees only the number columns. from must
// not exceed the line's cell count.
std::vector<std::string> Tail(const std::vector<std::string>& cells, size_t from)
{
    return std::vector<std::string>(cells.begin() + static_cast<std::ptrdiff_t>(from), cells.end());
}

// The level, pit and distortion tables: three lines per speed band.
template <size_t N>
void CheckNormTable(const std::array<VNormRecord, N>& table, const char* text, int first, bool degree1Closed)
{
    // Lines come in groups of three. The pit line carries the passenger and freight speed cells in
    // columns 0 and 1, while the distortion and level lines contribute only their numbers from
    // column 3. A trailing group of fewer than three lines is not read.
    const auto lines = Lines(text);
    size_t row = 0;
    for (size_t l = 0; l + 2 < lines.size(); l += 3) {
        // A dropped or extra line shifts the grouping. This assertion then stops the test instead
        // of treating a distortion or level line as a pit line.
        ASSERT_EQ(lines[l][2], "Pit");
        const auto pit = DegreeBands(Tail(lines[l], 3), first, degree1Closed);
        const auto distortion = DegreeBands(Tail(lines[l + 1], 3), first, degree1Closed);
        const auto level = DegreeBands(Tail(lines[l + 2], 3), first, degree1Closed);
        // The degrees come from the pit line, and distortion and level are indexed by the same d,
        // so all three lines of a group need their dashes in the same columns. Records are
        // expected in speed-band order and, within a band, by rising degree, one per present
        // number. row runs on across groups.
        for (size_t d = 0; d < pit.size(); ++d, ++row) {
            ASSERT_LT(row, N);
            const VNormRecord& r = table[row];
            EXPECT_EQ(r.Speeds, Speeds(lines[l][0])) << row;
            EXPECT_EQ(r.FreightSpeeds, Speeds(lines[l][1])) << row;
            EXPECT_EQ(r.Degree, pit[d].first) << row;
            EXPECT_TRUE(SameBand(r.Pit, pit[d].second)) << row;
            EXPECT_TRUE(SameBand(r.Distortion, distortion[d].second)) << row;
            EXPECT_TRUE(SameBand(r.Level, level[d].second)) << row;
        }
    }
    // Catches records left over after the last group.
    EXPECT_EQ(row, N);
}

}  // namespace

TEST(PrintedTables, LevelPitAndDistortion)
{
    // Degrees 1 to 4, with degree 1 closed below. The first group's pit gives [8, 8], (8, 13],
    // (13, 18] and (18, DBL_MAX], and the [0, 15] group gives only degrees 3 and 4.
    CheckNormTable(NormTable, R"(
| [201, 250] | *none* | Pit | 8 | 8 | 13 | 18 |
| | | Distortion | 7 | 8 | 12 | 14 |
| | | Level | 6 | 7 | 13 | 16 |
| [161, 200] | *none* | Pit | 9 | 10 | 14 | 18 |
| | | Distortion | 7 | 9 | 12 | 15 |
| | | Level | 8 | 9 | 16 | 18 |
| [141, 160] | *none* | Pit | 10 | 11 | 15 | 18 |
| | | Distortion | 7 | 9 | 12 | 16 |
| | | Level | 8 | 9 | 16 | 18 |
| [121, 140] | *none* | Pit | 10 | 11 | 15 | 20 |
| | | Distortion | 7 | 9 | 12 | 16 |
| | | Level | 8 | 10 | 16 | 20 |
| [61, 120] | [61, 90] | Pit | 10 | 12 | 20 | 25 |
| | | Distortion | 9 | 10 | 16 | 20 |
| | | Level | 9 | 12 | 20 | 25 |
| [41, 60] | *none* | Pit | 11 | 14 | 25 | 30 |
| | | Distortion | 11 | 14 | 20 | 25 |
| | | Level | 11 | 14 | 25 | 30 |
| [16, 40] | *none* | Pit | 13 | 16 | 30 | 35 |
| | | Distortion | 13 | 16 | 25 | 30 |
| | | Level | 13 | 16 | 30 | 35 |
| [0, 15] | *none* | Pit | - | - | 35 | 45 |
| | | Distortion | - | - | 35 | 50 |
| | | Level | - | - | 35 | 50 |
)", 1, true);
    // Three columns for degrees 2 to 4, all open below; the pit of the first group gives (10, 15],
    // (15, 20] and (20, DBL_MAX].
    CheckNormTable(NormTableCP617, R"(
| [121, 140] | [81, 90] | Pit | 10 | 15 | 20 |
| | | Distortion | 8 | 12 | 16 |
| | | Level | 6 | 16 | 20 |
| [61, 120] | [61, 80] | Pit | 10 | 20 | 25 |
| | | Distortion | 10 | 16 | 20 |
| | | Level | 8 | 20 | 25 |
| [41, 60] | [41, 60] | Pit | 12 | 25 | 30 |
| | | Distortion | 12 | 20 | 25 |
| | | Level | 10 | 25 | 30 |
| [16, 40] | [16, 40] | Pit | 15 | 30 | 35 |
| | | Distortion | 14 | 25 | 30 |
| | | Level | 12 | 30 | 35 |
| [0, 15] | [0, 15] | Pit | 18 | 35 | 45 |
| | | Distortion | 16 | 30 | 50 |
| | | Level | 15 | 35 | 50 |
)", 2, false);
}

TEST(PrintedTables, JointPitsSpeedLimitsCloseToTheLimitPassportLevel)
{
    // Each line yields two adjacent records, for degrees 3 and 4. Column 2 of line l is the pit
    // band of record 2l, and column 3 is that of record 2l + 1.
    auto lines = Lines(R"(
| [121, 140] | [81, 90] | [11, 15] | (15, DBL_MAX] |
| [61, 120] | [61, 80] | [11, 20] | (20, DBL_MAX] |
| [41, 60] | [41, 60] | [13, 25] | (25, DBL_MAX] |
| [16, 40] | [16, 40] | [16, 30] | (30, DBL_MAX] |
| [0, 15] | [0, 15] | [19, 35] | (35, DBL_MAX] |
)");
    ASSERT_EQ(lines.size() * 2, JointPitNormTable.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        for (size_t d = 0; d < 2; ++d) {
            const VJointPitNormRecord& r = JointPitNormTable[2 * l + d];
            EXPECT_EQ(r.Speeds, Speeds(lines[l][0])) << l;
            EXPECT_EQ(r.FreightSpeeds, Speeds(lines[l][1])) << l;
            EXPECT_EQ(r.Degree, static_cast<int64_t>(3 + d)) << l;
            EXPECT_TRUE(SameBand(r.Pit, Band(lines[l][2 + d]))) << l;
        }
    }
    // Columns 0 to 4 are the Rich, ShortRich, Pit, Distortion and Level values in that order, and
    // column 5 is the speed. Lines map one to one onto records.
    lines = Lines(R"(
| 64 | 49 | 34 | 34 | 34 | 0 |
| 50 | 40 | 30 | 25 | 30 | 15 |
| 40 | 35 | 25 | 20 | 25 | 40 |
| 35 | 25 | 20 | 16 | 20 | 60 |
| 25 | 15 | 15 | 12 | 16 | 120 |
)");
    ASSERT_EQ(lines.size(), SpeedLimitTable.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        const VSpeedLimitRecord& r = SpeedLimitTable[l];
        // Gathering the fields in column order lets one loop compare them, with exact equality.
        const double values[] = {r.Rich, r.ShortRich, r.Pit, r.Distortion, r.Level};
        for (size_t c = 0; c < 5; ++c)
            EXPECT_EQ(values[c], Number(lines[l][c])) << l << " " << c;
        EXPECT_EQ(r.Speed.GetValue(), Number(lines[l][5])) << l;
    }
    // Passenger and freight speeds come first, then one band per field in the order of the bands
    // array below, each with explicit brackets.
    lines = Lines(R"(
| [121, 140] | *none* | [24, 25] | [15, 15] | [15, 15] | [12, 12] | [15, 16] |
| [61, 120] | [61, 90] | [33, 35] | [24, 25] | [19, 20] | [15, 16] | [19, 20] |
| [41, 60] | [41, 60] | [37, 40] | [33, 35] | [24, 25] | [19, 20] | [24, 25] |
| [15, 40] | [16, 40] | [46, 50] | [37, 40] | [28, 30] | [24, 25] | [28, 30] |
)");
    ASSERT_EQ(lines.size(), CloseToLimitTable.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        const VCloseToLimitRecord& r = CloseToLimitTable[l];
        EXPECT_EQ(r.PassengerSpeeds, Speeds(lines[l][0])) << l;
        EXPECT_EQ(r.FreightSpeeds, Speeds(lines[l][1])) << l;
        const VInterval* bands[] = {&r.Rich, &r.ShortRich, &r.Pit, &r.Distortion, &r.Level};
        for (size_t c = 0; c < 5; ++c)
            EXPECT_TRUE(SameBand(*bands[c], Band(lines[l][2 + c]))) << l << " " << c;
    }
    // Column 0 numbers the row and is not read. Column 1 is the speed band and column 2 the level
    // band.
    lines = Lines(R"(
| 1 | [141, 250] | (10, DBL_MAX] |
| 2 | [101, 140] | (15, DBL_MAX] |
| 3 | [61, 100] | (20, DBL_MAX] |
| 4 | [0, 60] | (25, DBL_MAX] |
)");
    ASSERT_EQ(lines.size(), PassportLevelNormTable.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        EXPECT_EQ(PassportLevelNormTable[l].Speeds, Speeds(lines[l][1])) << l;
        EXPECT_TRUE(SameBand(PassportLevelNormTable[l].Level, Band(lines[l][2]))) << l;
    }
}

TEST(PrintedTables, Narrowing)
{
    // Each entry pairs a table with its text and with the degree of its first band column. The
    // span lets both tables, whose sizes differ, share one loop.
    const struct {
        std::span<const VNarrowNormRecord> table;
        const char* text;
        int64_t first;
    } tables[] = {{NarrowNormTable, R"(
| 1 | 1520 | [201, 250] | *none* | (3, 3] | (3, 5] | (5, 6] | (6, DBL_MAX] |
| 2 | 1520 | [161, 200] | *none* | (3, 4] | (4, 6] | (6, 8] | (8, DBL_MAX] |
| 3 | 1520 | [141, 160] | *none* | (4, 5] | (5, 7] | (7, 8] | (8, DBL_MAX] |
| 4 | 1520 | [0, 140] | [0, 90] | [4, 6] | (6, 7] | (7, 8] | (8, DBL_MAX] |
| 5 | 1524 | [121, 140] | *none* | [4, 8] | (8, 10] | (10, 12] | (12, DBL_MAX] |
| 6 | 1524 | [61, 120] | [61, 90] | [4, 10] | (10, 11] | (11, 12] | (12, DBL_MAX] |
| 7 | 1524 | [0, 60] | [0, 60] | [4, 10] | (10, 11] | (11, 12] | (12, DBL_MAX] |
| 8 | 1530 | [101, 120] | [81, 90] | [4, 10] | (10, 15] | (14, 15] | (15, DBL_MAX] |
| 9 | 1530 | [61, 100] | [61, 80] | [4, 10] | (10, 14] | (14, 15] | (15, DBL_MAX] |
| 10 | 1530 | [26, 60] | [26, 60] | [4, 10] | (10, 14] | (14, 15] | (15, DBL_MAX] |
| 11 | 1530 | [0, 25] | [0, 25] | [4, 12] | (12, 16] | (16, 18] | (18, DBL_MAX] |
| 12 | 1535 | [121, 140] | [81, 90] | [4, 8] | (8, 12] | (12, 15] | (15, DBL_MAX] |
| 13 | 1535 | [101, 120] | [81, 90] | [4, 12] | (12, 16] | (16, 18] | (18, DBL_MAX] |
| 14 | 1535 | [61, 100] | [61, 80] | [4, 12] | (12, 16] | (16, 18] | (18, DBL_MAX] |
| 15 | 1535 | [26, 60] | [26, 60] | [4, 14] | (14, 16] | (16, 18] | (18, DBL_MAX] |
| 16 | 1535 | [0, 25] | [0, 25] | [4, 14] | (14, 16] | (16, 23] | (23, DBL_MAX] |
| 17 | 1540 | [121, 140] | [81, 90] | [4, 16] | (16, 18] | (18, 20] | (20, DBL_MAX] |
| 18 | 1540 | [101, 120] | [81, 90] | [4, 16] | (16, 18] | (18, 20] | (20, DBL_MAX] |
| 19 | 1540 | [61, 100] | [61, 80] | [4, 16] | (16, 18] | (18, 20] | (20, DBL_MAX] |
| 20 | 1540 | [26, 60] | [26, 60] | [4, 16] | (16, 18] | (18, 20] | (20, DBL_MAX] |
| 21 | 1540 | [0, 25] | [0, 25] | [4, 16] | (16, 20] | (20, 28] | (28, DBL_MAX] |
)", 1}, {NarrowNormTableCP617, R"(
| 1 | 1520 | [0, 140] | [0, 90] | (4, 6] | (6, 8] | (8, DBL_MAX] |
| 2 | 1524 | [0, 140] | [0, 90] | (4, 10] | (10, 12] | (12, DBL_MAX] |
| 3 | 1530 | [101, 140] | [81, 90] | (4, 10] | (10, 12] | (12, DBL_MAX] |
| 4 | 1530 | [61, 100] | [61, 80] | (4, 10] | (10, 15] | (15, DBL_MAX] |
| 5 | 1530 | [26, 60] | [26, 60] | (4, 10] | (10, 15] | (15, DBL_MAX] |
| 6 | 1530 | [0, 25] | [0, 25] | (4, 10] | (10, 15] | (15, DBL_MAX] |
| 7 | 1535 | [101, 140] | [81, 90] | (4, 12] | (12, 15] | (15, DBL_MAX] |
| 8 | 1535 | [61, 100] | [61, 80] | (4, 12] | (12, 18] | (18, DBL_MAX] |
| 9 | 1535 | [26, 60] | [26, 60] | (4, 12] | (12, 18] | (18, DBL_MAX] |
| 10 | 1535 | [0, 25] | [0, 25] | (4, 12] | (12, 18] | (18, DBL_MAX] |
| 11 | 1540 | [61, 100] | [61, 80] | (4, 15] | (15, 20] | (20, DBL_MAX] |
| 12 | 1540 | [26, 60] | [26, 60] | (4, 15] | (15, 20] | (20, DBL_MAX] |
| 13 | 1540 | [0, 25] | [0, 25] | (4, 15] | (15, 20] | (20, DBL_MAX] |
)", 2}};
    for (const auto& t : tables) {
        size_t row = 0;
        for (const auto& line : Lines(t.text)) {
            // Column 0 numbers the line and is not read. Every band cell from column 4 on is a
            // record of its own, with degree first + (c - 4) and the width and speeds of its line.
            // A NarrowNormTable line therefore gives four records and a NarrowNormTableCP617 line
            // gives three.
            for (size_t c = 4; c < line.size(); ++c, ++row) {
                ASSERT_LT(row, t.table.size());
                const VNarrowNormRecord& r = t.table[row];
                EXPECT_EQ(r.NormWidth, Number(line[1])) << row;
                EXPECT_EQ(r.Speeds, Speeds(line[2])) << row;
                EXPECT_EQ(r.FreightSpeeds, Speeds(line[3])) << row;
                EXPECT_EQ(r.Degree, t.first + static_cast<int64_t>(c - 4)) << row;
                EXPECT_TRUE(SameBand(r.Narrow, Band(line[c]))) << row;
            }
        }
        // Surplus records after the last line fail here.
        EXPECT_EQ(row, t.table.size());
    }
}

TEST(PrintedTables, Alignment)
{
    size_t row = 0;
    // Column 0 is the speed band and column 1 the length band. The numbers from column 2 give
    // degrees 1 to 4, with degree 1 closed. The [0, 15] lines have dashes for degrees 1 and 2 and
    // so give two records each.
    for (const auto& line : Lines(R"(
| [201, 250] | (0, 20] | 9 | 10 | 14 | 18 |
| [201, 250] | (20, 40] | 11 | 12 | 18 | 24 |
| [201, 250] | (40, 60] | 12 | 15 | 19 | 27 |
| [161, 200] | (0, 20] | 9 | 10 | 15 | 20 |
| [161, 200] | (20, 40] | 12 | 15 | 20 | 27 |
| [161, 200] | (40, 60] | 15 | 20 | 23 | 30 |
| [141, 160] | (0, 20] | 9 | 10 | 15 | 22 |
| [141, 160] | (20, 40] | 12 | 15 | 23 | 30 |
| [141, 160] | (40, 60] | 15 | 20 | 25 | 35 |
| [121, 140] | (0, 20] | 10 | 12 | 15 | 25 |
| [121, 140] | (20, 40] | 16 | 20 | 25 | 35 |
| [61, 120] | (0, 20] | 10 | 15 | 25 | 35 |
| [61, 120] | (20, 40] | 16 | 20 | 35 | 40 |
| [41, 60] | (0, 20] | 18 | 20 | 35 | 40 |
| [41, 60] | (20, 40] | 25 | 30 | 40 | 50 |
| [16, 40] | (0, 20] | 18 | 20 | 40 | 50 |
| [16, 40] | (20, 40] | 25 | 30 | 50 | 65 |
| [0, 15] | (0, 20] | - | - | 50 | 65 |
| [0, 15] | (20, 40] | - | - | 65 | 90 |
)")) {
        for (const auto& [degree, band] : DegreeBands(Tail(line, 2), 1, true)) {
            ASSERT_LT(row, RichNormTable.size());
            // row is advanced before the messages stream it, so failures report the record's index
            // plus one.
            const VRichNormRecord& r = RichNormTable[row++];
            EXPECT_EQ(r.Speeds, Speeds(line[0])) << row;
            // No record of this table carries a freight band.
            EXPECT_EQ(r.FreightSpeeds, NoSpeedBand) << row;
            EXPECT_TRUE(SameBand(r.Length, Band(line[1]))) << row;
            EXPECT_EQ(r.Degree, degree) << row;
            EXPECT_TRUE(SameBand(r.Rich, band)) << row;
        }
    }
    EXPECT_EQ(row, RichNormTable.size());
    row = 0;
    // Speed, freight speed and length bands come first, then degrees 2 to 4, open below. The two
    // [16, 40] lines give (20, 40] before (0, 20], which is the order the records are expected in.
    for (const auto& line : Lines(R"(
| [121, 140] | [81, 90] | (0, 20] | 10 | 15 | 25 |
| [121, 140] | [81, 90] | (20, 40] | 15 | 25 | 35 |
| [61, 120] | [61, 80] | (0, 20] | 10 | 25 | 35 |
| [61, 120] | [61, 80] | (20, 40] | 15 | 35 | 40 |
| [41, 60] | [41, 60] | (0, 20] | 15 | 35 | 40 |
| [41, 60] | [41, 60] | (20, 40] | 25 | 40 | 50 |
| [16, 40] | [16, 40] | (20, 40] | 30 | 50 | 65 |
| [16, 40] | [16, 40] | (0, 20] | 20 | 40 | 50 |
| [0, 15] | [0, 15] | (0, 20] | 25 | 50 | 65 |
| [0, 15] | [0, 15] | (20, 40] | 35 | 65 | 90 |
)")) {
        for (const auto& [degree, band] : DegreeBands(Tail(line, 3), 2, false)) {
            ASSERT_LT(row, RichNormTableCP617.size());
            const VRichNormRecord& r = RichNormTableCP617[row++];
            EXPECT_EQ(r.Speeds, Speeds(line[0])) << row;
            EXPECT_EQ(r.FreightSpeeds, Speeds(line[1])) << row;
            EXPECT_TRUE(SameBand(r.Length, Band(line[2]))) << row;
            EXPECT_EQ(r.Degree, degree) << row;
            EXPECT_TRUE(SameBand(r.Rich, band)) << row;
        }
    }
    EXPECT_EQ(row, RichNormTableCP617.size());
}

TEST(PrintedTables, Widening)
{
    size_t row = 0;
    // The columns are speed, freight speed, radius band and norm width, then degrees 1 to 4, none
    // closed below. A dash in the degree 3 column, as in the 1530 [26, 60] line, leaves no degree
    // 3 record and stretches degree 2 to (14, 16].
    for (const auto& line : Lines(R"(
| [201, 250] | *none* | *any* | 1520 | 5 | 6 | 10 | 14 |
| [161, 200] | *none* | [3000, DBL_MAX] | 1520 | 6 | 7 | 12 | 14 |
| [161, 200] | *none* | [0, 3000) | 1520 | 8 | 9 | 14 | 16 |
| [141, 160] | *none* | [3000, DBL_MAX] | 1520 | 7 | 8 | 13 | 16 |
| [141, 160] | *none* | [0, 3000) | 1520 | 8 | 10 | 16 | 18 |
| [121, 140] | *none* | *any* | 1520 | 9 | 14 | 16 | 20 |
| [121, 140] | *none* | *any* | 1524 | 9 | 10 | 14 | 16 |
| [121, 140] | *none* | *any* | 1530 | 9 | 10 | 11 | 12 |
| [101, 120] | [81, 90] | *any* | 1535 | 5 | 9 | 10 | 11 |
| [101, 120] | [81, 90] | *any* | 1520 | 9 | 16 | 18 | 22 |
| [101, 120] | [81, 90] | *any* | 1524 | 9 | 12 | 14 | 18 |
| [101, 120] | [81, 90] | *any* | 1530 | 9 | 12 | 14 | 16 |
| [61, 100] | [61, 80] | *any* | 1520 | 9 | 18 | 20 | 24 |
| [61, 100] | [61, 80] | *any* | 1524 | 9 | 14 | 16 | 20 |
| [61, 100] | [61, 80] | *any* | 1530 | 9 | 12 | 14 | 16 |
| [61, 100] | [61, 80] | *any* | 1535 | 5 | 9 | 10 | 11 |
| [26, 60] | [26, 60] | *any* | 1520 | 9 | 18 | 22 | 26 |
| [26, 60] | [26, 60] | *any* | 1524 | 9 | 14 | 16 | 22 |
| [26, 60] | [26, 60] | *any* | 1530 | 9 | 14 | - | 16 |
| [26, 60] | [26, 60] | *any* | 1535 | 5 | 10 | 11 | 13 |
| [26, 60] | [26, 60] | *any* | 1540 | 5 | 7 | - | 8 |
| [0, 25] | [0, 25] | *any* | 1520 | 9 | 18 | 26 | 28 |
| [0, 25] | [0, 25] | *any* | 1524 | 9 | 14 | 22 | 24 |
| [0, 25] | [0, 25] | *any* | 1530 | 9 | 14 | 16 | 18 |
| [0, 25] | [0, 25] | *any* | 1535 | 5 | 10 | 11 | 13 |
| [0, 25] | [0, 25] | *any* | 1540 | 5 | 7 | - | 8 |
)")) {
        for (const auto& [degree, band] : DegreeBands(Tail(line, 4), 1, false)) {
            ASSERT_LT(row, WidenNormTable.size());
            const VWidenNormRecord& r = WidenNormTable[row++];
            EXPECT_EQ(r.Speeds, Speeds(line[0])) << row;
            EXPECT_EQ(r.FreightSpeeds, Speeds(line[1])) << row;
            EXPECT_TRUE(SameBand(r.Radius, Band(line[2]))) << row;
            EXPECT_EQ(r.NormWidth, Number(line[3])) << row;
            EXPECT_EQ(r.Degree, degree) << row;
            EXPECT_TRUE(SameBand(r.Widen, band)) << row;
        }
    }
    EXPECT_EQ(row, WidenNormTable.size());
    row = 0;
    // This text has no radius column, so every record is expected to span every radius, Closed(0,
    // kTop). The numbers from column 3 give degrees 2 to 4. A line with two dashes, such as the
    // 1540 [101, 140] one, gives a single degree 4 record, (6, DBL_MAX].
    for (const auto& line : Lines(R"(
| [101, 140] | [81, 90] | 1520 | 8 | 14 | 16 |
| [101, 140] | [81, 90] | 1524 | 8 | 14 | 16 |
| [101, 140] | [81, 90] | 1530 | 8 | 14 | 16 |
| [101, 140] | [81, 90] | 1535 | 6 | 9 | 11 |
| [101, 140] | [81, 90] | 1540 | - | - | 6 |
| [61, 100] | [61, 80] | 1520 | 8 | 18 | 22 |
| [61, 100] | [61, 80] | 1524 | 8 | 16 | 20 |
| [61, 100] | [61, 80] | 1530 | 8 | 14 | 16 |
| [61, 100] | [61, 80] | 1535 | 6 | 9 | 11 |
| [61, 100] | [61, 80] | 1540 | 6 | - | 8 |
| [26, 60] | [26, 60] | 1520 | 8 | 20 | 26 |
| [26, 60] | [26, 60] | 1524 | 8 | 16 | 22 |
| [26, 60] | [26, 60] | 1530 | 8 | 14 | 16 |
| [26, 60] | [26, 60] | 1535 | 8 | 11 | 13 |
| [26, 60] | [26, 60] | 1540 | 6 | - | 8 |
| [0, 25] | [0, 25] | 1520 | 10 | 26 | 28 |
| [0, 25] | [0, 25] | 1524 | 10 | 22 | 24 |
| [0, 25] | [0, 25] | 1530 | 10 | 16 | 18 |
| [0, 25] | [0, 25] | 1535 | 10 | 11 | 13 |
| [0, 25] | [0, 25] | 1540 | - | - | 8 |
)")) {
        for (const auto& [degree, band] : DegreeBands(Tail(line, 3), 2, false)) {
            ASSERT_LT(row, WidenNormTableCP617.size());
            const VWidenNormRecord& r = WidenNormTableCP617[row++];
            EXPECT_EQ(r.Speeds, Speeds(line[0])) << row;
            EXPECT_EQ(r.FreightSpeeds, Speeds(line[1])) << row;
            EXPECT_TRUE(SameBand(r.Radius, Closed(0, kTop))) << row;
            EXPECT_EQ(r.NormWidth, Number(line[2])) << row;
            EXPECT_EQ(r.Degree, degree) << row;
            EXPECT_TRUE(SameBand(r.Widen, band)) << row;
        }
    }
    EXPECT_EQ(row, WidenNormTableCP617.size());
}

TEST(PrintedTables, AccelerationRampsAndWear)
{
    // Column 0 numbers the row and is not read. The radius band follows the category cell, and
    // then come four numbers. The third line from the end of the sapsan rows has a radius band
    // open at its top.
    auto lines = Lines(R"(
| 1 | 0 пасс | [0, DBL_MAX] | 0.6 | 0.65 | 0.9 | 0.7 |
| 2 | 1 груз | [0, DBL_MAX] | 0.6 | 0.65 | 0.9 | 0.7 |
| 3 | 2 прж | [0, DBL_MAX] | 0.6 | 0.65 | 0.9 | 0.7 |
| 4 | 3 ср взв | [0, DBL_MAX] | 0.6 | 0.3 | 0.5 | 0.3 |
| 5 | 4 сапсан | [0, 1600) | 0.6 | 0.67 | 0.9 | 0.7 |
| 6 | 4 сапсан | [1600, 3000) | 0.6 | 0.77 | 1.0 | 0.8 |
| 7 | 4 сапсан | [3000, DBL_MAX) | 0.6 | 0.87 | 1.1 | 0.9 |
| 8 | 5 стриж | [0, DBL_MAX] | 0.6 | 1.1 | 1.4 | 1.2 |
| 9 | 6 ласточка | (0, 400] | 0.6 | 0.67 | 0.9 | 0.7 |
| 10 | 6 ласточка | (400, DBL_MAX] | 0.6 | 0.87 | 1.1 | 0.9 |
| 11 | 7 аллегро | [0, DBL_MAX] | 0.6 | 0.95 | 1.2 | 1.0 |
| 12 | 8 аллегро с нк | [0, DBL_MAX] | 0.9 | 1.4 | 1.7 | 1.5 |
| 13 | 9 н.эксп. | [0, DBL_MAX] | 0.6 | 0.65 | 0.9 | 0.7 |
| 14 | 10 тальго | [0, DBL_MAX] | 0.6 | 0.95 | 1.2 | 1.0 |
| 15 | 11 груз. до 120 | [0, DBL_MAX] | 0.6 | 0.65 | 0.9 | 0.7 |
| 16 | 12 груз. до 140 | [0, DBL_MAX] | 0.6 | 0.65 | 0.9 | 0.7 |
| 17 | 13 эксперимент | [0, DBL_MAX] | 0.6 | 0.65 | 0.9 | 0.7 |
)");
    ASSERT_EQ(lines.size(), AnpNormTable.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        const VAnpNormRecord& r = AnpNormTable[l];
        // std::stoi reads the leading category number and stops at the first character that is not
        // part of it, so the words after the number are ignored.
        EXPECT_EQ(r.Category, std::stoi(lines[l][1])) << l;
        EXPECT_TRUE(SameBand(r.Radius, Band(lines[l][2]))) << l;
        EXPECT_EQ(r.Psi, Number(lines[l][3])) << l;
        EXPECT_EQ(r.CloseToUnsafe, Number(lines[l][4])) << l;
        EXPECT_EQ(r.Horizontal, Number(lines[l][5])) << l;
        EXPECT_EQ(r.Average, Number(lines[l][6])) << l;
    }
    // Two tables side by side, the second one row shorter.
    lines = Lines(R"(
| [141, 250] | 2 | [121, 250] | 2.5 |
| [121, 140] | 2.5 | [101, 120] | 3 |
| [101, 120] | 3 | [81, 100] | 3.5 |
| [81, 100] | 3.5 | [61, 80] | 4 |
| [61, 80] | 4 | [26, 60] | 4.5 |
| [26, 60] | 4.5 | [1, 25] | 5 |
| [1, 25] | 5 | | |
)");
    // Only the left table's size is asserted. The right pair of cells is checked against
    // OtvodWidthNormTableCP617 line by line, with ASSERT_LT guarding its shorter length. Each
    // limit cell n is expected as the band Closed(n, kTop).
    ASSERT_EQ(lines.size(), OtvodWidthNormTable.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        EXPECT_EQ(OtvodWidthNormTable[l].Speeds, Speeds(lines[l][0])) << l;
        EXPECT_TRUE(SameBand(OtvodWidthNormTable[l].OtvodWidth, Closed(Number(lines[l][1]), kTop))) << l;
        // The empty cells of the last line mark the end of the right table, and Number would throw
        // on them.
        if (lines[l][2].empty())
            continue;
        ASSERT_LT(l, OtvodWidthNormTableCP617.size());
        EXPECT_EQ(OtvodWidthNormTableCP617[l].Speeds, Speeds(lines[l][2])) << l;
        EXPECT_TRUE(SameBand(OtvodWidthNormTableCP617[l].OtvodWidth, Closed(Number(lines[l][3]), kTop))) << l;
    }
    // Four speed columns, Freight140Speed, Freight120Speed, FreightSpeed and PassengerSpeed, are
    // followed by the limit. Lines map one to one onto records.
    lines = Lines(R"(
| 140 | 120 | 90 | 250 | 0.7 |
| 140 | 120 | 90 | 220 | 0.8 |
| 140 | 120 | 90 | 200 | 0.9 |
| 140 | 120 | 90 | 180 | 1.0 |
| 140 | 120 | 90 | 160 | 1.1 |
| 140 | 120 | 90 | 140 | 1.2 |
| 90 | 90 | 90 | 120 | 1.4 |
| 90 | 90 | 90 | 110 | 1.5 |
| 90 | 90 | 90 | 100 | 1.6 |
| 90 | 90 | 90 | 95 | 1.7 |
| 85 | 85 | 85 | 90 | 1.8 |
| 80 | 80 | 80 | 85 | 1.9 |
| 75 | 75 | 75 | 80 | 2.1 |
| 70 | 70 | 70 | 75 | 2.3 |
| 65 | 65 | 65 | 70 | 2.5 |
| 60 | 60 | 60 | 65 | 2.7 |
| 55 | 55 | 55 | 55 | 2.9 |
| 50 | 50 | 50 | 50 | 3.0 |
| 40 | 40 | 40 | 40 | 3.1 |
| 25 | 25 | 25 | 25 | 3.2 |
)");
    ASSERT_EQ(lines.size(), TapNormTable.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        const VTapNormRecord& r = TapNormTable[l];
        EXPECT_EQ(r.Freight140Speed.GetValue(), Number(lines[l][0])) << l;
        EXPECT_EQ(r.Freight120Speed.GetValue(), Number(lines[l][1])) << l;
        EXPECT_EQ(r.FreightSpeed.GetValue(), Number(lines[l][2])) << l;
        EXPECT_EQ(r.PassengerSpeed.GetValue(), Number(lines[l][3])) << l;
        EXPECT_EQ(r.Limit, Number(lines[l][4])) << l;
    }
    // Column 0 numbers the row and is not read. The radius, speed and freight bands follow, then
    // the limit, where DBL_MAX reads as kTop.
    lines = Lines(R"(
| 1 | (0, 350] | [201, 250] | *none* | 4 |
| 2 | (0, 350] | [141, 200] | *none* | 6 |
| 3 | (0, 350] | [101, 140] | *none* | 15 |
| 4 | (0, 350] | [61, 100] | [61, 80] | 18 |
| 5 | (0, 350] | [51, 60] | [51, 60] | 20 |
| 6 | (0, 350] | [0, 50] | [0, 50] | DBL_MAX |
| 7 | (350, DBL_MAX] | [201, 250] | *none* | 4 |
| 8 | (350, DBL_MAX] | [141, 200] | *none* | 6 |
| 9 | (350, DBL_MAX] | [101, 140] | *none* | 15 |
| 10 | (350, DBL_MAX] | [81, 100] | [61, 80] | 18 |
| 11 | (350, DBL_MAX] | [51, 80] | [51, 60] | 20 |
| 12 | (350, DBL_MAX] | [0, 50] | [0, 50] | DBL_MAX |
)");
    ASSERT_EQ(lines.size(), WearNormTable436.size());
    for (size_t l = 0; l < lines.size(); ++l) {
        const VWearNormRecord& r = WearNormTable436[l];
        EXPECT_TRUE(SameBand(r.Radius, Band(lines[l][1]))) << l;
        EXPECT_EQ(r.Speeds, Speeds(lines[l][2])) << l;
        EXPECT_EQ(r.FreightSpeeds, Speeds(lines[l][3])) << l;
        EXPECT_EQ(r.Limit, Number(lines[l][4])) << l;
    }
}

}  // namespace printedtables_test
