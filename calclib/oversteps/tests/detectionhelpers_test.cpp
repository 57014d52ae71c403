/*
 * Tests detection helpers: kind codes, valid-point counts, joint data in a measurement frame, the
 * range of held deviations, control-section tolerance, which alignment deviations a side checker
 * keeps, and the merging of level-150 deviations. The joint-data cases reach each gap channel
 * through pointers to members, so every channel is tested alone. The alignment and merge cases
 * build deviations with OverstepSpan over a fake track situation. Each alignment row carries its
 * own situation, options and verdict.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/detectionhelpers.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/testing/fakes.h"
#include "calclib/oversteps/testing/overstepdata.h"

namespace detectionhelpers_test {

TEST(DetectionHelpers, KindsOfTheRestrictionSet)
{
    // Every code from -1 to 14 is checked, so every code outside 1, 3-7 and 9-12 is shown to be
    // rejected.
    for (int code = -1; code <= 14; ++code)
        EXPECT_EQ(IsKindInRestrictionSet(code), code == 1 || (code >= 3 && code <= 7) || (code >= 9 && code <= 12))
            << code;
}

TEST(DetectionHelpers, EnoughValidPoints)
{
    std::deque<VPoint> points;
    for (int i = 0; i < 10; ++i)
        points.emplace_back(i, 0.0);
    points.emplace_back(10, 0.0, true);  // corrupt: does not count
    // Ten valid points fail even with a corrupt one added, and an eleventh valid point passes.
    EXPECT_FALSE(HasEnoughValidPoints(points));
    points.emplace_back(11, 0.0);
    EXPECT_TRUE(HasEnoughValidPoints(points));
}

TEST(DetectionHelpers, JointDataOfAFrame)
{
    // A fresh chain record carries no joint data: every gap channel is -1.
    EXPECT_FALSE(HasJointData(VMvParameter()));
    using Channel = VFloatSlot VMvImportedParameter::*;
    // Pointers to members let one loop set a single channel while the others keep their default of
    // -1.
    const Channel frameChannels[] = {&VMvImportedParameter::zazorLeft, &VMvImportedParameter::zazorRight,
                                     &VMvImportedParameter::magZazorLeft, &VMvImportedParameter::magZazorRight};
    using PprChannel = VFloatSlot VPprValues::*;
    const PprChannel pprChannels[] = {&VPprValues::zazorLeft,     &VPprValues::zazorRight,
                                      &VPprValues::stepVertLeft,  &VPprValues::stepVertRight,
                                      &VPprValues::stepHorLeft,   &VPprValues::stepHorRight};
    // A reading of 0 counts; a negative value is none.
    for (const float value : {0.0f, 3.0f, -0.5f}) {
        // Readings of 0 and 3 count and -0.5 does not, so every channel tests value >= 0.
        for (Channel channel : frameChannels) {
            VMvParameter frame;
            (frame.*channel).value = value;
            EXPECT_EQ(HasJointData(frame), value >= 0) << value;
        }
        for (PprChannel channel : pprChannels) {
            VMvParameter frame;
            (frame.ppr.*channel).value = value;
            EXPECT_EQ(HasJointData(frame), value >= 0) << value;
        }
    }
    // A received frame whose gap sensors saw nothing (negative values).
    auto received = [](uint16_t word) {
        VMvImportedParameter frame;
        // All four gap slots of the received frame are set negative, so only the marks word can
        // supply joint data.
        for (VFloatSlot* slot : {&frame.zazorLeft, &frame.zazorRight, &frame.magZazorLeft, &frame.magZazorRight})
            slot->value = -1.0f;
        frame.buttons = word;
        return frame;
    };
    EXPECT_FALSE(HasJointData(VMvParameter(received(0))));
    // The butt-strap marks come with the frame's marks word.
    for (const uint16_t word : {uint16_t(0x8000), uint16_t(0x1000)})
        EXPECT_TRUE(HasJointData(VMvParameter(received(word)))) << word;
    // Other marks and other PPR values are no joint data.
    VMvParameter frame(received(0x0F00 | 0x40));
    frame.ppr.impulseLeft.value = 5.0f;
    frame.ppr.intALeft.value = 7;
    frame.railLenLeft.value = 12.5f;
    EXPECT_FALSE(HasJointData(frame));
}

TEST(DetectionHelpers, CoordinateRangeOfHeldDeviations)
{
    auto at = [](double coord) {
        VOverstepData data;
        data.coord = coord;
        return std::make_shared<VBasicOverstep>(data);
    };
    const VInterval none = GetOverstepCoordRange({});
    EXPECT_TRUE(none.begin == 0 && none.end == 0 && !none.beginClosed && !none.endClosed);
    const VInterval one = GetOverstepCoordRange({at(500.4)});
    EXPECT_TRUE(one.begin == 500 && one.end == 500 && one.beginClosed && one.endClosed);
    // The range is rounded and taken from the first and last deviations only, so 100 in the middle
    // does not lower it.
    const VInterval backwards = GetOverstepCoordRange({at(900), at(100), at(700.6)});
    EXPECT_EQ(backwards.begin, 701);
    EXPECT_EQ(backwards.end, 900);
}

// Control-section measurements against the norm of the section.
TEST(DetectionHelpers, ControlSectionTolerance)
{
    const struct {
        uint32_t type;
        double norm, value;
        bool within;
    } cases[] = {
        {30, 100, 102, true},    {30, 100, 106, true},   {30, 100, 107, false}, {30, -100, -94, true},
        {44, 1.0, 1.15, true},   {44, 1.0, 1.16, false}, {44, 1.0, 0.85, true}, {45, 2.0, 2.5, true},
        {45, 2.0, 2.52, false},  {29, 1520, 1521, true}, {29, 1520, 1521.5, false},
        {10051, 0, 1, true},     {10053, 1.0, 1.2, false}, {10066, 100, 120, true}, {10066, 100, 121, false},
        {10074, 50, 60, true},   {10074, 50, 61, false}, {10075, 1, 100, true}, {10038, 0, 5, true},
        // A norm of 0 takes no percentage.
        {44, 0, 0, true},        {44, 0, 0.1, false},    {45, 0, -0.1, false},  {10053, 0, 0, true},
        {10054, 0, 2, false},
    };
    // E.g. type 10066 with norm 100 accepts 120 but not 121; with norm 0, types 44, 45 and 10054
    // reject any nonzero value.
    for (const auto& c : cases) {
        VOverstepData data;
        data.type = c.type;
        data.norm = c.norm;
        data.value = c.value;
        const VControlSectionOverstep section(data);
        EXPECT_EQ(section.IsWithinTolerance(), c.within) << c.type << " " << c.norm << " " << c.value;
        EXPECT_EQ(section.GetDisplayLevel(), c.within ? 3 : 4) << c.type;
    }
}

namespace {

using testing_support::FakeTrackSituation;

std::shared_ptr<VDetectOptions> Options(const wchar_t* instruction, bool sideway = false, bool bothSides = false)
{
    // Each bool picks one of the two option strings; INSTRUCTION takes the given name as it is.
    auto o = std::make_shared<VDetectOptions>();
    o->GetOption(L"INSTRUCTION").SetValue(instruction);
    o->GetOption(L"ENABLE_RST_SIDEWAY_DETECTION").SetValue(sideway ? L"Да" : L"Нет");
    o->GetOption(L"ENABLE_RST_BOTH_SIDES_DETECTION").SetValue(bothSides ? L"Да" : L"Нет");
    return o;
}

}  // namespace

// Which alignment deviations the checker of the left side (-1) keeps.
TEST(DetectionHelpers, AlignmentCandidates)
{
    enum Switch { None, BySide, InRange, BySideAndZone, InRangeAndZone };
    const struct {
        const wchar_t* instruction;
        int32_t curveSide;
        bool inPlanCurve;
        bool restricts;
        Switch sw;
        double zeroLineRadius;
        bool sideway, bothSides;
        bool kept;
    } cases[] = {
        // "ЦП-617": the curve side, else off curves by the restriction; no switch counts.
        {L"ЦП-617", -1, true, false, BySide, 500, false, false, true},
        {L"ЦП-617", 1, true, true, None, 500, false, false, false},
        {L"ЦП-617", 1, false, true, None, 500, false, false, true},
        {L"ЦП-617", 0, false, false, None, 500, false, false, false},
        // Elsewhere without a switch: the same rule.
        {L"ЦДИ-436/р", -1, true, false, None, 500, false, false, true},
        {L"ЦДИ-436/р", 1, true, true, None, 500, false, false, false},
        {L"ЦДИ-436/р", 1, false, true, None, 500, false, false, true},
        // A switch on the side: only with both sides enabled, above the limit (1000 m, 1500 m in a zone, 0 sideway).
        {L"ЦДИ-436/р", -1, true, true, BySide, 1200, false, true, true},
        {L"ЦДИ-436/р", -1, true, true, BySide, 1200, false, false, false},
        {L"ЦДИ-436/р", -1, true, true, BySide, 1000, false, true, false},
        {L"ЦДИ-436/р", -1, true, true, BySideAndZone, 1200, false, true, false},
        {L"ЦДИ-436/р", -1, true, true, BySideAndZone, 1600, false, true, true},
        {L"ЦДИ-436/р", 1, false, false, BySide, 1, true, true, true},
        // A switch of the side in the range: above the limit.
        {L"ЦДИ-436/р", 1, false, false, InRange, 1200, false, false, true},
        {L"ЦДИ-436/р", -1, false, true, InRange, 900, false, false, false},
        {L"ЦДИ-436/р", 1, false, false, InRangeAndZone, 1200, false, false, false},
        {L"ЦДИ-436/р", 1, false, false, InRange, 0.5, true, false, true},
    };
    // Limits are strict: with both sides enabled, a side switch at radius 1000 drops the deviation
    // and one at 1200 keeps it. With sideway detection on, radii of 1 or 0.5 still keep it.
    for (const auto& c : cases) {
        FakeTrackSituation situation;
        situation.Set(&VTrackSituation::GetCurveSide, c.curveSide, 0);
        situation.Set(&VTrackSituation::IsInPlanCurve, c.inPlanCurve, 0);
        situation.Set(&VTrackSituation::GetZeroLineRadius, c.zeroLineRadius, 0);
        // zone marks only the BySide switch; InRangeAndZone gets its zone from a second switch
        // over 90..200.
        const bool zone = c.sw == BySideAndZone || c.sw == InRangeAndZone;
        if (c.sw == BySide || c.sw == BySideAndZone)
            situation.objects.push_back(testing_support::FakeSwitch(VInterval(95, 103, true, true), 0, zone));
        if (c.sw == InRange || c.sw == InRangeAndZone)
            situation.objects.push_back(testing_support::FakeSwitch(VInterval(95, 103, true, true), 1, false));
        if (c.sw == InRangeAndZone)
            situation.objects.push_back(testing_support::FakeSwitch(VInterval(90, 200, true, true), 1, true));
        // The candidate spans 100..110, so it overlaps every switch placed at 95..103; it
        // restricts speed only when the row says so.
        VOverstepData data = testing_support::OverstepSpan(100, 110);
        data.type = 13;
        data.prkSpeeds = VSpeeds(120, 80);
        if (c.restricts)
            data.restrictedSpeeds = VSpeeds(60, 60);
        const VBasicOverstep rich(data);
        // The failure message prints the row index, found from the address of c within cases.
        EXPECT_EQ(AcceptRichCandidate(rich, -1, situation, *Options(c.instruction, c.sideway, c.bothSides)), c.kept)
            << static_cast<int>(&c - cases);
    }
}

namespace {

// Builds a type-84 deviation whose run holds one point per metre from begin to end with value x -
// begin, so its largest point equals its length.
VOverstepPtr Level150(double begin, double end, bool restricting)
{
    VOverstepData data = testing_support::OverstepSpan(begin, end);
    data.type = 84;
    data.length = end - begin;
    data.prkSpeeds = VSpeeds(120, 80);
    if (restricting)
        data.restrictedSpeeds = VSpeeds(60, 60);
    std::deque<VPoint> run;
    for (double x = begin; x <= end; x += 1)
        run.emplace_back(x, x - begin);
    return std::make_shared<VLevel150Overstep>(data, run);
}

// Reduces deviations to (begin, end) pairs so whole lists can be compared.
std::vector<std::pair<double, double>> Spans(const std::deque<VOverstepPtr>& oversteps)
{
    std::vector<std::pair<double, double>> spans;
    for (const VOverstepPtr& o : oversteps)
        spans.emplace_back(o->GetBegin(), o->GetEnd());
    return spans;
}

}  // namespace

TEST(DetectionHelpers, MergeOfLevel150Deviations)
{
    const FakeTrackSituation situation;
    // Three neighbours that restrict nothing become one holding all points.
    std::deque<VOverstepPtr> three = {Level150(100, 120, false), Level150(130, 150, false), Level150(160, 200, false)};
    MergeLevel150Oversteps(three, situation);
    ASSERT_EQ(three.size(), 1u);
    const auto& merged = static_cast<const VLevel150Overstep&>(*three.front());
    // Spans of 20, 20 and 40 m hold 21, 21 and 41 points, and the merged value 40 is the largest
    // point, taken from the last span.
    EXPECT_EQ(merged.GetRun().size(), 21u + 21u + 41u);
    EXPECT_EQ(merged.GetBegin(), 100);
    EXPECT_EQ(merged.GetEnd(), 200);
    EXPECT_EQ(merged.GetValue(), 40);

    // A restricting deviation separates its neighbours; short ones go: the
    // restricting ones before joining, the others after.
    std::deque<VOverstepPtr> mixed = {Level150(100, 120, false), Level150(130, 150, true), Level150(160, 163, false),
                                      Level150(170, 173, true),  Level150(180, 182, false), Level150(190, 192, false)};
    // 100..120 cannot join later spans because the restricting 130..150 lies between them. The
    // short restricting 170..173 is removed first, so 160..163, 180..182 and 190..192 join into
    // 160..192. That span is long enough to stay, though each piece alone is short.
    MergeLevel150Oversteps(mixed, situation);
    EXPECT_EQ(Spans(mixed), (std::vector<std::pair<double, double>>{{100, 120}, {130, 150}, {160, 192}}));

    std::deque<VOverstepPtr> empty;
    MergeLevel150Oversteps(empty, situation);
    EXPECT_TRUE(empty.empty());
}

}  // namespace detectionhelpers_test
