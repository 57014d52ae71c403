// The graph setup dialog over a new description and over description files
// in a temporary folder: the pages the tree's selection brings up and what
// their controls show, the writes of the controls with their notifications
// (as the toolkit sends them), the item renames, the colour rows, the tab
// kept across items, and "ОК" and "Отмена" in a modal run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "baselib/encoding.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/tempdir.h"
#include "dblib/testing/scriptedprompter.h"
#include "grlib/graphparametercatalogue.h"
#include "uilib/graphicstree.h"
#include "uilib/graphsetupdialog.h"
#include "uilib/testing/wxtestenv.h"

namespace graphsetupdialog_window_test {

namespace {

using testing_support::ReadBytes;
using testing_support::ScriptedPrompter;
using testing_support::TempDir;
using testing_support::WriteBytes;
using D = VGraphSetupDialog;

// A description of two areas, the second with two graphs.
VGraphDescription TwoAreas()
{
    // Builds "ШК" and "Уровень" with half the page each; only the second area gets graphs, so
    // graph indices in the tests are always under area 1.
    VGraphDescription description;
    description.name = L"Геометрия";
    description.group = L"Путь";
    for (const wchar_t* name : {L"ШК", L"Уровень"}) {
        VGraphAreaDescription area(name);
        area.relSize = 50;
        // The emptiness check runs before the push, so the first area gets relPos 0 and the second
        // 50; together they fill 0..100.
        area.relPos = description.areas.empty() ? 0 : 50;
        description.areas.push_back(area);
    }
    // Adds "Левый" and "Правый" as graphs 0 and 1 of area 1.
    for (const wchar_t* name : {L"Левый", L"Правый"}) {
        VStaticGraphDescription graph(name);
        description.areas[1].axes.graphs.push_back(graph);
    }
    return description;
}

// A dialog with the scripted operator, destroyed with the fixture.
struct Opened {
    // Members initialise in declaration order, so dir must come before path, and prompter before
    // the scope that takes it.
    TempDir dir;
    std::wstring path = dir.wfile(L"g.xml");
    ScriptedPrompter prompter;
    // The scope is a member, so it outlives the destructor body: the scripted operator is still
    // installed while the dialog is destroyed.
    ScriptedPrompter::Scope scope{prompter};
    D* dialog = nullptr;

    // A new description.
    Opened() { dialog = new D(nullptr, dir.wpath(), L"", L"main"); }
    // One read from a file holding the description.
    explicit Opened(const VGraphDescription& description)
    {
        // The file must exist before the constructor, which reads the description from path; a
        // failed write is recorded but construction goes on.
        EXPECT_TRUE(WriteGraphDescription(description, path));
        dialog = new D(nullptr, dir.wpath(), path, L"ignored");
    }
    // Runs before any member is destroyed, so the temporary folder and the prompter's scope are
    // still alive when the dialog goes.
    ~Opened() { dialog->Destroy(); }

    template <class T>
    T* Get(int id) const
    {
        // Null when no child has this id or it is of another type; the expectation then reports
        // the id.
        T* control = dynamic_cast<T*>(dialog->FindWindow(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    wxString Text(int id) const { return Get<wxTextCtrl>(id)->GetValue(); }
    // Types the text, as the toolkit notifies a change.
    void Type(int id, const wxString& text) const { Get<wxTextCtrl>(id)->SetValue(text); }
    // wxSpinCtrl::SetValue sends no event, so the text notification is sent by hand for the
    // dialog's handler to see the new value.
    void Spin(int id, int value) const
    {
        Get<wxSpinCtrl>(id)->SetValue(value);
        Send(wxEVT_TEXT, id, Get<wxSpinCtrl>(id));
    }
    // Dispatches on the control's real type; anything that is neither a checkbox nor a radio
    // button gets a plain button event.
    void Click(int id, bool value = true) const
    {
        wxWindow* control = dialog->FindWindow(id);
        ASSERT_NE(control, nullptr) << id;
        // wxCheckBox::SetValue sends no event; the event's int carries the same state, for a
        // handler that reads it from the event.
        if (auto* check = dynamic_cast<wxCheckBox*>(control)) {
            check->SetValue(value);
            Send(wxEVT_CHECKBOX, id, control, value);
        } else if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
            radio->SetValue(true);
            Send(wxEVT_RADIOBUTTON, id, control, true);
        } else {
            Send(wxEVT_BUTTON, id, control);
        }
    }
    // SetStringSelection sends no event, so a combobox selection event carrying the item's text is
    // built and processed.
    void Choose(int id, const wxString& item) const
    {
        auto* combo = Get<wxComboBox>(id);
        combo->SetStringSelection(item);
        wxCommandEvent event(wxEVT_COMBOBOX, id);
        event.SetEventObject(combo);
        event.SetString(item);
        combo->GetEventHandler()->ProcessEvent(event);
    }
    // ProcessEvent runs the handlers synchronously, so the model is already updated when this
    // returns and the checks can follow at once.
    static void Send(wxEventType type, int id, wxWindow* control, bool checked = false)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(control);
        event.SetInt(checked ? 1 : 0);
        control->GetEventHandler()->ProcessEvent(event);
    }
    // The tests expect the notebook's pages to follow these selections without any further call.
    void SelectArea(int area) const { dialog->GetTree()->SelectItem(dialog->GetTree()->GetAreaItem(area)); }
    void SelectGraph(int area, int graph) const
    {
        dialog->GetTree()->SelectItem(dialog->GetTree()->GetGraphItem(area, graph));
    }
    void SelectRoot() const { dialog->GetTree()->SelectItem(dialog->GetTree()->GetRootItem()); }

    // The tabs' captions and which panel stands behind each.
    std::vector<std::wstring> Tabs() const
    {
        // Each entry is "caption/panel", e.g. "Основные настройки/0" when the first tab holds
        // panel 0.
        std::vector<std::wstring> tabs;
        wxAuiNotebook* book = dialog->GetNotebook();
        for (std::size_t i = 0; i < book->GetPageCount(); ++i) {
            // Stays -1 when a page is none of panels 0..5; the inner loop compares by pointer.
            int panel = -1;
            for (int p = 0; p < 6; ++p)
                if (dialog->GetPanel(p) == book->GetPage(i))
                    panel = p;
            tabs.push_back(book->GetPageText(i).ToStdWstring() + L"/" + std::to_wstring(panel));
        }
        return tabs;
    }
    // at() makes a wrong index throw instead of reading past the end.
    const VGraphAreaDescription& Area(int n) const { return dialog->GetDescription().areas.at(n); }
    const VStaticGraphDescription& Graph(int area, int n) const { return Area(area).axes.graphs.at(n); }
};

// Before Show the dialog has no tabs and the root has no children; the first Show brings up panels
// 0 and 3.
TEST(GraphSetupDialog, NewDescriptionAndItsFirstShow)
{
    Opened opened;
    D& dialog = *opened.dialog;
    EXPECT_EQ(dialog.GetTitle(), L"Свойства графика");
    EXPECT_EQ(opened.Get<wxButton>(wxID_OK)->GetLabel(), L"\u041e\u041a");
    EXPECT_EQ(opened.Get<wxButton>(wxID_CANCEL)->GetLabel(), L"Отмена");
    EXPECT_EQ(dialog.GetTree()->GetItemText(dialog.GetTree()->GetRootItem()), L"График");
    EXPECT_EQ(dialog.GetTree()->GetChildrenCount(dialog.GetTree()->GetRootItem()), 0u);
    // The filter comes from the constructor's last argument, "main".
    EXPECT_EQ(dialog.GetDescription().filter, L"main");
    EXPECT_TRUE(opened.Tabs().empty());
    // The catalogue's first name is chosen, the kind list has none.
    ASSERT_GT(GetGraphParameterCatalogue().size(), 0u);
    // The catalogue box shows the second element of the first pair, while the kind list has
    // entries but no selection.
    EXPECT_EQ(opened.Get<wxComboBox>(D::ID_CATALOGUE_ENTRY)->GetValue(), GetGraphParameterCatalogue()[0].second);
    EXPECT_EQ(opened.Get<wxComboBox>(D::ID_GRAPH_TYPE)->GetCount(), 23u);
    EXPECT_EQ(opened.Get<wxComboBox>(D::ID_GRAPH_TYPE)->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(opened.prompter.messages.empty());

    // Showing with the root selected fills the description page: default name "График", margins
    // 15, 10, 0, 0 and the default choices.
    dialog.Show();
    EXPECT_EQ(opened.Tabs(), (std::vector<std::wstring>{L"Основные настройки/0", L"Дополнительные настройки/3"}));
    EXPECT_EQ(opened.Text(D::ID_NAME), L"График");
    EXPECT_EQ(opened.Text(D::ID_GROUP), L"");
    // The loop assumes the four margin ids are consecutive from ID_LEFT_MARGIN, in the order of
    // this array.
    const int margins[] = {15, 10, 0, 0};
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(opened.Get<wxSpinCtrl>(D::ID_LEFT_MARGIN + side)->GetValue(), margins[side]) << side;
    EXPECT_EQ(opened.Get<wxComboBox>(D::ID_APRINFO_SOURCE)->GetValue(), L"База данных");
    EXPECT_EQ(opened.Text(D::ID_SCALE_X), L"100");
    EXPECT_EQ(opened.Get<wxComboBox>(D::ID_TRACK_BOUNDS)->GetValue(), L"По измерениям");
    EXPECT_EQ(opened.Get<wxComboBox>(D::ID_DATE_MODE)->GetValue(), L"Дата поездки");
    EXPECT_TRUE(dialog.GetPanel(0)->IsShown());
    EXPECT_FALSE(dialog.GetPanel(1)->IsShown());
    EXPECT_FALSE(dialog.GetPanel(2)->IsShown());
    dialog.Hide();
}

// A description the reader only partly accepts: the dialog still opens, with the name it did read.
TEST(GraphSetupDialog, ReaderErrorShownOnceAndTheDialogOpens)
{
    TempDir dir;
    const std::wstring path = dir.wfile(L"bad.xml");
    // The area's show_frame value is what the reader is expected to reject here.
    WriteBytes(WStringToUtf8(path), "<graphics name=\"Частично\"><area name=\"A\" show_frame=\"2\"/></graphics>");
    ScriptedPrompter prompter;
    ScriptedPrompter::Scope scope(prompter);
    D* dialog = new D(nullptr, dir.wpath(), path, L"main");
    // The one error message comes during construction, before any Show.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].caption, L"Ошибка");
    dialog->Show();
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dialog->FindWindow(D::ID_NAME))->GetValue(), L"Частично");
    // Showing does not read the file again, so no second message appears.
    EXPECT_EQ(prompter.messages.size(), 1u);
    dialog->Hide();
    dialog->Destroy();
}

// Every control on the description page writes its own field of the model, and the name also
// renames the tree's root.
TEST(GraphSetupDialog, DescriptionPageWritesAndRenamesTheRoot)
{
    Opened opened(TwoAreas());
    D& dialog = *opened.dialog;
    // A mutable reference to the model, so the checks below see each write as it happens.
    VGraphDescription& d = dialog.GetModel().GetDescription();
    d.leftMargin = 15.7;
    dialog.Show();
    // Filling the spins writes nothing: the fraction stays.
    EXPECT_EQ(opened.Get<wxSpinCtrl>(D::ID_LEFT_MARGIN)->GetValue(), 15);
    // The spin shows 15, but the model keeps 15.7, since filling the page writes nothing back.
    EXPECT_DOUBLE_EQ(d.leftMargin, 15.7);
    // After the notification the spin's integer goes into the model: 7 becomes 7.0.
    opened.Spin(D::ID_BOTTOM_MARGIN, 7);
    EXPECT_DOUBLE_EQ(d.bottomMargin, 7.0);
    opened.Type(D::ID_NAME, L"Новое");
    EXPECT_EQ(d.name, L"Новое");
    EXPECT_EQ(dialog.GetTree()->GetItemText(dialog.GetTree()->GetRootItem()), L"Новое");
    opened.Type(D::ID_GROUP, L"Г");
    opened.Type(D::ID_SCALE_X, L"50");
    EXPECT_EQ(d.group, L"Г");
    EXPECT_EQ(d.scaleX, L"50");
    // Each choice is stored as its index in its list: "Файл" gives 1, "По выбранному участку"
    // gives 1, "Текущая" gives 0.
    opened.Choose(D::ID_APRINFO_SOURCE, L"Файл");
    opened.Choose(D::ID_TRACK_BOUNDS, L"По выбранному участку");
    opened.Choose(D::ID_DATE_MODE, L"Текущая");
    EXPECT_EQ(d.aprinfoSource, 1);
    EXPECT_EQ(d.abscoordMargins, 1);
    EXPECT_EQ(d.actualDate, 0);
    // Typing into the editable source box writes nothing.
    opened.Get<wxComboBox>(D::ID_APRINFO_SOURCE)->SetValue(L"База данных");
    // SetValue on a combobox sends a text event, not a selection event, so the source stays at 1.
    EXPECT_EQ(d.aprinfoSource, 1);
    dialog.Hide();
}

// The area page with "auto" limits and the "Предельные значения" method, then its writes, its
// rename, and which page a re-show brings up.
TEST(GraphSetupDialog, AreaPageShowsWritesAndRenamesItsOwnItem)
{
    VGraphDescription description = TwoAreas();
    // The axes carry a name of their own that differs from the area's; showing the page must
    // overwrite it.
    description.areas[1].axes.name = L"другое";
    description.areas[1].axes.minY = L"auto";
    description.areas[1].axes.maxY = L"5";
    description.areas[1].axes.scaleMethod = L"Предельные значения";
    description.areas[1].showFrame = true;
    Opened opened(description);
    D& dialog = *opened.dialog;
    dialog.Show();
    opened.SelectArea(1);
    EXPECT_EQ(opened.Tabs(), (std::vector<std::wstring>{L"Основные настройки/1", L"Дополнительные настройки/4"}));
    // Selecting area 1 swaps in panels 1 and 4.
    EXPECT_EQ(opened.Text(D::ID_AREA_NAME), L"Уровень");
    // Showing the page wrote the name into the axes.
    EXPECT_EQ(opened.Area(1).axes.name, L"Уровень");
    // relPos 50 of the second area from TwoAreas.
    EXPECT_EQ(opened.Get<wxSpinCtrl>(D::ID_REL_POS)->GetValue(), 50);
    EXPECT_TRUE(opened.Get<wxCheckBox>(D::ID_MIN_AUTO)->GetValue());
    EXPECT_FALSE(opened.Get<wxTextCtrl>(D::ID_MIN)->IsEnabled());
    EXPECT_EQ(opened.Text(D::ID_MIN), L"");
    EXPECT_EQ(opened.Text(D::ID_MAX), L"5");
    EXPECT_TRUE(opened.Get<wxTextCtrl>(D::ID_MAX)->IsEnabled());
    EXPECT_FALSE(opened.Get<wxTextCtrl>(D::ID_SCALE)->IsEnabled());
    EXPECT_TRUE(opened.Get<wxCheckBox>(D::ID_SHOW_FRAME)->GetValue());
    EXPECT_EQ(opened.Area(1).axes.minY, L"auto");

    // "auto" survives switching the mode away and back.
    opened.Click(D::ID_SCALE_MODE);
    // The scale mode writes "Масштаб" and swaps which fields are enabled: the maximum goes off,
    // the scale comes on.
    EXPECT_EQ(opened.Area(1).axes.scaleMethod, L"Масштаб");
    EXPECT_FALSE(opened.Get<wxTextCtrl>(D::ID_MAX)->IsEnabled());
    EXPECT_TRUE(opened.Get<wxTextCtrl>(D::ID_SCALE)->IsEnabled());
    // Back in the limits mode the minimum stays disabled, because minY is still "auto".
    opened.Click(D::ID_LIMITS_MODE);
    EXPECT_FALSE(opened.Get<wxTextCtrl>(D::ID_MIN)->IsEnabled());
    EXPECT_EQ(opened.Area(1).axes.minY, L"auto");
    // Unchecking "auto" enables the field, and only then does typing into it write minY.
    opened.Click(D::ID_MIN_AUTO, false);
    EXPECT_TRUE(opened.Get<wxTextCtrl>(D::ID_MIN)->IsEnabled());
    opened.Type(D::ID_MIN, L"-3");
    EXPECT_EQ(opened.Area(1).axes.minY, L"-3");

    // Spin, locator and frame each write their own field of area 1 only.
    opened.Spin(D::ID_REL_SIZE, 30);
    opened.Click(D::ID_SHOW_LOCATOR);
    opened.Click(D::ID_SHOW_FRAME, false);
    EXPECT_EQ(opened.Area(1).relSize, 30);
    EXPECT_TRUE(opened.Area(1).axes.showLocator);
    EXPECT_FALSE(opened.Area(1).showFrame);
    // A rename writes the area name, the axes name and the area's tree item, and leaves area 0's
    // item alone.
    opened.Type(D::ID_AREA_NAME, L"Перекос");
    EXPECT_EQ(opened.Area(1).name, L"Перекос");
    EXPECT_EQ(opened.Area(1).axes.name, L"Перекос");
    EXPECT_EQ(dialog.GetTree()->GetItemText(dialog.GetTree()->GetAreaItem(1)), L"Перекос");
    EXPECT_EQ(dialog.GetTree()->GetItemText(dialog.GetTree()->GetAreaItem(0)), L"ШК");

    // After a hide and show the description's pages are up while the area
    // is still selected: the name field renames the root, not the area.
    dialog.Hide();
    // Tabs()[0] showing panel 0 means the description page is up again although the tree still
    // selects area 1.
    dialog.Show();
    EXPECT_EQ(opened.Tabs()[0], L"Основные настройки/0");
    opened.Type(D::ID_NAME, L"Корень");
    EXPECT_EQ(dialog.GetTree()->GetItemText(dialog.GetTree()->GetAreaItem(1)), L"Перекос");
    EXPECT_EQ(dialog.GetTree()->GetItemText(dialog.GetTree()->GetRootItem()), L"Корень");
    // The area page's field is not shown: typing there changes nothing.
    opened.Type(D::ID_AREA_NAME, L"мимо");
    // Typing into the hidden area field left the model unchanged.
    EXPECT_EQ(opened.Area(1).name, L"Перекос");
    dialog.Hide();
}

// The graph page: width rounding, the type's display name, an expression outside the catalogue,
// the colour rows and the graph's rename.
TEST(GraphSetupDialog, GraphPageShowsAndWrites)
{
    VGraphDescription description = TwoAreas();
    VStaticGraphDescription& graph = description.areas[1].axes.graphs[1];
    // 0.126 is shown as "0.13", and that rounded value is also written back into the model on
    // show.
    graph.width = 0.126;
    graph.type = L"LINE";
    graph.dataType = L"нет в каталоге";
    graph.clip = 15;
    graph.coloursText = L"0x102030ff;0x405060ff;0x708090c0";
    Opened opened(description);
    D& dialog = *opened.dialog;
    dialog.Show();
    opened.SelectGraph(1, 1);
    EXPECT_EQ(opened.Tabs(), (std::vector<std::wstring>{L"Основные настройки/2", L"Дополнительные настройки/5"}));
    // Panels 2 and 5 stand behind the tabs for a graph.
    EXPECT_EQ(opened.Text(D::ID_LINE_WIDTH), L"0.13");
    EXPECT_DOUBLE_EQ(opened.Graph(1, 1).width, 0.13);
    EXPECT_EQ(opened.Get<wxComboBox>(D::ID_GRAPH_TYPE)->GetValue(), L"Линия");
    EXPECT_TRUE(opened.Get<wxCheckBox>(D::ID_CLIP)->GetValue());
    // Not in the catalogue: the edit mode with its text.
    EXPECT_TRUE(opened.Get<wxRadioButton>(D::ID_EXPRESSION_EDIT)->GetValue());
    // A dataType outside the catalogue selects the edit mode: the catalogue box is disabled and
    // the expression text is editable.
    EXPECT_FALSE(opened.Get<wxComboBox>(D::ID_CATALOGUE_ENTRY)->IsEnabled());
    EXPECT_TRUE(opened.Get<wxTextCtrl>(D::ID_EXPRESSION)->IsEnabled());
    EXPECT_EQ(opened.Text(D::ID_EXPRESSION), L"нет в каталоге");
    // Three colours, seven white pickers, the slider at the last alpha.
    EXPECT_EQ(dialog.GetLinePicker(2)->GetColour(), wxColour(0x70, 0x80, 0x90, 0xc0));
    // Only three colours are given, so pickers 3 to 9 show white; the slider takes 0xc0, the alpha
    // of the last listed colour.
    EXPECT_EQ(dialog.GetLinePicker(3)->GetColour(), wxColour(255, 255, 255));
    EXPECT_EQ(opened.Get<wxSlider>(D::ID_LINE_ALPHA)->GetValue(), 0xc0);

    // "Источник данных": the expression of the name the box still shows.
    opened.Click(D::ID_CATALOGUE_SOURCE);
    // The box still shows the catalogue's first name, so switching to the catalogue writes that
    // entry's expression and disables the text.
    const std::wstring first = GetGraphParameterCatalogue()[0].first;
    EXPECT_EQ(opened.Graph(1, 1).dataType, first);
    EXPECT_EQ(opened.Text(D::ID_EXPRESSION), first);
    EXPECT_FALSE(opened.Get<wxTextCtrl>(D::ID_EXPRESSION)->IsEnabled());
    opened.Click(D::ID_EXPRESSION_EDIT);
    opened.Type(D::ID_EXPRESSION, L"x + 1");
    EXPECT_EQ(opened.Graph(1, 1).dataType, L"x + 1");

    // Each of these inputs is rejected and the width stays at 0.13; "0.5" is accepted.
    for (const wchar_t* width : {L"nan", L"-1", L"abc"}) {
        opened.Type(D::ID_LINE_WIDTH, width);
        EXPECT_DOUBLE_EQ(opened.Graph(1, 1).width, 0.13) << width;
    }
    opened.Type(D::ID_LINE_WIDTH, L"0.5");
    EXPECT_DOUBLE_EQ(opened.Graph(1, 1).width, 0.5);
    // The list's display name is stored as its code: "Плети бесстыкового пути" becomes
    // "LONG_RAILS".
    opened.Choose(D::ID_GRAPH_TYPE, L"Плети бесстыкового пути");
    EXPECT_EQ(opened.Graph(1, 1).type, L"LONG_RAILS");
    opened.Click(D::ID_CLIP, false);
    opened.Click(D::ID_TRACK_MOUSE);
    EXPECT_EQ(opened.Graph(1, 1).clip, 12);
    EXPECT_TRUE(opened.Graph(1, 1).trackMouse);

    // The rename touches only graph (1, 1) and its item; graph (1, 0) keeps "Левый" in both the
    // model and the tree.
    opened.Type(D::ID_GRAPH_NAME, L"Средний");
    EXPECT_EQ(opened.Graph(1, 1).name, L"Средний");
    EXPECT_EQ(dialog.GetTree()->GetItemText(dialog.GetTree()->GetGraphItem(1, 1)), L"Средний");
    EXPECT_EQ(dialog.GetTree()->GetItemText(dialog.GetTree()->GetGraphItem(1, 0)), L"Левый");
    EXPECT_EQ(opened.Graph(1, 0).name, L"Левый");
    dialog.Hide();
}

// A row always writes ten colours joined by ";", each with the row's slider alpha in place of its
// own.
TEST(GraphSetupDialog, ColourRowsWriteTenColoursWithTheSlidersAlpha)
{
    VGraphDescription description = TwoAreas();
    description.areas[1].axes.graphs[0].coloursText = L"0x102030ff;0x405060ff;0x708090ff";
    Opened opened(description);
    D& dialog = *opened.dialog;
    dialog.Show();
    opened.SelectGraph(1, 0);
    auto* slider = opened.Get<wxSlider>(D::ID_LINE_ALPHA);
    // 128 is 0x80, the alpha every entry below ends with.
    slider->SetValue(128);
    // Any of the slider's scroll events writes the row.
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, D::ID_LINE_ALPHA, 128);
    // A thumb-track event, not only the final scroll, rewrites the row: the three given colours
    // and seven white ones, each ending in 80.
    scroll.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(scroll);
    EXPECT_EQ(opened.Graph(1, 0).coloursText,
              L"0x10203080;0x40506080;0x70809080;0xffffff80;0xffffff80;0xffffff80;0xffffff80;0xffffff80;"
              L"0xffffff80;0xffffff80");
    // A picker's change writes the row too.
    dialog.GetLinePicker(9)->SetColour(wxColour(1, 2, 3));
    // The picker event carries ID_LINE_COLOURS as its id, not a per-picker id.
    wxColourPickerEvent picked(dialog.GetLinePicker(9), D::ID_LINE_COLOURS, wxColour(1, 2, 3));
    dialog.GetLinePicker(9)->GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(opened.Graph(1, 0).coloursText.substr(opened.Graph(1, 0).coloursText.size() - 10), L"0x01020380");
    // ">" moves the tenth first.
    opened.Click(D::ID_LINE_SHIFT);
    // The shift moves the last entry to the front: (1,2,3) comes first and the old first becomes
    // second, and picker 0 shows it.
    EXPECT_EQ(opened.Graph(1, 0).coloursText.substr(0, 22), L"0x01020380;0x10203080;");
    EXPECT_EQ(dialog.GetLinePicker(0)->GetColour(), wxColour(1, 2, 3));
    slider->SetValue(255);
    // With the slider at 255, the defaults are written with alpha ff.
    opened.Click(D::ID_LINE_DEFAULT);
    EXPECT_EQ(opened.Graph(1, 0).coloursText,
              L"0x3333ffff;0x33ff33ff;0xff00ffff;0x999900ff;0x3399ccff;0x993366ff;0xffcc33ff;0x339933ff;"
              L"0x33ffffff;0x000000ff");
    // Fill defaults take the fill slider's alpha, 0 here, so each entry ends in 00.
    opened.Get<wxSlider>(D::ID_FILL_ALPHA)->SetValue(0);
    opened.Click(D::ID_FILL_DEFAULT);
    EXPECT_EQ(opened.Graph(1, 0).fillColoursText.substr(0, 22), L"0xffffff00;0xffffff00;");
    // Ten entries of ten characters plus nine separators: 109.
    EXPECT_EQ(opened.Graph(1, 0).fillColoursText.size(), 10u * 10u + 9u);
    // The other graph is untouched.
    EXPECT_EQ(opened.Graph(1, 1).coloursText, TwoAreas().areas[1].axes.graphs[1].coloursText);
    dialog.Hide();
}

// The notebook keeps the chosen tab index while the pages behind it change with each selected
// item.
TEST(GraphSetupDialog, TheChosenTabStaysAcrossItems)
{
    Opened opened(TwoAreas());
    D& dialog = *opened.dialog;
    dialog.Show();
    opened.SelectArea(0);
    // Chooses the second tab, "Дополнительные настройки", on an area.
    dialog.GetNotebook()->SetSelection(1);
    EXPECT_EQ(dialog.GetNotebook()->GetSelection(), 1);
    // Alternates between graphs 0, 1, 0 and area 1; tab 1 stays chosen and, on a graph, holds
    // panel 5.
    for (int step = 0; step < 3; ++step) {
        opened.SelectGraph(1, step % 2);
        EXPECT_EQ(dialog.GetNotebook()->GetSelection(), 1) << step;
        EXPECT_EQ(opened.Tabs()[1], L"Дополнительные настройки/5") << step;
        opened.SelectArea(1);
        EXPECT_EQ(dialog.GetNotebook()->GetSelection(), 1) << step;
        EXPECT_EQ(opened.Tabs().size(), 2u) << step;
    }
    // Back at the root, panels 0 and 3 return and tab 1 is still selected.
    opened.SelectRoot();
    EXPECT_EQ(opened.Tabs(), (std::vector<std::wstring>{L"Основные настройки/0", L"Дополнительные настройки/3"}));
    EXPECT_EQ(dialog.GetNotebook()->GetSelection(), 1);
    dialog.Hide();
}

// Runs the dialog modally; `inside` acts in its loop, which is then ended
// with Cancel if it still runs.
int RunModal(D& dialog, const std::function<void()>& inside)
{
    // CallAfter queues the lambda, which runs only once ShowModal's loop handles pending events;
    // inside is captured by copy.
    wxTheApp->CallAfter([&dialog, inside] {
        inside();
        // wxID_CANCEL + 1000 differs from both buttons' codes, so a result with it shows the
        // dialog did not end itself.
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL + 1000);
    });
    return dialog.ShowModal();
}

// OK asks before overwriting an existing file, writes only on Yes, and ends the dialog only after
// that write.
TEST(GraphSetupDialog, OkWritesTheFileAndEndsOnlyThen)
{
    Opened opened;
    D& dialog = *opened.dialog;
    // The test expects the name "a/b" to be stored as the file "a_b.xml" in the dialog's folder.
    const std::wstring target = opened.dir.wfile(L"a_b.xml");
    WriteBytes(WStringToUtf8(target), "old");
    // The first question is answered No, the second Yes.
    opened.prompter.answers = {false, true};
    const int result = RunModal(dialog, [&] {
        opened.Type(D::ID_NAME, L"a/b");
        // The existing file answered No: nothing written, still open.
        opened.Click(wxID_OK);
        // After No the dialog is still modal, the old bytes are untouched and no file is chosen.
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(ReadBytes(WStringToUtf8(target)), "old");
        EXPECT_TRUE(dialog.GetFile().IsEmpty());
        // The second OK is answered Yes, so the file is written and the modal loop ends with
        // wxID_OK.
        opened.Click(wxID_OK);
    });
    // The variant name keeps the slash even though the file name does not.
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(opened.prompter.questions.size(), 2u);
    EXPECT_EQ(dialog.GetFile().GetPath(), target);
    EXPECT_EQ(dialog.GetVariantName(), L"a/b");
    VGraphDescription written;
    EXPECT_TRUE(ReadGraphDescription(written, target));
    EXPECT_EQ(written.name, L"a/b");
}

// Cancel, the close box and Escape each end with wxID_CANCEL and leave the file's bytes as they
// were; a failed check or write keeps the dialog open.
TEST(GraphSetupDialog, CancelAndFailuresLeaveTheFileAlone)
{
    {
        // One dialog runs modally three times; each run must leave the file unchanged.
        Opened opened(TwoAreas());
        const std::string before = ReadBytes(WStringToUtf8(opened.path));
        const int result = RunModal(*opened.dialog, [&] {
            opened.Type(D::ID_NAME, L"Изменено");
            opened.Click(wxID_CANCEL);
        });
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(ReadBytes(WStringToUtf8(opened.path)), before);
        // The close box and Escape end it the same way.
        EXPECT_EQ(RunModal(*opened.dialog, [&] { opened.dialog->Close(); }), wxID_CANCEL);
        // Escape arrives as a char-hook event on the dialog itself.
        const int escaped = RunModal(*opened.dialog, [&] {
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(opened.dialog);
            opened.dialog->GetEventHandler()->ProcessEvent(escape);
        });
        EXPECT_EQ(escaped, wxID_CANCEL);
        EXPECT_EQ(ReadBytes(WStringToUtf8(opened.path)), before);
    }
    {
        // The last area past the page's end, then a write that fails.
        Opened opened(TwoAreas());
        // Here both OKs fail, so RunModal's own end supplies the result.
        const std::string before = ReadBytes(WStringToUtf8(opened.path));
        const int result = RunModal(*opened.dialog, [&] {
            opened.SelectArea(1);
            // Area 1 at relPos 50 with size 51 would end at 101, past the page's 100, so OK shows
            // the range message and stays open.
            opened.Spin(D::ID_REL_SIZE, 51);
            opened.Click(wxID_OK);
            EXPECT_TRUE(opened.dialog->IsModal());
            // Back to 50 the area fits again, so the next OK gets as far as writing the file.
            opened.Spin(D::ID_REL_SIZE, 50);
            {
                // A file size limit below the description stands in for a
                // full disk.
                testing_support::FileSizeLimit limit(16);
                // The 16-byte limit makes the write fail; the failure message appears and the
                // dialog stays modal.
                EXPECT_TRUE(limit.IsSet());
                opened.Click(wxID_OK);
            }
            EXPECT_TRUE(opened.dialog->IsModal());
        });
        // Neither OK ended the dialog; it was closed with RunModal's fallback code.
        EXPECT_EQ(result, wxID_CANCEL + 1000);
        ASSERT_EQ(opened.prompter.messages.size(), 2u);
        EXPECT_EQ(opened.prompter.messages[0].text,
                  L"Некорректно задан относительный размер или положение области:\nОбласть не должна выходить за "
                  L"границы");
        // rfind from position 0 checks that the text starts with this prefix, whatever follows it.
        EXPECT_EQ(opened.prompter.messages[1].text.rfind(L"Не удалось сохранить файл: ", 0), 0u);
        EXPECT_EQ(ReadBytes(WStringToUtf8(opened.path)), before);
    }
}

}  // namespace

}  // namespace graphsetupdialog_window_test
