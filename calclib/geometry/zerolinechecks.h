#pragma once

// The element checks of level and plan zero lines: between fits the
// construction asks the traits to remove one element that is too small to be
// real (a transition with almost no change, a circular stretch that hardly
// turns the track, two stretches of one radius with different levels). The
// finders collect candidates keyed by their significance; the edit takes the
// smallest key, and among equal keys the one found first.
//
// Every candidate found writes one debug record to the program log.

#include <cstddef>
#include <deque>
#include <map>

#include "baselib/interval.h"
#include "baselib/mathlib.h"

class VSpeeds;
struct VZeroLineSwitches;

// Key -> position of the element's first point (P1; P2 follows it).
using VZeroLineCandidates = std::map<double, size_t>;

VZeroLineCandidates FindLevelTransitionCandidates(const std::deque<point_t>& points,
                                                  const std::deque<point_t>& checkPoints, const VSpeeds& speeds,
                                                  const std::deque<point_t>& passportPoints, bool switchFlag,
                                                  double minLevel, const VZeroLineSwitches& switches);
VZeroLineCandidates FindLevelCircularCandidates(const std::deque<point_t>& points,
                                                const std::deque<point_t>& passportPoints,
                                                const VZeroLineSwitches& switches);
// threshold: the smallest change of turning angle (radians) that keeps an
// element.
VZeroLineCandidates FindPlanTransitionCandidates(const std::deque<point_t>& points, double threshold, bool chord);
VZeroLineCandidates FindPlanCircularCandidates(const std::deque<point_t>& points, double threshold, bool chord);

// The radius of the mean check value over [xA, xB]; 50000 when no check point
// lies there.
double GetMeanRadius(const std::deque<point_t>& checkPoints, const point_t& a, const point_t& b);
// The area between two lines over the interval; areas on both sides of a
// crossing inside the interval add up rather than cancel.
double GetAreaBetweenLines(const line_t& line1, const line_t& line2, const VInterval& interval);
// How far the element P1..P2 and its two neighbours are from the
// least-squares straight line through the four points (mm·m).
double GetDeviationFromStraight(const point_t& p0, const point_t& p1, const point_t& p2, const point_t& p3,
                                double xScale, double yScale);

// Merges the transition at position (P1, P2): both neighbours take the
// length-weighted mean of their levels, and P1 and P2 go.
void MergeTransition(std::deque<point_t>& points, size_t position);
// Removes the circular stretch at position (P1, P2).
void RemoveCircular(std::deque<point_t>& points, size_t position);
