#pragma once

// The calculation policies of the symmetric window stage: each call gets the
// window length, the forward range (the centre first, then the points towards
// the newest) and the backward range (the centre first, then the points back
// towards the oldest), and appends exactly one point at the centre, carrying
// the centre's frame data.
//
// The reach point of a range is its point whose distance from the centre is
// nearest to half the window; of equally near points the one nearest the
// centre.
//
// A slope over zero length (both reach points at one coordinate, as when the
// car stands) has no value: VOtvodCalculator emits 0 with the corrupt flag set
// rather than an infinite or NaN value.
//
// Ranges are pairs of iterators over points, so the stage may hand a queue
// forwards and another one reversed; the output is any queue of points with
// push_back. Errors: none. Threads: no state.

#include <cmath>
#include <deque>
#include <iterator>

#include "baselib/point.h"

namespace symmetric_detail {

// The reach point of a range, as an iterator into it; the first point of a
// range holding only it.
template <class It>
It FindReach(It first, It last, double length)
{
    const double half = length / 2;
    const double centre = first->coord;
    It best = first;
    double bestMiss = std::fabs(std::fabs(first->coord - centre) - half);
    for (It it = std::next(first); it != last; ++it) {
        const double miss = std::fabs(std::fabs(it->coord - centre) - half);
        if (miss < bestMiss) {
            best = it;
            bestMiss = miss;
        }
    }
    return best;
}

// The point of smallest magnitude from the first point to the reach, both
// included; of equal magnitudes the first.
template <class It>
It FindAbsMin(It first, It reach)
{
    It best = first;
    for (It it = first;; ++it) {
        if (std::fabs(it->value) < std::fabs(best->value))
            best = it;
        if (it == reach)
            break;
    }
    return best;
}

// The flags of the points from first up to and including the last given.
template <class It>
void GatherFlags(It first, It lastIncluded, VPoint& out)
{
    for (It it = first;; ++it) {
        out.corrupt = out.corrupt || it->corrupt;
        out.sideTrack = out.sideTrack || it->sideTrack;
        if (it == lastIncluded)
            break;
    }
}

// The centre of a call, with both flags clear.
template <class Fwd, class Back>
VPoint CentreOf(Fwd forward, Fwd forwardEnd, Back backward, Back backwardEnd)
{
    VPoint centre = forward != forwardEnd ? *forward : (backward != backwardEnd ? *backward : VPoint());
    centre.corrupt = false;
    centre.sideTrack = false;
    return centre;
}

}  // namespace symmetric_detail

// The value of smallest magnitude near the centre.
struct VAbsMinCalculator {
    template <class Fwd, class Back, class Output>
    static void Calculate(double length, Fwd forward, Fwd forwardEnd, Back backward, Back backwardEnd,
                          Output& output)
    {
        using namespace symmetric_detail;
        VPoint out = CentreOf(forward, forwardEnd, backward, backwardEnd);
        bool have = false;
        double best = 0;
        if (forward != forwardEnd) {
            const Fwd reach = FindReach(forward, forwardEnd, length);
            best = FindAbsMin(forward, reach)->value;
            have = true;
            GatherFlags(forward, reach, out);
        }
        if (backward != backwardEnd) {
            const Back reach = FindReach(backward, backwardEnd, length);
            const double candidate = FindAbsMin(backward, reach)->value;
            if (!have || std::fabs(candidate) < std::fabs(best))
                best = candidate;
            GatherFlags(backward, reach, out);
        }
        out.value = best;
        output.push_back(out);
    }
};

// The slope across the centre, from the backward to the forward reach point.
struct VOtvodCalculator {
    template <class Fwd, class Back, class Output>
    static void Calculate(double length, Fwd forward, Fwd forwardEnd, Back backward, Back backwardEnd,
                          Output& output)
    {
        using namespace symmetric_detail;
        VPoint out = CentreOf(forward, forwardEnd, backward, backwardEnd);
        out.value = 0;
        if (forward != forwardEnd && backward != backwardEnd) {
            const Fwd ahead = FindReach(forward, forwardEnd, length);
            const Back behind = FindReach(backward, backwardEnd, length);
            // The centre and the points strictly between it and each reach.
            out.corrupt = forward->corrupt || backward->corrupt;
            out.sideTrack = forward->sideTrack || backward->sideTrack;
            for (Fwd it = forward; it != ahead; ++it)
                if (it != forward) {
                    out.corrupt = out.corrupt || it->corrupt;
                    out.sideTrack = out.sideTrack || it->sideTrack;
                }
            for (Back it = backward; it != behind; ++it)
                if (it != backward) {
                    out.corrupt = out.corrupt || it->corrupt;
                    out.sideTrack = out.sideTrack || it->sideTrack;
                }
            if (ahead->coord == behind->coord) {
                out.corrupt = true;
            } else {
                out.value = (ahead->value - behind->value) / (ahead->coord - behind->coord);
            }
        }
        output.push_back(out);
    }
};
