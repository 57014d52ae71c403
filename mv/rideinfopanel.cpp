/*
 * Builds a panel of four value boxes and two groups of check boxes, placed on a grid-bag sizer
 * whose cells come from the mode given to the constructor. The update methods turn ride or
 * position data into three texts per box and pass them to Write, which uses shown_ to touch a row
 * only when its text differs from the one last written. Clear empties both the boxes and shown_,
 * so the next update writes every row again. The check boxes write straight into the process-wide
 * settings or the side-track flag in OnCheck, and SetChecksFromSettings reads those values back
 * after each ride update.
 */
#include "mv/rideinfopanel.h"

#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "baselib/singleton.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/acquisition/ridedescr.h"
#include "uilib/screenbox.h"

namespace {

// Every read and write of the settings goes through this process-wide instance; OnCheck publishes
// it after a change.
VMvConfig& Config() { return VSingleton<VMvConfig>::Instance(); }

// Turns a cell from GetRideInfoCells into the sizer's position and span: a cell at row 1, column 0
// with spans 1 and 2 lands in the second row and covers two columns.
wxGBPosition At(const VGridCell& cell) { return wxGBPosition(cell.row, cell.column); }
wxGBSpan Span(const VGridCell& cell) { return wxGBSpan(cell.rowSpan, cell.columnSpan); }

const int kCellFlags = wxEXPAND | wxALL;

// The first row of each box in the panel's kept texts.
constexpr std::size_t kPositionRows = 0;
// Each box has three rows, so the starts are three apart and shown_ needs 12 entries: the speeds
// box's second row is index 10.
constexpr std::size_t kCoordinateRows = 3;
constexpr std::size_t kNormsRows = 6;
constexpr std::size_t kSpeedsRows = 9;

// The box is a child of the static box so that it sits inside the frame; proportion 1 shares the
// frame's height among its boxes.
wxCheckBox* AddCheck(wxStaticBoxSizer& frame, int id, const wchar_t* label)
{
    auto* check = new wxCheckBox(frame.GetStaticBox(), id, label);
    frame.Add(check, 1, wxALL, 1);
    return check;
}

}  // namespace

VMvRideInfoPanel::VMvRideInfoPanel(wxWindow* parent, int mode)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE), mode_(mode)
{
    // The position box is built row by row, while the other three use the constructor that takes
    // three row labels and one width.
    position_ = new VScreenBox(this, L"Положение на пути", 1);
    for (const wchar_t* label : {L"напр-путь", L"перегон", L"дистанция"})
        position_->AddRow(label, 400, VScreenBoxRules::kAnyId, false);
    position_->ApplySizer();
    coordinate_ = new VScreenBox(this, L"Координата", L"км", L"м", L"скор", 80);
    norms_ = new VScreenBox(this, L"Нормы в прямых", L"шк", L"возвыш", L"тип шпал", 100);
    speeds_ = new VScreenBox(this, L"Скорости", L"прк", L"врем", L"обкатка", 150);

    auto* printing = new wxStaticBoxSizer(wxVERTICAL, this, L"Печать ленты");
    printingGeometry_ = AddCheck(*printing, kIdPrintingGeometry, L"Диаграмма ГРК");
    printingExtra_ = AddCheck(*printing, kIdPrintingExtra, L"Диаграмма доп. параметров");
    printingExtra2330_ = AddCheck(*printing, kIdPrintingExtra2330, L"Диаграмма доп. параметров (ИСХ-2330)");
    auto* decoding = new wxStaticBoxSizer(wxVERTICAL, this, L"Расшифровка");
    sideTrack_ = AddCheck(*decoding, kIdSideTrack, L"Боковой путь");

    const VRideInfoCells cells = GetRideInfoCells(mode);
    auto* grid = new wxGridBagSizer(1, 1);
    grid->Add(position_, At(cells.position), Span(cells.position), kCellFlags, 1);
    grid->Add(coordinate_, At(cells.coordinate), Span(cells.coordinate), kCellFlags, 1);
    grid->Add(norms_, At(cells.norms), Span(cells.norms), kCellFlags, 1);
    grid->Add(speeds_, At(cells.speeds), Span(cells.speeds), kCellFlags, 1);
    grid->Add(printing, At(cells.printing), Span(cells.printing), kCellFlags, 1);
    grid->Add(decoding, At(cells.decoding), Span(cells.decoding), kCellFlags, 1);
    SetSizer(grid);

    // One handler serves all four boxes and tells them apart by the event id.
    for (int id : {kIdPrintingGeometry, kIdPrintingExtra, kIdPrintingExtra2330, kIdSideTrack})
        Bind(wxEVT_CHECKBOX, &VMvRideInfoPanel::OnCheck, this, id);
    SetChecksFromSettings();
}

// Null for any id other than the four check-box ids.
wxCheckBox* VMvRideInfoPanel::GetCheck(int id) const
{
    switch (id) {
    case kIdPrintingGeometry:
        return printingGeometry_;
    case kIdPrintingExtra:
        return printingExtra_;
    case kIdPrintingExtra2330:
        return printingExtra2330_;
    case kIdSideTrack:
        return sideTrack_;
    default:
        return nullptr;
    }
}

void VMvRideInfoPanel::OnCheck(wxCommandEvent& event)
{
    const bool checked = event.IsChecked();
    // The ride reads the published settings, never the live object: each
    // change is published at once.
    switch (event.GetId()) {
    case kIdPrintingGeometry:
        Config().PrintingGeometry = checked;
        break;
    case kIdPrintingExtra:
        Config().PrintingExtra = checked;
        break;
    case kIdPrintingExtra2330:
        Config().PrintingExtra2330 = checked;
        break;
    case kIdSideTrack:
        // The side-track flag is not part of the settings, so this case returns before Publish.
        GetSideTrackFlag() = checked;
        return;
    default:
        return;
    }
    // Reached only by the three printing cases.
    VSingleton<VMvConfig>::Publish();
}

void VMvRideInfoPanel::SetChecksFromSettings()
{
    const VMvConfig& config = Config();
    // states and checks pair by index, so the loop over 4 needs both arrays in the same order.
    const bool states[] = {config.PrintingGeometry, config.PrintingExtra, config.PrintingExtra2330,
                           GetSideTrackFlag().load()};
    wxCheckBox* checks[] = {printingGeometry_, printingExtra_, printingExtra2330_, sideTrack_};
    for (int i = 0; i < 4; ++i)
        if (checks[i]->GetValue() != states[i])
            checks[i]->SetValue(states[i]);
}

void VMvRideInfoPanel::Write(VScreenBox& box, std::size_t first, const std::array<std::wstring, 3>& texts)
{
    // The index into shown_ is the box's start plus the row, while SetText takes the row alone:
    // row 1 of the norms box is index 7.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (shown_.Change(first + i, texts[i]))
            box.SetText(i, texts[i]);
}

void VMvRideInfoPanel::UpdateRideInfo(const VMvRideInfo& info)
{
    // The three boxes own separate rows of shown_, so the order of the writes does not change the
    // result.
    const VRideInfoTexts texts = MakeRideInfoTexts(info);
    // Not frozen, as the parameter panel: painting waits for the event loop.
    Write(*coordinate_, kCoordinateRows, texts.coordinate);
    Write(*speeds_, kSpeedsRows, texts.speeds);
    Write(*norms_, kNormsRows, texts.norms);
    SetChecksFromSettings();
}

void VMvRideInfoPanel::UpdatePosition(const VPositionInfo& position)
{
    Write(*position_, kPositionRows, MakePositionTexts(position));
}

void VMvRideInfoPanel::Clear()
{
    for (VScreenBox* box : {position_, coordinate_, norms_, speeds_})
        box->Clear();
    // Clearing shown_ as well keeps a text equal to the last one written from being taken as
    // unchanged, which would leave its emptied row blank.
    shown_.Clear();
}

void VMvRideInfoPanel::EnableChecks(bool enable)
{
    for (wxCheckBox* check : {printingGeometry_, printingExtra_, printingExtra2330_, sideTrack_})
        check->Enable(enable);
    // SetValue sends no checkbox event, so OnCheck does not run and the side-track flag keeps its
    // value; the printing boxes keep their state.
    if (!enable)
        sideTrack_->SetValue(false);
}

// One box answers for all four, because EnableChecks changes them together; IsThisEnabled ignores
// the parent's state.
bool VMvRideInfoPanel::AreChecksEnabled() const { return sideTrack_->IsThisEnabled(); }
