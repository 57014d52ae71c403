/*
 * Tests FindRichNorm, which picks a rich band by instruction, degree, speeds and length. One test
 * checks hand cases at the edges of the speed and length bands, including zero, NaN and too-long
 * lengths. Another checks that every record of both tables comes back, by address, at both ends of
 * its speed band and at the top of its length band. A third checks that the table follows the
 * instruction in the options.
 */
#include <gtest/gtest.h>

#include <limits>
#include <span>

#include "calclib/norms/richnormtable.h"
#include "calclib/norms/tests/norms_testing.h"

namespace richnormtable_test {

namespace {

using namespace norms_testing;

constexpr int N = VSpeed::NotSet;

TEST(RichNormTable, Bands)
{
    // A NaN length lies in no length band, so it finds the empty band.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cases show that length bands are open below and closed above. Length 0 finds nothing,
    // 0.5 and 20 stay in the first group, 20.0001 moves to the second group, and 60.5 lies past
    // the last group.
    const struct {
        const wchar_t* instruction;
        int greatest;
        int freight;
        double length;
        int64_t degree;
        VInterval band;
    } cases[] = {
        {L"ЦДИ-436/р", 210, N, 10, 1, Closed(9, 10)},
        {L"ЦДИ-436/р", 210, N, 10, 2, Half(10, 14)},
        {L"ЦДИ-436/р", 210, N, 10, 3, Half(14, 18)},
        {L"ЦДИ-436/р", 210, N, 10, 4, Above(18)},
        {L"ЦДИ-436/р", 210, N, 20, 1, Closed(9, 10)},
        {L"ЦДИ-436/р", 210, N, 20.0001, 1, Closed(11, 12)},
        {L"ЦДИ-436/р", 210, N, 40, 2, Half(12, 18)},
        {L"ЦДИ-436/р", 210, N, 40.5, 2, Half(15, 19)},
        {L"ЦДИ-436/р", 210, N, 60, 4, Above(27)},
        {L"ЦДИ-436/р", 210, N, 60.5, 4, Empty()},
        {L"ЦДИ-436/р", 210, N, 0, 1, Empty()},
        {L"ЦДИ-436/р", 210, N, 0.5, 1, Closed(9, 10)},
        {L"ЦДИ-436/р", 210, N, nan, 1, Empty()},
        {L"ЦДИ-436/р", 250, N, 10, 3, Half(14, 18)},
        {L"ЦДИ-436/р", 251, N, 10, 3, Empty()},
        {L"ЦДИ-436/р", 201, N, 30, 4, Above(24)},
        {L"ЦДИ-436/р", 200, N, 30, 4, Above(27)},
        {L"ЦДИ-436/р", 161, N, 50, 1, Closed(15, 20)},
        {L"ЦДИ-436/р", 160, N, 10, 4, Above(22)},
        {L"ЦДИ-436/р", 150, N, 45, 1, Closed(15, 20)},
        {L"ЦДИ-436/р", 141, N, 45, 2, Half(20, 25)},
        {L"ЦДИ-436/р", 140, N, 45, 1, Empty()},
        {L"ЦДИ-436/р", 130, N, 45, 1, Empty()},
        {L"ЦДИ-436/р", 121, N, 10, 2, Half(12, 15)},
        {L"ЦДИ-436/р", 120, N, 10, 2, Half(15, 25)},
        {L"ЦДИ-436/р", 61, N, 30, 3, Half(35, 40)},
        {L"ЦДИ-436/р", 60, N, 30, 3, Half(40, 50)},
        {L"ЦДИ-436/р", 41, N, 10, 1, Closed(18, 20)},
        {L"ЦДИ-436/р", 40, N, 10, 3, Half(40, 50)},
        {L"ЦДИ-436/р", 16, N, 30, 4, Above(65)},
        {L"ЦДИ-436/р", 15, N, 10, 1, Empty()},
        {L"ЦДИ-436/р", 15, N, 10, 2, Empty()},
        {L"ЦДИ-436/р", 15, N, 10, 3, Half(50, 65)},
        {L"ЦДИ-436/р", 0, N, 30, 4, Above(90)},
        {L"ЦДИ-436/р", N, N, 10, 3, Empty()},
        // Only Speeds counts under this instruction.
        {L"ЦДИ-436/р", 130, 85, 10, 2, Half(12, 15)},
        {L"ЦДИ-436/р", 255, 70, 10, 2, Empty()},
        {L"ЦП-617", 130, N, 10, 1, Empty()},
        {L"ЦП-617", 150, 85, 10, 2, Half(10, 15)},
        {L"ЦП-617", 150, 81, 30, 3, Half(25, 35)},
        {L"ЦП-617", 150, 90, 10, 4, Above(25)},
        {L"ЦП-617", 150, 95, 10, 2, Empty()},
        {L"ЦП-617", 150, N, 10, 2, Empty()},
        {L"ЦП-617", 150, 80, 10, 2, Half(10, 25)},
        // [121, 140] lies above the start row: its freight band is not reached.
        {L"ЦП-617", 100, 85, 10, 2, Half(10, 25)},
        {L"ЦП-617", 140, N, 40, 2, Half(15, 25)},
        {L"ЦП-617", 140, N, 41, 2, Empty()},
        {L"ЦП-617", 121, N, 10, 3, Half(15, 25)},
        {L"ЦП-617", 120, N, 10, 3, Half(25, 35)},
        {L"ЦП-617", 40, N, 30, 2, Half(30, 50)},
        {L"ЦП-617", 16, N, 10, 2, Half(20, 40)},
        {L"ЦП-617", 15, N, 30, 4, Above(90)},
        {L"ЦП-617", 141, N, 10, 2, Empty()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SameBand(FindRichNorm(Options(c.instruction), c.degree, VSpeeds(c.greatest, c.freight), c.length),
                             c.band))
            << c.greatest << "/" << c.freight << " length " << c.length << " degree " << c.degree;
    }
}

TEST(RichNormTable, EveryRowIsFoundAtItsSpeedEdges)
{
    const struct {
        const wchar_t* instruction;
        std::span<const VRichNormRecord> rows;
        size_t count;
    } tables[] = {{L"ЦДИ-436/р", RichNormTable, 72}, {L"ЦП-617", RichNormTableCP617, 30}};
    for (const auto& t : tables) {
        EXPECT_EQ(t.rows.size(), t.count);
        const VDetectOptions options = Options(t.instruction);
        // Each record must come back at both ends of its speed band, with freight unset and the
        // length at the top of its band. For ЦП-617 records this holds even though they also carry
        // a freight band.
        for (const VRichNormRecord& row : t.rows) {
            for (const VSpeed& s : {row.Speeds.Lower, row.Speeds.Upper})
                EXPECT_EQ(&FindRichNorm(options, row.Degree, VSpeeds(s, VSpeed()), row.Length.end), &row.Rich)
                    << s.GetValue() << " length " << row.Length.end << " degree " << row.Degree;
        }
    }
    // The [16, 40] band of the "ЦП-617" table keeps its (20, 40] group first.
    EXPECT_EQ(RichNormTableCP617[18].Speeds, SpeedBand(16, 40));
    // Row 18 opens the [16, 40] band with length end 40, and row 21 has length end 20. Rows 18 to
    // 20 therefore hold the (20, 40] group and rows 21 to 23 the (0, 20] group, one row for each
    // of degrees 2 to 4.
    EXPECT_EQ(RichNormTableCP617[18].Length.end, 40);
    EXPECT_EQ(RichNormTableCP617[21].Length.end, 20);
}

TEST(RichNormTable, InstructionOfTheOptionsGiven)
{
    // The same speeds give different bands under different options. Speed 130 lies in [121, 140],
    // where ЦДИ-436/р has a degree 1 record of Closed(10, 12) for length 10, while the ЦП-617
    // table starts at degree 2.
    const VDetectOptions cdi = Options(L"ЦДИ-436/р");
    const VDetectOptions cp = Options(L"ЦП-617");
    const VSpeeds speeds(130, VSpeed());
    EXPECT_TRUE(SameBand(FindRichNorm(cdi, 1, speeds, 10), Closed(10, 12)));
    EXPECT_TRUE(SameBand(FindRichNorm(cp, 1, speeds, 10), Empty()));
    EXPECT_TRUE(SameBand(FindRichNorm(cp, 2, speeds, 10), Half(10, 15)));
}

}  // namespace

}  // namespace richnormtable_test
