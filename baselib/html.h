#pragma once

#include <cstdint>
#include <string>

// Building blocks of the program's HTML pages.

// The start of a page: document type, head with the content type ("utf-8"
// for charset 1, "windows-1251" otherwise), the title when not empty, the
// given style text or, when it is empty, the program's standard style sheet,
// the end of the head and "<body>".
std::wstring WriteHtmlHeader(const std::wstring& title, const std::wstring& style, int charset);

// The end of a page: "</body>\n</html>\n".
std::wstring WriteHtmlFooter();

// The opening tag of a cell: "<th" for a header cell, else "<td"; the class
// in double quotes when not empty; colspan and rowspan only when not 0 (a
// span of 1 is written); then ">".
std::wstring MakeHtmlCellTag(bool header, uint64_t colSpan, uint64_t rowSpan, const std::wstring& className);

// MakeHtmlCellTag of a data cell without spans: <td class="left">; "<td>"
// for an empty class.
std::wstring MakeHtmlCellStart(const std::wstring& className);

// A whole table cell: "<td>" + text + "</td>".
std::wstring MakeHtmlCell(const std::wstring& text);
// count empty cells, each "<td>&nbsp;</td>".
std::wstring MakeHtmlEmptyCells(uint64_t count);
// "</td>", "<tr>" and "</tr>".
std::wstring WriteHtmlCellEnd();
std::wstring WriteHtmlRowStart();
std::wstring WriteHtmlRowEnd();

// The text made safe inside an element or a double-quoted attribute: "&"
// as "&amp;", "<" as "&lt;", ">" as "&gt;", '"' as "&quot;"; a text without
// those four characters comes back as it is. Every text the program takes
// from outside (names, comments, options) goes through it on its way into a
// page.
std::wstring HtmlEscape(const std::wstring& text);
