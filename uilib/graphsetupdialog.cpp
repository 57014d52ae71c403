/*
 * Builds the graph setup window (a tree of the description, its areas and their graphs beside a
 * notebook) and moves values between its controls and the VGraphSetupModel it owns. A tree
 * selection picks the model's shown item, then the matching pair of notebook pages is filled from
 * the page values the model computes. Edits flow back through the control handlers into the
 * model's setters. The flags rebuildingPages_ and fillingSpins_ mute handlers while pages are
 * rebuilt or spins are set, and currentPage_ keeps the chosen tab across item changes. "ОК" hands
 * the model's Save the operator prompter and closes only when it wrote the file.
 */
#include "uilib/graphsetupdialog.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dblib/maintenanceprompter.h"
#include "grlib/graphkinds.h"
#include "grlib/graphparametercatalogue.h"
#include "uilib/dialogsupport.h"
#include "uilib/errorreport.h"
#include "uilib/graphicstree.h"

namespace {

// A kind equals a tree item's depth (root 0, area 1, graph 2) and also indexes panels_: the kind's
// main page is panels_[kind], its additional page panels_[kind + 3].
enum Kind { kDescriptionKind = 0, kAreaKind = 1, kGraphKind = 2 };

const wchar_t kMainCaption[] = L"Основные настройки";
const wchar_t kAdditionalCaption[] = L"Дополнительные настройки";

// Unpacks a 0xRRGGBBAA value into the picker's channels, for example 0x11223380 gives red 0x11,
// green 0x22, blue 0x33 and alpha 0x80.
wxColour ToPickerColour(uint32_t rgba)
{
    return wxColour(static_cast<unsigned char>(rgba >> 24), static_cast<unsigned char>(rgba >> 16),
                    static_cast<unsigned char>(rgba >> 8), static_cast<unsigned char>(rgba));
}

// The inverse of ToPickerColour, so reading a picker back yields the value it was set from.
uint32_t FromPickerColour(const wxColour& colour)
{
    return (uint32_t(colour.Red()) << 24) | (uint32_t(colour.Green()) << 16) | (uint32_t(colour.Blue()) << 8) |
           uint32_t(colour.Alpha());
}

// Labels sit at the bottom of their cell so that they line up with the field beside them in the
// two-column grid.
wxStaticText* AddLabel(wxWindow* parent, wxFlexGridSizer* grid, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    grid->Add(label, 0, wxALIGN_BOTTOM | wxALL);
    return label;
}

// Every spin made here takes 0 to 100 and starts at 0, the range the header gives for margins and
// the area percentages.
wxSpinCtrl* MakeSpin(wxWindow* parent, int id)
{
    return new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 0);
}

wxComboBox* MakeCombo(wxWindow* parent, int id, const wxArrayString& items, long style)
{
    return new wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, items, style);
}

// The match is exact and case-sensitive. A read-only combo given an unknown text shows no
// selection, while the editable one (the apriori source) shows the text itself. No branch sends an
// event, so the model is not written back.
void SetComboText(wxComboBox* combo, const wxString& text)
{
    const int index = combo->FindString(text, true);
    if (index != wxNOT_FOUND)
        combo->SetSelection(index);
    else if (combo->HasFlag(wxCB_READONLY))
        combo->SetSelection(wxNOT_FOUND);
    else
        combo->ChangeValue(text);
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(VGraphSetupDialog, wxDialog)
    EVT_BUTTON(wxID_OK, VGraphSetupDialog::OnOk)
    EVT_TEXT(VGraphSetupDialog::ID_NAME, VGraphSetupDialog::OnDescriptionText)
    EVT_TEXT(VGraphSetupDialog::ID_GROUP, VGraphSetupDialog::OnDescriptionText)
    EVT_TEXT(VGraphSetupDialog::ID_LEFT_MARGIN, VGraphSetupDialog::OnDescriptionText)
    EVT_TEXT(VGraphSetupDialog::ID_TOP_MARGIN, VGraphSetupDialog::OnDescriptionText)
    EVT_TEXT(VGraphSetupDialog::ID_RIGHT_MARGIN, VGraphSetupDialog::OnDescriptionText)
    EVT_TEXT(VGraphSetupDialog::ID_BOTTOM_MARGIN, VGraphSetupDialog::OnDescriptionText)
    EVT_COMBOBOX(VGraphSetupDialog::ID_APRINFO_SOURCE, VGraphSetupDialog::OnDescriptionChoice)
    EVT_TEXT(VGraphSetupDialog::ID_SCALE_X, VGraphSetupDialog::OnDescriptionText)
    EVT_CHECKBOX(VGraphSetupDialog::ID_MIN_AUTO, VGraphSetupDialog::OnAreaCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_MAX_AUTO, VGraphSetupDialog::OnAreaCheck)
    EVT_COMBOBOX(VGraphSetupDialog::ID_TRACK_BOUNDS, VGraphSetupDialog::OnDescriptionChoice)
    EVT_COMBOBOX(VGraphSetupDialog::ID_DATE_MODE, VGraphSetupDialog::OnDescriptionChoice)
    EVT_TEXT(VGraphSetupDialog::ID_AREA_NAME, VGraphSetupDialog::OnAreaText)
    EVT_TEXT(VGraphSetupDialog::ID_REL_SIZE, VGraphSetupDialog::OnAreaText)
    EVT_TEXT(VGraphSetupDialog::ID_REL_POS, VGraphSetupDialog::OnAreaText)
    EVT_TEXT(VGraphSetupDialog::ID_LEGEND_Y, VGraphSetupDialog::OnAreaText)
    EVT_CHECKBOX(VGraphSetupDialog::ID_RELATIVE, VGraphSetupDialog::OnAreaCheck)
    EVT_RADIOBUTTON(VGraphSetupDialog::ID_LIMITS_MODE, VGraphSetupDialog::OnLimitsModeSelected)
    EVT_RADIOBUTTON(VGraphSetupDialog::ID_SCALE_MODE, VGraphSetupDialog::OnScaleModeSelected)
    EVT_TEXT(VGraphSetupDialog::ID_MIN, VGraphSetupDialog::OnAreaText)
    EVT_TEXT(VGraphSetupDialog::ID_MAX, VGraphSetupDialog::OnAreaText)
    EVT_TEXT(VGraphSetupDialog::ID_AVAIL_SCALES, VGraphSetupDialog::OnAreaText)
    EVT_TEXT(VGraphSetupDialog::ID_SCALE, VGraphSetupDialog::OnAreaText)
    EVT_TEXT(VGraphSetupDialog::ID_GRAPH_NAME, VGraphSetupDialog::OnGraphText)
    EVT_TEXT(VGraphSetupDialog::ID_GRAPH_LEGEND, VGraphSetupDialog::OnGraphText)
    EVT_COLOURPICKER_CHANGED(VGraphSetupDialog::ID_LINE_COLOURS, VGraphSetupDialog::OnLineColoursChanged)
    EVT_BUTTON(VGraphSetupDialog::ID_LINE_SHIFT, VGraphSetupDialog::OnColourButton)
    EVT_COMMAND_SCROLL(VGraphSetupDialog::ID_LINE_ALPHA, VGraphSetupDialog::OnLineAlphaScrolled)
    EVT_BUTTON(VGraphSetupDialog::ID_LINE_DEFAULT, VGraphSetupDialog::OnColourButton)
    EVT_COLOURPICKER_CHANGED(VGraphSetupDialog::ID_FILL_COLOURS, VGraphSetupDialog::OnFillColoursChanged)
    EVT_BUTTON(VGraphSetupDialog::ID_FILL_SHIFT, VGraphSetupDialog::OnColourButton)
    EVT_COMMAND_SCROLL(VGraphSetupDialog::ID_FILL_ALPHA, VGraphSetupDialog::OnFillAlphaScrolled)
    EVT_BUTTON(VGraphSetupDialog::ID_FILL_DEFAULT, VGraphSetupDialog::OnColourButton)
    EVT_TEXT(VGraphSetupDialog::ID_LINE_WIDTH, VGraphSetupDialog::OnGraphText)
    EVT_COMBOBOX(VGraphSetupDialog::ID_GRAPH_TYPE, VGraphSetupDialog::OnGraphTypeSelected)
    EVT_RADIOBUTTON(VGraphSetupDialog::ID_CATALOGUE_SOURCE, VGraphSetupDialog::OnCatalogueSourceChosen)
    EVT_RADIOBUTTON(VGraphSetupDialog::ID_EXPRESSION_EDIT, VGraphSetupDialog::OnExpressionEditChosen)
    EVT_COMBOBOX(VGraphSetupDialog::ID_CATALOGUE_ENTRY, VGraphSetupDialog::OnCatalogueEntrySelected)
    EVT_TEXT(VGraphSetupDialog::ID_EXPRESSION, VGraphSetupDialog::OnGraphText)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_FRAME, VGraphSetupDialog::OnAreaCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_AREA_NAME, VGraphSetupDialog::OnAreaCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_X_LINES, VGraphSetupDialog::OnAreaCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_X_COORD, VGraphSetupDialog::OnAreaCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_Y_LINES, VGraphSetupDialog::OnAreaCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_Y_COORD, VGraphSetupDialog::OnAreaCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_X_SCALE, VGraphSetupDialog::OnAreaCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_Y_SCALE, VGraphSetupDialog::OnAreaCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_Y_LEGEND, VGraphSetupDialog::OnAreaCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_LOCATOR, VGraphSetupDialog::OnAreaCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_CLIP, VGraphSetupDialog::OnGraphCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_GRAPH_LEGEND, VGraphSetupDialog::OnGraphCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_SHOW_LABELS, VGraphSetupDialog::OnGraphCheck)
    EVT_CHECKBOX(VGraphSetupDialog::ID_TRACK_MOUSE, VGraphSetupDialog::OnGraphCheck)
    EVT_SHOW(VGraphSetupDialog::OnShow)
    EVT_TREE_SEL_CHANGED(wxID_ANY, VGraphSetupDialog::OnTreeSelectionChanged)
    EVT_AUINOTEBOOK_PAGE_CHANGED(wxID_ANY, VGraphSetupDialog::OnPageChanged)
wxEND_EVENT_TABLE()
// clang-format on

VGraphSetupDialog::VGraphSetupDialog(wxWindow* parent, const std::wstring& folder, const std::wstring& file,
                                     const std::wstring& filter)
    : model_(folder, file, filter), folder_(folder)
{
    // The dialog window is created before anything else because every control below needs it as an
    // ancestor.
    wxDialog::Create(parent, wxID_ANY, L"Свойства графика", wxDefaultPosition, GetDialogSize(2),
                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    // A reader's error is shown here, once, before the dialog opens.
    model_.Load();

    // The splitter takes all spare height, and the button row stays at its natural height,
    // right-aligned below it.
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, L"splitter");
    top->Add(splitter, 1, wxEXPAND | wxALL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // wxID_OK is routed to OnOk by the event table, so the dialog closes on "ОК" only through
    // EndModalOk after a successful save.
    okButton_ = new wxButton(this, wxID_OK, L"ОК");
    cancelButton_ = new wxButton(this, wxID_CANCEL, L"Отмена");
    buttons->Add(okButton_, 0, wxALL);
    buttons->Add(cancelButton_, 0, wxALL);
    top->Add(buttons, 0, wxALIGN_RIGHT);

    // The tree works on the model's own description object, so it sees every setter's write. It is
    // built and filled only after Load, so it shows what was read.
    tree_ = new VGraphicsTree(splitter, &model_.GetDescription(), wxID_ANY);
    notebook_ = new wxAuiNotebook(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS |
                                      wxAUI_NB_WINDOWLIST_BUTTON);
    splitter->SplitVertically(tree_, notebook_, 250);
    // All six panels start hidden as notebook children but are not pages yet; ShowPages adds the
    // pair for the selected kind.
    for (wxPanel*& panel : panels_) {
        panel = new wxPanel(notebook_);
        panel->Hide();
    }
    tree_->Fill();

    // The builders fill the panels created above and set the control pointers that the handlers
    // and Show*Pages methods use.
    BuildDescriptionPage();
    BuildAreaPage();
    BuildGraphPage();
    BuildAdditionalPages();

    // The catalogue entries' second members are the display names. The first one is preselected so
    // that choosing the catalogue source at once has a name to look up.
    const VGraphParameterCatalogue& catalogue = GetGraphParameterCatalogue();
    wxArrayString names;
    for (const auto& entry : catalogue)
        names.Add(entry.second);
    catalogueEntry_->Set(names);
    if (!names.empty())
        catalogueEntry_->SetSelection(0);
    // The type combo lists the kind table's display names in table order; SetGraphType maps a
    // chosen name back to its code.
    wxArrayString kinds;
    for (const auto& row : VGraphKindTable::Instance().GetRows())
        kinds.Add(wxString(row.name.data(), row.name.size()));
    graphType_->Set(kinds);

    SetSizer(top);
    Centre(wxBOTH);
}

VGraphSetupDialog::~VGraphSetupDialog() = default;

wxString VGraphSetupDialog::GetVariantName() const { return name_->GetValue(); }

wxString VGraphSetupDialog::GetGroupName() const { return group_->GetValue(); }

// ---- construction -----------------------------------------------------------

void VGraphSetupDialog::BuildDescriptionPage()
{
    // The description page is a two-column grid of label and field, and only the field column
    // grows with the window.
    wxPanel* page = panels_[0];
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    auto field = [grid](wxWindow* control) { grid->Add(control, 1, wxEXPAND | wxALL); };

    AddLabel(page, grid, L"Имя варианта");
    field(name_ = new wxTextCtrl(page, ID_NAME));
    AddLabel(page, grid, L"Группа");
    field(group_ = new wxTextCtrl(page, ID_GROUP));
    const wchar_t* marginLabels[] = {L"Отступ слева (мм)", L"Отступ сверху (мм)", L"Отступ справа (мм)",
                                     L"Отступ снизу (мм)"};
    // The margin ids are consecutive from ID_LEFT_MARGIN in the order left, top, right, bottom.
    // OnDescriptionText relies on this to recover the side by subtraction.
    for (int side = 0; side < 4; ++side) {
        AddLabel(page, grid, marginLabels[side]);
        field(margins_[static_cast<std::size_t>(side)] = MakeSpin(page, ID_LEFT_MARGIN + side));
    }
    // This is the only editable combo of the page (style 0); the bounds and date combos are
    // read-only.
    wxArrayString sources;
    sources.Add(kAprinfoFromDatabase);
    sources.Add(kAprinfoFromFile);
    AddLabel(page, grid, L"Источник априорных данных");
    field(aprinfoSource_ = MakeCombo(page, ID_APRINFO_SOURCE, sources, 0));
    AddLabel(page, grid, L"Масштаб по X (м/см)");
    field(scaleX_ = new wxTextCtrl(page, ID_SCALE_X));
    wxArrayString bounds;
    bounds.Add(kBoundsByMeasurements);
    bounds.Add(kBoundsBySection);
    AddLabel(page, grid, L"Границы пути");
    field(trackBounds_ = MakeCombo(page, ID_TRACK_BOUNDS, bounds, wxCB_READONLY));
    wxArrayString dates;
    dates.Add(kDateToday);
    dates.Add(kDateOfRide);
    AddLabel(page, grid, L"Дата");
    field(dateMode_ = MakeCombo(page, ID_DATE_MODE, dates, wxCB_READONLY));
    page->SetSizer(grid);
}

// In the area page grid, row 4 captions the two scaling modes. Rows 5 to 7 hold the limits mode
// with its min and max fields and "Автоматически" boxes, and rows 8 to 11 the scale mode controls
// that ApplyAreaStates enables as a group.
void VGraphSetupDialog::BuildAreaPage()
{
    wxPanel* page = panels_[1];
    auto* grid = new wxGridBagSizer(10, 10);
    auto add = [grid](wxWindow* control, int row, int column, int columns, bool expand = false) {
        grid->Add(control, wxGBPosition(row, column), wxGBSpan(1, columns), expand ? wxEXPAND : 0);
    };
    add(new wxStaticText(page, wxID_ANY, L"Имя области"), 0, 0, 1);
    add(areaName_ = new wxTextCtrl(page, ID_AREA_NAME), 0, 1, 2, true);
    add(new wxStaticText(page, wxID_ANY, L"Относительный размер, %"), 1, 0, 1);
    add(relSize_ = MakeSpin(page, ID_REL_SIZE), 1, 1, 2, true);
    add(new wxStaticText(page, wxID_ANY, L"Относительное положение, %"), 2, 0, 1);
    add(relPos_ = MakeSpin(page, ID_REL_POS), 2, 1, 2, true);
    add(new wxStaticText(page, wxID_ANY, L"Легенда по оси Y"), 3, 0, 1);
    add(legendY_ = new wxTextCtrl(page, ID_LEGEND_Y), 3, 1, 2, true);
    add(new wxStaticText(page, wxID_ANY, L"Режим масштабирования:"), 4, 0, 3);
    // wxRB_GROUP starts the radio group on this panel, so the limits and scale buttons exclude
    // each other.
    add(limitsMode_ = new wxRadioButton(page, ID_LIMITS_MODE, L"Предельные значения параметра", wxDefaultPosition,
                                        wxDefaultSize, wxRB_GROUP),
        5, 0, 3);
    add(minLabel_ = new wxStaticText(page, wxID_ANY, L"Минимум"), 6, 0, 1);
    add(min_ = new wxTextCtrl(page, ID_MIN), 6, 1, 1);
    add(minAuto_ = new wxCheckBox(page, ID_MIN_AUTO, L"Автоматически"), 6, 2, 1);
    add(maxLabel_ = new wxStaticText(page, wxID_ANY, L"Максимум"), 7, 0, 1);
    add(max_ = new wxTextCtrl(page, ID_MAX), 7, 1, 1);
    add(maxAuto_ = new wxCheckBox(page, ID_MAX_AUTO, L"Автоматически"), 7, 2, 1);
    add(scaleMode_ = new wxRadioButton(page, ID_SCALE_MODE, L"Масштаб"), 8, 0, 1);
    add(availScalesLabel_ = new wxStaticText(page, wxID_ANY, L"Доступные масштабы:"), 9, 0, 1);
    add(availScales_ = new wxTextCtrl(page, ID_AVAIL_SCALES), 9, 1, 2, true);
    add(scaleLabel_ = new wxStaticText(page, wxID_ANY, L"Масштаб: "), 10, 0, 1);
    add(scale_ = new wxTextCtrl(page, ID_SCALE), 10, 1, 2, true);
    add(relative_ = new wxCheckBox(page, ID_RELATIVE, L"Смещать при выходе за границы"), 11, 0, 1);
    page->SetSizer(grid);
    relSize_->SetRange(0, 100);
    relPos_->SetRange(0, 100);
}

// The graph page puts labels across two columns and fields across eight; row 10 of the picker rows
// needs eleven columns.
void VGraphSetupDialog::BuildGraphPage()
{
    wxPanel* page = panels_[2];
    auto* grid = new wxGridBagSizer(10, 10);
    auto add = [grid](wxWindow* control, int row, int column, int columns, bool expand = false) {
        grid->Add(control, wxGBPosition(row, column), wxGBSpan(1, columns), expand ? wxEXPAND : 0);
    };
    auto label = [&](const wchar_t* text, int row) { add(new wxStaticText(page, wxID_ANY, text), row, 0, 2); };
    label(L"Имя графика", 0);
    add(graphName_ = new wxTextCtrl(page, ID_GRAPH_NAME), 0, 2, 8, true);
    label(L"Легенда графика", 1);
    add(graphLegend_ = new wxTextCtrl(page, ID_GRAPH_LEGEND), 1, 2, 8, true);
    // This group is on the graph panel, separate from the area panel's radios, so catalogue source
    // and expression edit exclude only each other.
    add(catalogueSource_ = new wxRadioButton(page, ID_CATALOGUE_SOURCE, L"Источник данных", wxDefaultPosition,
                                             wxDefaultSize, wxRB_GROUP),
        2, 0, 2);
    // The catalogue and type combos start empty and are filled at the end of the constructor.
    add(catalogueEntry_ = MakeCombo(page, ID_CATALOGUE_ENTRY, wxArrayString(), wxCB_READONLY), 2, 2, 8, true);
    add(expressionEdit_ = new wxRadioButton(page, ID_EXPRESSION_EDIT, L"Редактировать"), 3, 0, 2);
    add(expression_ = new wxTextCtrl(page, ID_EXPRESSION, wxEmptyString, wxDefaultPosition, wxSize(350, 80),
                                     wxTE_MULTILINE),
        3, 2, 8, true);
    label(L"Толщина линии (мм)", 4);
    add(lineWidth_ = new wxTextCtrl(page, ID_LINE_WIDTH), 4, 2, 8, true);
    label(L"Тип графика", 5);
    add(graphType_ = MakeCombo(page, ID_GRAPH_TYPE, wxArrayString(), wxCB_READONLY), 5, 2, 8, true);

    // One colour row: the caption at row first, ten pickers in columns 0 to 9 of the next row, the
    // shift button in column 10, the transparency slider below them and the default button last.
    // All pickers of a row share one id, so a single handler serves the whole row.
    auto row = [&](int first, const wchar_t* caption, int pickerId, auto& pickers, int shiftId, wxSlider*& slider,
                   int sliderId, int defaultId) {
        label(caption, first);
        for (int i = 0; i < kColourRowSize; ++i)
            add(pickers[static_cast<std::size_t>(i)] = new wxColourPickerCtrl(page, pickerId, *wxWHITE), first + 1,
                i, 1);
        add(new wxButton(page, shiftId, L">"), first + 1, kColourRowSize, 1, true);
        label(L"Прозрачность", first + 2);
        // The slider runs 0 to 255 and starts at 255, fully opaque.
        add(slider = new wxSlider(page, sliderId, 255, 0, 255), first + 2, 2, 8, true);
        add(new wxButton(page, defaultId, L"Цвет по умолчанию"), first + 3, 0, 2, true);
    };
    // The line colours take rows 6 to 9 and the fill colours rows 10 to 13.
    row(6, L"Цвета графика", ID_LINE_COLOURS, linePickers_, ID_LINE_SHIFT, lineAlpha_, ID_LINE_ALPHA, ID_LINE_DEFAULT);
    row(10, L"Цвета заливки", ID_FILL_COLOURS, fillPickers_, ID_FILL_SHIFT, fillAlpha_, ID_FILL_ALPHA, ID_FILL_DEFAULT);
    page->SetSizer(grid);
}

void VGraphSetupDialog::BuildAdditionalPages()
{
    // Boxes are stored in the order of the items. For areaFlags_ that order is the flag index
    // GetAreaFlag and SetAreaFlag use; graphFlags_ is indexed 0 to 3 as clip, legend, labels,
    // track mouse by ShowGraphPages.
    auto checks = [](wxPanel* page, auto& boxes, std::initializer_list<std::pair<int, const wchar_t*>> items) {
        auto* grid = new wxFlexGridSizer(1, 0, 0);
        std::size_t i = 0;
        for (const auto& [id, text] : items) {
            boxes[i] = new wxCheckBox(page, id, text);
            grid->Add(boxes[i++], 1, wxALL);
        }
        page->SetSizer(grid);
    };
    // The description's additional page has no controls, only an empty sizer.
    panels_[3]->SetSizer(new wxBoxSizer(wxVERTICAL));
    checks(panels_[4], areaFlags_,
           {{ID_SHOW_FRAME, L"Показывать рамку"},
            {ID_SHOW_AREA_NAME, L"Показывать имя области"},
            {ID_SHOW_X_LINES, L"Показывать сетку по оси X"},
            {ID_SHOW_X_COORD, L"Показывать оцифровку по оси X"},
            {ID_SHOW_Y_LINES, L"Показывать сетку по оси Y"},
            {ID_SHOW_Y_COORD, L"Показывать оцифровку по оси Y"},
            {ID_SHOW_X_SCALE, L"Показывать масштаб по оси X"},
            {ID_SHOW_Y_SCALE, L"Показывать масштаб по оси Y"},
            {ID_SHOW_Y_LEGEND, L"Показывать легенду по оси Y"},
            {ID_SHOW_LOCATOR, L"Показывать положение мыши"}});
    checks(panels_[5], graphFlags_,
           {{ID_CLIP, L"Обрезать по границам области"},
            {ID_SHOW_GRAPH_LEGEND, L"Показывать легенду графика"},
            {ID_SHOW_LABELS, L"Показывать метки"},
            {ID_TRACK_MOUSE, L"Показывать значение в точке пересечения с визиром"}});
}

// ---- pages ------------------------------------------------------------------

void VGraphSetupDialog::FillText(wxTextCtrl* field, const std::wstring& text)
{
    // The value is set without an event and then one is sent by hand, so the field's handler runs
    // synchronously for a filled value exactly as for typed text. That writes it back to the shown
    // item and renames tree items.
    field->ChangeValue(text);
    wxCommandEvent changed(wxEVT_TEXT, field->GetId());
    changed.SetEventObject(field);
    changed.SetString(text);
    field->GetEventHandler()->ProcessEvent(changed);
}

// While rebuildingPages_ is set, OnPageChanged ignores the page events caused by removing and
// adding pages, so currentPage_ keeps the operator's tab.
void VGraphSetupDialog::ShowPages(int kind)
{
    rebuildingPages_ = true;
    // Pages go from last to first so that the remaining indices stay valid. RemovePage keeps the
    // panel, so the same panels are reused on every call.
    for (std::size_t page = notebook_->GetPageCount(); page > 0; --page)
        notebook_->RemovePage(page - 1);
    for (int i = 0; i < 3; ++i) {
        panels_[static_cast<std::size_t>(i)]->Show(i == kind);
        panels_[static_cast<std::size_t>(i + 3)]->Show(i == kind);
    }
    // The pages are added without selecting them; each caller then selects currentPage_, 0 for the
    // main page or 1 for the additional one.
    notebook_->AddPage(panels_[static_cast<std::size_t>(kind)], kMainCaption, false);
    notebook_->AddPage(panels_[static_cast<std::size_t>(kind + 3)], kAdditionalCaption, false);
    rebuildingPages_ = false;
}

void VGraphSetupDialog::ShowDescriptionPages()
{
    // The model is switched first, so the text handlers fired by the fills below write into the
    // description and not into a previously shown area or graph.
    model_.ShowDescription();
    ShowPages(kDescriptionKind);
    const VDescriptionPageValues values = GetDescriptionPageValues(model_.GetDescription());
    FillText(name_, values.name);
    FillText(group_, values.group);
    // While fillingSpins_ is set, the margin branch of OnDescriptionText writes nothing, so
    // setting the spins does not go back through SetMargin.
    fillingSpins_ = true;
    for (std::size_t side = 0; side < margins_.size(); ++side)
        margins_[side]->SetValue(values.margins[side]);
    fillingSpins_ = false;
    // The combos are set without events, so the model's aprinfo, bounds and date codes stay as
    // they are.
    SetComboText(aprinfoSource_, values.aprinfoSource);
    FillText(scaleX_, values.scaleX);
    SetComboText(trackBounds_, values.trackBounds);
    SetComboText(dateMode_, values.dateMode);
    notebook_->SetSelection(static_cast<std::size_t>(currentPage_));
}

// The limits labels and both automatic boxes follow states.limits, each limit field its own state,
// and the scale labels, fields and "Смещать" box follow states.scales.
void VGraphSetupDialog::ApplyAreaStates(const VAreaControlStates& states)
{
    for (wxWindow* control : {static_cast<wxWindow*>(minLabel_), static_cast<wxWindow*>(maxLabel_),
                              static_cast<wxWindow*>(minAuto_), static_cast<wxWindow*>(maxAuto_)})
        control->Enable(states.limits);
    min_->Enable(states.minField);
    max_->Enable(states.maxField);
    for (wxWindow* control : {static_cast<wxWindow*>(availScalesLabel_), static_cast<wxWindow*>(scaleLabel_),
                              static_cast<wxWindow*>(availScales_), static_cast<wxWindow*>(scale_),
                              static_cast<wxWindow*>(relative_)})
        control->Enable(states.scales);
}

// ShowSelectedItem has already made this area the model's shown item, so the filled texts are
// written back into it.
void VGraphSetupDialog::ShowAreaPages(const VGraphAreaDescription& area)
{
    ShowPages(kAreaKind);
    const VAreaPageValues values = GetAreaPageValues(area);
    FillText(areaName_, values.name);
    fillingSpins_ = true;
    relSize_->SetValue(values.relSize);
    relPos_->SetValue(values.relPos);
    fillingSpins_ = false;
    FillText(legendY_, values.legendY);
    relative_->SetValue(values.relative);
    // A field is enabled before it is filled, so that its handler writes
    // the limit back; an automatic one stays "auto".
    minAuto_->SetValue(values.minAuto);
    // The fields are enabled here only for the fill; ApplyAreaStates then sets their final state.
    // For example, in scale mode with a fixed minimum the min field is filled enabled, writing its
    // value back, and is then disabled because minField needs the limits mode.
    min_->Enable(!values.minAuto);
    FillText(min_, values.minY);
    maxAuto_->SetValue(values.maxAuto);
    max_->Enable(!values.maxAuto);
    FillText(max_, values.maxY);
    // Both radio buttons are set explicitly; setting them does not run the mode handlers, so the
    // model's scale method is left as read.
    limitsMode_->SetValue(values.limitsMode);
    scaleMode_->SetValue(!values.limitsMode);
    ApplyAreaStates(values.States());
    FillText(availScales_, values.availScaleY);
    FillText(scale_, values.scaleY);
    for (std::size_t i = 0; i < areaFlags_.size(); ++i)
        areaFlags_[i]->SetValue(values.flags[i]);
    notebook_->SetSelection(static_cast<std::size_t>(currentPage_));
}

// The sliders' current positions are passed as starting alphas, so a graph with an empty colour
// list leaves the slider where the last graph put it.
void VGraphSetupDialog::ShowGraphPages(const VStaticGraphDescription& graph)
{
    const VGraphPageValues values = GetGraphPageValues(graph, lineAlpha_->GetValue(), fillAlpha_->GetValue());
    // The graph check boxes are set without events, so these four flags are not written back.
    graphFlags_[0]->SetValue(values.clip);
    graphFlags_[1]->SetValue(values.showLegend);
    graphFlags_[2]->SetValue(values.showLabels);
    graphFlags_[3]->SetValue(values.trackMouse);
    ShowPages(kGraphKind);
    FillText(graphName_, values.name);
    FillText(graphLegend_, values.legend);
    FillText(lineWidth_, values.width);
    SetComboText(graphType_, values.typeName);
    // Catalogue mode enables only the entry combo and expression mode only the expression field;
    // the expression is still filled in both modes.
    catalogueSource_->SetValue(values.catalogueMode);
    expressionEdit_->SetValue(!values.catalogueMode);
    catalogueEntry_->Enable(values.catalogueMode);
    if (values.catalogueMode)
        SetComboText(catalogueEntry_, values.catalogueName);
    // Filling the expression runs OnGraphText, which writes the same text back even while the
    // field is about to be disabled.
    FillText(expression_, values.expression);
    expression_->Enable(!values.catalogueMode);
    // Setting a picker's colour sends no change event, so the colour lists of the graph stay
    // exactly as read.
    for (std::size_t i = 0; i < linePickers_.size(); ++i) {
        linePickers_[i]->SetColour(ToPickerColour(values.line.colours[i]));
        fillPickers_[i]->SetColour(ToPickerColour(values.fill.colours[i]));
    }
    lineAlpha_->SetValue(values.line.alpha);
    fillAlpha_->SetValue(values.fill.alpha);
    notebook_->SetSelection(static_cast<std::size_t>(currentPage_));
}

void VGraphSetupDialog::ShowSelectedItem()
{
    // A selected item deeper than a graph, or one the model refuses (an index outside its list,
    // which the model logs), leaves the pages as they were.
    const wxTreeItemId item = tree_->GetSelection();
    switch (tree_->GetItemDepth(item)) {
    case kDescriptionKind:
        ShowDescriptionPages();
        break;
    case kAreaKind:
        if (model_.ShowArea(tree_->GetItemIndex(item)))
            ShowAreaPages(*model_.GetShownArea());
        break;
    case kGraphKind:
        // A graph is looked up by its parent's index among the areas and its own index within that
        // area.
        if (tree_->IsGraphSelected() &&
            model_.ShowGraph(tree_->GetItemIndex(tree_->GetItemParent(item)), tree_->GetItemIndex(item)))
            ShowGraphPages(*model_.GetShownGraph());
        break;
    default:
        break;
    }
}

// The text is set only on a valid item that differs, so each keystroke does not reset an already
// matching tree label.
void VGraphSetupDialog::RenameItem(const wxTreeItemId& item, const wxString& text)
{
    if (item.IsOk() && tree_->GetItemText(item) != text)
        tree_->SetItemText(item, text);
}

// ---- handlers ---------------------------------------------------------------

void VGraphSetupDialog::OnShow(wxShowEvent& event)
{
    // Skip lets the default show handling run. The guard keeps the handler away from a dialog that
    // is being destroyed.
    event.Skip();
    if (IsBeingDeleted())
        return;
    // Every show event starts the pages on the description, whatever tree item was shown before.
    RunReportingErrors([this] { ShowDescriptionPages(); });
}

void VGraphSetupDialog::OnTreeSelectionChanged(wxTreeEvent& event)
{
    event.Skip();
    // The tree can be gone during the dialog's destruction, when a selection change may still
    // arrive.
    if (IsBeingDeleted() || tree_ == nullptr || tree_->IsBeingDeleted())
        return;
    // Not frozen around the rebuild: a multi-line field filled while its
    // window is frozen loses its layout with the toolkit, and the next
    // change of its text crashes.
    RunReportingErrors([this] { ShowSelectedItem(); });
    // Focus returns to the tree so the keyboard keeps moving through its items after the pages are
    // rebuilt.
    tree_->SetFocus();
}

void VGraphSetupDialog::OnPageChanged(wxAuiNotebookEvent& event)
{
    event.Skip();
    // GetSelection is negative when the notebook has no page; only real tab choices made outside a
    // rebuild are remembered.
    if (!rebuildingPages_ && notebook_->GetSelection() >= 0)
        currentPage_ = notebook_->GetSelection();
}

void VGraphSetupDialog::OnDescriptionText(wxCommandEvent& event)
{
    // The text comes from the event, so a FillText event and a typed one are handled alike.
    const std::wstring text = event.GetString().ToStdWstring();
    switch (event.GetId()) {
    case ID_NAME:
        model_.SetName(text);
        // The root item carries the variant name, so it is renamed as the name is typed.
        RenameItem(tree_->GetRootItem(), text);
        break;
    case ID_GROUP:
        model_.SetGroup(text);
        break;
    case ID_SCALE_X:
        model_.SetScaleX(text);
        break;
    default:
        // Only the four margin ids reach this branch. For example, ID_TOP_MARGIN minus
        // ID_LEFT_MARGIN gives side 1, top. The spin's integer value is used instead of the event
        // text.
        if (!fillingSpins_) {
            const int side = event.GetId() - ID_LEFT_MARGIN;
            model_.SetMargin(side, margins_.at(static_cast<std::size_t>(side))->GetValue());
        }
        break;
    }
}

void VGraphSetupDialog::OnDescriptionChoice(wxCommandEvent& event)
{
    // The combo's own value is preferred; the event string is only the fallback when the event did
    // not come from a combo.
    auto* combo = dynamic_cast<wxComboBox*>(event.GetEventObject());
    const std::wstring item = (combo ? combo->GetValue() : event.GetString()).ToStdWstring();
    // Only three ids are routed here, so any id other than the first two is the date combo.
    if (event.GetId() == ID_APRINFO_SOURCE)
        model_.SetAprinfoSource(item);
    else if (event.GetId() == ID_TRACK_BOUNDS)
        model_.SetTrackBounds(item);
    else
        model_.SetDateMode(item);
}

void VGraphSetupDialog::OnAreaText(wxCommandEvent& event)
{
    const std::wstring text = event.GetString().ToStdWstring();
    switch (event.GetId()) {
    case ID_AREA_NAME:
        // The tree label changes only when the model accepted the name, which means an area is
        // shown.
        if (model_.SetAreaName(text))
            RenameItem(tree_->GetAreaItem(model_.GetSelectedArea()), text);
        break;
    case ID_REL_SIZE:
        // The percentages, like the margins, are taken from the spin's value and skipped while the
        // spins are being filled.
        if (!fillingSpins_)
            model_.SetRelSize(relSize_->GetValue());
        break;
    case ID_REL_POS:
        if (!fillingSpins_)
            model_.SetRelPos(relPos_->GetValue());
        break;
    case ID_LEGEND_Y:
        model_.SetYLegend(text);
        break;
    case ID_MIN:
        // A disabled field, whose limit is automatic or whose mode is scale, does not write, so
        // "auto" is not replaced by the field's text.
        if (min_->IsEnabled())
            model_.SetMin(text);
        break;
    case ID_MAX:
        if (max_->IsEnabled())
            model_.SetMax(text);
        break;
    case ID_AVAIL_SCALES:
        model_.SetAvailableScales(text);
        break;
    case ID_SCALE:
        model_.SetScale(text);
        break;
    default:
        break;
    }
}

void VGraphSetupDialog::OnAreaCheck(wxCommandEvent& event)
{
    const bool checked = event.IsChecked();
    const int id = event.GetId();
    if (id == ID_RELATIVE) {
        model_.SetRelative(checked);
    } else if (id == ID_MIN_AUTO) {
        min_->Enable(!checked);
        model_.SetMinAuto(checked, min_->GetValue().ToStdWstring());
    } else if (id == ID_MAX_AUTO) {
        max_->Enable(!checked);
        model_.SetMaxAuto(checked, max_->GetValue().ToStdWstring());
    } else {
        // The box's position in areaFlags_ is the flag index; for example, the third box
        // (ID_SHOW_X_LINES) sets flag 2.
        for (std::size_t i = 0; i < areaFlags_.size(); ++i)
            if (areaFlags_[i]->GetId() == id)
                model_.SetAreaFlag(static_cast<int>(i), checked);
    }
}

void VGraphSetupDialog::OnLimitsModeSelected(wxCommandEvent&)
{
    // The controls change only when an area is shown. Their states are recomputed from the
    // automatic boxes as they now stand.
    if (model_.SelectLimitsMode())
        ApplyAreaStates(GetAreaControlStates(true, minAuto_->GetValue(), maxAuto_->GetValue()));
}

void VGraphSetupDialog::OnScaleModeSelected(wxCommandEvent&)
{
    if (model_.SelectScaleMode())
        ApplyAreaStates(GetAreaControlStates(false, minAuto_->GetValue(), maxAuto_->GetValue()));
}

void VGraphSetupDialog::OnGraphText(wxCommandEvent& event)
{
    const std::wstring text = event.GetString().ToStdWstring();
    switch (event.GetId()) {
    case ID_GRAPH_NAME:
        // As with areas, the tree label changes only when a graph is shown and the model took the
        // name.
        if (model_.SetGraphName(text))
            RenameItem(tree_->GetGraphItem(model_.GetSelectedArea(), model_.GetSelectedGraph()), text);
        break;
    case ID_GRAPH_LEGEND:
        model_.SetGraphLegend(text);
        break;
    case ID_LINE_WIDTH:
        // A width ParseLineWidth refuses is not written, so the description keeps the last valid
        // one while the text stays as typed.
        model_.SetLineWidth(text);
        break;
    case ID_EXPRESSION:
        model_.SetExpression(text);
        break;
    default:
        break;
    }
}

void VGraphSetupDialog::OnGraphCheck(wxCommandEvent& event)
{
    const bool checked = event.IsChecked();
    switch (event.GetId()) {
    case ID_CLIP:
        model_.SetClip(checked);
        break;
    case ID_SHOW_GRAPH_LEGEND:
        model_.SetShowGraphLegend(checked);
        break;
    case ID_SHOW_LABELS:
        model_.SetShowLabels(checked);
        break;
    // Only ID_TRACK_MOUSE is left to reach the default case.
    default:
        model_.SetTrackMouse(checked);
        break;
    }
}

void VGraphSetupDialog::OnGraphTypeSelected(wxCommandEvent&)
{
    // The combo's display name is turned into a type code by the model; an unknown name gives the
    // empty code.
    model_.SetGraphType(graphType_->GetValue().ToStdWstring());
}

void VGraphSetupDialog::OnCatalogueSourceChosen(wxCommandEvent&)
{
    // With no graph shown, the radio changes only itself, and neither field nor model is touched.
    if (model_.GetShownGraph() == nullptr)
        return;
    // The catalogue's expression for the chosen name is filled through FillText, so OnGraphText
    // stores it in the graph before the field is disabled.
    FillText(expression_, GetGraphParameterCatalogue().FindExpression(catalogueEntry_->GetValue().ToStdWstring()));
    catalogueEntry_->Enable();
    expression_->Disable();
}

void VGraphSetupDialog::OnCatalogueEntrySelected(wxCommandEvent&)
{
    if (model_.GetShownGraph() == nullptr)
        return;
    // Choosing another entry replaces the expression the same way, through the field's own
    // handler.
    FillText(expression_, GetGraphParameterCatalogue().FindExpression(catalogueEntry_->GetValue().ToStdWstring()));
    expression_->Disable();
}

void VGraphSetupDialog::OnExpressionEditChosen(wxCommandEvent&)
{
    if (model_.GetShownGraph() == nullptr)
        return;
    catalogueEntry_->Disable();
    expression_->Enable();
    // Switching to editing stores what the field shows, so the model's expression matches the
    // enabled field.
    model_.SetExpression(expression_->GetValue().ToStdWstring());
}

// Builds the row's colour list from all ten pickers and the row's slider. Each picker's own alpha
// is dropped for the slider's; for example, an opaque red picker with the slider at 128 gives
// "0xff000080".
void VGraphSetupDialog::StoreColourRow(bool line)
{
    const auto& pickers = line ? linePickers_ : fillPickers_;
    VColourPickers colours{};
    for (std::size_t i = 0; i < pickers.size(); ++i)
        colours[i] = FromPickerColour(pickers[i]->GetColour());
    if (line)
        model_.SetLineColours(FormatColourRow(colours, lineAlpha_->GetValue()));
    else
        model_.SetFillColours(FormatColourRow(colours, fillAlpha_->GetValue()));
}

// Setting pickers sends no change event, so the row is stored explicitly afterwards.
void VGraphSetupDialog::SetColourRow(bool line, const VColourPickers& colours)
{
    const auto& pickers = line ? linePickers_ : fillPickers_;
    for (std::size_t i = 0; i < pickers.size(); ++i)
        pickers[i]->SetColour(ToPickerColour(colours[i]));
    StoreColourRow(line);
}

void VGraphSetupDialog::OnLineColoursChanged(wxColourPickerEvent&) { StoreColourRow(true); }

void VGraphSetupDialog::OnLineAlphaScrolled(wxScrollEvent&) { StoreColourRow(true); }

void VGraphSetupDialog::OnFillColoursChanged(wxColourPickerEvent&) { StoreColourRow(false); }

void VGraphSetupDialog::OnFillAlphaScrolled(wxScrollEvent&) { StoreColourRow(false); }

void VGraphSetupDialog::OnColourButton(wxCommandEvent& event)
{
    // The shift and default buttons share one handler; the id says which row and which action.
    const bool line = event.GetId() == ID_LINE_SHIFT || event.GetId() == ID_LINE_DEFAULT;
    VColourPickers colours{};
    if (event.GetId() == ID_LINE_DEFAULT) {
        colours = GetDialogLinePalette();
    } else if (event.GetId() == ID_FILL_DEFAULT) {
        colours = GetWhiteColourRow();
    } else {
        const auto& pickers = line ? linePickers_ : fillPickers_;
        for (std::size_t i = 0; i < pickers.size(); ++i)
            colours[i] = FromPickerColour(pickers[i]->GetColour());
        // The shift rotates the row by one, so A..J becomes J, A, ..., I.
        ShiftColourRow(colours);
    }
    SetColourRow(line, colours);
}

// The handler does not Skip, so the default "ОК" processing never closes the dialog. It stays open
// whenever Save wrote nothing (a misplaced area, a missing name, a refused overwrite).
void VGraphSetupDialog::OnOk(wxCommandEvent& event)
{
    bool saved = false;
    RunReportingErrors([&] { saved = model_.Save(GetOperatorPrompter()); }, this);
    // saved stays false unless Save itself returned true.
    if (saved)
        EndModalOk(event);
}
