#pragma once

// Watches a point stream for a parameter whose value does not change. While
// checking, every run of consecutive equal values (compared exactly; NaN
// differs from everything) leaves as its one point nearest the run's middle,
// once a different value arrives or the owner calls Flush. The first run
// longer than the given length writes one warning to the program log and ends
// the checking for the life of the filter: from then on points pass unchanged.
//
// Errors: none. Threads: one filter belongs to one thread.

#include <deque>
#include <vector>

#include "baselib/point.h"
#include "baselib/processing.h"
#include "baselib/recycling.h"

class VConstantFilter : public VQueuedDataProcessor<VPoint, VPoint, std::deque<VPoint, VRecyclingAllocator<VPoint>>> {
public:
    VConstantFilter(double length, bool checking) : length_(length), checking_(checking) { run_.reserve(16); }

    void Put(const VPoint& point) override;
    // Releases the held run as its point nearest the middle.
    void Flush() override;

private:
    double length_;
    bool checking_;
    // Mostly a single point: a vector that keeps its storage costs least.
    std::vector<VPoint> run_;
};
