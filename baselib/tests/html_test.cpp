/*
 * Checks the HTML helpers by comparing the exact texts they return for the page header and footer,
 * cell and row tags, and escaping. Each helper only builds a string, so the tests need no files
 * and each expectation pins the full markup.
 */
#include <gtest/gtest.h>

#include "baselib/html.h"

namespace html_test {

namespace {

TEST(Html, PageHeaderWithStandardStyle)
{
    // An empty style text selects the built-in sheet. The last argument 1 gives charset utf-8,
    // while 0 below gives windows-1251.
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
    // Adding 9, the length of "</style>\n", makes the span cover both tags with the sheet between
    // them.
    const size_t sheetEnd = h.find(L"</style>\n") + 9;
    EXPECT_EQ(sheetEnd - sheetStart, 850u);
    EXPECT_NE(h.find(L"td.left, th.left { text-align: left }\n"), std::wstring::npos);
}

TEST(Html, PageHeaderWithOwnStyleAndCodePage)
{
    // An empty title drops the title line altogether, leaving one empty line before the style
    // block.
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
    // MakeHtmlCell puts its text in unchanged, so markup such as <br> passes through, and escaping
    // is left to HtmlEscape.
    EXPECT_EQ(MakeHtmlCell(L"a<br>b"), L"<td>a<br>b</td>");
    EXPECT_EQ(MakeHtmlEmptyCells(0), L"");
    EXPECT_EQ(MakeHtmlEmptyCells(2), L"<td>&nbsp;</td><td>&nbsp;</td>");
}

TEST(Html, CellTags)
{
    struct Case {
        bool header;
        uint64_t colSpan;
        uint64_t rowSpan;
        const wchar_t* className;
        const wchar_t* tag;
    };
    // A zero span leaves its attribute out while 1 is written. The class comes before colspan and
    // rowspan, and the first field picks th over td.
    const Case cases[] = {
        {true, 3, 0, L"left", L"<th class=\"left\" colspan=3>"},
        {false, 0, 1, L"", L"<td rowspan=1>"},
        {false, 0, 0, L"", L"<td>"},
        {true, 0, 0, L"", L"<th>"},
        {false, 1, 2, L"center", L"<td class=\"center\" colspan=1 rowspan=2>"},
        {true, 12, 0, L"", L"<th colspan=12>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeHtmlCellTag(c.header, c.colSpan, c.rowSpan, c.className), c.tag) << c.tag;
    EXPECT_EQ(WriteHtmlCellEnd(), L"</td>");
    EXPECT_EQ(WriteHtmlRowStart(), L"<tr>");
    EXPECT_EQ(WriteHtmlRowEnd(), L"</tr>");
}

TEST(Html, EscapingAllFourCharacters)
{
    // Each of '<', '>', '&' and '"' becomes its entity, and single quotes are left alone, as the
    // plain row shows.
    EXPECT_EQ(HtmlEscape(L"a<b & \"c\">"), L"a&lt;b &amp; &quot;c&quot;&gt;");
    // Already escaped text is escaped again: the text is taken as it is.
    EXPECT_EQ(HtmlEscape(L"&amp;"), L"&amp;amp;");
    const std::wstring plain = L"Ст. Южная (12) 'пост' / 45 км";
    EXPECT_EQ(HtmlEscape(plain), plain);
    EXPECT_EQ(HtmlEscape(L""), L"");
}

}  // namespace

}  // namespace html_test
