/*
 * Feeds the kilometre's deviations one at a time into counters and computes the score afresh after
 * each one that is not excluded. Add sorts each deviation into the restriction, point and degree
 * counters by its type, degree and comment mark. UpdateScore maps the counters to 10, 40, 150 or
 * 500, with limits that depend on whether the greatest speed is above 60. GetScore and GetMark
 * give what the instruction code asks for.
 */
#include "calclib/oversteps/kmassessment.h"

#include "baselib/strlib.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_types.h"

namespace {

bool IsDegree2MainType(uint32_t code)
{
    return code == 5 || code == 6 || code == 11 || code == 13 || code == 14;
}

}  // namespace

void VKmAssessment::Add(const VBasicOverstep& overstep)
{
    maxSpeed_ = VSpeed::Max(maxSpeed_, overstep.GetPrkSpeeds().GetSpeed(0));
    if (overstep.IsExcluded())
        return;

    const uint32_t type = overstep.GetType();
    const int points = overstep.GetPenalty();
    const bool restricts = overstep.RestrictsSpeed();
    if (points > 0) {
        // Type 90 never adds points. It adds one restriction when it restricts, but only when it
        // carries points.
        if (type == 90) {
            if (restricts)
                ++restrictions_;
        } else {
            pointSum_ += points;
        }
    }
    // Types 21 and 22 count a restriction whether or not they carry points. With points, they also
    // add to the point sum.
    if (restricts && (type == 21 || type == 22))
        ++restrictions_;

    // A third-degree alignment marked "t+" or pit marked "ис" restricts speed
    // without making the kilometre one that restricts.
    bool marked = false;
    if (restricts && type == 4) {
        ++restrictions_;
    } else {
        if ((type == 20100 || type == 20101) && restricts)
            ++restrictions_;
        // Pits (5, 6) look for the word "ис" in their comments, and types 13, 14 and 92 look for
        // "t+". The mark only matters below, for degree 3.
        if (type == 13 || type == 14 || type == 92 || type == 5 || type == 6) {
            const std::wstring comments = overstep.GetCommentText();
            marked = (type == 5 || type == 6) ? ContainsWord(comments, L"ис") : ContainsWord(comments, L"t+");
        }
    }

    const int64_t degree = overstep.GetDegree();
    const uint64_t n = static_cast<uint64_t>(overstep.GetAmount());
    // For example, a restricting third-degree pit with amount 1 and the comment "ис" raises
    // restrictions_ by 1 but leaves restrictingCount_ alone. It therefore does not by itself force
    // a score of 500.
    if (restricts && IsRestrictionCountedType(type)) {
        restrictions_ += n;
        if (!(degree == 3 && marked))
            restrictingCount_ += n;
    }
    if (degree == 2 && IsDegree2CountedType(type))
        degree2Count_ += n;
    if (degree == 3 && IsDegree3CountedType(type))
        degree3Count_ += n;
    if (degree == 3 && IsDegree3GaugeType(type))
        degree3GaugeCount_ += n;
    if (degree == 2 && IsDegree2MainType(type))
        degree2MainCount_ += n;
    UpdateScore();
}

void VKmAssessment::UpdateScore()
{
    // A fast kilometre with no restricting deviations, no degree-3 deviations and 26 at degree 2
    // scores 150. With 26 replaced by 12, the result is 40. On a slow kilometre, 12 at degree 2
    // gives 40 and 13 gives 150.
    if (maxSpeed_ > 60) {
        // The extra limits of instruction 3 (more than 60 main degree-2 or more than 100 degree-2
        // deviations) apply only above 60 km/h.
        if (restrictingCount_ != 0 || degree3Count_ > 6 ||
            (instruction_ == 3 && (degree2MainCount_ > 60 || degree2Count_ > 100)))
            score_ = 500;
        else if (degree3Count_ != 0 || degree3GaugeCount_ != 0 || degree2Count_ > 25)
            score_ = 150;
        else if (degree2Count_ > 5)
            score_ = 40;
        else
            score_ = 10;
    } else {
        if (restrictingCount_ != 0 || degree3Count_ > 3)
            score_ = 500;
        else if (degree3Count_ != 0 || degree3GaugeCount_ != 0 || degree2Count_ > 12)
            score_ = 150;
        else if (degree2Count_ > 3)
            score_ = 40;
        else
            score_ = 10;
    }
}

int VKmAssessment::GetScore() const
{
    if (instruction_ == 1 || instruction_ == 3)
        return score_;
    if (instruction_ == 2)
        return pointSum_;
    return 0;
}

int VKmAssessment::GetMark() const
{
    // The limits are tried from the best mark down, and the first one the score does not pass
    // gives the mark. A score above the mark-3 limit gets 2.
    if (instruction_ == 2 && restrictions_ > 0)
        return 2;
    // Fast as the kilometre record counts it: above 60 km/h.
    const bool fast = maxSpeed_ > 60;
    const int score = GetScore();
    if (score <= GetMarkThreshold(instruction_, 5, fast))
        return 5;
    if (score <= GetMarkThreshold(instruction_, 4, fast))
        return 4;
    if (score <= GetMarkThreshold(instruction_, 3, fast))
        return 3;
    return 2;
}
