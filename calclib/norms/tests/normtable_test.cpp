/*
 * Checks the pit, distortion and level lookups over NormTable and NormTableCP617. The tests cover
 * speed-band edges, freight bands reached from the top of the table, row identity at every band
 * edge, fields of chosen rows, the extent gates on pit and distortion, rereading the instruction
 * on every call, and the least values LeastPitNorm and LeastDistortionNorm. Cases go through Find
 * and CheckCases and compare whole bands with SameBand; identity checks compare addresses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

#include "calclib/norms/normsearch.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/tests/norms_testing.h"

namespace normtable_test {

namespace {

using namespace norms_testing;

// Chooses the lookup that Find calls; its integer value appears in failure messages.
enum Param { Pit, Distortion, Level };

// The extent defaults to 3, which lies inside the gates ExtentGates checks for degree 2 at 130:
// [0, 6] for pit and (0, 20] for distortion. The level lookup takes no extent.
const VInterval& Find(const VDetectOptions& options, Param param, int64_t degree, const VSpeeds& speeds,
                      double extent = 3)
{
    // Any value other than Pit or Distortion falls to the level lookup.
    switch (param) {
    case Pit:
        return FindPitNorm(options, degree, speeds, extent);
    case Distortion:
        return FindDistortionNorm(options, degree, speeds, extent);
    default:
        return FindLevelNorm(options, degree, speeds);
    }
}

// Marks a speed category as not set.
constexpr int N = VSpeed::NotSet;

// One lookup and the band it must return, compared on all four interval fields.
struct Case {
    int greatest;  // category 0
    int freight;   // category 1
    Param param;
    int64_t degree;
    VInterval band;
};

// Builds the options once from the instruction text and runs every case through Find. A failure
// prints the speeds, parameter and degree.
template <std::size_t K>
void CheckCases(const wchar_t* instruction, const Case (&cases)[K])
{
    const VDetectOptions options = Options(instruction);
    for (const Case& c : cases) {
        EXPECT_TRUE(SameBand(Find(options, c.param, c.degree, VSpeeds(c.greatest, c.freight)), c.band))
            << c.greatest << "/" << c.freight << " param " << c.param << " degree " << c.degree;
    }
}

}  // namespace

// Every speed-band edge of the table, just inside and just outside, and the
// freight band [61, 90], which the scan reaches past the start row.
TEST(NormTable, BandsAtTheSpeedEdges)
{
    // Each pair straddles a band edge. For example, pit degree 2 is Half(11, 15) at 130 but
    // Half(12, 20) at 120, so 120/121 is an edge. Greatest speed 255 is above every band (251
    // already gives Empty), so the freight rows show [61, 90] is found inclusive at both ends,
    // while 60, 91 and an unset freight give Empty.
    const Case cases[] = {
        {130, N, Pit, 2, Half(11, 15)},
        {120, N, Pit, 2, Half(12, 20)},
        {130, N, Level, 1, Closed(8, 10)},
        {130, N, Distortion, 4, Above(16)},
        {250, N, Pit, 2, Half(8, 13)},
        {251, N, Pit, 2, Empty()},
        {201, N, Level, 1, Closed(6, 7)},
        {200, N, Level, 1, Closed(8, 9)},
        {161, N, Distortion, 4, Above(15)},
        {160, N, Distortion, 4, Above(16)},
        {141, N, Pit, 4, Above(18)},
        {140, N, Pit, 4, Above(20)},
        {121, N, Level, 3, Half(16, 20)},
        {61, N, Distortion, 2, Half(10, 16)},
        {60, N, Distortion, 2, Half(14, 20)},
        {41, N, Pit, 3, Half(25, 30)},
        {40, N, Pit, 3, Half(30, 35)},
        {16, N, Pit, 1, Closed(13, 16)},
        {15, N, Pit, 1, Empty()},
        {15, N, Level, 2, Empty()},
        {15, N, Pit, 3, Half(35, 45)},
        {15, N, Distortion, 3, Half(35, 50)},
        {0, N, Level, 4, Above(50)},
        // Freight band [61, 90] of the [61, 120] rows, reached from the top.
        {255, 70, Pit, 2, Half(12, 20)},
        {255, 61, Pit, 2, Half(12, 20)},
        {255, 90, Level, 1, Closed(9, 12)},
        {255, 91, Pit, 2, Empty()},
        {255, 60, Pit, 2, Empty()},
        {255, N, Pit, 2, Empty()},
        // Freight alone: it is the greatest speed and matches through Speeds.
        {N, 85, Pit, 2, Half(12, 20)},
        {N, 50, Distortion, 1, Closed(11, 14)},
        // No speeds, or a degree the table has no row of.
        {N, N, Pit, 2, Empty()},
        {130, N, Pit, 5, Empty()},
        {130, N, Pit, 0, Empty()},
    };
    // These cases use the default table; any instruction other than the CP617 text selects it.
    CheckCases(L"ЦДИ-436/р", cases);
}

TEST(NormTable, BandsOfTheCP617Table)
{
    // The CP617 table has no degree 1 rows, and its degree 2 bands end at 140. At 160 only freight
    // can match: 81 to 90 returns Half(10, 15) and 80 returns Half(10, 20), so a [81, 90] freight
    // band is stored before the band that holds 80.
    const Case cases[] = {
        {130, N, Pit, 1, Empty()},
        {140, N, Pit, 2, Half(10, 15)},
        {141, N, Pit, 2, Empty()},
        {121, N, Level, 2, Half(6, 16)},
        {120, N, Level, 2, Half(8, 20)},
        {61, N, Distortion, 3, Half(16, 20)},
        {60, N, Distortion, 3, Half(20, 25)},
        {41, N, Pit, 4, Above(30)},
        {40, N, Pit, 4, Above(35)},
        {16, N, Level, 2, Half(12, 30)},
        {15, N, Level, 2, Half(15, 35)},
        {0, N, Distortion, 3, Half(30, 50)},
        // Above the table: only freight bands can match.
        {160, 85, Pit, 2, Half(10, 15)},
        {160, 81, Pit, 2, Half(10, 15)},
        {160, 90, Pit, 2, Half(10, 15)},
        {160, 80, Pit, 2, Half(10, 20)},
        {160, 91, Pit, 2, Empty()},
        {160, 100, Pit, 2, Empty()},
        {160, N, Pit, 2, Empty()},
    };
    CheckCases(L"ЦП-617", cases);
}

// The search agrees with the data: every row is found at both ends of its
// speed band, for its own degree.
TEST(NormTable, EveryRowIsFoundAtItsSpeedEdges)
{
    // Pairs each instruction with the table it is expected to select.
    const struct {
        const wchar_t* instruction;
        std::span<const VNormRecord> rows;
    } tables[] = {{L"ЦДИ-436/р", NormTable}, {L"ЦП-617", NormTableCP617}};
    for (const auto& t : tables) {
        const VDetectOptions options = Options(t.instruction);
        // Every row is tried at its lower and upper speed with no freight speed, for its own
        // degree.
        for (const VNormRecord& row : t.rows) {
            for (const VSpeed& s : {row.Speeds.Lower, row.Speeds.Upper}) {
                const VSpeeds speeds(s, VSpeed());
                // An extent of 1 is expected to pass every row's pit and distortion gates;
                // otherwise the shared empty band would come back and the address check would
                // fail.
                EXPECT_EQ(&FindPitNorm(options, row.Degree, speeds, 1), &row.Pit) << s.GetValue();
                EXPECT_EQ(&FindDistortionNorm(options, row.Degree, speeds, 1), &row.Distortion) << s.GetValue();
                EXPECT_EQ(&FindLevelNorm(options, row.Degree, speeds), &row.Level) << s.GetValue();
                // The instruction resolved once by the ride finds the same row.
                EXPECT_EQ(&FindLevelNorm(options.IsInstructionCP617(), row.Degree, speeds), &row.Level) << s.GetValue();
            }
        }
    }
}

TEST(NormTable, RowsAsTranscribed)
{
    // Pins the row counts, so indexes 17, 28 and 12 below refer to the intended rows.
    ASSERT_EQ(NormTable.size(), 30u);
    ASSERT_EQ(NormTableCP617.size(), 15u);
    const VNormRecord& first = NormTable.front();
    // The first row's pit band starts at 8 and its distortion band at 7, matching the least values
    // checked in the last test.
    EXPECT_TRUE(SameBand(first.Pit, Closed(8, 8)));
    EXPECT_TRUE(SameBand(first.Distortion, Closed(7, 8)));
    EXPECT_TRUE(SameBand(first.Level, Closed(6, 7)));
    EXPECT_EQ(first.Degree, 1);
    EXPECT_EQ(first.Speeds, SpeedBand(201, 250));
    EXPECT_EQ(first.FreightSpeeds, NoSpeedBand);
    const VNormRecord& freightRow = NormTable[17];  // [61, 120], degree 2
    EXPECT_EQ(freightRow.Speeds, SpeedBand(61, 120));
    EXPECT_EQ(freightRow.FreightSpeeds, SpeedBand(61, 90));
    EXPECT_EQ(freightRow.Degree, 2);
    EXPECT_TRUE(SameBand(freightRow.Distortion, Half(10, 16)));
    const VNormRecord& last = NormTable.back();
    EXPECT_EQ(last.Speeds, SpeedBand(0, 15));
    EXPECT_EQ(last.Degree, 4);
    EXPECT_TRUE(SameBand(last.Level, Above(50)));
    EXPECT_TRUE(SameBand(NormTable[28].Pit, Half(35, 45)));
    // A CP617 row whose freight band [0, 15] sits at the bottom of the speed range.
    const VNormRecord& cp = NormTableCP617[12];  // [0, 15], degree 2
    EXPECT_EQ(cp.Degree, 2);
    EXPECT_EQ(cp.FreightSpeeds, SpeedBand(0, 15));
    EXPECT_TRUE(SameBand(cp.Distortion, Half(16, 30)));
    EXPECT_TRUE(SameBand(NormTableCP617.back().Level, Above(50)));
}

// At 130, degree 2, pit accepts an extent from 0 to 6 inclusive, and distortion accepts one above
// 0 up to 20. The next double past either end, negatives and NaN are all rejected.
TEST(NormTable, ExtentGates)
{
    const VDetectOptions options = Options(L"ЦДИ-436/р");
    const VSpeeds speeds(130, VSpeed());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        Param param;
        double extent;
        bool found;
    } cases[] = {
        {Pit, 0, true},
        {Pit, 6, true},
        {Pit, std::nextafter(6.0, 7.0), false},
        {Pit, 6.5, false},
        {Pit, -0.1, false},
        {Pit, std::nextafter(0.0, -1.0), false},
        {Pit, nan, false},
        {Distortion, 0, false},
        {Distortion, std::nextafter(0.0, 1.0), true},
        {Distortion, 20, true},
        {Distortion, 20.1, false},
        {Distortion, std::nextafter(20.0, 21.0), false},
        {Distortion, -1, false},
        {Distortion, nan, false},
    };
    for (const auto& c : cases) {
        const VInterval& band = Find(options, c.param, 2, speeds, c.extent);
        // "Not found" means the returned reference is EmptyNormInterval itself, so a rejected
        // extent must return that shared object, not an equal copy.
        EXPECT_EQ(&band != &EmptyNormInterval, c.found) << c.param << " " << c.extent;
    }
}

// Only "ЦП-617" selects its table; the choice is made on every call.
TEST(NormTable, InstructionIsAskedOnEveryCall)
{
    // Two other instruction texts, one of them not an option value, all keep the default table.
    const VSpeeds speeds(130, VSpeed());
    for (const wchar_t* other : {L"ЦДИ-436/р", L"ЦП-515", L"xyz"}) {
        VDetectOptions options = Options(other);
        EXPECT_TRUE(SameBand(FindPitNorm(options, 1, speeds, 3), Closed(10, 11))) << other;
        // Changing the same options object after a call switches tables on the next call, so no
        // earlier choice is kept.
        testing_support::SetOptionValue(options, L"INSTRUCTION", L"ЦП-617");
        EXPECT_TRUE(SameBand(FindPitNorm(options, 1, speeds, 3), Empty())) << other;
        EXPECT_TRUE(SameBand(FindPitNorm(options, 2, speeds, 3), Half(10, 15)));
        EXPECT_TRUE(SameBand(FindDistortionNorm(options, 2, speeds, 3), Half(8, 12)));
        EXPECT_TRUE(SameBand(FindLevelNorm(options, 1, speeds), Empty()));
        EXPECT_TRUE(SameBand(FindLevelNorm(options, 2, speeds), Half(6, 16)));
    }
}

// The least values of the pit and distortion bands: a value at the least is
// held by some band, one just below it by none, at any speeds, degree or
// instruction (the graders skip their look-ups below it).
TEST(NormTable, LeastValuesOfThePitAndDistortionBands)
{
    // Searches every whole speed from 0 to 260, freights at each band edge, degrees 1 to 4 and
    // both instructions.
    const struct {
        Param param;
        double least;
    } cases[] = {{Pit, 8}, {Distortion, 7}};
    const int freights[] = {N, 0, 15, 16, 40, 41, 60, 61, 80, 81, 90, 91};
    for (const auto& c : cases) {
        // The constants must equal the expected 8 and 7, not just bound the bands.
        const double least = c.param == Pit ? LeastPitNorm : LeastDistortionNorm;
        EXPECT_EQ(least, c.least) << c.param;
        // Moving toward -kTop gives the next double below the least value.
        const double below = std::nextafter(least, -kTop);
        bool heldAtLeast = false;
        for (const wchar_t* instruction : {L"ЦДИ-436/р", L"ЦП-617"}) {
            const VDetectOptions options = Options(instruction);
            for (int greatest = 0; greatest <= 260; ++greatest)
                for (const int freight : freights)
                    for (int64_t degree = 1; degree <= 4; ++degree) {
                        // Uses Find's default extent of 3.
                        const VInterval& band = Find(options, c.param, degree, VSpeeds(greatest, freight));
                        // No band at any input may hold a value below the least, or a check
                        // skipped below it would miss a match.
                        EXPECT_FALSE(band.Contains(below)) << c.param << " " << greatest << "/" << freight;
                        heldAtLeast = heldAtLeast || band.Contains(least);
                    }
        }
        // At least one band must hold the least value itself, so the bound is tight and not merely
        // below every band.
        EXPECT_TRUE(heldAtLeast) << c.param;
    }
}

}  // namespace normtable_test
