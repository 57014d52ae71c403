#pragma once

// The mark list: the operator marks of one station ride with the objects
// bound to each. Its menu binds the selected mark to an object the chooser
// gives (1; also a double click or Enter on a mark), drops the selected
// mark's bindings (2) or every binding of the ride (3); a right click pops
// the menu up. The edits stay in memory (opmarkbindings.h) until OK writes
// them in one transaction: whole, then the dialog closes; or, on a failure,
// nothing (the error shown, every edit still pending, the dialog open).
// Cancel drops them. With no mark selected the commands do nothing.
//
// Threads: the window's thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "uilib/objectlistdialog.h"
#include "uilib/opmarkbindings.h"

class wxListEvent;
class wxMenu;
class wxMouseEvent;
class VTextRowsList;

// The choice of an object for a mark: true with the object, false when
// the operator chose none. The program's is ChooseObjectInList.
using VObjectChooser = std::function<bool(const VObjectRequest& request, VChosenObject& chosen)>;

class VOpMarkListDialog : public wxDialog {
public:
    static constexpr int ID_BIND = 1;
    static constexpr int ID_UNBIND = 2;
    static constexpr int ID_UNBIND_ALL = 3;

    VOpMarkListDialog(wxWindow* parent, const std::wstring& rideFile, std::shared_ptr<VIBDatabase> database,
                      std::vector<VOpMarkItem> marks, const std::wstring& parkId, const std::wstring& wayCode,
                      VObjectChooser chooser = ChooseObjectInList);
    ~VOpMarkListDialog() override;

    const VOpMarkEdits& GetEdits() const { return edits_; }
    VTextRowsList* GetList() const { return list_; }
    wxMenu* GetMenu() const { return menu_.get(); }

    void OnBind(wxCommandEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnUnbind(wxCommandEvent& event);
    void OnUnbindAll(wxCommandEvent& event);
    void OnRightClick(wxMouseEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    void Refill();
    // The first selected mark; -1 when none is.
    long GetSelectedMark() const;
    void BindMark(long mark);

    std::shared_ptr<VIBDatabase> database_;
    VOpMarkEdits edits_;
    VObjectChooser chooser_;
    VTextRowsList* list_ = nullptr;
    std::unique_ptr<wxMenu> menu_;
};
