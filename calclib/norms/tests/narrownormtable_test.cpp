/*
 * Checks FindNarrowNorm, which picks a band from NarrowNormTable or NarrowNormTableCP617 by the
 * options' instruction, degree, greatest and freight speeds and gauge norm width. Table-driven
 * cases compare the returned band on all four fields, and a second test walks every stored row to
 * prove the lookup returns that very row at both edges of its speed band. The instruction is read
 * from the options passed in, or from an already resolved flag, never from process-wide state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "calclib/norms/narrownormtable.h"
#include "calclib/norms/tests/norms_testing.h"

namespace narrownormtable_test {

namespace {

using namespace norms_testing;

// Marks a speed category as not set, so VSpeeds gets no value for it.
constexpr int N = VSpeed::NotSet;

// One lookup with its inputs in FindNarrowNorm's order (instruction, degree, speeds, norm width)
// and the band it must return.
struct Case {
    const wchar_t* instruction;
    double norm;
    int greatest;
    int freight;
    int64_t degree;
    VInterval band;
};

TEST(NarrowNormTable, Bands)
{
    // The doubles adjacent to 1520 are expected to find a band, while 1520.001 and 1525 must find
    // none, so the norm width is matched within a tolerance far narrower than 0.001.
    const double up = std::nextafter(1520.0, 2000.0);
    const double down = std::nextafter(1520.0, 0.0);
    // Greatest speed 251 is above every band, yet freight 90 still reaches Closed(4, 6) and
    // freight 91 does not, so 90 is a freight-band edge. Degree 5 and an unset greatest speed give
    // Empty.
    const Case cases[] = {
        {L"ЦДИ-436/р", 1520, 220, N, 1, Half(3, 3)},
        {L"ЦДИ-436/р", 1520, 220, N, 2, Half(3, 5)},
        {L"ЦДИ-436/р", 1520, 250, N, 4, Above(6)},
        {L"ЦДИ-436/р", 1520, 201, N, 3, Half(5, 6)},
        {L"ЦДИ-436/р", 1520, 200, N, 3, Half(6, 8)},
        {L"ЦДИ-436/р", 1520, 161, N, 2, Half(4, 6)},
        {L"ЦДИ-436/р", 1520, 160, 90, 2, Half(5, 7)},  // group 3 before group 4
        {L"ЦДИ-436/р", 1520, 141, N, 1, Half(4, 5)},
        {L"ЦДИ-436/р", 1520, 140, N, 1, Closed(4, 6)},
        {L"ЦДИ-436/р", 1520, 0, N, 4, Above(8)},
        {L"ЦДИ-436/р", 1520, 251, N, 1, Empty()},
        {L"ЦДИ-436/р", 1520, 251, 90, 1, Closed(4, 6)},
        {L"ЦДИ-436/р", 1520, 251, 91, 1, Empty()},
        {L"ЦДИ-436/р", 1524, 140, N, 2, Half(8, 10)},
        {L"ЦДИ-436/р", 1524, 120, N, 2, Half(10, 11)},
        {L"ЦДИ-436/р", 1524, 150, 61, 1, Closed(4, 10)},
        {L"ЦДИ-436/р", 1524, 150, 60, 4, Above(12)},
        {L"ЦДИ-436/р", 1530, 110, N, 2, Half(10, 15)},
        {L"ЦДИ-436/р", 1530, 110, N, 3, Half(14, 15)},
        {L"ЦДИ-436/р", 1530, 100, N, 2, Half(10, 14)},
        {L"ЦДИ-436/р", 1530, 26, N, 3, Half(14, 15)},
        {L"ЦДИ-436/р", 1530, 25, N, 3, Half(16, 18)},
        {L"ЦДИ-436/р", 1530, 130, 95, 2, Empty()},
        {L"ЦДИ-436/р", 1530, 130, 90, 2, Half(10, 15)},
        {L"ЦДИ-436/р", 1530, 130, 80, 2, Half(10, 14)},
        // 1535 at 110: freight [81, 90] finds group 12 first.
        {L"ЦДИ-436/р", 1535, 110, 85, 2, Half(8, 12)},
        {L"ЦДИ-436/р", 1535, 110, 95, 2, Half(12, 16)},
        {L"ЦДИ-436/р", 1535, 120, 81, 1, Closed(4, 8)},
        {L"ЦДИ-436/р", 1535, 121, N, 4, Above(15)},
        {L"ЦДИ-436/р", 1540, 110, 85, 3, Half(18, 20)},
        {L"ЦДИ-436/р", 1540, 25, N, 4, Above(28)},
        {L"ЦДИ-436/р", 1540, 141, N, 1, Empty()},
        {L"ЦДИ-436/р", 1525, 100, N, 2, Empty()},
        {L"ЦДИ-436/р", 1520.001, 100, N, 2, Empty()},
        {L"ЦДИ-436/р", up, 100, N, 2, Half(6, 7)},
        {L"ЦДИ-436/р", down, 100, N, 2, Half(6, 7)},
        {L"ЦДИ-436/р", 1520, N, N, 2, Empty()},
        {L"ЦДИ-436/р", 1520, 100, N, 5, Empty()},
        {L"ЦП-515", 1520, 220, N, 2, Half(3, 5)},
        {L"ЦП-617", 1520, 100, N, 1, Empty()},
        {L"ЦП-617", 1520, 140, N, 2, Half(4, 6)},
        {L"ЦП-617", 1520, 141, N, 2, Empty()},
        {L"ЦП-617", 1530, 160, 70, 2, Half(4, 10)},
        {L"ЦП-617", 1530, 160, 90, 3, Half(10, 12)},
        {L"ЦП-617", 1530, 101, N, 3, Half(10, 12)},
        {L"ЦП-617", 1530, 100, N, 3, Half(10, 15)},
        {L"ЦП-617", 1535, 101, N, 3, Half(12, 15)},
        {L"ЦП-617", 1535, 100, N, 3, Half(12, 18)},
        {L"ЦП-617", 1540, 101, N, 2, Empty()},
        {L"ЦП-617", 1540, 100, N, 2, Half(4, 15)},
        {L"ЦП-617", 1540, 0, N, 4, Above(20)},
    };
    // A failure prints the norm, both speeds and the degree, so the case can be found.
    for (const Case& c : cases) {
        EXPECT_TRUE(SameBand(FindNarrowNorm(Options(c.instruction), c.degree, VSpeeds(c.greatest, c.freight), c.norm),
                             c.band))
            << c.norm << " " << c.greatest << "/" << c.freight << " degree " << c.degree;
    }
}

// Every row is found by its own gauge norm and degree at both ends of its
// speed band (without a freight speed): no group hides another.
TEST(NarrowNormTable, EveryRowIsFoundAtItsSpeedEdges)
{
    // Holds each table with its expected row count (84 and 39), so a row added or dropped fails
    // here.
    const struct {
        const wchar_t* instruction;
        std::span<const VNarrowNormRecord> rows;
        size_t count;
    } tables[] = {{L"ЦДИ-436/р", NarrowNormTable, 84}, {L"ЦП-617", NarrowNormTableCP617, 39}};
    // The options are built once per table; every row of that table is then looked up under the
    // same instruction.
    for (const auto& t : tables) {
        EXPECT_EQ(t.rows.size(), t.count);
        const VDetectOptions options = Options(t.instruction);
        for (const VNarrowNormRecord& row : t.rows) {
            for (const VSpeed& s : {row.Speeds.Lower, row.Speeds.Upper}) {
                // Addresses are compared, so the row must be the first match in stored order: an
                // earlier row covering the same norm, degree and speed would be returned instead
                // and fail.
                EXPECT_EQ(&FindNarrowNorm(options, row.Degree, VSpeeds(s, VSpeed()), row.NormWidth), &row.Narrow)
                    << row.NormWidth << " " << s.GetValue() << " degree " << row.Degree;
                // The instruction resolved once by the ride finds the same row.
                EXPECT_EQ(&FindNarrowNorm(options.IsInstructionCP617(), row.Degree, VSpeeds(s, VSpeed()), row.NormWidth),
                          &row.Narrow)
                    << row.NormWidth << " " << s.GetValue() << " degree " << row.Degree;
            }
        }
    }
    // (3, 3] is open at 3 and so holds no value at all, as the next line confirms.
    EXPECT_EQ(NarrowNormTable[0].Degree, 1);
    EXPECT_TRUE(SameBand(NarrowNormTable[0].Narrow, Half(3, 3)));
    EXPECT_FALSE(NarrowNormTable[0].Narrow.Contains(3));
    EXPECT_TRUE(SameBand(NarrowNormTable[83].Narrow, Above(28)));
    // The CP617 table starts at degree 2, consistent with degree 1 giving Empty under that
    // instruction.
    EXPECT_EQ(NarrowNormTableCP617[0].Degree, 2);
}

// The same speeds and norm give different answers for the two instructions, so the lookup must
// follow the options it is given.
TEST(NarrowNormTable, InstructionOfTheOptionsGiven)
{
    const VDetectOptions cdi = Options(L"ЦДИ-436/р");
    const VDetectOptions cp = Options(L"ЦП-617");
    const VSpeeds speeds(130, VSpeed());
    // At 130 km/h and gauge 1520, degree 1 exists only in the default table.
    EXPECT_TRUE(SameBand(FindNarrowNorm(cdi, 1, speeds, 1520), Closed(4, 6)));
    EXPECT_TRUE(SameBand(FindNarrowNorm(cp, 1, speeds, 1520), Empty()));
    // Under CP617 the degree 2 row still answers, so only the lower degree is absent.
    EXPECT_TRUE(SameBand(FindNarrowNorm(cp, 2, speeds, 1520), Half(4, 6)));
}

}  // namespace

}  // namespace narrownormtable_test
