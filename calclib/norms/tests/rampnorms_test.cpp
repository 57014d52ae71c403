/*
 * Tests two ramp lookups against hand-picked speeds and an exhaustive sweep. FindOtvodWidthNorm is
 * checked at the ends of each speed band, beyond them and with unset speeds. It is checked both
 * through its options form and through its boolean instruction form. GetTapNorm is checked for
 * each train category at the steps of the speed column that category reads.
 */
#include <gtest/gtest.h>

#include <span>

#include "calclib/norms/normsearch.h"
#include "calclib/norms/otvodwidthnormtable.h"
#include "calclib/norms/tapnormtable.h"
#include "calclib/norms/tests/norms_testing.h"

namespace rampnorms_test {

namespace {

using namespace norms_testing;

// Marks an unset speed in the case tables.
constexpr int N = VSpeed::NotSet;

TEST(OtvodWidthNormTable, BandByGreatestSpeed)
{
    // The cases below are chosen for these record counts, so a changed table length stops the test
    // first.
    ASSERT_EQ(OtvodWidthNormTable.size(), 7u);
    ASSERT_EQ(OtvodWidthNormTableCP617.size(), 6u);
    const struct {
        const wchar_t* instruction;
        int greatest;
        int freight;
        double limit;  // 0: the empty band
    } cases[] = {
        {L"ЦДИ-436/р", 250, N, 2},   {L"ЦДИ-436/р", 251, N, 0},   {L"ЦДИ-436/р", 141, N, 2},
        {L"ЦДИ-436/р", 140, N, 2.5}, {L"ЦДИ-436/р", 121, N, 2.5}, {L"ЦДИ-436/р", 120, N, 3},
        {L"ЦДИ-436/р", 101, N, 3},   {L"ЦДИ-436/р", 100, N, 3.5}, {L"ЦДИ-436/р", 81, N, 3.5},
        {L"ЦДИ-436/р", 80, N, 4},    {L"ЦДИ-436/р", 61, N, 4},    {L"ЦДИ-436/р", 60, N, 4.5},
        {L"ЦДИ-436/р", 26, N, 4.5},  {L"ЦДИ-436/р", 25, N, 5},    {L"ЦДИ-436/р", 1, N, 5},
        {L"ЦДИ-436/р", 0, N, 0},     {L"ЦДИ-436/р", N, N, 0},     {L"ЦДИ-436/р", N, 70, 4},
        {L"ЦП-515", 141, N, 2},      {L"ЦП-617", 250, N, 2.5},    {L"ЦП-617", 141, N, 2.5},
        {L"ЦП-617", 121, N, 2.5},    {L"ЦП-617", 120, N, 3},      {L"ЦП-617", 101, N, 3},
        {L"ЦП-617", 100, N, 3.5},    {L"ЦП-617", 81, N, 3.5},     {L"ЦП-617", 80, N, 4},
        {L"ЦП-617", 61, N, 4},       {L"ЦП-617", 60, N, 4.5},     {L"ЦП-617", 26, N, 4.5},
        {L"ЦП-617", 25, N, 5},       {L"ЦП-617", 1, N, 5},        {L"ЦП-617", 0, N, 0},
        {L"ЦП-617", 251, N, 0},
    };
    for (const auto& c : cases) {
        // A speed outside every band (0, 251 or unset) expects the empty band. An unset greatest
        // speed with freight 70 still finds the 4 of the [61, 80] record. The ЦП-515 case gets the
        // same band as ЦДИ-436/р.
        const VInterval expected = c.limit == 0 ? Empty() : Closed(c.limit, kTop);
        const VDetectOptions options = Options(c.instruction);
        const VSpeeds speeds(c.greatest, c.freight);
        EXPECT_TRUE(SameBand(FindOtvodWidthNorm(options, speeds), expected)) << c.greatest << "/" << c.freight;
        // The instruction resolved once by the ride finds the same band.
        EXPECT_TRUE(SameBand(FindOtvodWidthNorm(options.IsInstructionCP617(), speeds), expected))
            << c.greatest << "/" << c.freight;
    }
    EXPECT_TRUE(SameBand(FindOtvodWidthNorm(Options(L"ЦП-617"), VSpeeds(141, VSpeed())), Closed(2.5, kTop)));
    EXPECT_TRUE(SameBand(FindOtvodWidthNorm(Options(L"ЦДИ-436/р"), VSpeeds(141, VSpeed())), Closed(2, kTop)));
}

// Every speed, set or not, within and beyond the table's bands finds the
// band of the first row that holds it, under both instructions.
TEST(OtvodWidthNormTable, EverySpeedFindsTheFirstRowHoldingIt)
{
    const struct {
        bool cp617;
        std::span<const VOtvodWidthNormRecord> rows;
    } tables[] = {{false, OtvodWidthNormTable}, {true, OtvodWidthNormTableCP617}};
    for (const auto& t : tables) {
        // Speeds from -1 to 450 cover values below, inside and above all bands. The expected
        // result is the first record whose Speeds contains the speed, or EmptyNormInterval.
        // Comparing addresses requires the lookup to return a reference into the table or to
        // EmptyNormInterval itself, not an equal copy.
        for (int v = -1; v <= 450; ++v) {
            const VSpeed speed(v);
            const VInterval* expected = &EmptyNormInterval;
            for (const VOtvodWidthNormRecord& row : t.rows) {
                if (row.Speeds.Contains(speed)) {
                    expected = &row.OtvodWidth;
                    break;
                }
            }
            EXPECT_EQ(&FindOtvodWidthNorm(t.cp617, VSpeeds(speed, VSpeed())), expected) << v << " " << t.cp617;
        }
    }
}

// The limit of each column at the ends of its steps.
TEST(TapNormTable, LimitByCategoryAndSpeed)
{
    ASSERT_EQ(TapNormTable.size(), 20u);
    const struct {
        VTrainCategory category;
        int speed;
        double limit;
    } cases[] = {
        // Passenger column: no 60, 56-65 gives 2.7.
        {0, 0, 3.2},     {0, 25, 3.2},    {0, 26, 3.1},    {0, 40, 3.1},   {0, 41, 3.0},   {0, 55, 2.9},
        {0, 56, 2.7},    {0, 60, 2.7},    {0, 65, 2.7},    {0, 66, 2.5},   {0, 95, 1.7},   {0, 96, 1.6},
        {0, 120, 1.4},   {0, 121, 1.2},   {0, 140, 1.2},   {0, 141, 1.1},  {0, 220, 0.8},  {0, 221, 0.7},
        {0, 250, 0.7},   {0, 251, 0},     {0, N, 0},       {4, 250, 0.7},  {5, 60, 2.7},   {6, 61, 2.7},
        {7, 66, 2.5},    {8, 100, 1.6},   {9, 30, 3.1},    {10, 181, 0.9}, {13, 200, 0.9},
        // Freight column: ten rows of 90, the last one's limit.
        {1, 55, 2.9},    {1, 56, 2.7},    {1, 60, 2.7},    {1, 61, 2.5},   {1, 85, 1.8},   {1, 86, 1.7},
        {1, 90, 1.7},    {1, 91, 0},      {1, N, 0},       {2, 61, 2.5},   {3, 90, 1.7},   {3, 91, 0},
        {14, 60, 2.7},   {14, 91, 0},     {65535, 90, 1.7},
        {11, 90, 1.7},   {11, 91, 1.2},   {11, 120, 1.2},  {11, 121, 0},   {11, N, 0},
        {12, 90, 1.7},   {12, 91, 1.2},   {12, 140, 1.2},  {12, 141, 0},   {12, 60, 2.7},
    };
    // Each expected limit comes from the record with the smallest column speed not below the given
    // speed. Among equal speeds the last record counts, as the ten records of 90 show. The limit
    // is 0 above the column's top or when the speed is unset. For example, passenger speed 56 lies
    // between the 55 and 65 records and gets 2.7. Categories 11 and 12 read the Freight120Speed
    // and Freight140Speed columns, so speed 91 gives 1.2 for them but 0 for category 1.
    for (const auto& c : cases)
        EXPECT_EQ(GetTapNorm(c.category, VSpeed(c.speed)), c.limit) << c.category << " at " << c.speed;
}

}  // namespace

}  // namespace rampnorms_test
