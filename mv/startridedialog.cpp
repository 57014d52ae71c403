/*
 * A dialog in which the operator chooses what to ride before a ride starts: a main way, a station
 * way or a route built from ways and points, plus the start point, the data source and the ride
 * settings. The constructor builds the two columns, restores the choices that only it sets, and
 * routes every event through Guard. ShowModal runs PrepareToShow first. That loads the way
 * objects, fills the tree of the page shown and restores the saved settings. After the modal loop,
 * CompleteAfterOk stores the controls and completes the ride description. Every control change
 * ends in Validate, which gathers the state, asks ValidateStartRide for a verdict, enables
 * controls and OK from it, and copies the read direction and start point into descr_.
 */
#include "mv/startridedialog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/singleton.h"
#include "baselib/speeds.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/options/detectoptions.h"
#include "dblib/dblib.h"
#include "dblib/maintenanceprompter.h"
#include "calclib/options/reportoptions.h"
#include "mv/core/aprinfocheck.h"
#include "mv/core/programlog.h"
#include "mv/core/ridedescrcompletion.h"
#include "mv/core/routeeditor.h"
#include "mv/core/routefile.h"
#include "mv/core/treesearch.h"
#include "mv/previewdialog.h"
#include "mv/userpointdialog.h"
#include "reportlib/xmlreportbuilder.h"
#include "uilib/colourtheme.h"
#include "uilib/errorreport.h"
#include "uilib/reportdocuments.h"
#include "uilib/reportselectdialog.h"
#include "uilib/screenbox.h"

namespace {

using mv_log::Log;

// Builds a one-column radio box from the items. An empty list still gets one empty choice, so the
// box always has an index 0 for Select and GetSelection to use.
wxRadioBox* MakeRadio(wxWindow* parent, int id, const std::wstring& title, const std::vector<std::wstring>& items)
{
    wxArrayString choices;
    for (const std::wstring& item : items)
        choices.Add(item);
    if (choices.IsEmpty())
        choices.Add(L"");
    return new wxRadioBox(parent, id, title, wxDefaultPosition, wxDefaultSize, choices, 1, wxRA_SPECIFY_COLS);
}

// Any index outside the box's items falls back to the first one. A stored 7 on a five-item box, or
// -1, selects item 0.
void Select(wxRadioBox* box, int index)
{
    box->SetSelection(index >= 0 && static_cast<unsigned>(index) < box->GetCount() ? index : 0);
}

// The page gets a vertical sizer holding only the tree, stretched to fill it. `lines` picks expand
// buttons and root lines, or a flat list with full-row highlight. The root is hidden, so the
// children of the placeholder root show as top-level rows.
VBatchedTree* MakeTree(wxWindow* page, int id, bool lines)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const long style = lines ? wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT
                             : wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_FULL_ROW_HIGHLIGHT;
    auto* tree = new VBatchedTree(page, id, wxDefaultPosition, wxDefaultSize, style | wxTR_SINGLE);
    sizer->Add(tree, 1, wxEXPAND);
    page->SetSizer(sizer);
    return tree;
}

// Formats with a fixed number of decimals into a 64-character buffer. For example, Fixed(1.236, 2)
// gives "1.24", and Fixed(345.6, 0) gives "346".
std::wstring Fixed(double value, int decimals)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.*f", decimals, value);
    return text;
}

// Metres are rounded to the nearest whole metre. km 12 and m 345.6 give "12 км 346 м".
std::wstring FormatWayEnd(const VWayCoord& x)
{
    return std::to_wstring(x.km) + L" км " + std::to_wstring(static_cast<long>(std::lround(x.m))) + L" м";
}

// An empty saved folder falls back to the data root, so the file chooser always opens somewhere.
std::wstring FolderOrData(const std::wstring& folder)
{
    return folder.empty() ? VAppFolders::Instance().GetDataRoot().GetPath() : folder;
}

}  // namespace

// The title, and whether the route page exists, depend on `emergency`. Routes are offered only
// outside an emergency ride and only when the config's BuildRoutes is set. The clock timer sends
// its ticks to this dialog under ID_CLOCK.
VMvStartRideDialog::VMvStartRideDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                                       VWayObjectList* objects, bool emergency)
    : wxDialog(parent, wxID_ANY, emergency ? L"Внеочередной съезд" : L"Выбор маршрута", wxDefaultPosition,
               wxSize(1000, 800)),
      database_(std::move(database)),
      emergency_(emergency),
      withRoutes_(!emergency && VSingleton<VMvConfig>::CheckInitialized().BuildRoutes.value),
      objects_(objects),
      descr_(std::make_shared<VMvRideDescr>()),
      timer_(this, ID_CLOCK)
{
    // Checked before BuildRightColumn and ReadStartRideSettings below read VDetectOptions through
    // Instance().
    VSingleton<VDetectOptions>::CheckInitialized();
    // The default report chooser. Cancel yields an empty list, which OnCheckAprinfo takes as
    // nothing to check.
    chooseReports = [this] {
        VReportSelectDialog dialog(this, L"Проверка априорных данных",
                                   VAppFolders::Instance().GetProgramTemplateFolder().GetPath(),
                                   VAppFolders::Instance().GetTemplateFolder().GetPath(), database_, L"mv", true);
        return dialog.ShowModal() == wxID_OK ? dialog.GetSelectedReports()
                                             : std::vector<std::shared_ptr<VXMLReportBuilder>>();
    };
    // Shows the user-point dialog over copies of the way and point. The caller's point is
    // overwritten only on OK, and the return value says whether it was.
    editUserPoint = [this](VDirWay& way, VWayPoint& point) {
        VMvUserPointDialog dialog(this, TreePointsData(std::make_shared<VDirWay>(way),
                                                       std::make_shared<VWayPoint>(point)));
        if (dialog.ShowModal() != wxID_OK)
            return false;
        point = dialog.GetPoint();
        return true;
    };
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* main = new wxBoxSizer(wxVERTICAL);
    // The left column (way trees) takes all spare width; the right column keeps its natural width.
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    // Both columns must exist before the Bind calls below, because binding_ and kmDirection_ are
    // bound through their own pointers.
    BuildLeftColumn(left);
    BuildRightColumn(right);
    columns->Add(left, 1, wxEXPAND | wxALL, 2);
    columns->Add(right, 0, wxEXPAND | wxALL, 2);
    main->Add(columns, 1, wxEXPAND);
    auto* buttons = new wxStdDialogButtonSizer();
    ok_ = new wxButton(this, wxID_OK, L"OK");
    buttons->AddButton(ok_);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, L"Отмена"));
    buttons->Realize();
    main->Add(buttons, 0, wxEXPAND | wxALL, 5);
    // The status bar is created after ok_. Validate returns false until both exist, so no check
    // runs on a half-built dialog.
    status_ = new wxStatusBar(this, wxID_ANY);
    outer->Add(main, 1, wxEXPAND);
    outer->Add(status_, 0, wxEXPAND);
    SetSizer(outer);
    Fit();
    ApplyColourTheme(*this);
    Centre(wxBOTH);

    // Every handler runs inside Guard, so a VException or std::exception thrown by a handler is
    // reported over the dialog instead of leaving the event handler.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { Guard([&] { OnFind(e); }); }, ID_FIND);
    Bind(wxEVT_RADIOBOX, [this](wxCommandEvent& e) { Guard([&] { OnDataSourceChanged(e); }); }, ID_DATA_SOURCE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { Guard([&] { OnChooseInmFile(e); }); }, ID_CHOOSE_INM);
    Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { Guard([&] { OnReplayStartChanged(e); }); }, ID_REPLAY_START);
    Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { Guard([&] { OnReplayEndChanged(e); }); }, ID_REPLAY_END);
    for (int id : {ID_START_KM, ID_START_M})
        Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { Guard([&] { OnControlChanged(e); }); }, id);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { Guard([&] { OnControlChanged(e); }); }, ID_COORDINATE);
    // The two radio boxes of the start point take part in the check too.
    binding_->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent& e) { Guard([&] { OnControlChanged(e); }); });
    // Bound on the controls themselves because both were created with wxID_ANY, so an id-filtered
    // Bind on the dialog could not single them out.
    kmDirection_->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent& e) { Guard([&] { OnControlChanged(e); }); });
    // Selecting a row in either way tree chooses a whole way. The route-objects tree instead adds
    // to the route on activation and adds a way's points when it is expanding.
    for (int id : {ID_MAIN_TREE, ID_STATION_TREE})
        Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) { Guard([&] { OnWaySelected(e); }); }, id);
    Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& e) { Guard([&] { OnRouteItemActivated(e); }); },
         ID_ROUTE_OBJECTS);
    Bind(wxEVT_TREE_ITEM_EXPANDING, [this](wxTreeEvent& e) { Guard([&] { OnRouteWayExpanding(e); }); },
         ID_ROUTE_OBJECTS);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { Guard([&] { OnRemoveFirstSection(e); }); }, ID_REMOVE_FIRST);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { Guard([&] { OnRemoveLastSection(e); }); }, ID_REMOVE_LAST);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { Guard([&] { OnReverseLastSection(e); }); }, ID_REVERSE_LAST);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { Guard([&] { OnLoadRoute(e); }); }, ID_LOAD_ROUTE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { Guard([&] { OnSaveRoute(e); }); }, ID_SAVE_ROUTE);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) { Guard([&] { OnPageChanged(e); }); },
         ID_WAY_PAGES);
    Bind(wxEVT_TIMER, [this](wxTimerEvent& e) { Guard([&] { OnClockTimer(e); }); }, ID_CLOCK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { Guard([&] { OnCheckAprinfo(e); }); }, ID_CHECK_APRINFO);
    // OK goes through OnOk, which ends the dialog only if Validate passes again. The handler does
    // not skip the event, so the default OK handling does not run.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { Guard([&] { OnOk(e); }); }, wxID_OK);

    // The choices made in the constructor; the others ShowModal restores.
    const VStartRideSettings settings = ReadStartRideSettings(
        VSingleton<VMvConfig>::Instance(), VSingleton<VDetectOptions>::Instance(), GetSideTrackFlag().load(), emergency_);
    // Start marks exist only outside an emergency, and chrouteButton_ only in one, matching
    // BuildRightColumn. The loop reads settings.startMarks by the index of each of the five check
    // boxes, so that array must hold at least five entries.
    if (!emergency_) {
        for (size_t i = 0; i < startMarks_.size(); ++i)
            startMarks_[i]->SetValue(settings.startMarks[i]);
    } else {
        Select(chrouteButton_, settings.chrouteButton);
    }
    sideTrack_->SetValue(settings.sideTrack);
    Select(trail_, settings.typeOfTrail);
    // The stored indexes go through Select, so a value beyond the option's choices shows the first
    // choice.
    Select(passport_, static_cast<int>(settings.passport));
    Select(instruction_, static_cast<int>(settings.instruction));
}

// The timer is stopped first so no tick arrives during teardown. The window size is then saved to
// the config. Any exception is logged rather than let out of the destructor.
VMvStartRideDialog::~VMvStartRideDialog()
{
    timer_.Stop();
    try {
        VMvConfig& config = VSingleton<VMvConfig>::Instance();
        const wxSize size = GetSize();
        config.StartRideWinWidth = size.GetWidth();
        config.StartRideWinHeight = size.GetHeight();
        config.Save();
        VSingleton<VMvConfig>::Publish();
    } catch (const std::exception& e) {
        Log(VLOG_ERROR, StringToWString(e.what()));
    }
}

// Page order in the notebook is 0 main ways, 1 station ways, 2 route (only with routes).
// FillTrees, OnFind and OnPageChanged pick trees by these indexes.
void VMvStartRideDialog::BuildLeftColumn(wxSizer* column)
{
    auto* find = new wxStaticBoxSizer(wxHORIZONTAL, this, L"Поиск");
    search_ = new wxComboBox(find->GetStaticBox(), wxID_ANY, L"", wxDefaultPosition, wxSize(150, -1));
    find->Add(search_, 0, wxEXPAND | wxALL, 2);
    find->Add(new wxButton(find->GetStaticBox(), ID_FIND, L"Найти"), 0, wxEXPAND | wxALL, 2);
    // The check button is enabled together with OK by Validate.
    check_ = new wxButton(find->GetStaticBox(), ID_CHECK_APRINFO, L"Проверка");
    check_->SetToolTip(L"Проверка априорных данных");
    find->Add(check_, 0, wxEXPAND | wxALL, 2);
    column->Add(find, 0, wxEXPAND | wxALL, 2);

    wayPages_ = new wxNotebook(this, ID_WAY_PAGES, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    wayPages_->SetMinSize(wxSize(600, -1));
    auto* mainPage = new wxPanel(wayPages_);
    mainTree_ = MakeTree(mainPage, ID_MAIN_TREE, false);
    wayPages_->AddPage(mainPage, L"Главные пути");
    auto* stationPage = new wxPanel(wayPages_);
    stationTree_ = MakeTree(stationPage, ID_STATION_TREE, false);
    wayPages_->AddPage(stationPage, L"Станционные пути");
    // Each tree gets a placeholder root, which wxTR_HIDE_ROOT hides. The ways are appended under
    // it.
    for (VBatchedTree* tree : {mainTree_, stationTree_})
        tree->AddRoot(L"_");
    // routeObjects_ lists the ways and points to pick from, and routeTree_ shows the route built
    // so far. Without routes both, and the route buttons, stay null, so callers test them.
    if (withRoutes_) {
        auto* page = new wxPanel(wayPages_);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        routeObjects_ = new VBatchedTree(page, ID_ROUTE_OBJECTS, wxDefaultPosition, wxDefaultSize,
                                         wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
        routeObjects_->AddRoot(L"_");
        sizer->Add(routeObjects_, 1, wxEXPAND | wxALL, 2);
        auto* row1 = new wxBoxSizer(wxHORIZONTAL);
        removeFirst_ = new wxButton(page, ID_REMOVE_FIRST, L"Удалить с начала");
        removeLast_ = new wxButton(page, ID_REMOVE_LAST, L"Удалить с конца");
        reverseLast_ = new wxButton(page, ID_REVERSE_LAST, L"Перевернуть");
        for (wxButton* b : {removeFirst_, removeLast_, reverseLast_})
            row1->Add(b, 1, wxEXPAND | wxALL, 2);
        sizer->Add(row1, 0, wxEXPAND);
        auto* row2 = new wxBoxSizer(wxHORIZONTAL);
        loadRoute_ = new wxButton(page, ID_LOAD_ROUTE, L"Загрузить");
        saveRoute_ = new wxButton(page, ID_SAVE_ROUTE, L"Сохранить");
        row2->Add(loadRoute_, 1, wxEXPAND | wxALL, 2);
        row2->Add(saveRoute_, 1, wxEXPAND | wxALL, 2);
        sizer->Add(row2, 0, wxEXPAND);
        routeTree_ = new wxTreeCtrl(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
        sizer->Add(routeTree_, 1, wxEXPAND | wxALL, 2);
        page->SetSizer(sizer);
        wayPages_->AddPage(page, L"Поездка по маршруту");
    }
    column->Add(wayPages_, 1, wxEXPAND | wxALL, 2);
}

void VMvStartRideDialog::BuildRightColumn(wxSizer* column)
{
    // The same check box means "continue coordinate" in an emergency and "coordinate from the
    // first computer" otherwise. Either way, OnChooseInmFile fills the start point only while it
    // is checked.
    coordinate_ = new wxCheckBox(this, ID_COORDINATE, emergency_ ? L"Продолжить координату" : L"Координата от ПЭВМ-1");
    column->Add(coordinate_, 0, wxEXPAND | wxALL, 2);
    confirmCoord_ = new wxCheckBox(this, wxID_ANY, L"Корректировать координату по метке оператора");
    column->Add(confirmCoord_, 0, wxEXPAND | wxALL, 2);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Row 0 is km and row 1 is m. GatherState reads them by these indexes, and OnChooseInmFile
    // writes them by them.
    startBox_ = new VScreenBox(this, L"Точка привязки", 1);
    startBox_->AddRow(L"км", 60, ID_START_KM, true);
    startBox_->AddRow(L"м", 60, ID_START_M, true);
    startBox_->ApplySizer();
    row->Add(startBox_, 0, wxEXPAND | wxALL, 2);
    // Index 0 binds to the section start and index 1 to the operator mark.
    binding_ = MakeRadio(this, wxID_ANY, L"Привязка координат", {L"начало участка", L"метка оператора"});
    row->Add(binding_, 0, wxEXPAND | wxALL, 2);
    // Index 1 means decreasing kilometres, as GatherState reads it.
    kmDirection_ = MakeRadio(this, wxID_ANY, L"Изменение километража", {L"нарастание", L"убывание"});
    row->Add(kmDirection_, 0, wxEXPAND | wxALL, 2);
    column->Add(row, 0, wxEXPAND);

    auto* pages = new wxNotebook(this, ID_SETTINGS_PAGES, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    auto* data = new wxPanel(pages);
    auto* grid = new wxGridBagSizer(1, 1);
    // The selection index is the data source stored in descr_->dataSource and compared with
    // kDataSourceNetwork.
    dataSource_ = MakeRadio(data, ID_DATA_SOURCE, L"Источник данных",
                            {L"Сеть", L"Файл INM (Быстрый перегон)", L"Файл INM (Имитация поездки)"});
    grid->Add(dataSource_, wxGBPosition(0, 0), wxDefaultSpan, wxEXPAND | wxALL, 2);
    auto* file = new wxStaticBoxSizer(wxVERTICAL, data, L"Выбор файла");
    inmPath_ = new wxTextCtrl(file->GetStaticBox(), wxID_ANY, L"", wxDefaultPosition, wxSize(200, -1), wxTE_READONLY);
    file->Add(inmPath_, 0, wxEXPAND | wxALL, 2);
    chooseInm_ = new wxButton(file->GetStaticBox(), ID_CHOOSE_INM, L"Поиск");
    file->Add(chooseInm_, 0, wxEXPAND | wxALL, 2);
    // Six rows: start and end (editable, with ids for their text events), then length, step,
    // version and trip date, which are read-only. OnChooseInmFile fills them by index 0–5. The
    // whole box starts disabled.
    fileBox_ = new VScreenBox(file->GetStaticBox(), L"", 1);
    fileBox_->AddRow(L"начало, м", 150, ID_REPLAY_START, true);
    fileBox_->AddRow(L"конец, м", 150, ID_REPLAY_END, true);
    for (const wchar_t* label : {L"длина, км", L"шаг, см", L"версия", L"дата поездки"}) {
        fileBox_->AddRow(label, 150, VScreenBoxRules::kAnyId, true);
        fileBox_->GetRow(fileBox_->GetRowCount() - 1)->GetTextCtrl()->SetEditable(false);
    }
    fileBox_->ApplySizer();
    fileBox_->EnableAll(false);
    file->Add(fileBox_, 0, wxEXPAND | wxALL, 2);
    grid->Add(file, wxGBPosition(1, 0), wxGBSpan(3, 1), wxEXPAND | wxALL, 2);
    // Outside an emergency, five check boxes choose which marks the coordinate binds to. In an
    // emergency, one radio box with the same five labels chooses the exit-point button instead.
    if (!emergency_) {
        auto* marks = new wxStaticBoxSizer(wxVERTICAL, data, L" Привязка координат ");
        for (const wchar_t* label : {L"км столб", L"станция", L"стрелка", L"пикет", L"мост"}) {
            startMarks_.push_back(new wxCheckBox(marks->GetStaticBox(), wxID_ANY, label));
            marks->Add(startMarks_.back(), 0, wxEXPAND | wxALL, 2);
        }
        grid->Add(marks, wxGBPosition(0, 1), wxGBSpan(2, 1), wxEXPAND | wxALL, 2);
    } else {
        chrouteButton_ = MakeRadio(data, wxID_ANY, L" Кнопка точки съезда ",
                                   {L"км столб", L"станция", L"стрелка", L"пикет", L"мост"});
        grid->Add(chrouteButton_, wxGBPosition(0, 1), wxGBSpan(2, 1), wxEXPAND | wxALL, 2);
    }
    auto* decoding = new wxStaticBoxSizer(wxVERTICAL, data, L" Расшифровка ");
    sideTrack_ = new wxCheckBox(decoding->GetStaticBox(), ID_SIDE_TRACK, L"Боковой путь");
    decoding->Add(sideTrack_, 0, wxEXPAND | wxALL, 2);
    grid->Add(decoding, wxGBPosition(2, 1), wxDefaultSpan, wxEXPAND | wxALL, 2);
    std::vector<std::wstring> kinds;
    // Ride kinds 0 to 4, one radio item each. The box is disabled in an emergency, but its
    // selection is still read on OK.
    for (int kind = 0; kind <= 4; ++kind)
        kinds.push_back(GetRideKindName(kind));
    trail_ = MakeRadio(data, wxID_ANY, L" Тип проезда ", kinds);
    trail_->Enable(!emergency_);
    grid->Add(trail_, wxGBPosition(3, 1), wxDefaultSpan, wxEXPAND | wxALL, 2);
    auto* print = new wxStaticBoxSizer(wxVERTICAL, data, L" Печать ленты ");
    printGeometry_ = new wxCheckBox(print->GetStaticBox(), wxID_ANY, L"Диаграмма ГРК");
    printExtra_ = new wxCheckBox(print->GetStaticBox(), wxID_ANY, L"Диаграмма доп. параметров");
    printExtra2330_ = new wxCheckBox(print->GetStaticBox(), wxID_ANY, L"Диаграмма доп. параметров (ИСХ-2330)");
    for (wxCheckBox* box : {printGeometry_, printExtra_, printExtra2330_})
        print->Add(box, 0, wxEXPAND | wxALL, 2);
    grid->Add(print, wxGBPosition(4, 0), wxGBSpan(1, 2), wxEXPAND | wxALL, 2);
    data->SetSizer(grid);
    pages->AddPage(data, L"Настройки данных");

    auto* ride = new wxPanel(pages);
    auto* rideGrid = new wxGridBagSizer(1, 1);
    const VDetectOptions& options = VSingleton<VDetectOptions>::Instance();
    // Lists the choices of one detect option in order. An option without choices gives an empty
    // list, which MakeRadio turns into one empty item.
    auto choices = [&options](const wchar_t* name) {
        std::vector<std::wstring> items;
        const VOption& option = options.GetOption(name);
        for (size_t i = 0; i < option.GetChoiceCount(); ++i)
            items.push_back(option.GetChoice(i));
        return items;
    };
    passport_ = MakeRadio(ride, wxID_ANY, L" Нулевая линия ", choices(L"PASSPORT"));
    rideGrid->Add(passport_, wxGBPosition(0, 0), wxDefaultSpan, wxEXPAND | wxALL, 2);
    instruction_ = MakeRadio(ride, wxID_ANY, L" Инструкция ", choices(L"INSTRUCTION"));
    rideGrid->Add(instruction_, wxGBPosition(0, 1), wxDefaultSpan, wxEXPAND | wxALL, 2);
    auto* chief = new wxStaticBoxSizer(wxVERTICAL, ride, L" Начальник смены ");
    chief_ = new wxTextCtrl(chief->GetStaticBox(), wxID_ANY, L"", wxDefaultPosition, wxSize(200, -1));
    chief->Add(chief_, 0, wxEXPAND | wxALL, 2);
    rideGrid->Add(chief, wxGBPosition(1, 0), wxGBSpan(1, 2), wxEXPAND | wxALL, 2);
    auto* accompanied = new wxStaticBoxSizer(wxVERTICAL, ride, L" Вагон сопровождали ");
    accompanied_ = new wxTextCtrl(accompanied->GetStaticBox(), wxID_ANY, L"", wxDefaultPosition, wxSize(200, -1));
    accompanied->Add(accompanied_, 0, wxEXPAND | wxALL, 2);
    rideGrid->Add(accompanied, wxGBPosition(2, 0), wxGBSpan(1, 2), wxEXPAND | wxALL, 2);
    ride->SetSizer(rideGrid);
    pages->AddPage(ride, L"Настройки проезда");
    column->Add(pages, 1, wxEXPAND | wxALL, 2);
}

// Runs a handler and reports a VException or std::exception over the dialog. Other exception types
// are not caught here.
void VMvStartRideDialog::Guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const VException& e) {
        ReportException(e, this);
    } catch (const std::exception& e) {
        ReportStdException(e, this);
    }
}

// Outside an emergency the object list is always reloaded. In an emergency, a list already held in
// objects_ is reused and only loaded if empty. On failure, the progress window is closed before
// the message, and false makes ShowModal return wxID_CANCEL without showing the dialog.
bool VMvStartRideDialog::PrepareToShow()
{
    std::unique_ptr<VProgressInterface> progress =
        GetOperatorPrompter().CreateProgress(1, L"Загрузка списка объектов", false);
    if (!emergency_)
        objects_->clear();
    if (objects_->empty()) {
        std::wstring error;
        // With no database or no connection, the comma expression sets the error text and yields
        // false, so loading is not tried.
        const bool loaded = database_ && database_->IsConnected()
                                ? LoadWayObjects(*database_, VTime(), withRoutes_, progress.get(), *objects_, error)
                                : (error = L"Отсутствует соединение с базой данных", false);
        if (!loaded) {
            progress.reset();
            GetOperatorPrompter().ShowDefaultMessage(error);
            return false;
        }
    }
    // Only after the trees are filled can the saved search text be found. The main tree is
    // searched, and the text goes back into the search box.
    FillTrees(progress.get());
    progress.reset();
    Centre(wxBOTH);
    const VMvConfig& config = VSingleton<VMvConfig>::Instance();
    if (!config.WaySelection.value.empty()) {
        FindInTree(mainTree_, config.WaySelection.value);
        search_->SetValue(config.WaySelection.value);
    }
    // Restores the remaining saved choices. Validate then sets the first enabled states and status
    // text.
    ShowSettings();
    Validate();
    return true;
}

void VMvStartRideDialog::FillTrees(VProgressInterface* progress)
{
    const auto started = std::chrono::steady_clock::now();
    // Most of a tree's filling is the measuring of each label when the tree
    // is laid out, so only the tree of the page shown is filled now; another
    // page's tree is filled when that page is first shown or its tree asked
    // for.
    unfilled_.clear();
    for (VBatchedTree* tree : {mainTree_, stationTree_, routeObjects_}) {
        if (!tree)
            continue;
        tree->DeleteChildren(tree->GetRootItem());
        unfilled_.push_back(tree);
    }
    // The tree of the page shown is filled now: page 1 is stations, page 2 is the route objects
    // when they exist, and anything else is the main tree. The elapsed time is logged in seconds
    // with two decimals, so 1234 ms gives "1.23".
    const int page = wayPages_->GetSelection();
    FillTree(page == 1 ? stationTree_ : page == 2 && routeObjects_ ? routeObjects_ : mainTree_, progress);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    Log(VLOG_INFO, L"Обновление интерфейса, сек: " + Fixed(static_cast<double>(ms) / 1000.0, 2));
}

// Passes the batch size to each tree that exists. The route-objects tree is skipped when routes
// are off.
void VMvStartRideDialog::SetChildBatch(size_t count)
{
    for (VBatchedTree* tree : {mainTree_, stationTree_, routeObjects_}) {
        if (tree)
            tree->SetChildBatch(count);
    }
}

// A tree is filled at most once after each FillTrees. It is removed from unfilled_ before filling,
// so any later call returns at once.
void VMvStartRideDialog::FillTree(VBatchedTree* tree, VProgressInterface* progress)
{
    const auto pending = std::find(unfilled_.begin(), unfilled_.end(), tree);
    if (pending == unfilled_.end())
        return;
    unfilled_.erase(pending);
    // Ways of type 1 or 2 go to the station tree and all others to the main tree. The
    // route-objects tree takes every way.
    const bool stations = tree == stationTree_;
    // The range counts ways, and the text shows ways plus all their points. Ten ways with 40
    // points in total show "[50]".
    if (progress) {
        size_t points = 0;
        for (const VWayObjects& entry : *objects_)
            points += entry.points.size();
        progress->SetText(0, L"Обновление объектов");
        progress->SetPosition(0, 0);
        progress->SetText(0, L"Обновление объектов [" + std::to_wstring(objects_->size() + points) + L"]");
        progress->SetRange(0, static_cast<int>(objects_->size()));
    }
    auto lastProgress = std::chrono::steady_clock::now();
    std::vector<VBatchedTree::VNewChild> ways;
    for (size_t n = 0; n < objects_->size(); ++n) {
        const VWayObjects& entry = (*objects_)[n];
        const bool stationWay = entry.way->wayType == 1 || entry.way->wayType == 2;
        if (tree == routeObjects_ || stationWay == stations) {
            VBatchedTree::VNewChild way;
            way.label = entry.way->GetText();
            way.data = std::make_unique<TreeDirWayData>(entry.way);
            // A route way's points are added when it is first expanded.
            way.expandable = tree == routeObjects_ && entry.userPoint;
            ways.push_back(std::move(way));
        }
        const auto now = std::chrono::steady_clock::now();
        // Progress is redrawn at most once every 50 ms, so large lists are not slowed by
        // repainting.
        if (progress && now - lastProgress >= std::chrono::milliseconds(50)) {
            progress->SetPosition(0, static_cast<int>(n + 1));
            progress->Update();
            lastProgress = now;
        }
    }
    // All ways are handed to the tree in one call rather than item by item.
    tree->AppendChildren(tree->GetRootItem(), std::move(ways));
    if (progress)
        progress->SetPosition(0, static_cast<int>(objects_->size()));
}

// Fills a still-pending tree without progress and returns it. A null tree passes through
// unchanged, so callers can test the result.
VBatchedTree* VMvStartRideDialog::Filled(VBatchedTree* tree)
{
    if (tree)
        FillTree(tree, nullptr);
    return tree;
}

// Runs on every expansion, but a way already holding children is left alone, so points are added
// once. The first entry with the same way and a user point supplies them.
void VMvStartRideDialog::OnRouteWayExpanding(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (routeObjects_->GetChildrenCount(item, false) > 0)
        return;
    auto* data = dynamic_cast<TreeDirWayData*>(routeObjects_->GetItemData(item));
    if (!data)
        return;
    for (const VWayObjects& entry : *objects_) {
        if (entry.way != data->way || !entry.userPoint)
            continue;
        // Each leaf carries its way and point, so activating it in OnRouteItemActivated adds that
        // point to the route.
        auto point = [&](const wxTreeItemId& parent, const std::wstring& text, const std::shared_ptr<VWayPoint>& p) {
            routeObjects_->AppendItem(parent, text, -1, -1, new TreePointsData(entry.way, p));
        };
        // Order under the way: user point, section start, switches, stations (each with start,
        // axis and end point), section end.
        point(item, L"Пользовательская точка", entry.userPoint);
        point(item, L"Начало участка: " + FormatWayEnd(entry.way->range.begin), entry.startPoint);
        if (!entry.switches.empty()) {
            const wxTreeItemId group = routeObjects_->AppendItem(item, L"Стрелки");
            for (const auto& s : entry.switches)
                point(group, s->GetText(false), s);
        }
        if (!entry.stations.empty()) {
            const wxTreeItemId group = routeObjects_->AppendItem(item, L"Станции");
            for (const auto& st : entry.stations) {
                const wxTreeItemId node = routeObjects_->AppendItem(group, st->name + L" (" + st->code + L")");
                for (const auto& p : {st->startPoint, st->axisPoint, st->endPoint})
                    point(node, p->GetText(false), p);
            }
        }
        point(item, L"Конец участка: " + FormatWayEnd(entry.way->range.end), entry.endPoint);
        break;
    }
}

// Reads the same stored settings as the constructor and sets the controls the constructor left.
// The km direction always restarts at increasing. The clock only ticks for the network source
// outside an emergency. ChangeValue sets the two names without sending text events.
void VMvStartRideDialog::ShowSettings()
{
    const VStartRideSettings s = ReadStartRideSettings(
        VSingleton<VMvConfig>::Instance(), VSingleton<VDetectOptions>::Instance(), GetSideTrackFlag().load(), emergency_);
    coordinate_->SetValue(s.coordinateChecked);
    confirmCoord_->SetValue(s.confirmCoord);
    binding_->SetSelection(s.binding);
    kmDirection_->SetSelection(0);
    descr_->dataSource = s.dataSource;
    dataSource_->SetSelection(s.dataSource);
    if (s.dataSource == kDataSourceNetwork && !emergency_)
        timer_.Start(1000);
    printGeometry_->SetValue(s.printGeometry);
    printExtra_->SetValue(s.printExtra);
    printExtra2330_->SetValue(s.printExtra2330);
    chief_->ChangeValue(s.chief);
    accompanied_->ChangeValue(s.accompanied);
}

// Collects the settings back from the controls, the reverse of ShowSettings and the constructor.
// Absent controls give defaults: no start marks, and chrouteButton 0 in a non-emergency dialog. A
// passport or instruction box with no selection (-1) is clamped to 0.
VStartRideSettings VMvStartRideDialog::ReadControls() const
{
    VStartRideSettings s;
    s.coordinateChecked = coordinate_->GetValue();
    s.confirmCoord = confirmCoord_->GetValue();
    s.binding = binding_->GetSelection();
    s.dataSource = dataSource_->GetSelection();
    for (size_t i = 0; i < startMarks_.size() && i < s.startMarks.size(); ++i)
        s.startMarks[i] = startMarks_[i]->GetValue();
    s.chrouteButton = chrouteButton_ ? chrouteButton_->GetSelection() : 0;
    s.sideTrack = sideTrack_->GetValue();
    s.typeOfTrail = trail_->GetSelection();
    s.printGeometry = printGeometry_->GetValue();
    s.printExtra = printExtra_->GetValue();
    s.printExtra2330 = printExtra2330_->GetValue();
    s.passport = static_cast<size_t>(std::max(0, passport_->GetSelection()));
    s.instruction = static_cast<size_t>(std::max(0, instruction_->GetSelection()));
    s.chief = chief_->GetValue().ToStdWstring();
    s.accompanied = accompanied_->GetValue().ToStdWstring();
    return s;
}

// The timer is stopped whenever the loop ends. The settings and ride description are only written
// on OK.
int VMvStartRideDialog::ShowModal()
{
    if (!PrepareToShow())
        return wxID_CANCEL;
    const int result = wxDialog::ShowModal();
    timer_.Stop();
    if (result == wxID_OK)
        CompleteAfterOk();
    return result;
}

// Validate runs again so direction_, start_ and descr_ hold what the fields show at the moment OK
// ended the dialog.
void VMvStartRideDialog::CompleteAfterOk()
{
    Validate();
    VMvConfig& config = VSingleton<VMvConfig>::Instance();
    VDetectOptions& options = VSingleton<VDetectOptions>::Instance();
    // The side-track flag goes in by reference; StoreStartRideSettings may change it, and the
    // result is written back to the shared flag.
    bool sideTrack = GetSideTrackFlag().load();
    StoreStartRideSettings(ReadControls(), emergency_, config, options, sideTrack);
    GetSideTrackFlag().store(sideTrack);
    VRideCompletion completion;
    completion.mode = mode_;
    completion.direction = direction_;
    completion.start = start_;
    // A disabled binding box counts as binding to the section start (0), whatever it shows.
    completion.binding = binding_->IsEnabled() ? binding_->GetSelection() : 0;
    completion.rideClock = clock_;
    completion.typeOfTrail = trail_->GetSelection();
    CompleteRideDescr(*descr_, &section_, completion, config);
    config.Save();
    VSingleton<VMvConfig>::Publish();
    VSingleton<VDetectOptions>::Publish();
}

// Holds pointers to section_ and descr_->route, so a state is good only while the dialog lives.
// Validate uses it at once.
VStartRideState VMvStartRideDialog::GatherState() const
{
    VStartRideState state;
    state.emergency = emergency_;
    state.mode = mode_;
    state.coordinateChecked = coordinate_->GetValue();
    state.dataSource = descr_->dataSource;
    state.inmFileName = descr_->inm.fileName.IsEmpty() ? std::wstring() : descr_->inm.fileName.GetPath();
    state.metresPerFrame = descr_->inm.metresPerFrame;
    state.currentSection = &section_;
    state.route = &descr_->route;
    state.decreasing = kmDirection_->GetSelection() == 1;
    state.kmText = startBox_->GetText(0);
    state.mText = startBox_->GetText(1);
    return state;
}

// Returns false while ok_ or status_ are not yet built. After that, every control the verdict
// governs is set from it, and OK and the check button follow its ok.
bool VMvStartRideDialog::Validate()
{
    if (!ok_ || !status_)
        return false;
    const VStartRideVerdict v = ValidateStartRide(GatherState());
    // Route buttons exist and are touched only in route mode with routes built. Otherwise their
    // state is left as it was.
    if (mode_ == kSelectionRoute && routeObjects_) {
        removeFirst_->Enable(v.removeEnabled);
        removeLast_->Enable(v.removeEnabled);
        saveRoute_->Enable(v.saveEnabled);
        reverseLast_->Enable(v.saveEnabled);
    }
    startBox_->EnableAll(v.startBoxEnabled);
    binding_->Enable(v.bindingEnabled);
    kmDirection_->Enable(v.kmDirectionEnabled);
    dataSource_->Enable(v.sourceEnabled);
    inmPath_->Enable(v.fileEnabled);
    chooseInm_->Enable(v.fileEnabled);
    // Direction and start point are taken only when the verdict could read them. Otherwise the
    // previous values stay in direction_, start_ and descr_.
    if (v.directionRead) {
        direction_ = v.direction;
        descr_->kmDirection = v.direction;
    }
    if (v.startRead) {
        start_ = v.start;
        descr_->startPoint = v.start;
    }
    descr_->selectionMode = mode_;
    status_->SetStatusText(v.message, 0);
    ok_->Enable(v.ok);
    check_->Enable(v.ok);
    return v.ok;
}

std::wstring VMvStartRideDialog::GetStatusText() const { return status_->GetStatusText(0).ToStdWstring(); }

// Maps the given control to one of the three batched trees. Any other tree, or an absent route
// tree, finds nothing. FindNextLabel gets every label, including children not yet appended, and
// the index of the selected top-level way if there is one.
bool VMvStartRideDialog::FindInTree(wxTreeCtrl* tree, const std::wstring& text)
{
    VBatchedTree* ways = tree == mainTree_ ? mainTree_ : tree == stationTree_ ? stationTree_
                                           : tree == routeObjects_  ? routeObjects_
                                                                    : nullptr;
    if (!Filled(ways))
        return false;
    // Every way, the ones still to be appended too.
    const wxTreeItemId root = ways->GetRootItem();
    std::vector<std::wstring> labels;
    for (const wxString& label : ways->ChildLabels(root))
        labels.push_back(label.ToStdWstring());
    std::optional<size_t> selected;
    const wxTreeItemId current = ways->GetSelection();
    wxTreeItemIdValue cookie;
    size_t index = 0;
    for (wxTreeItemId item = ways->GetFirstChild(root, cookie); current.IsOk() && item.IsOk();
         item = ways->GetNextChild(root, cookie), ++index) {
        if (item == current) {
            selected = index;
            break;
        }
    }
    const std::optional<size_t> found = FindNextLabel(labels, selected, text);
    if (!found)
        return false;
    // The found child may still be waiting in a batch. RevealChild gives an invalid id if it
    // cannot be shown, and then nothing is selected.
    const wxTreeItemId item = ways->RevealChild(root, *found);
    if (!item.IsOk())
        return false;
    ways->SelectItem(item);
    ways->EnsureVisible(item);
    ways->SetFocus();
    // A successful search text is saved, so PrepareToShow repeats it next time.
    VSingleton<VMvConfig>::Instance().WaySelection = text;
    VSingleton<VMvConfig>::Publish();
    return true;
}

// Rebuilds the whole tree from descr_->route after every edit. Each section shows its way with its
// start and end point under it. Validate follows because the route changes the verdict.
void VMvStartRideDialog::UpdateRouteTree()
{
    if (!routeTree_)
        return;
    routeTree_->DeleteAllItems();
    const wxTreeItemId root = routeTree_->AddRoot(L"_");
    for (const VRouteItem& section : descr_->route) {
        const wxTreeItemId item = routeTree_->AppendItem(root, section.dirWay->GetShortText());
        routeTree_->AppendItem(item, section.startPoint->GetText(true));
        routeTree_->AppendItem(item, section.endPoint->GetText(false));
    }
    routeTree_->ExpandAll();
    Validate();
}

void VMvStartRideDialog::OnFind(wxCommandEvent&)
{
    // Indexed by the page number. With routes off, page 2 cannot exist, and a null routeObjects_
    // makes FindInTree return false.
    wxTreeCtrl* trees[] = {mainTree_, stationTree_, routeObjects_};
    const int page = wayPages_->GetSelection();
    if (page >= 0 && page < 3)
        FindInTree(trees[page], search_->GetValue().ToStdWstring());
}

// The network source restarts the clock from VTime() and ticks it each second. A file source sets
// the clock to the file's start time and stops ticking.
void VMvStartRideDialog::OnDataSourceChanged(wxCommandEvent&)
{
    descr_->dataSource = dataSource_->GetSelection();
    if (descr_->dataSource == kDataSourceNetwork) {
        clock_ = VTime();
        timer_.Start(1000);
    } else {
        clock_ = descr_->startTime;
        timer_.Stop();
    }
    Validate();
}

// The chosen folder is remembered even if the file then fails to read. Validate runs in every
// case, including cancel.
void VMvStartRideDialog::OnChooseInmFile(wxCommandEvent&)
{
    VMvConfig& config = VSingleton<VMvConfig>::Instance();
    std::wstring chosen;
    if (GetOperatorPrompter().ChooseOpenFile(L"Выберите файл INM", FolderOrData(config.INMFilePath.value), L"",
                                             L"*.INM", chosen)) {
        descr_->inm.fileName.SetPath(chosen);
        inmPath_->ChangeValue(chosen);
        config.INMFilePath = descr_->inm.fileName.GetFolder();
        VSingleton<VMvConfig>::Publish();
        if (descr_->ReadInmInfo()) {
            const VMvInmPart& inm = descr_->inm;
            fileBox_->SetText(0, Fixed(inm.firstCoord2, 0));
            fileBox_->SetText(1, Fixed(inm.lastCoord2, 0));
            // Length in km from the two coordinates: first 12000 and last 15500 give "3.500". The
            // step is shown in centimetres: 0.25 m per frame gives "25.00".
            fileBox_->SetText(2, Fixed((inm.lastCoord2 - inm.firstCoord2) / 1000.0, 3));
            fileBox_->SetText(3, Fixed(inm.metresPerFrame * 100.0, 2));
            fileBox_->SetText(4, std::to_wstring(inm.version));
            wchar_t date[64];
            const VTime& t = inm.fileTime;
            std::swprintf(date, 64, L"%02i.%02i.%04i %02i:%02i:%02i", t.day, t.month, t.year, t.hour, t.minute,
                          t.second);
            fileBox_->SetText(5, date);
            descr_->startTime = inm.fileTime;
            clock_ = inm.fileTime;
            if (coordinate_->GetValue()) {
                // The start point comes from the file's first coordinate. For 12345.6 m, km is 12
                // and m is "346". trunc rounds toward zero, so -1500 gives km -1 and m "-500". The
                // direction is decreasing when the first coordinate exceeds the last.
                const double startM = inm.firstCoord2;
                const double km = std::trunc(startM / 1000.0);
                startBox_->SetText(0, std::to_wstring(static_cast<long long>(km)));
                startBox_->SetText(1, Fixed(startM - km * 1000.0, 0));
                kmDirection_->SetSelection(inm.firstCoord2 > inm.lastCoord2 ? 1 : 0);
            }
        } else {
            // An unreadable file clears the INM part, the shown fields and, if the coordinate box
            // is checked, the start point. The start time becomes now.
            descr_->inm = VMvInmPart();
            fileBox_->Clear();
            if (coordinate_->GetValue())
                startBox_->Clear();
            descr_->startTime = VTime(static_cast<time64_t>(std::time(nullptr)));
        }
    }
    Validate();
}

// Only text that parses as a number changes the replay start; anything else keeps the last value.
// No Validate follows.
void VMvStartRideDialog::OnReplayStartChanged(wxCommandEvent&)
{
    double value = 0;
    if (fileBox_->GetRow(0)->GetTextCtrl()->GetValue().ToCDouble(&value))
        descr_->inm.firstCoord2 = value;
}

void VMvStartRideDialog::OnReplayEndChanged(wxCommandEvent&)
{
    double value = 0;
    if (fileBox_->GetRow(1)->GetTextCtrl()->GetValue().ToCDouble(&value))
        descr_->inm.lastCoord2 = value;
}

void VMvStartRideDialog::OnControlChanged(wxCommandEvent&) { Validate(); }

// Works for both way trees through the event's object. A row without way data is logged and
// ignored. Otherwise the section becomes the whole selected way.
void VMvStartRideDialog::OnWaySelected(wxTreeEvent& event)
{
    auto* tree = dynamic_cast<wxTreeCtrl*>(event.GetEventObject());
    const wxTreeItemId item = event.GetItem();
    auto* data = tree && item.IsOk() ? dynamic_cast<TreeDirWayData*>(tree->GetItemData(item)) : nullptr;
    if (!data) {
        Log(VLOG_ERROR, L"No in-tree data!");
        return;
    }
    section_ = MakeWholeWaySection(data->way);
    Validate();
}

// Group rows such as "Стрелки" or a station name carry no data and do nothing.
void VMvStartRideDialog::OnRouteItemActivated(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    auto* common = item.IsOk() ? dynamic_cast<TreeCommonData*>(routeObjects_->GetItemData(item)) : nullptr;
    if (!common)
        return;
    VRouteEditor editor(descr_->route);
    std::wstring answer;
    if (auto* points = dynamic_cast<TreePointsData*>(common)) {
        VWayPoint point = *points->point;
        // Kind 6 points go through editUserPoint first; a cancel adds nothing. The edit works on a
        // copy, and only its coordinate is written back into the tree's point.
        if (point.kind == 6) {
            if (!editUserPoint || !editUserPoint(*points->way, point))
                return;
            // The way's user point shows the last place confirmed.
            points->point->coord = point.coord;
        }
        answer = editor.AddPoint(points->way, point);
    } else if (auto* way = dynamic_cast<TreeDirWayData*>(common)) {
        answer = editor.AddWay(way->way);
    }
    // A non-empty answer from the editor is shown, and the route tree is not rebuilt.
    if (!answer.empty()) {
        GetOperatorPrompter().ShowDefaultMessage(answer);
        return;
    }
    UpdateRouteTree();
}

// Each route edit is followed by a rebuild of the route tree and a new check.
void VMvStartRideDialog::OnRemoveFirstSection(wxCommandEvent&)
{
    VRouteEditor(descr_->route).RemoveFirst();
    UpdateRouteTree();
}

void VMvStartRideDialog::OnRemoveLastSection(wxCommandEvent&)
{
    VRouteEditor(descr_->route).RemoveLast();
    UpdateRouteTree();
}

void VMvStartRideDialog::OnReverseLastSection(wxCommandEvent&)
{
    VRouteEditor(descr_->route).ReverseLast();
    UpdateRouteTree();
}

void VMvStartRideDialog::OnLoadRoute(wxCommandEvent&)
{
    VMaintenancePrompter& prompter = GetOperatorPrompter();
    // Confirmation is asked only when there is a route to lose. Declining, or cancelling the file
    // choice, leaves everything as it was.
    if (!descr_->route.empty() && !prompter.AskYesNo(L"", L"Набранный маршрут будет утерян", false))
        return;
    VMvConfig& config = VSingleton<VMvConfig>::Instance();
    std::wstring chosen;
    if (!prompter.ChooseOpenFile(L"Выберите файл MCH", FolderOrData(config.MCHFilePath.value), L"", L"*.MCH",
                                 chosen))
        return;
    // Read whole into a new route: the operator's stays unless the file reads.
    VRouteFileRead read = VRouteFile::Load(chosen, *objects_);
    if (!read.ok) {
        prompter.ShowDefaultMessage(read.message);
        return;
    }
    descr_->route = std::move(read.route);
    VFileName file;
    file.SetPath(chosen);
    config.MCHFilePath = file.GetFolder();
    VSingleton<VMvConfig>::Publish();
    UpdateRouteTree();
    // A message left after a successful read is still shown, after the new route is displayed.
    if (!read.message.empty())
        prompter.ShowDefaultMessage(read.message);
}

void VMvStartRideDialog::OnSaveRoute(wxCommandEvent&)
{
    VMaintenancePrompter& prompter = GetOperatorPrompter();
    std::wstring chosen;
    if (!prompter.ChooseSaveFile(L"Укажите имя файла MCH",
                                 FolderOrData(VSingleton<VMvConfig>::Instance().MCHFilePath.value), L"", L"*.MCH",
                                 chosen))
        return;
    VFileName file;
    file.SetPath(chosen);
    // The extension test ignores case: "route" becomes "route.MCH", while "a.Mch" is kept as it
    // is.
    if (file.GetPath().size() < 4 || FoldLetterCase(chosen.substr(chosen.size() - 4)) != L".mch")
        chosen += L".MCH";
    std::wstring error;
    if (!VRouteFile::Save(chosen, descr_->route, error))
        prompter.ShowDefaultMessage(error);
}

// The page's tree is filled on first view. Page 0 selects main ways, page 2 (with routes) selects
// the route, and any other page selects station ways. Skip lets the notebook finish its own
// handling.
void VMvStartRideDialog::OnPageChanged(wxBookCtrlEvent& event)
{
    const int page = wayPages_->GetSelection();
    Filled(page == 1 ? stationTree_ : page == 2 ? routeObjects_ : mainTree_);
    mode_ = page == 0 ? kSelectionMainWay : page == 2 && withRoutes_ ? kSelectionRoute : kSelectionStationWay;
    Validate();
    event.Skip();
}

// Each tick advances the clock by one second. A clock whose time_t is negative is left unchanged.
void VMvStartRideDialog::OnClockTimer(wxTimerEvent&)
{
    const time64_t seconds = clock_.ToTimeT();
    if (seconds >= 0)
        clock_ = VTime(seconds + 1);
}

// Without a connection the throw is reported by Guard. No chosen reports, or no chosen folder,
// ends the check quietly.
void VMvStartRideDialog::OnCheckAprinfo(wxCommandEvent&)
{
    if (!database_ || !database_->IsConnected())
        throw std::runtime_error(WStringToString(L"Отсутствует соединение с базой данных ") + __FILE__ + ":" +
                                 std::to_string(__LINE__));
    std::vector<std::shared_ptr<VXMLReportBuilder>> builders;
    if (chooseReports)
        builders = chooseReports();
    if (builders.empty())
        return;
    const std::wstring folder = ChooseSaveFolder(this);
    if (folder.empty())
        return;
    VAprinfoCheckRequest request;
    request.mode = mode_;
    request.currentSection = &section_;
    request.list = objects_;
    request.outFolder = folder;
    request.openCommand = VSingleton<VBuildReportOptions>::CheckInitialized().GetOpenCommand();
    // The check reaches the screen only through these callbacks: preview, progress, error
    // messages, failure reports over this dialog, and opening a finished document.
    VAprinfoCheckSeams seams;
    seams.makePreview = [this] { return std::make_shared<VPreviewDialog>(this); };
    seams.makeProgress = [] { return GetOperatorPrompter().CreateProgress(1, L"Формирование отчета", true); };
    seams.showMessage = [](const std::wstring& text) {
        GetOperatorPrompter().ShowMessage(L"Ошибка", text, VPromptIcon::Error);
    };
    seams.reportFailure = [this](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const VException& e) {
            ReportException(e, this);
        } catch (const std::exception& e) {
            ReportStdException(e, this);
        }
    };
    // The open command is captured by value, so the callback does not depend on request.
    seams.openDocument = [command = request.openCommand](const std::wstring& path) { RunOpenCommand(command, path); };
    RunAprinfoCheck(builders, database_, request, seams);
}

void VMvStartRideDialog::OnOk(wxCommandEvent&)
{
    // The input may have changed under the dialog (a file deleted): checked
    // again now, and the dialog stays open with the problem shown.
    if (Validate())
        EndModal(wxID_OK);
}
