/*
 * Builds one EKASUI incident for each exported deviation and writes its XML document twice below a
 * base folder. Export takes the next package number from the object's counter and looks up the
 * GNSS point at the deviation's coordinate. It fills the way texts and the way type from the
 * position and the route, and hands the incident to the listing callback. It then writes the
 * copies through WriteIncidentCopies. A failed copy is logged, never stops the export, and the
 * incident is returned in every case.
 */
#include "mv/core/restrictionincident.h"

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "baselib/messages.h"
#include "baselib/strlib.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/oversteps/overstep.h"

namespace {

VFileName CopyName(const std::wstring& baseFolder, const wchar_t* subfolder, const std::wstring& name)
{
    // Nests three levels: the base folder, the incident folder, then the FTP or web subfolder,
    // with the file name last.
    return VFileName(VFileName(VFileName(baseFolder, kIncidentFolderName), subfolder), name);
}

void LogSaveFailed(const VFileName& file)
{
    VLog::Instance().Write(VLogRecord(MakeSaveFailedMessage(file.GetPath()), VLOG_ERROR));
}

// Writes one copy; logs and answers false when it cannot be written.
bool WriteCopy(const std::wstring& baseFolder, const VFileName& file, const std::string& bytes)
{
    // Without a folder the copy would land wherever the program was started.
    const bool written = !baseFolder.empty() && CreateFolderPath(file.GetFolder()) &&
                         WriteTextFile(file.GetPath(), bytes, VTextFileMode::Replace);
    // The && chain short-circuits: an empty base skips folder creation and the write, and a failed
    // folder creation skips the write; each case is logged as a failed save of this path.
    if (!written)
        LogSaveFailed(file);
    return written;
}

}  // namespace

std::wstring GetIncidentBaseFolder(const std::wstring& localDirectory, const std::wstring& saveFolder)
{
    // The folder part is only tested; when it is present, the whole local directory string is
    // returned, not just that part.
    return VFileName(localDirectory).GetFolder().empty() ? saveFolder : localDirectory;
}

VEkasuiWay MakeEkasuiWay(const VPositionInfo& position)
{
    VEkasuiWay way;
    way.dirText = position.dirCode;
    way.dirName = position.dirName;
    // The way name fills both wayText and wayName.
    way.wayText = position.wayName;
    way.siteId = position.roadCode;
    way.wayName = position.wayName;
    way.ekasuiCode = position.ekasuiWayCode;
    return way;
}

int32_t FindIncidentWayType(const VPositionInfo& position, const std::vector<VRouteItem>* route)
{
    // A null or empty route gives -1 before any section is read.
    if (!route || route->empty())
        return -1;
    for (const VRouteItem& item : *route) {
        // A section matches on an equal direction code and on a way code equal to the position's
        // way name; sections without a direction-way record are skipped.
        if (item.dirWay && item.dirWay->dirCode == position.dirCode && item.dirWay->wayCode == position.wayName)
            return item.dirWay->wayType;
    }
    // With no match, the first section's type is used, or -1 when that section has no record.
    const VRouteItem& first = route->front();
    return first.dirWay ? first.dirWay->wayType : -1;
}

bool WriteIncidentCopies(const VEkasuiIncident& incident, const std::wstring& baseFolder)
{
    const std::wstring name = incident.GetFileName();
    const VFileName ftp = CopyName(baseFolder, kIncidentFtpFolderName, name);
    const VFileName web = CopyName(baseFolder, kIncidentWebFolderName, name);
    std::string text;
    try {
        // The XML is rendered and converted once, and both copies share these bytes.
        text = WStringToUtf8(incident.ToXml());
    } catch (const std::exception& e) {
        // No document (the decoding modes are not loaded): neither copy.
        VLog::Instance().Write(VLogRecord(std::string(e.what()), VLOG_ERROR));
        // Both paths are logged, so each missing copy is reported just as a failed write would be.
        LogSaveFailed(ftp);
        LogSaveFailed(web);
        return false;
    }
    // Both writes run even when the first fails, because the results are combined only afterwards.
    const bool ftpWritten = WriteCopy(baseFolder, ftp, text);
    const bool webWritten = WriteCopy(baseFolder, web, "\xEF\xBB\xBF" + text);
    return ftpWritten && webWritten;
}

VEkasuiIncident VRestrictionIncidents::Export(VPositionInfo position, std::shared_ptr<const VBasicOverstep> overstep,
                                              const VIncidentRide& ride, const Listing& listing)
{
    // Post-increment: the first incident gets package 0, the next gets 1, and a number is used up
    // even if the writes fail.
    const uint64_t package = next_++;
    VEkasuiPosition place;
    // Without a look-up function or an overstep, the position stays default-constructed; otherwise
    // each validity flag becomes 1 or 0.
    if (ride.gnssAt && overstep) {
        const VGnssPoint point = ride.gnssAt(overstep->GetCoord());
        place.latitude = point.latitude;
        place.longitude = point.longitude;
        place.latitudeValid = point.hasLatitude ? 1 : 0;
        place.longitudeValid = point.hasLongitude ? 1 : 0;
    }
    VEkasuiIncident incident(MakeEkasuiWay(position), overstep, ride.rideDate, place, package, 0,
                             FindIncidentWayType(position, ride.route));
    // The missing-code warning does not stop the export; a null overstep leaves the debug text
    // empty.
    if (incident.GetWay().ekasuiCode.empty())
        VLog::Instance().Write(VLogRecord(
            L"Отступление " + (overstep ? overstep->GetDebugString() : std::wstring()) + L" не имеет кода ЕКАСУИ",
            VLOG_WARN));
    // The listing runs before the files are written, so the incident is listed even if both writes
    // fail; it receives the save folder, not the base folder chosen for the copies.
    if (listing)
        listing(incident, ride.saveFolder);
    // The result is not used here, because each failure has already been logged inside.
    WriteIncidentCopies(incident, GetIncidentBaseFolder(ride.localDirectory, ride.saveFolder));
    return incident;
}
