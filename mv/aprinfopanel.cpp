/*
 * Builds the a-priori panel as a horizontal row of two framed lists made by one helper, and sends
 * rows, separators, clearing and stored column widths to both lists alike. Objects and marks share
 * one row builder, so both lists get the same three columns, the same striping and the same
 * scrolling rule.
 */
#include "mv/aprinfopanel.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "mv/core/columnwidths.h"
#include "mv/core/fixednumber.h"
#include "mv/listctrl.h"

namespace {

VMvListCtrl* AddFramedList(wxWindow* parent, wxSizer& row, const wchar_t* title, const wchar_t* firstColumn,
                           int proportion)
{
    auto* frame = new wxStaticBoxSizer(wxVERTICAL, parent, title);
    // The first column is 250 pixels wide, then kilometre and metres at 50 each; the flags are
    // passed to the list as given.
    auto* list = new VMvListCtrl(frame->GetStaticBox(), wxID_ANY,
                                 {{firstColumn, false, 250}, {L"км", true, 50}, {L"м", true, 50}});
    list->SetMinSize(wxSize(400, -1));
    frame->Add(list, 1, wxEXPAND | wxALL, 1);
    row.Add(frame, proportion, wxEXPAND | wxALL, 1);
    return list;
}

void AddWayRow(VMvListCtrl& list, const std::wstring& text, const VWayCoord& coord)
{
    // Metres are printed with no decimals. The kilometre is the stripe key, so consecutive rows of
    // one kilometre share a stripe.
    list.ScrollToNew(list.AddStripedRow({text, std::to_wstring(coord.km), FormatFixed(coord.m, 0)}, coord.km));
}

}  // namespace

VMvAprInfoPanel::VMvAprInfoPanel(wxWindow* parent, bool balanced) : wxPanel(parent, wxID_ANY)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // With proportions 3 and 2, a 1000-pixel row gives the objects 600 pixels and the marks 400;
    // when balanced, each gets 500.
    objects_ = AddFramedList(this, *row, L"Априорная информация", L"объект", balanced ? 1 : 3);
    marks_ = AddFramedList(this, *row, L"Метки оператора", L"метка", balanced ? 1 : 2);
    SetSizer(row);
}

void VMvAprInfoPanel::AddObject(const std::wstring& text, const VWayCoord& coord) { AddWayRow(*objects_, text, coord); }

void VMvAprInfoPanel::AddMark(const std::wstring& text, const VWayCoord& coord) { AddWayRow(*marks_, text, coord); }

void VMvAprInfoPanel::Clear()
{
    objects_->Clear();
    marks_->Clear();
}

void VMvAprInfoPanel::AddSeparators()
{
    objects_->AddSeparator();
    marks_->AddSeparator();
}

void VMvAprInfoPanel::RestoreLayout(const VDataTree& layout)
{
    RestoreColumnWidths(*objects_, layout, kAprObjsLayout);
    RestoreColumnWidths(*marks_, layout, kOpMarksLayout);
}

void VMvAprInfoPanel::SaveLayout(VDataTree& layout) const
{
    SaveColumnWidths(*objects_, layout, kAprObjsLayout);
    SaveColumnWidths(*marks_, layout, kOpMarksLayout);
}
