#pragma once

// What the automatic start and stop of a ride needs of the main window: the
// window implements it, the tests use a fake (testing/fakeridewindow.h).
// Every call is made on the window's thread.

#include <memory>
#include <string>

class VAprinfo;
class VBaseListEntry;
class VHostInfo;
class VMvRideDescr;
class VProgressInterface;
class VRouteItem;
struct VTime;

class VRideWindowAccess {
public:
    virtual ~VRideWindowAccess() = default;

    // Field 0 of the status bar.
    virtual void SetStatusText(const std::wstring& text) = 0;
    // Ends the ride (stops and joins its thread) and saves what it recorded;
    // with askToSave false without asking. Called whether or not a ride runs.
    virtual void FinishRide(bool askToSave) = 0;
    // Connects the window's database connection to the base anew.
    virtual void ReconnectDatabase(const VBaseListEntry& base) = 0;
    // The ride has a running ride thread.
    virtual bool IsRideRunning() const = 0;
    // The identity the window gives the next ride.
    virtual void SetRideId(const VHostInfo& rideId) = 0;
    // Makes the description the window's current ride description.
    virtual void SetCurrentRide(std::shared_ptr<VMvRideDescr> ride) = 0;
    // Prepares and starts the current ride: the a-priori data of every
    // section, then the ride control.
    virtual void PrepareRide() = 0;
    // Loads the section's a-priori data for the date into aprinfo; false on
    // failure, with the reason in the a-priori data's message.
    virtual bool LoadRouteAprinfo(VAprinfo& aprinfo, const VRouteItem& section, const VTime& date) = 0;
    // Hands the section to the running ride as an emergency change.
    virtual void RequestEmergencyChange(const VRouteItem& section) = 0;
    // A progress window with the title, open until the pointer is dropped.
    virtual std::unique_ptr<VProgressInterface> OpenProgress(const std::wstring& title) = 0;
    // A message box with an OK button.
    virtual void ShowMessageBox(const std::wstring& text, const std::wstring& caption) = 0;
};
