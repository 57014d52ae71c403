/*
 * Builds the text of the program's HTML pages as wide strings: the page start with content type,
 * title and style sheet, the page end, table cell and row tags, and escaping of outside text. Each
 * function returns a new string and keeps no state, so a caller joins the pieces in page order:
 * header, rows of cells, footer.
 */
#include "baselib/html.h"

namespace {

// The style sheet WriteHtmlHeader uses when the caller passes an empty style; it carries its own
// <style> tags, while a caller's style text is wrapped in them there.
const wchar_t* const kDefaultStyle =
    L"<style>\n"
    L"body { font-family: tahoma, sans-serif; font-size: 10pt; color: black; background: white }\n"
    L"table { font-family: tahoma, sans-serif; font-size: 10pt; border-top: solid thin; border-left: solid thin; "
    L"border-collapse: collapse; min-width: 60% }\n"
    L"thead { border-bottom: solid thin }\n"
    L"th, td { font-family: tahoma, sans-serif; font-size: 10pt }\n"
    L"th { border-right: solid thin; border-bottom: solid thin }\n"
    L"td { border-right: solid thin; text-align: right }\n"
    L"tbody { border-bottom: solid thin }\n"
    L"tr { border-bottom: solid thin }\n"
    L"tr.dashed { border-bottom: dashed thin }\n"
    L"tr.clean { border-top: none; border-bottom: none }\n"
    L"tr.selected td, td.selected { background: silver }\n"
    L"tr.bad td, tr.bad th { background: pink }\n"
    L"td.left, th.left { text-align: left }\n"
    L"td.center { text-align: center }\n"
    L"ul { list-style-type: circle; lis-style-position: outside }\n"
    L"</style>\n";

}  // namespace

std::wstring WriteHtmlHeader(const std::wstring& title, const std::wstring& style, int charset)
{
    std::wstring out = L"<!DOCTYPE html>\n<head>\n";
    out += L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
    // Only charset 1 selects UTF-8; any other value, 0 or 2 say, writes windows-1251.
    out += charset == 1 ? L"utf-8" : L"windows-1251";
    out += L"\">\n";
    // The title goes in as given, without passing through HtmlEscape here.
    if (!title.empty())
        out += L"<title>" + title + L"</title>\n";
    out += L"\n";
    if (!style.empty())
        out += L"<style>\n" + style + L"</style>\n";
    else
        out += kDefaultStyle;
    out += L"</head>\n\n<body>\n";
    return out;
}

std::wstring WriteHtmlFooter()
{
    return L"</body>\n</html>\n";
}

std::wstring MakeHtmlCellTag(bool header, uint64_t colSpan, uint64_t rowSpan, const std::wstring& className)
{
    std::wstring out = header ? L"<th" : L"<td";
    if (!className.empty())
        out += L" class=\"" + className + L"\"";
    // A span of 0 leaves its attribute out: header false, colSpan 2, rowSpan 0 and class "left"
    // give <td class="left" colspan=2>.
    if (colSpan != 0)
        out += L" colspan=" + std::to_wstring(colSpan);
    if (rowSpan != 0)
        out += L" rowspan=" + std::to_wstring(rowSpan);
    out += L">";
    return out;
}

std::wstring MakeHtmlCellStart(const std::wstring& className)
{
    return MakeHtmlCellTag(false, 0, 0, className);
}

std::wstring MakeHtmlCell(const std::wstring& text) { return L"<td>" + text + L"</td>"; }

std::wstring MakeHtmlEmptyCells(uint64_t count)
{
    std::wstring out;
    // A count of 0 gives an empty text; a count of 3 gives three cells one after another.
    for (uint64_t i = 0; i < count; ++i)
        out += L"<td>&nbsp;</td>";
    return out;
}

std::wstring WriteHtmlCellEnd() { return L"</td>"; }

std::wstring WriteHtmlRowStart() { return L"<tr>"; }

std::wstring WriteHtmlRowEnd() { return L"</tr>"; }

std::wstring HtmlEscape(const std::wstring& text)
{
    // A text without any of the four characters is returned as a copy with no per-character work.
    if (text.find_first_of(L"&<>\"") == std::wstring::npos)
        return text;
    std::wstring out;
    // Each replacement lengthens the text by 3 to 5 characters ("a<b" becomes "a&lt;b", 6
    // characters), so the extra room covers a few replacements before the string must grow.
    out.reserve(text.size() + 16);
    for (wchar_t c : text) {
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
