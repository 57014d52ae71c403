/*
 * Builds and runs the program's main window. MakeProgramFrameSetup fills a VMvFrameSetup with the
 * real dialogs, outputs, print queue and database hooks, and the constructor takes it and, in a
 * fixed order, loads settings and option files, opens the log, connects the current base, recovers
 * rides left by a dead process, arms a one-shot timer, builds the menus and the notebooks of lists
 * from a layout plan, and restores the lists' column widths. Menu and close events go to
 * commands_, which calls back into the frame's Request* methods; those only set flags or values on
 * rideControl_ for the ride's thread to read. The destructor stops the background parts first,
 * then writes the window settings and the list layouts.
 */
#include "mv/mainframe.h"

#include <exception>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/fswatcher.h>
#include <wx/icon.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/filename.h"
#include "baselib/iniconfig.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/version.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/optionfiles.h"
#include "calclib/ridecontrol/automaticridecontrol.h"
#include "calclib/ridecontrol/controlmessages.h"
#include "calclib/ridecontrol/controlpackethandler.h"
#include "calclib/ridecontrol/ridedatabases.h"
#include "dblib/baselist.h"
#include "dblib/dbfunc.h"
#include "dblib/ibdatabase.h"
#include "dblib/ibservice.h"
#include "dblib/maintenanceprompter.h"
#include "mv/aprinfopanel.h"
#include "mv/core/columnwidths.h"
#include "mv/core/leftrides.h"
#include "mv/core/partsaver.h"
#include "mv/core/programlog.h"
#include "mv/core/restrictionincident.h"
#include "mv/printqueue.h"
#include "mv/ctrlarealist.h"
#include "mv/kmlist.h"
#include "mv/mvicon.xpm"
#include "mv/ovrlist.h"
#include "mv/ovrsdialog.h"
#include "mv/paraminfopanel.h"
#include "mv/rideinfopanel.h"
#include "mv/startpointdialog.h"
#include "mv/zazorlist.h"
#include "platform/termination.h"
#include "reportlib/ridehtmloutputs.h"
#include "sheetlib/graphprocessor.h"
#include "sheetlib/sheetsettings.h"
#include "mv/setupdialog.h"
#include "mv/startridedialog.h"
#include "uilib/aboutbox.h"
#include "uilib/colourtheme.h"
#include "uilib/controleventqueue.h"
#include "uilib/controlevents.h"
#include "uilib/databaseversion.h"
#include "uilib/errorreport.h"
#include "uilib/limexportdialog.h"
#include "uilib/logviewer.h"
#include "uilib/openbasedialog.h"
#include "uilib/optionsdialog.h"
#include "uilib/updatedbdialog.h"
#include "vztlib/logcleanup.h"

namespace {

// Delay of the one-shot timer in milliseconds, used each time it is armed.
constexpr int kTimerPeriodMs = 25;
// Six status fields, each given width -1 below, so they share the bar's width equally.
constexpr int kStatusFields = 6;

// The deviation list of the window id, or null.
VMvOvrList* FindOvrList(VMvOvrList* const (&lists)[4], int id)
{
    // Null slots are skipped because the chosen layout may leave some deviation lists unbuilt; the
    // first list with the id wins.
    for (VMvOvrList* list : lists)
        if (list && list->GetId() == id)
            return list;
    return nullptr;
}

using mv_log::Log;

// The process-wide configuration object: the one LoadSettings fills, the window reads and the
// destructor saves.
VMvConfig& Config() { return VSingleton<VMvConfig>::Instance(); }

std::wstring MainTitle()
{
    // A window with no base chosen gets its title from an empty name.
    const std::shared_ptr<VBaseListEntry>& base = Config().currentDatabase;
    return MakeMainWindowTitle(base ? base->name : std::wstring());
}

VRideControlSetup WithWorkFolder(VRideControlSetup setup)
{
    // Only an empty work folder is replaced by the spooler folder; a folder the setup gave is kept
    // as it is.
    if (setup.workFolder.empty())
        setup.workFolder = VAppFolders::Instance().GetSpoolerFolder().GetPath();
    return setup;
}

// The menu bar: each menu's items in order, 0 for a separator.
struct MenuItem {
    // 0 marks a separator, and its label is then null.
    int id;
    const wchar_t* label;
};

struct MenuPlan {
    const wchar_t* title;
    std::vector<MenuItem> items;
};

const std::vector<MenuPlan>& MenuBarPlan()
{
    // Built once, on the first call, so the options labels are looked up only then; CreateMenus
    // reads this same plan both to build the bar and to disable the unavailable items.
    static const std::vector<MenuPlan> plan = {
        {L"Управление поездкой",
         {{kIdStartRide, L"&Начать поездку/Чрезвычайный съезд\tF2"},
          {kIdStopRide, L"&Остановить поездку\tF3"},
          {kIdPause, L"&Пауза/Продолжить\tF4"},
          {0, nullptr},
          {kIdChangeNow, L"&Выполнить съезд\tF5"},
          {kIdCancelChange, L"&Отменить съезд\tF6"},
          {0, nullptr},
          {kIdNotifications, L"&Сохранить уведомления\tF7"},
          {kIdExport, L"&Экспорт ограничений скорости\tF8"},
          {0, nullptr},
          {kIdDeviationsDialog, L"&Отступления\tF9"},
          {kIdExpressDialog, L"&Экспресс-оценка\tF10"},
          {0, nullptr},
          {kIdRestart, L"&Перезапуск регистрации\tCtrl+F12"},
          {0, nullptr},
          {kIdExit, L"Выход"}}},
        {L"Настройки",
         {{kIdSetup, L"&Настройки программы\tAlt+S"},
          {0, nullptr},
          {kIdDetectOptions, FindOptionsCommand(kIdDetectOptions)->label},
          {kIdCalcOptions, FindOptionsCommand(kIdCalcOptions)->label},
          {kIdExportOptions, FindOptionsCommand(kIdExportOptions)->label},
          {0, nullptr},
          {kIdConnectDatabase, L"Подключить БД"}}},
        {L"Помощь", {{kIdAbout, L"&О программе\tF1"}}},
    };
    return plan;
}

}  // namespace

// Every seam is filled here; a setup with an empty seam leaves the matching menu item disabled
// (see IsAvailable).
VMvFrameSetup MakeProgramFrameSetup()
{
    VMvFrameSetup setup;
    // Read once: BuildLayout chooses the layout from the width, and PlaceWindow fits the window to
    // both values.
    wxDisplaySize(&setup.displayWidth, &setup.displayHeight);
    setup.rideControl.workFolder = VAppFolders::Instance().GetSpoolerFolder().GetPath();
    // Each call makes a new outputs object.
    setup.rideControl.makeOutputs = [] { return std::make_shared<VRideHtmlOutputs>(); };
    setup.rideControl.sheets = MakeSheetMaker(ReadSheetSettings());
    setup.rideControl.printQueue = std::make_shared<VPrintQueue>(kSheetDocumentName, MakePrinterSink());
    setup.database.needsUpgrade = [](VIBDatabase& db) { return CheckDatabaseVersion(db, false); };
    // Asked at start too, while the main window is still being made: the
    // toolkit's top window is that window then.
    setup.database.updateDialog = [](const std::shared_ptr<VIBDatabase>& db,
                                     int version) -> std::optional<VUpdateDBRequest> {
        // The parent is the toolkit's top window when there is an application, otherwise none.
        VUpdateDBDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, db, version);
        // Any answer but Yes declines the update with nullopt.
        if (dialog.ShowModal() != wxID_YES)
            return std::nullopt;
        return dialog.GetRequest();
    };
    setup.chooseBase = [](wxWindow& parent) {
        // The base list is read again from the config folder's ".databases" each time the dialog
        // opens.
        VBaseListFile file(VFileName(VAppFolders::Instance().GetConfigFolder().GetPath(), L".databases").GetPath());
        VOpenBaseDialog dialog(&parent, file);
        // True only when the dialog closes with Open.
        return dialog.ShowModal() == wxID_OPEN;
    };
    setup.setupDialog = [](wxWindow& parent) {
        VMvSetupDialog dialog(&parent);
        dialog.ShowModal();
    };
    setup.aboutBox = [] { ShowAboutBox(L"Мирвал"); };
    // The object list outlives each dialog: the emergency dialog shows the
    // list of the dialog before it without reading the base again.
    auto objects = std::make_shared<VWayObjectList>();
    setup.startRideDialog = [objects](wxWindow& parent, bool emergency) -> std::shared_ptr<VMvRideDescr> {
        // A parent that is not the main frame gives the dialog no database.
        auto* frame = dynamic_cast<VMvMainFrame*>(&parent);
        VMvStartRideDialog dialog(&parent, frame ? frame->GetDatabase() : nullptr, objects.get(), emergency);
        if (dialog.ShowModal() != wxID_OK)
            return nullptr;
        return dialog.GetRideDescr();
    };
    setup.optionsDialog = [](wxWindow& parent, const VOptionsCommand& command) {
        const VOptionSetKind kind = command.set;
        // The kind is copied into the callback, because command is only a reference; the callback
        // publishes the set of that same kind.
        VOptionsDialog dialog(&parent, command.title, &GetProcessOptionSet(kind), [kind] { PublishOptionSet(kind); });
        dialog.ShowModal();
    };
    return setup;
}

// The initialisers read setup_, into which setup has been moved, and never the moved-from
// parameter.
VMvMainFrame::VMvMainFrame(VMvFrameSetup setup, const wxString& title)
    // 1-2: the frame, the ride controller and an empty ride description.
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxRAISED_BORDER),
      setup_(std::move(setup)),
      prompter_(GetOperatorPrompter()),
      commands_(*this, prompter_),
      configFolder_(VAppFolders::Instance().GetConfigFolder().GetPath()),
      rideControl_(WithWorkFolder(setup_.rideControl)),
      startPointAnswerer_(MakeStartPointAnswerer(*this, setup_.showStartPoint)),
      currentRide_(std::make_shared<VMvRideDescr>())
{
    // 3-4: the host information (the computer's identifier) is made with
    // the window; the socket layer needs no start here.
    // 5-6: ".mirval" into the process-wide settings, ".databases" kept.
    LoadSettings();
    // 7: the four option sets, each written back in its normalised form.
    LoadOptionFiles(configFolder_);
    // 8
    SetIcon(wxIcon(mv_icon_xpm));
    // 9: what was logged so far (a damaged ".mirval" too) reaches the file.
    OpenLog();
    // 10
    SetTitle(MainTitle());
    // 11: the current base; its failure never stops the start.
    database_ = std::make_shared<VIBDatabase>();
    // Either kind of error is reported and the start goes on without a connected base.
    try {
        ConnectAtStart();
    } catch (const VException& e) {
        ReportException(e);
    } catch (const std::exception& e) {
        ReportStdException(e);
    }
    // 12
    WriteStartLines();
    // A ride that a dead process was recording, before a new ride can start.
    RecoverRides();
    // 13: the car's texts of the coordinate answers, before the server runs.
    if (VSingleton<VDetectOptions>::IsInitialized()) {
        // Only when the detection options exist; otherwise the coordinate server starts without
        // this car pair.
        const VDetectOptions& detect = VSingleton<VDetectOptions>::Instance();
        rideControl_.coordServer.SetCarPair(
            VMvCarPair{detect.GetOption(L"VPS").GetValue(), detect.GetOption(L"VPS_EKASUI").GetValue()});
    }
    // 14: one shot; each run of the handler arms it again.
    timer_ = std::make_unique<wxTimer>(this, kIdTimer);
    // The handler is bound to this timer's id alone.
    Bind(wxEVT_TIMER, &VMvMainFrame::OnTimer, this, kIdTimer);
    timer_->StartOnce(kTimerPeriodMs);
    // 15-16
    CreateMenus();
    CreateStatusBar(1);
    // Negative widths make the fields variable; with -1 each, six fields get a sixth of the bar
    // each.
    const int widths[kStatusFields] = {-1, -1, -1, -1, -1, -1};
    GetStatusBar()->SetFieldsCount(kStatusFields, widths);
    // 17-19
    BuildLayout();
    PlaceWindow();
    // 20
    LoadLayoutFile();
    // The ride's saves while it runs, and the print queue of its sheets.
    VBroadcastSender send = setup_.rideControl.broadcast;
    // Without a sender from the setup, saves are broadcast over UDP.
    if (!send)
        send = [](uint16_t port, const std::wstring& text) { BroadcastUdpMessage(port, text); };
    saveWorker_ = std::make_unique<VPartSaveWorker>(std::move(send));
    // Null when the setup's queue is not a VPrintQueue or there is none.
    printQueue_ = std::dynamic_pointer_cast<VPrintQueue>(setup_.rideControl.printQueue);
    // 21: the idle state.
    FinishRide(false);
    // 22
    rideControl_.coordServer.Start();
    // 23
    ovrsDialogs_[0] = new VMvOvrsDialog(this, L"Отступления");
    // Index 0 is the deviations dialog and 1 the express one; OnMenu opens them by these indexes.
    ovrsDialogs_[1] = new VMvOvrsDialog(this, L"Экспресс-оценка");
    exportDialog_ = new VMvLimExportDialog(this);
    // 24
    if (Config().ControlMessages)
        StartControlReceiver();
    // 25
    listMenu_.Append(kIdUnderCarImages, L"Получить изображения подвагонной камеры");
    // The context menu of the lists; OnMenu sends both items to ShowListImages with modes 0 and 1.
    listMenu_.Append(kIdRailProfileImage, L"Получить изображение профиля рельса");
    Bind(wxEVT_MENU, &VMvMainFrame::OnMenu, this);
    // A menu shows its help in the status bar and puts back the text it
    // found there when it closes: the ride's texts are written again by the
    // next run of the timer, which writes only what changed.
    Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& event) {
        // After the reset, the next timer run writes every ride text again instead of only the
        // changed ones.
        statusTexts_.Reset();
        event.Skip();
    });
    // OnClose may veto the close (see RefuseClose).
    Bind(wxEVT_CLOSE_WINDOW, &VMvMainFrame::OnClose, this);
    Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, &VMvMainFrame::OnListRightClick, this);
    // 26
    ApplyColourTheme(*this);
    // 27
    AnnounceStart();
}

// The thread is joined first, so it never outlives the frame whose sender it copied.
VMvMainFrame::~VMvMainFrame()
{
    // The start-up notice finishes its few hundred milliseconds.
    if (announcer_.joinable())
        announcer_.join();
    // 1
    timer_.reset();
    // Deleted here and the pointer cleared, so OnMenu's check sees it as gone.
    delete exportDialog_;
    exportDialog_ = nullptr;
    // The receiver goes first, then the queue it feeds, then the handler the queue calls, each
    // before what it uses.
    receiver_.reset();
    controlQueue_.reset();
    controlEvents_.reset();
    // 2-3: the window's geometry and the log's level into ".mirval".
    VMvConfig& config = Config();
    // The debug flag is taken from the log's level at exit, so a level changed during the run is
    // kept.
    config.DebugLogging = VLog::Instance().GetLevel() == VLOG_DEBUG;
    config.Maximized = IsMaximized();
    // A maximized window keeps the last normal size in the config, not the maximized one.
    if (!IsMaximized()) {
        config.WindowWidth = GetSize().GetWidth();
        config.WindowHeight = GetSize().GetHeight();
    }
    // A failed save is logged and never leaves the destructor.
    try {
        // Writes the window settings and the debug flag gathered above.
        config.Save();
    } catch (const std::exception& e) {
        Log(VLOG_ERROR, TextToWStringLenient(e.what()));
    }
    // 4-6: the list layouts, written whole after the base is closed.
    try {
        // The layout file is opened, the widths are written into it, and then it is saved.
        VIniConfig layout(VFileName(configFolder_, kListLayoutFileName));
        SaveListLayouts(layout);
        // The base is closed before the layout file is written, as the step comment above says.
        if (database_ && database_->IsConnected())
            database_->Disconnect();
        layout.Save();
    } catch (const std::exception& e) {
        Log(VLOG_ERROR, TextToWStringLenient(e.what()));
    }
    // 7: the members, in reverse order; the watcher first, so that no
    // event of it reaches a window being destroyed.
    watcher_.reset();
}

void VMvMainFrame::LoadSettings()
{
    LoadProgramConfig();
    // The kept ".databases" list of the frame.
    baseList_ = std::make_shared<VBaseListFile>(VFileName(configFolder_, L".databases").GetPath());
}

void VMvMainFrame::OpenLog()
{
    const VAppFolders& folders = VAppFolders::Instance();
    const VFileName& logFolder = folders.GetLogFolder();
    // A new time-stamped log file each run.
    const std::wstring name = MakeTimeStampedFileName(L"mv", L"log");
    // The removed and archived paths are logged only after Open, so they reach the new file.
    std::vector<std::wstring> removed = RemoveOldLogs(logFolder, L"mv");
    const std::vector<std::wstring> archived =
        ArchiveLegacyLog(folders.GetLogBackupFolder(), VFileName(logFolder, L"mv.log"));
    removed.insert(removed.end(), archived.begin(), archived.end());
    // The level follows the saved debug flag: debug or info.
    VLog::Instance().Open(VFileName(logFolder, name).GetPath(), Config().DebugLogging ? VLOG_DEBUG : VLOG_INFO);
    for (const std::wstring& path : removed)
        Log(VLOG_INFO, L"Удален устаревший журнал: " + path);
}

void VMvMainFrame::ConnectAtStart()
{
    VDatabaseSeams seams = setup_.database;
    if (!seams.needsUpgrade)
        seams.needsUpgrade = [](VIBDatabase&) { return false; };
    connection_ = std::make_unique<VDatabaseConnection>(database_, prompter_, std::move(seams), configFolder_);
    std::shared_ptr<VBaseListEntry> base = Config().currentDatabase;
    if (!base)
        base = std::make_shared<VBaseListEntry>();
    connection_->ConnectAtStart(base);
}

void VMvMainFrame::OnConnectDatabase()
{
    // Without a connection or a base chooser, the command does nothing.
    if (!connection_ || !setup_.chooseBase)
        return;
    // The connection runs the chooser and then updates the config and the ".databases" file,
    // setting the window title through the last callback.
    connection_->ConnectChosen([this] { return setup_.chooseBase(*this); }, Config(),
                               VFileName(configFolder_, L".databases"),
                               [this](const std::wstring& title) { SetTitle(title); });
}

void VMvMainFrame::WriteStartLines()
{
    Log(VLOG_INFO, L"Начало работы (Мирвал: " + GetFullVersion() + L")");
    Log(VLOG_INFO, L"Компьютер: " + wxGetHostName().ToStdWstring() + L" (" + wxGetOsDescription().ToStdWstring() + L")");
    // The server version is asked of the local machine's address.
    Log(VLOG_INFO, L"Локальный сервер: " + GetFirebirdServerVersion("127.0.0.1"));
    Log(VLOG_INFO, L"Клиент: " + GetFirebirdClientVersion());
}

void VMvMainFrame::RecoverRides()
{
    // The current base may be null.
    RecoverLeftRides(Config().currentDatabase.get(), VAppFolders::Instance().GetSpoolerFolder().GetPath());
}

void VMvMainFrame::CreateMenus()
{
    auto* bar = new wxMenuBar;
    for (const MenuPlan& menu : MenuBarPlan()) {
        auto* items = new wxMenu;
        for (const MenuItem& item : menu.items) {
            // Id 0 is a separator.
            if (item.id == 0)
                items->AppendSeparator();
            else
                items->Append(item.id, item.label);
        }
        bar->Append(items, menu.title);
    }
    SetMenuBar(bar);
    // These items only make sense with a ride running, so they start disabled; EnableItem turns
    // them on later.
    for (int id : {kIdStopRide, kIdPause, kIdRestart, kIdChangeNow, kIdCancelChange, kIdNotifications})
        EnableItem(id, false);
    // The items whose windows are not there yet stay disabled for good.
    for (const MenuPlan& menu : MenuBarPlan())
        for (const MenuItem& item : menu.items)
            if (item.id != 0 && !IsAvailable(item.id))
                bar->Enable(item.id, false);
}

// Items tied to a setup seam are available only when that seam is set; every other item is always
// available.
bool VMvMainFrame::IsAvailable(int id) const
{
    switch (id) {
    case kIdStartRide:
        return static_cast<bool>(setup_.startRideDialog);
    case kIdSetup:
        return static_cast<bool>(setup_.setupDialog);
    case kIdDetectOptions:
    case kIdCalcOptions:
    case kIdExportOptions:
        return static_cast<bool>(setup_.optionsDialog);
    case kIdConnectDatabase:
        return static_cast<bool>(setup_.chooseBase);
    case kIdAbout:
        return static_cast<bool>(setup_.aboutBox);
    default:
        return true;
    }
}

void VMvMainFrame::EnableItem(int id, bool enable)
{
    // An unavailable item stays disabled whatever enable asks.
    if (wxMenuBar* bar = GetMenuBar())
        bar->Enable(id, enable && IsAvailable(id));
}

void VMvMainFrame::BuildLayout()
{
    const VMainLayoutChoice choice =
        ChooseMainLayout(setup_.displayWidth, Config().CompactMode, Config().ExpandedMode);
    layout_ = choice.layout;
    if (choice.warning)
        Log(VLOG_WARN, *choice.warning);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    for (const VNotebookPlan& plan : PlanMainLayout(layout_))
        BuildNotebook(plan, plan.topRow ? *top : *bottom);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    // The top row keeps its natural height and the bottom row takes all the height that is left.
    rows->Add(top, 0, wxEXPAND);
    rows->Add(bottom, 1, wxEXPAND);
    SetSizer(rows);
}

void VMvMainFrame::BuildNotebook(const VNotebookPlan& plan, wxSizer& row)
{
    auto* notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    for (const VPagePlan& page : plan.pages)
        notebook->AddPage(BuildPage(notebook, page), page.title);
    // The minimum size is copied only from a list already built, in this notebook's pages or an
    // earlier one; otherwise none is set.
    if (plan.minSize == VNotebookMinSize::OvrList && ovrLists_[0])
        notebook->SetMinSize(ovrLists_[0]->GetMinSize());
    else if (plan.minSize == VNotebookMinSize::KmList && kmList_)
        notebook->SetMinSize(kmList_->GetMinSize());
    row.Add(notebook, plan.proportion, wxEXPAND);
}

wxWindow* VMvMainFrame::BuildPage(wxWindow* parent, const VPagePlan& page)
{
    using C = VPageContent;
    // A page of two deviation lists: one above the other (2 : 1) or side by
    // side (1 : 1).
    auto pair = [&](int first) -> wxWindow* {
        auto* panel = new wxPanel(parent);
        // Mode 1 puts the two lists side by side; any other mode stacks them.
        auto* sizer = new wxBoxSizer(page.mode == 1 ? wxHORIZONTAL : wxVERTICAL);
        ovrLists_[first] = new VMvOvrList(panel, kIdOvrMain + first);
        ovrLists_[first + 1] = new VMvOvrList(panel, kIdOvrMain + first + 1);
        // Side by side the split is 1 : 1, stacked 2 : 1, for example 200 and 100 pixels of 300.
        sizer->Add(ovrLists_[first], page.mode == 1 ? 1 : 2, wxEXPAND);
        sizer->Add(ovrLists_[first + 1], 1, wxEXPAND);
        panel->SetSizer(sizer);
        return panel;
    };
    switch (page.content) {
    case C::RideInfo:
        return rideInfoPanel_ = new VMvRideInfoPanel(parent, page.mode);
    case C::AprInfo:
        return aprInfoPanel_ = new VMvAprInfoPanel(parent, page.mode == 1);
    case C::ParamInfo:
        return paramInfoPanel_ = new VMvParamInfoPanel(parent);
    case C::CtrlAreas:
        return ctrlAreaList_ = new VMvCtrlAreaList(parent, kIdCtrlAreas);
    case C::OvrMain:
    case C::OvrAdd:
    case C::OvrExpress:
    case C::OvrExpressAdd: {
        // The offset from OvrMain gives the slot, for example OvrExpress gives 2 and window id
        // kIdOvrMain + 2; this needs the four contents to be consecutive in VPageContent.
        const int index = static_cast<int>(page.content) - static_cast<int>(C::OvrMain);
        return ovrLists_[index] = new VMvOvrList(parent, kIdOvrMain + index);
    }
    case C::Deviations:
        return pair(0);
    case C::Express:
        return pair(2);
    case C::KmList:
        return kmList_ = new VMvKmList(parent, kIdKmList);
    case C::Zazor:
        return zazorList_ = new VMvZazorList(parent, kIdZazorList);
    case C::Log:
        // The log page, like any content not named above, becomes the log viewer below.
        break;
    }
    return logPage_ = new VLogViewer(parent, kIdLog);
}

void VMvMainFrame::PlaceWindow()
{
    // The sizer's minimum is applied first, so the placement cannot shrink the window below it.
    GetSizer()->SetSizeHints(this);
    VMvConfig& config = Config();
    const VWindowPlacement placement = PlaceMainWindow(config.Maximized, config.WindowWidth, config.WindowHeight,
                                                      setup_.displayWidth, setup_.displayHeight);
    // A maximized window keeps the config's width and height unchanged.
    if (placement.maximize) {
        Maximize();
        return;
    }
    // Only the size is set; wxSIZE_USE_EXISTING keeps the position, which Centre then sets.
    SetSize(wxDefaultCoord, wxDefaultCoord, placement.width, placement.height, wxSIZE_USE_EXISTING);
    Centre(wxBOTH);
    // The size actually used goes back into the config.
    config.WindowWidth = placement.width;
    config.WindowHeight = placement.height;
}

void VMvMainFrame::LoadLayoutFile()
{
    const VIniConfig layout(VFileName(configFolder_, kListLayoutFileName));
    LoadListLayouts(layout);
}

std::vector<std::pair<VMvListCtrl*, const wchar_t*>> VMvMainFrame::StoredLayoutLists() const
{
    std::vector<std::pair<VMvListCtrl*, const wchar_t*>> lists;
    // Each stored list paired with its name in the layout file; the unbuilt ones (null) are left
    // out below.
    const std::pair<VMvListCtrl*, const wchar_t*> all[] = {
        {ovrLists_[0], kOvrMainLayout}, {ovrLists_[1], kOvrAddLayout},       {ovrLists_[2], kOvrExpressLayout},
        {kmList_, kKmListLayout},       {ctrlAreaList_, kCtrlAreasLayout}, {zazorList_, kZazorListLayout}};
    for (const auto& entry : all)
        if (entry.first)
            lists.push_back(entry);
    return lists;
}

void VMvMainFrame::LoadListLayouts(const VDataTree& layout)
{
    // Only lists that exist, so the layout chosen at start decides which widths are read.
    for (const auto& [list, name] : StoredLayoutLists())
        RestoreColumnWidths(*list, layout, name);
    if (aprInfoPanel_)
        aprInfoPanel_->RestoreLayout(layout);
}

void VMvMainFrame::SaveListLayouts(VDataTree& layout) const
{
    for (const auto& [list, name] : StoredLayoutLists())
        SaveColumnWidths(*list, layout, name);
    if (aprInfoPanel_)
        aprInfoPanel_->SaveLayout(layout);
}

void VMvMainFrame::StartControlReceiver()
{
    // The automatic control reads its own list of ride bases from the same ".databases" file.
    rideDatabases_ = std::make_unique<VRideDatabases>(VFileName(configFolder_, L".databases").GetPath());
    automatic_ = std::make_unique<VAutomaticRideControl>(*this, *rideDatabases_);
    // The detection options are read through Instance() with no check that they exist.
    packetHandler_ = std::make_unique<VControlPacketHandler>(Config(), VSingleton<VDetectOptions>::Instance(), *automatic_);
    controlEvents_ = std::make_unique<VControlEventHandler>(
        [this](const std::wstring& packet) { packetHandler_->OnControlPacket(packet); });
    controlQueue_ = std::make_unique<VControlEventQueue>(*controlEvents_);
    try {
        // If the start fails, it is logged and receiver_ stays null, so the port reads as 0.
        receiver_ = std::make_unique<command_thread>(*controlQueue_, setup_.controlReceiver);
    } catch (const std::exception& e) {
        Log(VLOG_ERROR, L"Приёмник управляющей информации не запущен: " + TextToWStringLenient(e.what()));
    }
}

// 0 when no receiver is running.
uint16_t VMvMainFrame::GetControlReceiverPort() const { return receiver_ ? receiver_->GetPort() : 0; }

void VMvMainFrame::AnnounceStart()
{
    // Three sends 200 ms apart: on a thread of its own, so that the window
    // is up at once.
    VBroadcastSender send = setup_.broadcast;
    if (!send)
        send = [](uint16_t port, const std::wstring& text) { BroadcastUdpMessage(port, text); };
    // The message text is made on the window's thread; the thread gets its own copies of it and of
    // the sender.
    announcer_ = std::thread([send, text = MakeStartupMessage()] {
        try {
            // An error while sending is logged on that thread and never ends the process.
            send(kRegistrationPort, text);
        } catch (const std::exception& e) {
            Log(VLOG_ERROR, TextToWStringLenient(e.what()));
        }
    });
}

// A thread still counts as joinable after it has finished, so this is true only before
// AnnounceStart or once the thread has been joined.
bool VMvMainFrame::IsStartupNoticeSent() const { return !announcer_.joinable(); }

void VMvMainFrame::StartOptionsWatcher()
{
    // Started once; later calls do nothing.
    if (watcher_)
        return;
    watcher_ = std::make_shared<wxFileSystemWatcher>();
    watcher_->SetOwner(this);
    Bind(wxEVT_FSWATCHER, &VMvMainFrame::OnOptionsFileChanged, this);
    wxFileName folder;
    folder.AssignDir(configFolder_);
    // Every modification in the config folder is reported; commands_ decides from the event's text
    // which file matters.
    watcher_->Add(folder, wxFSW_EVENT_MODIFY);
}

void VMvMainFrame::OnOptionsFileChanged(wxFileSystemWatcherEvent& event)
{
    commands_.OnOptionsFileChanged(event.ToString().ToStdWstring());
}

void VMvMainFrame::ReloadOptionFiles() { ::ReloadOptionFiles(configFolder_); }

void VMvMainFrame::OnClose(wxCloseEvent& event)
{
    // The commands learn whether the close can be vetoed, and only a refusal they return stops it.
    if (commands_.RefuseClose(event.CanVeto())) {
        event.Veto();
        return;
    }
    // A close that cannot be refused ends the ride first: its recordings
    // are saved without a question.
    if (IsRideRunning())
        FinishRide(false);
    // The open dialogs that are not modal close first.
    for (wxWindow* child : GetChildren())
        if (child->IsTopLevel())
            child->Close(false);
    // Destroy only queues the window's deletion; the destructor runs later.
    Destroy();
}

void VMvMainFrame::OnMenu(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case kIdExit:
        // Every ride command goes through commands_, which prompts and calls back into the
        // Request* methods.
        commands_.Exit();
        break;
    case kIdStartRide:
        commands_.StartRide();
        break;
    case kIdStopRide:
        commands_.StopRide();
        break;
    case kIdPause:
        commands_.Pause();
        break;
    case kIdChangeNow:
        commands_.ChangeNow();
        break;
    case kIdCancelChange:
        commands_.CancelChange();
        break;
    case kIdNotifications:
        commands_.SaveNotifications();
        break;
    case kIdRestart:
        commands_.RestartRegistration();
        break;
    case kIdExport:
        if (exportDialog_)
            exportDialog_->Show();
        break;
    case kIdSetup:
        if (setup_.setupDialog)
            setup_.setupDialog(*this);
        break;
    case kIdConnectDatabase:
        OnConnectDatabase();
        break;
    case kIdAbout:
        if (setup_.aboutBox)
            setup_.aboutBox();
        break;
    case kIdDetectOptions:
    case kIdCalcOptions:
    case kIdExportOptions:
        commands_.OpenOptions(event.GetId());
        break;
    case kIdDeviationsDialog:
        // Index 0 is the deviations dialog made in the constructor.
        ovrsDialogs_[0]->ShowMaximized();
        break;
    case kIdExpressDialog:
        ovrsDialogs_[1]->ShowMaximized();
        break;
    case kIdUnderCarImages:
        commands_.ShowListImages(0);
        break;
    case kIdRailProfileImage:
        commands_.ShowListImages(1);
        break;
    default:
        // Unhandled ids go on to other handlers.
        event.Skip();
    }
}

void VMvMainFrame::OnListRightClick(wxListEvent& event)
{
    // When the commands do not show a menu for this list, the event goes on to other handlers.
    if (!commands_.ShowListMenu(event.GetId(), event.GetIndex()))
        event.Skip();
}

// The commands keep the clicked list and row while the menu is open and
// name them to ShowListImages.
void VMvMainFrame::ShowDeviationListMenu(int, long) { PopupMenu(&listMenu_); }

void VMvMainFrame::ShowListImages(int listId, long row, int mode)
{
    // A list id matching no built deviation list does nothing.
    if (VMvOvrList* list = FindOvrList(ovrLists_, listId))
        list->ShowImages(mode, row);
}

// Close(force): a close that cannot be refused is forced.
void VMvMainFrame::CloseWindow(bool canRefuse) { Close(!canRefuse); }

void VMvMainFrame::SetStatusText(const std::wstring& text)
{
    // Field 0 holds the free text; the ride's texts are in the other fields.
    wxFrame::SetStatusText(text, 0);
    // The ride's texts are written again by the next run of the timer.
    statusTexts_.Reset();
}

void VMvMainFrame::ReconnectDatabase(const VBaseListEntry& base)
{
    // Any open connection is closed before the new one.
    if (database_->IsConnected())
        database_->Disconnect();
    // The connection gets its own copy of the entry; a failure is logged with the base's error
    // text.
    if (!ConnectDatabase(database_, std::make_shared<VBaseListEntry>(base)))
        Log(VLOG_ERROR, L"Не удалось подключиться к базе: " + database_->GetErrorTextW());
}

// A ride counts as running while its thread object exists.
bool VMvMainFrame::IsRideRunning() const { return rideControl_.thread != nullptr; }

void VMvMainFrame::SetRideId(const VHostInfo& rideId) { hostInfo_ = rideId; }

void VMvMainFrame::RequestEmergencyChange(const VRouteItem& section) { rideControl_.RequestEmergencyChange(section); }

std::unique_ptr<VProgressInterface> VMvMainFrame::OpenProgress(const std::wstring& title)
{
    return prompter_.CreateProgress(1, title, false);
}

void VMvMainFrame::ShowMessageBox(const std::wstring& text, const std::wstring& caption)
{
    prompter_.ShowMessage(caption, text, VPromptIcon::Information);
}

// These requests only set flags for the ride's thread and return without waiting.
void VMvMainFrame::RequestPauseToggle() { rideControl_.pauseToggle.set(); }

void VMvMainFrame::RequestStop() { rideControl_.RequestStop(); }

void VMvMainFrame::RequestChangeNow() { rideControl_.changeNowRequest.set(); }

void VMvMainFrame::RequestCancelChange() { rideControl_.cancelChangeRequest.set(); }

void VMvMainFrame::RequestRestart() { rideControl_.restartRequest.set(); }

void VMvMainFrame::RequestNotifications() { rideControl_.RequestNotifications(); }

void VMvMainFrame::RequestSettingsChanged()
{
    // The new config is set before the flag, so the thread finds it when it sees the flag.
    rideControl_.newConfig.set(Config());
    rideControl_.settingsChanged.set();
}

std::shared_ptr<VMvRideDescr> VMvMainFrame::ShowStartRideDialog(bool emergency)
{
    // Null when there is no dialog seam or the operator cancels.
    return setup_.startRideDialog ? setup_.startRideDialog(*this, emergency) : nullptr;
}

bool VMvMainFrame::IsDatabaseConnected() { return database_ && database_->IsConnected(); }

// An empty text when there is no database object.
std::wstring VMvMainFrame::GetDatabaseErrorText() { return database_ ? database_->GetErrorTextW() : std::wstring(); }

void VMvMainFrame::ShowOptionsDialog(const VOptionsCommand& command)
{
    // Does nothing without an options dialog seam.
    if (setup_.optionsDialog)
        setup_.optionsDialog(*this, command);
}
