#pragma once

// The main window as the automatic start and stop see it: every call is kept
// in order as a short text, the a-priori data load as the test scripts it,
// and the progress window records its calls.

#include <memory>
#include <string>
#include <vector>

#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/ridecontrol/ridewindowaccess.h"

namespace testing_support {

class FakeRideWindow : public VRideWindowAccess {
public:
    void SetStatusText(const std::wstring& text) override;
    void FinishRide(bool askToSave) override;
    void ReconnectDatabase(const VBaseListEntry& base) override;
    bool IsRideRunning() const override { return rideRunning; }
    void SetRideId(const VHostInfo& id) override;
    void SetCurrentRide(std::shared_ptr<VMvRideDescr> ride) override;
    void PrepareRide() override;
    bool LoadRouteAprinfo(VAprinfo& aprinfo, const VRouteItem& section, const VTime& date) override;
    void RequestEmergencyChange(const VRouteItem& section) override;
    std::unique_ptr<VProgressInterface> OpenProgress(const std::wstring& title) override;
    void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override;

    // The calls with their arguments: "status <text>", "finish <0|1>",
    // "reconnect <connection>", "rideid <guid>/<fragment>", "current",
    // "prepare", "load <short text>", "emergency <short text>",
    // "progress <title>", "message <caption>: <text>".
    std::vector<std::wstring> calls;

    // Scripted answers.
    bool rideRunning = false;
    bool aprinfoLoads = true;
    std::wstring aprinfoMessage;  // the loaded data's message (the reason when it fails)

    // What the window was given.
    std::shared_ptr<VMvRideDescr> currentRide;
    VHostInfo rideId;
    std::vector<VRouteItem> emergencyChanges;
    // The decoding-option choice of each section whose a-priori data was
    // loaded, in order.
    std::vector<VRideOptionChoice> loadedChoices;
    // The calls the progress windows got, in order, closing included:
    // "title <text>", "text <line> <text>", "range <gauge> <range>",
    // "position <gauge> <value>", "step <gauge>", "update", "close".
    std::shared_ptr<std::vector<std::wstring>> progressCalls = std::make_shared<std::vector<std::wstring>>();
};

}  // namespace testing_support
