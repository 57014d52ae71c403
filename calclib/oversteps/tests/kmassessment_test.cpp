#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "calclib/oversteps/kmassessment.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_types.h"

namespace kmassessment_test {

namespace {

struct Dev {
    uint32_t type = 11;
    int64_t degree = 2;
    int speed = 80;
    int penalty = 0;
    bool restricts = false;
    bool excluded = false;
    int64_t amount = 1;
    const wchar_t* comment = nullptr;
};

std::shared_ptr<VBasicOverstep> Make(const Dev& d)
{
    VOverstepData data;
    data.type = d.type;
    data.degree = d.degree;
    data.prkSpeeds = VSpeeds(d.speed, 60);
    if (d.restricts)
        data.restrictedSpeeds = VSpeeds(25, 25);
    auto o = std::make_shared<VOverstepAnalysis>(data, 1, d.amount, d.penalty);
    if (d.comment)
        o->AddComment(d.comment);
    if (d.excluded)
        o->Exclude(L"Не оценивается");
    return o;
}

// The assessment of `count` equal deviations under the instruction.
VKmAssessment Assess(int instruction, const Dev& d, int count = 1)
{
    VKmAssessment a(instruction);
    for (int i = 0; i < count; ++i)
        a.Add(Make(d));
    return a;
}

}  // namespace

TEST(KmAssessment, NoDeviation)
{
    for (const auto& [instruction, score] : {std::pair{1, 10}, {3, 10}, {2, 0}, {0, 0}, {7, 0}}) {
        const VKmAssessment a(instruction);
        EXPECT_EQ(a.GetScore(), score) << instruction;
        EXPECT_EQ(a.GetMark(), 5) << instruction;
        EXPECT_FALSE(a.GetMaxSpeed().IsSet());
    }
}

// Each band of the score, just inside and just outside its limit, above
// 60 km/h and at 60 km/h or below.
TEST(KmAssessment, ScoreBands)
{
    const struct {
        int instruction;
        Dev dev;
        int count;
        int score;
        int mark;
    } cases[] = {
        // One degree-3 pit: 150 at any speed; restricting: 500.
        {1, {.type = 5, .degree = 3, .speed = 80}, 1, 150, 3},
        {1, {.type = 5, .degree = 3, .speed = 60}, 1, 150, 3},
        {1, {.type = 5, .degree = 3, .speed = 80, .restricts = true}, 1, 500, 2},
        // Degree-3 gauge deviations count apart: one is enough for 150.
        {1, {.type = 1, .degree = 3, .speed = 80}, 1, 150, 3},
        // Degree-3 counts: more than 6 above 60 km/h, more than 3 below.
        {1, {.type = 11, .degree = 3, .speed = 61}, 6, 150, 3},
        {1, {.type = 11, .degree = 3, .speed = 61}, 7, 500, 2},
        {1, {.type = 11, .degree = 3, .speed = 60}, 3, 150, 3},
        {1, {.type = 11, .degree = 3, .speed = 60}, 4, 500, 2},
        // Degree-2 distortions: limit 5 above 60 km/h, 3 at 60 or below.
        {1, {.type = 11, .speed = 50}, 4, 40, 4},
        {1, {.type = 11, .speed = 50}, 3, 10, 5},
        {1, {.type = 11, .speed = 70}, 4, 10, 5},
        {1, {.type = 11, .speed = 70}, 5, 10, 5},
        {1, {.type = 11, .speed = 70}, 6, 40, 4},
        // 150 from more than 25 (above 60) or 12 degree-2 deviations.
        {1, {.type = 11, .speed = 61}, 25, 40, 4},
        {1, {.type = 11, .speed = 61}, 26, 150, 3},
        {1, {.type = 11, .speed = 60}, 12, 40, 4},
        {1, {.type = 11, .speed = 60}, 13, 150, 3},
        // Under "ЦП-617" alone: more than 60 main or 100 degree-2 deviations.
        {3, {.type = 5, .speed = 100}, 61, 500, 2},
        {3, {.type = 5, .speed = 100}, 60, 150, 3},
        {1, {.type = 5, .speed = 100}, 61, 150, 3},
        {3, {.type = 1, .speed = 100}, 101, 500, 2},
        {3, {.type = 1, .speed = 100}, 100, 150, 3},
        {3, {.type = 5, .speed = 60}, 61, 150, 3},
        // The counted number is the amount.
        {1, {.type = 9, .speed = 80, .amount = 6}, 1, 40, 4},
        // Neither counted nor restricting: a type outside every set.
        {1, {.type = 12, .degree = 3, .speed = 80}, 1, 10, 5},
    };
    for (const auto& c : cases) {
        const VKmAssessment a = Assess(c.instruction, c.dev, c.count);
        EXPECT_EQ(a.GetScore(), c.score) << c.instruction << " type " << c.dev.type << " at " << c.dev.speed
                                         << " x" << c.count;
        EXPECT_EQ(a.GetMark(), c.mark) << c.instruction << " type " << c.dev.type << " x" << c.count;
    }
}

// A third-degree alignment marked "t+" or pit marked "ис" restricts speed but
// does not make the kilometre restricting; the mark is a whole word.
TEST(KmAssessment, MarkedThirdDegreeRestrictions)
{
    const struct {
        Dev dev;
        int score;
        uint64_t restricting;
    } cases[] = {
        {{.type = 13, .degree = 3, .restricts = true, .comment = L"t+"}, 150, 0},
        {{.type = 92, .degree = 3, .restricts = true, .comment = L"t+"}, 150, 0},
        {{.type = 13, .degree = 3, .restricts = true, .comment = L"xt+"}, 500, 1},
        {{.type = 13, .degree = 4, .restricts = true, .comment = L"t+"}, 500, 1},
        {{.type = 5, .degree = 3, .restricts = true, .comment = L"ис"}, 150, 0},
        {{.type = 5, .degree = 3, .restricts = true, .comment = L"t+"}, 500, 1},
        {{.type = 13, .degree = 3, .restricts = true, .comment = L"ис"}, 500, 1},
    };
    for (const auto& c : cases) {
        const VKmAssessment a = Assess(1, c.dev);
        EXPECT_EQ(a.GetScore(), c.score) << c.dev.type << " " << c.dev.comment;
        EXPECT_EQ(a.GetRestrictingCount(), c.restricting) << c.dev.type << " " << c.dev.comment;
        EXPECT_EQ(a.GetRestrictions(), 1u) << c.dev.type << " " << c.dev.comment;
    }
}

TEST(KmAssessment, ExcludedDeviationOnlyRaisesTheSpeed)
{
    VKmAssessment a(1);
    for (int i = 0; i < 4; ++i)
        a.Add(Make({.type = 11, .speed = 50}));
    EXPECT_EQ(a.GetScore(), 40);
    a.Add(Make({.type = 5, .degree = 4, .speed = 120, .penalty = 100, .restricts = true, .excluded = true}));
    EXPECT_EQ(a.GetMaxSpeed().GetValue(), 120);
    EXPECT_EQ(a.GetScore(), 40);
    EXPECT_EQ(a.GetRestrictions(), 0u);
    EXPECT_EQ(a.GetPointSum(), 0);
    // The next counted deviation scores at the speed seen: 4 are no more than 5.
    a.Add(Make({.type = 12, .speed = 50}));
    EXPECT_EQ(a.GetScore(), 10);
}

// Restrictions that are not counted types: rail gaps, wear, accelerations
// and profile irregularities (whose points stay out of the sum).
TEST(KmAssessment, RestrictionsOfTheOtherKinds)
{
    const struct {
        Dev dev;
        uint64_t restrictions;
        int32_t points;
    } cases[] = {
        {{.type = 21, .penalty = 50, .restricts = true}, 1, 50},
        {{.type = 22, .penalty = 50}, 0, 50},
        {{.type = 4, .degree = 3, .penalty = 100, .restricts = true}, 1, 100},
        {{.type = 20101, .penalty = 100, .restricts = true}, 1, 100},
        {{.type = 90, .penalty = 100, .restricts = true}, 1, 0},
        {{.type = 90, .penalty = 0, .restricts = true}, 0, 0},
        {{.type = 90, .penalty = 30}, 0, 0},
        {{.type = 9, .degree = 4, .penalty = 100, .restricts = true, .amount = 3}, 3, 100},
    };
    for (const auto& c : cases) {
        const VKmAssessment a = Assess(2, c.dev);
        EXPECT_EQ(a.GetRestrictions(), c.restrictions) << c.dev.type;
        EXPECT_EQ(a.GetPointSum(), c.points) << c.dev.type;
        EXPECT_EQ(a.GetScore(), c.points) << c.dev.type;
        EXPECT_EQ(a.GetMark(), c.restrictions > 0 ? 2 : (c.points <= 5 ? 5 : (c.points <= 25 ? 4 : 3)))
            << c.dev.type;
    }
    // Wear restricts without making the kilometre restricting.
    EXPECT_EQ(Assess(1, {.type = 4, .degree = 4, .restricts = true}).GetScore(), 10);
    EXPECT_EQ(Assess(1, {.type = 9, .degree = 4, .restricts = true, .amount = 3}).GetRestrictingCount(), 3u);
}

// Under "ЦДИ-436/р" a greatest passenger speed above 60 km/h is fast.
TEST(KmAssessment, PointMarkOfInstruction436)
{
    EXPECT_EQ(Assess(2, {.type = 1, .speed = 60, .penalty = 8}).GetMark(), 5);
    EXPECT_EQ(Assess(2, {.type = 1, .speed = 61, .penalty = 8}).GetMark(), 4);
    EXPECT_EQ(Assess(2, {.type = 1, .speed = 60, .penalty = 10}).GetMark(), 5);
    EXPECT_EQ(Assess(2, {.type = 1, .speed = 60, .penalty = 11}).GetMark(), 4);
    EXPECT_EQ(Assess(2, {.type = 1, .speed = 61, .penalty = 101}).GetMark(), 2);
    EXPECT_EQ(Assess(2, {.type = 1, .speed = 61, .penalty = 100}).GetMark(), 3);
    EXPECT_EQ(Assess(2, {.type = 1, .speed = 60, .penalty = 200}).GetMark(), 3);
    EXPECT_EQ(Assess(2, {.type = 1, .speed = 60, .penalty = 201}).GetMark(), 2);
}

TEST(KmAssessment, CountingSets)
{
    EXPECT_EQ(RestrictionCountedTypeCodes.size(), 33u);
    for (uint32_t code : {1u, 10u, 19u, 75u, 94u})
        EXPECT_TRUE(IsRestrictionCountedType(code)) << code;
    for (uint32_t code : {4u, 12u, 21u, 90u, 20100u, 0x01000005u})
        EXPECT_FALSE(IsRestrictionCountedType(code)) << code;
    EXPECT_TRUE(IsDegree2CountedType(0));
    EXPECT_TRUE(IsDegree2CountedType(2));
    EXPECT_FALSE(IsDegree3CountedType(2));
    EXPECT_TRUE(IsDegree3CountedType(92));
    EXPECT_TRUE(IsDegree3GaugeType(1));
    EXPECT_FALSE(IsDegree3GaugeType(3));
}

}  // namespace kmassessment_test
