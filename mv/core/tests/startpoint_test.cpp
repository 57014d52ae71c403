#include <gtest/gtest.h>

#include <string>

#include "baselib/encoding.h"
#include "mv/core/startpoint.h"

namespace startpoint_test {

TEST(StartPointMetres, FiniteDecimalsWithAPointOnly)
{
    struct Case {
        std::wstring text;
        bool parses;
        float value;
    };
    const Case cases[] = {
        {L"12.5", true, 12.5f},
        {L"0", true, 0.0f},
        {L"-3", true, -3.0f},
        {L"+4.25", true, 4.25f},
        {L"7.", true, 7.0f},
        {L".5", true, 0.5f},
        {L"-.5", true, -0.5f},
        {L"999.999", true, 999.999f},
        // The largest whole float, and one digit more: inf as a float.
        {L"340282346638528859811704183484516925440", true, 3.40282346638528859811704183484516925440e38f},
        {L"3402823466385288598117041834845169254400", false, 0.0f},
        // Beyond a double: out of range, though read whole.
        {L"1" + std::wstring(400, L'0'), false, 0.0f},
        {L"", false, 0.0f},
        {L"-", false, 0.0f},
        {L".", false, 0.0f},
        {L"+.", false, 0.0f},
        {L"nan", false, 0.0f},
        {L"inf", false, 0.0f},
        {L"-inf", false, 0.0f},
        {L"1e3", false, 0.0f},
        {L"12abc", false, 0.0f},
        {L"12,5", false, 0.0f},
        {L"1.2.3", false, 0.0f},
        {L" 1", false, 0.0f},
        {L"1 ", false, 0.0f},
        {L"+-1", false, 0.0f},
        {L"1-", false, 0.0f},
        {L"+", false, 0.0f},
        {L"--1", false, 0.0f},
        {L"0x10", false, 0.0f},
        {L"\x0661", false, 0.0f},  // a digit of another script
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToUtf8(c.text));
        float value = -99.0f;
        EXPECT_EQ(ParseStartMetres(c.text, value), c.parses);
        EXPECT_EQ(value, c.parses ? c.value : -99.0f);
    }
}

TEST(StartPointMetres, WholeMetresAsShown)
{
    EXPECT_EQ(FormatWholeMetres(1234.6), L"1235");
    EXPECT_EQ(FormatWholeMetres(1234.4), L"1234");
    EXPECT_EQ(FormatWholeMetres(0.0), L"0");
    EXPECT_EQ(FormatWholeMetres(126000.0), L"126000");
    EXPECT_EQ(FormatWholeMetres(-12.7), L"-13");
}

// The point follows every field that parses; a field that does not blocks
// the answer until it is mended, whichever field was edited last.
TEST(StartPointEdit, AnswerOnlyWhileBothFieldsParse)
{
    VStartPointEdit edit(VWayCoord(127, 456.7f));
    EXPECT_EQ(edit.GetKmText(), L"127");
    EXPECT_EQ(edit.GetMetreText(), L"457");
    EXPECT_TRUE(edit.CanAccept());
    EXPECT_EQ(edit.GetStartPoint(), VWayCoord(127, 456.7f));

    struct Step {
        bool km;  // which field
        const wchar_t* text;
        bool accept;
        VWayCoord point;
    };
    const Step steps[] = {
        {true, L"12a", false, VWayCoord(127, 456.7f)},
        {true, L"12", true, VWayCoord(12, 456.7f)},
        {false, L"nan", false, VWayCoord(12, 456.7f)},
        {false, L"100.5", true, VWayCoord(12, 100.5f)},
        // A bad kilometre is not mended by a good metre typed after it.
        {true, L"1x", false, VWayCoord(12, 100.5f)},
        {false, L"200", false, VWayCoord(12, 200.0f)},
        {true, L"", false, VWayCoord(12, 200.0f)},
        {true, L"2147483648", false, VWayCoord(12, 200.0f)},
        {true, L"2147483647", true, VWayCoord(2147483647, 200.0f)},
        {true, L"-2147483648", true, VWayCoord(-2147483648, 200.0f)},
        {true, L"-2147483649", false, VWayCoord(-2147483648, 200.0f)},
        {true, L"3", true, VWayCoord(3, 200.0f)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(WStringToUtf8(s.text));
        if (s.km)
            edit.SetKmText(s.text);
        else
            edit.SetMetreText(s.text);
        EXPECT_EQ(edit.CanAccept(), s.accept);
        EXPECT_EQ(edit.GetStartPoint(), s.point);
    }
}

}  // namespace startpoint_test
