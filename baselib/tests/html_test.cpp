#include <gtest/gtest.h>

#include "baselib/html.h"

namespace html_test {

namespace {

TEST(Html, PageHeaderWithStandardStyle)
{
    const std::wstring h = WriteHtmlHeader(L"Заголовок", L"", 1);
    const std::wstring start =
        L"<!DOCTYPE html>\n<head>\n"
        L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        L"<title>Заголовок</title>\n\n<style>\n";
    ASSERT_EQ(h.substr(0, start.size()), start);
    const std::wstring end = L"</style>\n</head>\n\n<body>\n";
    ASSERT_GE(h.size(), end.size());
    EXPECT_EQ(h.substr(h.size() - end.size()), end);
    // The standard sheet: 17 lines, 850 characters.
    const size_t sheetStart = h.find(L"<style>\n");
    const size_t sheetEnd = h.find(L"</style>\n") + 9;
    EXPECT_EQ(sheetEnd - sheetStart, 850u);
    EXPECT_NE(h.find(L"td.left, th.left { text-align: left }\n"), std::wstring::npos);
}

TEST(Html, PageHeaderWithOwnStyleAndCodePage)
{
    EXPECT_EQ(WriteHtmlHeader(L"", L"p { }\n", 0),
              L"<!DOCTYPE html>\n<head>\n"
              L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\n"
              L"\n<style>\np { }\n</style>\n</head>\n\n<body>\n");
}

TEST(Html, FooterCellsAndEscaping)
{
    EXPECT_EQ(WriteHtmlFooter(), L"</body>\n</html>\n");
    EXPECT_EQ(MakeHtmlCellStart(L"left"), L"<td class=\"left\">");
    EXPECT_EQ(MakeHtmlCellStart(L""), L"<td>");
    EXPECT_EQ(HtmlEscapeAngles(L"<b>a & \"c\"</b>"), L"&lt;b&gt;a & \"c\"&lt;/b&gt;");
    EXPECT_EQ(MakeHtmlCell(L"a<br>b"), L"<td>a<br>b</td>");
    EXPECT_EQ(MakeHtmlEmptyCells(0), L"");
    EXPECT_EQ(MakeHtmlEmptyCells(2), L"<td>&nbsp;</td><td>&nbsp;</td>");
}

}  // namespace

}  // namespace html_test
