/*
 * Checks the wide-string column texts that VBasicOverstep and VOverstepAnalysis build from a
 * VOverstepData, and the one-line debug description that joins them. Each test fills a data
 * record, wraps it in an overstep and compares what the getters return. Exclude, AddPrefix and
 * AddComment change the columns after construction, and the detect options made by Modes decide
 * how many speeds show and whether degree 1 is shown. The name column is looked up by type code
 * and the type column by the whole word, so a word carrying flags reads differently in the two.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "baselib/vtime.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_types.h"

namespace overstep_texts_test {

using namespace overstep_type_words;

namespace {

// A left pit of degree 2 at km 123, metre 456.4.
VOverstepData LeftPit()
{
    // Begin and end lie 4 either side of coord; wayCoord holds the km and metre that the position
    // columns print.
    VOverstepData data;
    data.begin = 1000452.4;
    data.end = 1000460.4;
    data.coord = 1000456.4;
    data.wayCoord = VWayCoord(123, 456.4f);
    data.type = 5;
    data.degree = 2;
    data.value = 12.5;
    data.length = 8;
    return data;
}

}  // namespace

TEST(OverstepTexts, ColumnsOfAPlainDeviation)
{
    VBasicOverstep pit(LeftPit());
    // 456.4 prints as 456 in the position and metre columns, so the fraction is dropped.
    EXPECT_EQ(pit.GetPositionText(), L"456");
    EXPECT_EQ(pit.GetKmText(), L"123");
    EXPECT_EQ(pit.GetMetreText(), L"456");
    EXPECT_EQ(pit.GetNameText(), L"Пр.лв");
    // The type column ends with a space after the name; the name column has none.
    EXPECT_EQ(pit.GetTypeText(), L"Пр.лв ");
    EXPECT_EQ(pit.GetDegreeText(), L"2");
    EXPECT_EQ(pit.GetValueText(), L"12.5");
    EXPECT_EQ(pit.GetLengthText(), L"8");
    // A plain VBasicOverstep holds no penalty, and with no extra data both columns are empty.
    EXPECT_EQ(pit.GetExtraText(), L"");
    EXPECT_EQ(pit.GetPenaltyText(), L"");
    // onSwitch is left false, which prints as a dash.
    EXPECT_EQ(pit.GetOnSwitchText(), L"-");

    // The prefix goes in front of the name; the comment has a column of its own.
    pit.AddPrefix(L"3");
    pit.AddComment(L"м");
    EXPECT_EQ(pit.GetNameText(), L"3Пр.лв");
    EXPECT_EQ(pit.GetCommentColumnText(), L"м");
    // After exclusion the degree column is blank.
    pit.Exclude(L"r");
    EXPECT_EQ(pit.GetDegreeText(), L"");

    VOverstepData data = LeftPit();
    // Large values switch to exponent form with six significant digits, 1234567 giving
    // 1.23457e+06. A length of 0.1 + 0.2 prints as 0.3, not at full precision.
    data.value = 1234567.0;
    data.length = 0.1 + 0.2;
    EXPECT_EQ(VBasicOverstep(data).GetValueText(), L"1.23457e+06");
    EXPECT_EQ(VBasicOverstep(data).GetLengthText(), L"0.3");
}

// The name column asks with the type code, the type column with the whole word.
TEST(OverstepTexts, NameAndTypeOfAFlaggedWord)
{
    VOverstepData data;
    // The whole word with two flags gives its own name П, followed by the word for each flag, each
    // word ending in a space.
    data.type = F1 | F3 | 11;
    EXPECT_EQ(VBasicOverstep(data).GetTypeText(), L"П м гр ");
    data.type = F1 | 5;
    EXPECT_EQ(VBasicOverstep(data).GetTypeText(), L"Пр.лв. м ");
    EXPECT_EQ(VBasicOverstep(data).GetNameText(), L"Пр.лв");
    // With no name for the whole word, the text is an empty name, a separating space, and then the
    // flag word.
    data.type = F3 | 5;  // no row for the whole word
    EXPECT_EQ(VBasicOverstep(data).GetTypeText(), L" гр ");
    // Word 109 has no name, so the prefix alone fills the name column.
    data.type = 109;
    data.prefixes = {L"x"};
    EXPECT_EQ(VBasicOverstep(data).GetNameText(), L"x");
}

TEST(OverstepTexts, PenaltySpeedAndPassportColumns)
{
    VOverstepData data = LeftPit();
    // With 120 and 80 set, a third category is absent and prints as a dash. A restricted speed
    // shows only when it is lower: 60 against 120 shows, and 80 against 80 does not.
    data.prkSpeeds = VSpeeds(120, 80);
    data.restrictedSpeeds = VSpeeds(60, 80);
    // The last argument is the stored penalty, printed as 100.
    VOverstepAnalysis stored(data, 1, 1, 100);
    EXPECT_EQ(stored.GetPenaltyText(), L"100");
    EXPECT_EQ(stored.GetCategorySpeedText(0), L"120");
    EXPECT_EQ(stored.GetCategorySpeedText(2), L"-");
    EXPECT_EQ(stored.GetRestrictedCategorySpeedText(0), L"60");
    EXPECT_EQ(stored.GetRestrictedCategorySpeedText(1), L"-");  // not lower
    EXPECT_EQ(stored.GetRestrictedCategorySpeedText(2), L"-");
    // Exclusion also empties the penalty column.
    stored.Exclude(L"r");
    EXPECT_EQ(stored.GetPenaltyText(), L"");

    // A radius shows only from 1 up to 49999, so 50000, 0 and 0.9 print a dash. A level prints a
    // dash only at 0 and otherwise keeps its sign and fraction.
    const struct {
        double radius, level;
        const wchar_t* radiusText;
        const wchar_t* levelText;
    } cases[] = {
        {50000, 0, L"-", L"-"}, {0, -3, L"-", L"-3"}, {49999, 15, L"49999", L"15"},
        {1, 0.5, L"1", L"0.5"}, {0.9, -0.25, L"-", L"-0.25"},
    };
    for (const auto& c : cases) {
        VOverstepData d;
        d.passportRadius = c.radius;
        d.passportLevel = c.level;
        // onSwitch set prints +.
        d.onSwitch = true;
        const VBasicOverstep o(d);
        EXPECT_EQ(o.GetPassportRadiusText(), c.radiusText) << c.radius;
        EXPECT_EQ(o.GetPassportLevelText(), c.levelText) << c.level;
        EXPECT_EQ(o.GetOnSwitchText(), L"+");
    }
}

TEST(OverstepTexts, TimeIsLocalToTheMillisecond)
{
    VOverstepData data;
    // The quarter second comes out as 250 after the seconds field. The expected text is built from
    // the same VTime, so the local date fields match whatever the machine's time zone is.
    data.time = VTime(static_cast<time64_t>(1700000000)).ToSeconds() + 0.25;
    const VTime t(static_cast<time64_t>(1700000000));
    wchar_t expected[64];
    swprintf(expected, 64, L"%02i.%02i.%04i %02i:%02i:%02i:250", t.day, t.month, t.year, t.hour, t.minute,
             t.second);
    EXPECT_EQ(VBasicOverstep(data).GetTimeText(), expected);
}

namespace {

// Sets the instruction and the degree-1 switch by their text values, as the options store them.
std::shared_ptr<const VDetectOptions> Modes(const wchar_t* instruction, bool showDegree1 = false)
{
    auto options = std::make_shared<VDetectOptions>();
    options->GetOption(L"INSTRUCTION").SetValue(instruction);
    options->GetOption(L"SHOW_DEGREE1_GEOMETRY").SetValue(showDegree1 ? L"Да" : L"Нет");
    return options;
}

}  // namespace

// Empty columns keep their blanks.
TEST(OverstepTexts, Description)
{
    // Each column is followed by a blank even when it is empty. After the length there is one
    // empty column, then the restriction and comment columns, which gives the three trailing
    // blanks.
    EXPECT_EQ(VBasicOverstep(LeftPit()).GetDebugString(), L"123 км 456 м (1000456.00) Пр.лв 2 12.5 8   ");

    VOverstepData data = LeftPit();
    data.prkSpeeds = VSpeeds(140, 90);
    data.prkSpeeds.SetSpeed(3, 70);
    data.restrictedSpeeds = VSpeeds(60, 90);
    data.restrictedSpeeds.SetSpeed(3, 40);
    data.comments = {L"м"};
    // ЦП-617 adds the third speed with the cр. mark. 60 is below 140, 90 is not below 90 and
    // becomes a dash, and 40 is below 70.
    data.options = Modes(L"ЦП-617");
    EXPECT_EQ(VOverstepAnalysis(data, 1, 1, 100).GetDebugString(),
              L"123 км 456 м (1000456.00) Пр.лв 2 12.5 8  60/-/cр.40 м");
    // ЦДИ-436/р shows only the first two speeds, so the third restriction is gone.
    data.options = Modes(L"ЦДИ-436/р");
    EXPECT_EQ(VBasicOverstep(data).GetDebugString(), L"123 км 456 м (1000456.00) Пр.лв 2 12.5 8  60/- м");
}

TEST(OverstepTexts, SpeedColumnsFollowTheInstruction)
{
    VOverstepData data;
    data.prkSpeeds = VSpeeds(140, 90);
    data.prkSpeeds.SetSpeed(3, 70);
    data.restrictedSpeeds = VSpeeds(60, 100);
    data.options = Modes(L"ЦДИ-436/р");
    VBasicOverstep cdi(data);
    EXPECT_EQ(cdi.GetPrkSpeedsText(), L"140/90");
    // Only the passenger speed is lowered; the freight speed is not.
    EXPECT_EQ(cdi.GetRestrictionText(), L"60/-");
    cdi.Exclude(L"r");
    EXPECT_EQ(cdi.GetRestrictionText(), L"");

    data.options = Modes(L"ЦП-617");
    // ЦП-617 adds the third speed to the set-speed column as well.
    EXPECT_EQ(VBasicOverstep(data).GetPrkSpeedsText(), L"140/90/cр.70");
    data.options.reset();  // the built-in defaults: "ЦДИ-436/р"
    EXPECT_EQ(VBasicOverstep(data).GetPrkSpeedsText(), L"140/90");
    // With no restricted speeds at all, the column is empty rather than dashes.
    data.restrictedSpeeds = VSpeeds();
    EXPECT_EQ(VBasicOverstep(data).GetRestrictionText(), L"");
}

TEST(OverstepTexts, VisibilityOfDegreeOne)
{
    // Only degree 1 depends on the switch; every other degree in 0 to 4 is shown in both modes.
    for (bool show : {false, true})
        for (int64_t degree = 0; degree <= 4; ++degree) {
            VOverstepData data;
            data.degree = degree;
            data.options = Modes(L"ЦДИ-436/р", show);
            const VBasicOverstep o(data);
            EXPECT_EQ(o.IsShown(), degree != 1 || show) << degree << show;
            EXPECT_EQ(o.IsShownSecondary(), degree != 1 || show) << degree << show;
        }
    VOverstepData data;
    data.degree = 1;
    // With no options, degree 1 is hidden, as when the switch is off.
    EXPECT_FALSE(VBasicOverstep(data).IsShown());
}

}  // namespace overstep_texts_test
