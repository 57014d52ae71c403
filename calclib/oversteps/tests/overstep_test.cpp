/*
 * Pins down the behaviour of a single deviation record and of VOverstepAnalysis, its wrapper that
 * either stores or forwards answers. The positions are stored exactly but reported as whole
 * metres. Comments are deduplicated, and the comment lookups are regex searches that must match a
 * whole comment. Speed restriction is judged by comparing restricted speeds against the permitted
 * and temporary speeds. The record also computes distances, nearness and display levels from its
 * ends and its degree. Exclusion and closeness to a limit change both the flags and the comment
 * text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "baselib/encoding.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/oversteps/testing/overstepdata.h"
#include "calclib/oversteps/testing/storeddeviations.h"

namespace overstep_test {

using overstep_type_words::F1;
using testing_support::OverstepSpan;

namespace {

// Only the comments are filled, in the order given; every other field keeps its default.
VOverstepData WithComments(std::initializer_list<const wchar_t*> comments)
{
    VOverstepData data;
    for (const wchar_t* c : comments)
        data.comments.push_back(c);
    return data;
}

}  // namespace

// A default record has its amount at 1 even though its penalty is 0. Its way class is reported as
// "0" rather than empty.
TEST(Overstep, FreshRecordIsEmpty)
{
    const VBasicOverstep o;
    EXPECT_EQ(o.GetBegin(), 0);
    EXPECT_EQ(o.GetCoord(), 0);
    EXPECT_EQ(o.GetType(), 0u);
    EXPECT_EQ(o.GetDegree(), 0);
    EXPECT_FALSE(o.IsExcluded());
    EXPECT_FALSE(o.IsCloseToUpper() || o.IsCloseToUnsafe() || o.IsOnSwitch());
    EXPECT_TRUE(o.GetPrkSpeeds().empty() && o.GetTempSpeeds().empty() && o.GetRestrictedSpeeds().empty());
    EXPECT_EQ(o.GetCommentText(), L"");
    EXPECT_EQ(o.GetPrefixText(), L"");
    EXPECT_EQ(o.GetMeanValue(), 0);
    EXPECT_EQ(o.GetAmount(), 1);
    EXPECT_EQ(o.GetPenalty(), 0);
    EXPECT_EQ(o.GetSpareText(), L"");
    EXPECT_EQ(o.GetWayClassText(), L"0");
}

// Whole metres are floor(x + 0.5): halves go up, also below zero.
TEST(Overstep, RoundedCoordinatesAndRange)
{
    // -2.5 gives -2 because floor(-2.0) is -2. The value 1e9 + 0.49 checks that the rounding stays
    // exact at large coordinates. GetExactCoord still returns the unrounded value.
    const struct {
        double x;
        double rounded;
    } cases[] = {{100.5, 101}, {99.4, 99}, {2.5, 3}, {-2.5, -2}, {-0.5, 0}, {-2.6, -3}, {1e9 + 0.49, 1e9}};
    for (const auto& c : cases) {
        // The span has zero length, so begin, end and coordinate should all round the same way.
        VOverstepData data = OverstepSpan(c.x, c.x);
        data.coord = c.x;
        const VBasicOverstep o(data);
        EXPECT_EQ(o.GetBegin(), c.rounded) << c.x;
        EXPECT_EQ(o.GetEnd(), c.rounded) << c.x;
        EXPECT_EQ(o.GetCoord(), c.rounded) << c.x;
        EXPECT_EQ(o.GetExactCoord(), c.x);
    }

    // Recorded against the coordinate or with it: the same closed range.
    for (auto data : {OverstepSpan(100.5, 99.4), OverstepSpan(99.4, 100.5)}) {
        const VBasicOverstep o(data);
        const VInterval r = o.GetRange();
        EXPECT_EQ(r.begin, 99);
        EXPECT_EQ(r.end, 101);
        EXPECT_TRUE(r.beginClosed && r.endClosed);
    }
    const VBasicOverstep backwards(OverstepSpan(100.5, 99.4));
    EXPECT_EQ(backwards.GetBegin(), 101);
    EXPECT_EQ(backwards.GetEnd(), 99);
}

TEST(Overstep, CommentsAndPrefixes)
{
    // An exact repeat of a comment is dropped, but a different case or a trailing space counts as
    // a new comment, which leaves 3. Prefixes are kept with their repeats and simply concatenated.
    VBasicOverstep o;
    o.AddComment(L"м");
    o.AddComment(L"м");
    o.AddComment(L"М");
    o.AddComment(L"м ");
    EXPECT_EQ(o.GetData().comments.size(), 3u);
    o.AddPrefix(L"3");
    o.AddPrefix(L"3");
    o.AddPrefix(L"x");
    EXPECT_EQ(o.GetPrefixText(), L"33x");
    EXPECT_EQ(o.GetPrefix(), L"33x");

    // Comments are joined with a space, with a tab, or with any given separator. A single comment
    // gets no separator and no comments give an empty text.
    const VBasicOverstep ab(WithComments({L"a", L"b"}));
    EXPECT_EQ(ab.GetCommentText(), L"a b");
    EXPECT_EQ(ab.GetCommentTextTabbed(), L"a\tb");
    EXPECT_EQ(ab.JoinComments(L", "), L"a, b");
    const VBasicOverstep one(WithComments({L"a"}));
    EXPECT_EQ(one.JoinComments(L", "), L"a");
    const VBasicOverstep none;
    EXPECT_EQ(none.GetCommentText(), L"");
    EXPECT_EQ(none.GetCommentTextTabbed(), L"");
}

// The detectors make, move and drop thousands of records a ride: a fresh
// or moved record's data must not go to the heap (a list of texts that
// allocates even when empty cost four allocations a move), and a vector of
// records grows by moving only when the move cannot throw.
TEST(Overstep, DataIsMadeAndMovedWithoutTheHeap)
{
    // These checks fail the build if making or moving the data could throw; a vector of records
    // would then copy instead of move as it grows.
    static_assert(std::is_nothrow_default_constructible_v<VOverstepData>);
    static_assert(std::is_nothrow_move_constructible_v<VOverstepData>);
    static_assert(std::is_nothrow_move_assignable_v<VOverstepData>);

    VOverstepData d;
    d.comments = {L"м", L"ис"};
    d.prefixes = {L"3"};
    // The moved-to data must still hold both text lists in their original order.
    const VOverstepData moved(std::move(d));
    EXPECT_EQ(moved.comments, (std::vector<std::wstring>{L"м", L"ис"}));
    EXPECT_EQ(moved.prefixes, (std::vector<std::wstring>{L"3"}));
}

// A pattern must match a whole comment; plain text must equal one.
TEST(Overstep, CommentSearch)
{
    // As a pattern, "и." matches the whole of "ис", but "и" and "с" match no whole comment. As
    // plain text, a value must equal a stored comment exactly.
    const VBasicOverstep o(WithComments({L"м", L"ис", L"из"}));
    const struct {
        const wchar_t* text;
        bool asPattern;
        bool found;
    } cases[] = {
        {L"и.", false, false}, {L"и.", true, true}, {L"и", true, false}, {L"и", false, false},
        {L"ис", false, true},  {L"ис", true, true}, {L"м|з", true, true}, {L"с", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(o.HasComment(c.text, c.asPattern), c.found) << WStringToUtf8(c.text) << " " << c.asPattern;

    // FindComment always treats its text as a pattern and returns the first matching comment in
    // stored order. That is why "из|м" yields "м", which was stored first. It returns empty when
    // nothing matches.
    EXPECT_EQ(o.FindComment(L"и."), L"ис");
    EXPECT_EQ(o.FindComment(L"из|м"), L"м");
    EXPECT_EQ(o.FindComment(L"и"), L"");

    // A malformed pattern throws even on a record with no comments, so the pattern is compiled
    // before any comment is compared. As plain text, the same "(" simply finds nothing.
    EXPECT_THROW(o.HasComment(L"(", true), std::regex_error);
    EXPECT_THROW(o.FindComment(L"[и"), std::regex_error);
    EXPECT_THROW(VBasicOverstep().FindComment(L"("), std::regex_error);
    EXPECT_FALSE(o.HasComment(L"(", false));
}

TEST(Overstep, TypeWordAndGroup)
{
    VOverstepData data;
    // With the F1 bit set, IsType and GetType compare only the low part 5, while GetFlags returns
    // the whole stored word.
    data.type = F1 | 5;
    const VBasicOverstep pit(data);
    EXPECT_TRUE(pit.IsType(5));
    EXPECT_FALSE(pit.IsType(F1 | 5));
    EXPECT_EQ(pit.GetType(), 5u);
    EXPECT_EQ(pit.GetFlags(), 0x01000005u);
    EXPECT_EQ(pit.GetGroup(), 1);

    // The group is fixed for each word listed, and a word of 0 gives group 0.
    const struct {
        uint32_t word;
        int group;
    } cases[] = {{10063, 0}, {4, 2}, {5, 1}, {94, 1}, {10083, 1}, {20101, 2}, {0, 0}, {F1 | 13, 1}};
    for (const auto& c : cases) {
        VOverstepData d;
        d.type = c.word;
        EXPECT_EQ(VBasicOverstep(d).GetGroup(), c.group) << c.word;
    }
}

TEST(Overstep, ExclusionKeepsItsReason)
{
    // Excluding again with the current reason keeps it. ClearExclusion resets both the flag and
    // the reason to empty.
    VBasicOverstep o;
    o.Exclude(L"Съезд на боковой путь");
    EXPECT_TRUE(o.IsExcluded());
    EXPECT_EQ(o.GetExclusionReason(), L"Съезд на боковой путь");
    o.Exclude(o.GetExclusionReason());
    EXPECT_EQ(o.GetExclusionReason(), L"Съезд на боковой путь");
    o.ClearExclusion();
    EXPECT_FALSE(o.IsExcluded());
    EXPECT_EQ(o.GetExclusionReason(), L"");
}

TEST(Overstep, SpeedRestrictionTests)
{
    // In the rows, a category counts as restricted only when its restricted speed is below a set
    // permitted speed and the record is not excluded. RestrictsSpeed still holds in the excluded
    // row and when no permitted speed is set. RestrictsTempSpeed holds when a restricted speed is
    // below the temporary one, for example 60 against 70, but not 60 against 50.
    const VSpeed x = VSpeed::NotSet;
    const struct {
        const char* name;
        VSpeeds prk, restricted, temp;
        bool excluded;
        bool restrictsPass, restrictsFreight, restricts, hasTemp, restrictsTemp;
    } cases[] = {
        {"none", VSpeeds(120, 80), VSpeeds(), VSpeeds(), false, false, false, false, false, false},
        {"pass lowered", VSpeeds(120, 80), VSpeeds(60, x), VSpeeds(), false, true, false, true, false, false},
        {"equal is no lowering", VSpeeds(120, 80), VSpeeds(120, 80), VSpeeds(), false, false, false, false, false,
         false},
        {"excluded still restricts", VSpeeds(120, 80), VSpeeds(60, 40), VSpeeds(), true, false, false, true, false,
         false},
        {"no permitted speed", VSpeeds(x, 80), VSpeeds(60, x), VSpeeds(), false, false, false, true, false, false},
        {"temporary above", VSpeeds(120, 80), VSpeeds(60, x), VSpeeds(70, x), false, true, false, true, true, true},
        {"temporary below", VSpeeds(120, 80), VSpeeds(60, x), VSpeeds(50, 50), false, true, false, true, true,
         false},
        {"temporary freight only", VSpeeds(120, 80), VSpeeds(x, 40), VSpeeds(x, 60), false, false, true, true,
         true, true},
        {"temporary without restriction", VSpeeds(120, 80), VSpeeds(), VSpeeds(70, x), false, false, false, false,
         true, false},
    };
    for (const auto& c : cases) {
        VOverstepData data;
        data.prkSpeeds = c.prk;
        data.restrictedSpeeds = c.restricted;
        data.tempSpeeds = c.temp;
        VBasicOverstep o(data);
        if (c.excluded)
            o.Exclude(L"r");
        EXPECT_EQ(o.RestrictsCategory(0), c.restrictsPass) << c.name;
        EXPECT_EQ(o.RestrictsCategory(1), c.restrictsFreight) << c.name;
        EXPECT_EQ(o.RestrictsSpeed(), c.restricts) << c.name;
        EXPECT_EQ(o.HasTempSpeeds(), c.hasTemp) << c.name;
        EXPECT_EQ(o.RestrictsTempSpeed(), c.restrictsTemp) << c.name;
    }

    // The setter replaces the restricted speeds that the getter then returns.
    VBasicOverstep o;
    o.SetRestrictedSpeeds(VSpeeds(40, 40));
    EXPECT_EQ(o.GetRestrictedSpeeds(), VSpeeds(40, 40));
}

TEST(Overstep, DistanceIsZeroForOverlappingRanges)
{
    // Distance is 0 when the rounded ranges touch or overlap. Otherwise it is the gap between the
    // rounded coordinates, so 210 against 105 gives 105. Intersects holds exactly when the
    // distance is 0, and the distance is the same in both directions.
    const struct {
        double b1, e1, b2, e2;
        double distance;
    } cases[] = {
        {100, 110, 110, 120, 0},      // touching ends
        {110, 100, 105, 106, 0},      // one inside a backwards one
        {100, 110, 110.5, 120, 10},   // 105 and 115.25 round to 105 and 115
        {200, 220, 100, 110, 105},
    };
    for (const auto& c : cases) {
        const VBasicOverstep a(OverstepSpan(c.b1, c.e1));
        const VBasicOverstep b(OverstepSpan(c.b2, c.e2));
        EXPECT_EQ(a.GetDistance(b), c.distance) << c.b1;
        EXPECT_EQ(b.GetDistance(a), c.distance) << c.b1;
        EXPECT_EQ(a.Intersects(b), c.distance == 0) << c.b1;
    }
}

TEST(OverstepAnalysis, AnswersTheStoredNumbers)
{
    // This constructor stores group, amount and penalty as given and answers them instead of
    // computing them. The value and comments come from the data.
    VOverstepData data = OverstepSpan(10, 20);
    data.type = 10063;
    data.value = 7.5;
    data.comments = {L"м"};
    const VOverstepAnalysis stored(data, 8, 12, 150);
    EXPECT_EQ(stored.GetGroup(), 8);
    EXPECT_EQ(stored.GetAmount(), 12);
    EXPECT_EQ(stored.GetPenalty(), 150);
    EXPECT_EQ(stored.GetValue(), 7.5);
    EXPECT_EQ(stored.GetCommentText(), L"м");

    // Wrapping keeps the members and what the deviation answers now.
    data.options = testing_support::InstructionOptions(L"ЦДИ-436/р");
    auto plain = std::make_shared<VBasicOverstep>(data);
    const VOverstepAnalysis wrapped(plain);
    EXPECT_EQ(wrapped.GetGroup(), 0);
    EXPECT_EQ(wrapped.GetAmount(), 1);
    EXPECT_EQ(wrapped.GetPenalty(), 0);
    EXPECT_EQ(wrapped.GetCoord(), 15);
    EXPECT_EQ(wrapped.GetType(), 10063u);
    VOverstepPtr asRecord = std::make_shared<VOverstepAnalysis>(data, 8, 12, 150);
    const VOverstepAnalysis again(asRecord);
    EXPECT_EQ(again.GetGroup(), 8);
    EXPECT_EQ(again.GetPenalty(), 150);

    EXPECT_THROW(VOverstepAnalysis{VOverstepPtr()}, std::runtime_error);
}

TEST(Overstep, DisplayLevel)
{
    // An excluded record shows level 0. Otherwise the level is 4 for degree 3 or more, for any
    // restricting record, or for degree 2 close to the upper limit, and 3 for everything else,
    // including degree 1 close to the upper limit.
    const struct {
        int64_t degree;
        bool restricts, closeToUpper, excluded;
        int level;
    } cases[] = {
        {0, false, false, false, 3}, {1, false, true, false, 3},  {2, false, false, false, 3},
        {2, false, true, false, 4},  {2, true, false, false, 4},  {3, false, false, false, 4},
        {4, false, false, false, 4}, {2, true, false, true, 0},   {4, false, false, true, 0},
        {1, true, false, false, 4},
    };
    for (const auto& c : cases) {
        VOverstepData data;
        data.degree = c.degree;
        data.closeToUpper = c.closeToUpper;
        data.prkSpeeds = VSpeeds(120, 80);
        if (c.restricts)
            data.restrictedSpeeds = VSpeeds(60, 60);
        VBasicOverstep o(data);
        if (c.excluded)
            o.Exclude(L"r");
        EXPECT_EQ(o.GetDisplayLevel(), c.level) << c.degree << c.restricts << c.closeToUpper << c.excluded;
    }
}

// Nearness uses the stored ends, not the rounded ones.
TEST(Overstep, NearnessByTheEnds)
{
    // The least and greatest end distances are taken over the unrounded ends, so 90 to 96.5
    // against 100 to 110 gives 3.5 and 20. IsNear holds at 4 m and fails at 5 m. IsSameAs holds at
    // a tolerance equal to the least distance and fails 0.1 below it.
    const VBasicOverstep a(OverstepSpan(100, 110));
    const struct {
        double begin, end;
        double least, greatest;
        bool near;
    } cases[] = {
        {110, 120, 0, 0, true},       {113, 120, 3, 20, true},    {115, 120, 5, 20, false},
        {114, 120, 4, 20, true},      {120, 113, 3, 20, true},    {90, 96.5, 3.5, 20, true},
        {110.5, 112, 0.5, 12, true},
    };
    for (const auto& c : cases) {
        const VBasicOverstep b(OverstepSpan(c.begin, c.end));
        EXPECT_EQ(a.GetMinEndDistance(b), c.least) << c.begin;
        EXPECT_EQ(a.GetMaxEndDistance(b), c.greatest) << c.begin;
        EXPECT_EQ(b.GetMinEndDistance(a), c.least) << c.begin;
        EXPECT_EQ(a.IsNear(b), c.near) << c.begin;
        EXPECT_TRUE(a.IsSameAs(b, c.least));
        EXPECT_EQ(a.IsSameAs(b, c.least - 0.1), false);
    }
}

TEST(Overstep, CloseToTheLimit)
{
    // SetCloseToLimit(false) marks the record close to unsafe and appends "?" only once, however
    // often it is called. SetCloseToLimit(true) instead excludes the record with a fixed reason,
    // and it also adds the "?".
    VBasicOverstep counted;
    counted.AddComment(L"м");
    counted.SetCloseToLimit(false);
    counted.SetCloseToLimit(false);
    EXPECT_TRUE(counted.IsCloseToUnsafe());
    EXPECT_FALSE(counted.IsExcluded());
    EXPECT_EQ(counted.GetCommentText(), L"м ?");

    VBasicOverstep excluded;
    excluded.SetCloseToLimit(true);
    EXPECT_TRUE(excluded.IsExcluded());
    EXPECT_EQ(excluded.GetExclusionReason(), L"Близкое к предельному");
    EXPECT_EQ(excluded.GetCommentText(), L"?");
}

}  // namespace overstep_test
