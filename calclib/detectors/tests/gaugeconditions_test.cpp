#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calclib/detectors/gaugeconditions.h"
#include "calclib/detectors/testing/gaugetesting.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/option.h"
#include "calclib/norms/narrownormtable.h"

namespace gaugeconditions_test {

using namespace testing_support;

const std::wstring kCdi = L"ЦДИ-436/р";
const std::wstring kCp = L"ЦП-617";
const std::wstring kOther = L"ЦП-515";

// The degrees 1 to 4 whose widening condition holds for the gauge (as a
// bit mask, bit d for degree d).
int WidenDegrees(const VGaugeContext& c, const VSpeeds& speeds, double gauge, double norm = 1520,
                 double radius = 50000, double wear = 0, double extent = 1)
{
    int mask = 0;
    for (int64_t d = 1; d <= 4; ++d)
        if (VWidenCondition(c, d, speeds, norm, norm, radius, wear).Check(gauge, extent))
            mask |= 1 << d;
    return mask;
}

int NarrowDegrees(const VGaugeContext& c, const VSpeeds& speeds, double gauge, bool sleepers = false,
                  double norm = 1520, double radius = 50000, double extent = 1)
{
    int mask = 0;
    for (int64_t d = 1; d <= 4; ++d)
        if (VNarrowCondition(c, d, speeds, norm, norm, radius, sleepers).Check(gauge, extent))
            mask |= 1 << d;
    return mask;
}

constexpr int D(int degree)
{
    return 1 << degree;
}

TEST(WidenCondition, BandsOfTheTableAndTheirEdges)
{
    // "ЦДИ-436/р", 120/80 on straight 1520 mm track: degree 1 (9, 16],
    // 2 (16, 18], 3 (18, 22], 4 above 22.
    VGaugeRide ride;
    const VGaugeContext c = ride.Context();
    const VSpeeds speeds(120, 80);
    struct Case {
        double gauge;
        int degrees;
    };
    const Case cases[] = {{1529, 0}, {1529.6, D(1)}, {1536, D(1)}, {1537, D(2)}, {1538, D(2)}, {1539, D(3)},
                          {1542, D(3)}, {1543, D(4)}, {1548, D(4)}};
    for (const Case& k : cases)
        EXPECT_EQ(WidenDegrees(c, speeds, k.gauge), k.degrees) << k.gauge;
    // No passenger or freight speed, or a gauge that is no number: nothing.
    EXPECT_EQ(WidenDegrees(c, VSpeeds(), 1550), 0);
    VSpeeds emptyOnly;
    emptyOnly.SetSpeed(2, VSpeed(80));
    EXPECT_EQ(WidenDegrees(c, emptyOnly, 1550), 0);
    EXPECT_EQ(WidenDegrees(c, VSpeeds(VSpeed(), VSpeed(80)), 1550), D(4));
    EXPECT_EQ(WidenDegrees(c, speeds, std::nan("")), 0);
}

TEST(WidenCondition, AboveFifteenFortyEightOnlyDegreeFourWhateverTheExtent)
{
    VGaugeRide ride;
    const VGaugeContext c = ride.Context();
    const VSpeeds speeds(120, 80);
    // 1548.5 rounds to 1549: degree 4 even on a 1548 mm norm and beyond 300 m.
    EXPECT_EQ(WidenDegrees(c, speeds, 1548.5, 1548, 50000, 0, 400), D(4));
    EXPECT_EQ(WidenDegrees(c, speeds, 1548.4, 1530, 50000, 0, 400), 0);
    // The extent: up to 300 m.
    EXPECT_EQ(WidenDegrees(c, speeds, 1545, 1520, 50000, 0, 300), D(4));
    EXPECT_EQ(WidenDegrees(c, speeds, 1545, 1520, 50000, 0, 300.01), 0);
}

TEST(WidenCondition, RoundingSwitch)
{
    VGaugeRide ride;
    const VSpeeds speeds(120, 80);
    // 1536.8 rounds to 1537 (degree 2); towards the smaller deviation to
    // 1536 (degree 1). 1535.8: 1536 or 1535.
    EXPECT_EQ(WidenDegrees(ride.Context(), speeds, 1536.8), D(2));
    EXPECT_EQ(WidenDegrees(ride.Context(), speeds, 1536.4), D(1));
    ride.tuning.roundToLess = true;
    EXPECT_EQ(WidenDegrees(ride.Context(), speeds, 1536.8), D(1));
    EXPECT_EQ(WidenDegrees(ride.Context(), speeds, 1537), D(2));
}

TEST(WidenCondition, Cp617DegreeTwoRules)
{
    VGaugeRide ride(kCp);
    const VGaugeContext c = ride.Context();
    // 120/80, 1520: degree 2 (8, 14]; none in a curve below 1200 m.
    EXPECT_EQ(WidenDegrees(c, VSpeeds(120, 80), 1530, 1520, 1200), D(2));
    EXPECT_EQ(WidenDegrees(c, VSpeeds(120, 80), 1530, 1520, 1199), 0);
    // Degree 3 in such a curve is kept.
    EXPECT_EQ(WidenDegrees(c, VSpeeds(120, 80), 1535, 1520, 600), D(3));
    // At 50 km/h or less the band starts at 10 mm (open) on a 1520 mm norm;
    // above 50 km/h the table's 8 mm stand.
    struct Case {
        VSpeeds speeds;
        double gauge;
        double norm;
        bool degree2;
    };
    const Case cases[] = {
        {VSpeeds(50, 50), 1530, 1520, false}, {VSpeeds(50, 50), 1531, 1520, true},
        {VSpeeds(51, 50), 1529, 1520, true},  {VSpeeds(50, 40), 1529, 1520, false},
        {VSpeeds(50, 50), 1547, 1540, true},  // 1540 mm: the table's (6, 8] stands
        {VSpeeds(VSpeed(), VSpeed(50)), 1531, 1520, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ((WidenDegrees(c, k.speeds, k.gauge, k.norm) & D(2)) != 0, k.degree2)
            << k.speeds.ToString() << " " << k.gauge << " " << k.norm;
}

TEST(WidenCondition, Cdi436WearAllowance)
{
    // 120/80 on 1520, a curve of 600 m, wear allowance 4: degree 1 becomes
    // (9, 20]; the wear band (20, top] leaves degree 2 nothing and cuts
    // degree 3 to (20, 22]; degree 4 stays.
    VGaugeRide ride;
    const VSpeeds speeds(120, 80);
    struct Case {
        double gauge;
        int plain;
        int experimental;
    };
    // Experimental: degree 1 (9, 20], degree 2 (20, 22], degree 3 nothing.
    const Case cases[] = {{1539, D(1), D(1)}, {1540, D(1), D(1)}, {1541, D(3), D(2)},
                          {1542, D(3), D(2)}, {1543, D(4), D(4)}};
    for (const Case& k : cases) {
        ride.tuning.wearExperimental = false;
        EXPECT_EQ(WidenDegrees(ride.Context(), speeds, k.gauge, 1520, 600, 4), k.plain) << k.gauge;
        ride.tuning.wearExperimental = true;
        EXPECT_EQ(WidenDegrees(ride.Context(), speeds, k.gauge, 1520, 600, 4), k.experimental) << k.gauge;
    }
    ride.tuning.wearExperimental = false;
    const VGaugeContext c = ride.Context();
    // Without the allowance the table: 1539 is degree 3.
    EXPECT_EQ(WidenDegrees(c, speeds, 1539, 1520, 600, 0), D(3));
    // Only from 61 to 140 km/h and on a 1520 or 1524 mm norm: at 140 the
    // row (9, 14] becomes (9, 18]; at 141 its tight row (8, 10] stands.
    EXPECT_EQ(WidenDegrees(c, VSpeeds(140, 80), 1535, 1520, 600, 4), D(1));
    EXPECT_EQ(WidenDegrees(c, VSpeeds(140, 80), 1535, 1520, 600, 0), D(2));
    EXPECT_EQ(WidenDegrees(c, VSpeeds(141, 80), 1531, 1520, 600, 4) & D(1), 0);
    EXPECT_EQ(WidenDegrees(c, VSpeeds(60, 60), 1538, 1520, 600, 4), D(1));
    EXPECT_EQ(WidenDegrees(c, VSpeeds(60, 60), 1539, 1520, 600, 4), D(2));
    // 61 km/h (61 to 100: (9, 18], (18, 20], (20, 24]): degree 1 becomes
    // (9, 22], degree 3 (22, 24].
    EXPECT_EQ(WidenDegrees(c, VSpeeds(61, 60), 1541, 1520, 600, 4), D(1));
    EXPECT_EQ(WidenDegrees(c, VSpeeds(61, 60), 1541, 1520, 600, 0), D(3));
    EXPECT_EQ(WidenDegrees(c, VSpeeds(120, 80), 1539, 1524, 600, 4), D(1));
    // 1530: (9, 12], (12, 14], (14, 16] and above stand.
    EXPECT_EQ(WidenDegrees(c, VSpeeds(120, 80), 1543, 1530, 600, 4), D(2));
    // Other instructions ignore the allowance.
    VGaugeRide other(kOther);
    EXPECT_EQ(WidenDegrees(other.Context(), speeds, 1539, 1520, 600, 4), D(3));
}

TEST(WidenCondition, CommonPartOfTwoBands)
{
    struct Case {
        VInterval a;
        VInterval b;
        VInterval common;
    };
    const Case cases[] = {
        {{16, 18, false, true}, {20, 30, false, true}, {20, 18, false, true}},
        {{18, 22, false, true}, {20, 30, true, false}, {20, 22, true, true}},
        {{20, 30, true, false}, {18, 22, false, true}, {20, 22, true, true}},
        {{18, 22, true, true}, {18, 22, false, false}, {18, 22, false, false}},
        {{18, 22, true, true}, {18, 22, true, true}, {18, 22, true, true}},
        {{18, 22, false, false}, {18, 22, true, true}, {18, 22, false, false}},
    };
    for (const Case& k : cases) {
        const VInterval r = CommonPart(k.a, k.b);
        EXPECT_EQ(r.begin, k.common.begin);
        EXPECT_EQ(r.beginClosed, k.common.beginClosed) << k.a.begin << " " << k.b.begin;
        EXPECT_EQ(r.end, k.common.end);
        EXPECT_EQ(r.endClosed, k.common.endClosed) << k.a.end << " " << k.b.end;
    }
}

TEST(NarrowCondition, BandsRoundingAndExtent)
{
    // "ЦДИ-436/р", 120/80 on 1520: degree 1 [4, 6], 2 (6, 7], 3 (7, 8], 4
    // above 8.
    VGaugeRide ride;
    const VSpeeds speeds(120, 80);
    const VGaugeContext c = ride.Context();
    struct Case {
        double gauge;
        int degrees;
    };
    const Case cases[] = {{1517, 0}, {1516, D(1)}, {1514, D(1)}, {1513, D(2)}, {1512, D(3)}, {1511, D(4)},
                          {1511.2, D(4)}, {1512.4, D(3)}};
    for (const Case& k : cases)
        EXPECT_EQ(NarrowDegrees(c, speeds, k.gauge), k.degrees) << k.gauge;
    // The extent stays below 300 m.
    EXPECT_EQ(NarrowDegrees(c, speeds, 1511, false, 1520, 50000, 299.99), D(4));
    EXPECT_EQ(NarrowDegrees(c, speeds, 1511, false, 1520, 50000, 300), 0);
    EXPECT_EQ(NarrowDegrees(c, VSpeeds(), 1500), 0);
    // Towards the smaller narrowing the gauge rounds up: 1511.2 counts as
    // 1512 (degree 3).
    ride.tuning.roundToLess = true;
    EXPECT_EQ(NarrowDegrees(ride.Context(), speeds, 1511.2), D(3));
    EXPECT_EQ(NarrowDegrees(ride.Context(), speeds, 1511), D(4));
}

TEST(NarrowCondition, SleeperShiftsByInstructionAndSpeed)
{
    VGaugeRide ride;
    const VGaugeContext c = ride.Context();
    // Each row: speeds, gauge, degrees without and with the sleeper flag.
    struct Case {
        VSpeeds speeds;
        double gauge;
        int plain;
        int sleepers;
    };
    const Case cases[] = {
        // Up to 140: degree 3 to (7, 10], degree 4 above 10.
        {VSpeeds(140, 80), 1511, D(4), D(3)},
        {VSpeeds(140, 80), 1510, D(4), D(3)},
        {VSpeeds(140, 80), 1509, D(4), D(4)},
        {VSpeeds(140, 80), 1515, D(1), D(1)},
        // 141 to 160 (table (4, 5], (5, 7], (7, 8], above 8): (4, 6], (6, 8],
        // (8, 10], above 10.
        {VSpeeds(141, 80), 1514, D(2), D(1)},
        {VSpeeds(160, 80), 1512, D(3), D(2)},
        {VSpeeds(160, 80), 1511, D(4), D(3)},
        {VSpeeds(160, 80), 1509, D(4), D(4)},
        // 161 to 200 (table (3, 4], (4, 6], (6, 8], above 8): (3, 5], (5, 7],
        // (7, 8], above 8.
        {VSpeeds(161, 80), 1515, D(2), D(1)},
        {VSpeeds(200, 80), 1513, D(3), D(2)},
        {VSpeeds(200, 80), 1512, D(3), D(3)},
        // Above 200 unchanged.
        {VSpeeds(VSpeed(201), VSpeed(80)), 1515, D(2), D(2)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(NarrowDegrees(c, k.speeds, k.gauge, false), k.plain) << k.speeds.ToString() << " " << k.gauge;
        EXPECT_EQ(NarrowDegrees(c, k.speeds, k.gauge, true), k.sleepers) << k.speeds.ToString() << " " << k.gauge;
    }
    // Other instructions but "ЦП-617": no shift.
    VGaugeRide other(kOther);
    EXPECT_EQ(NarrowDegrees(other.Context(), VSpeeds(140, 80), 1511, true), D(4));
}

// The narrowing band of the sleepers of the 1520 mm gauge, probed at every
// whole millimetre: the table's band moved by the shifts of the instruction.
TEST(NarrowCondition, SleeperShiftsAtEveryEdge)
{
    struct Shift {
        double lower;
        double upper;
    };
    struct Row {
        std::wstring instruction;
        int32_t speed;
        Shift shifts[4];  // degrees 1 to 4
    };
    const Row rows[] = {
        {kCdi, 60, {{0, 0}, {0, 0}, {0, 2}, {2, 0}}},  {kCdi, 140, {{0, 0}, {0, 0}, {0, 2}, {2, 0}}},
        {kCdi, 141, {{0, 1}, {1, 1}, {1, 2}, {2, 0}}}, {kCdi, 160, {{0, 1}, {1, 1}, {1, 2}, {2, 0}}},
        {kCdi, 161, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}}, {kCdi, 200, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}},
        {kCdi, 201, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, {kOther, 150, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {kCp, 120, {{2, 2}, {2, 2}, {2, 2}, {2, 2}}},
    };
    for (const Row& row : rows) {
        VGaugeRide ride(row.instruction);
        const VGaugeContext c = ride.Context();
        const VSpeeds speeds(row.speed, 80);
        for (int64_t kind = 1; kind <= 4; ++kind) {
            const VInterval& table = FindNarrowNorm(*c.options, kind, speeds, 1520);
            VInterval band = table;
            band.begin += row.shifts[kind - 1].lower;
            band.end += row.shifts[kind - 1].upper;
            for (int d = 0; d <= 16; ++d)
                EXPECT_EQ(VNarrowCondition(c, kind, speeds, 1520, 1520, 50000, true).Check(1520 - d, 1),
                          band.Contains(d))
                    << row.speed << " " << kind << " " << d;
        }
    }
}

TEST(NarrowCondition, Cp617)
{
    // 1520: degree 2 (4, 6], 3 (6, 8], 4 above 8; on the sleepers 2 mm on.
    VGaugeRide ride(kCp);
    const VGaugeContext c = ride.Context();
    const VSpeeds speeds(120, 80);
    EXPECT_EQ(NarrowDegrees(c, speeds, 1515), D(2));
    EXPECT_EQ(NarrowDegrees(c, speeds, 1515, false, 1520, 1199), 0);
    EXPECT_EQ(NarrowDegrees(c, speeds, 1515, false, 1520, 1200), D(2));
    EXPECT_EQ(NarrowDegrees(c, speeds, 1512, false, 1520, 600), D(3));
    EXPECT_EQ(NarrowDegrees(c, speeds, 1515, true), 0);
    EXPECT_EQ(NarrowDegrees(c, speeds, 1513, true), D(2));
    EXPECT_EQ(NarrowDegrees(c, speeds, 1511, true), D(3));
    EXPECT_EQ(NarrowDegrees(c, speeds, 1509, true), D(4));
}

TEST(OtvodWidthCondition, NormBandHundredthsAndOffset)
{
    // Above 140 km/h the band starts at 2 mm/m (closed): the 0.5 offset of
    // the "ЦДИ-436/р" detector finds 1.5 and more.
    VGaugeRide ride;
    const VGaugeContext c = ride.Context();
    const VSpeeds fast(160, 90);
    EXPECT_FALSE(VOtvodWidthCondition(c, fast, 0).Check(1.6, 0));
    EXPECT_TRUE(VOtvodWidthCondition(c, fast, 0.5).Check(1.6, 0));
    EXPECT_TRUE(VOtvodWidthCondition(c, fast, 0.5).Check(-1.4951, 0));
    EXPECT_FALSE(VOtvodWidthCondition(c, fast, 0.5).Check(1.494, 0));
    EXPECT_TRUE(VOtvodWidthCondition(c, fast, 0).Check(-2, 0));
    // 120 km/h: 3 mm/m; no speed: no band.
    // To hundredths, halves up.
    EXPECT_FALSE(VOtvodWidthCondition(c, VSpeeds(120, 80), 0).Check(2.99496, 0));
    EXPECT_TRUE(VOtvodWidthCondition(c, VSpeeds(120, 80), 0).Check(2.9950001, 0));
    EXPECT_FALSE(VOtvodWidthCondition(c, VSpeeds(), 0).Check(50, 0));
    // "ЦП-617" has no band of its own above 140: 121 to 250 at 2.5.
    VGaugeRide cp(kCp);
    EXPECT_FALSE(VOtvodWidthCondition(cp.Context(), fast, 0).Check(2.4, 0));
    EXPECT_TRUE(VOtvodWidthCondition(cp.Context(), fast, 0).Check(2.5, 0));
}

TEST(TransitionAndDiffWidthCondition, RoundingEdges)
{
    const VTransitionWidthCondition transition;
    EXPECT_FALSE(transition.Check(1.04, 0));
    EXPECT_FALSE(transition.Check(1.0496, 0));
    EXPECT_TRUE(transition.Check(1.05, 0));
    EXPECT_TRUE(transition.Check(-1.05, 0));
    EXPECT_FALSE(transition.Check(std::nan(""), 0));

    const VDiffWidthCondition diff;
    EXPECT_FALSE(diff.Check(5.4, 0));
    EXPECT_FALSE(diff.Check(5.496, 0));
    EXPECT_TRUE(diff.Check(5.5, 0));
    EXPECT_TRUE(diff.Check(-5.5, 0));
    EXPECT_FALSE(diff.Check(std::numeric_limits<double>::infinity(), 0));
    EXPECT_FALSE(VDiffWidthCondition(7).Check(7.4, 0));
    EXPECT_TRUE(VDiffWidthCondition(7).Check(7.5, 0));
}

TEST(DiffWidthCondition, LimitFromTheCalculationOptions)
{
    // The option set keeps to its choices (a value outside them becomes
    // the default "ЦДИ-436/р", which means 5 mm).
    struct Case {
        std::wstring value;
        double limit;
    };
    const Case cases[] = {{L"7", 7}, {L"ЦДИ-436/р", 5}, {L"0", 0}, {L"12", 5}};
    for (const Case& k : cases) {
        VCalcOptions options;
        options.GetOption(L"MAX_DIFF_WIDTH").SetValue(k.value);
        EXPECT_EQ(VDiffWidthCondition(false, options).GetInterval().begin, k.limit) << k.value;
        EXPECT_EQ(VDiffWidthCondition(true, options).GetInterval().begin, 5) << k.value;
    }
    // The rule on any text: "-" keeps 5 mm, a number is read, anything else
    // throws.
    EXPECT_EQ(VDiffWidthCondition::ReadLimit(VOption(1, L"MAX_DIFF_WIDTH", L"-", L"", L"")), 5);
    EXPECT_EQ(VDiffWidthCondition::ReadLimit(VOption(1, L"MAX_DIFF_WIDTH", L"7", L"", L"")), 7);
    EXPECT_ANY_THROW(VDiffWidthCondition::ReadLimit(VOption(1, L"MAX_DIFF_WIDTH", L"abc", L"", L"")));
}

}  // namespace gaugeconditions_test
