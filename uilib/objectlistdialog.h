#pragma once

// The object list: a modal chooser of the objects placed on one way of one
// station park that no mark of the ride is bound to yet (opmarkbindings.h).
// It reads the database once, when it is built; OK or a double click (or
// Enter) on an item chooses it, with its heights (0 where the list shows
// "-"); OK without a chosen item asks for one and the dialog stays open.
//
// Threads: the window's thread only.

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "uilib/opmarkbindings.h"

class VIBDatabase;
class wxButton;
class wxListEvent;
class VTextRowsList;

// What the mark list asks a chooser of objects for: the object for a mark
// of the ride on the way of the park, none of the excluded ones.
struct VObjectRequest {
    wxWindow* parent = nullptr;
    std::wstring rideFile;
    std::shared_ptr<VIBDatabase> database;
    std::vector<std::wstring> exclusions;
    std::wstring wayCode;
    std::wstring parkId;
};

class VObjectListDialog : public wxDialog {
public:
    VObjectListDialog(wxWindow* parent, const std::wstring& rideFile, std::shared_ptr<VIBDatabase> database,
                      const std::vector<std::wstring>& exclusions, const std::wstring& wayCode,
                      const std::wstring& parkId);

    // After the OK result: the object, its heights and the way code.
    const VChosenObject& GetChosen() const { return chosen_; }

    VTextRowsList* GetList() const { return list_; }
    wxButton* GetOkButton() const { return ok_; }

    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    void Fill();
    // Takes the first selected item; false when its heights do not read
    // (shown) and the dialog stays open.
    bool Choose(long item);

    wxButton* ok_ = nullptr;
    wxButton* cancel_ = nullptr;
    std::wstring rideFile_;
    std::shared_ptr<VIBDatabase> database_;
    std::wstring parkId_;
    VTextRowsList* list_ = nullptr;
    VChosenObject chosen_;
    std::wstring wayCode_;
    std::vector<std::wstring> exclusions_;
};

// The chooser of the mark list in the program: the object list over the
// request, shown modally; false unless it ended with OK.
bool ChooseObjectInList(const VObjectRequest& request, VChosenObject& chosen);
