#pragma once

// The column widths of the ride lists between two runs of the program, kept
// in ".mvgeometry" of the configuration folder: one key per column, the
// list's name, "_" and the column's number from 0, with the width in pixels
// as a decimal text.
//
// Errors: none thrown; a key that is missing ends the list's columns read.

#include <cstddef>
#include <string>
#include <vector>

class VDataTree;

inline constexpr const wchar_t* kListLayoutFileName = L".mvgeometry";
inline constexpr int kMinColumnWidth = 25;
// A width read from the file is never more than this: a damaged value cannot
// push a column off every screen or overflow.
inline constexpr int kMaxColumnWidth = 100000;

// The names of the lists with a stored layout, in the order they are read
// and written; the a-priori panel's two lists come last. The fourth
// deviation list (express assessment of additional parameters) has none.
inline constexpr const wchar_t* kOvrMainLayout = L"OvrMain";
inline constexpr const wchar_t* kOvrAddLayout = L"OvrAdd";
inline constexpr const wchar_t* kOvrExpressLayout = L"OvrExpress";
inline constexpr const wchar_t* kKmListLayout = L"KmList";
inline constexpr const wchar_t* kCtrlAreasLayout = L"CtrlAreas";
inline constexpr const wchar_t* kZazorListLayout = L"ZazorList";
inline constexpr const wchar_t* kAprObjsLayout = L"AprObjs";
inline constexpr const wchar_t* kOpMarksLayout = L"OpMarks";

// "<list>_<column>".
std::wstring ColumnWidthKey(const std::wstring& listName, std::size_t column);

// The widths of the first columns of the list, in order, up to the first
// column whose key is missing (at most columnCount); each width read as a
// decimal integer, at least 25 and at most kMaxColumnWidth.
std::vector<int> ReadColumnWidths(const VDataTree& layout, const std::wstring& listName, std::size_t columnCount);

// Sets every column's key to its width.
void WriteColumnWidths(VDataTree& layout, const std::wstring& listName, const std::vector<int>& widths);
