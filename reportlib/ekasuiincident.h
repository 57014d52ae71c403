#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/vtime.h"

class VBasicOverstep;
class VDetectOptions;

// One speed-restricting deviation prepared for the railway's infrastructure
// management system (EKASUI): the record, its export status, the XML
// document that carries it and the file name it is stored or uploaded under.
//
// Errors: nothing here throws for odd texts; every text goes into the
// document escaped, so the document is well formed whatever it holds.
//
// Threads: an incident is made on the window's thread and then only read;
// the export worker reads it and changes nothing but the status, which the
// exporter owns.

// The export status of an incident.
enum VExportStatus : int32_t {
    EXPORT_NONE = 0,      // "Не экспортировалось"
    EXPORT_RUNNING = 1,   // "Экспортируется"
    EXPORT_FAILED = 2,    // "Сбой"
    EXPORT_WEB = 3,       // "Экспортировано (web)"
    EXPORT_FTP = 4,       // "Экспортировано (ftp)"
    EXPORT_DISABLED = 5,  // "Загрузка отключена"
};

// The texts of the way the deviation lies on, as the window finds them in
// its way record.
struct VEkasuiWay {
    std::wstring dirText;    // first part of the way label and the file name
    std::wstring dirName;    // kept with the record, not exported
    std::wstring wayText;    // pathText
    std::wstring siteId;     // SiteID
    std::wstring wayName;    // kept with the record, not exported
    std::wstring ekasuiCode; // pathID
};

// The place of the deviation as the receiver gave it: latitude and longitude
// in radians, a value kept with them, and whether each is valid.
struct VEkasuiPosition {
    double latitude = 0;
    double longitude = 0;
    int64_t extra = 0;
    uint8_t latitudeValid = 0;
    uint8_t longitudeValid = 0;
};

class VEkasuiIncident {
public:
    // Status 0; latitude and longitude turned into degrees. The creation
    // time is the moment of construction unless one is given (tests).
    VEkasuiIncident(const VEkasuiWay& way, std::shared_ptr<const VBasicOverstep> overstep, const VTime& rideDate,
                    const VEkasuiPosition& position, uint64_t packageNum, int32_t specialization, int32_t wayType);
    VEkasuiIncident(const VEkasuiWay& way, std::shared_ptr<const VBasicOverstep> overstep, const VTime& rideDate,
                    const VEkasuiPosition& position, uint64_t packageNum, int32_t specialization, int32_t wayType,
                    const VTime& created);

    // The document with today's date and the published decoding modes
    // (VPS_VENDOR, VPS_EKASUI, CHIEF).
    std::wstring ToXml() const;
    // The document with the given modes and decoding date.
    std::wstring ToXml(const VDetectOptions& options, const VTime& today) const;
    // "<dir>-<way> <km>KM <m>M <type> <degree> <abs> <length> <yyyy-mm-dd hh.mm.ss>.xml",
    // made safe as a file name (no separators, no control characters).
    std::wstring GetFileName() const;
    // "<dir>-<way>".
    std::wstring GetWayLabel() const;
    std::wstring GetStatusText() const { return GetStatusText(status_); }
    // The text of a status value; empty for a value outside 0 to 5.
    static std::wstring GetStatusText(int32_t status);

    int32_t GetStatus() const { return status_; }
    void SetStatus(int32_t status) { status_ = status; }
    const VTime& GetCreated() const { return created_; }
    const VTime& GetRideDate() const { return rideDate_; }
    const VEkasuiWay& GetWay() const { return way_; }
    const std::shared_ptr<const VBasicOverstep>& GetOverstep() const { return overstep_; }
    // Degrees.
    double GetLatitude() const { return latitude_; }
    double GetLongitude() const { return longitude_; }
    bool HasPosition() const { return latitudeValid_ != 0 && longitudeValid_ != 0; }
    uint64_t GetPackageNum() const { return packageNum_; }
    int32_t GetSpecialization() const { return specialization_; }
    int32_t GetWayType() const { return wayType_; }

private:
    int32_t status_ = EXPORT_NONE;
    VTime created_;
    VTime rideDate_;
    VEkasuiWay way_;
    std::shared_ptr<const VBasicOverstep> overstep_;
    double latitude_ = 0;
    double longitude_ = 0;
    int64_t extra_ = 0;
    uint8_t latitudeValid_ = 0;
    uint8_t longitudeValid_ = 0;
    uint64_t packageNum_ = 0;
    int32_t specialization_ = 0;
    int32_t wayType_ = 0;
};
