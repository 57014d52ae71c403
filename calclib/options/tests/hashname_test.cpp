#include <gtest/gtest.h>

#include <string>

#include "baselib/encoding.h"
#include "calclib/options/hashname.h"

namespace hashname_test {

static_assert(HashName(L"") == 0xcbf29ce484222325ull);
static_assert(HashName(L"abc") == 0xe71fa2190541574bull);

TEST(HashName, KnownValues)
{
    struct Case {
        const wchar_t* text;
        uint64_t hash;
    } cases[] = {
        {L"", 0xcbf29ce484222325ull},
        {L"abc", 0xe71fa2190541574bull},
        {L"Да", 0x15f78007c0a1d769ull},
        {L"INSTRUCTION", 0xf6f7a4369a808c3full},
        {L"ЦП-617", 0x344eee1d88e06625ull},
        {L"ЦДИ-436/р", 0x0b6a243b802a8edeull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HashName(c.text), c.hash) << WStringToUtf8(c.text);
}

// The hash is defined on UTF-16 code units: it must equal the hash of the
// explicit UTF-16 form, also for characters outside the basic plane.
TEST(HashName, EqualsHashOfUtf16Form)
{
    const std::wstring texts[] = {
        L"MIN_CURVE_ANGLE", L"Нет", L"кривые ЗАЛВИР", std::wstring(1, wchar_t(0x1F600)) + L"x",
        std::wstring(L"a") + wchar_t(0x10FFFF), std::wstring(1, wchar_t(0x110000)), std::wstring(1, wchar_t(0xFFFF)),
    };
    for (const auto& t : texts) {
        std::u16string u = WStringToUtf16(t);
        EXPECT_EQ(HashName(t), HashNameUtf16(u)) << WStringToUtf8(t);
    }
    // A supplementary character is two units, not one 32-bit number.
    EXPECT_NE(HashName(std::wstring(1, wchar_t(0x1F600))), HashNameStep(kHashNameBasis, char16_t(0xF600)));
    EXPECT_EQ(HashName(std::wstring(1, wchar_t(0x1F600))), HashNameUtf16(u"\U0001F600"));
}

}  // namespace hashname_test
