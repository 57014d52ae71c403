/*
 * Implements the header's numeric helpers as free functions and small value types that share no
 * state between calls. Lines are kept as a·x + b·y + c = 0 and serve for intersection, angles and
 * interpolation. Angles split into degrees, minutes and seconds and print in the classic locale.
 * The rest covers floor-based rounding, a neighbour-based comparison of doubles, interval
 * ordering, the track conversions built on 50000/R, and geodesic and weighted-index formulas.
 * LookupIndexCharacteristic reuses line_t to interpolate between neighbouring table points.
 */
#include "baselib/mathlib.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <vector>

#include "baselib/exception.h"

// ---------------------------------------------------------------------------
// Plane geometry

line_t::line_t(const point_t& p1, const point_t& p2)
{
    // Two-point form a = y1 − y2, b = x2 − x1, c = x1·y2 − y1·x2; e.g. (0,0) and (2,2) give a =
    // −2, b = 2, c = 0, so GetY(1) = −(−2 + 0)/2 = 1.
    a_ = p1.y - p2.y;
    if (a_ != 0) {
        b_ = p2.x - p1.x;
        c_ = p1.x * p2.y - p1.y * p2.x;
    } else {
        // Equal y values, including two coincident points where the general form would leave b =
        // 0, are stored as (0, −1, y1), so GetY returns y1 for every x.
        b_ = -1;
        c_ = p1.y;
    }
}

line_t::line_t(const point_t& p, const VAngle& angle)
{
    // tan(π/2 − θ) turns an angle from the y axis into the slope against the x axis; with b = −1,
    // a is the slope and c the intercept, e.g. θ = π/4 through (1,2) gives a = 1, c = 1, GetY(3) =
    // 4.
    a_ = std::tan(MATH_PI / 2 - angle.GetRadians());
    b_ = -1;
    c_ = p.y - a_ * p.x;
}

point_t line_t::Intersect(const line_t& other) const
{
    // The test compares exactly the two products whose difference is d below, so it also keeps d
    // from being 0.
    if (IsParallel(other))
        return point_t(0, 0);
    const double d = a_ * other.b_ - b_ * other.a_;
    // Cramer's rule; e.g. y = x as (1,−1,0) and line_t(2) as (0,−1,2): d = −1, x = −(0 −
    // (−2))/(−1) = 2, y = −(2 − 0)/(−1) = 2.
    return point_t(-(c_ * other.b_ - other.c_ * b_) / d, -(other.c_ * a_ - c_ * other.a_) / d);
}

VAngle AngleBetween(const line_t& line1, const line_t& line2)
{
    // Through GetSlope a vertical line counts as slope 0; e.g. k1 = 1, k2 = 0 gives atan(1) = π/4,
    // and k1 = 1, k2 = −1 gives atan(+∞) = π/2.
    const double k1 = line1.GetSlope();
    const double k2 = line2.GetSlope();
    return VAngle(std::atan((k1 - k2) / (k2 * k1 + 1)));
}

circle_t CircleByThreePoints(const point_t& p1, const point_t& p2, const point_t& p3)
{
    // g is twice the cross product of p2 − p1 and p3 − p2: 0 exactly when the points are collinear
    // or two coincide, and it divides both centre coordinates.
    const double g = 2 * ((p3.y - p2.y) * (p2.x - p1.x) - (p3.x - p2.x) * (p2.y - p1.y));
    if (g == 0)
        throw MakeExceptionRaisedError(__FILE__, __LINE__);
    // B and H are |p2|² − |p1|² and |p3|² − |p1|²; the centre solves the two bisector equations,
    // e.g. (0,0), (2,0), (0,2): g = 8, B = H = 4, centre (1,1).
    const double B = (p2.y + p1.y) * (p2.y - p1.y) + (p2.x + p1.x) * (p2.x - p1.x);
    const double H = (p3.y + p1.y) * (p3.y - p1.y) + (p3.x + p1.x) * (p3.x - p1.x);
    circle_t c;
    c.x = (B * (p3.y - p1.y) - H * (p2.y - p1.y)) / g;
    c.y = (H * (p2.x - p1.x) - B * (p3.x - p1.x)) / g;
    // Measured from p1 only; p2 and p3 lie at the same distance up to rounding, √2 in the example
    // above.
    c.radius = std::sqrt((p1.y - c.y) * (p1.y - c.y) + (p1.x - c.x) * (p1.x - c.x));
    return c;
}

// ---------------------------------------------------------------------------
// Angles

VAngle::VAngle(int degrees, int minutes, int seconds)
    // Fractional division: the seconds and minutes must not be truncated away.
    : value_(((seconds / 60.0 + minutes) / 60.0 + degrees) * MATH_PI / 180)
{
}

namespace {

double AbsDegrees(double radians) { return std::fabs(radians * 180 / MATH_PI); }

double Frac(double x) { return x - std::floor(x); }

}  // namespace

// All three parts come from the absolute value, so only the radians keep the sign; 1.5 rad ≈
// 85.9437° gives 85, floor(0.9437·60) = 56, then about 37.2 seconds.
double VAngle::GetDegrees() const { return std::floor(AbsDegrees(value_)); }

double VAngle::GetMinutes() const { return std::floor(Frac(AbsDegrees(value_)) * 60); }

// Not floored, so the seconds may be fractional and approach 60 without reaching the next minute.
double VAngle::GetSeconds() const { return Frac(Frac(AbsDegrees(value_)) * 60) * 60; }

std::wstring FormatDMS(const VAngle& angle)
{
    std::wostringstream s;
    // The classic locale keeps a dot as decimal point and adds no digit grouping, whatever the
    // global locale is.
    s.imbue(std::locale::classic());
    // A NaN angle also fails the test and gets the minus, while −0.0 compares >= 0 and gets none.
    if (!(angle.GetRadians() >= 0))
        s << L'-';
    s << angle.GetDegrees() << L'°' << angle.GetMinutes() << L'\'' << angle.GetSeconds() << L'"';
    return s.str();
}

std::wstring FormatDMSShort(const VAngle& angle)
{
    std::wostringstream s;
    s.imbue(std::locale::classic());
    if (!(angle.GetRadians() >= 0))
        s << L'-';
    const double d = angle.GetDegrees();
    const double m = angle.GetMinutes();
    // Floored, not rounded: 59.9 seconds print as 59; a zero angle has every part 0 and yields an
    // empty string.
    const double sec = std::floor(angle.GetSeconds());
    if (d != 0)
        s << d << L'°';
    if (m != 0)
        s << m << L'\'';
    if (sec != 0)
        s << sec << L'"';
    return s.str();
}

// ---------------------------------------------------------------------------
// Rounding and comparison

double Round(double x) { return std::floor(x + 0.5); }

double RoundTo(double x, int n)
{
    // −1 is the no-rounding sentinel; other negative n round to tens or hundreds, e.g. n = −2:
    // floor(12.34 + 0.5)/0.01 turns 1234 into 1200.
    if (n == -1)
        return x;
    const double scale = std::pow(10.0, n);
    return std::floor(x * scale + 0.5) / scale;
}

// e.g. x = 7.3, step 2.5: floor(2.92 + 0.5)·2.5 = 7.5.
double RoundToStep(double x, double step) { return std::floor(x / step + 0.5) * step; }

// e.g. a = 200, b = 150: 50·100/200 = 25 percent.
double PercentDiff(double a, double b) { return std::floor(std::fabs(a - b) * 100 / a + 0.5); }

// e.g. a = 100, b = 300: |−200·200/400| = 100 percent of their mean 200.
double PercentDiffOfMean(double a, double b) { return std::floor(std::fabs((a - b) * 200 / (a + b)) + 0.5); }

bool IsNearlyEqual(double a, double b)
{
    // Two quick answers before the two library calls, which the per-frame
    // look-ups would otherwise pay on nearly every call: equal values, and a
    // finite b further from a than four units in the last place of a (a
    // finite neighbour lies one unit away, at least the smallest subnormal,
    // and the difference of neighbours is exact). The largest finite value
    // has the infinity for a neighbour, so an infinite or NaN b falls
    // through, and so does an infinite a (the bound is infinite too).
    if (a == b)
        return true;
    if (std::isfinite(b) && std::fabs(a - b) > std::fabs(a) * 0x1p-50 + 0x1p-1000)
        return false;
    const double inf = std::numeric_limits<double>::infinity();
    // The two nextafter calls give a's neighbours; for a = 1 that admits 1 + 2⁻⁵² above and 1 −
    // 2⁻⁵³ below.
    return std::nextafter(a, -inf) <= b && b <= std::nextafter(a, inf);
}

std::partial_ordering VInterval::Compare(const VInterval& other) const
{
    // Equivalent only when both ends and both closed flags match; a touching end still orders,
    // since [0,1] against [1,2] has end 1 not greater than begin 1 and gives less.
    if (begin == other.begin && beginClosed == other.beginClosed && end == other.end && endClosed == other.endClosed)
        return std::partial_ordering::equivalent;
    if (!(end > other.begin))
        return std::partial_ordering::less;
    if (!(other.end > begin))
        return std::partial_ordering::greater;
    return std::partial_ordering::unordered;
}

// ---------------------------------------------------------------------------
// Track geometry

namespace {

// 100/(17.4·4.1) in double arithmetic: the 4.1 m + 17.4 m chord against the
// symmetric 20 m chord.
constexpr double ASYMMETRIC_TO_SYMMETRIC = 1.4017381553125878;

}  // namespace

// Every |x| ≤ 1, including 0, gives 50000 instead of dividing; 400 m gives 125 mm, and 50000/125
// takes it back to 400.
double RadiusToVersine(double x) { return std::fabs(x) > 1 ? 50000 / x : 50000; }

// Only exactly 0 is special; negative radii give negative versines.
double RadiusToVersineUnclamped(double x) { return x == 0 ? DBL_MAX : 50000 / x; }

bool IsValidRadius(double x) { return x >= 1 && x < 50000; }

// e.g. 10 mm on the 4.1 m + 17.4 m chord is about 14.02 mm on the 20 m chord.
double AsymmetricToSymmetricVersine(double x) { return x * ASYMMETRIC_TO_SYMMETRIC; }

double SymmetricToAsymmetricVersine(double x) { return x / ASYMMETRIC_TO_SYMMETRIC; }

// Arms b = c = 10 give the factor 1, and b = 4.1, c = 17.4 the same factor as
// AsymmetricToSymmetricVersine.
double VersineToChord20(double f, double b, double c) { return 100 / (b * c) * f; }

double VersineFromChord20(double f, double b, double c) { return f / (100 / (b * c)); }

double VersineToRadiusExact(double v)
{
    // Under 1 mm the track counts as straight and gets the same 50000 as RadiusToVersine's clamp.
    if (std::fabs(v) < 1)
        return 50000;
    // y is the versine in metres; e.g. v = 1000 gives √(1 + 319.57 + 5089.4)/2 ≈ 36.78.
    const double y = v / 1000;
    // 319.57 = 17.4² + 4.1²; 5089.4 = (17.4·4.1)² to one decimal.
    const double r = std::sqrt(y * y + 319.57 + 5089.4 / (y * y)) / 2;
    // The squares lose the sign, so it is taken back from v.
    return v < 0 ? -r : r;
}

// With h = 0 only the speed term stays: V = 100, K = 100 give 10⁶/650000 ≈ 1.54.
double CalcAnp(double V, double K, double h) { return V * V * K / 650000 - 0.0061 * h; }

double CalcPsi(double V, double anp1, double anp2, double x1, double x2)
{
    if (x2 == x1)
        return 0;
    // The 3.6 converts km/h to m/s; 0 to 0.5 over 100 m at 72 km/h gives 36/360 = 0.1.
    return (anp2 - anp1) * V / ((x2 - x1) * 3.6);
}

double KmhToMs(double x) { return x * 1000 / 3600; }

std::wstring FormatSlope(double slope)
{
    // The dead band is inclusive and returns before 1/slope is taken of tiny values.
    if (slope >= -0.01 && slope <= 0.01)
        return L"0";
    // The sign prints as the integer ±1, so 0.004 gives "1/250" and −0.0125 gives "-1/80".
    const int sign = slope >= 0 ? 1 : -1;
    const double n = std::round(std::fabs(1 / slope));
    std::wostringstream s;
    s.imbue(std::locale::classic());
    s.precision(15);
    s << sign << L'/' << n;
    return s.str();
}

// ---------------------------------------------------------------------------
// Geodesy and statistics

double GetGeoDistance(double lat1, double lon1, double lat2, double lon2)
{
    // d is the haversine of the central angle; asin(√d) is half that angle, and the factor below
    // turns it into the arc length.
    const double sLon = std::sin((lon2 - lon1) / 2);
    const double sLat = std::sin((lat2 - lat1) / 2);
    const double d = sLon * sLon * std::cos(lat1) * std::cos(lat2) + sLat * sLat;
    // Twice the earth radius in metres.
    return std::asin(std::sqrt(d)) * 12734889.314245;
}

double GaussDensity(double x, double mu, double sigma)
{
    return std::exp(-(x - mu) * (x - mu) / (2 * sigma * sigma)) / (std::sqrt(6.283185307179586) * sigma);
}

namespace {

// All-zero weights would make the callers divide by 0, so they return −1 first.
bool NoWeights(int Np, int Nq, int Nr, int Ns) { return Np == 0 && Nq == 0 && Nr == 0 && Ns == 0; }

// The first three weighted terms, in float arithmetic like the whole index.
float FirstTerms(float p, float q, float r, int Np, int Nq, int Nr)
{
    const float d = 2.1f;
    return static_cast<float>(Np) * p / d + static_cast<float>(Nq) * q / d + static_cast<float>(Nr) * r * 0.5f;
}

}  // namespace

float CombinedIndex(const float& p, const float& q, const float& r, const float& s,
                    const int& Np, const int& Nq, const int& Nr, const int& Ns)
{
    if (NoWeights(Np, Nq, Nr, Ns))
        return -1;
    // The weighted terms divide by the sum of the weights; p = q = r = s = 1 with all weights 1
    // gives (2/2.1 + 0.5 + 1/3)/4 ≈ 0.446.
    return (FirstTerms(p, q, r, Np, Nq, Nr) + static_cast<float>(Ns) * s / 3) / static_cast<float>(Np + Nq + Nr + Ns);
}

float CombinedIndexAlt(const float& p, const float& q, const float& r, const float& s,
                       const int& Np, const int& Nq, const int& Nr, const int& Ns)
{
    if (NoWeights(Np, Nq, Nr, Ns))
        return -1;
    return (FirstTerms(p, q, r, Np, Nq, Nr) + static_cast<float>(Ns) * s * 0.5f) /
           static_cast<float>(Np + Nq + Nr + Ns);
}

double LookupIndexCharacteristic(double x)
{
    // The ±DBL_MAX rows make both end segments horizontal, so every finite x finds a segment; a
    // NaN fails each comparison and falls to 0.
    static const std::vector<point_t> table = {
        {-DBL_MAX, 250}, {0.4, 250}, {0.44, 220}, {0.51, 200}, {0.59, 180}, {0.68, 160}, {0.8, 140},
        {1.0, 120},      {1.28, 100}, {1.55, 80}, {1.85, 60},  {2.25, 40},  {2.75, 15},  {DBL_MAX, 15},
    };
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        const point_t& p1 = table[i];
        const point_t& p2 = table[i + 1];
        // Tested both ways so the neighbours' order does not matter, and a shared x takes the
        // earlier segment; x = 0.42 interpolates 250 → 220 and gives 235.
        if ((p1.x <= x && x <= p2.x) || (p2.x <= x && x <= p1.x))
            return line_t(p1, p2).GetY(x);
    }
    return 0;
}

