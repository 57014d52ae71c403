/*
 * Records the window calls made by the automatic start and stop in the public `calls` vector, and
 * plays back the scripted load result. Each progress window opened writes into the one shared
 * `progressCalls` vector, which outlives the window, so a test can read it after the window is
 * destroyed.
 */
#include "calclib/ridecontrol/testing/fakeridewindow.h"

#include "baselib/progress.h"
#include "calclib/aprinfo/aprinfo.h"
#include "dblib/baselist.h"

namespace testing_support {

namespace {

// Keeps its calls where the test reads them after the window closed it.
class RecordingProgressWindow : public VProgressInterface {
public:
    explicit RecordingProgressWindow(std::shared_ptr<std::vector<std::wstring>> calls) : calls_(std::move(calls)) {}
    // Destroying the window is itself recorded, as "close".
    ~RecordingProgressWindow() override { calls_->push_back(L"close"); }
    void SetRange(int gauge, int range) override { Add(L"range " + Num(gauge) + L" " + Num(range)); }
    void SetPosition(int gauge, int value) override { Add(L"position " + Num(gauge) + L" " + Num(value)); }
    void Step(int gauge) override { Add(L"step " + Num(gauge)); }
    void SetText(int line, const std::wstring& text) override { Add(L"text " + Num(line) + L" " + text); }
    void SetTitle(const std::wstring& title) override { Add(L"title " + title); }
    // The window never reports a cancel, and asking is not recorded.
    bool IsCancelled() override { return false; }
    void Update() override { Add(L"update"); }

private:
    static std::wstring Num(int value) { return std::to_wstring(value); }
    void Add(std::wstring call) { calls_->push_back(std::move(call)); }

    std::shared_ptr<std::vector<std::wstring>> calls_;
};

}  // namespace

void FakeRideWindow::SetStatusText(const std::wstring& text) { calls.push_back(L"status " + text); }

void FakeRideWindow::FinishRide(bool askToSave)
{
    calls.push_back(askToSave ? L"finish 1" : L"finish 0");
    // Clears the running flag, so IsRideRunning is false from here on.
    rideRunning = false;
}

void FakeRideWindow::ReconnectDatabase(const VBaseListEntry& base)
{
    calls.push_back(L"reconnect " + base.GetConnectionString());
}

void FakeRideWindow::SetRideId(const VHostInfo& id)
{
    rideId = id;
    calls.push_back(L"rideid " + id.guid + L"/" + id.fragment);
}

void FakeRideWindow::SetCurrentRide(std::shared_ptr<VMvRideDescr> ride)
{
    currentRide = std::move(ride);
    calls.push_back(L"current");
}

void FakeRideWindow::PrepareRide() { calls.push_back(L"prepare"); }

bool FakeRideWindow::LoadRouteAprinfo(VAprinfo& aprinfo, const VRouteItem& section, const VTime&)
{
    // The section must carry a dirWay, because its short text names the load.
    calls.push_back(L"load " + section.dirWay->GetShortText());
    loadedChoices.push_back(section.detectChoice);
    // The loaded data carries the scripted message and flag, and the return value is that same
    // flag.
    aprinfo.message = aprinfoMessage;
    aprinfo.isLoaded = aprinfoLoads;
    return aprinfoLoads;
}

void FakeRideWindow::RequestEmergencyChange(const VRouteItem& section)
{
    emergencyChanges.push_back(section);
    calls.push_back(L"emergency " + section.dirWay->GetShortText());
}

std::unique_ptr<VProgressInterface> FakeRideWindow::OpenProgress(const std::wstring& title)
{
    calls.push_back(L"progress " + title);
    // The title goes into the shared progress log before the window exists. Every window appends
    // to this same vector, so successive windows follow one another in one list.
    progressCalls->push_back(L"title " + title);
    return std::make_unique<RecordingProgressWindow>(progressCalls);
}

void FakeRideWindow::ShowMessageBox(const std::wstring& text, const std::wstring& caption)
{
    calls.push_back(L"message " + caption + L": " + text);
}

}  // namespace testing_support
