#pragma once

// The dialog "Свойства графика" in which a graph description is made or
// edited: the graphics tree of the description on the left, on the right a
// notebook with the two pages of the selected item (the description's, an
// area's or a graph's). The dialog edits its own copy; nothing reaches the
// file before "ОК", which checks the areas, names a new file, asks before
// replacing a file and writes it; a failed write keeps the dialog open.
// The decisions are VGraphSetupModel's (graphsetup.h); this window moves
// values between its controls and the model.
//
// Threads: the window's thread only.

#include <array>
#include <string>

#include <wx/dialog.h>

#include "uilib/graphsetup.h"

class VGraphicsTree;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxButton;
class wxCheckBox;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxComboBox;
class wxPanel;
class wxRadioButton;
class wxScrollEvent;
class wxSlider;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxTreeEvent;

class VGraphSetupDialog : public wxDialog {
public:
    // The controls' window identifiers.
    enum {
        ID_NAME = 2001, ID_GROUP, ID_LEFT_MARGIN, ID_TOP_MARGIN, ID_RIGHT_MARGIN, ID_BOTTOM_MARGIN,
        ID_APRINFO_SOURCE, ID_TRACK_BOUNDS, ID_DATE_MODE, ID_SCALE_X,
        ID_AREA_NAME = 2011, ID_REL_SIZE, ID_REL_POS, ID_LEGEND_Y, ID_RELATIVE, ID_LIMITS_MODE, ID_SCALE_MODE,
        ID_MIN_AUTO, ID_MAX_AUTO, ID_MIN, ID_MAX, ID_AVAIL_SCALES, ID_SCALE,
        ID_GRAPH_NAME = 2024, ID_GRAPH_LEGEND, ID_CATALOGUE_SOURCE, ID_CATALOGUE_ENTRY,
        ID_EXPRESSION_EDIT = 2034, ID_EXPRESSION, ID_LINE_COLOURS, ID_LINE_ALPHA, ID_FILL_COLOURS, ID_FILL_ALPHA,
        ID_LINE_WIDTH, ID_GRAPH_TYPE,
        ID_SHOW_FRAME = 2047, ID_SHOW_X_LINES, ID_SHOW_X_COORD, ID_SHOW_Y_LINES, ID_SHOW_Y_COORD, ID_SHOW_X_SCALE,
        ID_SHOW_Y_SCALE, ID_SHOW_Y_LEGEND, ID_SHOW_LOCATOR, ID_SHOW_AREA_NAME,
        ID_CLIP = 2057, ID_SHOW_GRAPH_LEGEND, ID_SHOW_LABELS, ID_TRACK_MOUSE,
        ID_LINE_SHIFT = 2061, ID_LINE_DEFAULT, ID_FILL_SHIFT, ID_FILL_DEFAULT
    };

    // Parent may be null. An empty file makes a new description named
    // "График" with the given filter, saved into the folder under its name;
    // otherwise the file is read (an error of the reader is shown once, and
    // the dialog opens with what was read).
    VGraphSetupDialog(wxWindow* parent, const std::wstring& folder, const std::wstring& file,
                      const std::wstring& filter);
    ~VGraphSetupDialog() override;

    // What the caller reads after wxID_OK: the fields "Имя варианта" and
    // "Группа", and the file written.
    wxString GetVariantName() const;
    wxString GetGroupName() const;
    const VFileName& GetFile() const { return model_.GetFile(); }

    // For tests and the benchmark.
    VGraphSetupModel& GetModel() { return model_; }
    const VGraphDescription& GetDescription() const { return model_.GetDescription(); }
    VGraphicsTree* GetTree() const { return tree_; }
    wxAuiNotebook* GetNotebook() const { return notebook_; }
    // The panels in their order: description, area and graph main pages,
    // then the three additional pages.
    wxPanel* GetPanel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    wxColourPickerCtrl* GetLinePicker(int index) const { return linePickers_.at(static_cast<std::size_t>(index)); }
    wxColourPickerCtrl* GetFillPicker(int index) const { return fillPickers_.at(static_cast<std::size_t>(index)); }

private:
    void BuildDescriptionPage();
    void BuildAreaPage();
    void BuildGraphPage();
    void BuildAdditionalPages();

    // Sets a text field and runs its handler once, as typing would.
    void FillText(wxTextCtrl* field, const std::wstring& text);
    void ShowPages(int kind);
    void ShowDescriptionPages();
    void ShowAreaPages(const VGraphAreaDescription& area);
    void ShowGraphPages(const VStaticGraphDescription& graph);
    void ShowSelectedItem();
    void ApplyAreaStates(const VAreaControlStates& states);
    void StoreColourRow(bool line);
    void SetColourRow(bool line, const VColourPickers& colours);
    void RenameItem(const wxTreeItemId& item, const wxString& text);

    void OnShow(wxShowEvent& event);
    void OnTreeSelectionChanged(wxTreeEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnDescriptionText(wxCommandEvent& event);
    void OnDescriptionChoice(wxCommandEvent& event);
    void OnAreaText(wxCommandEvent& event);
    void OnAreaCheck(wxCommandEvent& event);
    void OnLimitsModeSelected(wxCommandEvent& event);
    void OnScaleModeSelected(wxCommandEvent& event);
    void OnGraphText(wxCommandEvent& event);
    void OnGraphCheck(wxCommandEvent& event);
    void OnGraphTypeSelected(wxCommandEvent& event);
    void OnCatalogueSourceChosen(wxCommandEvent& event);
    void OnCatalogueEntrySelected(wxCommandEvent& event);
    void OnExpressionEditChosen(wxCommandEvent& event);
    void OnLineColoursChanged(wxColourPickerEvent& event);
    void OnLineAlphaScrolled(wxScrollEvent& event);
    void OnFillColoursChanged(wxColourPickerEvent& event);
    void OnFillAlphaScrolled(wxScrollEvent& event);
    void OnColourButton(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    VGraphicsTree* tree_ = nullptr;
    wxButton* okButton_ = nullptr;
    wxButton* cancelButton_ = nullptr;
    int currentPage_ = 0;
    bool rebuildingPages_ = false;
    // Set while the spin controls are filled: they write nothing then.
    bool fillingSpins_ = false;
    VGraphSetupModel model_;
    wxAuiNotebook* notebook_ = nullptr;

    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* group_ = nullptr;
    std::array<wxSpinCtrl*, 4> margins_{};
    wxComboBox* aprinfoSource_ = nullptr;
    wxTextCtrl* scaleX_ = nullptr;
    wxComboBox* trackBounds_ = nullptr;
    wxComboBox* dateMode_ = nullptr;

    wxTextCtrl* areaName_ = nullptr;
    wxSpinCtrl* relSize_ = nullptr;
    wxSpinCtrl* relPos_ = nullptr;
    wxTextCtrl* legendY_ = nullptr;
    wxCheckBox* relative_ = nullptr;
    wxRadioButton* limitsMode_ = nullptr;
    wxRadioButton* scaleMode_ = nullptr;
    wxCheckBox* minAuto_ = nullptr;
    wxCheckBox* maxAuto_ = nullptr;
    wxTextCtrl* min_ = nullptr;
    wxTextCtrl* max_ = nullptr;
    wxTextCtrl* availScales_ = nullptr;
    wxTextCtrl* scale_ = nullptr;
    wxStaticText* availScalesLabel_ = nullptr;
    wxStaticText* scaleLabel_ = nullptr;
    wxStaticText* minLabel_ = nullptr;
    wxStaticText* maxLabel_ = nullptr;

    wxTextCtrl* graphName_ = nullptr;
    wxTextCtrl* graphLegend_ = nullptr;
    wxRadioButton* catalogueSource_ = nullptr;
    wxComboBox* catalogueEntry_ = nullptr;
    wxRadioButton* expressionEdit_ = nullptr;
    wxTextCtrl* expression_ = nullptr;
    wxTextCtrl* lineWidth_ = nullptr;
    wxComboBox* graphType_ = nullptr;
    std::array<wxColourPickerCtrl*, kColourRowSize> linePickers_{};
    wxSlider* lineAlpha_ = nullptr;
    std::array<wxColourPickerCtrl*, kColourRowSize> fillPickers_{};
    wxSlider* fillAlpha_ = nullptr;
    // The additional pages' check boxes: the area's in flag order (see
    // GetAreaFlag), the graph's clip, legend, labels, mouse.
    std::array<wxCheckBox*, kAreaFlagCount> areaFlags_{};
    std::array<wxCheckBox*, 4> graphFlags_{};

    std::array<wxPanel*, 6> panels_{};
    std::wstring folder_;

    wxDECLARE_EVENT_TABLE();
};
