/*
 * Checks FindWidenNorm against the two widening tables. The cases sit at the edges of the speed,
 * radius, norm and degree bands. Every row is looked up at both ends of its speed band through
 * both overloads. Some rows are spot-checked against the printed groups, and the instruction in
 * the options is checked to pick the table. Within a group, degree 1 runs from the first printed
 * lower end to the second, degree 4 lies above the last, and a missing degree lets the one before
 * it run on to the next lower end given.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>

#include "calclib/norms/tests/norms_testing.h"
#include "calclib/norms/widennormtable.h"

namespace widennormtable_test {

namespace {

using namespace norms_testing;

constexpr int N = VSpeed::NotSet;

TEST(WidenNormTable, Bands)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One step either side of 1520 still counts as the 1520 norm under the nearly-equal match;
    // 1520.001 and 1522 do not.
    const double up = std::nextafter(1520.0, 2000.0);
    const double down = std::nextafter(1520.0, 0.0);
    // A radius of 3000 takes the [3000, top] row and 2999.9 takes the [0, 3000) row: at 180 km/h,
    // degree 1, they give (6, 7] and (8, 9]. Radius 0 and kTop are held by the closed bands; -1
    // and NaN are held by none.
    const struct {
        const wchar_t* instruction;
        double norm;
        int greatest;
        int freight;
        double radius;
        int64_t degree;
        VInterval band;
    } cases[] = {
        {L"ЦДИ-436/р", 1520, 180, N, 2999, 1, Half(8, 9)},
        {L"ЦДИ-436/р", 1520, 180, N, 2999.9, 4, Above(16)},
        {L"ЦДИ-436/р", 1520, 180, N, 3000, 1, Half(6, 7)},
        {L"ЦДИ-436/р", 1520, 180, N, 50000, 4, Above(14)},
        {L"ЦДИ-436/р", 1520, 180, N, nan, 1, Empty()},
        {L"ЦДИ-436/р", 1520, 180, N, -1, 1, Empty()},
        {L"ЦДИ-436/р", 1520, 180, N, 0, 1, Half(8, 9)},
        {L"ЦДИ-436/р", 1520, 150, N, 2999, 2, Half(10, 16)},
        {L"ЦДИ-436/р", 1520, 150, N, 3000, 2, Half(8, 13)},
        {L"ЦДИ-436/р", 1520, 250, N, 0, 3, Half(10, 14)},
        {L"ЦДИ-436/р", 1520, 250, N, kTop, 3, Half(10, 14)},
        {L"ЦДИ-436/р", 1520, 201, N, 500, 1, Half(5, 6)},
        {L"ЦДИ-436/р", 1520, 200, N, 500, 1, Half(8, 9)},
        {L"ЦДИ-436/р", 1520, 161, N, 5000, 2, Half(7, 12)},
        {L"ЦДИ-436/р", 1520, 160, N, 5000, 2, Half(8, 13)},
        {L"ЦДИ-436/р", 1520, 141, N, 500, 4, Above(18)},
        {L"ЦДИ-436/р", 1520, 140, N, 500, 4, Above(20)},
        {L"ЦДИ-436/р", 1530, 121, N, 500, 4, Above(12)},
        {L"ЦДИ-436/р", 1530, 120, N, 500, 4, Above(16)},
        {L"ЦДИ-436/р", 1535, 130, 85, 500, 1, Half(5, 9)},
        {L"ЦДИ-436/р", 1535, 130, 70, 500, 1, Half(5, 9)},
        {L"ЦДИ-436/р", 1535, 130, 95, 500, 1, Empty()},
        {L"ЦДИ-436/р", 1520, 100, 85, 500, 2, Half(18, 20)},
        {L"ЦДИ-436/р", 1520, 101, N, 500, 2, Half(16, 18)},
        {L"ЦДИ-436/р", 1524, 61, N, 500, 3, Half(16, 20)},
        {L"ЦДИ-436/р", 1524, 60, N, 500, 3, Half(16, 22)},
        {L"ЦДИ-436/р", 1530, 40, 40, 500, 2, Half(14, 16)},
        {L"ЦДИ-436/р", 1530, 40, 40, 500, 3, Empty()},
        {L"ЦДИ-436/р", 1530, 40, 40, 500, 4, Above(16)},
        {L"ЦДИ-436/р", 1540, 26, N, 500, 2, Half(7, 8)},
        {L"ЦДИ-436/р", 1540, 25, N, 500, 4, Above(8)},
        {L"ЦДИ-436/р", 1540, 70, 70, 500, 1, Empty()},
        {L"ЦДИ-436/р", 1535, 25, N, 500, 3, Half(11, 13)},
        {L"ЦДИ-436/р", 1522, 100, N, 500, 1, Empty()},
        {L"ЦДИ-436/р", 1520.001, 100, N, 500, 1, Empty()},
        {L"ЦДИ-436/р", up, 100, N, 500, 1, Half(9, 18)},
        {L"ЦДИ-436/р", down, 100, N, 500, 1, Half(9, 18)},
        {L"ЦДИ-436/р", 1520, 251, 85, 500, 1, Half(9, 16)},
        {L"ЦДИ-436/р", 1520, 251, N, 500, 1, Empty()},
        {L"ЦДИ-436/р", 1520, N, N, 500, 1, Empty()},
        {L"ЦП-617", 1520, 130, N, 500, 1, Empty()},
        {L"ЦП-617", 1520, 150, 85, 500, 2, Half(8, 14)},
        {L"ЦП-617", 1520, 150, N, 500, 2, Empty()},
        {L"ЦП-617", 1520, 140, N, 500, 3, Half(14, 16)},
        {L"ЦП-617", 1520, 101, N, 500, 3, Half(14, 16)},
        {L"ЦП-617", 1520, 100, N, 500, 3, Half(18, 22)},
        {L"ЦП-617", 1540, 120, N, 500, 2, Empty()},
        {L"ЦП-617", 1540, 120, N, 500, 4, Above(6)},
        {L"ЦП-617", 1540, 80, N, 500, 2, Half(6, 8)},
        {L"ЦП-617", 1524, 26, N, 500, 3, Half(16, 22)},
        {L"ЦП-617", 1524, 25, N, 500, 3, Half(22, 24)},
    };
    // Where the greatest speed finds no row, these cases expect the freight speed's row. There is
    // no 1535 group in 121–140, so 130/85 finds the 101–120 group through 85 in 81–90 and gives
    // (5, 9]; 130/95 finds nothing, and 251/85 gives (9, 16]. Where both speeds find rows, 100/85
    // shows that the greatest speed's row wins, with (18, 20].
    for (const auto& c : cases) {
        // Under ЦП-617 degree 1 is always empty, and 150 km/h finds a row only through a freight
        // speed such as 85.
        EXPECT_TRUE(SameBand(FindWidenNorm(Options(c.instruction), c.degree, VSpeeds(c.greatest, c.freight), c.norm,
                                           c.radius),
                             c.band))
            << c.norm << " " << c.greatest << "/" << c.freight << " R " << c.radius << " degree " << c.degree;
    }
}

TEST(WidenNormTable, EveryRowIsFoundAtItsSpeedEdges)
{
    const struct {
        const wchar_t* instruction;
        std::span<const VWidenNormRecord> rows;
        size_t count;
    } tables[] = {{L"ЦДИ-436/р", WidenNormTable, 101}, {L"ЦП-617", WidenNormTableCP617, 54}};
    for (const auto& t : tables) {
        EXPECT_EQ(t.rows.size(), t.count);
        const VDetectOptions options = Options(t.instruction);
        for (const VWidenNormRecord& row : t.rows) {
            for (const VSpeed& s : {row.Speeds.Lower, row.Speeds.Upper}) {
                // Rows are compared by address: the search returns a reference into the table
                // itself. Each row must be the first one found for its own norm, degree, speed
                // ends and radius start.
                EXPECT_EQ(&FindWidenNorm(options, row.Degree, VSpeeds(s, VSpeed()), row.NormWidth, row.Radius.begin),
                          &row.Widen)
                    << row.NormWidth << " " << s.GetValue() << " R " << row.Radius.begin << " degree " << row.Degree;
                // The instruction resolved once by the ride finds the same row.
                EXPECT_EQ(&FindWidenNorm(options.IsInstructionCP617(), row.Degree, VSpeeds(s, VSpeed()), row.NormWidth,
                                         row.Radius.begin),
                          &row.Widen)
                    << row.NormWidth << " " << s.GetValue() << " R " << row.Radius.begin << " degree " << row.Degree;
            }
        }
    }
}

// The radius bands as printed: [3000, DBL_MAX] first, then [0, 3000), which
// leaves 3000 out; elsewhere [0, DBL_MAX]. Rows of a group in ascending
// degree, a dash letting the degree before run on.
TEST(WidenNormTable, RowsAsTranscribed)
{
    EXPECT_TRUE(SameBand(WidenNormTable[0].Radius, Closed(0, kTop)));
    // Rows 4 and 8 open the wide and tight groups of 161–200, because the 201–250 group fills rows
    // 0–3 with its four degrees.
    EXPECT_TRUE(SameBand(WidenNormTable[4].Radius, Closed(3000, kTop)));
    EXPECT_TRUE(SameBand(WidenNormTable[8].Radius, VInterval(0, 3000, true, false)));
    EXPECT_TRUE(SameBand(WidenNormTable[8].Widen, Half(8, 9)));
    EXPECT_EQ(WidenNormTable[8].Speeds, SpeedBand(161, 200));
    EXPECT_EQ(WidenNormTable[8].FreightSpeeds, NoSpeedBand);
    EXPECT_EQ(WidenNormTable[32].NormWidth, 1535);  // first group of [101, 120]
    EXPECT_EQ(WidenNormTable[32].FreightSpeeds, SpeedBand(81, 90));
    const VWidenNormRecord& dashed = WidenNormTable[73];  // 1530 at [26, 60], degree 2
    EXPECT_EQ(dashed.NormWidth, 1530);
    EXPECT_EQ(dashed.Degree, 2);
    EXPECT_TRUE(SameBand(dashed.Widen, Half(14, 16)));
    // Degree 3 is missing from that group, so degree 4 follows at row 74 and degree 2 runs on to
    // 16.
    EXPECT_EQ(WidenNormTable[74].Degree, 4);
    EXPECT_TRUE(SameBand(WidenNormTable.back().Widen, Above(8)));
    EXPECT_EQ(WidenNormTable.back().NormWidth, 1540);
    EXPECT_EQ(WidenNormTableCP617[12].NormWidth, 1540);  // "-, -, 6": degree 4 alone
    EXPECT_EQ(WidenNormTableCP617[12].Degree, 4);
    EXPECT_TRUE(SameBand(WidenNormTableCP617[12].Widen, Above(6)));
}

// With 130 km/h, norm 1520 and radius 500, the same call gives degree 1 (9, 14] under ЦДИ-436/р
// and nothing under ЦП-617, whose degree 2 is (8, 14].
TEST(WidenNormTable, InstructionOfTheOptionsGiven)
{
    const VDetectOptions cdi = Options(L"ЦДИ-436/р");
    const VDetectOptions cp = Options(L"ЦП-617");
    const VSpeeds speeds(130, VSpeed());
    EXPECT_TRUE(SameBand(FindWidenNorm(cdi, 1, speeds, 1520, 500), Half(9, 14)));
    EXPECT_TRUE(SameBand(FindWidenNorm(cp, 1, speeds, 1520, 500), Empty()));
    EXPECT_TRUE(SameBand(FindWidenNorm(cp, 2, speeds, 1520, 500), Half(8, 14)));
}

}  // namespace

}  // namespace widennormtable_test
