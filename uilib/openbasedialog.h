#pragma once

// The known bases and the choice of the current one. The list shows the
// rows of ".databases"; "Новая", "Изменить" (and a double click on a row)
// open the description dialog, "Удалить" asks and removes a row, "Открыть"
// makes the selected base current and ends the dialog with wxID_OPEN, but
// only a base that opens. Every change reaches the file at once. The
// decisions are VOpenBaseModel's.
//
// The window's thread only; boxes and questions go through the operator
// seam.

#include <memory>

#include <wx/dialog.h>

#include "uilib/basedescription.h"
#include "uilib/openbasemodel.h"

class wxListCtrl;
class wxListEvent;
class wxUpdateUIEvent;

class VOpenBaseDialog : public wxDialog {
public:
    // The file is the main window's ".databases"; it outlives the dialog.
    // Test connections wait for a silent server at most connectTimeout
    // seconds.
    VOpenBaseDialog(wxWindow* parent, VBaseListFile& file, int connectTimeout = kBaseTestConnectTimeout);
    ~VOpenBaseDialog() override;

    // Shows the rows of the file again.
    void FillList();

    void OnNew(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnItemActivated(wxListEvent& event);

    wxListCtrl* GetList() const;
    const VOpenBaseModel& GetModel() const { return *model_; }

private:
    class BaseList;

    // The first selected row, or -1.
    long GetSelectedRow() const;
    void Edit();

    int connectTimeout_;
    VLocalBaseSite site_;
    std::unique_ptr<VOpenBaseModel> model_;
    BaseList* list_ = nullptr;
};
