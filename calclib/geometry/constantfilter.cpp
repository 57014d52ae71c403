/*
 * Passes points through unchanged, or while checking, collapses each run of equal values into one
 * point near its middle, and stops checking for good after the first overlong run.
 */
#include "calclib/geometry/constantfilter.h"

#include <cmath>
#include <iomanip>
#include <ios>

#include "baselib/log.h"

void VConstantFilter::Put(const VPoint& point)
{
    if (!checking_) {
        output_.push_back(point);
        return;
    }
    if (!run_.empty() && run_.back().value != point.value)
        Flush();
    run_.push_back(point);
    const double extent = std::fabs(run_.front().coord - run_.back().coord);
    if (extent > length_) {
        VLogStream(VLOG_WARN) << L"Значение параметра не менялось на длине " << std::fixed << std::setprecision(2)
                              << extent << L" м";
        Flush();
        checking_ = false;
    }
}

void VConstantFilter::Flush()
{
    if (run_.empty())
        return;
    const double middle = (run_.front().coord + run_.back().coord) / 2;
    // The strict < keeps the earliest of equally near points: a run at 10, 11, 12 and 13 has
    // middle 11.5 and yields 11.
    const VPoint* chosen = &run_.front();
    for (const VPoint& p : run_)
        if (std::fabs(p.coord - middle) < std::fabs(chosen->coord - middle))
            chosen = &p;
    output_.push_back(*chosen);
    run_.clear();
}
