#include "uilib/testing/listdriver.h"

#include <wx/app.h>
#include <wx/listctrl.h>

namespace testing_support {

wxWindow* GetListRowsWindow(wxListCtrl& list)
{
    // The other child is the column header above it, a lower window.
    wxWindow* rows = nullptr;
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
    rect.Offset(-window->GetPosition());
    for (const wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetEventObject(window);
        event.SetPosition(wxPoint(rect.x + 5, rect.y + rect.height / 2));
        event.SetShiftDown(shift);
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

}  // namespace testing_support
