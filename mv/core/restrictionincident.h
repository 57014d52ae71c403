#pragma once

// The incident documents of a ride's speed-restricting deviations. Each
// deviation handed over becomes an EKASUI incident numbered by a counter
// that runs through the whole process (every ride of it); the incident goes
// to the export list and leaves two copies of its document under
// "Ограничения (XML)": one for the FTP upload ("Для FTP", UTF-8) and one for
// the web service ("Для WEB-службы", UTF-8 with the byte-order mark), so that
// incidents can be delivered by hand when the car has no connection.
//
// Both copies are written whole, under a temporary name renamed into place:
// a copy is either complete or not there. A copy that cannot be written is
// logged ("Не удалось сохранить файл: " and its path); the incident stays in
// the export list either way.
//
// Threads: the window's thread. The position texts come as a copy, so no
// lock of the ride controller is held while the files are written; the GNSS
// look-up takes the controller's own lock for the look-up only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/vtime.h"
#include "calclib/ridecontrol/positionanalyser.h"
#include "calclib/ridecontrol/ridestate.h"
#include "reportlib/ekasuiincident.h"

class VBasicOverstep;
class VRouteItem;

// The folder and subfolder names of the copies.
inline constexpr const wchar_t* kIncidentFolderName = L"Ограничения (XML)";
inline constexpr const wchar_t* kIncidentFtpFolderName = L"Для FTP";
inline constexpr const wchar_t* kIncidentWebFolderName = L"Для WEB-службы";

// What the window knows of the ride when a deviation arrives.
struct VIncidentRide {
    // The date written into the document.
    VTime rideDate;
    // The ride's route sections; may be null or empty.
    const std::vector<VRouteItem>* route = nullptr;
    // The folder the ride saves into (delivered by the ride controller).
    std::wstring saveFolder;
    // The export option MIRVAL_LOCAL_DIRECTORY.
    std::wstring localDirectory;
    // The GNSS position in force at an absolute coordinate (the ride
    // controller's GetGnssPoint); empty: no position.
    std::function<VGnssPoint(double)> gnssAt;
};

// The folder below which the copies go: the local directory when it has a
// folder part, else the save folder.
std::wstring GetIncidentBaseFolder(const std::wstring& localDirectory, const std::wstring& saveFolder);

// The way texts of the incident from the position texts: direction code and
// way, the road code as the site, the EKASUI way code.
VEkasuiWay MakeEkasuiWay(const VPositionInfo& position);

// The way type of the route section the position lies on (direction code and
// way code equal), else of the first section; -1 without a route.
int32_t FindIncidentWayType(const VPositionInfo& position, const std::vector<VRouteItem>* route);

// Writes the two copies of the incident's document below the folder; each
// failure is logged. True when both were written.
bool WriteIncidentCopies(const VEkasuiIncident& incident, const std::wstring& baseFolder);

class VRestrictionIncidents {
public:
    // Called with each new incident; the window adds it to its export list
    // and gives the list the save folder.
    using Listing = std::function<void(const VEkasuiIncident& incident, const std::wstring& saveFolder)>;

    // The whole export of one restricting deviation: the next package
    // number, the GNSS position at the deviation's coordinate, the incident
    // (specialization 0: the ride description carries none), the warning
    // when its way has no EKASUI code, the listing, then the two copies. The
    // incident is returned.
    VEkasuiIncident Export(VPositionInfo position, std::shared_ptr<const VBasicOverstep> overstep,
                           const VIncidentRide& ride, const Listing& listing);

    // The number the next incident gets.
    uint64_t GetNextPackageNumber() const { return next_; }

private:
    uint64_t next_ = 0;
};
