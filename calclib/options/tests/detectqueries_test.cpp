/*
 * Tests the typed queries of VDetectOptions against the option values they read: yes/no switches,
 * the width and wear source tables, passport and scale choices, instruction codes and the express
 * thresholds.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/encoding.h"
#include "calclib/options/detectoptions.h"

namespace detectqueries_test {

namespace {

// The yes and no texts the yes/no choices use.
const wchar_t* YN(bool yes) { return yes ? L"Да" : L"Нет"; }

// Set checks the value took hold, so a text the option rejects fails the test here instead of
// leaving a default to be queried.
void Set(VDetectOptions& d, const wchar_t* key, const std::wstring& value)
{
    d.GetOption(key).SetValue(value);
    ASSERT_EQ(d.GetOption(key).GetValue(), value) << WStringToUtf8(key);
}

}  // namespace

TEST(DetectQueries, YesNoFamily)
{
    struct Case {
        const wchar_t* key;
        bool (VDetectOptions::*query)() const;
    } cases[] = {
        {L"USE_CURV", &VDetectOptions::UseCurv},
        {L"USE_LEVEL", &VDetectOptions::UseLevel},
        {L"USE_PIT_LEFT", &VDetectOptions::UsePitLeft},
        {L"USE_PIT_RIGHT", &VDetectOptions::UsePitRight},
        {L"USE_RICH_LEFT", &VDetectOptions::UseRichLeft},
        {L"USE_RICH_RIGHT", &VDetectOptions::UseRichRight},
        {L"USE_ZAZOR_LEFT", &VDetectOptions::UseZazorLeft},
        {L"USE_ZAZOR_RIGHT", &VDetectOptions::UseZazorRight},
        {L"USE_MAG_ZAZOR_LEFT", &VDetectOptions::UseMagZazorLeft},
        {L"USE_MAG_ZAZOR_RIGHT", &VDetectOptions::UseMagZazorRight},
        {L"USE_TEMP_LEFT", &VDetectOptions::UseTempLeft},
        {L"USE_TEMP_RIGHT", &VDetectOptions::UseTempRight},
        {L"USE_BUTT_STRAP_LEFT", &VDetectOptions::UseButtStrapLeft},
        {L"USE_BUTT_STRAP_RIGHT", &VDetectOptions::UseButtStrapRight},
        {L"COORDINATES_CORRECTION_GPS", &VDetectOptions::UseCoordCorrectionGps},
        {L"SHOW_DEGREE1_GEOMETRY", &VDetectOptions::ShowDegree1Geometry},
        {L"SHOW_CONTROL_SECTION_SKO", &VDetectOptions::ShowControlSectionSko},
        {L"SHOW_FALLBACK_OVERSTEPS", &VDetectOptions::ShowFallbackOversteps},
        {L"COORDINATES_CORRECTION_RFID", &VDetectOptions::UseCoordCorrectionRfid},
    };
    for (const auto& c : cases) {
        VDetectOptions d;
        // Yes, no, yes: the query must follow each change, not only differ from a default.
        for (bool yes : {true, false, true}) {
            Set(d, c.key, YN(yes));
            EXPECT_EQ((d.*c.query)(), yes) << WStringToUtf8(c.key);
        }
    }
}

TEST(DetectQueries, UseWidthTruthTable)
{
    const wchar_t* sources[] = {L"стандарт", L"спереди", L"сзади", L"ППР", L"авто"};
    for (int s = 0; s < 5; ++s)
        for (int bits = 0; bits < 16; ++bits) {
            // Each of the 16 bit patterns sets the four width switches independently.
            bool w = bits & 1, f = bits & 2, b = bits & 4, p = bits & 8;
            VDetectOptions d;
            Set(d, L"WIDTH_SOURCE", sources[s]);
            Set(d, L"USE_WIDTH", YN(w));
            Set(d, L"USE_WIDTH_FRONT", YN(f));
            Set(d, L"USE_WIDTH_BACK", YN(b));
            Set(d, L"USE_WIDTH_PPR", YN(p));
            // The source chooses which switch UseWidth reads; "авто" needs both front and back, so
            // s = 4 with bits = 2 (front only) expects false.
            const bool expected[] = {w, f, b, p, f && b};
            EXPECT_EQ(d.UseWidth(), expected[s]) << s << " " << bits;
        }
}

TEST(DetectQueries, UseWearTruthTable)
{
    const wchar_t* sources[] = {L"ППР", L"ППР по рабочей грани"};
    for (int s = 0; s < 2; ++s)
        for (int bits = 0; bits < 8; ++bits) {
            bool standard = bits & 1, ppr = bits & 2, edge = bits & 4;
            VDetectOptions d;
            Set(d, L"WEAR_SOURCE", sources[s]);
            Set(d, L"USE_WEAR_LEFT", YN(standard));
            Set(d, L"USE_WEAR_LEFT_PPR", YN(ppr));
            Set(d, L"USE_WEAR_INT_LEFT_PPR", YN(edge));
            // The right side reads the right keys only: mirror the opposite.
            Set(d, L"USE_WEAR_RIGHT", YN(!standard));
            Set(d, L"USE_WEAR_RIGHT_PPR", YN(!ppr));
            Set(d, L"USE_WEAR_INT_RIGHT_PPR", YN(!edge));
            // With "ППР" only the *_PPR switch counts, with "ППР по рабочей грани" only the INT
            // switch; the plain USE_WEAR_* switch never does. Example: s = 1, bits = 4 expects
            // left true and right false.
            EXPECT_EQ(d.UseWearLeft(), s == 0 ? ppr : edge) << s << " " << bits;
            EXPECT_EQ(d.UseWearRight(), s == 0 ? !ppr : !edge) << s << " " << bits;
        }
    // "стандарт" is no choice of WEAR_SOURCE: the standard channel never counts.
    VDetectOptions d;
    // Set directly, without Set's read-back check, since the value is not among the choices.
    d.GetOption(L"WEAR_SOURCE").SetValue(L"стандарт");
    Set(d, L"USE_WEAR_INT_LEFT_PPR", L"Нет");
    EXPECT_FALSE(d.UseWearLeft());
}

TEST(DetectQueries, Passport)
{
    struct Case {
        const wchar_t* value;
        bool use, automatic, zalvir, ekasui, di;
    } cases[] = {
        {L"кривые ДИ", true, false, false, false, true},
        {L"кривые ЕКАСУИ", true, false, false, true, false},
        {L"кривые ЗАЛВИР", true, false, true, false, false},
        {L"автоматический выбор", true, true, false, false, false},
        {L"нет", false, false, false, false, false},
    };
    // Only "нет" turns UsePassport off; "автоматический выбор" uses the passport without any one
    // curve source.
    for (const auto& c : cases) {
        VDetectOptions d;
        Set(d, L"PASSPORT", c.value);
        EXPECT_EQ(d.UsePassport(), c.use);
        EXPECT_EQ(d.IsPassportAuto(), c.automatic);
        EXPECT_EQ(d.IsPassportZalvirCurves(), c.zalvir);
        EXPECT_EQ(d.IsPassportEkasuiCurves(), c.ekasui);
        EXPECT_EQ(d.IsPassportDiCurves(), c.di);
    }
}

TEST(DetectQueries, Scales)
{
    struct Case {
        const wchar_t* value;
        double scale, extra, geometry;
    } cases[] = {
        {L"основной", 40.0, 20.0, 40.0},
        {L"дополнительный 1", 20.0, 10.0, 20.0},
        {L"дополнительный 2", 40.0, 10.0, 20.0},
    };
    // Each SCALE choice gives its own triple; the second extra choice keeps the main scale 40 but
    // halves the other two.
    for (const auto& c : cases) {
        VDetectOptions d;
        Set(d, L"SCALE", c.value);
        EXPECT_EQ(d.GetScale(), c.scale);
        EXPECT_EQ(d.GetExtraChannelScale(), c.extra);
        EXPECT_EQ(d.GetGeometryChannelScale(), c.geometry);
    }
}

TEST(DetectQueries, InstructionQueriesNeverBothTrue)
{
    VDetectOptions d;
    // A fresh set answers CDI436, not CP617; over every choice exactly one of the two holds.
    EXPECT_TRUE(d.IsInstructionCDI436());
    EXPECT_FALSE(d.IsInstructionCP617());
    auto& instruction = d.GetOption(L"INSTRUCTION");
    for (size_t i = 0; i < instruction.GetChoiceCount(); ++i) {
        instruction.SetChoice(i);
        EXPECT_NE(d.IsInstructionCDI436(), d.IsInstructionCP617()) << i;
    }
    instruction.SetValue(L"ЦП-617");
    EXPECT_TRUE(d.IsInstructionCP617());
    // The compare is case-sensitive: "цп-617" is not CP617 and so counts as CDI436.
    instruction.SetValue(L"цп-617");
    EXPECT_TRUE(d.IsInstructionCDI436());
    EXPECT_FALSE(d.IsInstructionCP617());
}

TEST(DetectQueries, ExpressThresholds)
{
    VDetectOptions d;
    // Defaults of the four express thresholds, read as float.
    EXPECT_EQ(d.GetExpressWidenThreshold(), 1548.0f);
    EXPECT_EQ(d.GetExpressNarrowThreshold(), 1510.0f);
    EXPECT_EQ(d.GetExpressWearThreshold(), 18.0f);
    EXPECT_EQ(d.GetExpressZazorThreshold(), 26.0f);
    Set(d, L"EXPRESS_ZAZOR_THRESHOLD", L"24.5");
    EXPECT_EQ(d.GetExpressZazorThreshold(), 24.5f);
    // A comma decimal separator is not parsed; the getter throws std::runtime_error.
    Set(d, L"EXPRESS_ZAZOR_THRESHOLD", L"24,5");
    EXPECT_THROW(d.GetExpressZazorThreshold(), std::runtime_error);
}

TEST(DetectQueries, InstructionCodeOfAnOptionValue)
{
    // A free-text option, so that values outside the dialog's choices (an
    // older file's "ЦП-515", a misspelling) reach the code too.
    VOptionSet set;
    // Kind Text with an empty default accepts any string, so the code mapping itself is tested.
    set.AddOption(VOption(VOption::Text, L"INSTRUCTION", L"", L"g", L"d"));
    const struct {
        const wchar_t* value;
        int code;
    } cases[] = {
        {L"ЦП-515", 1}, {L"ЦДИ-436/р", 2}, {L"ЦП-617", 3}, {L"цп-617", 0}, {L"ЦП-617 ", 0}, {L"", 0},
    };
    for (const auto& c : cases) {
        set.GetOption(L"INSTRUCTION").SetValue(c.value);
        EXPECT_EQ(GetInstructionCode(set, L"INSTRUCTION"), c.code) << WStringToUtf8(c.value);
    }
    // An option name the set lacks throws rather than giving 0.
    EXPECT_THROW(GetInstructionCode(set, L"NO_SUCH_OPTION"), std::runtime_error);

    VDetectOptions d;
    // A fresh VDetectOptions maps to code 2, ЦДИ-436/р.
    EXPECT_EQ(GetInstructionCode(d, L"INSTRUCTION"), 2);
    d.GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    EXPECT_EQ(GetInstructionCode(d, L"INSTRUCTION"), 3);
}

TEST(InstructionCodes, NamesAndStoredForms)
{
    EXPECT_EQ(GetInstructionName(1), L"ЦП-515");
    EXPECT_EQ(GetInstructionName(2), L"ЦДИ-436/р");
    EXPECT_EQ(GetInstructionName(3), L"ЦП-617");
    // Codes outside 1 to 3 are named "Неизвестно".
    for (int code : {0, 4, -1})
        EXPECT_EQ(GetInstructionName(code), L"Неизвестно") << code;
    // Only the three known codes survive a stored field; the rest read as 0.
    const struct {
        int64_t stored;
        int code;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}, {4, 0}, {-1, 0}, {65535, 0}, {int64_t(1) << 32 | 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(FromStoredInstructionCode(c.stored), c.code) << c.stored;
    }
    for (int code : {1, 2, 3})
        EXPECT_EQ(ToStoredInstructionCode(code), code);
    // Writing maps unknown codes such as 4, -1 and 1000 to 0 too.
    for (int code : {0, 4, -1, 1000})
        EXPECT_EQ(ToStoredInstructionCode(code), 0) << code;
}

}  // namespace detectqueries_test
