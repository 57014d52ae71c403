#pragma once

// Small numeric routines shared by the whole program: plane geometry, angles,
// rounding, the track-geometry conversions between radius, curvature and
// versines, unbalanced acceleration, distances on the earth and a few
// statistical formulas.
//
// Units: coordinates, lengths and radii in metres; versines and cant in
// millimetres; speeds in km/h; accelerations in m/s²; angles in radians.

#include <string>

#include "baselib/interval.h"

inline constexpr double MATH_PI = 3.141592653589793;

class VAngle;

// A point of the plane; x is usually a track coordinate, y a value.
struct point_t {
    double x = 0;
    double y = 0;

    point_t() = default;
    point_t(double x_, double y_) : x(x_), y(y_) {}

    // Area under the segment from this point to the other.
    double GetTrapezoidArea(const point_t& other) const { return (y + other.y) * (other.x - x) / 2; }
};

// The straight line a·x + b·y + c = 0.
class line_t {
public:
    line_t() = default;
    // Through two points. A horizontal line through them is stored as
    // (0, -1, y1).
    line_t(const point_t& p1, const point_t& p2);
    line_t(double a, double b, double c) : a_(a), b_(b), c_(c) {}
    // The horizontal line y = v.
    explicit line_t(double v) : a_(0), b_(-1), c_(v) {}
    // Through a point with a direction angle measured from the y axis.
    line_t(const point_t& p, const VAngle& angle);

    double GetA() const { return a_; }
    double GetB() const { return b_; }
    double GetC() const { return c_; }

    double GetY(double x) const { return -(a_ * x + c_) / b_; }
    // -a/b; 0 for a vertical line (b = 0).
    double GetSlope() const { return b_ == 0 ? 0.0 : -a_ / b_; }
    bool IsParallel(const line_t& other) const { return other.b_ * a_ == b_ * other.a_; }
    // The point of intersection; (0, 0) for parallel lines.
    point_t Intersect(const line_t& other) const;

private:
    double a_ = 0;
    double b_ = 0;
    double c_ = 0;
};

struct circle_t {
    double x = 0;  // centre
    double y = 0;
    double radius = 0;
};

// An angle held in radians, readable as degrees, minutes and seconds.
class VAngle {
public:
    VAngle() = default;
    explicit VAngle(double radians) : value_(radians) {}
    VAngle(int degrees, int minutes, int seconds);

    double GetRadians() const { return value_; }
    // Whole degrees of the absolute value.
    double GetDegrees() const;
    // Whole minutes of the fraction of the degrees.
    double GetMinutes() const;
    // Seconds of the fraction of the minutes, not rounded.
    double GetSeconds() const;

private:
    double value_ = 0;
};

// Angle between two lines: atan((k1 - k2)/(k2·k1 + 1)) of their slopes.
VAngle AngleBetween(const line_t& line1, const line_t& line2);
// The circle through three points; collinear points throw std::runtime_error
// "Exception raised at <file>:<line>".
circle_t CircleByThreePoints(const point_t& p1, const point_t& p2, const point_t& p3);

// "85°56'37.2094\"": sign, degrees, minutes and seconds with six significant
// digits.
std::wstring FormatDMS(const VAngle& angle);
// The same with whole seconds and each part only when it is not 0.
std::wstring FormatDMSShort(const VAngle& angle);

// floor(x + 0.5): halves go up, so -2.5 gives -2.
double Round(double x);
// x rounded to n decimals the same way; n = -1 leaves x unchanged.
double RoundTo(double x, int n);
double RoundToStep(double x, double step);
// |a - b| in whole percent of a.
double PercentDiff(double a, double b);
// |a - b| in whole percent of the mean of a and b.
double PercentDiffOfMean(double a, double b);
// b lies between the neighbouring doubles of a.
bool IsNearlyEqual(double a, double b);

// Radius (m) to the versine (mm) of the symmetric 20 m chord, 50000/x, and
// back, since the conversion is its own inverse; radii of 1 m and less give
// 50000.
double RadiusToVersine(double x);
// 50000/x; the largest double for 0.
double RadiusToVersineUnclamped(double x);
// 1 <= x < 50000.
bool IsValidRadius(double x);
// Versine of the 4.1 m + 17.4 m chord to that of the 20 m chord, and back.
double AsymmetricToSymmetricVersine(double x);
double SymmetricToAsymmetricVersine(double x);
// Versine f measured on a chord with arms b and c (m) to that of the symmetric
// 20 m chord, and back.
double VersineToChord20(double f, double b, double c);
double VersineFromChord20(double f, double b, double c);
// Radius of the circle through the ends of the 4.1 m + 17.4 m chord and a
// measuring point with versine v (mm), signed like v; 50000 when |v| < 1.
double VersineToRadiusExact(double v);
// Unbalanced lateral acceleration (m/s²) at speed V (km/h), curvature K
// (50000/R) and cant h (mm).
double CalcAnp(double V, double K, double h);
// Rate of change (m/s³) of the unbalanced acceleration from anp1 at x1 to
// anp2 at x2 at speed V; 0 when x1 = x2.
double CalcPsi(double V, double anp1, double anp2, double x1, double x2);
double KmhToMs(double x);
// Gradient as "1/250", "-1/80"; "0" within ±0.01.
std::wstring FormatSlope(double slope);

// Great-circle distance in metres between two geographic points (radians).
double GetGeoDistance(double lat1, double lon1, double lat2, double lon2);
// Normal probability density.
double GaussDensity(double x, double mu, double sigma);
// Weighted index of four values; -1 when all weights are 0.
float CombinedIndex(const float& p, const float& q, const float& r, const float& s,
                    const int& Np, const int& Nq, const int& Nr, const int& Ns);
// The same with the fourth value weighted by 0.5 instead of 1/3.
float CombinedIndexAlt(const float& p, const float& q, const float& r, const float& s,
                       const int& Np, const int& Nq, const int& Nr, const int& Ns);
// Piecewise-linear characteristic of a combined index: 250 up to 0.4, 15 from
// 2.75 on; 0 for NaN.
double LookupIndexCharacteristic(double x);

