/*
 * Checks ParseKeyValueList, which splits text at ';' into "key=value" pairs, trims spaces and
 * tabs, skips empty tokens and keeps the first value of a repeated key. Also checks
 * ParseColumnCaptions, whose keys ignore case.
 */
#include "reportlib/keyvaluelist.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "baselib/encoding.h"

namespace keyvaluelist_test {

using Map = std::map<std::wstring, std::wstring>;

TEST(KeyValueList, Table)
{
    const struct {
        std::wstring text;
        Map pairs;
    } cases[] = {
        {L"a=1;;b = 2", {{L"a", L"1"}, {L"b", L"2"}}},
        {L"a=1;a=2", {{L"a", L"1"}}},
        {L"Да=1;Нет=0", {{L"Да", L"1"}, {L"Нет", L"0"}}},
        {L" a = \tx y ;", {{L"a", L"x y"}}},
        {L"a=;=b", {{L"a", L""}, {L"", L"b"}}},
        {L"", {}},
        {L";;", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseKeyValueList(c.text), c.pairs) << WStringToUtf8(c.text);
}

// A token that does not split into exactly two pieces fails the whole list,
// the error naming the whole text.
TEST(KeyValueList, Malformed)
{
    // "a=1; " fails although ";;" parses, because only an empty token is skipped and a blank one
    // has no "=".
    for (const std::wstring text : {L"a=1=2", L"a", L"b=2;a", L"a=1; "}) {
        try {
            ParseKeyValueList(text);
            FAIL() << WStringToUtf8(text);
        } catch (const std::runtime_error& e) {
            // rfind at position 0 only checks that the message starts with the fixed text, the
            // whole input and a space.
            EXPECT_EQ(std::string(e.what()).rfind("Ошибка разбора строки: " + WStringToUtf8(text) + " ", 0), 0u)
                << e.what();
        }
    }
}

TEST(KeyValueList, ColumnCaptionsIgnoreCase)
{
    // "NAME" repeats "Name" ignoring case, so the first caption is kept and two remain.
    const auto captions = ParseColumnCaptions(L"Name=Имя;NAME=Другое;km = Километр");
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions.at(L"name"), L"Имя");
    EXPECT_EQ(captions.at(L"KM"), L"Километр");
    EXPECT_THROW(ParseColumnCaptions(L"a"), std::runtime_error);
}

}  // namespace keyvaluelist_test
