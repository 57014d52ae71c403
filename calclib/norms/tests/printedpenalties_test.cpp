/*
 * Compares every row of the penalty tables in VDetectTables with a typed-in printed form. Tables()
 * builds one VDetectTables the first time it is called. Each test hands a table and a raw string
 * to CheckTable. CheckTable splits each non-empty line with Cells and parses the cells with
 * Number, Band and Steps. It then walks the table's rows in order, one row for each step of the
 * line, and finally requires that no row is left over. A table whose rows are right but in another
 * order fails too.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "calclib/norms/detecttables.h"

namespace printedpenalties_test {

// Every cell of the eight penalty tables against their printed form: the
// lines below are the tables as printed, one line per group of rows (norm,
// speed band, length band, radius band, the pairs "lower bound: points", the
// open upper end of the last row), keyed in apart from the data of the
// library, so a cell mistyped in one place shows here.

namespace {

std::string Trim(const std::string& s)
{
    // Only spaces are trimmed; a tab or line break stays in the cell.
    const size_t b = s.find_first_not_of(' ');
    const size_t e = s.find_last_not_of(' ');
    // When the text has no non-space character the result is empty; otherwise e is found as well
    // and the substring runs from b to e inclusive.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The cells of a printed line, the outer bars dropped.
std::vector<std::string> Cells(const std::string& line)
{
    std::vector<std::string> cells;
    std::string cell;
    // Starts at 1 to skip the leading bar. Text after the last bar is never pushed, so "| a | b |"
    // gives two cells, not three.
    for (size_t i = 1; i < line.size(); ++i) {
        // Each bar closes the cell collected so far.
        if (line[i] == '|') {
            cells.push_back(Trim(cell));
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return cells;
}

double Number(const std::string& text)
{
    // std::stod cannot read the name, so this one spelling is mapped by hand.
    if (text == "DBL_MAX")
        return DBL_MAX;
    size_t used = 0;
    // std::stod throws on text with no leading number. The check below also rejects trailing text,
    // so "12x" throws instead of reading as 12.
    const double value = std::stod(text, &used);
    if (used != text.size())
        throw std::invalid_argument("not a number: " + text);
    return value;
}

// "any", "[a, b]", "(a, b]", "[a, b)", "(a, b)".
VInterval Band(const std::string& text)
{
    // "any" means the whole double range, closed at both ends.
    if (text == "any")
        return VInterval(-DBL_MAX, DBL_MAX, true, true);
    const size_t comma = text.find(',');
    // Expects exactly one space after the comma. For "(0, 20]", comma is 2, so begin is the text
    // "0" and end is the 2 characters from index 4, "20". The bracket chars give the closed flags:
    // here begin open and end closed.
    return VInterval(Number(text.substr(1, comma - 1)), Number(text.substr(comma + 2, text.size() - comma - 3)),
                     text.front() == '[', text.back() == ']');
}

struct Step {
    // The lower bound of the value band that earns these points.
    double bound;
    int32_t points;
};

// "17: 1, 21: 2, 25: 3".
std::vector<Step> Steps(const std::string& text)
{
    std::vector<Step> steps;
    std::istringstream in(text);
    std::string pair;
    // Splits "17: 1, 21: 2" into "17: 1" and " 21: 2". The trims below drop the space before each
    // number.
    while (std::getline(in, pair, ',')) {
        const size_t colon = pair.find(':');
        // Points are read as a double, then cast; every printed points value is a whole number.
        steps.push_back({Number(Trim(pair.substr(0, colon))), static_cast<int32_t>(Number(Trim(pair.substr(colon + 1))))});
    }
    return steps;
}

bool Same(const VInterval& a, const VInterval& b)
{
    // Exact == is enough here, since every printed bound is a whole number or DBL_MAX. The closed
    // flags must match too.
    return a.begin == b.begin && a.beginClosed == b.beginClosed && a.end == b.end && a.endClosed == b.endClosed;
}

// The rows of the table against the printed groups, row by row and cell by
// cell, and no row left over.
void CheckTable(const VPenaltyTable& table, const char* text)
{
    const std::vector<VPenaltyRow>& rows = table.GetRows();
    std::istringstream in(text);
    std::string line;
    // Counts table rows across all lines, since one printed line covers several rows.
    size_t row = 0;
    while (std::getline(in, line)) {
        // Skips the empty lines that the raw string has right after its opening and before its
        // close.
        if (line.empty())
            continue;
        const auto cells = Cells(line);
        // Norm, speed band, length band, radius band, steps, and the top of the last value band.
        // ASSERT returns from CheckTable, so a malformed line stops the check.
        ASSERT_EQ(cells.size(), 6u) << line;
        const int32_t norm = static_cast<int32_t>(Number(cells[0]));
        // The speed cell "201-250" is split at its dash into the two integer ends.
        const size_t dash = cells[1].find('-');
        const int32_t low = static_cast<int32_t>(Number(cells[1].substr(0, dash)));
        const int32_t high = static_cast<int32_t>(Number(cells[1].substr(dash + 1)));
        const VInterval length = Band(cells[2]);
        const VInterval radius = Band(cells[3]);
        const auto steps = Steps(cells[4]);
        // The open upper end of the last step's value band.
        const double top = Number(cells[5]);
        // row moves with s, one table row per step.
        for (size_t s = 0; s < steps.size(); ++s, ++row) {
            // Stops before indexing past the table when the printed form has more steps than the
            // table has rows.
            ASSERT_LT(row, rows.size()) << line;
            const VPenaltyRow& r = rows[row];
            const std::string where = line + " step " + std::to_string(s);
            EXPECT_EQ(r.Points, steps[s].points) << where;
            // The norm band must be the single closed point [norm, norm].
            EXPECT_TRUE(r.Norm.begin == norm && r.Norm.end == norm && r.Norm.beginClosed && r.Norm.endClosed)
                << where;
            // Both ends of the speed band must be closed.
            EXPECT_TRUE(r.Speed.begin == low && r.Speed.end == high && r.Speed.beginClosed && r.Speed.endClosed)
                << where;
            // Each step's value band runs from its own bound up to the next step's bound, closed
            // below and open above; the last runs to top. For "0: 100, 1514: 18, 1515: 2, 1516: 1
            // | 1517", the rows are [0, 1514) for 100 points, [1514, 1515) for 18, [1515, 1516)
            // for 2 and [1516, 1517) for 1.
            const double end = s + 1 < steps.size() ? steps[s + 1].bound : top;
            EXPECT_TRUE(Same(r.Value, VInterval(steps[s].bound, end, true, false))) << where;
            EXPECT_TRUE(Same(r.Length, length)) << where;
            EXPECT_TRUE(Same(r.Radius, radius)) << where;
        }
    }
    // The table must have no rows past the printed ones.
    EXPECT_EQ(row, rows.size());
}

const VDetectTables& Tables()
{
    // A function-local static, built on the first call and then shared by every test in this file.
    static const VDetectTables tables;
    return tables;
}

}  // namespace

TEST(PrintedPenalties, Level)
{
    // Seven speed bands with any length and radius. Each ends at DBL_MAX, so values above the last
    // bound keep its points.
    CheckTable(Tables().GetLevelTable(), R"(
| 0 | 201-250 | any | any | 8: 1, 10: 2, 11: 3, 12: 4, 13: 6, 14: 18, 15: 24, 16: 50, 17: 100 | DBL_MAX |
| 0 | 141-200 | any | any | 10: 1, 11: 2, 12: 3, 13: 4, 14: 6, 15: 18, 16: 20, 17: 24, 18: 32, 19: 100 | DBL_MAX |
| 0 | 121-140 | any | any | 11: 1, 13: 2, 14: 3, 15: 4, 16: 6, 17: 18, 18: 20, 19: 24, 20: 50, 21: 100 | DBL_MAX |
| 0 | 61-120 | any | any | 13: 1, 15: 2, 17: 3, 19: 4, 20: 6, 21: 18, 22: 20, 23: 24, 24: 32, 25: 50, 26: 100 | DBL_MAX |
| 0 | 41-60 | any | any | 15: 1, 19: 2, 21: 3, 23: 4, 25: 6, 26: 18, 27: 20, 28: 24, 29: 32, 30: 50, 31: 100 | DBL_MAX |
| 0 | 16-40 | any | any | 17: 1, 20: 2, 23: 3, 26: 4, 29: 6, 31: 18, 32: 20, 33: 24, 34: 32, 35: 50, 36: 100 | DBL_MAX |
| 0 | 0-15 | any | any | 17: 1, 21: 2, 25: 3, 30: 4, 33: 6, 35: 18, 39: 20, 43: 24, 47: 32, 49: 50, 51: 100 | DBL_MAX |
)");
}

TEST(PrintedPenalties, DistortionAndShortDistortion)
{
    // Every row here has the length band (0, 20].
    CheckTable(Tables().GetDistortionTable(), R"(
| 0 | 201-250 | (0, 20] | any | 9: 1, 10: 2, 11: 3, 12: 6, 13: 19, 14: 36, 15: 100 | DBL_MAX |
| 0 | 161-200 | (0, 20] | any | 10: 1, 11: 3, 12: 6, 13: 19, 14: 26, 15: 55, 16: 100 | DBL_MAX |
| 0 | 141-160 | (0, 20] | any | 10: 1, 11: 3, 12: 6, 13: 19, 14: 22, 15: 36, 16: 55, 17: 100 | DBL_MAX |
| 0 | 121-140 | (0, 20] | any | 10: 1, 11: 3, 12: 6, 13: 19, 14: 22, 15: 26, 16: 55, 17: 100 | DBL_MAX |
| 0 | 61-120 | (0, 20] | any | 11: 1, 12: 2, 13: 4, 14: 6, 15: 19, 16: 22, 17: 26, 19: 36, 20: 55, 21: 100 | DBL_MAX |
| 0 | 41-60 | (0, 20] | any | 15: 1, 18: 3, 19: 4, 20: 6, 21: 19, 22: 22, 23: 26, 24: 36, 25: 55, 26: 100 | DBL_MAX |
| 0 | 16-40 | (0, 20] | any | 17: 1, 19: 2, 21: 3, 23: 4, 25: 6, 26: 19, 27: 22, 28: 26, 29: 36, 30: 55, 31: 100 | DBL_MAX |
| 0 | 0-15 | (0, 20] | any | 17: 1, 21: 2, 26: 3, 30: 4, 34: 6, 35: 19, 39: 22, 43: 26, 47: 36, 50: 55, 51: 100 | DBL_MAX |
)");
    // One row, with its length band open at 10.
    CheckTable(Tables().GetShortDistortionTable(), R"(
| 0 | 61-120 | (0, 10) | any | 11: 1, 12: 2, 13: 4, 14: 6, 15: 22, 16: 28, 17: 40, 18: 60, 19: 100 | DBL_MAX |
)");
}

TEST(PrintedPenalties, NarrowingAndNarrowingOnSleepers)
{
    // Most lines start with a step from 0, so every value below the first printed bound gets 100
    // points. Lines with the same norm and overlapping speed bands, such as 0-25 and 0-60, must
    // also keep this order in the table.
    CheckTable(Tables().GetNarrowTable(), R"(
| 1520 | 201-250 | any | any | 0: 100, 1514: 18, 1515: 2, 1516: 1 | 1517 |
| 1520 | 161-200 | any | any | 0: 100, 1512: 24, 1513: 18, 1514: 2, 1515: 1 | 1516 |
| 1520 | 141-160 | any | any | 0: 100, 1512: 18, 1513: 2, 1514: 1 | 1515 |
| 1520 | 0-140 | any | any | 0: 100, 1512: 18, 1513: 1 | 1514 |
| 1524 | 121-140 | any | any | 0: 100, 1512: 24, 1513: 18, 1514: 2, 1515: 1 | 1516 |
| 1524 | 101-120 | any | any | 0: 100, 1512: 18, 1513: 5, 1514: 1 | 1515 |
| 1524 | 0-100 | any | any | 0: 100, 1512: 18, 1513: 1 | 1514 |
| 1530 | 26-140 | any | any | 0: 100, 1515: 24, 1516: 5, 1517: 3, 1518: 2, 1519: 1 | 1520 |
| 1530 | 0-25 | any | any | 0: 100, 1512: 32, 1513: 18, 1514: 5, 1515: 3, 1516: 2, 1518: 1 | 1520 |
| 1535 | 61-140 | any | any | 0: 100, 1517: 24, 1518: 18, 1519: 5, 1520: 3, 1521: 2, 1522: 1 | 1523 |
| 1535 | 26-60 | any | any | 0: 100, 1517: 24, 1518: 18, 1519: 2, 1520: 1 | 1521 |
| 1535 | 0-25 | any | any | 0: 100, 1512: 32 | 1514 |
| 1535 | 0-60 | any | any | 1514: 24, 1515: 18, 1516: 5, 1517: 3, 1518: 2, 1519: 1 | 1521 |
| 1540 | 26-120 | any | any | 0: 100, 1520: 32, 1521: 18, 1522: 2, 1523: 1 | 1524 |
| 1540 | 0-25 | any | any | 0: 100, 1512: 32, 1514: 24, 1516: 18, 1518: 5, 1520: 2, 1522: 1 | 1524 |
)");
    // Two lines. The lower line goes down to 1510 before its 100-point step.
    CheckTable(Tables().GetNarrow1520Table(), R"(
| 1520 | 161-200 | any | any | 0: 100, 1512: 18, 1513: 5, 1514: 1 | 1515 |
| 1520 | 0-160 | any | any | 0: 100, 1510: 24, 1511: 18, 1512: 5, 1513: 1 | 1514 |
)");
}

TEST(PrintedPenalties, Widening)
{
    // The 161-200 and 141-160 speed bands each have two lines. One has radius (3000, DBL_MAX) and
    // the other (0, 3000], with length [0, DBL_MAX). They must appear in the table in this order.
    CheckTable(Tables().GetWidenTable(), R"(
| 1520 | 201-250 | any | any | 1527: 1, 1528: 2, 1529: 3, 1530: 5, 1531: 10, 1532: 18, 1533: 24, 1534: 32, 1535: 100 | DBL_MAX |
| 1520 | 161-200 | [0, DBL_MAX) | (3000, DBL_MAX) | 1528: 1, 1529: 2, 1531: 3, 1532: 5, 1533: 18, 1534: 24, 1535: 100 | DBL_MAX |
| 1520 | 161-200 | [0, DBL_MAX) | (0, 3000] | 1530: 1, 1532: 2, 1533: 3, 1534: 5, 1535: 18, 1536: 24, 1537: 100 | DBL_MAX |
| 1520 | 141-160 | [0, DBL_MAX) | (3000, DBL_MAX) | 1529: 1, 1531: 2, 1532: 3, 1533: 5, 1534: 18, 1535: 24, 1536: 32, 1537: 100 | DBL_MAX |
| 1520 | 141-160 | [0, DBL_MAX) | (0, 3000] | 1531: 1, 1533: 2, 1535: 3, 1536: 5, 1537: 18, 1538: 24, 1539: 100 | DBL_MAX |
| 1520 | 121-140 | any | any | 1535: 1, 1536: 2, 1537: 18, 1538: 24, 1540: 32, 1541: 100 | DBL_MAX |
| 1520 | 101-120 | any | any | 1537: 1, 1538: 2, 1539: 5, 1540: 18, 1541: 24, 1542: 32, 1543: 100 | DBL_MAX |
| 1520 | 61-100 | any | any | 1539: 1, 1540: 2, 1541: 5, 1542: 18, 1543: 24, 1544: 32, 1545: 100 | DBL_MAX |
| 1520 | 26-60 | any | any | 1539: 1, 1541: 2, 1542: 3, 1543: 5, 1544: 18, 1545: 24, 1546: 32, 1547: 100 | DBL_MAX |
| 1520 | 0-25 | any | any | 1539: 1, 1542: 2, 1544: 3, 1546: 5, 1547: 18, 1548: 24, 1549: 100 | DBL_MAX |
| 1524 | 121-140 | any | any | 1535: 1, 1537: 2, 1538: 5, 1539: 18, 1540: 24, 1541: 100 | DBL_MAX |
| 1524 | 101-120 | any | any | 1537: 1, 1538: 2, 1539: 5, 1540: 18, 1541: 24, 1542: 32, 1543: 100 | DBL_MAX |
| 1524 | 61-100 | any | any | 1539: 1, 1540: 2, 1541: 5, 1542: 18, 1543: 24, 1544: 32, 1545: 100 | DBL_MAX |
| 1524 | 26-60 | any | any | 1539: 1, 1541: 2, 1542: 5, 1543: 18, 1545: 24, 1546: 32, 1547: 100 | DBL_MAX |
| 1524 | 0-25 | any | any | 1539: 1, 1542: 2, 1544: 3, 1546: 5, 1547: 18, 1548: 24, 1549: 100 | DBL_MAX |
| 1530 | 121-140 | any | any | 1541: 1, 1542: 32, 1543: 100 | DBL_MAX |
| 1530 | 26-120 | any | any | 1543: 1, 1544: 2, 1545: 18, 1546: 24, 1547: 100 | DBL_MAX |
| 1530 | 0-25 | any | any | 1545: 1, 1546: 2, 1547: 18, 1548: 24, 1549: 100 | DBL_MAX |
| 1535 | 121-140 | any | any | 1545: 18, 1546: 24, 1547: 100 | DBL_MAX |
| 1535 | 61-120 | any | any | 1545: 1, 1546: 24, 1547: 100 | DBL_MAX |
| 1535 | 0-60 | any | any | 1546: 1, 1547: 18, 1548: 24, 1549: 100 | DBL_MAX |
| 1540 | 61-140 | any | any | 1547: 100 | DBL_MAX |
| 1540 | 0-60 | any | any | 1548: 1, 1549: 100 | DBL_MAX |
)");
}

TEST(PrintedPenalties, Pit)
{
    // Eight speed bands with any length and radius, the same form as the level table.
    CheckTable(Tables().GetPitTable(), R"(
| 0 | 201-250 | any | any | 9: 1, 10: 2, 11: 3, 12: 5, 13: 7, 14: 12, 15: 20, 16: 30, 17: 45, 18: 60, 19: 100 | DBL_MAX |
| 0 | 161-200 | any | any | 11: 1, 12: 2, 13: 5, 14: 7, 15: 12, 16: 20, 17: 30, 18: 60, 19: 100 | DBL_MAX |
| 0 | 141-160 | any | any | 12: 1, 13: 2, 14: 3, 15: 7, 16: 12, 17: 30, 18: 60, 19: 100 | DBL_MAX |
| 0 | 121-140 | any | any | 12: 1, 13: 2, 14: 3, 15: 7, 16: 12, 17: 20, 18: 30, 19: 45, 20: 60, 21: 100 | DBL_MAX |
| 0 | 61-120 | any | any | 13: 1, 15: 2, 16: 3, 17: 5, 19: 7, 21: 12, 22: 20, 23: 30, 24: 45, 25: 60, 26: 100 | DBL_MAX |
| 0 | 41-60 | any | any | 15: 1, 19: 2, 21: 3, 23: 5, 25: 7, 26: 12, 27: 20, 28: 30, 29: 45, 30: 60, 31: 100 | DBL_MAX |
| 0 | 16-40 | any | any | 17: 1, 20: 2, 23: 3, 26: 5, 29: 7, 31: 12, 32: 20, 33: 30, 34: 45, 35: 60, 36: 100 | DBL_MAX |
| 0 | 0-15 | any | any | 17: 1, 20: 2, 24: 3, 28: 5, 32: 7, 36: 12, 38: 20, 40: 30, 42: 45, 44: 60, 46: 100 | DBL_MAX |
)");
}

TEST(PrintedPenalties, Alignment)
{
    // Each speed band is split by length: (0, 20], (20, 40] and (40, DBL_MAX) for the faster
    // bands, and (0, 20] and (20, DBL_MAX) from 121-140 down.
    CheckTable(Tables().GetRichTable(), R"(
| 0 | 201-250 | (0, 20] | any | 11: 1, 12: 2, 13: 5, 14: 7, 15: 20, 16: 24, 17: 44, 18: 65, 19: 100 | DBL_MAX |
| 0 | 201-250 | (20, 40] | any | 13: 1, 15: 2, 16: 3, 17: 4, 18: 6, 19: 19, 21: 22, 22: 26, 23: 36, 24: 55, 25: 100 | DBL_MAX |
| 0 | 201-250 | (40, DBL_MAX) | any | 16: 1, 17: 2, 18: 4, 19: 6, 20: 18, 22: 20, 24: 24, 26: 32, 27: 50, 28: 100 | DBL_MAX |
| 0 | 161-200 | (0, 20] | any | 11: 1, 12: 2, 13: 3, 14: 5, 15: 7, 16: 20, 17: 24, 18: 30, 19: 44, 20: 65, 21: 100 | DBL_MAX |
| 0 | 161-200 | (20, 40] | any | 16: 1, 17: 2, 18: 3, 19: 4, 20: 6, 21: 19, 22: 22, 23: 26, 24: 36, 26: 55, 28: 100 | DBL_MAX |
| 0 | 161-200 | (40, DBL_MAX) | any | 21: 1, 22: 3, 23: 6, 24: 18, 26: 20, 28: 24, 29: 32, 30: 50, 31: 100 | DBL_MAX |
| 0 | 141-160 | (0, 20] | any | 11: 1, 12: 2, 13: 3, 14: 5, 15: 7, 16: 20, 18: 24, 20: 30, 21: 44, 22: 65, 23: 100 | DBL_MAX |
| 0 | 141-160 | (20, 40] | any | 16: 1, 18: 2, 20: 3, 22: 4, 23: 6, 24: 19, 25: 22, 26: 26, 27: 36, 29: 55, 31: 100 | DBL_MAX |
| 0 | 141-160 | (40, DBL_MAX) | any | 21: 1, 22: 2, 23: 3, 24: 4, 25: 6, 26: 18, 28: 20, 30: 24, 32: 32, 34: 50, 36: 100 | DBL_MAX |
| 0 | 121-140 | (0, 20] | any | 13: 1, 14: 3, 15: 6, 16: 19, 18: 22, 20: 28, 22: 40, 24: 60, 26: 100 | DBL_MAX |
| 0 | 121-140 | (20, DBL_MAX) | any | 21: 1, 22: 2, 23: 3, 24: 4, 25: 6, 26: 19, 28: 22, 30: 26, 32: 36, 34: 55, 36: 100 | DBL_MAX |
| 0 | 61-120 | (0, 20] | any | 16: 1, 17: 2, 19: 3, 21: 4, 23: 6, 26: 19, 28: 22, 30: 28, 32: 40, 34: 60, 36: 100 | DBL_MAX |
| 0 | 61-120 | (20, DBL_MAX) | any | 21: 1, 24: 2, 27: 3, 30: 4, 33: 6, 36: 19, 37: 22, 38: 26, 39: 36, 40: 55, 41: 100 | DBL_MAX |
| 0 | 41-60 | (0, 20] | any | 21: 1, 24: 2, 27: 3, 30: 4, 33: 6, 36: 19, 37: 22, 38: 28, 39: 40, 40: 60, 41: 100 | DBL_MAX |
| 0 | 41-60 | (20, DBL_MAX) | any | 31: 1, 33: 2, 35: 3, 37: 4, 39: 6, 41: 19, 43: 22, 45: 26, 47: 36, 49: 55, 51: 100 | DBL_MAX |
| 0 | 16-40 | (0, 20] | any | 21: 1, 25: 2, 29: 3, 33: 4, 37: 6, 41: 19, 43: 22, 45: 28, 47: 40, 49: 60, 51: 100 | DBL_MAX |
| 0 | 16-40 | (20, DBL_MAX) | any | 31: 1, 35: 2, 40: 3, 45: 4, 48: 6, 51: 19, 54: 22, 57: 26, 60: 36, 63: 55, 66: 100 | DBL_MAX |
| 0 | 0-15 | (0, 20] | any | 31: 1, 35: 2, 40: 3, 45: 4, 48: 6, 51: 19, 54: 22, 57: 28, 60: 40, 63: 60, 66: 100 | DBL_MAX |
| 0 | 0-15 | (20, DBL_MAX) | any | 41: 1, 46: 2, 51: 3, 56: 4, 61: 6, 66: 19, 71: 22, 76: 26, 81: 36, 86: 55, 91: 100 | DBL_MAX |
)");
}

}  // namespace printedpenalties_test
