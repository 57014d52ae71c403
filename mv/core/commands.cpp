/*
 * Turns the main window's commands into calls on the window interface and questions to the
 * operator through the prompter. Most ride commands only set a request flag through the target.
 * Option dialogs are found in a fixed table that ties a menu id to one of three process-wide
 * option sets. VMvCommands keeps two pieces of state between calls. A count of open option dialogs
 * makes option-file change events be ignored while a dialog is shown. The list and row of an open
 * context menu are what the image commands read while that menu is shown.
 */
#include "mv/core/commands.h"

#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "dblib/maintenanceprompter.h"

#include "mv/core/programlog.h"

namespace {

// Each entry ties a menu id to its menu label, dialog title and option set. FindOptionsCommand
// searches it in order, so an id listed twice would resolve to the first entry.
const VOptionsCommand kOptionsCommands[] = {
    {kIdDetectOptions, L"Настройки расшифровки", L"Настройка расшифровки", VOptionSetKind::Detect},
    {kIdCalcOptions, L"Настройки методов расчета", L"Настройка методов расчета", VOptionSetKind::Calc},
    {kIdExportOptions, L"Настройки методов экспорта", L"Настройка методов экспорта", VOptionSetKind::Export},
};

using mv_log::Log;

// Counts an open option dialog for as long as it is shown, also when it
// throws.
class VDialogCount {
public:
    // Holds a reference, so the counter must outlive this object; in OpenOptions it is the
    // commands' own optionDialogs_, which does.
    explicit VDialogCount(int& count) : count_(count) { ++count_; }
    ~VDialogCount() { --count_; }
    VDialogCount(const VDialogCount&) = delete;
    VDialogCount& operator=(const VDialogCount&) = delete;

private:
    int& count_;
};

}  // namespace

const VOptionsCommand* FindOptionsCommand(int id)
{
    for (const VOptionsCommand& command : kOptionsCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

// Relies on the four deviation list ids being consecutive (127 to 130); any other id, for example
// kIdKmList 131, gives false.
bool IsDeviationList(int listId) { return listId >= kIdOvrMain && listId <= kIdOvrExpressAdd; }

void PublishOptionSet(VOptionSetKind set)
{
    switch (set) {
    case VOptionSetKind::Detect:
        VSingleton<VDetectOptions>::Publish();
        break;
    case VOptionSetKind::Calc:
        VSingleton<VCalcOptions>::Publish();
        break;
    case VOptionSetKind::Export:
        VSingleton<VExportOptions>::Publish();
        break;
    }
}

VOptionSet& GetProcessOptionSet(VOptionSetKind set)
{
    switch (set) {
    case VOptionSetKind::Detect:
        return VSingleton<VDetectOptions>::CheckInitialized();
    case VOptionSetKind::Calc:
        return VSingleton<VCalcOptions>::CheckInitialized();
    case VOptionSetKind::Export:
        // Export leaves the switch for the return below, which also serves any value outside the
        // three enumerators.
        break;
    }
    return VSingleton<VExportOptions>::CheckInitialized();
}

VMvCommands::VMvCommands(VMvCommandTarget& target, VMaintenancePrompter& prompter)
    : target_(target), prompter_(prompter)
{
}

void VMvCommands::Exit() { target_.CloseWindow(true); }

bool VMvCommands::RefuseClose(bool canRefuse)
{
    if (!canRefuse || !target_.IsRideRunning())
        return false;
    prompter_.ShowDefaultMessage(kCloseRefusedText);
    return true;
}

void VMvCommands::StartRide()
{
    // Read once, so the second toggle below undoes exactly the first pause, whatever the ride does
    // while the dialog is open.
    const bool running = target_.IsRideRunning();
    // A moving ride waits while the operator is in the dialog.
    if (running)
        target_.RequestPauseToggle();
    // A null result means the operator cancelled; then only the two pause toggles happen.
    if (const std::shared_ptr<VMvRideDescr> chosen = target_.ShowStartRideDialog(running)) {
        if (running) {
            EmergencyChange(*chosen);
        } else {
            target_.SetCurrentRide(chosen);
            target_.PrepareRide();
        }
        // The dialog may have changed the program settings.
        target_.RequestSettingsChanged();
    }
    if (running)
        target_.RequestPauseToggle();
}

void VMvCommands::EmergencyChange(const VMvRideDescr& chosen)
{
    // The route's first section is the one changed to; an empty route is logged and leaves the
    // ride as it is.
    if (chosen.route.empty()) {
        Log(VLOG_ERROR, L"Чрезвычайный съезд: не выбран участок");
        return;
    }
    // A missing connection is only logged; loading the passport is still tried, and it is that
    // failure which stops the change.
    if (!target_.IsDatabaseConnected())
        Log(VLOG_ERROR, L"Отсутствует соединение с базой данных: " + target_.GetDatabaseErrorText());
    VRouteItem section = chosen.route.front();
    VAprinfo aprinfo(1);
    if (!target_.LoadRouteAprinfo(aprinfo, section, chosen.startTime)) {
        Log(VLOG_ERROR, aprinfo.message);
        return;
    }
    // Errors reported in a loaded passport are logged but do not stop the change.
    if (aprinfo.error)
        Log(VLOG_ERROR, L"Ошибки паспорта для " + aprinfo.GetWayText() + L"\n" + aprinfo.message);
    // The section gets its own heap copy of the passport rather than referring to the local.
    section.aprinfo = std::make_shared<VAprinfo>(aprinfo);
    // The section is appended to the window's current ride before the controller is asked, so the
    // description includes it; without a current ride only the request is made.
    if (const std::shared_ptr<VMvRideDescr> current = target_.GetCurrentRide())
        current->route.push_back(section);
    target_.RequestEmergencyChange(section);
}

void VMvCommands::StopRide()
{
    if (!target_.IsRideRunning())
        return;
    if (prompter_.AskYesNo(L"ВОПРОС", L"Остановить поездку?", false))
        target_.RequestStop();
}

void VMvCommands::Pause() { target_.RequestPauseToggle(); }

void VMvCommands::ChangeNow() { target_.RequestChangeNow(); }

void VMvCommands::CancelChange()
{
    if (!prompter_.AskYesNo(L"Внимание",
                            L"Выбранные участки внеучередного съезда или маршрута будет удалены. Продолжать?", false))
        return;
    Log(VLOG_INFO, L"UNDO CHROUTE");
    target_.RequestCancelChange();
}

void VMvCommands::SaveNotifications() { target_.RequestNotifications(); }

void VMvCommands::RestartRegistration() { target_.RequestRestart(); }

void VMvCommands::OpenOptions(int id)
{
    const VOptionsCommand* command = FindOptionsCommand(id);
    // An id not in the table, such as kIdExit, does nothing.
    if (!command)
        return;
    {
        // The dialog writes the set's file; that change is its own, not one
        // to read back.
        VDialogCount open(optionDialogs_);
        target_.ShowOptionsDialog(*command);
    }
    // Runs after the counter has dropped back, so a file event arriving now would reload; the
    // dialog's own edits reach the rides through this publish.
    PublishOptionSet(command->set);
}

bool VMvCommands::ShowListMenu(int listId, long row)
{
    if (!IsDeviationList(listId))
        return false;
    // The list and row are set only while ShowDeviationListMenu runs, which is when ShowListImages
    // reads them. They are reset to 0 and -1 afterwards, so image commands outside a menu do
    // nothing.
    menuList_ = listId;
    menuRow_ = row;
    target_.ShowDeviationListMenu(listId, row);
    menuList_ = 0;
    menuRow_ = -1;
    return true;
}

void VMvCommands::ShowListImages(int mode)
{
    // 0 marks that no deviation list's context menu is open.
    if (menuList_ == 0)
        return;
    target_.ShowListImages(menuList_, menuRow_, mode);
}

void VMvCommands::OnOptionsFileChanged(const std::wstring& eventText)
{
    Log(VLOG_DEBUG, eventText);
    // Changes reported while a dialog is open are dropped, not queued.
    if (IsOptionDialogOpen())
        return;
    target_.ReloadOptionFiles();
}
