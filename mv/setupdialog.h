#pragma once

// "Настройки программы": the program settings of ".mirval" that the operator
// changes (display modes, ride behaviour, bells, the registration-system
// options, the binding and change-of-track buttons, the deviations indicated,
// the measuring computer's address, the receivers of the coordinate packets
// and their format). Built with the current values; OK stores all of them and
// saves the file, Cancel or the close box changes nothing. Nothing is applied
// here: the program reads the settings where it next needs them, the display
// modes at the next start.
//
// The addresses are checked after every change (FindSetupProblem): the first
// problem is shown above the buttons and OK stays disabled until it is fixed.
//
// Threads: the window's thread only.

#include <array>
#include <string>

#include <wx/dialog.h>

#include "mv/core/setupsettings.h"

class wxButton;
class wxCheckBox;
class wxRadioBox;
class wxStaticText;
class VScreenBox;

class VMvSetupDialog : public wxDialog {
public:
    enum : int {
        ID_IMMEDIATE_CHROUTE = 312,
        ID_EXPRESS_BELL = 316,
        ID_RESTRICTION_BELL = 317,
        ID_EXPANDED_MODE = 319,
        ID_COMPACT_MODE = 320,
        ID_CONTROL_MESSAGES = 324,
        ID_AUTOSTART_CONFIRM_COORD = 326,
        ID_ERROR_MSGBOX = 327,
        // The editable address rows: the source, then the six receivers.
        ID_SENSOR = 330,
        ID_RECEIVER1 = 331,
    };

    // Loads every control from the process-wide program settings.
    explicit VMvSetupDialog(wxWindow* parent);

    // Centred and modal; on OK the settings are stored into the process-wide
    // program settings and saved.
    int ShowModal() override;

    void OnExpandedMode(wxCommandEvent& event);
    void OnCompactMode(wxCommandEvent& event);

    // The values the controls hold now.
    VSetupSettings GetSettings() const;

    wxCheckBox* GetExpandedModeBox() const { return expandedMode_; }
    wxCheckBox* GetCompactModeBox() const { return compactMode_; }
    VScreenBox* GetSensorBox() const { return sensor_; }
    VScreenBox* GetReceiverBox() const { return receivers_; }
    wxButton* GetOkButton() const { return ok_; }
    // The first problem shown; empty when there is none.
    std::wstring GetProblemText() const;

private:
    void Load(const VSetupSettings& settings);
    void OnAddressChanged(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    // Shows the first problem and enables OK when there is none.
    void Check();

    wxCheckBox* expandedMode_ = nullptr;
    wxCheckBox* compactMode_ = nullptr;
    wxCheckBox* buildRoutes_ = nullptr;
    wxCheckBox* immediateChroute_ = nullptr;
    wxCheckBox* indicateOptSwitches_ = nullptr;
    wxCheckBox* commitStopRide_ = nullptr;
    wxCheckBox* logSyncMessages_ = nullptr;
    wxCheckBox* expressBell_ = nullptr;
    wxCheckBox* restrictionBell_ = nullptr;
    wxCheckBox* errorMsgbox_ = nullptr;
    wxCheckBox* controlMessages_ = nullptr;
    wxCheckBox* autoStartConfirmCoord_ = nullptr;
    std::array<wxCheckBox*, 5> startButtons_{};  // км столб, станция, стрелка, пикет, мост
    wxRadioBox* chrouteButton_ = nullptr;
    wxRadioBox* indicateOvrs_ = nullptr;
    wxRadioBox* packetFormat_ = nullptr;
    VScreenBox* sensor_ = nullptr;
    VScreenBox* receivers_ = nullptr;
    wxStaticText* problem_ = nullptr;
    wxButton* ok_ = nullptr;
};
