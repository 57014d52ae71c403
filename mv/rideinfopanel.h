#pragma once

// The ride information panel ("Информация о поездке"): the position, the
// coordinate and speed, the norms and speeds of the ride, and the check
// boxes (the sheet diagrams printed, the side track) the operator may
// change while a ride runs. Its layout follows the
// main window's layout (mode 0 compact, 1 standard, 2 expanded).

#include "mv/titledpanel.h"

class VMvRideInfoPanel : public VTitledPanel {
public:
    VMvRideInfoPanel(wxWindow* parent, int mode);

    int GetMode() const { return mode_; }
    // The check boxes are open to the operator while a ride runs: the ride
    // reads them as it goes; between rides they are closed.
    void EnableChecks(bool enable) { checksEnabled_ = enable; }
    bool AreChecksEnabled() const { return checksEnabled_; }

private:
    int mode_;
    bool checksEnabled_ = false;
};
