#pragma once

// The deviations inside the control sections of a recorded ride
// (CONTROL_SECTION_OVERSTEP): the points of each parameter measured over a
// check section of its kind are collected and, when the section ends, judged
// with the same control-section assessment the ride's chain uses (the mean
// and the spread against the section's passport values). Computed once from
// the loaded parameters; a parameter that is not loaded takes no part. A
// section still open at the last point of the ride is assessed too.
//
// Errors: whatever GetPoint or the assessment throws reaches the caller
// (the data set's load turns it into the code's failure).

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "baselib/point.h"
#include "calclib/oversteps/overstep.h"

class VDataSet;
class VDetectOptions;
class VTrackSituation;

// One row of the feeding table: the check-section kind, the parameter fed
// (0: the gauge channel WIDTH_SOURCE chooses), and the accumulator's
// parameter and its two deviation codes (mean, spread).
struct VControlSectionFeed {
    int kind;
    int32_t parameter;
    int32_t accumulatorParameter;
    uint32_t meanType;
    uint32_t deviationType;
};

// The seventeen rows, in the order the points are fed.
extern const std::array<VControlSectionFeed, 17> kControlSectionFeeds;

// The points of one parameter collected over the current check section.
struct VControlSectionAccumulator {
    int32_t parameterCode = 0;
    uint32_t meanType = 0;
    uint32_t deviationType = 0;
    std::deque<VPoint> points;
};

class VControlSectionOversteps {
public:
    // options: the decoding modes the records carry; forceSko: a spread
    // record is kept even when the section's passport spread is 0.
    VControlSectionOversteps(std::shared_ptr<const VDetectOptions> options, bool forceSko);

    // Feeds every point of the ride through the table, then assesses the
    // sections still open; the data set's a-priori data must be loaded into
    // its situation. True (the list loaded).
    bool Calculate(VDataSet& ds);
    // Point i of the parameter: collected while its coordinate lies in a
    // check section of the kind, else the collected points are assessed.
    void Feed(int kind, int32_t code, uint64_t i, VDataSet& ds, const VTrackSituation& situation,
              VControlSectionAccumulator& accumulator);

    bool IsLoaded() const { return loaded_; }
    const std::deque<VOverstepPtr>& GetOversteps() const { return oversteps_; }

private:
    // Point i of the parameter, whose place is known to lie in a check
    // section of its kind or not.
    void FeedAt(bool inSection, int32_t code, uint64_t i, VDataSet& ds, const VTrackSituation& situation,
                VControlSectionAccumulator& accumulator);
    void Assess(const VTrackSituation& situation, VControlSectionAccumulator& accumulator);

    std::shared_ptr<const VDetectOptions> options_;
    bool forceSko_;
    bool loaded_ = false;
    std::deque<VOverstepPtr> oversteps_;
};
