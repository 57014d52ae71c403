#pragma once

#include <functional>
#include <memory>

#include "baselib/speeds.h"

class VParameter;
class VAbsCoordData;
class VFIRFilter;

// Operations that derive one parameter of a recorded ride from others, point
// by point along the absolute coordinate. Every operation writes into an
// output that the caller created with as many points as the input (value 0,
// corrupt flags clear); the point with index i lies at coordinate i.
//
// Errors are std::runtime_error "<message> <source file>:<line>": an input
// (or the coordinates) not loaded, an output whose size differs from the
// input's, or fewer coordinates than input points (points beyond the
// coordinates are not read). They are raised before anything is written.
class VParamProcessing {
public:
    // Sliding least-squares slope over the points closer than base/2 ahead
    // and not farther than base/2 behind, for every index from the input's
    // first to its last defined index; corrupt when the window holds a
    // corrupt point.
    static void CalcSlope(const VParameter& input, VParameter& output, const VAbsCoordData& coord, double base);

    // Mean over [x - base/2, x + base/2) for every index; corrupt flags untouched.
    static void CalcSlidingMean(const VParameter& input, VParameter& output, const VAbsCoordData& coord,
                                double base);

    // Mean over the unbalanced-acceleration base of the place (the speeds of
    // the a-priori data: all categories, or passenger and freight only), for
    // every index from the first defined one up to, not including, the last
    // defined one. A window that leaves the coordinates or the defined part
    // of the input cannot be averaged: its point is marked corrupt (value 0).
    // The a-priori data is any object with GetSpeeds(double coordinate) -> VSpeeds.
    template <class Aprinfo>
    static void CalcAnpWindowMean(const VParameter& input, VParameter& output, const VAbsCoordData& coord,
                                  const Aprinfo& aprinfo, bool allCategories)
    {
        CalcAnpWindowMeanImpl(input, output, coord, [&aprinfo](double x) { return aprinfo.GetSpeeds(x); },
                              allCategories);
    }

    // Curvature (1/m) from the versine of the 4.1 m + 17.4 m chord, for every
    // index from the first to the last defined one; corrupt flags copied.
    static void CalcCurvatureFromVersine(const VParameter& input, VParameter& output);

    // sqrt(a² + b²) and sqrt(a² + b² + c²) in single precision for every
    // index; corrupt when any input is.
    static void CalcMagnitude2(const VParameter& a, const VParameter& b, VParameter& output);
    static void CalcMagnitude3(const VParameter& a, const VParameter& b, const VParameter& c, VParameter& output);

    // The input through a VFFTFilter on the kernel: output m of the filter
    // lands on index K/2 + m. The points the filter cannot compute (the
    // first K/2 and those after the last complete block) are marked corrupt.
    static void RunFilter(const VParameter& input, VParameter& output, const VAbsCoordData& coord,
                          const std::shared_ptr<VFIRFilter>& filter);

private:
    using SpeedsAt = std::function<VSpeeds(double)>;
    static void CalcAnpWindowMeanImpl(const VParameter& input, VParameter& output, const VAbsCoordData& coord,
                                      const SpeedsAt& speeds, bool allCategories);
};
