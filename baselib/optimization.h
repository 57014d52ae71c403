#pragma once

// The zero-line fitter: a pattern search over the break points of a zero line
// (every x and one height per circular part) that makes the polyline follow a
// stretch of measured points while its elements stay plausible.
//
// Errors: parameter and step lists of different lengths throw
// std::runtime_error "Out of bounds <file>:<line>"; an index past a list throws
// std::out_of_range. A stretch that cannot be fitted (fewer than two points,
// a coordinate that is no finite number, a mean spacing below 1 mm) is logged
// once as a warning and left unfitted.

#include <cstddef>
#include <deque>
#include <map>
#include <vector>

#include "baselib/interval.h"
#include "baselib/mathlib.h"

// Where the break points may go.
struct VZeroLineFitBounds {
    VInterval x;
    VInterval y;

    VZeroLineFitBounds() = default;
    VZeroLineFitBounds(const VInterval& x_, const VInterval& y_) : x(x_), y(y_) {}

    // x never decreases, every x and y lies in its interval, and no two
    // neighbouring points lie on opposite sides of zero.
    bool IsFeasible(const std::deque<point_t>& points) const;
};

class VZeroLineFit;

// Element limits and weights of the fit value.
class VZeroLineFitSettings {
public:
    // No reference points.
    VZeroLineFitSettings(double minTransitionLength, double minCircularLength, double minSlope, double maxSlope,
                         double transitionWeight);
    // Lengths 10 and 10 m, slopes 0.005 and 50.
    VZeroLineFitSettings(const std::deque<point_t>& referencePoints, double transitionWeight);

    // 0.125 × the residual root mean square, plus the penalties for short
    // elements, slopes out of their limits, long transitions of small curves
    // and the distance from the reference points.
    double Evaluate(const VZeroLineFit& fit, const std::deque<point_t>& breakPoints,
                    const std::deque<double>& weights) const;

    const std::deque<point_t>& GetReferencePoints() const { return referencePoints_; }
    double GetMinTransitionLength() const { return minTransitionLength_; }
    double GetMinCircularLength() const { return minCircularLength_; }
    double GetMinSlope() const { return minSlope_; }
    double GetMaxSlope() const { return maxSlope_; }
    double GetTransitionWeight() const { return transitionWeight_; }

private:
    std::deque<point_t> referencePoints_;
    double minTransitionLength_;
    double minCircularLength_;
    double minSlope_;
    double maxSlope_;
    double transitionWeight_;
};

// One fit: built, run once, read, discarded. One thread only.
class VZeroLineFit {
public:
    // Extends the measured points with zeros to just beyond 50 m past each
    // end, weighs them by the local slope and evaluates the start.
    VZeroLineFit(const std::deque<point_t>& measured, const std::deque<point_t>& start,
                 const VZeroLineFitBounds& bounds, const VZeroLineFitSettings& settings, bool final);

    // The pattern search; every caller passes 10 and 1.
    void Run(double initialStep, double tolerance);

    // The x of every break point, then the y of each circular part.
    std::vector<double> GetParameters() const;
    // Writes the vector into the break points and evaluates them; a vector
    // that is infeasible (or, in a final fit, lifts an interior zero) leaves
    // the points and the value as they were.
    void SetParameters(const std::vector<double>& parameters);
    // Moves parameter i one step up, else one step down, keeping a move that
    // lowers the value; true when one did.
    bool ExploreParameter(size_t i, const std::vector<double>& steps);
    // Explores every parameter; a failed one has its step divided by 5 while
    // the step is not below its tolerance.
    void Explore(std::vector<double>& steps, const std::vector<double>& tolerances);

    // Residual root mean square against the break points extended by 1000 m
    // at each end; points on sloped elements weigh transitionWeight more.
    // 0 without measured points, with fewer than 2 break points, or (weighted
    // form) without one weight per measured point.
    double GetWeightedRms(const std::deque<point_t>& breakPoints, const std::deque<double>& weights,
                          double transitionWeight) const;
    double GetRms(const std::deque<point_t>& breakPoints, double transitionWeight) const;
    // The mean y of the measured points with x in [x1, x2]; false when none.
    bool GetMeanValueIn(double x1, double x2, double& mean) const;

    const std::deque<point_t>& GetMeasuredPoints() const { return measured_; }
    const std::deque<double>& GetPointWeights() const { return weights_; }
    const std::deque<point_t>& GetBreakPoints() const { return breakPoints_; }
    // DBL_MAX until a feasible start has been evaluated.
    double GetValue() const { return value_; }
    // Evaluations done, cached ones not counted.
    size_t GetEvaluationCount() const { return evaluations_; }
    // The stretch could not be fitted: nothing was extended, evaluated or
    // searched.
    bool IsDegenerate() const { return degenerate_; }

private:
    void ExtendMeasuredPoints(const VInterval& extension);
    void ComputePointWeights();

    std::deque<point_t> measured_;
    std::deque<double> weights_;
    std::deque<point_t> breakPoints_;
    double value_;
    bool final_;
    std::map<std::vector<double>, double> cache_;
    VZeroLineFitBounds bounds_;
    VZeroLineFitSettings settings_;
    size_t evaluations_ = 0;
    bool degenerate_ = false;
    bool ascending_ = false;  // measured x never decreases
};

// 2·current − previous, element by element.
std::vector<double> PatternMove(const std::vector<double>& previous, const std::vector<double>& current);
// Every step is strictly below its tolerance.
bool AllStepsBelowTolerance(const std::vector<double>& steps, const std::vector<double>& tolerances);
// Appends a point `distance` (+1) beyond the last one and puts one `distance`
// (-1) before the first, each carrying the end's y; with ascending x the new
// points lie distance + 1 after the last and distance - 1 before the first.
void ExtendBreakPoints(std::deque<point_t>& points, double distance);
