#pragma once

// A report list driven as the mouse and the keyboard would drive it, for the
// window tests and the benchmark of the dialogs with lists: a row clicked
// (Shift held for a range), a key pressed, and the texts it shows read.
// Needs no test framework.

#include <string>
#include <vector>

class wxListCtrl;
class wxWindow;

namespace testing_support {

// The window of a report list that takes the mouse and the keys (below its
// column header); null when the list has none.
wxWindow* GetListRowsWindow(wxListCtrl& list);
// A left click on the row, with Shift held when shift is set, the row
// scrolled into view first; false when the row cannot be reached.
bool ClickListRow(wxListCtrl& list, long row, bool shift);
// A key pressed on the list with the modifiers (wxMOD_CONTROL, wxMOD_SHIFT);
// false when the list has no window for keys.
bool PressListKey(wxListCtrl& list, int keyCode, int modifiers);

// The column headings of a report list, left to right.
std::vector<std::wstring> ListHeadings(wxListCtrl& list);
// The texts of every row's cells as the list shows them (a virtual list
// asked for each), row by row.
std::vector<std::vector<std::wstring>> ListCells(wxListCtrl& list);

}  // namespace testing_support
