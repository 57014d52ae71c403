/*
 * Checks MaskOptionPasswords against a table of input texts and their expected masked forms, with
 * one EXPECT_EQ per case that prints the input when it fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "calclib/options/passwordmask.h"

namespace passwordmask_test {

namespace {

TEST(PasswordMaskTest, ValuesOfPasswordOptionsOnly)
{
    // The cases show the rules: the value of a key ending in PASSWORD becomes six asterisks
    // whatever its length, even when empty or holding '='. The byte-order mark, spaces before '=',
    // line endings, comment lines, keys such as PASSWORD_HINT, NOPASSWORDS or ASSWORD, and lines
    // without '=' all stay as they are.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"FTP_PASSWORD=secret\r\n", "FTP_PASSWORD=******\r\n"},
        {"\xEF\xBB\xBFMIRVAL_FTP_PASSWORD=s\n", "\xEF\xBB\xBFMIRVAL_FTP_PASSWORD=******\n"},
        {"FTP_PASSWORD=", "FTP_PASSWORD=******"},
        {"FTP_PASSWORD=a=b\nFTP_USER=u\n", "FTP_PASSWORD=******\nFTP_USER=u\n"},
        {"// Экспорт : Пароль FTP\r\nX=1\r\n", "// Экспорт : Пароль FTP\r\nX=1\r\n"},
        {"  // PASSWORD=comment\n", "  // PASSWORD=comment\n"},
        {"PASSWORD_HINT=kept\nNOPASSWORDS=kept\n", "PASSWORD_HINT=kept\nNOPASSWORDS=kept\n"},
        {"FTP_PASSWORD \t=s\n", "FTP_PASSWORD \t=******\n"},
        {"PASSWORD=s\nASSWORD=k\n", "PASSWORD=******\nASSWORD=k\n"},
        {"no equals sign PASSWORD\n", "no equals sign PASSWORD\n"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskOptionPasswords(c.in), c.out) << c.in;
}

}  // namespace

}  // namespace passwordmask_test
