#pragma once

// The value panel: a panel holding a grid of labelled rows, the building
// block of the value displays and small input groups of the main window's
// panels and dialogs. Each row (VScreenBox::Value) is a small panel of its
// own with an optional label and one control: a text field, a choice list or
// a check box. Rows are addressed by their index in order of creation.
//
// The decisions live in VScreenBoxRules (screenboxrules.h); these classes
// only build the windows and pass the calls on. Only the GUI thread uses
// them.
//
// Errors: an index past the rows throws std::out_of_range; a typed operation
// on a row without its control throws VScreenBox::DataTypeException. Clear,
// SetAlignment and EnableRow skip a row without a control.

#include <cstddef>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "uilib/screenboxrules.h"

class wxCheckBox;
class wxComboBox;
class wxFlexGridSizer;
class wxSizer;
class wxTextCtrl;

class VScreenBox : public wxPanel {
public:
    using DataTypeException = VScreenBoxDataTypeException;

    // One row: a panel with an optional label and one control.
    class Value : public wxPanel {
    public:
        // Kind 0 a text field (display-only when the identifier is -1), 1 a
        // read-only choice list, 2 a check box, any other the label only.
        Value(wxWindow* parent, int id, const std::wstring& label, const wxSize& size, int kind, bool rightAligned);

        // Enables or disables the control only; false without a control.
        bool Enable(bool enable = true) override;

        // Typed operations; each throws DataTypeException without its control.
        void SetText(const std::wstring& text);  // without a text-changed event
        std::wstring GetText() const;
        // Appends the items in order, then selects the index.
        void AppendChoices(const std::vector<std::wstring>& items, int selection);
        void SetCheck(bool value);

        // Empties the text (no event), removes the choice (items stay) or
        // unchecks the box.
        void Clear();
        // The horizontal alignment of the text field; other rows unchanged.
        void SetAlignment(VTextAlignment alignment);

        VRowControl GetControl() const { return control_; }
        wxTextCtrl* GetTextCtrl() const { return text_; }
        wxComboBox* GetComboBox() const { return choice_; }
        wxCheckBox* GetCheckBox() const { return check_; }
        wxWindow* GetLabelWindow() const { return label_; }

    private:
        VRowControl control_;
        wxWindow* label_ = nullptr;
        wxTextCtrl* text_ = nullptr;
        wxComboBox* choice_ = nullptr;
        wxCheckBox* check_ = nullptr;
    };

    // An empty box of the columns; the sizer is set by ApplySizer after the
    // last AddRow.
    VScreenBox(wxWindow* parent, const std::wstring& title, int columns);
    // One column of two or three display-only right-aligned text rows of the
    // width, laid out at once.
    VScreenBox(wxWindow* parent, const std::wstring& title, const std::wstring& label1, const std::wstring& label2,
               int width);
    VScreenBox(wxWindow* parent, const std::wstring& title, const std::wstring& label1, const std::wstring& label2,
               const std::wstring& label3, int width);
    ~VScreenBox() override;

    // Appends a text row of the width; true when the grid took it.
    bool AddRow(const std::wstring& label, int width, int id = VScreenBoxRules::kAnyId, bool rightAligned = true);
    // Sets the top sizer on the panel and fits the size hints.
    void ApplySizer();

    std::wstring GetText(std::size_t index) const;
    void SetText(std::size_t index, const std::wstring& text);
    // Mode > 0 right, 0 centred, < 0 left.
    void SetAlignment(std::size_t index, int mode);
    bool EnableRow(std::size_t index, bool enable);
    void EnableAll(bool enable);
    void Clear();

    std::size_t GetRowCount() const { return rows_.size(); }
    Value* GetRow(std::size_t index) const;
    wxFlexGridSizer* GetGrid() const { return grid_; }

private:
    // The row windows are children of the panel; the array only refers to them.
    std::vector<Value*> rows_;
    wxFlexGridSizer* grid_ = nullptr;
    wxSizer* top_ = nullptr;
};
