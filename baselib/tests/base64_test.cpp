/*
 * Checks EncodeBase64 on inputs of zero to three bytes, covering two, one and no padding signs,
 * plus bytes with the high bit set.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/base64.h"

namespace base64_test {

namespace {

TEST(Base64, PaddingOfEveryRemainder)
{
    const auto encode = [](const std::string& s) {
        return EncodeBase64(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    EXPECT_EQ(encode(""), "");
    EXPECT_EQ(encode("a"), "YQ==");
    EXPECT_EQ(encode("ab"), "YWI=");
    EXPECT_EQ(encode("abc"), "YWJj");
    EXPECT_EQ(encode("\xFB\xFF"), "+/8=");
}

}  // namespace

}  // namespace base64_test
