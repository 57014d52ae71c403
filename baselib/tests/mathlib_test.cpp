/*
 * Checks the math library against hand-worked values. It covers lines written as a·x + b·y + c =
 * 0, their intersections, and circles, plus angles in radians with degree-minute-second parts and
 * text. It also covers half-up rounding, one-ulp comparison and intervals, track versines, radii
 * and accelerations, great-circle distance, a normal density and two index lookups. Each test
 * calls one free function or small value type and compares against exact or tolerance-bound
 * numbers, so these cases act as the working definition of each function. Tests share nothing
 * except NaN and the Deg conversion.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <compare>
#include <limits>
#include <stdexcept>

#include "baselib/mathlib.h"

namespace mathlib_test {

namespace {

// Used to check that NaN passes through RoundTo and FormatDMS, and that it is nearly equal to
// nothing.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Degrees to radians, so Deg(180) is MATH_PI.
double Deg(double d) { return d * MATH_PI / 180; }

// ---------------------------------------------------------------------------
// Plane geometry

TEST(PlaneGeometry, LineThroughTwoPoints)
{
    struct Case {
        point_t p1, p2;
        double a, b, c;
    };
    // The coefficients fit a = y1 − y2, b = x2 − x1 and c = x1·y2 − x2·y1, so that a·x + b·y + c =
    // 0 on the line. For (0, 1), (1, 3) that gives −2, 1, −1. Horizontal lines leave this pattern:
    // they come out as (0, −1, y), not (0, 10, −50).
    const Case cases[] = {
        {{0, 5}, {10, 5}, 0, -1, 5},  // horizontal: (0, -1, y)
        {{2, 0}, {2, 4}, -4, 0, 8},   // vertical: b = 0
        {{0, 1}, {1, 3}, -2, 1, -1},  // y = 2x + 1
    };
    for (const auto& c : cases) {
        line_t l(c.p1, c.p2);
        EXPECT_EQ(l.GetA(), c.a);
        EXPECT_EQ(l.GetB(), c.b);
        EXPECT_EQ(l.GetC(), c.c);
    }
    // A vertical line gets slope 0, so a slope of 0 alone cannot tell vertical from horizontal.
    EXPECT_EQ(line_t({2, 0}, {2, 4}).GetSlope(), 0);
    EXPECT_DOUBLE_EQ(line_t({0, 1}, {1, 3}).GetSlope(), 2);
    // y = 2x + 1 at x = 2 gives 5.
    EXPECT_DOUBLE_EQ(line_t({0, 1}, {1, 3}).GetY(2), 5);
    EXPECT_DOUBLE_EQ(line_t({0, 5}, {10, 5}).GetY(123), 5);
}

TEST(PlaneGeometry, OtherConstructors)
{
    // A single number builds the horizontal line y = 7.5, so GetY ignores its argument.
    line_t h(7.5);
    EXPECT_EQ(h.GetA(), 0);
    EXPECT_EQ(h.GetB(), -1);
    EXPECT_EQ(h.GetC(), 7.5);
    EXPECT_EQ(h.GetY(-100), 7.5);

    // 45° from the y axis through (1, 2): y = x + 1.
    line_t d(point_t(1, 2), VAngle(MATH_PI / 4));
    EXPECT_NEAR(d.GetSlope(), 1, 1e-12);
    EXPECT_NEAR(d.GetY(3), 4, 1e-12);
    // Along the y axis direction 0 would be vertical; 60° from it is slope tan(30°).
    EXPECT_NEAR(line_t(point_t(0, 0), VAngle(Deg(60))).GetSlope(), std::tan(Deg(30)), 1e-12);
}

TEST(PlaneGeometry, IntersectionAndAngle)
{
    line_t l1({0, 1}, {1, 3});   // y = 2x + 1
    line_t l2({0, 4}, {4, 0});   // y = -x + 4
    // The lines meet where 2x + 1 = −x + 4, that is at x = 1, y = 3.
    point_t p = l1.Intersect(l2);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 3, 1e-12);
    EXPECT_FALSE(l1.IsParallel(l2));

    line_t l3({0, 0}, {1, 2});  // parallel to l1
    EXPECT_TRUE(l1.IsParallel(l3));
    // Parallel lines give the origin instead of an error, so a caller that must tell these apart
    // needs IsParallel first.
    p = l1.Intersect(l3);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);

    // Slopes 1 and 0: 45°.
    EXPECT_NEAR(AngleBetween(line_t({0, 0}, {1, 1}), line_t(3.0)).GetRadians(), MATH_PI / 4, 1e-12);
    // AngleBetween is signed: swapping the lines turns π/4 into −π/4.
    EXPECT_NEAR(AngleBetween(line_t(3.0), line_t({0, 0}, {1, 1})).GetRadians(), -MATH_PI / 4, 1e-12);
}

TEST(PlaneGeometry, CircleByThreePoints)
{
    // (0, 0) and (2, 0) put the centre on x = 1, and (1, 1) then fixes radius 1 with the centre on
    // that chord.
    circle_t c = CircleByThreePoints({0, 0}, {2, 0}, {1, 1});
    EXPECT_NEAR(c.x, 1, 1e-12);
    EXPECT_NEAR(c.y, 0, 1e-12);
    EXPECT_NEAR(c.radius, 1, 1e-12);

    c = CircleByThreePoints({10, 0}, {0, 10}, {-10, 0});
    EXPECT_NEAR(c.x, 0, 1e-12);
    EXPECT_NEAR(c.y, 0, 1e-12);
    EXPECT_NEAR(c.radius, 10, 1e-12);

    // Collinear points throw a runtime_error whose text begins with the source file name.
    try {
        CircleByThreePoints({0, 0}, {1, 1}, {2, 2});
        FAIL() << "collinear points must throw";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Exception raised at mathlib.cpp:", 0), 0u) << e.what();
    }
}

TEST(PlaneGeometry, TrapezoidArea)
{
    // The signed trapezoid under the segment: (2 − 0) × (1 + 3) / 2 = 4, and the reverse direction
    // gives −4.
    EXPECT_DOUBLE_EQ(point_t(0, 1).GetTrapezoidArea(point_t(2, 3)), 4);
    EXPECT_DOUBLE_EQ(point_t(2, 3).GetTrapezoidArea(point_t(0, 1)), -4);
}

// ---------------------------------------------------------------------------
// Angles

TEST(Angles, DegreesMinutesSeconds)
{
    // 85°56'37" is about 1.5 radians. Degrees and minutes read back whole, seconds with their
    // fraction.
    VAngle a(85, 56, 37);
    EXPECT_NEAR(a.GetRadians(), (85 + 56 / 60.0 + 37 / 3600.0) * MATH_PI / 180, 1e-15);
    EXPECT_EQ(a.GetDegrees(), 85);
    EXPECT_EQ(a.GetMinutes(), 56);
    EXPECT_NEAR(a.GetSeconds(), 37, 1e-6);

    // Seconds alone are not lost to integer division.
    EXPECT_NEAR(VAngle(0, 0, 30).GetRadians(), 30 / 3600.0 * MATH_PI / 180, 1e-18);
    EXPECT_NEAR(VAngle(0, 45, 0).GetRadians(), 0.75 * MATH_PI / 180, 1e-18);

    // The sign lives only in the radians; every part comes from |−1.5|.
    VAngle n(-1.5);
    EXPECT_EQ(n.GetDegrees(), 85);  // parts of the absolute value
    EXPECT_EQ(n.GetMinutes(), 56);
}

TEST(Angles, Formats)
{
    struct Case {
        double radians;
        const wchar_t* full;
        const wchar_t* brief;
    };
    // The full form gives seconds to four decimals and the short form whole seconds. A zero angle
    // is empty in short form but spelled out in full.
    const Case cases[] = {
        {1.5, L"85°56'37.2094\"", L"85°56'37\""},
        {-1.5, L"-85°56'37.2094\"", L"-85°56'37\""},
        {0, L"0°0'0\"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDMS(VAngle(c.radians)), c.full) << c.radians;
        EXPECT_EQ(FormatDMSShort(VAngle(c.radians)), c.brief) << c.radians;
    }
    // NaN is written as a negative angle, so only the leading sign is checked.
    EXPECT_EQ(FormatDMS(VAngle(NaN)).substr(0, 1), L"-");
}

// ---------------------------------------------------------------------------
// Rounding and comparison

TEST(Rounding, RoundFamily)
{
    struct Case {
        double x, expected;
    };
    // The cases fit floor(x + 0.5): halves go up, so −2.5 gives −2 and −0.5 gives 0.
    for (const Case& c : {Case{-2.5, -2}, Case{2.5, 3}, Case{-0.5, 0}, Case{1.4999, 1}, Case{-1.5001, -2}})
        EXPECT_EQ(Round(c.x), c.expected) << c.x;

    struct ToCase {
        double x;
        int n;
        double expected;
    };
    // RoundTo scales by 10^n and rounds half-up: 1.25 → 12.5 + 0.5 → 13 → 1.3, and −1.25 → −12 →
    // −1.2. Negative n rounds to tens or hundreds (1234.5 at −2 → 12.345 + 0.5 → 12 → 1200),
    // except −1, which returns the input.
    const ToCase to[] = {
        {1.005, 2, 1.0},        // 100.49999… + 0.5 floors to 100
        {1.25, 1, 1.3},
        {-1.25, 1, -1.2},
        {2.345, 0, 2},
        {1234.5, -2, 1200},
        {3.14159, -1, 3.14159},  // -1 leaves the value alone
        {NaN, -1, NaN},
    };
    for (const auto& c : to) {
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(RoundTo(c.x, c.n)));
        } else {
            EXPECT_DOUBLE_EQ(RoundTo(c.x, c.n), c.expected) << c.x << " " << c.n;
        }
    }

    // x / step is rounded half-up: 12.5 / 5 = 2.5 → 3 → 15, and 12 / 5 = 2.4 → 2 → 10.
    EXPECT_DOUBLE_EQ(RoundToStep(7.3, 0.5), 7.5);
    EXPECT_DOUBLE_EQ(RoundToStep(12, 5), 10);
    EXPECT_DOUBLE_EQ(RoundToStep(12.5, 5), 15);
}

TEST(Rounding, PercentAndNearlyEqual)
{
    // The difference is divided by the first argument and given as a whole number: 50 / 200 → 25,
    // 50 / 150 → 33. A zero first argument gives infinity.
    EXPECT_EQ(PercentDiff(200, 150), 25);
    EXPECT_EQ(PercentDiff(150, 200), 33);
    EXPECT_EQ(PercentDiff(3, 2), 33);
    // Dividing by the mean of the two makes the order irrelevant: 100 / 100 → 100.
    EXPECT_EQ(PercentDiffOfMean(150, 50), 100);
    EXPECT_EQ(PercentDiffOfMean(50, 150), 100);
    EXPECT_TRUE(std::isinf(PercentDiff(0, 1)));

    // A neighbour one ulp either way is accepted and two ulps are rejected. The two zeros are
    // equal, and NaN is equal to nothing, itself included.
    const double up = std::nextafter(1.0, 2.0);
    EXPECT_TRUE(IsNearlyEqual(1.0, 1.0));
    EXPECT_TRUE(IsNearlyEqual(1.0, up));
    EXPECT_TRUE(IsNearlyEqual(1.0, std::nextafter(1.0, 0.0)));
    EXPECT_FALSE(IsNearlyEqual(1.0, std::nextafter(up, 2.0)));
    EXPECT_TRUE(IsNearlyEqual(0.0, -0.0));
    EXPECT_FALSE(IsNearlyEqual(NaN, NaN));
}

// The quick answers agree with the definition by neighbours at the edges of
// the range: one and two units away, around zero and the subnormals, the
// largest finite value and the infinities, NaN.
TEST(Rounding, NearlyEqualAtTheEdgesOfTheRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    // b must lie between a's two nearest representable neighbours. At infinity the upper neighbour
    // is infinity and the lower one DBL_MAX, so inf and DBL_MAX count as nearly equal. Any NaN
    // makes both comparisons false.
    const auto byNeighbours = [inf](double a, double b) {
        return std::nextafter(a, -inf) <= b && b <= std::nextafter(a, inf);
    };
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Values where ulp arithmetic changes: signed zeros, subnormals, the smallest normal, powers
    // of two (where the gap below is half the gap above), the largest finite value, the infinities
    // and NaN.
    const double values[] = {0.0,    -0.0,    tiny,     -tiny,   2 * tiny, DBL_MIN, -DBL_MIN, 1.0,
                             -1.0,   1e-300,  123.456,  -7e15,   1e300,    DBL_MAX, -DBL_MAX, inf,
                             -inf,   NaN,     4503599627370496.0};
    for (const double a : values) {
        // Besides the one- and two-step neighbours, each value meets its negation, zero, NaN,
        // infinity and DBL_MAX, to cover sign and range crossings.
        const double around[] = {a,
                                 std::nextafter(a, inf),
                                 std::nextafter(a, -inf),
                                 std::nextafter(std::nextafter(a, inf), inf),
                                 std::nextafter(std::nextafter(a, -inf), -inf),
                                 -a,
                                 0.0,
                                 NaN,
                                 inf,
                                 DBL_MAX};
        for (const double b : around)
            EXPECT_EQ(IsNearlyEqual(a, b), byNeighbours(a, b)) << a << " " << b;
    }
}

TEST(Rounding, IntervalCompare)
{
    struct Case {
        VInterval a, b;
        std::partial_ordering expected;
    };
    // Intervals sharing only the closed end 10 still compare less. Any overlap is unordered, and
    // identical ends with identical flags are equivalent.
    const Case cases[] = {
        {{0, 10, true, true}, {10, 20, true, true}, std::partial_ordering::less},
        {{10, 20, true, true}, {0, 10, true, true}, std::partial_ordering::greater},
        {{0, 10, true, true}, {5, 20, true, true}, std::partial_ordering::unordered},
        {{0, 10, true, false}, {0, 10, true, false}, std::partial_ordering::equivalent},
        // Same ends, other flags: overlapping, so unordered.
        {{0, 10, true, false}, {0, 10, false, false}, std::partial_ordering::unordered},
        // A comparison with NaN gives less.
        {{0, NaN, true, true}, {5, 20, true, true}, std::partial_ordering::less},
    };
    // partial_ordering cannot be streamed, so the check is EXPECT_TRUE on == with the ends printed
    // as context.
    for (const auto& c : cases)
        EXPECT_TRUE(c.a.Compare(c.b) == c.expected) << c.a.begin << ".." << c.a.end << " vs " << c.b.begin << ".." << c.b.end;
}

TEST(Rounding, IntervalContainsAndIntersects)
{
    // A point interval contains its value only when both flags are true. An interval with begin
    // above end does not contain 5, even though 5 lies between its ends.
    EXPECT_TRUE(VInterval(5, 5, true, true).Contains(5));
    EXPECT_FALSE(VInterval(5, 5, false, true).Contains(5));
    EXPECT_FALSE(VInterval(5, 5, true, false).Contains(5));
    EXPECT_FALSE(VInterval(10, 0, true, true).Contains(5));
    // Whether intervals touching at 10 intersect depends on the second one's first flag. Two
    // identical intervals with both flags false do not intersect.
    EXPECT_TRUE(VInterval(0, 10, true, false).Intersects(VInterval(10, 20, true, true)));
    EXPECT_FALSE(VInterval(0, 10, true, false).Intersects(VInterval(10, 20, false, true)));
    EXPECT_FALSE(VInterval(0, 10, false, false).Intersects(VInterval(0, 10, false, false)));
    EXPECT_TRUE(VInterval(0, 10, true, true).Intersects(VInterval(2, 3, false, false)));
}

// ---------------------------------------------------------------------------
// Track geometry

TEST(TrackGeometry, Versines)
{
    struct Case {
        double radius, versine;
    };
    // The cases fit 50000 / R, with |R| ≤ 1 giving a positive 50000 whatever the sign: 1000 → 50,
    // 300 → 166.67, and both 0 and −0.5 → 50000.
    const Case cases[] = {
        {1000, 50}, {-1000, -50}, {50, 1000}, {300, 50000 / 300.0},
        {0.5, 50000}, {-0.5, 50000}, {1, 50000}, {0, 50000},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RadiusToVersine(c.radius), c.versine) << c.radius;
    // Its own inverse.
    EXPECT_DOUBLE_EQ(RadiusToVersine(RadiusToVersine(650)), 650);

    // Without the clamp, 0.5 gives 100000 and 0 gives DBL_MAX instead of dividing by zero.
    EXPECT_EQ(RadiusToVersineUnclamped(0), DBL_MAX);
    EXPECT_DOUBLE_EQ(RadiusToVersineUnclamped(0.5), 100000);
    EXPECT_DOUBLE_EQ(RadiusToVersineUnclamped(-2000), -25);

    // Valid radii run from 1 inclusive to 50000 exclusive; negative radii are invalid.
    EXPECT_TRUE(IsValidRadius(1));
    EXPECT_TRUE(IsValidRadius(49999.9));
    EXPECT_FALSE(IsValidRadius(50000));
    EXPECT_FALSE(IsValidRadius(0.99));
    EXPECT_FALSE(IsValidRadius(-300));

    // The asymmetric chord constant is 100/(17.4·4.1) computed in doubles.
    EXPECT_EQ(AsymmetricToSymmetricVersine(1), VersineToChord20(1, 17.4, 4.1));
    // Exact equality, not a tolerance, so both sides must compute 100 / (17.4 × 4.1) the same way.
    EXPECT_EQ(AsymmetricToSymmetricVersine(1), 100 / (17.4 * 4.1));
    EXPECT_DOUBLE_EQ(SymmetricToAsymmetricVersine(AsymmetricToSymmetricVersine(37.5)), 37.5);
    // VersineToChord20 scales by 100 / (a × b) and VersineFromChord20 undoes it. With a = b = 10
    // the factor is 1.
    EXPECT_DOUBLE_EQ(VersineFromChord20(VersineToChord20(12, 17.4, 4.1), 17.4, 4.1), 12);
    // Arms of 10 m and 10 m are the 20 m chord itself.
    EXPECT_DOUBLE_EQ(VersineToChord20(50, 10, 10), 50);
}

TEST(TrackGeometry, ExactRadiusFromVersine)
{
    // Below 1 in magnitude the radius is clamped to 50000, positive even for −0.99.
    EXPECT_EQ(VersineToRadiusExact(0.5), 50000);
    EXPECT_EQ(VersineToRadiusExact(-0.99), 50000);
    // A circle through the chord ends at −4.1 and 17.4 and a point v / 1000 off the chord. For v =
    // 100 that is about 4.1 × 17.4 / (2 × 0.1) ≈ 356.7, and negative versines give negative radii.
    EXPECT_NEAR(VersineToRadiusExact(100), 356.8, 0.05);
    EXPECT_NEAR(VersineToRadiusExact(-100), -356.8, 0.05);
    // The circle through the chord ends and the measuring point.
    for (double v : {1.0, 20.0, 100.0, 400.0}) {
        circle_t c = CircleByThreePoints({-4.1, 0}, {17.4, 0}, {0, v / 1000});
        EXPECT_NEAR(VersineToRadiusExact(v), c.radius, c.radius * 1e-5) << v;
    }
}

TEST(TrackGeometry, CurvatureAndUnbalancedAcceleration)
{
    struct Case {
        double V, K, h, anp;
    };
    // The cases fit V² × K / 650000 − 0.0061 × h. For 100, 50, 100 that is 0.769 − 0.61 ≈ 0.159;
    // with V = 0 only the cant term, −0.915, remains.
    const Case cases[] = {
        {100, 50, 100, 100.0 * 100 * 50 / 650000 - 0.61},  // R = 1000 m, cant 100 mm
        {80, 50, 0, 320000.0 / 650000},
        {0, 50, 150, -0.915},
        {120, RadiusToVersine(600), 120, 120.0 * 120 * (50000 / 600.0) / 650000 - 0.732},
        {60, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CalcAnp(c.V, c.K, c.h), c.anp, 1e-12) << c.V << " " << c.K << " " << c.h;

    // The cases fit |Δa| × V / 3.6 / |Δx|: 0.36 over 100 at 100 gives 0.1 whichever end comes
    // first. Equal positions give 0.
    EXPECT_NEAR(CalcPsi(100, 0, 0.36, 0, 100), 0.1, 1e-12);
    EXPECT_NEAR(CalcPsi(100, 0.36, 0, 100, 0), 0.1, 1e-12);
    EXPECT_EQ(CalcPsi(100, 0, 0.36, 50, 50), 0);
    EXPECT_DOUBLE_EQ(KmhToMs(36), 10);
}

TEST(TrackGeometry, SlopeTexts)
{
    struct Case {
        double slope;
        const wchar_t* text;
    };
    // |slope| ≤ 0.01 prints 0. Otherwise it prints 1/N, with N = 1 / |slope| rounded half-up and
    // the sign in front: 0.0101 → 1/99, and 0.4 → 2.5 → 1/3.
    const Case cases[] = {
        {0.01, L"0"},     {-0.01, L"0"},     {0, L"0"},          {0.0101, L"1/99"},
        {0.004, L"0"}, {0.02, L"1/50"}, {-0.0125, L"-1/80"}, {0.4, L"1/3"},   {-1, L"-1/1"},
        {0.5, L"1/2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSlope(c.slope), c.text) << c.slope;
}

// ---------------------------------------------------------------------------
// Geodesy and statistics

TEST(Geodesy, GreatCircleDistances)
{
    // The cases treat earth2 as twice the sphere radius: a quarter meridian is earth2 × π / 4, and
    // one degree is earth2 / 2 × Deg(1).
    const double earth2 = 12734889.314245;
    struct Case {
        double lat1, lon1, lat2, lon2, metres, tolerance;
    };
    const Case cases[] = {
        {Deg(55), Deg(37), Deg(55), Deg(37), 0, 0},
        {0, 0, Deg(90), 0, earth2 * MATH_PI / 4, 1e-6},              // equator to pole
        {0, 0, 0, Deg(180), earth2 * MATH_PI / 2, 1e-6},             // half the equator
        {Deg(10), Deg(20), Deg(11), Deg(20), earth2 / 2 * Deg(1), 1e-6},  // one degree of a meridian
        // Moscow to St Petersburg, about 633 km.
        {Deg(55.7558), Deg(37.6173), Deg(59.9343), Deg(30.3351), 632666.9246368614, 1e-3},
    };
    // Each case runs both ways round, so the distance must not depend on which point comes first.
    for (const auto& c : cases) {
        EXPECT_NEAR(GetGeoDistance(c.lat1, c.lon1, c.lat2, c.lon2), c.metres, c.tolerance);
        EXPECT_NEAR(GetGeoDistance(c.lat2, c.lon2, c.lat1, c.lon1), c.metres, c.tolerance);
    }
}

TEST(Statistics, GaussDensity)
{
    // At x = 5 with mean 3 and σ = 2, the value is the standard density at one σ scaled by 1 / σ.
    EXPECT_NEAR(GaussDensity(0, 0, 1), 0.3989422804014327, 1e-15);
    EXPECT_NEAR(GaussDensity(1, 0, 1), 0.24197072451914337, 1e-15);
    EXPECT_NEAR(GaussDensity(5, 3, 2), 0.24197072451914337 / 2, 1e-15);
}

TEST(Statistics, CombinedIndex)
{
    const float p = 2.1f, q = 4.2f, r = 2, s = 3;
    int n0 = 0, n1 = 1, n2 = 2;
    // With every count zero, both indexes return −1 instead of dividing by zero.
    EXPECT_EQ(CombinedIndex(p, q, r, s, n0, n0, n0, n0), -1);
    EXPECT_EQ(CombinedIndexAlt(p, q, r, s, n0, n0, n0, n0), -1);
    // The results fit a count-weighted mean of one value per group: 1, 2, 1, 1 here, with the last
    // being 1.5 in the Alt form. Counts 2, 0, 0, 1 give (2 × 1 + 1 × 1) / 3.
    EXPECT_FLOAT_EQ(CombinedIndex(p, q, r, s, n1, n1, n1, n1), (1 + 2 + 1 + 1) / 4.0f);
    EXPECT_FLOAT_EQ(CombinedIndexAlt(p, q, r, s, n1, n1, n1, n1), (1 + 2 + 1 + 1.5f) / 4.0f);
    EXPECT_FLOAT_EQ(CombinedIndex(p, q, r, s, n2, n0, n0, n1), (2 + 1) / 3.0f);
}

TEST(Statistics, IndexCharacteristic)
{
    struct Case {
        double x, y;
    };
    // A piecewise-linear lookup clamped at both ends. It holds 250 up to 0.4, falls 15 per 0.02 to
    // 220 at 0.44, passes 120, 110 and 27.5, and stays 15 from 2.75 on. NaN gives 0.
    const Case cases[] = {
        {-DBL_MAX, 250}, {-5, 250}, {0, 250}, {0.4, 250}, {0.42, 235}, {0.44, 220}, {1.0, 120},
        {1.14, 110},     {2.5, 27.5}, {2.75, 15}, {10, 15}, {1e300, 15}, {DBL_MAX, 15}, {NaN, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LookupIndexCharacteristic(c.x), c.y, 1e-9) << c.x;
}

}  // namespace

}  // namespace mathlib_test
