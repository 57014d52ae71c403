#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/vtime.h"
#include "reportlib/ekasuiincident.h"

class VExportOptions;
class VExportTransport;
class VLogBuffer;

// The export of speed-restricting incidents to the railway's web service,
// and to its FTP server when the web service does not take them: the
// incidents of the current ride with their statuses, and the decisions of
// one export command. The export dialog is a thin window over it and runs an
// export command in a worker thread; this class touches no window.
//
// Every step is written to the program log and to "export.log" in the export
// folder (the program's log folder when none is set), one block per incident
// closed by a line of 58 hyphens. Passwords are never written anywhere.
//
// The export options are read afresh for each incident (a changed option
// file counts from the next incident); the incident documents take the
// published decoding modes.
//
// Threads: one export command at a time; while it runs, only its thread
// uses the object. The status callback is called on that thread.
class VLimExporter {
public:
    explicit VLimExporter(VExportTransport& transport);

    void AddIncident(VEkasuiIncident incident);
    void Clear();
    std::size_t GetCount() const { return incidents_.size(); }
    const VEkasuiIncident& GetIncident(std::size_t index) const { return incidents_.at(index); }
    void SetFolder(const std::wstring& folder) { folder_ = folder; }
    const std::wstring& GetFolder() const { return folder_; }
    void SetRideStart(const VTime& start) { rideStart_ = start; }
    const VTime& GetRideStart() const { return rideStart_; }
    // The file the export log is appended to.
    std::wstring GetExportLogPath() const;

    // The export command: the selected rows in ascending order, each once
    // (rows beyond the list are ignored); the skip flags start cleared. The
    // callback hears each status as it is set (1, then the result).
    using StatusCallback = std::function<void(std::size_t row, int32_t status)>;
    void ExportSelected(std::vector<std::size_t> rows, const StatusCallback& onStatus = {});

    // One incident, within the current command's skip flags.
    void Export(VEkasuiIncident& incident);
    bool PostHttp(const std::string& body, std::string& answer, VLogBuffer& log);
    bool UploadFtp(const std::string& content, const std::wstring& fileName, VLogBuffer& log);

private:
    void Message(VLogBuffer& log, int level, const std::wstring& text);
    void ExportLogOnly(VLogBuffer& log, int level, const std::wstring& text);
    std::wstring Option(const wchar_t* name) const;

    VExportTransport& transport_;
    std::vector<VEkasuiIncident> incidents_;
    std::wstring folder_;
    VTime rideStart_ = VTime::Zero();
    bool skipFtp_ = false;
    bool skipWeb_ = false;
    std::shared_ptr<const VExportOptions> options_;
};
