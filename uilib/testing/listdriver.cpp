/*
 * Drives a report-mode wxListCtrl through the child window that holds its rows, taken as the
 * tallest of the list's children, sending it mouse and key events as the toolkit would. It also
 * reads back the headings and cell texts. ClickListRow scrolls the row into view and lets idle
 * processing lay the rows out before it asks for the row's rectangle. It then shifts that
 * rectangle from the list's coordinates into the rows window's own.
 */
#include "uilib/testing/listdriver.h"

#include <wx/app.h>
#include <wx/listctrl.h>

namespace testing_support {

wxWindow* GetListRowsWindow(wxListCtrl& list)
{
    // The other child is the column header above it, a lower window.
    wxWindow* rows = nullptr;
    // Keeps the tallest child, and the first one found when heights are equal; a list with no
    // children gives null.
    for (wxWindow* child : list.GetChildren())
        if (!rows || child->GetSize().GetHeight() > rows->GetSize().GetHeight())
            rows = child;
    return rows;
}

bool ClickListRow(wxListCtrl& list, long row, bool shift)
{
    wxWindow* window = GetListRowsWindow(list);
    if (!window)
        return false;
    list.EnsureVisible(row);
    // The list takes no click before it has laid its rows out again.
    wxTheApp->ProcessIdle();
    wxRect rect;
    if (!list.GetItemRect(row, rect))
        return false;
    // GetItemRect answers in the list's coordinates; with the rows window at (0, 25), a row
    // rectangle at y 40 becomes y 15 in the rows window.
    rect.Offset(-window->GetPosition());
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetEventObject(window);
        // Five pixels in from the row's left edge and halfway down it, so the click lands inside
        // the row rather than on its border.
        event.SetPosition(wxPoint(rect.x + 5, rect.y + rect.height / 2));
        event.SetShiftDown(shift);
        // The left button reads as held only for the press and as released for the release, as a
        // real click reports it.
        event.SetLeftDown(type == wxEVT_LEFT_DOWN);
        window->ProcessWindowEvent(event);
    }
    return true;
}

bool PressListKey(wxListCtrl& list, int keyCode, int modifiers)
{
    wxWindow* window = GetListRowsWindow(list);
    if (!window)
        return false;
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.SetEventObject(window);
    key.m_keyCode = keyCode;
    key.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
    key.SetShiftDown((modifiers & wxMOD_SHIFT) != 0);
    window->ProcessWindowEvent(key);
    return true;
}

std::vector<std::wstring> ListHeadings(wxListCtrl& list)
{
    std::vector<std::wstring> headings;
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(column, heading);
        headings.push_back(heading.GetText().ToStdWstring());
    }
    return headings;
}

std::vector<std::vector<std::wstring>> ListCells(wxListCtrl& list)
{
    std::vector<std::vector<std::wstring>> rows;
    for (long row = 0; row < list.GetItemCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < list.GetColumnCount(); ++column)
            rows.back().push_back(list.GetItemText(row, column).ToStdWstring());
    }
    return rows;
}

}  // namespace testing_support
