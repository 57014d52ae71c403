#pragma once

// The entry of a railway coordinate (kilometre and whole metre) within a
// recorded ride: the kilometre limited to the kilometres the ride covers,
// the metre to the chosen kilometre's length by the ride's a-priori data;
// both 0 to 10000 without a ride (waycoordinateranges.h). The ranges are
// set before the values, so the start coordinate shows as given where the
// ranges hold it.
//
// Threads: the window's thread only.

#include <memory>

#include <wx/dialog.h>

#include "baselib/waycoord.h"

class VDataSet;
class wxSpinCtrl;
class wxSpinEvent;

class VWayCoordinateDialog : public wxDialog {
public:
    static constexpr int ID_KM = 0;
    static constexpr int ID_METRE = 1;

    // ride may be null.
    VWayCoordinateDialog(wxWindow* parent, const VWayCoord& start, std::shared_ptr<VDataSet> ride);

    // The entered coordinate after OK; the start coordinate otherwise.
    VWayCoord GetCoordinate() const { return coordinate_; }

    wxSpinCtrl* GetKmField() const { return km_; }
    wxSpinCtrl* GetMetreField() const { return metre_; }

    void OnKmChanged(wxSpinEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    VWayCoord coordinate_;
    std::shared_ptr<VDataSet> ride_;
    wxSpinCtrl* km_ = nullptr;
    wxSpinCtrl* metre_ = nullptr;
};
