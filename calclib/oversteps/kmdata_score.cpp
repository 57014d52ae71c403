/*
 * Computes a kilometre's penalty scores and marks. GetTypesScore sums the penalties of the
 * non-excluded deviations whose type lies in a given set, then adds flat bonuses. The main, curve
 * and extra scores are that sum over the three shared type sets. Under instruction 2, the score is
 * the main score and the mark comes from GetMark436, which compares the total of the three against
 * GetMarkThreshold. Under any other instruction, both come from a VKmAssessment fed with every
 * deviation. Nothing is cached, so each call walks the deviation queue again.
 */
#include <algorithm>

#include "calclib/oversteps/kmassessment.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_types.h"

int GetMarkThreshold(int instruction, int mark, bool fast)
{
    // Instructions 1 and 3 ignore fast. For example, mark 4 gives 149, and any mark other than 3
    // or 4 (5 included) gives 39.
    if (instruction == 1 || instruction == 3)
        return mark == 3 ? 499 : (mark == 4 ? 149 : 39);
    if (instruction == 2) {
        if (mark == 3)
            return fast ? 100 : 200;
        if (mark == 4)
            return fast ? 25 : 40;
        // Mark 5 and any other mark land here: 5 when fast, 10 otherwise.
        return fast ? 5 : 10;
    }
    return 0;
}

bool VMVKmData::IsFast() const
{
    // The comparison is strict, so a largest speed of exactly 60 is not fast.
    return place_.lineClass != 7 && place_.maxSpeeds.GetMaxSpeed() > 60;
}

int VMVKmData::GetTypesScore(VOverstepTypeSet types) const
{
    // A failure or no-speeds kilometre scores 0 in every set, so the main, curve and extra scores
    // are 0 too.
    if (IsCorrupt() || HasNoSpeeds())
        return 0;
    int score = 0;
    bool multiplePit = false;
    bool profile = false;
    bool restrictingGap = false;
    bool gap = false;
    bool acceleration = false;
    bool anp = false;
    for (const auto& o : oversteps_) {
        // An excluded deviation, or one outside the set, adds neither a penalty nor any bonus
        // flag.
        if (o->IsExcluded() || !types.contains(o->GetType()))
            continue;
        score += o->GetPenalty();
        const bool restricts = o->RestrictsSpeed();
        // A pit counts only at degree 2 and only while it does not restrict speed.
        if (MultiplePitFlags.contains(o->GetFlags()) && o->GetDegree() == 2 && !restricts)
            multiplePit = true;
        if (o->IsType(90) && o->HasComment(L"П", false))
            profile = true;
        if (o->IsType(21) || o->IsType(22)) {
            gap = true;
            if (restricts)
                restrictingGap = true;
        }
        if (o->IsType(20100))
            acceleration = true;
        if (o->IsType(10083))
            anp = true;
    }
    // Each bonus once, however many deviations earn it.
    if (multiplePit)
        score += 50;
    if (profile)
        score += 50;
    // A restricting type 21 or 22 deviation earns 50 in place of 20, never both. For example, one
    // restricting and one non-restricting gap give 50. Two penalties of 100 and 20 plus one
    // non-restricting gap give 140.
    if (restrictingGap)
        score += 50;
    else if (gap)
        score += 20;
    if (acceleration)
        score += 50;
    if (anp)
        score += 50;
    return score;
}

int VMVKmData::GetMainScore() const
{
    return GetTypesScore(MainPenaltyTypes);
}

int VMVKmData::GetCurveScore() const
{
    return GetTypesScore(CurvePenaltyTypes);
}

int VMVKmData::GetExtraScore() const
{
    return GetTypesScore(ExtraPenaltyTypes);
}

int VMVKmData::Assess(bool mark) const
{
    VKmAssessment assessment(place_.instruction);
    for (const auto& o : oversteps_)
        assessment.Add(*o);
    return mark ? assessment.GetMark() : assessment.GetScore();
}

int VMVKmData::GetScore() const
{
    return place_.instruction == 2 ? GetMainScore() : Assess(false);
}

int VMVKmData::GetMark() const
{
    return place_.instruction == 2 ? GetMark436() : Assess(true);
}

int VMVKmData::GetMark436() const
{
    // Each score is already 0 for a corrupt or no-speeds kilometre; the check below makes the mark
    // 0 as well.
    const int main = GetMainScore();
    const int curves = GetCurveScore();
    const int extra = GetExtraScore();
    if (IsCorrupt() || HasNoSpeeds())
        return 0;
    // Any speed-restricting deviation in the three sets forces mark 2, whatever the total.
    if (HasRestriction(MainPenaltyTypes) || HasRestriction(CurvePenaltyTypes) || HasRestriction(ExtraPenaltyTypes))
        return 2;
    const int total = main + curves + extra;
    const bool fast = IsFast();
    // The thresholds are tried from the strictest. For example, with instruction 2, fast and a
    // total of 30, the total exceeds 5 and 25 but not 100, so the mark is 3.
    if (total <= GetMarkThreshold(place_.instruction, 5, fast))
        return 5;
    if (total <= GetMarkThreshold(place_.instruction, 4, fast))
        return 4;
    if (total <= GetMarkThreshold(place_.instruction, 3, fast))
        return 3;
    return 2;
}
