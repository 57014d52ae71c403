/*
 * Lists incidents in a report list and exports the selected rows on one worker thread, through a
 * VLimExporter over a transport wrapped in CancellableTransport. The worker sends each status back
 * to the GUI thread with CallAfter, tagged with the generation current when the export began.
 * Clear bumps the generation, so late statuses cannot land on new rows. ExportEnded joins the
 * worker and enables the button again. The destructor cancels the transport so no new transfer
 * starts, then joins.
 */
#include "uilib/limexportdialog.h"

#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "calclib/oversteps/overstep.h"
#include "reportlib/limexporter.h"
#include "uilib/wxexporttransport.h"

// The transport of the worker: once the window goes, every transfer not yet
// begun fails at once, so the worker ends after the one under way.
class VMvLimExportDialog::CancellableTransport : public VExportTransport {
public:
    explicit CancellableTransport(std::unique_ptr<VExportTransport> inner) : inner_(std::move(inner)) {}

    void Cancel() { cancelled_ = true; }
    void Resume() { cancelled_ = false; }

    VHttpResult Post(const VHttpPost& request) override
    {
        // A cancelled transfer answers as a failed connection, with the result's second field
        // empty.
        if (cancelled_)
            return VHttpResult{VHttpOutcome::ConnectFailed, {}};
        return inner_->Post(request);
    }
    VFtpOutcome Upload(const VFtpUpload& upload) override
    {
        if (cancelled_)
            return VFtpOutcome::ConnectFailed;
        return inner_->Upload(upload);
    }

private:
    std::unique_ptr<VExportTransport> inner_;
    // Atomic because Cancel and Resume run on the GUI thread while the worker reads the flag.
    std::atomic<bool> cancelled_{false};
};

namespace {

struct Column {
    const wchar_t* title;
    int width;
};

constexpr Column kColumns[] = {
    {L"путь", 100}, {L"описание", 400}, {L"время", 200}, {L"широта", 100}, {L"долгота", 100}, {L"статус", 200},
};
// The index of the status column in kColumns.
constexpr long kStatusColumn = 5;

std::unique_ptr<VExportTransport> DefaultTransport()
{
    // Sockets are initialized before the transport is made.
    VWxExportTransport::InitializeSockets();
    return std::make_unique<VWxExportTransport>();
}

std::wstring FormatTime(const VTime& t)
{
    wchar_t text[64];
    // Each field is zero-padded to a fixed width; 64 characters hold all six fields.
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%04i-%02i-%02i %02i:%02i:%02i", int(t.year), int(t.month),
                  int(t.day), int(t.hour), int(t.minute), int(t.second));
    return text;
}

// With a point whatever locale the toolkit set.
std::wstring FormatDegrees(double value)
{
    std::wostringstream text;
    text.imbue(std::locale::classic());
    // Six decimals: 55.5 becomes "55.500000".
    text << std::fixed << std::setprecision(6) << value;
    return text.str();
}

}  // namespace

VMvLimExportDialog::VMvLimExportDialog(wxWindow* parent) : VMvLimExportDialog(parent, DefaultTransport()) {}

VMvLimExportDialog::VMvLimExportDialog(wxWindow* parent, std::unique_ptr<VExportTransport> transport)
    : wxDialog(parent, wxID_ANY, L"Экспорт ограничений скорости", wxDefaultPosition, wxSize(600, 1000),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
      transport_(std::make_unique<CancellableTransport>(std::move(transport)))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    button_ = new wxButton(this, ID_EXPORT, L"Экспорт");
    row->Add(button_);
    sizer->Add(row);
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    for (const Column& column : kColumns)
        list_->AppendColumn(column.title, wxLIST_FORMAT_LEFT, column.width);
    list_->SetMinSize(wxSize(1150, 750));
    sizer->Add(list_, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &VMvLimExportDialog::OnExport, this, ID_EXPORT);
}

VMvLimExportDialog::~VMvLimExportDialog() { StopWorker(); }

void VMvLimExportDialog::StopWorker()
{
    if (!worker_.joinable())
        return;
    transport_->Cancel();
    worker_.join();
    // Resumed so that a later export can use the transport again.
    transport_->Resume();
}

void VMvLimExportDialog::AddIncident(VEkasuiIncident incident)
{
    incidents_.push_back(std::move(incident));
    // List rows and incidents_ share indices, because both grow only at the end.
    AddRow(incidents_.back());
}

void VMvLimExportDialog::AddRow(const VEkasuiIncident& incident)
{
    const long row = list_->GetItemCount();
    list_->InsertItem(row, incident.GetWayLabel());
    const auto& overstep = incident.GetOverstep();
    list_->SetItem(row, 1, overstep ? overstep->GetDebugString() : std::wstring());
    list_->SetItem(row, 2, FormatTime(incident.GetCreated()));
    list_->SetItem(row, 3, FormatDegrees(incident.GetLatitude()));
    list_->SetItem(row, 4, FormatDegrees(incident.GetLongitude()));
    list_->SetItem(row, kStatusColumn, incident.GetStatusText());
}

void VMvLimExportDialog::Clear()
{
    // A running export's statuses still carry the old generation and are ignored afterwards.
    ++generation_;
    incidents_.clear();
    list_->DeleteAllItems();
}

void VMvLimExportDialog::OnExport(wxCommandEvent&)
{
    // Only one export runs at a time; the button is also disabled while it does.
    if (IsExporting())
        return;
    std::vector<std::size_t> rows;
    // GetNextItem starting from -1 walks the selected rows in ascending order.
    for (long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = list_->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(static_cast<std::size_t>(item));
    if (rows.empty())
        return;

    // The worker has its own exporter over copies of the incidents, so the
    // window may add or clear rows meanwhile without touching its data.
    auto exporter = std::make_shared<VLimExporter>(*transport_);
    exporter->SetFolder(folder_);
    exporter->SetRideStart(rideStart_);
    for (const VEkasuiIncident& incident : incidents_)
        exporter->AddIncident(incident);

    button_->Disable();
    // Captured so each status report can be matched against the list contents it was made for.
    const uint64_t generation = generation_;
    worker_ = std::thread([this, exporter, rows = std::move(rows), generation]() mutable {
        exporter->ExportSelected(std::move(rows), [this, generation](std::size_t row, int32_t status) {
            // The list is touched on the GUI thread only.
            CallAfter([this, generation, row, status] { ShowStatus(generation, row, status); });
        });
        // Posted after the last status, so ExportEnded runs after every ShowStatus from this
        // export.
        CallAfter([this] { ExportEnded(); });
    });
}

void VMvLimExportDialog::ShowStatus(uint64_t generation, std::size_t row, int32_t status)
{
    // Reports from an older generation, or for a row no longer present, are dropped.
    if (generation != generation_ || row >= incidents_.size())
        return;
    incidents_[row].SetStatus(status);
    list_->SetItem(static_cast<long>(row), kStatusColumn, VEkasuiIncident::GetStatusText(status));
}

void VMvLimExportDialog::ExportEnded()
{
    // By now the worker has posted its last call, so the join waits only for its thread to end.
    if (worker_.joinable())
        worker_.join();
    button_->Enable();
}
