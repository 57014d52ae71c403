/*
 * Tests VOption, a single named setting. The constructor makes the given value the default and
 * hashes both name and value. Choices come from AddChoice or from a semicolon-separated list.
 * SetValue and the yes/no tests accept exact text only, and the number getters parse strictly and
 * throw a message naming the value and the description. Write emits two CR LF lines in UTF-8.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

#include "calclib/options/option.h"

namespace option_test {

namespace {

// The AddChoice calls chain, adding the two yes/no choices in order.
VOption YesNo(const std::wstring& name, const std::wstring& value)
{
    VOption o(VOption::Text, name, value, L"Карточки кривых", L"выводить разметку");
    o.AddChoice(L"Да").AddChoice(L"Нет");
    return o;
}

// Has no choices, so any text is accepted; the description appears in conversion error messages.
VOption Free(const std::wstring& value, const std::wstring& description = L"минимальная длина кривой (м)")
{
    return VOption(VOption::Text, L"MIN_CURVE_LENGTH", value, L"План", description);
}

std::string Lines(const VOption& o)
{
    std::ostringstream out;
    o.Write(out);
    return out.str();
}

}  // namespace

TEST(VOption, BuiltWithValueAsDefaultAndHashes)
{
    VOption o(VOption::FolderPath, L"SAVE_FOLDER", L"D:\\X\\", L"Ведомости", L"Произвольная папка");
    EXPECT_EQ(o.GetKind(), 2u);
    EXPECT_EQ(o.GetName(), L"SAVE_FOLDER");
    EXPECT_EQ(o.GetValue(), L"D:\\X\\");
    // With no separate default argument, the initial value doubles as the default.
    EXPECT_EQ(o.GetDefault(), L"D:\\X\\");
    EXPECT_EQ(o.GetGroup(), L"Ведомости");
    EXPECT_EQ(o.GetDescription(), L"Произвольная папка");
    EXPECT_EQ(o.GetNameHash(), HashName(L"SAVE_FOLDER"));
    EXPECT_EQ(o.GetValueHash(), HashName(L"D:\\X\\"));
    EXPECT_EQ(o.GetChoiceCount(), 0u);

    // The sixth argument is split at semicolons into three choices; index 3 is past the end and
    // throws out_of_range.
    VOption c(VOption::Text, L"UPLOAD_PREVIEW", L"Да", L"Общие настройки", L"Предварительный просмотр", L"Да;Нет;авто");
    ASSERT_EQ(c.GetChoiceCount(), 3u);
    EXPECT_EQ(c.GetChoice(2), L"авто");
    EXPECT_THROW(c.GetChoice(3), std::out_of_range);
}

TEST(VOption, SetValueTakesOnlyExactChoices)
{
    VOption o = YesNo(L"SHOW_MARKS", L"Да");
    o.SetValue(L"Нет");
    EXPECT_EQ(o.GetValue(), L"Нет");
    EXPECT_TRUE(o.IsNo());
    EXPECT_EQ(o.GetChoiceIndex(), 1u);
    for (const wchar_t* bad : {L"нет", L"Нет ", L" Нет", L"", L"Yes"}) {
        // Resetting to a valid choice first shows that a rejected text does not keep the previous
        // value: it falls back to the default, and the hash follows.
        o.SetValue(L"Нет");
        o.SetValue(bad);
        EXPECT_EQ(o.GetValue(), L"Да");
        EXPECT_EQ(o.GetValueHash(), HashName(L"Да"));
    }

    // A free option takes any text, also an empty one.
    VOption f = Free(L"25");
    f.SetValue(L" x = y ");
    EXPECT_EQ(f.GetValue(), L" x = y ");
    f.SetValue(L"");
    EXPECT_EQ(f.GetValue(), L"");
    EXPECT_TRUE(f.IsValue(L""));
}

TEST(VOption, SetChoiceAndChoiceIndex)
{
    VOption o(VOption::Text, L"SCALE", L"основной", L"Графическая диаграмма", L"Масштаб");
    o.AddChoice(L"основной").AddChoice(L"дополнительный 1").AddChoice(L"дополнительный 2");
    o.SetChoice(2);
    EXPECT_EQ(o.GetValue(), L"дополнительный 2");
    EXPECT_TRUE(o.IsValue(L"дополнительный 2"));
    EXPECT_TRUE(o.IsValueHash(HashName(L"дополнительный 2")));
    EXPECT_EQ(o.GetChoiceIndex(), 2u);
    EXPECT_THROW(o.SetChoice(3), std::out_of_range);
    // A failed SetChoice leaves the value as it was.
    EXPECT_EQ(o.GetValue(), L"дополнительный 2");

    VOption f = Free(L"x");
    f.AddChoice(L"a");  // the value is none of the choices
    // When the value matches no choice, GetChoiceIndex returns the choice count, here 1.
    EXPECT_EQ(f.GetChoiceIndex(), 1u);
}

TEST(VOption, YesAndNoAreExact)
{
    struct Case {
        const wchar_t* value;
        bool yes, no;
    } cases[] = {
        {L"Да", true, false}, {L"Нет", false, true}, {L"да", false, false},
        {L"Да ", false, false}, {L"нет", false, false}, {L"", false, false},
    };
    // A lower-case first letter or a trailing blank already breaks the match, and an empty text is
    // neither yes nor no.
    for (const auto& c : cases) {
        VOption o = Free(c.value);
        EXPECT_EQ(o.IsYes(), c.yes);
        EXPECT_EQ(o.IsNo(), c.no);
    }
}

TEST(VOption, NumberConversions)
{
    EXPECT_EQ(Free(L"1548.0").GetFloat(), 1548.0f);
    EXPECT_EQ(Free(L"-2.5").GetDouble(), -2.5);
    EXPECT_EQ(Free(L"+7").GetDouble(), 7.0);
    // Both ends of the signed 32-bit range convert; one past either end throws, as the loops below
    // show.
    EXPECT_EQ(Free(L"-2147483648").GetInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Free(L"2147483647").GetInt(), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(std::isinf(Free(L"inf").GetDouble()));
    EXPECT_TRUE(std::isnan(Free(L"nan").GetFloat()));

    // Parsing takes the whole text or nothing: a comma separator, a blank at either end, an empty
    // text or trailing letters each throw runtime_error.
    for (const wchar_t* bad : {L"1,5", L"", L" 1", L"1 ", L"abc", L"1.5x"})
        EXPECT_THROW(Free(bad).GetDouble(), std::runtime_error) << bad;
    // GetInt refuses a fractional text rather than truncating it.
    for (const wchar_t* bad : {L"1.5", L"2147483648", L"-2147483649", L"", L"7 "})
        EXPECT_THROW(Free(bad).GetInt(), std::runtime_error);
    EXPECT_THROW(Free(L"1,5").GetFloat(), std::runtime_error);

    // The value changes: so does the number.
    VOption o = Free(L"10");
    o.SetValue(L"12.5");
    EXPECT_EQ(o.GetDouble(), 12.5);
    // 12.5 is a valid double but not an int.
    EXPECT_THROW(o.GetInt(), std::runtime_error);
    o.SetValue(L"x");
    EXPECT_THROW(o.GetDouble(), std::runtime_error);
}

TEST(VOption, ConversionErrorNamesValueAndDescription)
{
    try {
        Free(L"1,5", L"Порог длины (м)").GetDouble();
        FAIL();
    } catch (const std::runtime_error& e) {
        std::string what = e.what();
        // Only the prefix up to the source file name is pinned, so the line number after it may
        // change.
        EXPECT_EQ(what.rfind("Некорректное значение 1,5 параметра Порог длины (м) option.cpp:", 0), 0u) << what;
    }
}

TEST(VOption, WritesTwoLinesInUtf8WithCrLf)
{
    VOption format(VOption::Text, L"REPORT_FILE_FORMAT", L"HTML", L"Ведомости", L"Формат файла");
    format.AddChoice(L"HTML").AddChoice(L"XML");
    EXPECT_EQ(Lines(format), "// Ведомости : Формат файла [HTML;XML]\r\nREPORT_FILE_FORMAT=HTML\r\n");

    VOption folder(VOption::FolderPath, L"SAVE_FOLDER", L"", L"Ведомости", L"Произвольная папка");
    const std::string bytes = Lines(folder);
    // Without choices the bracket part is dropped, and an empty value still writes NAME= on its
    // own.
    EXPECT_EQ(bytes, "// Ведомости : Произвольная папка\r\nSAVE_FOLDER=\r\n");
    // UTF-8 without a byte-order mark: "В" is D0 92.
    ASSERT_GE(bytes.size(), 5u);
    EXPECT_EQ(bytes.substr(0, 5), "// \xD0\x92");
}

}  // namespace option_test
