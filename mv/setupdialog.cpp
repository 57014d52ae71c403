/*
 * Builds the settings dialog from the process-wide configuration and writes the values back only
 * when the dialog ends with OK. Load and GetSettings mirror each other, mapping every field of
 * VSetupSettings to a control and back. A new setting therefore needs a control, a line in each of
 * the two, and a place in a sizer. Every address edit calls Check, which runs FindSetupProblem on
 * the current values, shows the problem text and enables OK only when that text is empty. The two
 * mode boxes exclude each other through their handlers.
 */
#include "mv/setupdialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "baselib/singleton.h"
#include "calclib/acquisition/mvconfig.h"
#include "uilib/screenbox.h"

namespace {

// The width given to each address row of the two address boxes.
constexpr int kAddressWidth = 120;

// Boxes are children of the group's static box; the defaults give a fixed height with a border of
// 2, and the binding group passes 1 and 1 to share the height.
wxCheckBox* AddCheck(wxStaticBoxSizer* group, int id, const wchar_t* label, int proportion = 0, int border = 2)
{
    auto* box = new wxCheckBox(group->GetStaticBox(), id, label);
    group->Add(box, proportion, wxEXPAND | wxALL, border);
    return box;
}

// One column with one item per line in the given order; an item's position is the stored value, so
// "пикет" is 3.
wxRadioBox* MakeRadio(wxWindow* parent, const wchar_t* title, std::initializer_list<const wchar_t*> items)
{
    wxArrayString choices;
    for (const wchar_t* item : items)
        choices.Add(item);
    return new wxRadioBox(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, choices, 1, wxRA_SPECIFY_COLS);
}

// A stored index the box cannot show (a hand-edited file) shows the first
// choice; the toolkit refuses any other.
void Select(wxRadioBox* box, int index)
{
    // The test for zero or more comes before the unsigned cast, so a negative index cannot wrap to
    // a huge value. Both -1 and 5 in a five-item box show choice 0.
    box->SetSelection(index >= 0 && static_cast<unsigned>(index) < box->GetCount() ? index : 0);
}

}  // namespace

VMvSetupDialog::VMvSetupDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, L"Настройки программы", wxDefaultPosition, wxSize(600, 1000),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* display = new wxStaticBoxSizer(wxVERTICAL, this, L" Настройки интерфейса ");
    expandedMode_ = AddCheck(display, ID_EXPANDED_MODE, L"Расширенный режим (требует перезапуска программы)");
    compactMode_ = AddCheck(display, ID_COMPACT_MODE, L"Компактный режим (требует перезапуска программы)");
    main->Add(display, 0, wxEXPAND | wxALL, 5);

    auto* general = new wxStaticBoxSizer(wxVERTICAL, this, L" Основные настройки ");
    buildRoutes_ = AddCheck(general, wxID_ANY, L"Построение маршрутов");
    immediateChroute_ = AddCheck(general, ID_IMMEDIATE_CHROUTE,
                                 L"Съезд без кнопки (только для съезда по заранее подготовленному маршруту)");
    indicateOptSwitches_ = AddCheck(general, wxID_ANY, L"Индицировать стрелки по опт.датчикам");
    commitStopRide_ = AddCheck(general, wxID_ANY, L"Подтверждать остановку поездки");
    logSyncMessages_ = AddCheck(general, wxID_ANY, L"Записывать в журнал предупреждения синхронизации измерений");
    expressBell_ = AddCheck(general, ID_EXPRESS_BELL, L"Звуковой сигнал в экспресс-оценке");
    restrictionBell_ = AddCheck(general, ID_RESTRICTION_BELL, L"Звуковой сигнал при ограничении скорости");
    errorMsgbox_ = AddCheck(general, ID_ERROR_MSGBOX,
                            L"Показывать сообщение об ошибках паспорта (только для ручного старта поездки)");
    controlMessages_ = AddCheck(general, ID_CONTROL_MESSAGES, L"Ливетра: Приём управляющих сообщений");
    autoStartConfirmCoord_ =
        AddCheck(general, ID_AUTOSTART_CONFIRM_COORD, L"Ливетра: подтверждение координаты точки старта/съезда");
    main->Add(general, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* binding = new wxStaticBoxSizer(wxVERTICAL, this, L" Кнопка привязки координат ");
    // Five labels for the five check boxes; their order must match the starts array in Load and
    // the indices in GetSettings.
    const wchar_t* const places[] = {L"км столб", L"станция", L"стрелка", L"пикет", L"мост"};
    for (std::size_t i = 0; i < startButtons_.size(); ++i)
        startButtons_[i] = AddCheck(binding, wxID_ANY, places[i], 1, 1);
    buttons->Add(binding, 1, wxEXPAND | wxALL, 5);
    chrouteButton_ =
        MakeRadio(this, L" Кнопка точки съезда ", {L"км столб", L"станция", L"стрелка", L"пикет", L"мост"});
    buttons->Add(chrouteButton_, 1, wxEXPAND | wxALL, 5);
    indicateOvrs_ = MakeRadio(this, L" Индикация отступлений ",
                              {L"4-я степень и ограничения скорости", L"3-я близкая к 4-й и выше, зазоры",
                               L"3-я и выше", L"2-я близкая к 3-й и выше", L"2-я степень и выше"});
    buttons->Add(indicateOvrs_, 1, wxEXPAND | wxALL, 5);
    main->Add(buttons, 0, wxEXPAND);

    auto* network = new wxBoxSizer(wxHORIZONTAL);
    sensor_ = new VScreenBox(this, L" IP-адрес источника (ПЭВМ-1) ", 1);
    sensor_->AddRow(L"", kAddressWidth, ID_SENSOR, false);
    sensor_->ApplySizer();
    network->Add(sensor_, 1, wxEXPAND | wxALL, 5);
    receivers_ = new VScreenBox(this, L" IP-адреса приёмников ", 3);
    // Six receiver rows in three columns with consecutive ids from ID_RECEIVER1, which the single
    // range Bind for text events relies on.
    for (int i = 0; i < 6; ++i)
        receivers_->AddRow(L"", kAddressWidth, ID_RECEIVER1 + i, false);
    receivers_->ApplySizer();
    network->Add(receivers_, 1, wxEXPAND | wxALL, 5);
    packetFormat_ =
        MakeRadio(this, L" Формат пакета данных ", {L"Стандартный пакет (149 байт)", L"Расширенный пакет (157 байт)"});
    network->Add(packetFormat_, 1, wxEXPAND | wxALL, 5);
    main->Add(network, 0, wxEXPAND);

    // Empty while there is no problem; its label is what GetProblemText returns.
    problem_ = new wxStaticText(this, wxID_ANY, L"");
    problem_->SetForegroundColour(wxColour(192, 0, 0));
    main->Add(problem_, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    ok_ = new wxButton(this, wxID_OK, L"OK");
    row->Add(ok_, 0, wxALL, 5);
    row->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, 5);
    main->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // Load fills the controls before any handler is bound and raises no text event, so the Check
    // call at the end sets the first problem text and OK's state.
    Load(ReadSetupSettings(VSingleton<VMvConfig>::Instance()));

    Bind(wxEVT_CHECKBOX, &VMvSetupDialog::OnExpandedMode, this, ID_EXPANDED_MODE);
    Bind(wxEVT_CHECKBOX, &VMvSetupDialog::OnCompactMode, this, ID_COMPACT_MODE);
    // One binding covers ID_SENSOR through ID_RECEIVER1 + 5, which are the source row and the six
    // receivers, because their ids run without a gap.
    Bind(wxEVT_TEXT, &VMvSetupDialog::OnAddressChanged, this, ID_SENSOR, ID_RECEIVER1 + 5);
    Bind(wxEVT_BUTTON, &VMvSetupDialog::OnOk, this, wxID_OK);

    SetSizerAndFit(main);
    main->SetMinSize(wxSize(800, 600));
    Centre();
    // Runs after the layout is set, so a problem in the stored addresses shows at once and OK
    // starts disabled.
    Check();
}

void VMvSetupDialog::Load(const VSetupSettings& s)
{
    expandedMode_->SetValue(s.expandedMode);
    compactMode_->SetValue(s.compactMode);
    buildRoutes_->SetValue(s.buildRoutes);
    immediateChroute_->SetValue(s.immediateChroute);
    indicateOptSwitches_->SetValue(s.indicateOptSwitches);
    commitStopRide_->SetValue(s.commitStopRide);
    logSyncMessages_->SetValue(s.logSyncMessages);
    expressBell_->SetValue(s.expressBell);
    restrictionBell_->SetValue(s.restrictionBell);
    errorMsgbox_->SetValue(s.errorMsgbox);
    controlMessages_->SetValue(s.controlMessages);
    autoStartConfirmCoord_->SetValue(s.autoStartConfirmCoord);
    const bool starts[] = {s.startKms, s.startStation, s.startSwitch, s.startPicket, s.startBridge};
    for (std::size_t i = 0; i < startButtons_.size(); ++i)
        startButtons_[i]->SetValue(starts[i]);
    Select(chrouteButton_, s.chrouteButton);
    Select(indicateOvrs_, s.indicateOvrs);
    Select(packetFormat_, s.packetFormat);
    sensor_->SetText(0, s.sensor);
    // Each stored receiver goes to the row with the same index in the receivers box.
    for (std::size_t i = 0; i < s.receivers.size(); ++i)
        receivers_->SetText(i, s.receivers[i]);
}

VSetupSettings VMvSetupDialog::GetSettings() const
{
    VSetupSettings s;
    s.expandedMode = expandedMode_->GetValue();
    s.compactMode = compactMode_->GetValue();
    s.buildRoutes = buildRoutes_->GetValue();
    s.immediateChroute = immediateChroute_->GetValue();
    s.indicateOptSwitches = indicateOptSwitches_->GetValue();
    s.commitStopRide = commitStopRide_->GetValue();
    s.logSyncMessages = logSyncMessages_->GetValue();
    s.expressBell = expressBell_->GetValue();
    s.restrictionBell = restrictionBell_->GetValue();
    s.errorMsgbox = errorMsgbox_->GetValue();
    s.controlMessages = controlMessages_->GetValue();
    s.autoStartConfirmCoord = autoStartConfirmCoord_->GetValue();
    s.startKms = startButtons_[0]->GetValue();
    s.startStation = startButtons_[1]->GetValue();
    s.startSwitch = startButtons_[2]->GetValue();
    s.startPicket = startButtons_[3]->GetValue();
    s.startBridge = startButtons_[4]->GetValue();
    // The three radio values are stored as selection indices, in the order the items were given to
    // MakeRadio.
    s.chrouteButton = chrouteButton_->GetSelection();
    s.indicateOvrs = indicateOvrs_->GetSelection();
    s.packetFormat = packetFormat_->GetSelection();
    s.sensor = sensor_->GetText(0);
    for (std::size_t i = 0; i < s.receivers.size(); ++i)
        s.receivers[i] = receivers_->GetText(i);
    return s;
}

std::wstring VMvSetupDialog::GetProblemText() const { return problem_->GetLabel().ToStdWstring(); }

int VMvSetupDialog::ShowModal()
{
    Centre();
    // The values are read after the modal loop ends; OnOk has already refused to close while a
    // problem remained.
    const int result = wxDialog::ShowModal();
    if (result == wxID_OK)
        StoreSetupSettings(GetSettings(), VSingleton<VMvConfig>::Instance());
    return result;
}

void VMvSetupDialog::OnExpandedMode(wxCommandEvent& event)
{
    // Only checking one box unchecks the other, so clicking can leave both off but never both on.
    if (expandedMode_->GetValue())
        compactMode_->SetValue(false);
}

void VMvSetupDialog::OnCompactMode(wxCommandEvent& event)
{
    if (compactMode_->GetValue())
        expandedMode_->SetValue(false);
}

void VMvSetupDialog::OnAddressChanged(wxCommandEvent& event) { Check(); }

void VMvSetupDialog::OnOk(wxCommandEvent& event)
{
    // Enter in a text field reaches OK as well: the settings leave only
    // whole.
    if (FindSetupProblem(GetSettings()).empty())
        event.Skip();
}

void VMvSetupDialog::Check()
{
    const std::wstring problem = FindSetupProblem(GetSettings());
    // The label and Layout change only when the text differs, since a new label can change the
    // dialog's size; an unchanged problem costs nothing.
    if (GetProblemText() != problem) {
        problem_->SetLabel(problem);
        Layout();
    }
    // OK's state is set on every call, including when the problem text did not change.
    ok_->Enable(problem.empty());
}
