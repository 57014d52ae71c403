/*
 * Builds the value panel's windows. Each Value row creates an optional label and the one control
 * that VScreenBoxRules picks from its kind. Typed calls ask the rules to check the control before
 * touching it. VScreenBox puts its rows into a flex grid, wrapped in a titled static box when the
 * title is non-empty. The top sizer stays unattached until ApplySizer, so rows are added before
 * ApplySizer, and the destructor deletes the sizer if it was never applied.
 */
#include "uilib/screenbox.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/gui/textentry.h"

namespace {

// The rows' text field. Value panels rewrite their fields every few tens of
// milliseconds, and on GTK the toolkit's ChangeValue removes the text,
// inserts the new one and moves the cursor twice, the field laying its
// text out at each step; here the field is written in one step and left as
// ChangeValue leaves it: the cursor at the start, not modified, and no
// text-changed event.
class VRowTextCtrl : public wxTextCtrl {
public:
    using wxTextCtrl::wxTextCtrl;

    void Write(const wxString& text)
    {
        // Events stay suppressed for the whole write. When the platform setter reports success,
        // the field is only marked unmodified; otherwise ChangeValue does the write.
        EventsSuppressor quiet(this);
        if (platform::gui::SetEntryText(GetHandle(), text.utf8_str()))
            DiscardEdits();
        else
            ChangeValue(text);
    }
};

constexpr long kPanelStyle = wxTAB_TRAVERSAL | wxNO_BORDER;
// All three alignment bits. They are cleared before one is set, so a field never carries two.
constexpr long kAlignmentBits = wxTE_LEFT | wxTE_CENTRE | wxTE_RIGHT;

long AlignmentStyle(VTextAlignment alignment)
{
    // Left and any value outside the three enumerators fall through to wxTE_LEFT.
    switch (alignment) {
    case VTextAlignment::Right: return wxTE_RIGHT;
    case VTextAlignment::Centre: return wxTE_CENTRE;
    case VTextAlignment::Left: break;
    }
    return wxTE_LEFT;
}

}  // namespace

VScreenBox::Value::Value(wxWindow* parent, int id, const std::wstring& label, const wxSize& size, int kind,
                         bool rightAligned)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle),
      control_(VScreenBoxRules::ControlOfKind(kind))
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // An empty label makes no label window. A label takes stretch 1 and a 5-pixel gap on its
    // right, while the control takes no stretch.
    if (!label.empty()) {
        label_ = new wxStaticText(this, wxID_ANY, label);
        sizer->Add(label_, 1, wxEXPAND | wxRIGHT, 5);
    }
    wxWindow* control = nullptr;
    switch (control_) {
    case VRowControl::Text: {
        // Identifier -1 gives a read-only field, any other identifier an editable one.
        const VTextFieldStyle s = VScreenBoxRules::TextFieldStyle(id, rightAligned);
        const long style = (s.rightAligned ? wxTE_RIGHT : 0) | (s.readOnly ? wxTE_READONLY : 0);
        control = text_ = new VRowTextCtrl(this, id, wxEmptyString, wxDefaultPosition, size, style);
        break;
    }
    case VRowControl::Choice:
        control = choice_ = new wxComboBox(this, id, wxEmptyString, wxDefaultPosition, size, 0, nullptr,
                                           wxCB_READONLY | (rightAligned ? wxTE_RIGHT : 0));
        break;
    case VRowControl::Check:
        control = check_ = new wxCheckBox(this, id, wxEmptyString);
        break;
    // None leaves every control pointer null. Enable then returns false, Clear does nothing and
    // the typed calls throw.
    case VRowControl::None:
        break;
    }
    if (control)
        sizer->Add(control, 0, 0, 0);
    SetSizer(sizer);
    // Size hints are fitted only when a control was created.
    if (control)
        sizer->SetSizeHints(this);
}

bool VScreenBox::Value::Enable(bool enable)
{
    // The pointers are tried in the order text, choice, check; the constructor sets at most one of
    // them.
    if (text_)
        return text_->Enable(enable);
    if (choice_)
        return choice_->Enable(enable);
    if (check_)
        return check_->Enable(enable);
    return false;
}

void VScreenBox::Value::SetText(const std::wstring& text)
{
    VScreenBoxRules::RequireControl(control_, VRowControl::Text);
    // The cast holds because the constructor creates text fields only as VRowTextCtrl.
    static_cast<VRowTextCtrl*>(text_)->Write(text);
}

std::wstring VScreenBox::Value::GetText() const
{
    VScreenBoxRules::RequireControl(control_, VRowControl::Text);
    return text_->GetValue().ToStdWstring();
}

void VScreenBox::Value::AppendChoices(const std::vector<std::wstring>& items, int selection)
{
    VScreenBoxRules::RequireControl(control_, VRowControl::Choice);
    for (const std::wstring& item : items)
        choice_->Append(item);
    // The index counts items already in the list. For example, with two existing items and three
    // appended, selection 4 picks the last one appended.
    choice_->SetSelection(selection);
}

void VScreenBox::Value::SetCheck(bool value)
{
    VScreenBoxRules::RequireControl(control_, VRowControl::Check);
    check_->SetValue(value);
}

void VScreenBox::Value::Clear()
{
    if (text_)
        static_cast<VRowTextCtrl*>(text_)->Write(wxEmptyString);
    else if (choice_)
        choice_->SetSelection(wxNOT_FOUND);
    else if (check_)
        check_->SetValue(false);
}

void VScreenBox::Value::SetAlignment(VTextAlignment alignment)
{
    if (text_)
        text_->SetWindowStyleFlag((text_->GetWindowStyleFlag() & ~kAlignmentBits) | AlignmentStyle(alignment));
}

VScreenBox::VScreenBox(wxWindow* parent, const std::wstring& title, int columns)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle)
{
    // Columns below 1 become 1. The grid has a 1-pixel gap between lines and a 5-pixel gap between
    // columns, and every column is growable.
    const int n = VScreenBoxRules::ClampColumns(columns);
    grid_ = new wxFlexGridSizer(n, 1, 5);
    for (int i = 0; i < n; ++i)
        grid_->AddGrowableCol(i, 0);
    if (title.empty()) {
        // Without a title the grid is itself the top sizer, and no static box is made.
        top_ = grid_;
    } else {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
        box->Add(grid_, 1, wxEXPAND, 0);
        top_ = box;
    }
}

VScreenBox::VScreenBox(wxWindow* parent, const std::wstring& title, const std::wstring& label1,
                       const std::wstring& label2, int width)
    : VScreenBox(parent, title, 1)
{
    // These rows take the default identifier -1 and right alignment, so they are display-only;
    // ApplySizer follows at once.
    AddRow(label1, width);
    AddRow(label2, width);
    ApplySizer();
}

VScreenBox::VScreenBox(wxWindow* parent, const std::wstring& title, const std::wstring& label1,
                       const std::wstring& label2, const std::wstring& label3, int width)
    : VScreenBox(parent, title, 1)
{
    AddRow(label1, width);
    AddRow(label2, width);
    AddRow(label3, width);
    ApplySizer();
}

// Once applied, the panel owns the sizer and deletes it itself, which is why the destructor
// compares it with GetSizer.
VScreenBox::~VScreenBox()
{
    // A box whose user never applied the sizer still owns it.
    if (GetSizer() != top_)
        delete top_;
}

bool VScreenBox::AddRow(const std::wstring& label, int width, int id, bool rightAligned)
{
    // Every row made here is a text row. It is stored even if the grid refuses it, so row indices
    // still count it.
    auto* row = new Value(this, id, label, wxSize(width, -1), static_cast<int>(VRowControl::Text), rightAligned);
    const bool added = grid_->Add(row, 1, wxEXPAND | wxALL, 1) != nullptr;
    rows_.push_back(row);
    return added;
}

void VScreenBox::ApplySizer()
{
    // From here on the panel owns top_.
    SetSizer(top_);
    top_->SetSizeHints(this);
}

VScreenBox::Value* VScreenBox::GetRow(std::size_t index) const
{
    // CheckIndex throws before rows_ is read. For example, index 3 with three rows throws
    // std::out_of_range.
    VScreenBoxRules::CheckIndex(index, rows_.size());
    return rows_[index];
}

std::wstring VScreenBox::GetText(std::size_t index) const
{
    return GetRow(index)->GetText();
}

void VScreenBox::SetText(std::size_t index, const std::wstring& text)
{
    GetRow(index)->SetText(text);
}

void VScreenBox::SetAlignment(std::size_t index, int mode)
{
    // For example, mode 5 gives Right, 0 gives Centre and -2 gives Left.
    GetRow(index)->SetAlignment(VScreenBoxRules::AlignmentOfMode(mode));
}

bool VScreenBox::EnableRow(std::size_t index, bool enable)
{
    // False for a label-only row.
    return GetRow(index)->Enable(enable);
}

void VScreenBox::EnableAll(bool enable)
{
    // The result of each row is ignored.
    for (Value* row : rows_)
        row->Enable(enable);
}

void VScreenBox::Clear()
{
    for (Value* row : rows_)
        row->Clear();
}
