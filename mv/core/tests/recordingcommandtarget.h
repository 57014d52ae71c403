#pragma once

// The main window and its ride controller as the commands see them: every
// call kept in order as a short text (the ride operations as the fake ride
// window keeps them), the start-of-ride dialog's answer scripted.

#include <functional>
#include <memory>
#include <string>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/ridecontrol/testing/fakeridewindow.h"
#include "mv/core/commands.h"

namespace recordingcommandtarget {

class RecordingCommandTarget : public VMvCommandTarget {
public:
    // The ride operations' record and scripted answers.
    testing_support::FakeRideWindow window;

    // Further calls: "pause", "stop", "change", "cancel", "restart",
    // "notifications", "settings", "dialog <0|1>", "options <title>",
    // "reload", "menu <list> <row>", "images <list> <row> <mode>",
    // "close <0|1>"; in window.calls with the ride operations.
    std::shared_ptr<VMvRideDescr> dialogAnswer;
    std::shared_ptr<VMvRideDescr> current = std::make_shared<VMvRideDescr>();
    bool connected = true;
    std::wstring databaseError;
    // The a-priori data loaded carry passport errors.
    bool passportErrors = false;
    // Run while an option dialog or a context menu is shown.
    std::function<void()> duringOptionsDialog;
    std::function<void()> duringMenu;

    void SetStatusText(const std::wstring& text) override { window.SetStatusText(text); }
    void FinishRide(bool ask) override { window.FinishRide(ask); }
    void ReconnectDatabase(const VBaseListEntry& base) override { window.ReconnectDatabase(base); }
    bool IsRideRunning() const override { return window.IsRideRunning(); }
    void SetRideId(const VHostInfo& id) override { window.SetRideId(id); }
    void SetCurrentRide(std::shared_ptr<VMvRideDescr> ride) override { window.SetCurrentRide(ride); }
    void PrepareRide() override { window.PrepareRide(); }
    bool LoadRouteAprinfo(VAprinfo& aprinfo, const VRouteItem& section, const VTime& date) override
    {
        const bool loaded = window.LoadRouteAprinfo(aprinfo, section, date);
        aprinfo.error = passportErrors;
        return loaded;
    }
    void RequestEmergencyChange(const VRouteItem& section) override { window.RequestEmergencyChange(section); }
    std::unique_ptr<VProgressInterface> OpenProgress(const std::wstring& title) override
    {
        return window.OpenProgress(title);
    }
    void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override
    {
        window.ShowMessageBox(text, caption);
    }

    void RequestPauseToggle() override { Add(L"pause"); }
    void RequestStop() override { Add(L"stop"); }
    void RequestChangeNow() override { Add(L"change"); }
    void RequestCancelChange() override { Add(L"cancel"); }
    void RequestRestart() override { Add(L"restart"); }
    void RequestNotifications() override { Add(L"notifications"); }
    void RequestSettingsChanged() override { Add(L"settings"); }
    std::shared_ptr<VMvRideDescr> ShowStartRideDialog(bool emergency) override
    {
        Add(emergency ? L"dialog 1" : L"dialog 0");
        return dialogAnswer;
    }
    std::shared_ptr<VMvRideDescr> GetCurrentRide() override { return current; }
    bool IsDatabaseConnected() override { return connected; }
    std::wstring GetDatabaseErrorText() override { return databaseError; }
    void ShowOptionsDialog(const VOptionsCommand& command) override
    {
        Add(std::wstring(L"options ") + command.title);
        if (duringOptionsDialog)
            duringOptionsDialog();
    }
    void ReloadOptionFiles() override { Add(L"reload"); }
    void ShowDeviationListMenu(int list, long row) override
    {
        Add(L"menu " + std::to_wstring(list) + L" " + std::to_wstring(row));
        if (duringMenu)
            duringMenu();
    }
    void ShowListImages(int list, long row, int mode) override
    {
        Add(L"images " + std::to_wstring(list) + L" " + std::to_wstring(row) + L" " + std::to_wstring(mode));
    }
    void CloseWindow(bool canRefuse) override { Add(canRefuse ? L"close 1" : L"close 0"); }

private:
    void Add(const std::wstring& call) { window.calls.push_back(call); }
};

}  // namespace recordingcommandtarget
