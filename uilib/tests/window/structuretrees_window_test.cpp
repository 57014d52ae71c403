// The railway-structure trees over the railway structure of the fixture,
// driven by their events: levels read when first needed, once; the labels
// and item data they make; the selections they build; a failed level left
// unloaded.
#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "baselib/testing/logcapture.h"
#include "dblib/ibdatabase.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/directiontree.h"
#include "uilib/roadtree.h"
#include "uilib/sectionsettree.h"
#include "uilib/stationtree.h"
#include "uilib/testing/dialogdriver.h"
#include "uilib/testing/structurefixture.h"
#include "uilib/testing/wxtestenv.h"

namespace structuretrees_window_test {

using testing_support::ChildLabels;
using testing_support::FindChild;
using testing_support::LogCapture;
using testing_support::ParameterTexts;
using testing_support::ScriptedPrompter;
using testing_support::WayRange;
using Texts = std::vector<std::wstring>;

namespace {

// Log level that statement records are counted at; Statements and the road-filter check both
// filter the capture on it.
constexpr int kStatementLevel = 100;

// Compares only the start and end points, and requires a size of 20 on both sides, so a range of
// any other size compares unequal even when its ends match.
bool SameRange(const VRideSection& a, const VRideSection& b)
{
    return a.size == 20 && b.size == 20 && a.start == b.start && a.end == b.end;
}

// Flattens each selected section to "direction/way km m", with metres truncated to int: direction
// 10301, way 1, start 12 km 500 m gives "10301/1 12 500", and a start of 10 km 12.7 m gives
// "10301/1 10 12".
Texts SectionKeys(const VSectionSelection& selection)
{
    Texts keys;
    // Keys keep the selection's order, so tests comparing these vectors also check the order
    // sections were selected in.
    for (const VSelectedSection& s : selection.sections)
        keys.push_back(s.directionCode + L"/" + s.wayCode + L" " + std::to_wstring(s.range.start.km) + L" " +
                       std::to_wstring(static_cast<int>(s.range.start.m)));
    return keys;
}

// Fixture over the structure database that owns the trees it makes, captures the log to count
// statements, and routes message boxes to prompter_ so tests can count them.
class Trees : public testing_support::StructureFixture {
protected:
    // Windows go first, so no tree still holding db_ from SetDatabase is alive when the base
    // teardown runs.
    void TearDown() override
    {
        for (wxWindow* window : windows_)
            window->Destroy();
        StructureFixture::TearDown();
    }
    // Each tree is parented to the shared test frame, bound to db_ and recorded in windows_ so
    // TearDown destroys it; the returned reference stays valid until then.
    template <class Tree>
    Tree& Make()
    {
        auto* tree = new Tree(wxtestenv::Frame());
        tree->SetDatabase(db_);
        windows_.push_back(tree);
        return *tree;
    }
    // Statements naming the part run since the last call.
    size_t Statements(const std::wstring& part)
    {
        // Counts matching records and then restarts the capture, so each call covers only what ran
        // since the previous one; tests call it and drop the result just to open a fresh window.
        const size_t count = log_.Count(kStatementLevel, part);
        log_.Restart();
        return count;
    }

    // Filled by every statement the trees run; read through Statements, Count and Contains.
    LogCapture log_;
    // Collects every box the trees would show; an empty messages list means no error reached the
    // user.
    ScriptedPrompter prompter_;
    // Declared after prompter_ so it is built after it and destroyed before it, since it refers to
    // prompter_.
    ScriptedPrompter::Scope scope_{prompter_};
    // Windows destroyed in TearDown; a test that destroys one itself must remove it here first.
    std::vector<wxWindow*> windows_;
};

// Each level of the road tree is read by one statement on its first expansion and never again,
// even when that level turns out empty.
TEST_F(Trees, RoadTreeReadsEachLevelOnce)
{
    auto& tree = Make<VRoadTree>();
    // Fills the root with the roads; their labels are "code name".
    const wxTreeItemId root = testing_support::AddRoads(tree, *db_);
    EXPECT_EQ(ChildLabels(tree, root), (Texts{L"17 Северная 'А'", L"28 Свердловская", L"35 Южная"}));
    // Starts a clean statement count after the roads were read.
    Statements(L"");

    // A road without distances: no children, no button, no box, and no
    // statement on the next expansion.
    const wxTreeItemId south = FindChild(tree, root, L"35 Южная");
    // The first expansion of a road reads its distances with one statement.
    tree.Expand(south);
    EXPECT_EQ(Statements(L"ADM_DISTANTION"), 1u);
    EXPECT_EQ(tree.GetChildrenCount(south), 0u);
    EXPECT_FALSE(tree.ItemHasChildren(south));
    // Collapsing and expanding again must not re-read: an empty result still marks the level
    // loaded.
    tree.Collapse(south);
    tree.Expand(south);
    EXPECT_EQ(Statements(L"ADM_DISTANTION"), 0u);

    const wxTreeItemId north = FindChild(tree, root, L"17 Северная 'А'");
    tree.Expand(north);
    EXPECT_EQ(Statements(L"ADM_DISTANTION"), 1u);
    const Texts distances{L"7 - Берёзовская", L"8 - Светлогорская"};
    EXPECT_EQ(ChildLabels(tree, north), distances);
    tree.Collapse(north);
    tree.Expand(north);
    EXPECT_EQ(Statements(L"ADM_DISTANTION"), 0u);
    EXPECT_EQ(ChildLabels(tree, north), distances);

    const wxTreeItemId eight = FindChild(tree, north, L"8 - Светлогорская");
    EXPECT_TRUE(tree.ItemHasChildren(eight));
    // Distance nodes carry their type, code and name apart from the label "code - name".
    const auto* distance = dynamic_cast<VRoadTree::VDistantionItemData*>(tree.GetItemData(eight));
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->typeName, L"ИЧ");
    EXPECT_EQ(distance->code, L"8");
    EXPECT_EQ(distance->name, L"Светлогорская");
    // -1 is what wxTreeCtrl reports for an item with no image set.
    EXPECT_EQ(tree.GetItemImage(eight), -1);

    // Sections are labelled "direction - way - start : end" and sorted by direction, then way.
    tree.Expand(eight);
    EXPECT_EQ(ChildLabels(tree, eight),
              (Texts{L"10301 - 1 - 12 км 500 м : 15 км 0 м", L"10301 - 2 - 12 км 0 м : 14 км 500 м",
                     L"10302 - 1 - 1 км 0 м : 3 км 0 м"}));
    const wxTreeItemId first = FindChild(tree, eight, L"10301 - 1 - 12 км 500 м : 15 км 0 м");
    EXPECT_FALSE(tree.ItemHasChildren(first));
    const auto* section = dynamic_cast<VRoadTree::VDistantionSectionItemData*>(tree.GetItemData(first));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->directionCode, L"10301");
    EXPECT_EQ(section->wayCode, L"1");
    // Item data keeps the section's exact range, not just the label text.
    EXPECT_TRUE(SameRange(section->range, WayRange(12, 500, 15, 0)));
    EXPECT_TRUE(prompter_.messages.empty());
}

// A road builds its statements and selects no section; a distance never
// expanded is read first, then all its sections are selected in order.
TEST_F(Trees, RoadTreeSelection)
{
    auto& tree = Make<VRoadTree>();
    const wxTreeItemId root = testing_support::AddRoads(tree, *db_);
    const wxTreeItemId north = FindChild(tree, root, L"17 Северная 'А'");
    // Selecting a road builds its choice from the road code and name, but selects no section and
    // leaves wayType at -1.
    tree.SelectItem(north);
    EXPECT_EQ(tree.GetChoice().caption, L"Северная 'А'");
    EXPECT_EQ(tree.GetChoice().sections.text, MakeRoadChoice(L"17", L"Северная 'А'").sections.text);
    EXPECT_TRUE(tree.GetSectionSelection().sections.empty());
    EXPECT_EQ(tree.GetSectionSelection().wayType, -1);

    tree.Expand(north);
    const wxTreeItemId eight = FindChild(tree, north, L"8 - Светлогорская");
    // The distance has not been read yet, so selecting it must read it first.
    ASSERT_EQ(tree.GetChildrenCount(eight), 0u);
    Statements(L"");
    // Selection reads the unread level with one TPL_DIST_SECTION statement, then selects all three
    // sections in tree order.
    tree.SelectItem(eight);
    EXPECT_EQ(Statements(L"TPL_DIST_SECTION"), 1u);
    EXPECT_EQ(tree.GetChildrenCount(eight), 3u);
    EXPECT_EQ(tree.GetChoice().caption, L"Северная 'А' ИЧ-8");
    EXPECT_EQ(SectionKeys(tree.GetSectionSelection()), (Texts{L"10301/1 12 500", L"10301/2 12 0", L"10302/1 1 0"}));
    EXPECT_EQ(tree.GetSectionSelection().wayType, -1);

    const wxTreeItemId second = FindChild(tree, eight, L"10301 - 2 - 12 км 0 м : 14 км 500 м");
    tree.SelectItem(second);
    // A single section's caption adds "direction-way" to the distance caption, and the direction
    // and way codes are bound as string parameters.
    EXPECT_EQ(tree.GetChoice().caption, L"Северная 'А' ИЧ-8 10301-2");
    EXPECT_EQ(SectionKeys(tree.GetSectionSelection()), Texts{L"10301/2 12 0"});
    EXPECT_EQ(ParameterTexts(tree.GetChoice().sections.parameters), (Texts{L"s:10301", L"s:2"}));

    // Selecting the root resets to the whole-database choice and clears the section selection.
    tree.SelectItem(root);
    EXPECT_EQ(tree.GetChoice().caption, L"Вся БД");
    EXPECT_TRUE(tree.GetSectionSelection().sections.empty());
}

TEST_F(Trees, StationTree)
{
    auto& tree = Make<VStationTree>();
    const wxTreeItemId root = testing_support::AddStations(tree, *db_);
    const wxTreeItemId station = FindChild(tree, root, L"1001 Берёзовка");
    // Selecting a station lists its parks and way kinds and selects one section with empty codes
    // and a zero start.
    tree.SelectItem(station);
    EXPECT_EQ(ChildLabels(tree, station), (Texts{L"Парк 'Б'", L"Чётный"}));
    ASSERT_EQ(tree.GetSectionSelection().sections.size(), 1u);
    EXPECT_EQ(SectionKeys(tree.GetSectionSelection()), Texts{L"/ 0 0"});

    const wxTreeItemId park = FindChild(tree, station, L"Парк 'Б'");
    // Parks get image 1 and a button before they are read; a way inside a park has no button.
    EXPECT_EQ(tree.GetItemImage(park), 1);
    EXPECT_TRUE(tree.ItemHasChildren(park));
    tree.Expand(park);
    EXPECT_EQ(ChildLabels(tree, park), (Texts{L"1", L"2"}));
    const wxTreeItemId way = FindChild(tree, park, L"2");
    EXPECT_FALSE(tree.ItemHasChildren(way));
    const auto* data = dynamic_cast<VStationTree::VStationWayItemData*>(tree.GetItemData(way));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->code, L"2");

    const wxTreeItemId quiet = FindChild(tree, root, L"3501 Тихая");
    // A station with nothing under it loses its button after expansion, and no box is shown.
    tree.Expand(quiet);
    EXPECT_FALSE(tree.ItemHasChildren(quiet));
    EXPECT_TRUE(prompter_.messages.empty());
}

// One node per way period, in way code and start order, the label ending
// with a blank and the dates kept as ISO dates; the sections of a period
// repeat its way code and dates.
TEST_F(Trees, DirectionTreeWayPeriods)
{
    auto& tree = Make<VDirectionTree>();
    const wxTreeItemId root = testing_support::AddDirections(tree, *db_);
    const wxTreeItemId main = FindChild(tree, root, L"Главные пути");
    const wxTreeItemId direction = FindChild(tree, main, L"10301");
    // Way periods come from one GET_WAY_COORD_DP call; sorted by way code, then start, so "1 - 10
    // км 0 м" comes before "1 - 10 км 250 м" and both before way 2.
    tree.Expand(direction);
    EXPECT_EQ(Statements(L"GET_WAY_COORD_DP"), 1u);
    EXPECT_EQ(ChildLabels(tree, direction),
              (Texts{L"1 - 10 км 0 м : 15 км 0 м ", L"1 - 10 км 250 м : 12 км 0 м ", L"2 - 10 км 0 м : 14 км 500 м "}));
    const wxTreeItemId older = FindChild(tree, direction, L"1 - 10 км 250 м : 12 км 0 м ");
    const auto* period = dynamic_cast<VDirectionTree::VWaySectionItemData*>(tree.GetItemData(older));
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->startDate, L"2020-01-01");
    EXPECT_EQ(period->endDate, L"2023-12-31");
    EXPECT_EQ(tree.GetItemImage(older), 1);
    EXPECT_TRUE(tree.ItemHasChildren(older));
    // The period filler commits through its guard, so no transaction is left open after a
    // successful read.
    EXPECT_TRUE(db_->GetOpenTransactions().empty()) << "the guard committed";

    // Expanding a period lists its sections, each labelled with the distance "type-code (name)"
    // and the part of the period's range it covers.
    tree.Expand(older);
    EXPECT_EQ(ChildLabels(tree, older), Texts{L"ПЧ-7 (Берёзовская) - 10 км 250 м : 12 км 0 м"});
    const wxTreeItemId section = FindChild(tree, older, L"ПЧ-7 (Берёзовская) - 10 км 250 м : 12 км 0 м");
    const auto* data = dynamic_cast<VDirectionTree::VWaySectionItemData*>(tree.GetItemData(section));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->wayCode, L"1");
    EXPECT_EQ(data->startDate, L"2020-01-01");
    EXPECT_EQ(data->endDate, L"2023-12-31");
    EXPECT_TRUE(SameRange(data->range, WayRange(10, 250, 12, 0)));
    EXPECT_FALSE(tree.ItemHasChildren(section));

    const wxTreeItemId current = FindChild(tree, direction, L"1 - 10 км 0 м : 15 км 0 м ");
    tree.Expand(current);
    EXPECT_EQ(ChildLabels(tree, current), (Texts{L"ПЧ-7 (Берёзовская) - 10 км 0 м : 12 км 500 м",
                                                 L"ИЧ-8 (Светлогорская) - 12 км 500 м : 15 км 0 м"}));
}

// A road filter lists the ways and sections of that road only, from the
// road statement, the name a bound value.
TEST_F(Trees, DirectionTreeRoadFilter)
{
    struct Case {
        const wchar_t* filter;
        size_t ways;
        size_t sections;
    };
    // The first road has 3 ways on direction 10301 and 2 sections in the current period; the
    // second has none.
    for (const Case c : {Case{L"Северная 'А'", 3, 2}, Case{L"Свердловская", 0, 0}}) {
        SCOPED_TRACE(testing::Message() << wxString(c.filter));
        // A fresh tree per case, so the filter of one case does not reach the next.
        auto& tree = Make<VDirectionTree>();
        tree.SetRoadFilter(c.filter);
        const wxTreeItemId root = testing_support::AddDirections(tree, *db_);
        const wxTreeItemId direction = FindChild(tree, FindChild(tree, root, L"Главные пути"), L"10301");
        Statements(L"");
        tree.Expand(direction);
        // With a filter set, the road-specific procedure runs in place of the unfiltered one.
        EXPECT_EQ(Statements(L"GET_WAY_ROAD_COORD_DP"), 1u);
        EXPECT_EQ(tree.GetChildrenCount(direction, false), c.ways);
        // With no ways there is no period to expand.
        if (c.ways == 0)
            continue;
        const wxTreeItemId current = FindChild(tree, direction, L"1 - 10 км 0 м : 15 км 0 м ");
        tree.Expand(current);
        // The road name is bound as a parameter, so a quote inside it, as in "Северная 'А'", needs
        // no escaping.
        EXPECT_TRUE(log_.Contains(kStatementLevel, L" and r.name=? order by ds.start_km"));
        EXPECT_EQ(tree.GetChildrenCount(current), c.sections);
    }
}

TEST_F(Trees, DirectionTreeSelection)
{
    auto& tree = Make<VDirectionTree>();
    const wxTreeItemId root = testing_support::AddDirections(tree, *db_);
    const wxTreeItemId stationWays = FindChild(tree, root, L"Станционные пути");
    // Station ways select wayType 1 and no sections.
    tree.SelectItem(stationWays);
    EXPECT_EQ(tree.GetChoice().caption, L"Станционные пути");
    EXPECT_EQ(tree.GetSectionSelection().wayType, 1);
    EXPECT_TRUE(tree.GetSectionSelection().sections.empty());

    const wxTreeItemId parkWays = FindChild(tree, stationWays, L"20002");
    // A park-way direction gets wayType 2; its ways are read before selection so the section list
    // is complete.
    tree.SelectItem(parkWays);
    EXPECT_EQ(tree.GetSectionSelection().wayType, 2);
    EXPECT_EQ(SectionKeys(tree.GetSectionSelection()), Texts{L"20002/1 0 0"}) << "read first, then selected";
    EXPECT_NE(tree.GetChoice().sections.text.find(L"d.enu_dir_type_id > 0  order by"), std::wstring::npos);

    const wxTreeItemId direction = FindChild(tree, FindChild(tree, root, L"Главные пути"), L"10302");
    // A main direction gets wayType 3 and its code as caption.
    tree.SelectItem(direction);
    EXPECT_EQ(tree.GetSectionSelection().wayType, 3);
    EXPECT_EQ(tree.GetChoice().caption, L"10302");

    const wxTreeItemId main = FindChild(tree, root, L"Главные пути");
    const wxTreeItemId way = FindChild(tree, main, L"10301");
    tree.Expand(way);
    const wxTreeItemId older = FindChild(tree, way, L"1 - 10 км 250 м : 12 км 0 м ");
    // Selecting a way period reads its one section and selects the period's whole range.
    tree.SelectItem(older);
    EXPECT_EQ(tree.GetChoice().caption, L"10301-1 10 км 250 м - 12 км 0 м");
    EXPECT_EQ(tree.GetChildrenCount(older), 1u) << "a way period is read when selected";
    EXPECT_EQ(SectionKeys(tree.GetSectionSelection()), Texts{L"10301/1 10 250"});
    const wxTreeItemId section = FindChild(tree, older, L"ПЧ-7 (Берёзовская) - 10 км 250 м : 12 км 0 м");
    // A section keeps the caption of its period but switches wayType to 0.
    tree.SelectItem(section);
    EXPECT_EQ(tree.GetChoice().caption, L"10301-1 10 км 250 м - 12 км 0 м");
    EXPECT_EQ(tree.GetSectionSelection().wayType, 0);

    tree.SelectItem(root);
    EXPECT_EQ(tree.GetChoice().caption, L"Вся БД");

    // A way kind without item data: nothing is built and the event stops.
    const wxTreeItemId bare = tree.AppendItem(root, L"без данных");
    wxTreeEvent event(wxEVT_TREE_SEL_CHANGED, &tree, bare);
    tree.OnSelChanged(event);
    EXPECT_FALSE(event.GetSkipped());
    EXPECT_EQ(tree.GetChoice().caption, L"Вся БД");
    wxTreeEvent other(wxEVT_TREE_SEL_CHANGED, &tree, stationWays);
    tree.OnSelChanged(other);
    EXPECT_TRUE(other.GetSkipped());
}

// A level whose statement fails: the box, a rollback, the tree thawed and
// the node unloaded with its button, read again on the next expansion.
TEST_F(Trees, FailedLevelStaysUnloaded)
{
    auto& tree = Make<VRoadTree>();
    const wxTreeItemId root = testing_support::AddRoads(tree, *db_);
    // Dropping this column makes the distance statement fail on the next read.
    Exec(L"alter table enu_dist_name drop name");
    const wxTreeItemId north = FindChild(tree, root, L"17 Северная 'А'");
    log_.Restart();
    tree.Expand(north);
    // The failure is shown once in a box captioned "Ошибка", rolled back and logged.
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].caption, L"Ошибка");
    EXPECT_TRUE(log_.Contains(L"Откат транзакции"));
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
    // Expansion unfreezes the tree even when the read fails.
    EXPECT_FALSE(tree.IsFrozen());
    // No children, but the button stays, so the node can still be expanded and retried.
    EXPECT_EQ(tree.GetChildrenCount(north), 0u);
    EXPECT_TRUE(tree.ItemHasChildren(north));

    tree.Collapse(north);
    Statements(L"");
    // The retry runs the statement again and, as the column is still gone, shows a second box.
    tree.Expand(north);
    EXPECT_EQ(Statements(L"ADM_DISTANTION"), 1u);
    EXPECT_EQ(prompter_.messages.size(), 2u);
}

// The way periods' filler keeps its commit guard: a failed statement is
// shown, no transaction stays open and the node stays unloaded.
TEST_F(Trees, FailedWayPeriodsStayUnloaded)
{
    auto& tree = Make<VDirectionTree>();
    const wxTreeItemId root = testing_support::AddDirections(tree, *db_);
    // Without this procedure the period read fails inside its commit guard.
    Exec(L"drop procedure GET_WAY_COORD_DP");
    const wxTreeItemId direction = FindChild(tree, FindChild(tree, root, L"Главные пути"), L"10301");
    tree.Expand(direction);
    EXPECT_EQ(prompter_.messages.size(), 1u);
    EXPECT_TRUE(db_->GetOpenTransactions().empty());
    EXPECT_FALSE(tree.IsFrozen());
    EXPECT_EQ(tree.GetChildrenCount(direction), 0u);
    EXPECT_TRUE(tree.ItemHasChildren(direction));
}

// Direction 10302 with its one way "1" and 40 more ways, "W01" to "W40"
// (km i to i + 1), and a last way "Z9": more children than a small batch.
class ManyWays : public Trees {
protected:
    // Small enough that the 42 ways of direction 10302 need six idle passes after the first batch.
    static constexpr size_t kBatch = 7;

    void SetUp() override
    {
        Trees::SetUp();
        // Ids 101 to 141; way i runs from km i to km i + 1.
        for (int i = 1; i <= 41; ++i) {
            wchar_t code[8];
            // Format for W01 to W40; for i = 41 the format has no conversion, the argument is
            // unused and the code is "Z9".
            std::swprintf(code, 8, i <= 40 ? L"W%02d" : L"Z9", i);
            Exec(L"insert into adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m) "
                 L"values (?, 2, ?, ?, 0, ?, 0)",
                 VIBParameters().AddInteger(100 + i).AddString(code).AddInteger(i).AddInteger(i + 1));
            // Labels built exactly as the tree makes them, trailing blank included.
            labels_.push_back(std::wstring(code) + L" - " + std::to_wstring(i) + L" км 0 м : " +
                              std::to_wstring(i + 1) + L" км 0 м ");
            // Keys for SectionKeys in the same order as the labels.
            keys_.push_back(L"10302/" + std::wstring(code) + L" " + std::to_wstring(i) + L" 0");
        }
    }
    // The tree with its first levels, the batch small, direction 10302
    // expanded: its first batch appended, the others pending.
    VDirectionTree& Expanded()
    {
        // The batch must be set before the levels are added and the direction expanded.
        auto& tree = Make<VDirectionTree>();
        tree.SetChildBatch(kBatch);
        root_ = testing_support::AddDirections(tree, *db_);
        direction_ = FindChild(tree, FindChild(tree, root_, L"Главные пути"), L"10302");
        // Resets the count so callers see only the expansion's statements.
        Statements(L"");
        tree.Expand(direction_);
        return tree;
    }
    // The first count entries, as a new vector; count must not exceed all.size().
    static Texts Prefix(const Texts& all, size_t count) { return Texts(all.begin(), all.begin() + count); }

    // Way "1" of 10302 sorts before "W01", so it heads both expected lists.
    Texts labels_{L"1 - 1 км 0 м : 3 км 0 м "};
    Texts keys_{L"10302/1 1 0"};
    wxTreeItemId root_;
    wxTreeItemId direction_;
};

// A node of many children: its first batch at once, the others one batch
// an idle event, all from the one statement, in order, with their buttons;
// selecting the node before they are all appended selects every section.
TEST_F(ManyWays, ChildrenAppendedInBatches)
{
    auto& tree = Expanded();
    EXPECT_EQ(Statements(L"GET_WAY_COORD_DP"), 1u);
    // Only the first 7 labels are in the tree right after expansion.
    EXPECT_EQ(ChildLabels(tree, direction_), Prefix(labels_, kBatch));
    EXPECT_TRUE(tree.HasPendingChildren());

    tree.SelectItem(direction_);
    // Selection covers all 42 sections from the rows already read, though only 7 children are
    // shown.
    EXPECT_EQ(SectionKeys(tree.GetSectionSelection()), keys_);
    EXPECT_EQ(tree.GetChildrenCount(direction_, false), kBatch) << "selecting appends nothing";

    // The idle events the window's event loop sends when it has nothing
    // else to do.
    ASSERT_TRUE(wxtestenv::PumpUntil(
        [&] {
            // Each idle pass appends one more batch; the loop gives up after 30 seconds.
            wxTheApp->ProcessIdle();
            return !tree.HasPendingChildren();
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(ChildLabels(tree, direction_), labels_);
    wxTreeItemIdValue cookie;
    // Every appended way keeps its button, not only the first batch.
    for (wxTreeItemId child = tree.GetFirstChild(direction_, cookie); child.IsOk();
         child = tree.GetNextChild(direction_, cookie))
        EXPECT_TRUE(tree.ItemHasChildren(child)) << tree.GetItemText(child);
    // Reselecting after all are appended gives the same 42 keys.
    tree.SelectItem(root_);
    tree.SelectItem(direction_);
    EXPECT_EQ(SectionKeys(tree.GetSectionSelection()), keys_);
    tree.Collapse(direction_);
    // The node stays loaded; expanding again runs no statement.
    tree.Expand(direction_);
    EXPECT_EQ(Statements(L"GET_WAY_COORD_DP"), 0u);
    EXPECT_TRUE(prompter_.messages.empty());
}

// A key, the type-ahead search, the wheel and the scroll bar reach every
// child: each appends the pending ones before the tree acts on it.
TEST_F(ManyWays, KeysAndScrollsReachEveryChild)
{
    // One way of moving past the appended children, and where the selection should end.
    struct Case {
        const char* name;
        std::function<void(wxTreeCtrl&)> send;
        // The label the tree's selection ends on; empty: not checked.
        std::wstring selected;
        // The selection starts on the last child appended, else on the node.
        bool fromLastAppended = false;
    };
    // Builds a sender for one key event type and code.
    const auto key = [](wxEventType type, int code) {
        return [type, code](wxTreeCtrl& tree) { testing_support::SendKey(tree, type, code); };
    };
    const std::wstring last = L"Z9 - 41 км 0 м : 42 км 0 м ";
    // First batch is labels_[0] to [6], ending on W06; down from there must land on labels_[7],
    // W07, which was still pending.
    const Case cases[] = {
        {"down from the last child appended", key(wxEVT_CHAR, WXK_DOWN), labels_[kBatch], true},
        {"search Z", key(wxEVT_CHAR, 'Z'), last},
        {"key down", key(wxEVT_KEY_DOWN, WXK_DOWN), L""},
        {"wheel", [](wxTreeCtrl& tree) { testing_support::SendWheelDown(tree); }, L""},
        {"scroll to the bottom",
         [](wxTreeCtrl& tree) { testing_support::SendScroll(tree, wxEVT_SCROLLWIN_BOTTOM); }, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh expanded tree per case, so every case starts with pending children.
        auto& tree = Expanded();
        tree.SelectItem(c.fromLastAppended ? tree.GetLastChild(direction_) : direction_);
        ASSERT_TRUE(tree.HasPendingChildren());
        c.send(tree);
        // Each input appends every pending child before the tree handles it.
        EXPECT_FALSE(tree.HasPendingChildren());
        EXPECT_EQ(ChildLabels(tree, direction_), labels_);
        if (!c.selected.empty()) {
            EXPECT_EQ(tree.GetItemText(tree.GetSelection()), c.selected);
        }
    }
}

// Deleting a node, or an item above it, drops its pending children; the
// node is read again when next expanded; a tree destroyed with pending
// children goes quietly.
TEST_F(ManyWays, DeletingDropsPendingChildren)
{
    auto& tree = Expanded();
    tree.Collapse(direction_);
    // Dropping the children drops their pending rest.
    tree.DeleteChildren(direction_);
    EXPECT_FALSE(tree.HasPendingChildren());
    // Restores the button so the next expansion reads the level again.
    tree.SetItemHasChildren(direction_, true);
    Statements(L"");
    tree.Expand(direction_);
    EXPECT_EQ(Statements(L"GET_WAY_COORD_DP"), 1u);
    EXPECT_EQ(ChildLabels(tree, direction_), Prefix(labels_, kBatch));
    EXPECT_TRUE(tree.HasPendingChildren());

    // Deleting an ancestor, here "Главные пути", drops the direction's pending children too.
    tree.Delete(tree.GetItemParent(direction_));
    EXPECT_FALSE(tree.HasPendingChildren());

    auto& other = Expanded();
    EXPECT_TRUE(other.HasPendingChildren());
    // Appends all pending children at once, without idle events.
    other.AppendPendingChildren();
    EXPECT_EQ(ChildLabels(other, direction_), labels_);
    other.Collapse(direction_);
    // Deleting all items leaves nothing pending either.
    other.DeleteAllItems();
    EXPECT_FALSE(other.HasPendingChildren());

    auto& destroyed = Expanded();
    ASSERT_TRUE(destroyed.HasPendingChildren());
    // Removed first so TearDown does not destroy it a second time.
    windows_.pop_back();
    destroyed.Destroy();
    // An idle pass after destruction must not try to append to the gone tree.
    wxTheApp->ProcessIdle();
}

// The section-set tree: a set, one of its sections, the root; an index
// outside the sets selects nothing and throws nothing.
TEST_F(Trees, SectionSetTree)
{
    // Built by hand with no database; the sets are set before the items that index them.
    auto* tree = new VSectionSetTree(wxtestenv::Frame());
    windows_.push_back(tree);
    VSectionSelection set;
    set.name = L"Набор";
    set.wayType = 4;
    // The second section starts at 12.7 m, checked below as truncated and as a literal in the
    // statement.
    set.sections = {{L"10301", L"2", WayRange(12, 0, 14, 500)}, {L"10301", L"1", WayRange(10, 12.7f, 12, 500)}};
    tree->SetSets({set});
    const wxTreeItemId root = tree->AddRoot(L"Наборы");
    // Indices 0 and 1 are valid; 5 lies past the one set and -1 before any section.
    const wxTreeItemId first = tree->AppendItem(root, L"Набор", -1, -1, new VSectionSetTree::VIndexItemData(0));
    const wxTreeItemId section = tree->AppendItem(first, L"10301-1", -1, -1, new VSectionSetTree::VIndexItemData(1));
    const wxTreeItemId stray = tree->AppendItem(root, L"нет", -1, -1, new VSectionSetTree::VIndexItemData(5));
    const wxTreeItemId straySection = tree->AppendItem(first, L"нет", -1, -1, new VSectionSetTree::VIndexItemData(-1));

    tree->SelectItem(first);
    EXPECT_EQ(tree->GetChoice().caption, L"Набор");
    EXPECT_EQ(tree->GetSectionSelection().name, L"Набор");
    EXPECT_EQ(tree->GetSectionSelection().wayType, 4);
    EXPECT_EQ(SectionKeys(tree->GetSectionSelection()), (Texts{L"10301/2 12 0", L"10301/1 10 12"}))
        << "the set as the host gave it";

    // A section of a set selects just that section, clears wayType to -1 and keeps the set's name.
    tree->SelectItem(section);
    EXPECT_EQ(SectionKeys(tree->GetSectionSelection()), Texts{L"10301/1 10 12"});
    EXPECT_EQ(tree->GetSectionSelection().wayType, -1);
    EXPECT_EQ(tree->GetSectionSelection().name, L"Набор") << "clearing keeps the name";
    EXPECT_NE(tree->GetChoice().sections.text.find(L"10 as start_km, 12 as start_m"), std::wstring::npos);

    const VStructureChoice before = tree->GetChoice();
    // Out-of-range indices must not throw and leave the statement text as before while emptying
    // the section list.
    EXPECT_NO_THROW(tree->SelectItem(stray));
    EXPECT_NO_THROW(tree->SelectItem(straySection));
    EXPECT_EQ(tree->GetChoice().sections.text, before.sections.text);
    EXPECT_TRUE(tree->GetSectionSelection().sections.empty());

    // The root gives an empty caption and the whole-database choice, and leaves the stored sets as
    // given.
    tree->SelectItem(root);
    EXPECT_EQ(tree->GetChoice().caption, L"");
    EXPECT_EQ(tree->GetChoice().sections.text, MakeWholeDatabaseChoice(L"").sections.text);
    EXPECT_EQ(tree->GetSets()[0].sections.size(), 2u) << "the sets are never changed";
}

// Keys and right clicks go to the window around the tree's parent.
TEST_F(Trees, SectionSetTreeHandsKeysToTheGrandparent)
{
    // Frame, panel, tree: the frame is the tree's grandparent, and destroying it in TearDown takes
    // the panel and tree with it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"host");
    windows_.push_back(frame);
    auto* panel = new wxPanel(frame);
    auto* tree = new VSectionSetTree(panel);
    int keys = 0, clicks = 0;
    // 'R' adds 1, any other key 100, so a wrong key code shows in the count.
    frame->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) { keys += e.GetKeyCode() == 'R' ? 1 : 100; });
    frame->Bind(wxEVT_RIGHT_DOWN, [&](wxMouseEvent&) { ++clicks; });

    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'R';
    key.SetEventObject(tree);
    // Both events are sent to the tree's own handler; each must reach the frame exactly once.
    tree->GetEventHandler()->ProcessEvent(key);
    wxMouseEvent click(wxEVT_RIGHT_DOWN);
    click.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(clicks, 1);
}

}  // namespace

}  // namespace structuretrees_window_test
