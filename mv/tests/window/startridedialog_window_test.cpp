// The start-of-ride dialog on a real display: its pages by mode, the ways of
// a made-up base in its trees, the check of the input in the status bar,
// the search, route items activated as the operator does, the user point
// dialog, a modal run confirmed by OK handing back the ride, and the
// a-priori check run from its button through the report dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/iniconfig.h"
#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/aprload/testing/waygenerator.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "dblib/dblib.h"
#include "dblib/testing/fbtest.h"
#include "dblib/testing/scriptedprompter.h"
#include "mv/core/testing/wayobjectlist.h"
#include "mv/startridedialog.h"
#include "mv/userpointdialog.h"
#include "reportlib/xmlreportbuilder.h"
#include "uilib/queryresultsdialog.h"
#include "uilib/reportselectdialog.h"
#include "uilib/reporttemplatetree.h"
#include "uilib/screenbox.h"
#include "uilib/testing/dialogdriver.h"
#include "uilib/testing/listdriver.h"
#include "uilib/testing/wxtestenv.h"

namespace startridedialog_window_test {

using testing_support::ScriptedPrompter;

namespace {

// Program settings of a ".mirval" of the test's own and the decoding
// options as at start, both initialised; the operator scripted.
class StartRideSettings {
protected:
    // A destroyed dialog is deleted once the window thread is idle, and its
    // destructor saves into whichever ".mirval" is current then: it goes
    // while its own test's settings are still there.
    ~StartRideSettings() { DeleteDestroyedDialogs(); }
    static void DeleteDestroyedDialogs() { wxTheApp->ProcessIdle(); }

    void UseSettings(bool buildRoutes)
    {
        DeleteDestroyedDialogs();
        VSingleton<VMvConfig>::Instance() = VMvConfig(std::make_shared<VIniConfig>(dir_.wfile(L".mirval")));
        VSingleton<VMvConfig>::Instance().BuildRoutes = buildRoutes;
        VSingleton<VMvConfig>::SetInitialized();
        VSingleton<VDetectOptions>::SetInitialized();
    }

    testing_support::TempDir dir_;
    VSingleton<VMvConfig>::VScopedOverride config_;
    testing_support::ScopedOptions options_;
    ScriptedPrompter prompter_;
    ScriptedPrompter::Scope scope_{prompter_};
};

wxTreeItemId Child(wxTreeCtrl* tree, wxTreeItemId parent, size_t index)
{
    wxTreeItemIdValue cookie;
    wxTreeItemId item = tree->GetFirstChild(parent, cookie);
    for (size_t i = 0; i < index && item.IsOk(); ++i)
        item = tree->GetNextChild(parent, cookie);
    return item;
}

std::vector<std::wstring> Texts(wxTreeCtrl* tree, wxTreeItemId parent)
{
    std::vector<std::wstring> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
         item = tree->GetNextChild(parent, cookie))
        texts.push_back(tree->GetItemText(item).ToStdWstring());
    return texts;
}

class StartRideLayout : public ::testing::Test, protected StartRideSettings {};

TEST_F(StartRideLayout, PagesAndControlsByMode)
{
    ASSERT_NE(wxtestenv::Frame(), nullptr);
    VWayObjectList objects;
    struct Case {
        bool buildRoutes;
        bool emergency;
        size_t pages;
    };
    for (const Case c : {Case{false, false, 2}, Case{true, false, 3}, Case{true, true, 2}}) {
        UseSettings(c.buildRoutes);
        auto* dialog = new VMvStartRideDialog(wxtestenv::Frame(), nullptr, &objects, c.emergency);
        EXPECT_EQ(dialog->GetWayPages()->GetPageCount(), c.pages);
        EXPECT_EQ(dialog->GetRouteObjectsTree() != nullptr, c.pages == 3);
        EXPECT_EQ(dialog->GetRouteTree() != nullptr, c.pages == 3);
        EXPECT_EQ(dialog->GetTitle(), c.emergency ? L"Внеочередной съезд" : L"Выбор маршрута");
        EXPECT_EQ(dialog->GetCoordinateBox()->GetLabel(),
                  c.emergency ? L"Продолжить координату" : L"Координата от ПЭВМ-1");
        EXPECT_EQ(dialog->GetCoordinateBox()->GetId(), 223);
        EXPECT_EQ(dialog->GetChrouteButtonBox() != nullptr, c.emergency);
        EXPECT_EQ(dialog->GetTrailBox()->IsEnabled(), !c.emergency);
        EXPECT_EQ(dialog->GetTrailBox()->GetLabel(), L" Тип проезда ");
        EXPECT_EQ(dialog->GetTrailBox()->GetString(4), L"Отладочный");
        EXPECT_EQ(dialog->GetPassportBox()->GetCount(),
                  VSingleton<VDetectOptions>::Instance().GetOption(L"PASSPORT").GetChoiceCount());
        EXPECT_FALSE(dialog->GetFileBox()->GetRow(0)->GetTextCtrl()->IsEnabled());
        dialog->Destroy();
    }
}

// A made-up base of two 10 km ways: the dialog over it, prepared to show.
class StartRideDialog : public testing_support::BaseFixture, protected StartRideSettings {
protected:
    void SetUp() override
    {
        BaseFixture::SetUp();
        ASSERT_NE(wxtestenv::Frame(), nullptr);
        std::tm today{};
        const VTime now;
        today.tm_year = now.year - 1900;
        today.tm_mon = now.month - 1;
        today.tm_mday = now.day;
        testing_support::GenerateWays(*db_, {10, 10}, VTime(today));
    }
    void TearDown() override
    {
        if (dialog_)
            dialog_->Destroy();
        BaseFixture::TearDown();
    }
    void Open(bool buildRoutes, bool emergency = false)
    {
        UseSettings(buildRoutes);
        dialog_ = new VMvStartRideDialog(wxtestenv::Frame(), db_, &objects_, emergency);
        ASSERT_TRUE(dialog_->PrepareToShow());
    }
    static void Type(VScreenBox* box, size_t row, const wchar_t* text) { box->GetRow(row)->GetTextCtrl()->SetValue(text); }
    void Activate(wxTreeItemId item)
    {
        wxTreeCtrl* tree = dialog_->GetRouteObjectsTree();
        wxTreeEvent event(wxEVT_TREE_ITEM_ACTIVATED, tree, item);
        tree->GetEventHandler()->ProcessEvent(event);
    }
    // The route page with both ways in the route.
    void OpenRoute()
    {
        Open(true);
        dialog_->GetWayPages()->SetSelection(2);
        wxTreeCtrl* objects = dialog_->GetRouteObjectsTree();
        Activate(Child(objects, objects->GetRootItem(), 0));
        Activate(Child(objects, objects->GetRootItem(), 1));
        ASSERT_EQ(dialog_->GetRideDescr()->route.size(), 2u);
    }
    void Press(int id)
    {
        auto* button = dynamic_cast<wxButton*>(dialog_->FindWindow(id));
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    VWayObjectList objects_;
    VMvStartRideDialog* dialog_ = nullptr;
};

TEST_F(StartRideDialog, AMainWayAndAStartPointMakeTheInputValid)
{
    Open(false);
    wxTreeCtrl* tree = dialog_->GetMainTree();
    ASSERT_EQ(Texts(tree, tree->GetRootItem()).size(), 2u);
    EXPECT_EQ(dialog_->GetStatusText(), L"Не указано направление/путь");
    EXPECT_FALSE(dialog_->GetOkButton()->IsEnabled());
    dialog_->GetCoordinateBox()->SetValue(false);
    tree->SelectItem(Child(tree, tree->GetRootItem(), 0));
    EXPECT_EQ(dialog_->GetCurrentSection().dirWay->wayCode, L"1");
    EXPECT_EQ(dialog_->GetStatusText(), L"Нецифровое значение километров точки старта");
    Type(dialog_->GetStartBox(), 0, L"12");
    Type(dialog_->GetStartBox(), 1, L"400");
    EXPECT_EQ(dialog_->GetStatusText(), L"Точка старта должна лежать внутри участка");
    Type(dialog_->GetStartBox(), 0, L"5");
    EXPECT_EQ(dialog_->GetStatusText(), L"Ok");
    EXPECT_TRUE(dialog_->GetOkButton()->IsEnabled());
    EXPECT_TRUE(dialog_->GetCheckButton()->IsEnabled());
    // The file source without a file holds OK back.
    dialog_->GetDataSourceBox()->SetSelection(1);
    wxCommandEvent source(wxEVT_RADIOBOX, VMvStartRideDialog::ID_DATA_SOURCE);
    source.SetInt(1);
    source.SetEventObject(dialog_->GetDataSourceBox());
    dialog_->GetDataSourceBox()->GetEventHandler()->ProcessEvent(source);
    EXPECT_EQ(dialog_->GetStatusText(), L"Не указан файл INM");
    EXPECT_FALSE(dialog_->GetOkButton()->IsEnabled());
}

TEST_F(StartRideDialog, SearchFindsTheNextWayAndWraps)
{
    Open(false);
    wxTreeCtrl* tree = dialog_->GetMainTree();
    const wxTreeItemId first = Child(tree, tree->GetRootItem(), 0);
    const wxTreeItemId second = Child(tree, tree->GetRootItem(), 1);
    ASSERT_NE(tree->GetItemText(first).Find(L"Нижнеозёрск"), wxNOT_FOUND);
    EXPECT_TRUE(dialog_->FindInTree(tree, L"нижне"));
    EXPECT_EQ(tree->GetSelection(), first);
    EXPECT_TRUE(dialog_->FindInTree(tree, L"НИЖНЕ"));
    EXPECT_EQ(tree->GetSelection(), second);
    EXPECT_TRUE(dialog_->FindInTree(tree, L"нижне"));
    EXPECT_EQ(tree->GetSelection(), first);
    EXPECT_FALSE(dialog_->FindInTree(tree, L"нет такого"));
    EXPECT_EQ(VSingleton<VMvConfig>::Instance().WaySelection.value, L"нижне");
}

TEST_F(StartRideDialog, RouteItemsActivatedBuildTheRoute)
{
    Open(true);
    wxTreeCtrl* objects = dialog_->GetRouteObjectsTree();
    const wxTreeItemId way = Child(objects, objects->GetRootItem(), 0);
    objects->Expand(way);
    const std::vector<std::wstring> children = Texts(objects, way);
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(children[0], L"Пользовательская точка");
    EXPECT_EQ(children[1], L"Начало участка: 1 км 0 м");
    EXPECT_EQ(children[2], L"Стрелки");
    EXPECT_EQ(children[3], L"Станции");
    EXPECT_EQ(children[4], L"Конец участка: 11 км 0 м");
    dialog_->GetWayPages()->SetSelection(2);
    EXPECT_EQ(dialog_->GetMode(), kSelectionRoute);
    EXPECT_EQ(dialog_->GetStatusText(), L"Маршрут пуст");

    Activate(Child(objects, Child(objects, way, 2), 2));
    const wxTreeItemId station = Child(objects, Child(objects, way, 3), 0);
    Activate(Child(objects, station, 1));
    wxTreeCtrl* route = dialog_->GetRouteTree();
    const std::vector<std::wstring> sections = Texts(route, route->GetRootItem());
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0], L"90001-1 (Нижнеозёрск - Верхнеозёрск)");
    const std::vector<std::wstring> points = Texts(route, Child(route, route->GetRootItem(), 0));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], L"3 км 600 м: 3 (прав./прот.) [нач.уч.]");
    EXPECT_EQ(points[1].rfind(L"10 км 500 м: Станция 10 (", 0), 0u) << WStringToUtf8(points[1]);

    // A whole way cannot join an open section: the box says why.
    Press(VMvStartRideDialog::ID_REMOVE_LAST);
    Activate(Child(objects, objects->GetRootItem(), 1));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, L"Не возможно добавить полный путь к незакрытому участку");

    // The user point: the place confirmed in its dialog starts a section.
    Press(VMvStartRideDialog::ID_REMOVE_LAST);
    dialog_->editUserPoint = [](VDirWay&, VWayPoint& point) {
        point.coord = VWayCoord(3, 100.0f);
        return true;
    };
    Activate(Child(objects, way, 0));
    EXPECT_EQ(dialog_->GetRideDescr()->route.at(0).startPoint->coord, VWayCoord(3, 100.0f));
}

// Only the page shown has its tree filled at first; another page's tree is
// filled when the page is first shown, and every way is then reachable on
// exactly one of the two way pages and on the route page, while what the
// operator chose stays chosen.
TEST_F(StartRideDialog, ATreeIsFilledWhenItsPageIsFirstShown)
{
    Open(true);
    auto tree = [this](int id) {
        auto* found = dynamic_cast<wxTreeCtrl*>(dialog_->FindWindow(id));
        EXPECT_NE(found, nullptr) << id;
        return found;
    };
    wxTreeCtrl* mainTree = tree(VMvStartRideDialog::ID_MAIN_TREE);
    wxTreeCtrl* stationTree = tree(VMvStartRideDialog::ID_STATION_TREE);
    wxTreeCtrl* routeObjects = tree(VMvStartRideDialog::ID_ROUTE_OBJECTS);
    ASSERT_TRUE(mainTree && stationTree && routeObjects);
    // The second way becomes a station track; the trees filled anew.
    ASSERT_EQ(objects_.size(), 2u);
    objects_[1].way->wayType = 1;
    dialog_->FillTrees(nullptr);
    EXPECT_EQ(Texts(mainTree, mainTree->GetRootItem()), std::vector<std::wstring>{objects_[0].way->GetText()});
    EXPECT_EQ(stationTree->GetChildrenCount(stationTree->GetRootItem(), false), 0u);
    EXPECT_EQ(routeObjects->GetChildrenCount(routeObjects->GetRootItem(), false), 0u);

    mainTree->SelectItem(Child(mainTree, mainTree->GetRootItem(), 0));
    dialog_->GetWayPages()->SetSelection(1);
    EXPECT_EQ(dialog_->GetMode(), kSelectionStationWay);
    EXPECT_EQ(Texts(stationTree, stationTree->GetRootItem()), std::vector<std::wstring>{objects_[1].way->GetText()});
    EXPECT_EQ(routeObjects->GetChildrenCount(routeObjects->GetRootItem(), false), 0u);
    dialog_->GetWayPages()->SetSelection(2);
    EXPECT_EQ(Texts(routeObjects, routeObjects->GetRootItem()),
              (std::vector<std::wstring>{objects_[0].way->GetText(), objects_[1].way->GetText()}));
    // Shown again, a page keeps its tree and its selection.
    dialog_->GetWayPages()->SetSelection(0);
    EXPECT_EQ(Texts(mainTree, mainTree->GetRootItem()).size(), 1u);
    EXPECT_EQ(mainTree->GetSelection(), Child(mainTree, mainTree->GetRootItem(), 0));
    EXPECT_EQ(dialog_->GetCurrentSection().dirWay, objects_[0].way);

    // The search fills the tree it looks in.
    dialog_->FillTrees(nullptr);
    EXPECT_EQ(stationTree->GetChildrenCount(stationTree->GetRootItem(), false), 0u);
    EXPECT_TRUE(dialog_->FindInTree(stationTree, L"нижне"));
    EXPECT_EQ(stationTree->GetSelection(), Child(stationTree, stationTree->GetRootItem(), 0));
}

TEST_F(StartRideDialog, RouteFilesSavedAndADamagedOneChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenRoute());
    prompter_.chosenFile = StartRideSettings::dir_.wfile(L"маршрут");
    Press(VMvStartRideDialog::ID_SAVE_ROUTE);
    ASSERT_EQ(prompter_.fileDialogs.size(), 1u);
    EXPECT_EQ(prompter_.fileDialogs[0].title, L"Укажите имя файла MCH");
    const std::string saved = testing_support::ReadBytes(StartRideSettings::dir_.file("маршрут.MCH"));
    EXPECT_EQ(saved.rfind("MARCHROUTE\r\n2\r\n90001;1;0;0;1;0;11;0;0;", 0), 0u) << saved;

    // A damaged file: the question, the box, and the route as it was.
    testing_support::WriteBytes(StartRideSettings::dir_.file("damaged.MCH"), "MARCHROUTE \r\n0\r\n");
    prompter_.answers = {true};
    prompter_.chosenOpenFile = StartRideSettings::dir_.wfile(L"damaged.MCH");
    Press(VMvStartRideDialog::ID_LOAD_ROUTE);
    ASSERT_EQ(prompter_.questions.size(), 1u);
    EXPECT_EQ(prompter_.questions[0].text, L"Набранный маршрут будет утерян");
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text, L"Выбранный файл не является файлом маршрута");
    EXPECT_EQ(dialog_->GetRideDescr()->route.size(), 2u);

    // The saved file read back: one section of it kept, the route replaced.
    Press(VMvStartRideDialog::ID_REMOVE_FIRST);
    prompter_.answers = {true};
    prompter_.chosenOpenFile = StartRideSettings::dir_.wfile(L"маршрут.MCH");
    Press(VMvStartRideDialog::ID_LOAD_ROUTE);
    ASSERT_EQ(dialog_->GetRideDescr()->route.size(), 2u);
    EXPECT_EQ(dialog_->GetRideDescr()->route[0].dirWay->wayCode, L"1");
    // The coordinate from the measuring computer (the default): a closed
    // route is all the check asks.
    EXPECT_EQ(dialog_->GetStatusText(), L"Ok");
    EXPECT_EQ(VSingleton<VMvConfig>::Instance().MCHFilePath.value, StartRideSettings::dir_.wpath() + L"/");
}

TEST_F(StartRideDialog, ConfirmedByOkTheRideIsHandedBack)
{
    UseSettings(false);
    VSingleton<VMvConfig>::Instance().SensorCoord = false;
    VSingleton<VMvConfig>::Instance().TypeOfTrail = 2;
    dialog_ = new VMvStartRideDialog(wxtestenv::Frame(), db_, &objects_, false);
    const int answer = testing_support::ShowModalOperated(*dialog_, [this] {
        wxTreeCtrl* tree = dialog_->GetMainTree();
        tree->SelectItem(Child(tree, tree->GetRootItem(), 1));
        Type(dialog_->GetStartBox(), 0, L"5");
        Type(dialog_->GetStartBox(), 1, L"400");
        dialog_->GetKmDirectionBox()->SetSelection(1);
        Press(wxID_OK);
    });
    ASSERT_EQ(answer, wxID_OK);
    const auto descr = dialog_->GetRideDescr();
    ASSERT_EQ(descr->route.size(), 1u);
    EXPECT_EQ(descr->route[0].dirWay->wayCode, L"2");
    EXPECT_EQ(descr->route[0].startPoint->kind, 6);
    EXPECT_EQ(descr->route[0].startPoint->coord, VWayCoord(5, 400.0f));
    EXPECT_EQ(descr->route[0].endPoint->kind, 0);
    EXPECT_EQ(descr->kmDirection, -1);
    EXPECT_EQ(descr->typeOfTrail, 2);
    EXPECT_EQ(descr->selectionMode, kSelectionMainWay);
}

TEST_F(StartRideDialog, AFailedLoadShowsNothing)
{
    UseSettings(false);
    Exec(L"drop procedure GET_WAY_COORD_DP");
    // An emergency dialog would reuse what is left: nothing is.
    objects_.resize(1);
    dialog_ = new VMvStartRideDialog(wxtestenv::Frame(), db_, &objects_, false);
    EXPECT_EQ(dialog_->ShowModal(), wxID_CANCEL);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_NE(prompter_.messages[0].text.find(L"GET_WAY_COORD_DP"), std::wstring::npos);
    EXPECT_TRUE(objects_.empty());
}

TEST_F(StartRideDialog, TheCheckWithoutABaseOrATemplateDoesNothing)
{
    Open(false);
    int asked = 0;
    dialog_->chooseReports = [&asked] {
        ++asked;
        return std::vector<std::shared_ptr<VXMLReportBuilder>>();
    };
    Press(VMvStartRideDialog::ID_CHECK_APRINFO);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(prompter_.folderDialogs.empty());
    EXPECT_TRUE(prompter_.messages.empty());

    auto* offline = new VMvStartRideDialog(wxtestenv::Frame(), nullptr, &objects_, true);
    offline->chooseReports = dialog_->chooseReports;
    wxCommandEvent event(wxEVT_BUTTON, VMvStartRideDialog::ID_CHECK_APRINFO);
    event.SetEventObject(offline->GetCheckButton());
    offline->GetCheckButton()->GetEventHandler()->ProcessEvent(event);
    offline->Destroy();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter_.messages[0].text.rfind(L"Отсутствует соединение с базой данных", 0), 0u);
}

// 41 ways of a list made in memory, more than a small batch: the dialog with
// routes, its way trees appending 7 ways at once and 7 an idle event.
class ManyWays : public ::testing::Test, protected StartRideSettings {
protected:
    static constexpr size_t kBatch = 7;

    void SetUp() override
    {
        ASSERT_NE(wxtestenv::Frame(), nullptr);
        UseSettings(true);
        for (const VWayObjects& entry : objects_)
            labels_.push_back(entry.way->GetText());
    }
    void TearDown() override { Close(); }
    // emergency: the dialog keeps the list and fills its trees as when
    // shown; otherwise the trees are filled from the list without a base.
    void Open(bool emergency)
    {
        Close();
        dialog_ = new VMvStartRideDialog(wxtestenv::Frame(), nullptr, &objects_, emergency);
        dialog_->SetChildBatch(kBatch);
        if (emergency)
            ASSERT_TRUE(dialog_->PrepareToShow());
        else
            dialog_->FillTrees(nullptr);
    }
    void Close()
    {
        if (dialog_)
            dialog_->Destroy();
        dialog_ = nullptr;
    }
    // The idle events the window's event loop sends when it has nothing
    // else to do, until the trees have nothing pending.
    static void AppendOnIdle(std::initializer_list<VBatchedTree*> trees)
    {
        ASSERT_TRUE(wxtestenv::PumpUntil(
            [&] {
                wxTheApp->ProcessIdle();
                return std::none_of(trees.begin(), trees.end(),
                                    [](VBatchedTree* tree) { return tree->HasPendingChildren(); });
            },
            std::chrono::seconds(30)));
    }
    std::vector<std::wstring> First(size_t count) const
    {
        return std::vector<std::wstring>(labels_.begin(), labels_.begin() + static_cast<std::ptrdiff_t>(count));
    }

    VWayObjectList objects_ = testing_support::MakeWayObjectList(41, 1);
    std::vector<std::wstring> labels_;
    VMvStartRideDialog* dialog_ = nullptr;
};

// A tree shows its first batch of ways at once and the others one batch an
// idle event, in list order, the route ways with their buttons; a way
// appended on idle is chosen and joins the route as any other; filled anew,
// a tree drops the ways it still had pending.
TEST_F(ManyWays, WaysAppendedInOrderOnIdle)
{
    Open(false);
    VBatchedTree* tree = dialog_->GetMainTree();
    const wxTreeItemId root = tree->GetRootItem();
    EXPECT_EQ(Texts(tree, root), First(kBatch));
    EXPECT_TRUE(tree->HasPendingChildren());
    dialog_->GetWayPages()->SetSelection(2);
    VBatchedTree* route = dialog_->GetRouteObjectsTree();
    EXPECT_EQ(Texts(route, route->GetRootItem()), First(kBatch));
    EXPECT_TRUE(route->HasPendingChildren());

    ASSERT_NO_FATAL_FAILURE(AppendOnIdle({tree, route}));
    EXPECT_EQ(Texts(tree, root), labels_);
    EXPECT_EQ(Texts(route, route->GetRootItem()), labels_);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId way = route->GetFirstChild(route->GetRootItem(), cookie); way.IsOk();
         way = route->GetNextChild(route->GetRootItem(), cookie))
        EXPECT_TRUE(route->ItemHasChildren(way)) << route->GetItemText(way);

    const wxTreeItemId last = Child(route, route->GetRootItem(), 40);
    wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, route, last);
    route->GetEventHandler()->ProcessEvent(activated);
    ASSERT_EQ(dialog_->GetRideDescr()->route.size(), 1u);
    EXPECT_EQ(dialog_->GetRideDescr()->route[0].dirWay, objects_[40].way);
    dialog_->GetWayPages()->SetSelection(0);
    tree->SelectItem(Child(tree, root, 40));
    EXPECT_EQ(dialog_->GetCurrentSection().dirWay, objects_[40].way);

    dialog_->FillTrees(nullptr);
    EXPECT_EQ(Texts(tree, root), First(kBatch));
    ASSERT_NO_FATAL_FAILURE(AppendOnIdle({tree}));
    EXPECT_EQ(Texts(tree, root), labels_);
}

// The search looks through the ways still pending too: a way found among
// them is appended with those before it and chosen, the search goes on from
// it and wraps round, and the idle events append the rest in order.
TEST_F(ManyWays, SearchReachesWaysStillPending)
{
    Open(false);
    VBatchedTree* tree = dialog_->GetMainTree();
    const wxTreeItemId root = tree->GetRootItem();
    EXPECT_FALSE(dialog_->FindInTree(tree, L"90001-42 ("));
    EXPECT_EQ(tree->GetChildrenCount(root, false), kBatch);
    struct Step {
        const wchar_t* text;
        // The way found and the ways appended after.
        size_t way;
        size_t appended;
    };
    const auto find = [&](const Step& step) {
        SCOPED_TRACE(WStringToUtf8(step.text));
        EXPECT_TRUE(dialog_->FindInTree(tree, step.text));
        EXPECT_EQ(tree->GetItemText(tree->GetSelection()), labels_[step.way]);
        EXPECT_EQ(dialog_->GetCurrentSection().dirWay, objects_[step.way].way);
        EXPECT_EQ(tree->GetChildrenCount(root, false), step.appended);
    };
    find({L"90001-37 (НИЖНЕОЗЁРСК", 36, 37});
    find({L"90001-4", 39, 40});
    EXPECT_TRUE(tree->HasPendingChildren());
    ASSERT_NO_FATAL_FAILURE(AppendOnIdle({tree}));
    EXPECT_EQ(Texts(tree, root), labels_);
    find({L"90001-4", 40, 41});
    find({L"90001-4", 3, 41});
    EXPECT_EQ(VSingleton<VMvConfig>::Instance().WaySelection.value, L"90001-4");
}

// The way chosen last time is chosen again on opening though its item was
// not yet appended.
TEST_F(ManyWays, ASavedChoiceOfAPendingWayIsRestored)
{
    VSingleton<VMvConfig>::Instance().WaySelection = std::wstring(L"90001-30 (");
    Open(true);
    VBatchedTree* tree = dialog_->GetMainTree();
    EXPECT_EQ(tree->GetItemText(tree->GetSelection()), labels_[29]);
    EXPECT_EQ(dialog_->GetCurrentSection().dirWay, objects_[29].way);
    EXPECT_EQ(dialog_->GetSearchBox()->GetValue(), L"90001-30 (");
    EXPECT_TRUE(tree->HasPendingChildren());
    ASSERT_NO_FATAL_FAILURE(AppendOnIdle({tree}));
    EXPECT_EQ(Texts(tree, tree->GetRootItem()), labels_);
}

// Keys, the wheel and the scroll bar reach every way: each appends the
// pending ones before the tree acts on it.
TEST_F(ManyWays, KeysAndScrollsReachEveryWay)
{
    struct Case {
        const char* name;
        std::function<void(wxTreeCtrl&)> send;
        // The way the selection ends on, from the last one appended; none:
        // not checked.
        std::optional<size_t> selected;
    };
    const auto key = [](wxEventType type, int code) {
        return [type, code](wxTreeCtrl& tree) { testing_support::SendKey(tree, type, code); };
    };
    const Case cases[] = {
        {"down", key(wxEVT_CHAR, WXK_DOWN), kBatch},
        {"end", key(wxEVT_CHAR, WXK_END), 40},
        {"key down", key(wxEVT_KEY_DOWN, WXK_DOWN), std::nullopt},
        {"wheel", [](wxTreeCtrl& tree) { testing_support::SendWheelDown(tree); }, std::nullopt},
        {"scroll to the bottom",
         [](wxTreeCtrl& tree) { testing_support::SendScroll(tree, wxEVT_SCROLLWIN_BOTTOM); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(false);
        VBatchedTree* tree = dialog_->GetMainTree();
        const wxTreeItemId root = tree->GetRootItem();
        tree->SelectItem(tree->GetLastChild(root));
        ASSERT_TRUE(tree->HasPendingChildren());
        c.send(*tree);
        EXPECT_FALSE(tree->HasPendingChildren());
        EXPECT_EQ(Texts(tree, root), labels_);
        if (c.selected) {
            EXPECT_EQ(tree->GetItemText(tree->GetSelection()), labels_[*c.selected]);
            EXPECT_EQ(dialog_->GetCurrentSection().dirWay, objects_[*c.selected].way);
        }
    }
}

// A dialog closed while its trees still have ways pending goes quietly.
TEST_F(ManyWays, ClosedWithWaysPending)
{
    Open(false);
    dialog_->GetWayPages()->SetSelection(2);
    ASSERT_TRUE(dialog_->GetMainTree()->HasPendingChildren());
    ASSERT_TRUE(dialog_->GetRouteObjectsTree()->HasPendingChildren());
    Close();
    wxTheApp->ProcessIdle();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(objects_.size(), 41u);
}

// Runs the operation on the dialog of type T once it runs its modal loop,
// whichever loop is running then (a dialog opened from inside another's
// handler included); never after the object is gone.
template <typename T>
class WhenModal {
public:
    explicit WhenModal(std::function<void(T&)> operate) : operate_(std::move(operate))
    {
        poll_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            T* dialog = testing_support::FindOpenDialog<T>();
            if (!dialog || !dialog->IsModal())
                return;
            poll_.Stop();
            operated_ = true;
            operate_(*dialog);
        });
        poll_.Start(20);
    }
    ~WhenModal() { poll_.Stop(); }
    WhenModal(const WhenModal&) = delete;
    WhenModal& operator=(const WhenModal&) = delete;
    bool Operated() const { return operated_; }

private:
    std::function<void(T&)> operate_;
    wxTimer poll_;
    bool operated_ = false;
};

// One template of the program's own code in the user's template folder:
// the ways of the stretch checked, by way code, each row into the document.
// The report options ask for the folder, save XML as built and open it with
// a command that does nothing.
class StartRideCheck : public StartRideDialog {
protected:
    void SetUp() override
    {
        StartRideDialog::SetUp();
        VBuildReportOptions& report = VSingleton<VBuildReportOptions>::Instance();
        report.GetOption(L"REPORT_FILE_FORMAT").SetValue(L"XML");
        report.GetOption(L"SAVE_MODE").SetValue(L"Спрашивать при сохранении");
        report.GetOption(L"OPEN_MODE").SetValue(L"Произвольная команда");
        report.GetOption(L"OPEN_COMMAND").SetValue(L"true");
        VSingleton<VBuildReportOptions>::SetInitialized();
        template_ = std::filesystem::path(VAppFolders::Instance().GetTemplateFolder().GetPath()) / "route_ways.xml";
        testing_support::WriteBytes(
            template_.string(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t><report name=\"Пути участка\" group=\"Проверка\" "
            "filter=\"mv\" out_file=\"route_ways.xml\"/><QUERY sql=\"select direction_code, way_code, start_km, "
            "end_km from (%SQL_WAY_SECTIONS%) order by way_code\" preview=\"way_code=Путь;start_km=Км "
            "начала;end_km=Км конца\" preview_title=\"Пути участка\"><w>%DIRECTION_CODE%-%WAY_CODE%:%START_KM%-"
            "%END_KM%</w></QUERY></t>\n");
        prompter_.chosenFolder = out_.wpath();
    }
    void TearDown() override
    {
        std::filesystem::remove(template_);
        StartRideDialog::TearDown();
    }

    // The route of both ways, checked in the route mode.
    void OpenCheckedRoute()
    {
        ASSERT_NO_FATAL_FAILURE(OpenRoute());
        ASSERT_EQ(dialog_->GetMode(), kSelectionRoute);
        // The loading of the ways had its own.
        progressesBefore_ = prompter_.progressTitles.size();
    }
    // The progress windows the check opened.
    std::vector<std::wstring> CheckProgresses() const
    {
        return {prompter_.progressTitles.begin() + static_cast<std::ptrdiff_t>(progressesBefore_),
                prompter_.progressTitles.end()};
    }

    // Presses the check; the report selection dialog, once it runs, is
    // handed to operate (which ends it). Answers whether it ran.
    bool Check(const std::function<void(VReportSelectDialog&)>& operate)
    {
        auto pressed = std::make_shared<bool>(true);
        bool selected = false;
        testing_support::CallInNextModalLoop([pressed, &selected, operate] {
            auto* dialog = testing_support::FindOpenDialog<VReportSelectDialog>();
            if (!*pressed || !dialog || !dialog->IsModal())
                return;
            selected = true;
            operate(*dialog);
        });
        Press(VMvStartRideDialog::ID_CHECK_APRINFO);
        *pressed = false;
        return selected;
    }

    // The names of the reports listed in the tree under the item; those
    // named ticked when tick is given.
    static void Reports(VReportTemplateTree& tree, wxTreeItemId item, std::vector<std::wstring>& names,
                        const std::wstring& tick = L"")
    {
        if (auto* report = dynamic_cast<VTreeItemReport*>(tree.GetItemData(item))) {
            names.push_back(tree.GetItemText(item).ToStdWstring());
            if (names.back() == tick)
                report->SetTicked(true);
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
             child = tree.GetNextChild(item, cookie))
            Reports(tree, child, names, tick);
    }

    testing_support::TempDir out_;
    std::filesystem::path template_;
    size_t progressesBefore_ = 0;
};

TEST_F(StartRideCheck, TheTickedReportShowsTheRouteWaysAndSavesTheRowsKept)
{
    ASSERT_NO_FATAL_FAILURE(OpenCheckedRoute());
    testing_support::ModalGuard guard;
    std::vector<std::wstring> listed;
    std::wstring title;
    std::vector<std::wstring> headings;
    std::vector<std::vector<std::wstring>> rows;
    WhenModal<VQueryResultsDialog> results([&](VQueryResultsDialog& dialog) {
        title = dialog.GetTitle().ToStdWstring();
        wxListCtrl& list = *dialog.GetList();
        headings = testing_support::ListHeadings(list);
        rows = testing_support::ListCells(list);
        // The first way left out of the document.
        list.SetItemState(0, 0, wxLIST_STATE_SELECTED);
        testing_support::ClickButton(dialog, wxID_OK);
    });
    ASSERT_TRUE(Check([&](VReportSelectDialog& dialog) {
        Reports(*dialog.GetTree(), dialog.GetTree()->GetRootItem(), listed, L"Пути участка");
        testing_support::ClickButton(dialog, wxID_OK);
    }));
    EXPECT_EQ(listed, std::vector<std::wstring>{L"Пути участка"});
    ASSERT_EQ(prompter_.folderDialogs.size(), 1u);
    ASSERT_TRUE(results.Operated());
    EXPECT_EQ(title, L"Пути участка");
    EXPECT_EQ(headings, (std::vector<std::wstring>{L"Путь", L"Км начала", L"Км конца"}));
    // Exactly the route's two ways, each over its whole extent.
    EXPECT_EQ(rows, (std::vector<std::vector<std::wstring>>{{L"1", L"1", L"11"}, {L"2", L"1", L"11"}}));
    EXPECT_EQ(CheckProgresses(), std::vector<std::wstring>{L"Формирование отчета"});
    EXPECT_TRUE(prompter_.messages.empty()) << WStringToUtf8(prompter_.messages[0].text);
    const std::string saved = testing_support::ReadBytes(out_.file("route_ways.xml"));
    EXPECT_NE(saved.find("<w>90001-2:1-11</w>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("90001-1:"), std::string::npos) << saved;
}

// The selection closed, or a results list cancelled: no folder asked, no
// document saved, nothing shown.
TEST_F(StartRideCheck, ACancelledChoiceRunsNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenCheckedRoute());
    testing_support::ModalGuard guard;
    bool shown = false;
    {
        WhenModal<VQueryResultsDialog> results([&shown](VQueryResultsDialog& dialog) {
            shown = true;
            testing_support::ClickButton(dialog, wxID_CANCEL);
        });
        ASSERT_TRUE(Check([](VReportSelectDialog& dialog) { testing_support::ClickButton(dialog, wxID_CANCEL); }));
    }
    EXPECT_FALSE(shown);
    EXPECT_TRUE(prompter_.folderDialogs.empty());
    EXPECT_TRUE(CheckProgresses().empty());

    // Chosen, then the rows cancelled: the build ends without a document.
    WhenModal<VQueryResultsDialog> results([](VQueryResultsDialog& dialog) {
        testing_support::ClickButton(dialog, wxID_CANCEL);
    });
    ASSERT_TRUE(Check([](VReportSelectDialog& dialog) {
        std::vector<std::wstring> listed;
        Reports(*dialog.GetTree(), dialog.GetTree()->GetRootItem(), listed, L"Пути участка");
        testing_support::ClickButton(dialog, wxID_OK);
    }));
    EXPECT_TRUE(results.Operated());
    EXPECT_EQ(prompter_.folderDialogs.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(out_.file("route_ways.xml")));
    EXPECT_TRUE(prompter_.messages.empty());
}

TEST(UserPointDialog, OkExactlyWithWholeNumbersAndTheCopyEdited)
{
    ASSERT_NE(wxtestenv::Frame(), nullptr);
    auto way = std::make_shared<VDirWay>();
    auto point = std::make_shared<VWayPoint>();
    point->kind = 6;
    point->coord = VWayCoord(2, 20.0f);
    auto* dialog = new VMvUserPointDialog(wxtestenv::Frame(), VMvStartRideDialog::TreePointsData(way, point));
    EXPECT_EQ(dialog->GetTitle(), L"Точка старта");
    EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
    struct Case {
        const wchar_t* km;
        const wchar_t* m;
        bool ok;
    };
    for (const Case c : {Case{L"7", L"12.5", false}, Case{L"7", L"-3", true}, Case{L"", L"-3", false},
                         Case{L"7", L"99999999999", false}, Case{L"7", L"0", true}}) {
        dialog->GetCoordBox()->GetRow(0)->GetTextCtrl()->SetValue(c.km);
        dialog->GetCoordBox()->GetRow(1)->GetTextCtrl()->SetValue(c.m);
        EXPECT_EQ(dialog->GetOkButton()->IsEnabled(), c.ok) << WStringToUtf8(c.m);
    }
    EXPECT_EQ(dialog->GetPoint().coord, VWayCoord(7, 0.0f));
    // The tree's point is left as it was.
    EXPECT_EQ(point->coord, VWayCoord(2, 20.0f));
    dialog->Destroy();
}

}  // namespace

}  // namespace startridedialog_window_test
