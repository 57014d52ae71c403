#pragma once

// The ride information panel ("Информация о поездке"): the position on the
// railway, the coordinate and speed, the norms of straight track and the
// speeds of the place, and the check boxes the operator may change while
// a ride runs (the tape diagrams printed, the side track). Its layout
// follows the main window's (mode 0 compact, 1 standard, 2 expanded; see
// GetRideInfoCells). The texts come from mv/core/rideinfo.h; a row is
// written only when its text changed.
//
// A check box changes the process's settings and publishes them at once,
// so the running ride reads the choice; "Боковой путь" sets the side-track
// flag the receiver reads.
//
// Threads: the window's thread only.

#include <wx/panel.h>

#include "mv/core/panelrows.h"
#include "mv/core/rideinfo.h"

class VScreenBox;
class wxCheckBox;
class wxCommandEvent;

inline constexpr int kIdPrintingGeometry = 119;
inline constexpr int kIdPrintingExtra = 120;
inline constexpr int kIdPrintingExtra2330 = 121;
inline constexpr int kIdSideTrack = 123;

class VMvRideInfoPanel : public wxPanel {
public:
    VMvRideInfoPanel(wxWindow* parent, int mode);

    int GetMode() const { return mode_; }

    // "Координата", "Скорости", "Нормы в прямых"; the check boxes are set
    // again from the settings and the side-track flag.
    void UpdateRideInfo(const VMvRideInfo& info);
    // "Положение на пути".
    void UpdatePosition(const VPositionInfo& position);
    // Empties the four value boxes.
    void Clear();
    // The check boxes are open to the operator while a ride runs; closing
    // them unchecks "Боковой путь" (the flag itself is cleared by the end of
    // the ride).
    void EnableChecks(bool enable);
    bool AreChecksEnabled() const;

    VScreenBox* GetPositionBox() const { return position_; }
    VScreenBox* GetCoordinateBox() const { return coordinate_; }
    VScreenBox* GetNormsBox() const { return norms_; }
    VScreenBox* GetSpeedsBox() const { return speeds_; }
    wxCheckBox* GetCheck(int id) const;

private:
    void OnCheck(wxCommandEvent& event);
    void SetChecksFromSettings();
    // Writes the three rows of the box whose texts changed.
    void Write(VScreenBox& box, std::size_t first, const std::array<std::wstring, 3>& texts);

    int mode_;
    VScreenBox* position_;
    VScreenBox* coordinate_;
    VScreenBox* norms_;
    VScreenBox* speeds_;
    wxCheckBox* printingGeometry_;
    wxCheckBox* printingExtra_;
    wxCheckBox* printingExtra2330_;
    wxCheckBox* sideTrack_;
    // The rows' texts, the four boxes' three rows each in that order.
    VPanelRows shown_{12};
};
