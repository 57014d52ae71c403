#pragma once

// "Подтверждение точки старта": the operator corrects the railway
// coordinate at which the ride binds to its direction. Three greyed rows
// show the distance travelled, the bound absolute coordinate and the
// operator mark; "км" (401) and "м" (402) edit the start point. OK is
// enabled exactly while both fields parse (mv/core/startpoint.h), so the
// point handed back is the one the fields show.
//
// Threads: the window's thread only.

#include <functional>

#include <wx/dialog.h>

#include "calclib/ridecontrol/ridecontrol.h"
#include "mv/core/startpoint.h"

class VScreenBox;
class wxButton;

class VMvStartPointConfirmDialog : public wxDialog {
public:
    enum : int { ID_KM = 401, ID_M = 402 };

    VMvStartPointConfirmDialog(wxWindow* parent, float passed, double absCoord, const VWayCoord& start,
                               const std::wstring& markText);

    // At least 350 wide, centred on the screen, then modal: wxID_OK when
    // "OK" was pressed, wxID_CANCEL otherwise.
    int ShowModal() override;
    // Sets the minimum size and centres the dialog, as ShowModal does
    // before its loop.
    void PrepareToShow();

    const VWayCoord& GetStartPoint() const { return edit_.GetStartPoint(); }

    // The rows "Пройденный путь, м", "Абс. координата, м", "Метка
    // оператора", and the box "Точка старта" ("км", "м").
    VScreenBox* GetInfoBox() const { return info_; }
    VScreenBox* GetStartBox() const { return start_; }
    wxButton* GetOkButton() const { return ok_; }

private:
    void OnKmChanged();
    void OnMetreChanged();

    VStartPointEdit edit_;
    VScreenBox* info_ = nullptr;
    VScreenBox* start_ = nullptr;
    wxButton* ok_ = nullptr;
};

// How the dialog is shown: its modal result. Tests put in one that edits
// and closes it without a modal loop.
using VStartPointShow = std::function<int(VMvStartPointConfirmDialog& dialog)>;

// The answerer the ride controller asks when the ride binds its start: the
// dialog over the parent, shown by `show` (modally when empty); the start
// point as edited on OK, nothing otherwise.
VStartPointAnswerer MakeStartPointAnswerer(wxWindow& parent, VStartPointShow show);
