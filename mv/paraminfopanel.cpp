/*
 * Builds a grid of value boxes from GetParamBoxes, with some of them inside a framed profile
 * group. On Update it writes only the row texts that differ from those last shown. shown_ holds
 * one text per row across all boxes in spec order, so a single flat index counts rows box by box.
 * boxes_ runs parallel to the spec list, which both FindBox and Update rely on.
 */
#include "mv/paraminfopanel.h"

#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "mv/core/paraminfo.h"
#include "uilib/screenbox.h"

namespace {

const int kCellFlags = wxEXPAND | wxALL;

// One slot per row across all boxes: boxes of 3 and 4 rows give 7.
std::size_t CountRows()
{
    std::size_t rows = 0;
    for (const VParamBox& box : GetParamBoxes())
        rows += box.rows.size();
    return rows;
}

// A box or the profile frame in its cell.
template <class T>
void Place(wxGridBagSizer& grid, T* item, const VGridCell& cell)
{
    grid.Add(item, wxGBPosition(cell.row, cell.column), wxGBSpan(cell.rowSpan, cell.columnSpan), kCellFlags, 1);
}

}  // namespace

VMvParamInfoPanel::VMvParamInfoPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY), shown_(CountRows())
{
    auto* outer = new wxGridBagSizer(1, 1);
    auto* frame = new wxStaticBoxSizer(wxVERTICAL, this, kProfileFrameTitle);
    auto* inner = new wxGridBagSizer(1, 1);
    frame->Add(inner, 1, wxEXPAND | wxALL, 1);
    for (const VParamBox& spec : GetParamBoxes()) {
        // Boxes marked inProfile are children of the frame's static box and go into the inner
        // grid; the rest sit in the outer grid directly.
        wxWindow* holder = spec.inProfile ? static_cast<wxWindow*>(frame->GetStaticBox()) : this;
        auto* box = new VScreenBox(holder, spec.title, spec.columns);
        for (const VParamRow& row : spec.rows)
            box->AddRow(row.label, spec.fieldWidth);
        box->ApplySizer();
        Place(spec.inProfile ? *inner : *outer, box, spec.cell);
        boxes_.push_back(box);
    }
    Place(*outer, frame, kProfileFrameCell);
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Proportion 0 keeps the grid at its natural size rather than stretching it vertically.
    top->Add(outer, 0, wxALL, 1);
    SetSizer(top);
}

VScreenBox* VMvParamInfoPanel::FindBox(const std::wstring& title) const
{
    const std::vector<VParamBox>& specs = GetParamBoxes();
    for (std::size_t i = 0; i < specs.size(); ++i)
        if (specs[i].title == title)
            return boxes_[i];
    return nullptr;
}

void VMvParamInfoPanel::Update(const VMvRideInfo& info)
{
    const std::vector<VParamBox>& specs = GetParamBoxes();
    // Clearing keeps the vector's capacity, so repeated updates do not reallocate.
    changed_.clear();
    std::size_t kept = 0;
    for (std::size_t b = 0; b < specs.size(); ++b) {
        const std::vector<VParamRow>& rows = specs[b].rows;
        // kept advances for every row, even one without text, so it stays aligned with shown_; if
        // box 0 has 3 rows, row 1 of box 1 is slot 4.
        for (std::size_t r = 0; r < rows.size(); ++r, ++kept) {
            std::optional<std::wstring> text = FormatParamRow(rows[r], info);
            // A row with no text is left as it stands; a true from Change puts the row on the
            // write list.
            if (text && shown_.Change(kept, *text))
                changed_.push_back({b, r, std::move(*text)});
        }
    }
    if (changed_.empty())
        return;
    // Not frozen: the toolkit paints only from the event loop, so the rows
    // are drawn once after the update anyway, while freezing would walk every
    // row window twice a tick.
    for (const Change& change : changed_)
        boxes_[change.box]->SetText(change.row, change.text);
}

void VMvParamInfoPanel::Clear()
{
    for (VScreenBox* box : boxes_)
        box->Clear();
    // The remembered texts are reset along with the emptied boxes.
    shown_.Clear();
}
