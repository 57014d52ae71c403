/*
 * Tests the record providers that turn deviations, switches and line objects into chart rows.
 * Deviation and Make build a VBasicOverstep from a few fields. VMVOverstepData turns these into
 * bars, and VMVEventInfoData turns them into events whose texts, frame, bold and faded marks
 * depend on the instruction flag it was built with. VSwitchData keeps switches ordered by their
 * point and packs side, direction and mark into flags, and the VAprinfo providers load only the
 * objects of a given range and kind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "baselib/speeds.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/testing/overstepdata.h"
#include "grlib/recordproviders.h"

namespace recordproviders_test {

// The fields are in the order the tests brace-initialise them, so {0, 10, 2, false, false, true}
// is degree 2, close to the upper bound.
struct Deviation {
    double begin = 0;
    double end = 0;
    int64_t degree = 0;
    // Makes Make attach prkSpeeds 120/80 and restrictedSpeeds 60/60, which the providers report as
    // a restriction.
    bool restricts = false;
    bool excluded = false;
    bool closeToUpper = false;
    uint32_t type = 0;
    // Marked close to the unsafe limit (kept counted unless also excluded).
    bool closeToUnsafe = false;
};

// Builds the span from begin to end as given, copies the marks, and excludes the deviation after
// construction, with the reason "test".
std::shared_ptr<VBasicOverstep> Make(const Deviation& d)
{
    VOverstepData data = testing_support::OverstepSpan(d.begin, d.end);
    data.degree = d.degree;
    data.closeToUpper = d.closeToUpper;
    data.type = d.type;
    data.closeToUnsafe = d.closeToUnsafe;
    if (d.restricts) {
        data.prkSpeeds = VSpeeds(VSpeed(120), VSpeed(80));
        data.restrictedSpeeds = VSpeeds(VSpeed(60), VSpeed(60));
    }
    auto o = std::make_shared<VBasicOverstep>(data);
    if (d.excluded)
        o->Exclude(L"test");
    return o;
}

TEST(OverstepData, BarsFromDeviations)
{
    VMVOverstepData data;
    EXPECT_EQ(data.GetMinX(), 0);
    EXPECT_EQ(data.GetMaxX(), 0);
    data.AddOverstep(Make({120, 100, 2}));
    data.AddOverstep(Make({200, 203, 0, true}));
    data.AddOverstep(Make({300, 305, 0, false}));
    data.AddOverstep(Make({400, 410, 3, false, true}));
    ASSERT_EQ(data.GetCount(), 4u);
    // The first bar was given as 120..100: it starts at the smaller coordinate, 100, and spans the
    // length, 20.
    EXPECT_EQ(data.GetX(0), 100);
    EXPECT_EQ(data.GetSizeX(0), 20);
    EXPECT_EQ(data.GetSizeY(0), 2);
    // Bar heights: degree 2 gives 2, a restricting deviation of degree 0 gives 4, and a plain one
    // of degree 0 gives 0.
    EXPECT_EQ(data.GetSizeY(1), 4);
    EXPECT_EQ(data.GetSizeY(2), 0);
    EXPECT_EQ(data.GetFlags(2), 0u);
    EXPECT_EQ(data.GetFlags(3), 1u);
    // The extent runs over bar starts, so 400 and not 410 is the maximum, and an empty provider
    // reported 0 for both ends.
    EXPECT_EQ(data.GetMinX(), 100);
    EXPECT_EQ(data.GetMaxX(), 400);
    EXPECT_FALSE(data.GetLabel(0).empty());
    EXPECT_THROW(data.GetX(4), std::out_of_range);
    EXPECT_THROW(data.GetSizeY(4), std::out_of_range);
    data.Clear();
    EXPECT_EQ(data.GetCount(), 0u);
}

TEST(EventInfoData, FrameByTypeCode)
{
    const std::vector<uint32_t> framed = {23,  24,  25,  26,  27,  28,  29,    30,    41,    42,    43,
                                          44,  45,  53,  54,  55,  62,  63,    64,    65,    66,    67,
                                          68,  69,  70,  71,  72,  73,  81,    94,    97,    99,    100,
                                          10001, 10002, 10016, 10017, 10018, 10019, 10020, 10021, 10035, 10080};
    ASSERT_EQ(framed.size(), 43u);
    for (uint32_t t : framed)
        EXPECT_TRUE(IsFramedOverstepType(t)) << t;
    // Each negative sits just outside a framed run (22 and 31 around 23..30, 61 and 74 around
    // 62..73, then 101, 10000, 10003, 10081), so a bound that is off by one fails.
    for (uint32_t t : {22u, 31u, 74u, 10003u, 0u, 61u, 101u, 10000u, 10081u})
        EXPECT_FALSE(IsFramedOverstepType(t)) << t;
}

TEST(EventInfoData, BoldAndFadedByInstruction)
{
    struct Case {
        Deviation d;
        bool cp617Bold, cp617Faded, otherBold, otherFaded;
    };
    // Display levels: excluded 0, restricting or degree above 2 → 4, degree 2
    // close to the upper bound → 4, otherwise 3.
    const std::vector<Case> cases = {
        {{0, 10, 1, true}, true, false, true, false},
        {{0, 10, 4}, true, false, true, false},
        {{0, 10, 3}, true, false, true, false},
        {{0, 10, 2}, false, false, false, false},
        {{0, 10, 2, false, false, true}, true, false, true, false},
        {{0, 10, 1, false, false, true}, true, false, false, false},
        {{0, 10, 4, true, true}, false, true, false, true},
        {{0, 10, 1}, false, false, false, false},
        // Close to the unsafe limit makes it bold under "ЦП-617" only; the
        // display level of the others does not read that mark.
        {{0, 10, 1, false, false, false, 0, true}, true, false, false, false},
        {{0, 10, 2, false, false, false, 0, true}, true, false, false, false},
        {{0, 10, 2, false, true, false, 0, true}, false, true, false, true},
        {{0, 10, 2, false, true, true}, false, true, false, true},
    };
    // Reading across the rows: an excluded deviation is faded and never bold under both; otherwise
    // the others are bold exactly at level 4, while "ЦП-617" is also bold for a close-to-upper or
    // close-to-unsafe mark, so degree 1 close to the upper bound is bold there only.
    for (size_t i = 0; i < cases.size(); ++i) {
        VMVEventInfoData cp617(true), other(false);
        const VEventInfo& a = cp617.AddOverstep(Make(cases[i].d));
        const VEventInfo& b = other.AddOverstep(Make(cases[i].d));
        EXPECT_EQ(a.bold, cases[i].cp617Bold) << i;
        EXPECT_EQ(a.faded, cases[i].cp617Faded) << i;
        EXPECT_EQ(b.bold, cases[i].otherBold) << i;
        EXPECT_EQ(b.faded, cases[i].otherFaded) << i;
        // Every event made from a deviation has kind 1, starts undrawn, and has restriction set
        // exactly when Make gave it restriction speeds.
        EXPECT_EQ(a.kind, 1u);
        EXPECT_FALSE(a.drawn);
        EXPECT_EQ(a.restriction, cases[i].d.restricts) << i;
    }
}

TEST(EventInfoData, EventFromDeviationKeepsTexts)
{
    VMVEventInfoData events(true);
    auto o = Make({100, 120, 3, false, false, false, 24});
    const VEventInfo& e = events.AddOverstep(o);
    // Texts 1..7 mirror the deviation's own texts, with text 7 joining restriction and comment by
    // a space; 0 and 8 are out of range.
    EXPECT_EQ(e.coord, o->GetExactCoord());
    EXPECT_EQ(events.GetText(0, 1), o->GetMetreText());
    EXPECT_EQ(events.GetText(0, 2), o->GetNameText());
    EXPECT_EQ(events.GetText(0, 3), o->GetDegreeText());
    EXPECT_EQ(events.GetText(0, 4), o->GetValueText());
    EXPECT_EQ(events.GetText(0, 5), o->GetLengthText());
    EXPECT_EQ(events.GetText(0, 7), o->GetRestrictionText() + L" " + o->GetCommentText());
    EXPECT_TRUE(events.HasFrame(0));
    EXPECT_THROW(events.GetText(0, 0), std::out_of_range);
    EXPECT_THROW(events.GetText(0, 8), std::out_of_range);
    // The event holds no reference to the deviation.
    EXPECT_EQ(o.use_count(), 1);
}

TEST(EventInfoData, SixthTextByInstruction)
{
    // The count of a cross-level deviation (its amount, whatever it is) under "ЦП-617", the
    // points of a deviation that carries them under the others; nothing for
    // an excluded one under either.
    VOverstepData data = testing_support::OverstepSpan(100, 110);
    data.degree = 3;
    const auto level = std::make_shared<VLevelOverstep>(data);
    // The last argument, 30, comes back as the penalty text, while the extra text stays empty.
    const auto scored = std::make_shared<VOverstepAnalysis>(data, 1, 2, 30);
    const std::wstring count = level->GetExtraText();
    ASSERT_FALSE(count.empty());
    ASSERT_EQ(scored->GetPenaltyText(), L"30");
    ASSERT_EQ(scored->GetExtraText(), L"");

    VMVEventInfoData cp617(true), other(false);
    cp617.AddOverstep(level);
    cp617.AddOverstep(scored);
    other.AddOverstep(scored);
    // Under "ЦП-617", text 6 is the deviation's extra text, so the scored one, whose extra text is
    // empty, shows nothing there.
    EXPECT_EQ(cp617.GetText(0, 6), count);
    EXPECT_EQ(cp617.GetText(1, 6), L"");
    EXPECT_EQ(other.GetText(0, 6), L"30");

    auto excludedLevel = std::make_shared<VLevelOverstep>(data);
    excludedLevel->Exclude(L"test");
    // Exclusion leaves the deviation's own extra text as it was, so the empty text 6 below comes
    // from the provider.
    ASSERT_EQ(excludedLevel->GetExtraText(), count);
    auto excludedScored = std::make_shared<VOverstepAnalysis>(data, 1, 2, 30);
    excludedScored->Exclude(L"test");
    cp617.AddOverstep(excludedLevel);
    other.AddOverstep(excludedScored);
    EXPECT_EQ(cp617.GetText(2, 6), L"");
    EXPECT_EQ(other.GetText(1, 6), L"");
}

TEST(EventInfoData, SortMarkAndRemove)
{
    VMVEventInfoData events(false);
    // While the provider is empty, GetX gives 0 for any index rather than throwing, and the extent
    // is 0.
    EXPECT_EQ(events.GetX(3), 0);
    EXPECT_EQ(events.GetMinX(), 0);
    events.AddEvent(50, L"a", L"", 2);
    events.AddEvent(50, L"b", L"", 0);
    events.AddEvent(10, L"c", L"", 1);
    events.AddEvent(50, L"d", L"", 0);
    const VEventInfo& added = events.AddEvent(70, L"e", L"x", 1);
    // An event added directly is framed and has no other mark set.
    EXPECT_TRUE(added.frame);
    EXPECT_FALSE(added.bold || added.faded || added.drawn || added.restriction);
    events.Sort();
    std::vector<std::wstring> order;
    for (uint64_t i = 0; i < events.GetCount(); ++i)
        order.push_back(events.GetText(i, 1));
    // Coordinates ascend; at 50 the flags decide, 0 before 2, and b stays ahead of d, which was
    // added after it.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"c", L"b", L"d", L"a", L"e"}));
    EXPECT_EQ(events.GetFlags(3), 2u);
    EXPECT_EQ(events.GetLabel(4), L"e x");
    EXPECT_EQ(events.GetMinX(), 10);
    EXPECT_EQ(events.GetMaxX(), 70);
    EXPECT_THROW(events.GetX(5), std::out_of_range);

    VMVEventInfoData four(false);
    for (const wchar_t* t : {L"0", L"1", L"2", L"3"})
        four.AddEvent(0, t, L"", 0);
    four.MarkDrawn(0);
    four.MarkDrawn(2);
    four.RemoveDrawn();
    ASSERT_EQ(four.GetCount(), 2u);
    EXPECT_EQ(four.GetText(0, 1), L"1");
    EXPECT_EQ(four.GetText(1, 1), L"3");
    // Only two events remain after RemoveDrawn, so index 2 is past the end.
    EXPECT_THROW(four.MarkDrawn(2), std::out_of_range);
}

// Builds a corrected switch at coordinate o; the record takes direction before side, the reverse
// of the order SwitchCode takes them.
VCorrectedSwitch Switch(double o, int32_t dir = 1, int32_t side = 1, const std::wstring& mark = L"1/11",
                        const std::wstring& num = L"1")
{
    return VCorrectedSwitch(VAprinfoSwitchRecord(dir, side, o, num, mark, 1));
}

std::vector<double> Points(const VSwitchData& data)
{
    std::vector<double> points;
    for (uint64_t i = 0; i < data.GetCount(); ++i)
        points.push_back(data.GetSwitch(i).GetCoord(1));
    return points;
}

TEST(SwitchData, SwitchesInOrderOfTheirPoint)
{
    const std::vector<std::vector<double>> arrivals = {
        {500, 400, 300}, {300, 400, 500}, {300, 500, 400}, {400, 300, 500}, {500, 300, 400}};
    for (const auto& arrival : arrivals) {
        VSwitchData data;
        for (double o : arrival)
            data.AddSwitch(Switch(o));
        EXPECT_EQ(Points(data), (std::vector<double>{300, 400, 500}));
    }
}

TEST(SwitchData, CodeFromSideDirectionAndMark)
{
    struct Case {
        int32_t side, dir;
        uint64_t code;
    };
    // For sides and directions of ±1 the code is 1, plus 1 for direction 1, plus 2 for side 1, so
    // side 1 with direction -1 gives 3; any other value gives 0. The mark flag adds bit 32.
    for (const Case& c : std::vector<Case>{{-1, -1, 1}, {-1, 1, 2}, {1, -1, 3}, {1, 1, 4}, {0, 1, 0}, {1, 0, 0}, {2, 1, 0}}) {
        EXPECT_EQ(SwitchCode(c.side, c.dir, false), c.code) << c.side << ' ' << c.dir;
        EXPECT_EQ(SwitchCode(c.side, c.dir, true), c.code + (uint64_t(1) << 32)) << c.side << ' ' << c.dir;
    }
    VSwitchData data;
    // Direction -1 and side 1 give code 3, and the mark 1/11п sets bit 32; the second switch, side
    // -1 and direction 1, gives 2 and no mark bit.
    data.AddSwitch(Switch(100, -1, 1, L"1/11п", L"12"));
    data.AddSwitch(Switch(200, 1, -1, L"1/11", L"14"));
    EXPECT_EQ(data.GetFlags(0), (uint64_t(1) << 32) + 3);
    EXPECT_EQ(data.GetFlags(1), 2u);
    EXPECT_EQ(data.GetLabel(0), L"12");
    // The provider's x is GetCoord(2), not the GetCoord(1) that orders the switches.
    EXPECT_EQ(data.GetX(0), data.GetSwitch(0).GetCoord(2));

    VSwitchSectionsData sections;
    const VCorrectedSwitch sw = Switch(100, -1, 1, L"1/11п");
    sections.AddSwitch(sw);
    const VInterval range = sw.GetRange(0);
    // A section bar starts at the switch's first range and spans its length, with the same flags
    // as the switch.
    EXPECT_EQ(sections.GetX(0), range.begin);
    EXPECT_EQ(sections.GetSizeX(0), range.end - range.begin);
    EXPECT_GT(sections.GetSizeX(0), 0);
    EXPECT_EQ(sections.GetFlags(0), (uint64_t(1) << 32) + 3);
    EXPECT_THROW(sections.GetX(1), std::out_of_range);
    sections.Clear();
    EXPECT_EQ(sections.GetCount(), 0u);
}

VAprinfoIndexRecord Index(double base, double end, int32_t value)
{
    VAprinfoIndexRecord r;
    r.base = base;
    r.end = end;
    r.value = value;
    return r;
}

TEST(AprinfoData, LoadsTheObjectsOfTheRange)
{
    VAprinfo a(1);
    a.absCoordBase = 0;
    a.absCoordEnd = 5000;
    a.bridgeList.Add(Index(100, 150, 1));
    a.bridgeList.Add(Index(150, 180, 2));
    a.bridgeList.Add(Index(2000, 2100, 1));
    a.tonnelList.Add(Index(300, 900, 2));
    VAprinfoCrossing crossing;
    crossing.coord = 500;
    crossing.len = 30;
    a.crossingList.Add(crossing);
    crossing.coord = 1000;
    a.crossingList.Add(crossing);
    VAprinfoChamJointRecord joint;
    joint.base = 400;
    joint.end = 401;
    joint.value = 1;
    a.chamJointList.Add(joint);
    joint.base = 600;
    joint.end = 601;
    joint.value = 0;
    a.chamJointList.Add(joint);

    VAprinfoBridgeData bridges;
    // Without the last flag only records of value 1 load: the bridge 100..150, but not 150..180,
    // and not 2000..2100, which lies outside 0..1000.
    bridges.Load(a, 0, 1000, false);
    ASSERT_EQ(bridges.GetCount(), 1u);
    EXPECT_EQ(bridges.GetX(0), 100);
    EXPECT_EQ(bridges.GetSizeX(0), 50);
    bridges.Load(a, 0, 1000, true);
    ASSERT_EQ(bridges.GetCount(), 2u);
    EXPECT_EQ(bridges.GetX(1), 150);
    EXPECT_EQ(bridges.GetMaxX(), 150);

    VAprinfoTunnelData tunnels;
    tunnels.Load(a, 0, 1000, false);
    EXPECT_EQ(tunnels.GetCount(), 0u);
    tunnels.Load(a, 0, 1000, true);
    EXPECT_EQ(tunnels.GetCount(), 1u);

    VAprinfoCrossingData crossings;
    crossings.Load(a, 0, 1000);
    ASSERT_EQ(crossings.GetCount(), 2u);
    // Crossings get width 10 whatever their len, here 30.
    EXPECT_EQ(crossings.GetSizeX(0), 10);
    EXPECT_EQ(crossings.GetSizeX(1), 10);
    EXPECT_THROW(crossings.GetSizeX(2), std::out_of_range);
    // The crossing at 1000 counts for the range 0..1000 but not for 0..999, so the end is
    // inclusive.
    crossings.Load(a, 0, 999);
    EXPECT_EQ(crossings.GetCount(), 1u);

    VAprinfoChamferedJointData joints;
    joints.Load(a, 0, 1000);
    // Only the joint with value 1 loads; the one with value 0 at 600 does not.
    ASSERT_EQ(joints.GetCount(), 1u);
    EXPECT_EQ(joints.GetLabel(0), L"ур.п");
    EXPECT_THROW(joints.GetLabel(1), std::out_of_range);
    joints.Clear();
    EXPECT_EQ(joints.GetMinX(), 0);
}

}  // namespace recordproviders_test
