#pragma once

// "Точка старта": the kilometre and metre of a way's user point. The dialog
// edits a copy of the point; the caller writes it back only on OK, so
// "Отмена" leaves the point as it was. OK is enabled exactly while both
// fields hold whole decimal numbers (a sign and digits, within 32 bits).
//
// Threads: the window's thread only.

#include <wx/dialog.h>

#include "mv/startridedialog.h"

class VScreenBox;
class wxButton;

class VMvUserPointDialog : public wxDialog {
public:
    enum : int { ID_KM = 220, ID_M = 221 };

    VMvUserPointDialog(wxWindow* parent, const VMvStartRideDialog::TreePointsData& data);

    void OnCoordChanged();
    // The point as typed so far.
    const VWayPoint& GetPoint() const { return *data_.point; }

    VScreenBox* GetCoordBox() const { return box_; }
    wxButton* GetOkButton() const { return ok_; }

private:
    VScreenBox* box_ = nullptr;
    wxButton* ok_ = nullptr;
    wxButton* cancel_ = nullptr;
    VMvStartRideDialog::TreePointsData data_;
};
