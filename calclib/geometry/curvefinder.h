#pragma once

// Candidate curves in a point stream: the maximal runs of consecutive points
// whose values all lie strictly below -x or all strictly above +x. A value of
// exactly ±x, or between, ends a run and starts none. Runs leave in the order
// in which they close; when a negative and a positive run close on the same
// point, the negative one leaves first. No minimum length, no merging: those
// are the callers'. Flush and Finish do nothing, so a run still open at the
// end of the data is never emitted.
//
// Errors: none; NaN values belong to no run.
// Threads: one stage belongs to one thread.

#include <cfloat>
#include <deque>

#include "baselib/point.h"
#include "baselib/processing.h"
#include "calclib/geometry/overstepcondition.h"

// Accepts values inside an interval whose ends are each open or closed; the
// extent of the run is not looked at.
class VCurveCondition : public VOverstepCondition {
public:
    VCurveCondition(double lower, bool lowerIncluded, double upper, bool upperIncluded)
        : lower_(lower), lowerIncluded_(lowerIncluded), upper_(upper), upperIncluded_(upperIncluded)
    {
    }
    bool Check(double value, double extent) const override;

private:
    double lower_;
    bool lowerIncluded_;
    double upper_;
    bool upperIncluded_;
};

// One candidate curve: the points of its run, in order, and the companion
// points (none: the finder feeds no companions).
struct VProtoCurve {
    std::deque<VPoint> points;
    std::deque<VPoint> companions;
};

class VFindCurve : public VQueuedDataProcessor<VPoint, VProtoCurve> {
public:
    explicit VFindCurve(double threshold);

    void Put(const VPoint& point) override;

private:
    // One side's run: points join while the condition accepts them; the
    // first point it rejects closes a run that has points.
    struct Side {
        VCurveCondition condition;
        std::deque<VPoint> run;
        // Takes the point; true when it closed a run (left in closed).
        bool Put(const VPoint& point, std::deque<VPoint>& closed);
    };

    Side negative_;
    Side positive_;
};
