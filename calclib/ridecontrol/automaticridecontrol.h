#pragma once

// The start and stop of a ride that a control packet of the registration
// system asks for, carried out on the window's thread without the operator.
// A stop ends the running ride and saves it without asking. A start chooses
// the track database of every route section (by the packet's identifier,
// else by the section itself), looks the direction names up, logs the
// route, and then starts a new ride, or, when one runs, hands it the first
// section as an emergency change. The description's own decoding options
// (the packet's instruction and zero-line source) go with the ride it
// starts, or with the section it hands over.
//
// Errors: every problem is logged and the start goes on with what it has;
// the only dialog is the message box of an emergency change whose a-priori
// data cannot be loaded.

#include <memory>
#include <string>

class VHostInfo;
class VMvRideDescr;
class VRideDatabaseAccess;
class VRideWindowAccess;

class VAutomaticRideControl {
public:
    VAutomaticRideControl(VRideWindowAccess& window, VRideDatabaseAccess& databases);

    // The automatic stop; the window's connection goes back to the current
    // database of the ride's settings (the program's, copied when the
    // packet came).
    void Stop(const VMvRideDescr& ride);
    // The automatic start. databaseId: empty (the current database for every
    // section), "default" (a search by section) or an identifier.
    void Start(std::shared_ptr<VMvRideDescr> ride, const std::wstring& databaseId, const VHostInfo& rideId);

private:
    VRideWindowAccess& window_;
    VRideDatabaseAccess& databases_;
};
