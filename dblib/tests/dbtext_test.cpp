#include <gtest/gtest.h>

#include <string>

#include "dblib/dbtext.h"

namespace dbtext_test {

namespace {

// Texts from the client and the server are shown whatever bytes they hold:
// 0x98, which CP1251 leaves undefined, made the converter throw while an
// error message was being built.
TEST(ServerText, AnyBytesDecode)
{
    using dblib_detail::FromServerText;
    EXPECT_EQ(FromServerText("plain"), L"plain");
    EXPECT_EQ(FromServerText("\xD0\x91\xD0\xB0\xD0\xB7\xD0\xB0"), L"База");
    EXPECT_EQ(FromServerText("\xC1\xE0\xE7\xE0"), L"База");
    EXPECT_EQ(FromServerText("\xC1\x98\xE0"), L"Б\uFFFDа");
    EXPECT_EQ(FromServerText(std::string("a\0\x98", 3)), std::wstring(L"a\0\uFFFD", 3));
}

}  // namespace

}  // namespace dbtext_test
