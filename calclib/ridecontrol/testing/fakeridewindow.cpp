#include "calclib/ridecontrol/testing/fakeridewindow.h"

#include "calclib/aprinfo/aprinfo.h"
#include "dblib/baselist.h"

namespace testing_support {

namespace {

// Forwards to a recorder the test keeps after the window closes it.
class SharedProgress : public VProgressInterface {
public:
    explicit SharedProgress(std::shared_ptr<RecordingProgress> target) : target_(std::move(target)) {}
    ~SharedProgress() override { target_->calls.push_back(L"Close"); }
    void SetRange(int gauge, int range) override { target_->SetRange(gauge, range); }
    void SetPosition(int gauge, int value) override { target_->SetPosition(gauge, value); }
    void Step(int gauge) override { target_->Step(gauge); }
    void SetText(int line, const std::wstring& text) override { target_->SetText(line, text); }
    void SetTitle(const std::wstring& title) override { target_->SetTitle(title); }
    bool IsCancelled() override { return target_->IsCancelled(); }
    void Update() override { target_->Update(); }

private:
    std::shared_ptr<RecordingProgress> target_;
};

}  // namespace

void FakeRideWindow::SetStatusText(const std::wstring& text) { calls.push_back(L"status " + text); }

void FakeRideWindow::FinishRide(bool askToSave)
{
    calls.push_back(askToSave ? L"finish 1" : L"finish 0");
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
    calls.push_back(L"load " + section.dirWay->GetShortText());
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
    progress = std::make_shared<RecordingProgress>();
    return std::make_unique<SharedProgress>(progress);
}

void FakeRideWindow::ShowMessageBox(const std::wstring& text, const std::wstring& caption)
{
    calls.push_back(L"message " + caption + L": " + text);
}

}  // namespace testing_support
