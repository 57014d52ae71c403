#pragma once

// The decisions of the main window's commands, apart from the window: what
// each menu item, accelerator, right click and option-file change does, over
// an interface of the window and its ride controller that the window
// implements and the tests fake. Most ride commands only set a request flag
// of the ride controller; the ride thread acts on it at its next step.
//
// Every question goes through the operator seam given to the commands.
//
// Errors: a command logs what it cannot do and changes nothing; exceptions
// of the window's operations pass through to the event loop's handler.
//
// Threads: the window's thread only.

#include <memory>
#include <string>

#include "calclib/ridecontrol/ridewindowaccess.h"

class VMaintenancePrompter;
class VOptionSet;

// Window ids of the menu items, the lists and the timer.
enum VMainWindowId : int {
    kIdExit = 101,
    kIdAbout = 102,
    kIdStartRide = 103,
    kIdStopRide = 104,
    kIdPause = 105,
    kIdSetup = 106,
    kIdDetectOptions = 107,
    kIdTimer = 113,
    kIdLog = 114,
    kIdConnectDatabase = 115,
    kIdChangeNow = 116,
    kIdCancelChange = 117,
    kIdNotifications = 122,
    kIdExport = 124,
    kIdCalcOptions = 125,
    kIdExportOptions = 126,
    kIdOvrMain = 127,
    kIdOvrAdd = 128,
    kIdOvrExpress = 129,
    kIdOvrExpressAdd = 130,
    kIdKmList = 131,
    kIdZazorList = 132,
    kIdCtrlAreas = 133,
    kIdUnderCarImages = 150,
    kIdRailProfileImage = 151,
    kIdRestart = 152,
    kIdDeviationsDialog = 322,
    kIdExpressDialog = 323,
};

// The process-wide option sets that the three option dialogs edit.
enum class VOptionSetKind { Detect, Calc, Export };

struct VOptionsCommand {
    int id;
    const wchar_t* label;  // the menu item
    const wchar_t* title;  // the dialog
    VOptionSetKind set;
};

// The option dialog of the menu item, or null for another id.
const VOptionsCommand* FindOptionsCommand(int id);

// The deviation lists, the only lists with a context menu.
bool IsDeviationList(int listId);

// Publishes a fresh snapshot of the process-wide set, after its dialog
// changed it, for the rides that start from now on.
void PublishOptionSet(VOptionSetKind set);
// The process-wide set; "Object %1% is not initialaized." before it is
// loaded.
VOptionSet& GetProcessOptionSet(VOptionSetKind set);

// The window and its ride controller as the commands see them. The ride
// operations are those the automatic start and stop use.
class VMvCommandTarget : public VRideWindowAccess {
public:
    // The request flags of the ride controller.
    virtual void RequestPauseToggle() = 0;
    virtual void RequestStop() = 0;
    virtual void RequestChangeNow() = 0;
    virtual void RequestCancelChange() = 0;
    virtual void RequestRestart() = 0;
    virtual void RequestNotifications() = 0;
    // Hands the ride a fresh copy of the program settings and sets its
    // settings-changed request.
    virtual void RequestSettingsChanged() = 0;

    // The start-of-ride dialog, for a new ride or (emergency) a change of
    // track during the ride: the description chosen, or null when the
    // operator cancelled.
    virtual std::shared_ptr<VMvRideDescr> ShowStartRideDialog(bool emergency) = 0;
    // The window's current ride description.
    virtual std::shared_ptr<VMvRideDescr> GetCurrentRide() = 0;
    virtual bool IsDatabaseConnected() = 0;
    virtual std::wstring GetDatabaseErrorText() = 0;

    // Shows the option dialog modally over its process-wide set.
    virtual void ShowOptionsDialog(const VOptionsCommand& command) = 0;
    // Reads the calculation, decoding and export option files again.
    virtual void ReloadOptionFiles() = 0;

    // Shows the context menu of the deviation list for the row.
    virtual void ShowDeviationListMenu(int listId, long row) = 0;
    // The images of the row of the list whose context menu is open
    // (mode 0 the under-car camera, 1 the rail profile).
    virtual void ShowListImages(int listId, long row, int mode) = 0;

    // Closes the window: the close handler may refuse a close that can be
    // refused.
    virtual void CloseWindow(bool canRefuse) = 0;
};

class VMvCommands {
public:
    VMvCommands(VMvCommandTarget& target, VMaintenancePrompter& prompter);

    // 101: a close that the window may refuse while a ride runs.
    void Exit();
    // The close handler's question: true when the close is refused (a close
    // that can be refused while a ride runs), after telling the operator.
    bool RefuseClose(bool canRefuse);

    // F2: a new ride, or during a ride the emergency change of track.
    void StartRide();
    // F3: asks, then requests the stop; nothing when no ride runs.
    void StopRide();
    void Pause();               // F4
    void ChangeNow();           // F5
    void CancelChange();        // F6, after the operator agrees
    void SaveNotifications();   // F7
    void RestartRegistration(); // Ctrl+F12

    // 107, 125, 126: the option dialog; its set is published after it.
    void OpenOptions(int id);
    bool IsOptionDialogOpen() const { return optionDialogs_ > 0; }

    // A right click on a row of a list: true when the list's context menu
    // was shown (the deviation lists); false passes the event on.
    bool ShowListMenu(int listId, long row);
    // 150, 151: the images of the context row, while its menu is open.
    void ShowListImages(int mode);

    // A change reported in the configuration folder (its text for the
    // debug log): the three option sets read again, unless an option dialog
    // is open.
    void OnOptionsFileChanged(const std::wstring& eventText);

private:
    void EmergencyChange(const VMvRideDescr& chosen);

    VMvCommandTarget& target_;
    VMaintenancePrompter& prompter_;
    int optionDialogs_ = 0;
    // The deviation list whose context menu is open, and its row.
    int menuList_ = 0;
    long menuRow_ = -1;
};

inline constexpr const wchar_t* kCloseRefusedText = L"Перед выходом из программы необходимо остановить поездку";
