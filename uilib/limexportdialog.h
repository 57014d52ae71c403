#pragma once

// The window of the speed-restriction export: the incidents of the current
// ride with their statuses, and the "Экспорт" button that sends the selected
// ones. The decisions live in VLimExporter; this window only shows them. An
// export command runs in a worker thread over a copy of the incidents, so
// the window keeps answering while a server is slow; the statuses come back
// through the window's event queue as each incident ends. Destroying the
// window stops the worker: the transfer under way ends within the
// transport's time-out and the incidents left fail at once.
//
// Threads: every member is for the window's thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/dialog.h>

#include "baselib/vtime.h"
#include "reportlib/ekasuiincident.h"

class VExportTransport;
class wxButton;
class wxListCtrl;

class VMvLimExportDialog : public wxDialog {
public:
    static constexpr int ID_EXPORT = 501;

    // With the toolkit's HTTP and FTP clients at their default time-out.
    explicit VMvLimExportDialog(wxWindow* parent);
    // With the given transport (tests: a short time-out).
    VMvLimExportDialog(wxWindow* parent, std::unique_ptr<VExportTransport> transport);
    ~VMvLimExportDialog() override;

    void AddIncident(VEkasuiIncident incident);
    void AddRow(const VEkasuiIncident& incident);
    void SetFolder(const std::wstring& folder) { folder_ = folder; }
    // Empties the list; statuses of an export still running are dropped.
    void Clear();
    void SetRideStart(const VTime& start) { rideStart_ = start; }
    void OnExport(wxCommandEvent& event);

    bool IsExporting() const { return worker_.joinable(); }
    std::size_t GetCount() const { return incidents_.size(); }
    const VEkasuiIncident& GetIncident(std::size_t index) const { return incidents_.at(index); }
    wxListCtrl* GetList() const { return list_; }
    wxButton* GetExportButton() const { return button_; }

private:
    class CancellableTransport;

    void ShowStatus(uint64_t generation, std::size_t row, int32_t status);
    void ExportEnded();
    void StopWorker();

    std::unique_ptr<CancellableTransport> transport_;
    std::vector<VEkasuiIncident> incidents_;
    std::wstring folder_;
    VTime rideStart_ = VTime::Zero();
    wxListCtrl* list_ = nullptr;
    wxButton* button_ = nullptr;
    // Counts the list's contents; a status of an older list is not shown.
    uint64_t generation_ = 0;
    std::thread worker_;
};
