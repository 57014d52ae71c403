/*
 * Tests the kilometre record VMVKmData against a fake track situation. Construction reads the
 * kilometre's place, names and speeds from the situation. Frames added in order give direction,
 * mean speed, span, time and the kilometre's own frame range. Deviations added give sums, counts,
 * scores, marks and texts, and these differ by instruction code. Close may exclude deviations or
 * put failure records in front of them. The fixture fixes TZ to UTC so ride times map to fixed
 * calendar fields, and each test gets a fresh situation, so its Set calls stay local.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/oversteps/testing/fakes.h"
#include "calclib/oversteps/testing/overstepdata.h"
#include "baselib/testing/scopedenv.h"

namespace kmdata_test {

using testing_support::FakeTrackSituation;

namespace {

// Kilometre 2, the last of a way of two: [1000, 2000) with two pickets of
// 100 m; the km index is 1 below 1000, 2 on the kilometre, 3 from 2000.
FakeTrackSituation MakeSituation()
{
    FakeTrackSituation s;
    // The way from MakeWay is kept for the other kilometres; kilometre 2 is then overwritten below
    // so its bounds and pickets are exactly known.
    s.SetKms(testing_support::MakeWay(1, 2));
    VAprinfoKmRecord km;
    km.km = 2;
    km.base = 1000;
    km.end = 2000;
    km.len = 1000;
    VAprinfoPkRecord pk1;
    pk1.km = 2;
    pk1.pk = 1;
    pk1.base = 1000;
    pk1.end = 1100;
    pk1.len = 100;
    VAprinfoPkRecord pk2 = pk1;
    pk2.pk = 2;
    pk2.base = 1100;
    pk2.end = 1200;
    km.pk = {pk1, pk2};
    s.kms[2] = km;
    // Stretches answer from each key up to the next: index 1 below 1000, 2 on [1000, 2000) and 3
    // from 2000. The frame-range and closing tests rely on this to tell the kilometre's own frames
    // from its neighbours'.
    s.SetStretches(&VTrackSituation::GetKmDivisionIndex, {{0, 1}, {1000, 2}, {2000, 3}});
    // Established speeds 120/80 unless a test sets others; IsFast and the speeds text read them.
    s.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    return s;
}

std::shared_ptr<VMvParameter> Frame(double coord, float speed = 50, bool sideway = false)
{
    // Absolute and corrected coordinates are equal, and wayPassed is twice the coordinate, so the
    // span between two frames is twice their distance.
    auto f = std::make_shared<VMvParameter>();
    f->absCoord = f->correctedAbsCoord = coord;
    f->speed = speed;
    f->sideway = sideway;
    f->wayPassed = coord * 2;
    return f;
}

struct Dev {
    // The defaults describe one deviation of type 1 and degree 2 at 1050 m, inside picket 1, in
    // group 1. It has amount 1, no penalty, no restriction and is not excluded.
    uint32_t type = 1;
    double coord = 1050;
    int64_t degree = 2;
    int penalty = 0;
    int group = 1;
    bool restricts = false;
    bool excluded = false;
    int64_t amount = 1;
};

std::shared_ptr<VBasicOverstep> Make(const Dev& d)
{
    VOverstepData data;
    // A point deviation: begin, end and coord coincide. Value 12 and length 5 show up in
    // descriptions as "12/5".
    data.begin = data.end = data.coord = d.coord;
    data.type = d.type;
    data.degree = d.degree;
    data.value = 12;
    data.length = 5;
    data.prkSpeeds = VSpeeds(120, 80);
    // Restricted 60/80 against prk 120/80 lowers only the first speed, to 60, which the
    // lowered-speeds texts expect.
    if (d.restricts)
        data.restrictedSpeeds = VSpeeds(60, 80);
    auto o = std::make_shared<VOverstepAnalysis>(data, d.group, d.amount, d.penalty);
    if (d.excluded)
        o->Exclude(L"причина");
    return o;
}

std::shared_ptr<const VDetectOptions> Options(const wchar_t* instruction)
{
    // Only the INSTRUCTION option is set; a kilometre built from these options takes its
    // instruction code from it, e.g. "ЦП-617" gives 3.
    auto options = std::make_shared<VDetectOptions>();
    options->GetOption(L"INSTRUCTION").SetValue(instruction);
    return options;
}

class KmData : public ::testing::Test {
protected:
    // The variable is held for the fixture's lifetime, so every GetTime of a test converts in UTC.
    testing_support::ScopedEnv zone_{"TZ", "UTC"};
    FakeTrackSituation situation = MakeSituation();
};

}  // namespace

TEST_F(KmData, ConstructionReadsThePlaceFromTheSituation)
{
    // Arguments: kilometre 2, a coordinate 1003 inside it, the situation and instruction code 2.
    // Begin 1000 and length 1000 come from the kilometre record, index 2 from the division
    // stretch, and the texts from the fake's fixed answers.
    VMVKmData km(2, 1003, situation, 2);
    EXPECT_EQ(km.GetKmNum(), 2);
    EXPECT_EQ(km.GetBegin(), 1000);
    EXPECT_EQ(km.GetLength(), 1000);
    EXPECT_EQ(km.GetKmIndex(), 2);
    EXPECT_FALSE(km.IsFirst());
    EXPECT_TRUE(km.IsLast());
    EXPECT_EQ(km.GetComment(), L"Дорога");
    EXPECT_EQ(km.GetTitle(), L"Станция");
    EXPECT_EQ(km.GetPchText(), L"ПЧ-1");
    EXPECT_EQ(km.GetPchuText(), L"ПЧУ-2");
    EXPECT_EQ(km.GetAdminPostfix(), L"постфикс");
    EXPECT_EQ(km.GetMaxSpeeds(), VSpeeds(120, 80));
    EXPECT_EQ(km.GetInstructionCode(), 2);
    EXPECT_EQ(VMVKmData(2, 1003, situation, Options(L"ЦП-617")).GetInstructionCode(), 3);
}

TEST_F(KmData, WithoutFrames)
{
    // With no frames the numeric queries answer 0, false or an empty text.
    VMVKmData km(2, 1000, situation, 2);
    EXPECT_EQ(km.GetDirection(), 0);
    EXPECT_EQ(km.GetMeanSpeed(), 0);
    EXPECT_FALSE(km.GetStartFlag());
    EXPECT_EQ(km.GetCounterSpan(), 0);
    EXPECT_EQ(km.GetCheckedLength(situation), 0);
    EXPECT_FALSE(km.GetKmFrameRange(situation));
    EXPECT_EQ(km.GetKmNumText(), L"");
    // As GetFrame does, the queries that need a frame refuse an empty kilometre.
    EXPECT_THROW(km.GetFrame(0), std::out_of_range);
    EXPECT_THROW(km.GetFramesMinCoord(), std::out_of_range);
    EXPECT_THROW(km.GetTime(situation), std::out_of_range);
}

TEST_F(KmData, MeanSpeedRoundsHalfAwayFromZero)
{
    struct Case {
        float speed;
        int mean;
        int direction;
    };
    // Means -0.4 → 0, -0.6 → -1, 0.5 → 1 and -1.5 → -2. The kilometre's direction is -1 only when
    // the rounded mean is negative, so a mean of 0 counts as forward.
    for (const Case c : {Case{-0.4f, 0, 1}, Case{-0.6f, -1, -1}, Case{0.5f, 1, 1}, Case{-1.5f, -2, -1}}) {
        VMVKmData km(2, 1000, situation, 2);
        km.AddFrame(Frame(1000, c.speed));
        km.AddFrame(Frame(1001, c.speed));
        EXPECT_EQ(km.GetMeanSpeed(), c.mean) << c.speed;
        EXPECT_EQ(km.GetKmDirection(), c.direction) << c.speed;
    }
}

TEST_F(KmData, FramesAnswerDirectionSpanFlagAndTime)
{
    VMVKmData km(2, 1000, situation, 2);
    // Frames at 1500 then 1200: the coordinate falls, so the direction is -1. The span is the
    // wayPassed difference, 3000 - 2400 = 600. The start flag and the ride time come from the
    // first frame: 86400 + 3600 s is 2 January 1970, 01:00 UTC.
    auto first = Frame(1500);
    first->versionFlag = true;
    first->rideTime = 86400 + 3600;
    km.AddFrame(first);
    km.AddFrame(Frame(1200));
    EXPECT_EQ(km.GetDirection(), -1);
    EXPECT_EQ(km.GetFramesMinCoord(), 1200);
    EXPECT_EQ(km.GetCounterSpan(), 600);
    EXPECT_TRUE(km.GetStartFlag());
    const VTime t = km.GetTime(situation);
    EXPECT_EQ(t.year, 1970);
    EXPECT_EQ(t.day, 2);
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(km.GetKmNumText(), L"2");
}

TEST_F(KmData, FrameRangeSkipsNeighbouringKilometresAtBothEnds)
{
    VMVKmData km(2, 1000, situation, 2);
    // Frame indices 0–1 are kilometre 1, 2–4 (1000, 1500, 1999) are kilometre 2 and 5–6 are
    // kilometre 3. The range is therefore 2..4, and the checked length is 1999 - 1000 = 999.
    for (double x : {995.0, 999.0, 1000.0, 1500.0, 1999.0, 2000.0, 2003.0})
        km.AddFrame(Frame(x));
    const auto range = km.GetKmFrameRange(situation);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, 2u);
    EXPECT_EQ(range->second, 4u);
    EXPECT_EQ(km.GetCheckedLength(situation), 999);
}

TEST_F(KmData, TwoSideTrackRunsGiveTwoRangesAndTheRightCheckedLength)
{
    VMVKmData km(2, 1000, situation, 2);
    // Eleven frames every 10 m. Side-track frames at 1010–1030 and 1060–1070 give two closed runs
    // of 20 and 10 m.
    for (int i = 0; i <= 10; ++i) {
        const double x = 1000 + 10 * i;
        const bool side = (x >= 1010 && x <= 1030) || (x >= 1060 && x <= 1070);
        km.AddFrame(Frame(x, 50, side));
    }
    const auto ranges = km.GetSidewayRanges(situation);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].begin, 1010);
    EXPECT_EQ(ranges[0].end, 1030);
    EXPECT_TRUE(ranges[0].beginClosed && ranges[0].endClosed);
    EXPECT_EQ(ranges[1].begin, 1060);
    EXPECT_EQ(ranges[1].end, 1070);
    // 100 m measured, 30 m of it on side tracks.
    EXPECT_EQ(km.GetCheckedLength(situation), 70);
}

TEST_F(KmData, CorruptKilometreHasNoRestrictionSumsOrSpeeds)
{
    VMVKmData km(2, 1000, situation, 2);
    // A restricting degree-3 deviation with penalty 100; its type sum under degree 3 is 1, not the
    // penalty.
    km.AddOverstep(Make({.type = 1, .degree = 3, .penalty = 100, .restricts = true}));
    const std::array<uint32_t, 1> types{1};
    EXPECT_TRUE(km.HasRestriction(VOverstepTypeSet(types)));
    EXPECT_EQ(km.SumPointsByTypes(VOverstepTypeSet(types), 3), 1);
    // A type-10035 record put in front makes the kilometre corrupt. From then on the sums,
    // restriction checks and restricted speeds are empty, while HasNoSpeeds stays false.
    km.PushFrontOverstep(Make({.type = 10035, .degree = 0, .group = 3}));
    EXPECT_TRUE(km.IsCorrupt());
    EXPECT_FALSE(km.HasNoSpeeds());
    EXPECT_FALSE(km.HasRestriction(VOverstepTypeSet(types)));
    EXPECT_EQ(km.SumPointsByTypes(VOverstepTypeSet(types), 3), 0);
    EXPECT_TRUE(km.GetRestrictedSpeeds(VOverstepTypeSet(types)).empty());
    EXPECT_EQ(km.GetOverstep(0)->GetType(), 10035u);
    // Only indices 0 and 1 exist, so 2 is out of range.
    EXPECT_THROW(km.GetOverstep(2), std::out_of_range);
}

TEST_F(KmData, ExcludedDeviationCountedByCountsNotBySums)
{
    VMVKmData km(2, 1000, situation, 2);
    // The included deviation has amount 2 and the excluded one amount 5. Every sum and count below
    // answers 2, so the excluded amount never enters.
    km.AddOverstep(Make({.type = 1, .degree = 3, .group = 1, .restricts = true, .amount = 2}));
    km.AddOverstep(Make({.type = 1, .degree = 3, .group = 1, .restricts = true, .excluded = true, .amount = 5}));
    const std::array<uint32_t, 1> types{1};
    EXPECT_EQ(km.SumPoints(1, 3), 2);
    EXPECT_EQ(km.SumPointsByTypes(VOverstepTypeSet(types), 3), 2);
    EXPECT_EQ(km.GetCategoryPoints(1), 2);
    EXPECT_EQ(km.SumCategoryPoints(1, 3), 2);
    EXPECT_EQ(km.CountCategoryDegree(1, 3), 2u);
    EXPECT_EQ(km.CountRestrictions(1), 2u);
    EXPECT_TRUE(km.HasOverstepsOfKind(1));
    EXPECT_EQ(km.CountAllRestrictions(), 2u);
    // Restricting a category ignores an excluded deviation.
    EXPECT_EQ(km.CountCategoryRestrictions(1, 0), 1u);
    // The lowered first speed is 60 from the included restricting deviation. Category 2 has no
    // deviation, so its speed stays unset.
    EXPECT_EQ(km.GetAllRestrictedSpeeds().GetSpeed(0).GetValue(), 60);
    EXPECT_EQ(km.GetCategoryRestrictedSpeeds(2).GetSpeed(0).IsSet(), false);
}

// ------------------------------------------------------------ score and mark

TEST_F(KmData, MarkOfInstruction436ByTotalAndSpeed)
{
    struct Case {
        int lineClass;
        int total;
        int mark;
    };
    // The total is (total - 1) from a type-1 penalty plus 1 from a type-56 curve penalty, and
    // GetScore leaves out that curve point. Line class 0: 5 → 5, 6 → 4, 25 → 4, 26 → 3, 101 → 2.
    // Line class 7 moves the limits: 10 → 5, 11 → 4, 200 → 3.
    for (const Case c : {Case{0, 5, 5}, Case{0, 6, 4}, Case{0, 25, 4}, Case{0, 26, 3}, Case{0, 101, 2},
                         Case{7, 10, 5}, Case{7, 11, 4}, Case{7, 200, 3}}) {
        // The line class is set before each case builds its own kilometre.
        situation.Set(&VTrackSituation::GetLineClass, c.lineClass);
        VMVKmData km(2, 1000, situation, 2);
        km.AddOverstep(Make({.type = 1, .penalty = c.total - 1}));
        km.AddOverstep(Make({.type = 56, .penalty = 1}));
        EXPECT_EQ(km.GetTotalScore(), c.total);
        EXPECT_EQ(km.GetMark(), c.mark) << c.lineClass << " " << c.total;
        EXPECT_EQ(km.GetScore(), c.total - 1);
        EXPECT_EQ(km.GetCurveScore436(), 1);
    }
}

TEST_F(KmData, FastAboveSixtyOnlyWithASetSpeed)
{
    // Unset speeds and 60/60 are both not fast; only a set first speed above 60 is, as 61/60
    // shows.
    for (const VSpeeds& speeds : {VSpeeds(), VSpeeds(60, 60)}) {
        situation.Set(&VTrackSituation::GetMaxSpeeds, speeds);
        EXPECT_FALSE(VMVKmData(2, 1000, situation, 2).IsFast()) << speeds.ToString();
    }
    situation.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(61, 60));
    EXPECT_TRUE(VMVKmData(2, 1000, situation, 2).IsFast());
}

TEST_F(KmData, RailGapBonusOnceAndRestrictingWearMarksTwo)
{
    VMVKmData km(2, 1000, situation, 2);
    // A restricting rail gap earns 50, and a second, plain gap adds nothing. Two plain gaps alone
    // earn 20 and leave the main score at 0.
    km.AddOverstep(Make({.type = 21, .group = 2, .restricts = true}));
    EXPECT_EQ(km.GetExtraScore(), 50);
    km.AddOverstep(Make({.type = 22, .group = 2}));
    EXPECT_EQ(km.GetExtraScore(), 50);

    VMVKmData plainGaps(2, 1000, situation, 2);
    plainGaps.AddOverstep(Make({.type = 21, .group = 2}));
    plainGaps.AddOverstep(Make({.type = 22, .group = 2}));
    EXPECT_EQ(plainGaps.GetExtraScore(), 20);
    EXPECT_EQ(plainGaps.GetMainScore(), 0);

    VMVKmData wear(2, 1000, situation, 2);
    // A restricting wear deviation adds no points, yet its mark is 2.
    wear.AddOverstep(Make({.type = 4, .group = 2, .restricts = true}));
    EXPECT_EQ(wear.GetTotalScore(), 0);
    EXPECT_EQ(wear.GetMark436(), 2);
}

// Each bonus of the score is earned by one kind of deviation and only by
// it, once however many earn it; an excluded deviation earns none.
TEST_F(KmData, ScoreBonusesEachByItsOwnDeviation)
{
    using overstep_type_words::F1;
    using overstep_type_words::F2;
    // Each case adds its deviation twice, so a bonus earned only once shows it is not repeated. F1
    // and F2 are flag words combined with the type codes.
    enum Score { Main, Curve, Extra };
    struct Case {
        const char* name;
        Dev dev;
        const wchar_t* comment;
        Score score;
        int bonus;
    };
    const Case cases[] = {
        {"multiple pits of degree 2", {.type = F2 | 5, .degree = 2}, nullptr, Main, 50},
        {"multiple pits on both flags", {.type = F1 | F2 | 6, .degree = 2}, nullptr, Main, 50},
        {"multiple pits of degree 1", {.type = F2 | 5, .degree = 1}, nullptr, Main, 0},
        {"multiple pits of degree 3", {.type = F2 | 5, .degree = 3}, nullptr, Main, 0},
        {"multiple pits restricting speed", {.type = F2 | 5, .degree = 2, .restricts = true}, nullptr, Main, 0},
        {"a single pit of degree 2", {.type = F1 | 5, .degree = 2}, nullptr, Main, 0},
        {"profile irregularity marked П", {.type = 90, .group = 2}, L"П", Extra, 50},
        {"profile irregularity marked otherwise", {.type = 90, .group = 2}, L"ПП", Extra, 0},
        {"profile irregularity unmarked", {.type = 90, .group = 2}, nullptr, Extra, 0},
        {"rail gap restricting speed", {.type = 21, .group = 2, .restricts = true}, nullptr, Extra, 50},
        {"other rail gap restricting speed", {.type = 22, .group = 2, .restricts = true}, nullptr, Extra, 50},
        {"rail gap", {.type = 21, .group = 2}, nullptr, Extra, 20},
        {"other rail gap", {.type = 22, .group = 2}, nullptr, Extra, 20},
        {"horizontal acceleration", {.type = 20100, .group = 2}, nullptr, Extra, 50},
        {"vertical acceleration", {.type = 20101, .group = 2}, nullptr, Extra, 0},
        {"unbalanced acceleration", {.type = 10083, .group = 2}, nullptr, Curve, 50},
        {"another curve deviation", {.type = 56, .group = 2}, nullptr, Curve, 0},
        {"excluded acceleration", {.type = 20100, .group = 2, .excluded = true}, nullptr, Extra, 0},
    };
    // Picks the score a case's bonus belongs to.
    auto score = [](const VMVKmData& km, Score s) {
        return s == Main ? km.GetMainScore() : (s == Curve ? km.GetCurveScore() : km.GetExtraScore());
    };
    for (const Case& c : cases) {
        VMVKmData km(2, 1000, situation, 2);
        for (int twice = 0; twice < 2; ++twice) {
            auto o = Make(c.dev);
            if (c.comment)
                o->AddComment(c.comment);
            km.AddOverstep(o);
        }
        EXPECT_EQ(score(km, c.score), c.bonus) << c.name;
    }
    // Every bonus of a score together.
    VMVKmData all(2, 1000, situation, 2);
    for (const Case& c : cases) {
        if (c.bonus == 0)
            continue;
        auto o = Make(c.dev);
        if (c.comment)
            o->AddComment(c.comment);
        all.AddOverstep(o);
    }
    // The bonuses add per kind, not per deviation. Main: 50 once, for the degree-2 multiple pits.
    // Extra: 50 for "П" + 50 for the gaps (the restricting 50 replaces the plain 20) + 50 for the
    // horizontal acceleration = 150. Curve: 50 for the unbalanced acceleration.
    EXPECT_EQ(all.GetMainScore(), 50);
    EXPECT_EQ(all.GetExtraScore(), 150);
    EXPECT_EQ(all.GetCurveScore(), 50);
}

TEST_F(KmData, NoEstablishedSpeedsIsNotAssessed)
{
    VMVKmData km(2, 1000, situation, 2);
    km.AddOverstep(Make({.type = 1, .penalty = 40}));
    // A type-10080 record in front marks the kilometre as having no established speeds. It then
    // scores 0, marks 0 and shows "-", though a penalty of 40 is present.
    km.PushFrontOverstep(Make({.type = 10080, .degree = 0, .group = 3}));
    EXPECT_EQ(km.GetScore(), 0);
    EXPECT_EQ(km.GetMark(), 0);
    EXPECT_EQ(km.GetMarkText(), L"-");
}

// Under the other instructions the kilometre assesses its deviations in
// queue order: the excluded one restricts nothing.
TEST_F(KmData, OtherInstructionsCountTheirDeviations)
{
    // Instruction 1 starts an empty kilometre at 10, mark 5. A degree-3 pit raises it to 150, mark
    // 3. An excluded restricting deviation leaves it there, while the included one raises it to
    // 500, mark 2.
    VMVKmData km(2, 1000, situation, 1);
    EXPECT_EQ(km.GetScore(), 10);
    EXPECT_EQ(km.GetMark(), 5);
    km.AddOverstep(Make({.type = 5, .degree = 3, .penalty = 10}));
    EXPECT_EQ(km.GetScore(), 150);
    EXPECT_EQ(km.GetMark(), 3);
    EXPECT_EQ(km.GetMarkText(), L"Уд.");
    km.AddOverstep(Make({.type = 1, .degree = 4, .penalty = 40, .restricts = true, .excluded = true}));
    EXPECT_EQ(km.GetScore(), 150);
    km.AddOverstep(Make({.type = 1, .degree = 4, .penalty = 40, .restricts = true}));
    EXPECT_EQ(km.GetScore(), 500);
    EXPECT_EQ(km.GetMark(), 2);
    // The group rule still holds for the main score.
    EXPECT_EQ(km.GetMainScore(), 50);
}

TEST(KmMarkThreshold, TableOfInstructions)
{
    // Called as (instruction, mark, flag). For instruction 2 the flag picks 100 or 200 as the
    // mark-3 limit; instruction 0 answers 0.
    EXPECT_EQ(GetMarkThreshold(1, 3, true), 499);
    EXPECT_EQ(GetMarkThreshold(3, 4, false), 149);
    EXPECT_EQ(GetMarkThreshold(3, 5, false), 39);
    EXPECT_EQ(GetMarkThreshold(2, 3, true), 100);
    EXPECT_EQ(GetMarkThreshold(2, 3, false), 200);
    EXPECT_EQ(GetMarkThreshold(2, 4, false), 40);
    EXPECT_EQ(GetMarkThreshold(2, 5, true), 5);
    EXPECT_EQ(GetMarkThreshold(0, 5, true), 0);
    EXPECT_EQ(GetMarkWord(5), L"Отл.");
    EXPECT_EQ(GetMarkWord(2), L"Неуд.");
    // A mark with no word answers "-".
    EXPECT_EQ(GetMarkWord(7), L"-");
}

// ------------------------------------------------------------------- texts

namespace {

}  // namespace

TEST_F(KmData, CorruptKilometreTexts)
{
    VMVKmData km(2, 1000, situation, 2, Options(L"ЦДИ-436/р"));
    km.AddOverstep(Make({.type = 1, .penalty = 40, .restricts = true}));
    km.PushFrontOverstep(Make({.type = 10035, .degree = 0, .group = 3}));
    // Once the kilometre is corrupt the description names only the failure, and both score texts
    // say the assessment stopped.
    EXPECT_EQ(km.GetDescription(MainPenaltyTypes), L"отказ ГРК ");
    EXPECT_EQ(km.GetScoreText(1, situation), L"Оценка км прекращена ");
    EXPECT_EQ(km.GetScoreText(2, situation), L"Оценка км прекращена ");
}

TEST_F(KmData, PicketHeadingOnlyOverRestrictingDeviations)
{
    VMVKmData km(2, 1000, situation, 2, Options(L"ЦДИ-436/р"));
    auto acceleration = Make({.type = 20100, .coord = 1050, .group = 2});
    auto restricting = Make({.type = 21, .coord = 1150, .group = 2, .restricts = true});
    km.AddOverstep(acceleration);
    km.AddOverstep(restricting);
    // The acceleration at 1050 lies in picket 1 and gets no heading. The restricting gap at 1150
    // in picket 2 is preceded by "пк2 V=" and its restriction text, and ends with its value and
    // length 12/5.
    const std::wstring expected = acceleration->GetNameText() + L" " + acceleration->GetValueText() + L"  " +
                                  L"пк2 V=" + restricting->GetRestrictionText() + L" " +
                                  restricting->GetNameText() + L" 12/5  ";
    EXPECT_EQ(km.GetDescription(ExtraPenaltyTypes), expected);
}

TEST_F(KmData, RestrictingDeviationWithoutValueOrLength)
{
    VMVKmData km(2, 1000, situation, 2);
    VOverstepData data;
    data.begin = data.end = data.coord = 1020;
    data.type = 1;
    data.degree = 4;
    data.prkSpeeds = VSpeeds(120, 80);
    data.restrictedSpeeds = VSpeeds(25, 25);
    // No value or length is set, so none is printed: the name, two spaces, then the comment "м".
    auto o = std::make_shared<VOverstepAnalysis>(data, 1, 1, 100);
    o->AddComment(L"м");
    km.AddOverstep(o);
    EXPECT_EQ(km.GetDescription(MainPenaltyTypes),
              L"пк1 V=" + o->GetRestrictionText() + L" " + o->GetNameText() + L"  м ");
}

TEST_F(KmData, SumNotedAboveTheThresholdOfMarkThree)
{
    VMVKmData km(2, 1000, situation, 2);
    // A penalty of 101 lies above the mark-3 limit, so the description notes only the sum.
    km.AddOverstep(Make({.type = 1, .coord = 1500, .penalty = 101}));
    EXPECT_EQ(km.GetDescription(MainPenaltyTypes), L"сумм. ");
}

TEST_F(KmData, RestrictionCountsOfInstruction436)
{
    VMVKmData km(2, 1000, situation, 2, Options(L"ЦДИ-436/р"));
    km.AddOverstep(Make({.type = 1, .restricts = true}));
    // A slow kilometre shows one restricting deviation as "1/0".
    EXPECT_EQ(km.GetRestrictionCountText(1), L"1/0");

    // With four set speeds, the first above 140, the text gains the leading groups checked by its
    // prefix; the count "1" still ends it as "/1/0/0/0".
    situation.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(200, 90, 90, 250));
    VMVKmData fast(2, 1000, situation, 2, Options(L"ЦДИ-436/р"));
    fast.AddOverstep(Make({.type = 1, .restricts = true}));
    const std::wstring text = fast.GetRestrictionCountText(1);
    EXPECT_EQ(text.substr(0, 7), L"сапс0/с");
    EXPECT_EQ(text.substr(text.size() - 8), L"/1/0/0/0");

    VMVKmData other(2, 1000, situation, 1);
    other.AddOverstep(Make({.type = 1, .restricts = true}));
    // Under instruction 1 the count text is a single number, and it counts the excluded deviation
    // too.
    other.AddOverstep(Make({.type = 1, .restricts = true, .excluded = true}));
    EXPECT_EQ(other.GetRestrictionCountText(1), L"2");
}

TEST_F(KmData, ScoreTextOfInstruction436)
{
    VMVKmData km(2, 1000, situation, 2, Options(L"ЦДИ-436/р"));
    km.AddOverstep(Make({.type = 1, .degree = 2, .penalty = 3}));
    km.AddOverstep(Make({.type = 56, .degree = 3, .penalty = 4}));
    km.AddOverstep(Make({.type = 4, .degree = 2, .penalty = 5, .group = 2}));
    km.AddFrame(Frame(1000, -42));
    const std::wstring none = VSpeeds().ToShortString();
    // The total 12 is main 3 + curve 4 + extra 5. Degree counts: the type-1 degree 2 and the
    // type-56 degree 3; the group-2 type-4 deviation adds to neither. The frame's speed -42 is
    // printed as 42.
    EXPECT_EQ(km.GetScoreText(1, situation),
              L"Балл: 12 (Осн: 3 Крив: 4 Доп: 5)Кол.ст. - 1:0; 2:1; 3:1; 4:0; Кол.огр. 0/0Огр. " + none + L"Скор.42");
    EXPECT_EQ(km.GetScoreText(2, situation), L"Балл - 5 Кол.огр. 0/0Огр. " + none + L"Скор.42");
}

TEST_F(KmData, ScoreTextOfInstruction617WithoutScoreLogsAndGoesOn)
{
    // A kilometre whose instruction code is none scores 0.
    VMVKmData km(2, 1000, situation, 0, Options(L"ЦП-617"));
    km.AddFrame(Frame(1000, 40));
    // Captures the debug lines written while it lives, so the log check sees only this call.
    const testing_support::LogCapture log(VLOG_DEBUG);
    const std::wstring none = VSpeeds().ToCompactString();
    EXPECT_EQ(km.GetScoreText(1, situation), L"Кол.ст. - 2:0; 3:0; 4:0; Кол.огр. 0Огр. " + none + L"Скор.40 [паспорт]");
    EXPECT_EQ(log.Texts(), (std::vector<std::wstring>{L"2км: оценка километра не была произведена"}));

    // An exclusion object over [900, 1100] with code 3 brings back "Балл: 10" and ends the text
    // with "[факт]".
    situation.objects.push_back({testing_support::FakeObjectKind::Exclusion, VInterval(900, 1100, true, true)});
    VMVKmData assessed(2, 1000, situation, 3, Options(L"ЦП-617"));
    assessed.AddFrame(Frame(1000, 40));
    EXPECT_EQ(assessed.GetScoreText(1, situation),
              L"Балл: 10 Кол.ст. - 2:0; 3:0; 4:0; Кол.огр. 0Огр. " + none + L"Скор.40 [факт]");
}

TEST_F(KmData, SpeedsText)
{
    situation.Set(&VTrackSituation::GetWayClass, 2);
    situation.Set(&VTrackSituation::GetTempSpeedsInRange, VSpeeds(60, VSpeed()));
    VMVKmData km(2, 1000, situation, 1);
    // Way class 2 and the temporary speeds appear beside the established speeds.
    EXPECT_EQ(km.GetSpeedsText(situation), L"Направление(12345) Путь:1 класс: 2 Участок Уст: " +
                                               VSpeeds(120, 80).ToCompactString() + L" Врем: " +
                                               VSpeeds(60, VSpeed()).ToCompactString());
    // With repair-project speeds the text shows the project name and date instead: 31 days after
    // the epoch, 01.02.1970, then the planned speeds.
    situation.Set(&VTrackSituation::HasRepairProjectSpeeds, true);
    situation.Set(&VTrackSituation::GetRepairProjectName, L"Капремонт");
    situation.Set(&VTrackSituation::GetRepairProjectDate, VTime(static_cast<time64_t>(86400 * 31)));
    EXPECT_EQ(km.GetSpeedsText(situation),
              L"Направление(12345) Путь:1 Ремонт: Капремонт 01.02.1970 Планир: " +
                  VSpeeds(120, 80).ToCompactString());
}

TEST_F(KmData, LoweredSpeedsTexts)
{
    VMVKmData km(2, 1000, situation, 2, Options(L"ЦДИ-436/р"));
    km.AddOverstep(Make({.type = 1, .restricts = true}));
    VSpeeds lowered;
    // Only the first speed is lowered, to 60; the rest stay unset.
    lowered.SetSpeed(0, 60);
    EXPECT_EQ(km.GetCategoryRestrictionText(1), lowered.ToShortString());
    EXPECT_EQ(km.GetAllRestrictionText(), lowered.ToShortString());
    // Category 2 has no restriction, so it shows an empty speeds set.
    EXPECT_EQ(km.GetCategoryRestrictionText(2), VSpeeds().ToShortString());
}

// Km 2 [1000, 2000]: a frame of km 1 and one of km 3 around 30 own frames
// every 10 m from 1000 m; the first `corrupt` own frames and both
// neighbours have a corrupt geometry. One deviation of each group 1, 2, 3
// and 7.
VMVKmData ClosingKm(const FakeTrackSituation& situation, int corrupt)
{
    VMVKmData km(2, 1000, situation, 2);
    // Neighbours at 990 and 2000 are corrupt but fall under division indices 1 and 3, so they
    // never count toward the kilometre's own corrupt share.
    auto neighbour = [](double x) {
        auto f = Frame(x);
        f->corrupt = 1;
        return f;
    };
    km.AddFrame(neighbour(990));
    for (int i = 0; i < 30; ++i) {
        auto f = Frame(1000 + 10 * i);
        f->corrupt = i < corrupt ? 1 : 0;
        km.AddFrame(f);
    }
    km.AddFrame(neighbour(2000));
    // One deviation per group: coords 1501, 1502, 1503 and 1507 keep their order after any
    // prepended record.
    for (int group : {1, 2, 3, 7})
        km.AddOverstep(Make({.coord = 1500.0 + group, .group = group}));
    return km;
}

TEST_F(KmData, CloseFailsAKilometreWithMoreThanAThirdOfCorruptOwnFrames)
{
    // The failure record takes its time from this ride time.
    situation.Set(&VTrackSituation::GetRideTime, 1700000000);
    // 30 own frames of which 10 corrupt: 30 / 10 is not below 3.
    VMVKmData sound = ClosingKm(situation, 10);
    sound.Close(situation);
    ASSERT_EQ(sound.GetOverstepCount(), 4u);
    EXPECT_FALSE(sound.IsCorrupt());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(sound.GetOverstep(i)->IsExcluded()) << i;

    VMVKmData failed = ClosingKm(situation, 11);
    failed.Close(situation);
    ASSERT_EQ(failed.GetOverstepCount(), 5u);
    EXPECT_TRUE(failed.IsCorrupt());
    const VBasicOverstep& record = *failed.GetOverstep(0);
    EXPECT_EQ(record.GetType(), 10035u);
    EXPECT_EQ(record.GetKind(), VOverstepKind::VKmCorruptOverstep);
    EXPECT_EQ(record.GetData().begin, 1000);
    EXPECT_EQ(record.GetData().end, 2000);
    // The record spans the whole kilometre, 1000 to 2000. Its exact coordinate is the last metre,
    // 1999, which is metre 999 of kilometre 2.
    EXPECT_EQ(record.GetExactCoord(), 1999);
    EXPECT_EQ(record.GetWayCoord(), VWayCoord(2, 999.0f));
    EXPECT_EQ(record.GetLength(), 1000);
    EXPECT_EQ(record.GetTime(), 1700000000);
    EXPECT_EQ(record.GetDegree(), 0);
    EXPECT_EQ(record.GetMoveDirection(), 1);
    EXPECT_EQ(record.GetCarOrientation(), -1);
    EXPECT_FALSE(record.IsExcluded());
    // Geometry, additional parameters and group 7 leave the assessment; the
    // service deviation stays.
    const bool excluded[] = {true, true, false, true};
    for (size_t i = 0; i < 4; ++i) {
        const VBasicOverstep& o = *failed.GetOverstep(i + 1);
        EXPECT_EQ(o.IsExcluded(), excluded[i]) << i;
        if (excluded[i]) {
            EXPECT_EQ(o.GetExclusionReason(), L"Км исключен из оценки");
        }
    }

    // Speeds from a repair project: the kilometre fails, nothing is excluded.
    situation.Set(&VTrackSituation::HasRepairProjectSpeeds, true);
    // The same 11 corrupt frames with repair-project speeds: the kilometre still fails, but every
    // deviation stays assessed.
    VMVKmData repair = ClosingKm(situation, 11);
    repair.Close(situation);
    EXPECT_TRUE(repair.IsCorrupt());
    for (size_t i = 1; i < repair.GetOverstepCount(); ++i)
        EXPECT_FALSE(repair.GetOverstep(i)->IsExcluded()) << i;
}

TEST_F(KmData, CloseExcludesDeviationsOnOwnSideTrackFrames)
{
    VMVKmData km(2, 1000, situation, 2);
    // A side-track frame of kilometre 1; only the kilometre's own frames form runs.
    km.AddFrame(Frame(995, 50, true));  // km 1: not the kilometre's own
    for (double x = 1000; x <= 1100; x += 10)
        km.AddFrame(Frame(x, 50, x == 1040 || x == 1050));
    auto span = [](double a, double b) {
        VOverstepData data;
        data.begin = a;
        data.end = b;
        data.coord = (a + b) / 2;
        data.type = 1;
        return std::make_shared<VOverstepAnalysis>(data, 1, 1, 0);
    };
    // Its begin lies above its end. Rounded, it covers [1030, 1050] and so holds both side-track
    // frames, 1040 and 1050.
    km.AddOverstep(span(1049.6, 1030));  // rounded [1030, 1050]: holds both
    km.AddOverstep(span(1051, 1070));    // after the run
    km.AddOverstep(span(990, 999));      // only the neighbour's side-track frame
    km.Close(situation);
    ASSERT_EQ(km.GetOverstepCount(), 3u);
    EXPECT_TRUE(km.GetOverstep(0)->IsExcluded());
    EXPECT_EQ(km.GetOverstep(0)->GetExclusionReason(), L"Съезд на боковой путь");
    EXPECT_FALSE(km.GetOverstep(1)->IsExcluded());
    EXPECT_FALSE(km.GetOverstep(2)->IsExcluded());
}

// Two side-track runs: a deviation between them, or just beside one, stays.
TEST_F(KmData, CloseExcludesOnlyTheDeviationsOverASideTrackRun)
{
    VMVKmData km(2, 1000, situation, 2);
    // Frames run downward every 5 m, with side-track frames at 1020, 1025 and 1080. Only a
    // deviation span that holds one of them is excluded, whatever the frame order.
    for (double x = 1100; x >= 1000; x -= 5)
        km.AddFrame(Frame(x, 50, (x >= 1020 && x <= 1025) || x == 1080));
    const struct {
        double a, b;
        bool excluded;
    } cases[] = {{1030, 1070, false}, {1075, 1085, true}, {1010, 1019, false}, {1025, 1025, true},
                 {1026, 1079, false}, {1000, 1100, true}, {1081, 1095, false}};
    for (const auto& c : cases) {
        VOverstepData data;
        data.begin = c.a;
        data.end = c.b;
        data.coord = (c.a + c.b) / 2;
        data.type = 1;
        km.AddOverstep(std::make_shared<VOverstepAnalysis>(data, 1, 1, 0));
    }
    km.Close(situation);
    ASSERT_EQ(km.GetOverstepCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(km.GetOverstep(i)->IsExcluded(), cases[i].excluded) << cases[i].a << " " << cases[i].b;
}

TEST_F(KmData, CloseMarksAKilometreWithoutPassengerOrFreightSpeeds)
{
    // No established speeds and all 30 own frames corrupt: both failure records go in front, 10035
    // before 10080. That gives 4 + 2 = 6.
    situation.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds());
    VMVKmData failed = ClosingKm(situation, 30);
    failed.Close(situation);
    ASSERT_EQ(failed.GetOverstepCount(), 6u);
    EXPECT_EQ(failed.GetOverstep(0)->GetType(), 10035u);
    EXPECT_EQ(failed.GetOverstep(1)->GetType(), 10080u);
    EXPECT_EQ(failed.GetOverstep(1)->GetKind(), VOverstepKind::VKmNoSpeedsOverstep);
    EXPECT_EQ(failed.GetOverstep(1)->GetExactCoord(), 1999);
    EXPECT_TRUE(failed.HasNoSpeeds());

    // A kilometre of 8 m: the no-speeds record at its middle, and alone.
    VAprinfoKmRecord shortKm;
    shortKm.km = 4;
    shortKm.base = 3000;
    shortKm.end = 3008;
    situation.kms[4] = shortKm;
    // This 8 m kilometre [3000, 3008] has no frames, so no corruption record. The no-speeds record
    // sits at the middle, 3004, which is metre 4 of kilometre 4.
    VMVKmData km(4, 3000, situation, 2);
    km.Close(situation);
    ASSERT_EQ(km.GetOverstepCount(), 1u);
    EXPECT_EQ(km.GetOverstep(0)->GetType(), 10080u);
    EXPECT_EQ(km.GetOverstep(0)->GetExactCoord(), 3004);
    EXPECT_EQ(km.GetOverstep(0)->GetWayCoord(), VWayCoord(4, 4.0f));
}

TEST_F(KmData, DeviationCopiesTheSituationsTextAndPlaceFacts)
{
    using testing_support::FakeObjectKind;
    auto closed = [](double a, double b) { return VInterval(a, b, true, true); };
    // The bridge overlaps the span [1100, 1108]. The point object at 1104 lies inside it. The
    // interval object starts 22 m past the span's end, beyond the 10 m reach.
    situation.objects.push_back({FakeObjectKind::BridgeOrTunnel, closed(1090, 1120)});
    situation.objects.push_back({FakeObjectKind::PointObject, closed(1104, 1104)});
    situation.objects.push_back({FakeObjectKind::IntervalObject, closed(1130, 1140)});  // beyond 10 m
    // The described object over the whole kilometre carries the object kind 7 that the deviation
    // reports.
    situation.objects.push_back({FakeObjectKind::Described, closed(1000, 1200), 0, false, 7});
    situation.Set(&VTrackSituation::IsPrjCurve, true, 1000);
    VBasicOverstep o(testing_support::OverstepSpan(1100, 1108));
    o.SetSituation(situation);
    EXPECT_EQ(o.GetSituationText(), L"ВПС");
    EXPECT_TRUE(o.IsOnBridgeOrTunnel());
    EXPECT_TRUE(o.HasPointObjectNear());
    EXPECT_FALSE(o.HasIntervalObjectNear());
    EXPECT_EQ(o.GetObjectKind(), 7);
    EXPECT_TRUE(o.IsPrjCurve());
    // Section codes 9 to 12 are the classes 1 to 4.
    const std::pair<int32_t, int32_t> classes[] = {{0, 0}, {8, 0}, {9, 1}, {10, 2}, {11, 3}, {12, 4}, {13, 0}};
    situation.objects.push_back({FakeObjectKind::Section, closed(1000, 1200)});
    // Each code is written onto the same section object before a fresh deviation reads it. Codes
    // outside 9–12 give class 0.
    for (auto [code, sectionClass] : classes) {
        situation.objects.back().code = code;
        VBasicOverstep p(testing_support::OverstepSpan(1100, 1108));
        p.SetSituation(situation);
        EXPECT_EQ(p.GetSectionCode(), code);
        EXPECT_EQ(p.GetSectionClass(), sectionClass) << code;
    }
}

TEST_F(KmData, DeviationCopiesTheSituationAtItsCoordinate)
{
    situation.Set(&VTrackSituation::GetCurveLevel, 85);
    situation.Set(&VTrackSituation::GetWayClass, 3);
    situation.Set(&VTrackSituation::GetCurveRadius, 650, 1000);
    // The switch starts at 1108, the span's end, so touching at one point counts as on the switch.
    situation.objects.push_back(testing_support::FakeSwitch(VInterval(1108, 1120, true, true), 1));
    VBasicOverstep o(testing_support::OverstepSpan(1100, 1108));
    // SetSituation answers 2, the division index at the deviation's coordinate. It also copies the
    // road, direction, way and passport facts.
    EXPECT_EQ(o.SetSituation(situation), 2);
    EXPECT_EQ(o.GetKmDivisionIndex(), 2);
    EXPECT_EQ(o.GetRoadName(), L"Дорога");
    EXPECT_EQ(o.GetRoadCodeText(), L"17");
    EXPECT_EQ(o.GetDirCode(), L"12345");
    EXPECT_EQ(o.GetWayName(), L"1");
    EXPECT_EQ(o.GetPchText(), L"ПЧ-1");
    EXPECT_EQ(o.GetPassportRadius(), 650);
    EXPECT_EQ(o.GetPassportLevel(), 85);
    EXPECT_TRUE(o.IsOnSwitch());
    EXPECT_EQ(o.GetWayClass(), 3);
    EXPECT_EQ(o.GetMoveDirection(), 1);
    EXPECT_EQ(o.GetCarOrientation(), -1);

    // This span ends at 1100, before the switch, so it is off it.
    VBasicOverstep off(testing_support::OverstepSpan(1090, 1100));
    off.SetSituation(situation);
    EXPECT_FALSE(off.IsOnSwitch());
}

}  // namespace kmdata_test
