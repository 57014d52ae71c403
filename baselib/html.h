#pragma once

#include <string>

// Building blocks of the program's HTML pages.

// The start of a page: document type, head with the content type ("utf-8"
// for charset 1, "windows-1251" otherwise), the title when not empty, the
// given style text or, when it is empty, the program's standard style sheet,
// the end of the head and "<body>".
std::wstring WriteHtmlHeader(const std::wstring& title, const std::wstring& style, int charset);

// The end of a page: "</body>\n</html>\n".
std::wstring WriteHtmlFooter();

// The opening tag of a table data cell carrying the class: <td class="left">;
// "<td>" for an empty class.
std::wstring MakeHtmlCellStart(const std::wstring& className);

// A whole table cell: "<td>" + text + "</td>".
std::wstring MakeHtmlCell(const std::wstring& text);
// count empty cells, each "<td>&nbsp;</td>".
std::wstring MakeHtmlEmptyCells(int count);
// "</td>", "<tr>" and "</tr>".
std::wstring WriteHtmlCellEnd();
std::wstring WriteHtmlRowStart();
std::wstring WriteHtmlRowEnd();

// The text with every '<' written as "&lt;" and every '>' as "&gt;"; nothing
// else is escaped.
std::wstring HtmlEscapeAngles(const std::wstring& text);
