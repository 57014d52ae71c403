/*
 * Checks CheckScreenSize against a 1024 by 600 minimum: it returns no message only when both sides
 * reach it, and it names the width first when both fall short.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mv/core/screensize.h"

namespace screensize_test {

namespace {

const std::wstring kWidth = L"Минимальная допустимая ширина экрана 1024px";
const std::wstring kHeight = L"Минимальная допустимая высота экрана 600px";

TEST(CheckScreenSizeTest, WidthFirstThenHeight)
{
    struct Case {
        int w, h;
        std::optional<std::wstring> message;
    };
    const Case cases[] = {
        {1023, 768, kWidth},  {1023, 599, kWidth}, {1024, 599, kHeight}, {1024, 600, std::nullopt},
        {1920, 1080, std::nullopt}, {0, 0, kWidth}, {4000, 599, kHeight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckScreenSize(c.w, c.h), c.message) << c.w << "x" << c.h;
}

}  // namespace

}  // namespace screensize_test
