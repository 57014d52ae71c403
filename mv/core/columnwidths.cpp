/*
 * Stores list column widths in a layout tree as one string key per column. Reading stops at the
 * first missing key and clamps each value; writing stores every given width without clamping.
 */
#include "mv/core/columnwidths.h"

#include <algorithm>
#include <cwchar>

#include "baselib/datatree.h"

std::wstring ColumnWidthKey(const std::wstring& listName, std::size_t column)
{
    return listName + L"_" + std::to_wstring(column);
}

std::vector<int> ReadColumnWidths(const VDataTree& layout, const std::wstring& listName, std::size_t columnCount)
{
    std::vector<int> widths;
    for (std::size_t column = 0; column < columnCount; ++column) {
        std::wstring text;
        if (!layout.TryGetString(ColumnWidthKey(listName, column), &text, L""))
            break;
        // Read as the C library reads a number in the classic locale: the
        // leading digits, 0 when there are none.
        const long value = std::wcstol(text.c_str(), nullptr, 10);
        // "abc" or "0" becomes 25 and "999999" becomes 100000; reading into long keeps large texts
        // from wrapping before the clamp.
        widths.push_back(static_cast<int>(std::clamp<long>(value, kMinColumnWidth, kMaxColumnWidth)));
    }
    return widths;
}

void WriteColumnWidths(VDataTree& layout, const std::wstring& listName, const std::vector<int>& widths)
{
    for (std::size_t column = 0; column < widths.size(); ++column)
        layout.SetString(ColumnWidthKey(listName, column), std::to_wstring(widths[column]));
}
