#pragma once

// The program's one main window and the owner of everything that lives for
// the whole process on the operator's side: the ride controller with its
// coordinate server, the current ride description, the database connection,
// the program settings and option sets as loaded at start, the log, the
// polling timer, the menus, the notebook pages of the lists and panels, the
// export dialog and the control-message receiver.
//
// Its constructor is the program's start-up: when it returns, the log is
// open, the base is connected (or the failure logged), the rides a dead
// process left are recovered, the window is laid out for the display, the
// coordinate server runs and the registration system is being told that the
// program is up. Its destructor is the shutdown: it stores the window's
// geometry and the list layouts and disconnects the base.
//
// The window does no measurement work and decides little itself: the
// commands' decisions are VMvCommands' (mv/core/commands.h), the layouts'
// mv/core/mainlayout.h's. Every box and question goes through the operator
// seam it is given.
//
// Errors: a failure of the database steps is logged and reported, and the
// start goes on; an exception of any other start-up step leaves the
// constructor (VMvApp reports it and ends the program).
//
// Threads: the window's thread; the broadcast of the start-up notice runs
// on a thread of its own, and the control-message receiver posts its
// events from its thread.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>

#include "baselib/progress.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/ridecontrol/broadcast.h"
#include "calclib/ridecontrol/commandthread.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "mv/core/commands.h"
#include "mv/core/databaseconnection.h"
#include "mv/core/mainlayout.h"
#include "mv/core/rideevents.h"
#include "mv/core/rideinfo.h"
#include "mv/core/ridestatus.h"
#include "mv/core/ridesave.h"

class VAutomaticRideControl;
class VBaseListFile;
class VControlEventHandler;
class VControlEventQueue;
class VControlPacketHandler;
class VDataTree;
class VIBDatabase;
class VMaintenancePrompter;
class VMvAprInfoPanel;
class VMvCtrlAreaList;
class VMvKmList;
class VMvLimExportDialog;
class VMvListCtrl;
class VMvOvrList;
class VMvOvrsDialog;
class VMvParamInfoPanel;
class VMvRideInfoPanel;
class VMvStartPointConfirmDialog;
class VMvZazorList;
class VLogViewer;
class VPartSaveWorker;
struct VPartSaveJob;
class VPrintQueue;
class VRestrictionIncidents;
class VRideDatabases;
class wxFileSystemWatcherBase;
class wxFileSystemWatcherEvent;
class wxListEvent;
class wxTimer;
class wxTimerEvent;

// What the main window is made with. The program takes the defaults of
// MakeProgramFrameSetup; a test replaces what reaches outside (the display,
// the ports, the boxes) and the windows of later work.
struct VMvFrameSetup {
    // The display the layout and the window's size are chosen for.
    int displayWidth = 0;
    int displayHeight = 0;
    // The ride controller's; its work folder is the spooler folder.
    VRideControlSetup rideControl;
    // How the start-up notice goes out (port, text); empty: a broadcast.
    VBroadcastSender broadcast;
    // Where the control-message receiver listens.
    VCommandThreadSettings controlReceiver;
    // The base's structure check and update dialog, the server generation.
    VDatabaseSeams database;

    // The windows that other work adds; a menu item whose window is not
    // given stays disabled.
    // F2's start-of-ride dialog: the ride chosen, or null when cancelled.
    std::function<std::shared_ptr<VMvRideDescr>(wxWindow& parent, bool emergency)> startRideDialog;
    // 107, 125, 126: the option dialog over its set.
    std::function<void(wxWindow& parent, const VOptionsCommand& command)> optionsDialog;
    // 106: the program settings dialog.
    std::function<void(wxWindow& parent)> setupDialog;
    // 115: the base dialog; true when the operator opened a base.
    std::function<bool(wxWindow& parent)> chooseBase;
    // 102: the about box.
    std::function<void()> aboutBox;
    // How the start-point dialog is shown; empty: modally.
    std::function<int(VMvStartPointConfirmDialog& dialog)> showStartPoint;
};

// The program's own setup: the display's size, the spooler folder, the
// ride's HTML outputs and kilometre sheets, the broadcast, the receiver's
// port 2424, the structure check of the base with its update dialog, the
// base dialog, the settings dialog and the about box. Every box and question
// of the window goes through the process-wide operator seam
// (GetOperatorPrompter).
VMvFrameSetup MakeProgramFrameSetup();

class VMvMainFrame : public wxFrame, public VMvCommandTarget {
public:
    VMvMainFrame(VMvFrameSetup setup, const wxString& title);
    ~VMvMainFrame() override;
    VMvMainFrame(const VMvMainFrame&) = delete;
    VMvMainFrame& operator=(const VMvMainFrame&) = delete;

    // Puts the watcher of the configuration folder in place, once; called
    // when the main event loop starts.
    void StartOptionsWatcher();

    // Ends the ride: stops and joins its thread, shows what it left, saves
    // its recordings (asking when ask) and deletes those saved or declined,
    // then the idle state of title, menus and status bar. Without a ride only
    // the idle state.
    void FinishRide(bool ask) override;
    // Loads the a-priori data of every section of the ride, marks the exit
    // points, tells the registration system of missing data and starts the
    // ride thread; true when it runs. A ride is refused when its first
    // section has no kilometre grid; the route is cut before a later one
    // without. Throws when the base is not connected.
    bool PrepareRide(std::shared_ptr<VMvRideDescr> descr);
    // The section's a-priori data for the time, connecting to the section's
    // base first when the window is connected to another.
    bool LoadAprinfo(VAprinfo& aprinfo, const VRouteItem& section, const VTime& time);
    // Saves the finalized recordings into data files, asking first when
    // ask; false when one could not be written.
    bool SaveRide(bool ask);
    // Applies the messages the ride thread published (TakeMessages) to the
    // lists and panels; a message that fails is dropped and its exception
    // passed on, the messages after it wait for the next run.
    void ProcessRideEvents();
    void ProcessRideEvents(std::deque<VMvMessageData> messages);
    // The folder the ride controller named for the ride's files.
    const std::wstring& GetSaveFolder() const { return saveFolder_; }
    // The worker of the saves made while a ride goes on.
    VPartSaveWorker& GetSaveWorker() { return *saveWorker_; }
    // The print queue of the ride's kilometre sheets.
    const std::shared_ptr<VPrintQueue>& GetPrintQueue() const { return printQueue_; }

    // The list layouts, in the order "OvrMain", "OvrAdd", "OvrExpress",
    // "KmList", "CtrlAreas", "ZazorList", then the a-priori panel.
    void LoadListLayouts(const VDataTree& layout);
    void SaveListLayouts(VDataTree& layout) const;

    VMainLayout GetLayout() const { return layout_; }
    VMvCommands& GetCommands() { return commands_; }
    VMvRideControl& GetRideControl() { return rideControl_; }
    const std::shared_ptr<VIBDatabase>& GetDatabase() const { return database_; }
    const VHostInfo& GetHostInfo() const { return hostInfo_; }
    bool HasControlReceiver() const { return receiver_ != nullptr; }
    uint16_t GetControlReceiverPort() const;
    bool HasOptionsWatcher() const { return watcher_ != nullptr; }
    // The lists and panels by their content; null when the layout has none.
    VMvOvrList* GetOvrList(int index) const { return ovrLists_[index]; }
    VMvKmList* GetKmList() const { return kmList_; }
    VMvCtrlAreaList* GetCtrlAreaList() const { return ctrlAreaList_; }
    VMvZazorList* GetZazorList() const { return zazorList_; }
    // The deviation dialogs: 0 "Отступления", 1 "Экспресс-оценка".
    VMvOvrsDialog* GetOvrsDialog(int index) const { return ovrsDialogs_[index]; }
    VMvRideInfoPanel* GetRideInfoPanel() const { return rideInfoPanel_; }
    VMvAprInfoPanel* GetAprInfoPanel() const { return aprInfoPanel_; }
    VMvParamInfoPanel* GetParamInfoPanel() const { return paramInfoPanel_; }
    VMvLimExportDialog* GetExportDialog() const { return exportDialog_; }
    VLogViewer* GetLogPage() const { return logPage_; }
    // The startup notice is out (its sending thread has ended).
    bool IsStartupNoticeSent() const;

    // VRideWindowAccess and the commands' other needs.
    using wxFrame::SetStatusText;
    void SetStatusText(const std::wstring& text) override;
    void ReconnectDatabase(const VBaseListEntry& base) override;
    bool IsRideRunning() const override;
    void SetRideId(const VHostInfo& rideId) override;
    void SetCurrentRide(std::shared_ptr<VMvRideDescr> ride) override;
    void PrepareRide() override;
    bool LoadRouteAprinfo(VAprinfo& aprinfo, const VRouteItem& section, const VTime& date) override;
    void RequestEmergencyChange(const VRouteItem& section) override;
    std::unique_ptr<VProgressInterface> OpenProgress(const std::wstring& title) override;
    void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override;
    void RequestPauseToggle() override;
    void RequestStop() override;
    void RequestChangeNow() override;
    void RequestCancelChange() override;
    void RequestRestart() override;
    void RequestNotifications() override;
    void RequestSettingsChanged() override;
    std::shared_ptr<VMvRideDescr> ShowStartRideDialog(bool emergency) override;
    std::shared_ptr<VMvRideDescr> GetCurrentRide() override { return currentRide_; }
    bool IsDatabaseConnected() override;
    std::wstring GetDatabaseErrorText() override;
    void ShowOptionsDialog(const VOptionsCommand& command) override;
    void ReloadOptionFiles() override;
    void ShowDeviationListMenu(int listId, long row) override;
    void ShowListImages(int listId, long row, int mode) override;
    void CloseWindow(bool canRefuse) override;

private:
    void LoadSettings();
    void OpenLog();
    void ConnectAtStart();
    void OnConnectDatabase();
    void WriteStartLines();
    void RecoverRides();
    void CreateMenus();
    void BuildLayout();
    void BuildNotebook(const VNotebookPlan& plan, wxSizer& row);
    wxWindow* BuildPage(wxWindow* parent, const VPagePlan& page);
    void PlaceWindow();
    void LoadLayoutFile();
    // The lists with a stored layout, in their order, with their names.
    std::vector<std::pair<VMvListCtrl*, const wchar_t*>> StoredLayoutLists() const;
    void StartControlReceiver();
    void AnnounceStart();
    // Enables the item when its window is there; a disabled one stays so.
    void EnableItem(int id, bool enable);
    bool IsAvailable(int id) const;

    void OnClose(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);
    // One run of the timer without its re-arming and its guard.
    void PollRide();
    void ReportTickFailure(const std::wstring& text);
    void StartIntermediateSave(const std::wstring& folder);
    VPartSaveJob MakeSaveJob(const std::wstring& folder);
    void TakeSaveResults();
    // The position texts and the ride information record on the panels; the
    // latter returns the ride date the frame carries.
    void ShowPosition(const VPositionInfo& position);
    uint32_t ShowRideInfo(const VMvRideInfo& info);
    void ApplyMessage(VMvMessageData& message);
    void ApplyDeviation(const VMvMessageData& message);
    void ExportRestrictionIncident(const VPositionInfo& position, const VMvMessageData& message);
    void ClearRideLists();
    void DeleteRecordings();
    void OnMenu(wxCommandEvent& event);
    void OnListRightClick(wxListEvent& event);
    void OnOptionsFileChanged(wxFileSystemWatcherEvent& event);

    VMvFrameSetup setup_;
    VMaintenancePrompter& prompter_;
    VMvCommands commands_;
    VMainLayout layout_ = VMainLayout::Standard;

    // The lists and panels (owned by their pages).
    VMvOvrList* ovrLists_[4] = {};
    VMvCtrlAreaList* ctrlAreaList_ = nullptr;
    VMvKmList* kmList_ = nullptr;
    VMvZazorList* zazorList_ = nullptr;
    VMvRideInfoPanel* rideInfoPanel_ = nullptr;
    VMvParamInfoPanel* paramInfoPanel_ = nullptr;
    VMvAprInfoPanel* aprInfoPanel_ = nullptr;
    VLogViewer* logPage_ = nullptr;
    // Made once, hidden until F9 or F10; they collect while hidden.
    VMvOvrsDialog* ovrsDialogs_[2] = {};

    std::wstring configFolder_;
    std::shared_ptr<VBaseListFile> baseList_;
    std::shared_ptr<wxFileSystemWatcherBase> watcher_;
    std::unique_ptr<wxTimer> timer_;
    std::shared_ptr<VIBDatabase> database_;
    std::unique_ptr<VDatabaseConnection> connection_;
    VMvRideControl rideControl_;
    // Asked when the ride binds its start: made once, not at every tick.
    VStartPointAnswerer startPointAnswerer_;
    std::shared_ptr<VMvRideDescr> currentRide_;
    // The control-message receiver and what its packets reach.
    std::unique_ptr<VRideDatabases> rideDatabases_;
    std::unique_ptr<VAutomaticRideControl> automatic_;
    std::unique_ptr<VControlPacketHandler> packetHandler_;
    std::unique_ptr<VControlEventHandler> controlEvents_;
    std::unique_ptr<VControlEventQueue> controlQueue_;
    std::unique_ptr<command_thread> receiver_;
    VHostInfo hostInfo_;
    VMvLimExportDialog* exportDialog_ = nullptr;
    wxMenu listMenu_;
    std::thread announcer_;

    // The ride's side: the folder of its files, the outcome of each
    // recording's save, the saves running while the ride goes on, the
    // messages taken and not yet applied, the failures of the timer's runs,
    // the restriction incidents, the print queue of the sheets.
    std::wstring saveFolder_;
    VRideSaveRecord saveRecord_;
    std::unique_ptr<VPartSaveWorker> saveWorker_;
    std::deque<VMvMessageData> pendingMessages_;
    VTickFaultGate faultGate_;
    // The status bar's ride fields as the timer last made them, and the
    // bare name of the ride's frame file they show.
    VRideStatusTexts statusTexts_;
    std::wstring rideInmName_;
    // The ride's identity and position as the timer last copied them.
    std::optional<VHostInfo> rideId_;
    VPositionInfo position_;
    std::unique_ptr<VRestrictionIncidents> incidents_;
    std::shared_ptr<VPrintQueue> printQueue_;
};
