/*
 * Tests for the overstep class family. A factory table builds every concrete class from one
 * VOverstepData, and most tests sweep that table, recording only the classes that break a common
 * rule, so each expected map names the exceptions. Filled gives a record with every column set.
 * Instruction and AmountOf build bare records that carry only an instruction option. Single-class
 * checks then pin the cases the sweeps summarise: groups, display levels, visibility under option
 * switches, text columns, amounts, penalties, wave sameness, mean values and the two pit express
 * constructors.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/derivedoversteps.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/geometry/wave.h"
#include "calclib/oversteps/testing/fakes.h"
#include "calclib/oversteps/testing/overstepdata.h"

namespace overstep_classes_test {

using testing_support::OverstepSpan;

namespace {

using Factory = std::function<VOverstepPtr(const VOverstepData&)>;

// Pairs a printable name with a factory; the name is the key of every expected map, so it must
// spell the class exactly as the tests write it.
struct Class {
    std::string name;
    Factory make;
};

// Every class, each built from the same members.
std::vector<Class> AllClasses()
{
    // GroupsByClass expects 72 entries here, so adding or removing a class changes that count and
    // the per-group totals.
    std::vector<Class> all;
// Stringifies NAME for the map key and builds a shared instance of that class from the given data;
// the two list macros apply it to each class they name.
#define MV_ADD_CLASS(NAME) \
    all.push_back({#NAME, [](const VOverstepData& d) { return std::make_shared<NAME>(d); }});
    MV_PLAIN_OVERSTEP_CLASSES(MV_ADD_CLASS)
    MV_GROUP_OVERSTEP_CLASSES(MV_ADD_CLASS)
    MV_ADD_CLASS(VD3Overstep)
    MV_ADD_CLASS(VJaggyPlanOverstep)
    MV_ADD_CLASS(VJaggyProfileOverstep)
    MV_ADD_CLASS(VRichOrDistortionGroupOverstep)
    MV_ADD_CLASS(VW10Overstep)
    MV_ADD_CLASS(VRichGroupOverstep)
    MV_ADD_CLASS(VLevelOverstep)
    MV_ADD_CLASS(VNarrowOverstep)
    MV_ADD_CLASS(VWidenOverstep)
    MV_ADD_CLASS(VLevel150Overstep)
    MV_ADD_CLASS(VProfileOverstep)
    MV_ADD_CLASS(VWidthZeroOverstep)
    MV_ADD_CLASS(VPitOverstep)
    MV_ADD_CLASS(VRichOverstep)
    MV_ADD_CLASS(VDistortionOverstep)
    MV_ADD_CLASS(VCantingOverstep)
    MV_ADD_CLASS(VNPKOverstep)
    MV_ADD_CLASS(VExtWearOverstep)
    MV_ADD_CLASS(VPitExpressOverstep)
    MV_ADD_CLASS(VWearExpress)
    MV_ADD_CLASS(VZazorOverstep)
    MV_ADD_CLASS(VZeroZazorOverstep)
    MV_ADD_CLASS(VZazorExpress)
    MV_ADD_CLASS(VCurveInfoOverstep)
    MV_ADD_CLASS(VImpulseOverstep)
    MV_ADD_CLASS(VBallastArmOverstep)
    MV_ADD_CLASS(VBallastDepthOverstep)
#undef MV_ADD_CLASS
    all.push_back({"VControlSectionOverstep", [](const VOverstepData& d) {
                       // These three are pushed by hand; the fallback one needs a second
                       // constructor argument that the macro cannot pass.
                       return std::make_shared<VControlSectionOverstep>(d);
                   }});
    // The 7 is passed to every fallback instance the sweeps build, and the single fallback checks
    // below use the same number.
    all.push_back({"VFallbackOverstep", [](const VOverstepData& d) { return std::make_shared<VFallbackOverstep>(d, 7); }});
    // The key keeps the template argument, so expected maps must write the name as
    // "VPkCorruptOverstep<3>".
    all.push_back({"VPkCorruptOverstep<3>", [](const VOverstepData& d) {
                       return std::make_shared<VPkCorruptOverstep<3>>(d);
                   }});
    return all;
}

// A pit-coded deviation of degree 2 with a restriction, penalty-free,
// with comments and a prefix, so that every column has something to say.
VOverstepData Filled(int64_t degree, std::shared_ptr<const VDetectOptions> options = nullptr)
{
    // Places the deviation at 100 to 110 with its coordinate in the middle, so position texts come
    // out as kilometre 1, metre 105.
    VOverstepData data;
    data.begin = 100;
    data.end = 110;
    data.coord = 105;
    data.wayCoord = VWayCoord(1, 105);
    data.type = 4;  // an extra penalty type: group 2 by the type rule
    data.degree = degree;
    data.value = 12.5;
    data.length = 10;
    // Permitted 120/80 against restricted 60/60 makes the record restricting; GetRestrictionText
    // of the pit therefore reads "60/60".
    data.prkSpeeds = VSpeeds(120, 80);
    data.restrictedSpeeds = VSpeeds(60, 60);
    data.comments = {L"м"};
    data.prefixes = {L"3"};
    // With the default null options, each class decides its switches without any option set.
    data.options = std::move(options);
    return data;
}

}  // namespace

TEST(OverstepClasses, GroupsByClass)
{
    const auto all = AllClasses();
    // The total matches the group map below: 37+21+6+2+2+2+1+1 = 72.
    ASSERT_EQ(all.size(), 72u);
    std::map<int, int> classesByGroup;
    std::set<std::string> byTypeRule;
    for (const Class& c : all) {
        // Each class gets a fresh record, so no instance carries state from another.
        const VOverstepPtr o = c.make(Filled(2));
        ++classesByGroup[o->GetGroup()];
        // Rebuilds with a type that no type rule groups; a class whose group then falls to 0 took
        // its group from the type, not from its class.
        VOverstepData other = Filled(2);
        other.type = 10063;  // no group by the type rule
        // Only classes that return group 0 for the neutral type are named, so classes with a fixed
        // group stay out even if they also keep the type rule.
        if (c.make(other)->GetGroup() == 0)
            byTypeRule.insert(c.name);
    }
    // Group 2 holds the 16 classes of the table and the five that keep the
    // type rule (type 4 is an extra penalty type).
    EXPECT_EQ(classesByGroup, (std::map<int, int>{{1, 37}, {2, 21}, {3, 6}, {4, 2}, {5, 2}, {6, 2}, {7, 1}, {8, 1}}));
    EXPECT_EQ(byTypeRule, (std::set<std::string>{"VBallastArmOverstep", "VBallastDepthOverstep", "VExtWearOverstep",
                                                    "VJaggyPlanOverstep", "VJaggyProfileOverstep"}));
    // These fix one class per group number from 1 to 8, except 7, which the sweep counts but no
    // single check names.
    EXPECT_EQ(VPitOverstep(Filled(2)).GetGroup(), 1);
    EXPECT_EQ(VZazorOverstep(Filled(2)).GetGroup(), 2);
    EXPECT_EQ(VPkCorruptOverstep<3>(Filled(2)).GetGroup(), 3);
    EXPECT_EQ(VControlNPKOverstep(Filled(2)).GetGroup(), 4);
    EXPECT_EQ(VWidenExpress(Filled(2)).GetGroup(), 5);
    EXPECT_EQ(VZazorExpress(Filled(2)).GetGroup(), 6);
    EXPECT_EQ(VControlSectionOverstep(Filled(2)).GetGroup(), 8);
}

// The common rule is level 4 for a restricting degree-2 record, 0 once excluded, and 3 for degree
// 1 without restriction; a class failing any of the three is recorded with its plain level.
TEST(OverstepClasses, DisplayLevelConstants)
{
    std::map<std::string, int> constants;
    for (const Class& c : AllClasses()) {
        VOverstepPtr plain = c.make(Filled(2));
        VOverstepPtr excluded = c.make(Filled(2));
        // The exclusion is made on a separate instance, so the plain instance's level stays
        // unaffected.
        excluded->Exclude(L"r");
        VOverstepData low = Filled(1);
        // Default speeds remove the restriction, so this record tests the non-restricting degree-1
        // level.
        low.restrictedSpeeds = VSpeeds();
        if (plain->GetDisplayLevel() != 4 || excluded->GetDisplayLevel() != 0 || c.make(low)->GetDisplayLevel() != 3)
            constants[c.name] = plain->GetDisplayLevel();
    }
    // The control section's level follows its tolerance (always met by type 4).
    // The ANP average group restricts by its members alone (none here).
    EXPECT_EQ(constants, (std::map<std::string, int>{{"VAnpAverageGroupOverstep", 3},
                                                     {"VCantingOverstep", 0},
                                                     {"VControlSectionOverstep", 3},
                                                     {"VNPKOverstep", 0},
                                                     // a profile deviation of degree 1 by its value
                                                     {"VProfileOverstep", 3},
                                                     {"VSummaryCantingOverstep", 4},
                                                     {"VSummaryNPKOverstep", 0}}));
    // Degree 0 and an exclusion still give level 4 for the summary canting class, which the sweep
    // alone would not show.
    VSummaryCantingOverstep summary(Filled(0));
    summary.Exclude(L"r");
    EXPECT_EQ(summary.GetDisplayLevel(), 4);
}

TEST(OverstepClasses, VisibilityUnderTheSwitches)
{
    // Builds read-only options with the three display switches, each set to one of two fixed
    // strings for true or false.
    auto modes = [](bool degree1, bool sko, bool fallback) {
        auto o = std::make_shared<VDetectOptions>();
        o->GetOption(L"SHOW_DEGREE1_GEOMETRY").SetValue(degree1 ? L"Да" : L"Нет");
        o->GetOption(L"SHOW_CONTROL_SECTION_SKO").SetValue(sko ? L"Да" : L"Нет");
        o->GetOption(L"SHOW_FALLBACK_OVERSTEPS").SetValue(fallback ? L"Да" : L"Нет");
        return std::shared_ptr<const VDetectOptions>(o);
    };
    // Classes whose answers differ from the root rule somewhere.
    std::map<std::string, std::string> differing;
    // Each class is tried under all 8 switch combinations and degrees 0 to 5, 48 records per
    // class.
    for (const Class& c : AllClasses())
        for (int switches = 0; switches < 8; ++switches)
            for (int64_t degree = 0; degree <= 5; ++degree) {
                // Bit 0 is the degree-1 switch, bit 1 the СКО switch and bit 2 the fallback
                // switch.
                auto options = modes(switches & 1, switches & 2, switches & 4);
                const VOverstepPtr o = c.make(Filled(degree, options));
                // The root rule shows every degree except 1, which is shown only when the degree-1
                // switch is on.
                const bool root = degree != 1 || (switches & 1);
                // "p" marks a differing primary answer and "s" a differing secondary one; a class
                // may collect many marks.
                if (o->IsShown() != root)
                    differing[c.name] += "p";
                if (o->IsShownSecondary() != root)
                    differing[c.name] += "s";
            }
    std::map<std::string, bool> differs;
    // True when the secondary answer ever differed; false means only the primary one did, as for
    // the fallback class.
    for (const auto& [name, marks] : differing)
        differs[name] = marks.find('s') != std::string::npos;
    EXPECT_EQ(differs, (std::map<std::string, bool>{{"VCantingOverstep", true},
                                                    {"VControlSectionOverstep", true},
                                                    {"VFallbackOverstep", false},
                                                    {"VNPKOverstep", true},
                                                    {"VOtvodWidthOverstep", true},
                                                    {"VPitOverstep", true},
                                                    {"VProfileOverstep", true},
                                                    {"VSummaryCantingOverstep", true},
                                                    {"VSummaryNPKOverstep", true},
                                                    {"VWheelDiameterOverstep", true},
                                                    {"VWidthCorrelationOverstep", true},
                                                    {"VWidthZeroOverstep", true}}));

    // The pit: degree 1 by the switch, 2 to 4 always, others never.
    for (int64_t degree = 0; degree <= 5; ++degree)
        for (bool degree1 : {false, true})
            EXPECT_EQ(VPitOverstep(Filled(degree, modes(degree1, false, false))).IsShown(),
                      degree == 1 ? degree1 : (degree >= 2 && degree <= 4));
    // Control sections: the means always, the СКО by its switch, never secondary.
    const struct {
        // Each row sets the record's type and the СКО switch and gives the expected primary
        // answer; types 29 and 30 show with the switch off, 45 only with it on.
        uint32_t type;
        bool sko, shown;
    } sections[] = {{29, false, true}, {30, false, true}, {44, false, false}, {45, true, true}, {10016, true, false}};
    // Every row also expects the secondary answer to be false, whatever the type.
    for (const auto& s : sections) {
        VOverstepData data = Filled(2, modes(false, s.sko, false));
        data.type = s.type;
        EXPECT_EQ(VControlSectionOverstep(data).IsShown(), s.shown) << s.type;
        EXPECT_FALSE(VControlSectionOverstep(data).IsShownSecondary());
    }
    // Fallback records by their switch; the secondary answer by the root rule.
    EXPECT_TRUE(VFallbackOverstep(Filled(1, modes(false, false, true)), 7).IsShown());
    EXPECT_FALSE(VFallbackOverstep(Filled(1, modes(false, false, true)), 7).IsShownSecondary());
    // With the fallback switch off, degree 2 is hidden even with the other two switches on.
    EXPECT_FALSE(VFallbackOverstep(Filled(2, modes(true, true, false)), 7).IsShown());
}

TEST(OverstepClasses, ColumnsThatStayEmpty)
{
    using Text = std::wstring (VBasicOverstep::*)() const;
    const struct {
        const char* column;
        Text text;
        // The number of classes in the table whose text for this column is expected empty for
        // Filled(2).
        int emptyClasses;
    } columns[] = {
        {"comment", &VBasicOverstep::GetCommentText, 2},
        {"position", &VBasicOverstep::GetPositionText, 6},
        {"name", &VBasicOverstep::GetNameText, 1},
        {"degree", &VBasicOverstep::GetDegreeText, 21},
        {"value", &VBasicOverstep::GetValueText, 20},
        {"length", &VBasicOverstep::GetLengthText, 32},
        {"penalty", &VBasicOverstep::GetPenaltyText, 11},
        // Ten of the table, and the ANP average group without members.
        {"restriction", &VBasicOverstep::GetRestrictionText, 11},
        // Five of their own, and the two whose comment text is empty.
        {"comment column", &VBasicOverstep::GetCommentColumnText, 7},
    };
    std::map<std::string, int> emptyIn;
    for (const Class& c : AllClasses()) {
        const VOverstepPtr o = c.make(Filled(2));
        // Calls each column's getter through the member pointer on the same instance and counts
        // empty answers by column.
        for (const auto& col : columns)
            if (((*o).*col.text)().empty())
                ++emptyIn[col.column];
    }
    // For the penalty column the expected count is 54, not 11, so 72 − 54 = 18 classes give a
    // non-empty penalty text.
    for (const auto& col : columns)
        // The penalty column is empty but in the twelve classes of constant
        // rules and the six table classes, which raise a restricting
        // deviation to 100 (none of them among the eleven of the table).
        EXPECT_EQ(emptyIn[col.column], std::string(col.column) == "penalty" ? 54 : col.emptyClasses) << col.column;

    // The comment text is empty while the tabbed form still gives the "м" comment, which accounts
    // for two of the seven empty comment columns.
    EXPECT_EQ(VControlCantingOverstep(Filled(2)).GetCommentText(), L"");
    EXPECT_EQ(VControlCantingOverstep(Filled(2)).GetCommentTextTabbed(), L"м");
    EXPECT_EQ(VCurveInfoOverstep(Filled(2)).GetNameText(), L"");
    EXPECT_EQ(VD3Overstep(Filled(2)).GetPositionText(), L"");
    EXPECT_EQ(VWidenExpress(Filled(2)).GetRestrictionText(), L"");
    // The pit gives the restricted speeds as "60/60" while the widening express gives nothing.
    EXPECT_EQ(VPitOverstep(Filled(2)).GetRestrictionText(), L"60/60");
    // An empty column keeps its blank in the description.
    EXPECT_EQ(VSummaryWearOverstep(Filled(2)).GetDebugString(), L"1 км 105 м (105.00) 3Изн     60/60 м");
}

namespace {

std::shared_ptr<const VDetectOptions> Instruction(const wchar_t* value)
{
    // A fresh options object with only INSTRUCTION set; the shared pointer converts to the const
    // form stored in the data.
    auto o = std::make_shared<VDetectOptions>();
    o->GetOption(L"INSTRUCTION").SetValue(value);
    return o;
}

// Everything but degree, length and options stays default, so only those three can steer
// GetAmount.
template <class T>
int64_t AmountOf(int64_t degree, double length, const wchar_t* instruction)
{
    VOverstepData data;
    data.degree = degree;
    data.length = length;
    data.options = Instruction(instruction);
    return T(data).GetAmount();
}

}  // namespace

// Elementary deviations by length; halves are rounded away from zero.
TEST(OverstepClasses, AmountByLength)
{
    // The two instruction values compared throughout; the same length can count differently under
    // each.
    const wchar_t* cp = L"ЦП-617";
    const wchar_t* cdi = L"ЦДИ-436/р";
    // Degree 2, length 25: 3 under "ЦП-617" but 1 under "ЦДИ-436/р", and 30 m raises the latter to
    // 2.
    EXPECT_EQ(AmountOf<VLevelOverstep>(2, 25, cp), 3);
    EXPECT_EQ(AmountOf<VLevelOverstep>(2, 25, cdi), 1);
    EXPECT_EQ(AmountOf<VLevelOverstep>(2, 30, cdi), 2);
    EXPECT_EQ(AmountOf<VLevelOverstep>(4, 25, cp), 1);
    EXPECT_EQ(AmountOf<VLevelOverstep>(2, 21, cp), 3);
    EXPECT_EQ(AmountOf<VNarrowOverstep>(2, 9, cp), 3);
    EXPECT_EQ(AmountOf<VNarrowOverstep>(2, 9, cdi), 2);
    EXPECT_EQ(AmountOf<VNarrowOverstep>(2, 10, cdi), 3);
    EXPECT_EQ(AmountOf<VNarrowOverstep>(4, 10, cdi), 1);
    // A widening of length 1.9 counts 0 while 2 counts 1; degree 4 counts 1 even at length 0.
    EXPECT_EQ(AmountOf<VWidenOverstep>(2, 1.9, cp), 0);
    EXPECT_EQ(AmountOf<VWidenOverstep>(2, 2, cp), 1);
    EXPECT_EQ(AmountOf<VWidenOverstep>(4, 0, cp), 1);
    EXPECT_EQ(AmountOf<VCantingOverstep>(4, 10, cdi), 3);
    EXPECT_EQ(AmountOf<VPitOverstep>(2, 100, cdi), 1);
    // A damaged length gives a count, not undefined behaviour.
    EXPECT_EQ(AmountOf<VCantingOverstep>(2, std::numeric_limits<double>::quiet_NaN(), cdi), 0);
    EXPECT_EQ(AmountOf<VLevelOverstep>(2, 1e300, cp), INT64_MAX);

    // The extra column shows the amount of the level and gauge deviations.
    VOverstepData widen;
    widen.length = 1;
    // The widening gives an empty extra column at length 1, while the narrowing gives "0".
    EXPECT_EQ(VWidenOverstep(widen).GetExtraText(), L"");
    EXPECT_EQ(VNarrowOverstep(widen).GetExtraText(), L"0");
    widen.length = 25;
    EXPECT_EQ(VLevelOverstep(widen).GetExtraText(), L"1");
    // A pit gives no extra text even at length 25, where the level gives "1".
    EXPECT_EQ(VPitOverstep(widen).GetExtraText(), L"");
}

TEST(OverstepClasses, TextVariants)
{
    // One record reused by several classes; its comments mix temperature marks with plain text.
    VOverstepData data;
    data.value = 12.345;
    data.length = 7.5;
    data.type = 13;
    data.wayCoord = VWayCoord(12, 345.25f);
    data.comments = {L"25°C", L"ис", L" -3 °C ", L"25°F"};
    // 12.345 is shown with two decimals by these classes but unchanged by the pit.
    EXPECT_EQ(VAnpAverageOverstep(data).GetValueText(), L"12.35");
    EXPECT_EQ(VWidthCorrelationOverstep(data).GetValueText(), L"12.35");
    EXPECT_EQ(VWidthZeroOverstep(data).GetValueText(), L"12.35");
    EXPECT_EQ(VPitOverstep(data).GetValueText(), L"12.345");
    // Length 7.5 becomes "8" for the rich deviation and stays "7.5" for the pit.
    EXPECT_EQ(VRichOverstep(data).GetLengthText(), L"8");
    EXPECT_EQ(VPitOverstep(data).GetLengthText(), L"7.5");
    // Gap comments leave out the temperature marks.
    EXPECT_EQ(VZazorOverstep(data).GetCommentColumnText(), L" ис 25°F");
    EXPECT_EQ(VPitOverstep(data).GetCommentColumnText(), L"25°C ис  -3 °C  25°F");
    // The name and position texts append the same joined comments after their own prefix.
    EXPECT_EQ(VControlSectionOverstep(data).GetNameText(), L"Р 25°C ис  -3 °C  25°F");
    EXPECT_EQ(VCurveInfoOverstep(data).GetPositionText(), L"345.25 Р 25°C ис  -3 °C  25°F");

    // What is a temperature mark and what is not; a long comment costs no stack.
    const struct {
        std::wstring comment;
        bool mark;
    } marks[] = {
        {L"0°C", true},           {L"-40°C", true},    {L"\t- 7\n°C\r", true}, {std::wstring(30000, L' ') + L"5°C", true},
        {L"°C", false},           {L"-°C", false},     {L"--5°C", false},       {L"5° C", false},
        {L"5°c", false},          {L"5°C!", false},    {L"+5°C", false},        {L"5.5°C", false},
        {L"5°", false},           {L"", false},        {std::wstring(30000, L' '), false},
        {std::wstring(30000, L'7') + L"°C", true},
    };
    for (const auto& m : marks) {
        data.comments = {m.comment};
        // With a single comment, the gap column is empty exactly when that comment is a mark.
        EXPECT_EQ(VZazorOverstep(data).GetCommentColumnText().empty(), m.mark) << m.comment.substr(0, 20);
    }
    // Restores the four comments the earlier checks used; later checks in this test only read
    // other records.
    data.comments = {L"25°C", L"ис", L" -3 °C ", L"25°F"};

    // Canting and NPK values are slopes of a hundredth of the value.
    const struct {
        double value;
        const wchar_t* text;
    } slopes[] = {{0.5, L"0"}, {1, L"0"}, {2, L"1/50"}, {-4, L"-1/25"}, {1.5, L"1/67"}};
    for (const auto& s : slopes) {
        VOverstepData d;
        d.value = s.value;
        // Canting and summary NPK must agree on every row.
        EXPECT_EQ(VCantingOverstep(d).GetValueText(), s.text) << s.value;
        EXPECT_EQ(VSummaryNPKOverstep(d).GetValueText(), s.text) << s.value;
    }

    // Descriptions of their own.
    VOverstepData acc;
    acc.wayCoord = VWayCoord(5, 100);
    acc.coord = 5100;
    acc.type = 19;
    acc.value = 0.5;
    acc.length = 2;
    // The acceleration description shows kilometre and metre, the value 0.5 and length 2, with
    // blank fields after them.
    EXPECT_EQ(VAccelerationHorizontalOverstep(acc).GetDebugString(), L"5 км 100 м Уск  0.5 2   ");
    VOverstepData diff = acc;
    diff.value = 7.25;
    diff.type = 1;
    diff.prkSpeeds = VSpeeds(120, 80);
    // 7.25 is shown as "7.2"; the restriction field stays empty until restricted speeds are set.
    EXPECT_EQ(VDiffWidthOverstep(diff).GetDebugString(), L"Уш 7.2 ");
    diff.restrictedSpeeds = VSpeeds(100, 80);
    EXPECT_EQ(VDiffWidthOverstep(diff).GetDebugString(), L"Уш 7.2 100/80");
    VOverstepData wear = acc;
    wear.type = 0x01000009;
    wear.value = 3.05;
    // Type 0x01000009 is printed in decimal as 16777225, and 3.05 is shown with one decimal.
    EXPECT_EQ(VExtWearOverstep(wear).GetDebugString(), L"16777225 / 3.0");
}

TEST(OverstepClasses, PenaltiesByClass)
{
    // Restricting in the first category only; the free copy drops the restriction.
    VOverstepData restricting;
    restricting.prkSpeeds = VSpeeds(120, 80);
    restricting.restrictedSpeeds = VSpeeds(60, 80);
    VOverstepData free = restricting;
    free.restrictedSpeeds = VSpeeds();

    // Each row holds the penalties for the restricting, free and excluded records, in that order.
    std::map<std::string, std::vector<int>> points;  // restricting, free, excluded
    for (const Class& c : AllClasses()) {
        VOverstepPtr excluded = c.make(restricting);
        excluded->Exclude(L"r");
        const std::vector<int> p = {c.make(restricting)->GetPenalty(), c.make(free)->GetPenalty(),
                                    excluded->GetPenalty()};
        // Classes scoring nothing in all three cases are left out, so the map lists only
        // penalty-carrying classes.
        if (p != std::vector<int>{0, 0, 0})
            points[c.name] = p;
    }
    // A value of 0 matches no table row: the table classes carry points by
    // their restriction alone (the widening of degree 0 none at all).
    const std::vector<int> byRestriction = {100, 0, 0};
    // The excluded column is 0 for every listed class; only VLevel75Overstep and
    // VTransitionWidthOverstep score without a restriction.
    EXPECT_EQ(points, (std::map<std::string, std::vector<int>>{
                          {"V8PitGroupOverstep", byRestriction},
                          {"VDistortionGroupOverstep", byRestriction},
                          {"VDistortionOverstep", byRestriction},
                          {"VLevelOverstep", byRestriction},
                          {"VNarrowOverstep", byRestriction},
                          {"VPitOverstep", byRestriction},
                          {"VRichOverstep", byRestriction},
                          {"VLevel150Overstep", byRestriction},
                          {"VLevel75Overstep", {100, 100, 0}},
                          {"VOtvodWidthOverstep", byRestriction},
                          {"VPitGroupOverstep", byRestriction},
                          {"VReverseLevelOverstep", byRestriction},
                          {"VRichAndDistortionCombination", byRestriction},
                          {"VRichAndPitCombination", byRestriction},
                          {"VRichGroupOverstep", byRestriction},
                          {"VRichOrDistortionGroupOverstep", byRestriction},
                          {"VTransitionWidthOverstep", {20, 20, 0}},
                      }));
    // The restricting rich group shows its 100 points as text too.
    EXPECT_EQ(VRichGroupOverstep(restricting).GetPenaltyText(), L"100");
}

// Wave deviations are one when of one class and close by a limit that
// depends on the signs of their slopes.
TEST(OverstepClasses, SameWave)
{
    // A pit over 100 to 110 with a positive slope value; each check varies the other's span, sign
    // and the limit.
    const VPitOverstep pit(OverstepSpan(100, 110), 0.5);
    // A 2 m gap with both signs positive exceeds the same-sign limit of 1 m, whatever the limit
    // argument says.
    EXPECT_FALSE(pit.IsSameAs(VPitOverstep(OverstepSpan(112, 118), 0.2), 5));  // same sign: 1 m
    EXPECT_TRUE(pit.IsSameAs(VPitOverstep(OverstepSpan(112, 118), -0.2), 5));  // signs differ: 5 m
    // A 6 m gap exceeds even the opposite-sign limit of 5.
    EXPECT_FALSE(pit.IsSameAs(VPitOverstep(OverstepSpan(116, 118), -0.2), 5));
    // Value 0 counts as positive, so a 1 m gap meets the same-sign limit even with limit 0.
    EXPECT_TRUE(pit.IsSameAs(VPitOverstep(OverstepSpan(111, 118), 0.0), 0));   // 0 counts as positive
    // Overlapping spans are one wave whatever the limit, even a negative one.
    EXPECT_TRUE(pit.IsSameAs(VPitOverstep(OverstepSpan(105, 108), 0.2), -1));  // overlapping
    // Different classes are never one, even close together with a large limit.
    EXPECT_FALSE(pit.IsSameAs(VRichOverstep(OverstepSpan(105, 108), 0.5), 100));
    EXPECT_FALSE(pit.IsSameAs(VBasicOverstep(OverstepSpan(105, 108)), 100));
    const VRichOverstep rich(OverstepSpan(100, 110), -0.1);
    // Two negative rich values with a 1 m gap are one under the same-sign limit.
    EXPECT_TRUE(rich.IsSameAs(VRichOverstep(OverstepSpan(111, 115), -3), 0));
    // A 2 m same-sign gap exceeds 1 m even though the given limit is 9.
    EXPECT_FALSE(VDistortionOverstep(OverstepSpan(100, 110), 1).IsSameAs(VDistortionOverstep(OverstepSpan(112, 115), 1), 9));
    // The root rule compares no classes.
    EXPECT_TRUE(VBasicOverstep(OverstepSpan(100, 110)).IsSameAs(pit, 0));
    EXPECT_TRUE(VZazorOverstep(OverstepSpan(100, 110)).IsSameAs(VBasicOverstep(OverstepSpan(112, 118)), 2));
}

TEST(OverstepClasses, MeanValues)
{
    EXPECT_EQ(VCantingOverstep(OverstepSpan(0, 1), 1.5).GetMeanValue(), 1.5);
    EXPECT_EQ(VNPKOverstep(OverstepSpan(0, 1), -2).GetMeanValue(), -2);
    // The optional third argument is what GetCrossLevel returns.
    EXPECT_EQ(VCantingOverstep(OverstepSpan(0, 1), 1.5, 90).GetCrossLevel(), 90);
    EXPECT_EQ(VNPKOverstep(OverstepSpan(0, 1), -2, 86).GetCrossLevel(), 86);
    EXPECT_EQ(VExtWearOverstep(OverstepSpan(0, 1), 7).GetMeanValue(), 7);
    // A pit built without a value has mean 0.
    EXPECT_EQ(VPitOverstep(OverstepSpan(0, 1)).GetMeanValue(), 0);
}

TEST(PitExpressOverstep, FromWaveAndAtCoordinate)
{
    testing_support::FakeTrackSituation situation;
    std::vector<VPoint> points;
    // Points 1000 to 1010 with extremes at index 2 (4.0) and 7 (−3.6); counter, latitude and frame
    // code grow with the index.
    for (int i = 0; i <= 10; ++i) {
        VPoint p(1000 + i, i == 2 ? 4.0 : (i == 7 ? -3.6 : 0.0));
        p.counter = 500 + i;
        p.latitude = 0.001 * i;
        p.pprFrameCode = 70 + i;
        points.push_back(p);
    }
    // From the later extreme back to the earlier one: begin and end keep the wave's order.
    const VWave wave(points[7], points[2], std::span<const VPoint>(points));
    const VPitExpressOverstep left(wave, -1, situation);
    const VOverstepData& d = left.GetData();
    EXPECT_EQ(left.GetKind(), VOverstepKind::VPitExpressOverstep);
    EXPECT_EQ(d.begin, 1007);
    EXPECT_EQ(d.end, 1002);
    // The middle is (1007 + 1002) / 2 = 1004.5; the way coordinate uses 1005, which the fake track
    // places at kilometre 2, metre 5.
    EXPECT_EQ(d.coord, 1004.5);
    EXPECT_EQ(d.wayCoord, VWayCoord(2, 5)); // of the rounded coordinate, 1005
    EXPECT_EQ(d.startDpp, 507);
    EXPECT_EQ(d.endDpp, 502);
    // Of the two points nearest 1004.5, the one at 1004 is taken, giving counter 504 and frame
    // code 74.
    EXPECT_EQ(d.dpp, 504); // the earlier of the two points nearest the middle
    EXPECT_EQ(d.pprFrameCode, 74);
    // The start latitude is that of the wave's first point, index 7.
    EXPECT_DOUBLE_EQ(d.startLatitude, 0.007);
    // Both extremes report the swing 4.0 − (−3.6) = 7.6, the value rounds it to 8, and the length
    // is 1007 − 1002 = 5.
    EXPECT_DOUBLE_EQ(d.maxValue, 7.6);
    EXPECT_DOUBLE_EQ(d.minValue, 7.6);
    EXPECT_EQ(d.value, 8);
    EXPECT_EQ(d.length, 5);
    // Side −1 gives type 5 and side 1 gives type 6.
    EXPECT_EQ(d.type, 5u);
    EXPECT_EQ(d.side, -1);
    EXPECT_EQ(d.degree, 0);
    EXPECT_TRUE(d.prkSpeeds == VSpeeds());
    EXPECT_TRUE(d.roadName.empty());

    // Built at one coordinate: begin, end and middle coincide, value and length are 0, and the way
    // coordinate is taken at 1234.
    const VPitExpressOverstep right(1234.4, 1, situation);
    EXPECT_EQ(right.GetData().begin, 1234.4);
    EXPECT_EQ(right.GetData().end, 1234.4);
    EXPECT_EQ(right.GetData().coord, 1234.4);
    EXPECT_EQ(right.GetData().wayCoord, VWayCoord(2, 234));
    EXPECT_EQ(right.GetData().value, 0);
    EXPECT_EQ(right.GetData().length, 0);
    EXPECT_EQ(right.GetData().type, 6u);
    EXPECT_EQ(right.GetData().side, 1);
}

}  // namespace overstep_classes_test
