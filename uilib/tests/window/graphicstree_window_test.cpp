// The graphics tree over a description: every command changes the
// description and the items together, so that item n stands for list entry
// n after each one; the selection rules of the deletes; the keys; the
// context menu's entries by depth.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>

#include "baselib/encoding.h"
#include "dblib/testing/scriptedprompter.h"
#include "grlib/testing/graphfiles.h"
#include "uilib/graphicstree.h"
#include "uilib/testing/wxtestenv.h"

namespace graphicstree_window_test {

namespace {

using testing_support::ScriptedPrompter;

// Item n of the root carries and shows area n, item n of an area graph n.
void ExpectInStep(const VGraphicsTree& tree, const VGraphDescription& d, const std::string& what)
{
    const wxTreeItemId root = tree.GetRootItem();
    ASSERT_EQ(tree.GetChildrenCount(root, false), d.areas.size()) << what;
    EXPECT_EQ(tree.GetItemDepth(root), 0) << what;
    // The root has depth 0 and index -1; areas have depth 1 and graphs depth 2.
    EXPECT_EQ(tree.GetItemIndex(root), -1) << what;
    wxTreeItemIdValue cookie;
    int n = 0;
    // n counts the position among the root's children; each area's item data must carry that same
    // index.
    for (wxTreeItemId area = tree.GetFirstChild(root, cookie); area.IsOk(); area = tree.GetNextChild(root, cookie), ++n) {
        const auto* data = dynamic_cast<VGraphicsTree::VAreaItemData*>(tree.GetItemData(area));
        ASSERT_NE(data, nullptr) << what;
        EXPECT_EQ(data->index, n) << what;
        EXPECT_EQ(tree.GetItemIndex(area), n) << what;
        EXPECT_EQ(tree.GetItemDepth(area), 1) << what;
        EXPECT_EQ(tree.GetItemText(area), d.areas[n].name) << what << " area " << n;
        // Looking up area n must give back the very item found by walking the children.
        EXPECT_EQ(tree.GetAreaItem(n), area) << what;
        const auto& graphs = d.areas[n].axes.graphs;
        ASSERT_EQ(tree.GetChildrenCount(area, false), graphs.size()) << what << " area " << n;
        wxTreeItemIdValue graphCookie;
        int m = 0;
        for (wxTreeItemId graph = tree.GetFirstChild(area, graphCookie); graph.IsOk();
             graph = tree.GetNextChild(area, graphCookie), ++m) {
            const auto* g = dynamic_cast<VGraphicsTree::VGraphicsItemData*>(tree.GetItemData(graph));
            ASSERT_NE(g, nullptr) << what;
            EXPECT_EQ(g->index, m) << what;
            // Each graph item's data must carry a set graph.
            EXPECT_TRUE(g->graph) << what;
            EXPECT_EQ(tree.GetItemIndex(graph), m) << what;
            EXPECT_EQ(tree.GetItemDepth(graph), 2) << what;
            EXPECT_EQ(tree.GetItemText(graph), graphs[m].name) << what;
            EXPECT_EQ(tree.GetGraphItem(n, m), graph) << what;
        }
    }
}

// A description of areas placed as given, each with its number of graphs.
struct Shown {
    // The tree keeps a pointer to d, so d must outlive it; the destructor destroys the tree.
    VGraphDescription d;
    VGraphicsTree* tree = nullptr;
    ScriptedPrompter prompter;
    ScriptedPrompter::Scope scope{prompter};

    // Each pair is relPos and relSize. Areas beyond the graphs list get no graphs. Areas are named
    // "a<i>" and graphs "g<i>.<g>".
    Shown(const std::vector<std::pair<int, int>>& placed, const std::vector<int>& graphs)
    {
        d.name = L"Описание";
        for (std::size_t i = 0; i < placed.size(); ++i) {
            VGraphAreaDescription area(L"a" + std::to_wstring(i));
            area.relPos = placed[i].first;
            area.relSize = placed[i].second;
            for (int g = 0; g < (i < graphs.size() ? graphs[i] : 0); ++g)
                area.axes.graphs.emplace_back(L"g" + std::to_wstring(i) + L"." + std::to_wstring(g));
            d.areas.push_back(area);
        }
        // The tree is given a size so that its items have real bounding rectangles for the context
        // menu tests. Fill builds the items from d.
        tree = new VGraphicsTree(wxtestenv::Frame(), &d, wxID_ANY);
        tree->SetSize(300, 600);
        tree->Fill();
    }
    // The tree is a child of the shared frame, so it is destroyed here, or each case would leave a
    // tree behind.
    ~Shown() { tree->Destroy(); }

    void Select(const VGraphicsPlace& place)
    {
        // The place's first field is the depth: -1 for nothing, 0 for the root, 1 for an area, 2
        // for a graph.
        if (place.depth < 0)
            tree->Unselect();
        else if (place.depth == 0)
            tree->SelectItem(tree->GetRootItem());
        else if (place.depth == 1)
            tree->SelectItem(tree->GetAreaItem(place.area));
        else
            tree->SelectItem(tree->GetGraphItem(place.area, place.graph));
    }
    void Key(int code)
    {
        // A key-down event is sent straight to the tree's handler, as if the key had been pressed.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(event);
    }
    // Each area reads "name@relPos/relSize", e.g. "a1@40/30".
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        for (const auto& a : d.areas)
            names.push_back(a.name + L"@" + std::to_wstring(a.relPos) + L"/" + std::to_wstring(a.relSize));
        return names;
    }
};

TEST(GraphicsTree, FillShowsTheDescription)
{
    // There are two areas, the first with two graphs and the second with none.
    Shown s({{0, 50}, {50, 50}}, {2, 0});
    EXPECT_EQ(s.tree->GetItemText(s.tree->GetRootItem()), L"Описание");
    EXPECT_TRUE(s.tree->IsExpanded(s.tree->GetRootItem()));
    EXPECT_FALSE(s.tree->HasFlag(wxTR_HIDE_ROOT));
    EXPECT_TRUE(s.tree->HasFlag(wxTR_HAS_BUTTONS));
    EXPECT_TRUE(s.tree->HasFlag(wxTR_LINES_AT_ROOT));
    EXPECT_EQ(s.tree->GetItemImage(s.tree->GetAreaItem(0)), -1);
    ExpectInStep(*s.tree, s.d, "fill");
    EXPECT_FALSE(s.tree->IsGraphSelected());
    s.Select({0, -1, -1});
    EXPECT_FALSE(s.tree->IsGraphSelected());
    s.Select({1, 0, -1});
    EXPECT_FALSE(s.tree->IsGraphSelected());
    // A place is depth, area and graph, with -1 where a level does not apply.
    EXPECT_EQ(s.tree->GetSelectedPlace(), (VGraphicsPlace{1, 0, -1}));
    s.Select({2, 0, 1});
    EXPECT_TRUE(s.tree->IsGraphSelected());
    EXPECT_EQ(s.tree->GetSelectedPlace(), (VGraphicsPlace{2, 0, 1}));
    // Area 1 has no graphs, and there is no area 2.
    EXPECT_FALSE(s.tree->GetGraphItem(1, 0).IsOk());
    EXPECT_FALSE(s.tree->GetAreaItem(2).IsOk());
}

// One table: the areas, where the selection is, the command and the
// operator's answers; what the areas become and where the selection ends.
TEST(GraphicsTree, EveryCommandKeepsItemsAndListsInStep)
{
    enum class Command { AddArea, AddEmptyAreas, DeleteArea, DeleteAllAreas, AddGraph, DeleteGraph };
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> areas;
        std::vector<int> graphs;
        VGraphicsPlace selected;
        Command command;
        std::vector<bool> answers;
        std::optional<std::wstring> count;
        std::vector<std::wstring> names;
        VGraphicsPlace after;
    };
    // The root place and the no-selection place are used across the table.
    const VGraphicsPlace root{0, -1, -1}, none{-1, -1, -1};
    // Worked rows: adding on the root appends "Область" at 40+30=70 with size 100. Adding on area
    // 0 inserts after it at 0+10=10. Three empty areas share the remaining 100-40=60 as 20 each.
    // Deleting an area selects the previous one, or the root when the first goes. Deleting a graph
    // selects the previous graph, or its area when the first goes.
    const Case cases[] = {
        {"area on the root", {{0, 40}, {40, 30}}, {}, root, Command::AddArea, {}, {},
         {L"a0@0/40", L"a1@40/30", L"Область@70/100"}, root},
        {"area after the first of three", {{0, 10}, {10, 20}, {30, 30}}, {1, 1, 1}, {1, 0, -1}, Command::AddArea, {},
         {}, {L"a0@0/10", L"Область@10/100", L"a1@10/20", L"a2@30/30"}, {1, 0, -1}},
        {"area with a graph selected", {{0, 50}, {50, 20}}, {1, 1}, {2, 0, 0}, Command::AddArea, {}, {},
         {L"a0@0/50", L"a1@50/20", L"Область@70/100"}, {2, 0, 0}},
        {"area with nothing selected", {{0, 50}}, {}, none, Command::AddArea, {}, {},
         {L"a0@0/50", L"Область@50/100"}, none},
        {"three empty areas", {{0, 40}}, {}, root, Command::AddEmptyAreas, {}, L"3",
         {L"a0@0/40", L"Область@40/20", L"Область@60/20", L"Область@80/20"}, root},
        {"a wrong count", {{0, 40}}, {}, root, Command::AddEmptyAreas, {}, L"101", {L"a0@0/40"}, root},
        {"delete the first area", {{0, 10}, {10, 20}}, {2, 1}, {1, 0, -1}, Command::DeleteArea, {true}, {},
         {L"a1@10/20"}, root},
        {"delete a later area", {{0, 10}, {10, 20}, {30, 30}}, {1, 2, 0}, {1, 2, -1}, Command::DeleteArea, {true}, {},
         {L"a0@0/10", L"a1@10/20"}, {1, 1, -1}},
        {"delete a middle area", {{0, 10}, {10, 20}, {30, 30}}, {1, 2, 3}, {1, 1, -1}, Command::DeleteArea, {true},
         {}, {L"a0@0/10", L"a2@30/30"}, {1, 0, -1}},
        {"delete an area: No", {{0, 10}, {10, 20}}, {}, {1, 1, -1}, Command::DeleteArea, {false}, {},
         {L"a0@0/10", L"a1@10/20"}, {1, 1, -1}},
        {"delete all areas", {{0, 10}, {10, 20}}, {3, 1}, root, Command::DeleteAllAreas, {true}, {}, {}, root},
        {"delete all areas: No", {{0, 10}}, {1}, root, Command::DeleteAllAreas, {false}, {}, {L"a0@0/10"}, root},
        {"graph on an area", {{0, 10}, {10, 20}}, {0, 2}, {1, 1, -1}, Command::AddGraph, {}, {},
         {L"a0@0/10", L"a1@10/20"}, {1, 1, -1}},
        {"graph beside a graph", {{0, 10}, {10, 20}}, {0, 2}, {2, 1, 0}, Command::AddGraph, {}, {},
         {L"a0@0/10", L"a1@10/20"}, {2, 1, 0}},
        {"delete the first graph", {{0, 10}}, {3}, {2, 0, 0}, Command::DeleteGraph, {true}, {}, {L"a0@0/10"},
         {1, 0, -1}},
        {"delete a later graph", {{0, 10}}, {3}, {2, 0, 2}, Command::DeleteGraph, {true}, {}, {L"a0@0/10"},
         {2, 0, 1}},
        {"delete a middle graph", {{0, 10}}, {3}, {2, 0, 1}, Command::DeleteGraph, {true}, {}, {L"a0@0/10"},
         {2, 0, 0}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh description and tree.
        Shown s(c.areas, c.graphs);
        s.Select(c.selected);
        s.prompter.answers.assign(c.answers.begin(), c.answers.end());
        // Only the empty-areas command asks for a count, e.g. "3"; "101" is refused and leaves the
        // areas unchanged.
        if (c.command == Command::AddEmptyAreas)
            s.prompter.textAnswers.push_back(c.count);
        // The graph counts are taken before the command, so adding a graph can be shown to add
        // exactly one.
        std::vector<std::size_t> graphsBefore;
        for (const auto& a : s.d.areas)
            graphsBefore.push_back(a.axes.graphs.size());
        switch (c.command) {
        case Command::AddArea:
            s.tree->AddArea();
            break;
        case Command::AddEmptyAreas:
            s.tree->AddEmptyAreas();
            break;
        case Command::DeleteArea:
            s.tree->DeleteArea();
            break;
        case Command::DeleteAllAreas:
            s.tree->DeleteAllAreas();
            break;
        case Command::AddGraph:
            s.tree->AddGraph();
            break;
        case Command::DeleteGraph:
            s.tree->DeleteGraph();
            break;
        }
        EXPECT_EQ(s.Names(), c.names) << c.what;
        ExpectInStep(*s.tree, s.d, c.what);
        EXPECT_EQ(s.tree->GetSelectedPlace(), c.after) << c.what;
        EXPECT_TRUE(s.prompter.answers.empty()) << c.what;
        // An added graph goes to the selected area, or the area of the selected graph. It is named
        // "График", appended last, and its area is expanded.
        if (c.command == Command::AddGraph) {
            const int area = c.selected.area;
            ASSERT_EQ(s.d.areas[area].axes.graphs.size(), graphsBefore[area] + 1) << c.what;
            EXPECT_EQ(s.d.areas[area].axes.graphs.back().name, L"График") << c.what;
            EXPECT_TRUE(s.tree->IsExpanded(s.tree->GetAreaItem(area))) << c.what;
        }
        // Every delete-graph row works on one area of three graphs; only the selected graph may
        // go.
        if (c.command == Command::DeleteGraph) {
            EXPECT_EQ(s.d.areas[0].axes.graphs.size(), 2u) << c.what;
            std::vector<std::wstring> left;
            for (const auto& g : s.d.areas[0].axes.graphs)
                left.push_back(g.name);
            std::vector<std::wstring> expected{L"g0.0", L"g0.1", L"g0.2"};
            expected.erase(expected.begin() + c.selected.graph);
            EXPECT_EQ(left, expected) << c.what;
        }
    }
}

TEST(GraphicsTree, CommandsInARowStayInStep)
{
    Shown s({{0, 30}}, {1});
    // The three Yes answers confirm the graph delete, the area delete and the delete of all areas;
    // the "2" splits the 70 left after 30 into two areas of 35.
    s.prompter.answers = {true, true, true};
    s.prompter.textAnswers = {std::wstring(L"2")};
    s.Select({0, -1, -1});
    s.tree->AddEmptyAreas();  // 30/35 and 65/35
    s.Select({1, 0, -1});
    s.tree->AddArea();   // after the first
    s.tree->AddGraph();  // to the first
    s.Select({1, 1, -1});
    s.tree->AddGraph();
    s.Select({2, 1, 0});
    s.tree->AddGraph();
    s.tree->DeleteGraph();  // the first graph of the second area
    // Deleting graph 0 moves the selection to its area, as in the table.
    EXPECT_EQ(s.tree->GetSelectedPlace(), (VGraphicsPlace{1, 1, -1}));
    s.Select({1, 0, -1});
    s.tree->DeleteArea();
    ExpectInStep(*s.tree, s.d, "in a row");
    // With a0 deleted, the area inserted at 30/100 becomes first and keeps its one graph.
    EXPECT_EQ(s.Names(), (std::vector<std::wstring>{L"Область@30/100", L"Область@30/35", L"Область@65/35"}));
    EXPECT_EQ(s.d.areas[0].axes.graphs.size(), 1u);
    s.Select({0, -1, -1});
    s.tree->DeleteAllAreas();
    ExpectInStep(*s.tree, s.d, "all deleted");
    EXPECT_TRUE(s.d.areas.empty());
}

TEST(GraphicsTree, KeysActByTheSelectedDepth)
{
    Shown s({{0, 10}, {10, 10}}, {2, 0});
    // Nothing selected: neither key does anything, and nothing is asked.
    s.tree->Unselect();
    s.Key(WXK_DELETE);
    s.Key(WXK_INSERT);
    EXPECT_EQ(s.d.areas.size(), 2u);
    EXPECT_TRUE(s.prompter.questions.empty());

    // Insert on a graph adds one to its area, 2 to 3. Delete asks about the graph, and the Yes
    // removes one again.
    s.Select({2, 0, 1});
    s.Key(WXK_INSERT);
    EXPECT_EQ(s.d.areas[0].axes.graphs.size(), 3u);
    s.prompter.answers = {true};
    s.Key(WXK_DELETE);
    EXPECT_EQ(s.prompter.questions.back().text, L"Удалить график?");
    EXPECT_EQ(s.d.areas[0].axes.graphs.size(), 2u);

    // On area 1 at 10/10, Insert appends an area at 10+10=20. The No answer to the delete question
    // keeps it.
    s.Select({1, 1, -1});
    s.Key(WXK_INSERT);
    EXPECT_EQ(s.d.areas.size(), 3u);
    EXPECT_EQ(s.d.areas[2].relPos, 20);
    s.prompter.answers = {false};
    s.Key(WXK_DELETE);
    EXPECT_EQ(s.prompter.questions.back().text, L"Удалить область?");

    // On the root, Insert appends a fourth area, and Delete with Yes removes all of them.
    s.Select({0, -1, -1});
    s.Key(WXK_INSERT);
    EXPECT_EQ(s.d.areas.size(), 4u);
    s.prompter.answers = {true};
    s.Key(WXK_DELETE);
    EXPECT_EQ(s.prompter.questions.back().text, L"Удалить все области?");
    EXPECT_TRUE(s.d.areas.empty());
    ExpectInStep(*s.tree, s.d, "keys");
}

// Reads an entry's enabled state as the last PrepareContextMenu left it.
bool MenuEnabled(VGraphicsTree& tree, int id) { return tree.GetContextMenu().IsEnabled(id); }

VGraphicsMenuState MenuStates(VGraphicsTree& tree)
{
    // The fields run in this order: add area, add empty areas, delete area, delete all areas, add
    // graph, delete graph.
    return {MenuEnabled(tree, kMenuAddArea),   MenuEnabled(tree, kMenuAddEmptyAreas),
            MenuEnabled(tree, kMenuDeleteArea), MenuEnabled(tree, kMenuDeleteAllAreas),
            MenuEnabled(tree, kMenuAddGraph),  MenuEnabled(tree, kMenuDeleteGraph)};
}

wxPoint MiddleOf(VGraphicsTree& tree, const wxTreeItemId& item)
{
    wxRect rect;
    // textOnly is true; the item must be visible for its rectangle to be found.
    EXPECT_TRUE(tree.GetBoundingRect(item, rect, true));
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

TEST(GraphicsTree, ContextMenuEntriesByDepth)
{
    Shown s({{0, 10}}, {1});
    // The predicate is never true; this only lets pending window events run for 50 ms before
    // rectangles are read.
    wxtestenv::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    wxMenu& menu = s.tree->GetContextMenu();
    const std::vector<std::pair<int, std::wstring>> entries{{1, L"Добавить область"},
                                                            {2, L"Добавить пустые области"},
                                                            {4, L"Удалить область"},
                                                            {5, L"Удалить все области"},
                                                            {6, L"Добавить график"},
                                                            {8, L"Удалить график"}};
    // Seven items: six entries plus one separator at position 4. The entries are looked up by
    // their ids.
    ASSERT_EQ(menu.GetMenuItemCount(), 7u);
    EXPECT_TRUE(menu.FindItemByPosition(4)->IsSeparator());
    for (const auto& [id, text] : entries)
        EXPECT_EQ(menu.GetLabelText(id), text) << id;

    const wxTreeItemId graph = s.tree->GetGraphItem(0, 0);
    s.tree->Expand(s.tree->GetAreaItem(0));
    // Pointing at a graph selects it and enables only the graph entries.
    s.tree->PrepareContextMenu(MiddleOf(*s.tree, graph));
    EXPECT_EQ(s.tree->GetSelection(), graph);
    EXPECT_EQ(MenuStates(*s.tree), (VGraphicsMenuState{false, false, false, false, true, true}));
    s.tree->PrepareContextMenu(MiddleOf(*s.tree, s.tree->GetAreaItem(0)));
    // On an area, every entry but delete graph is enabled.
    EXPECT_EQ(MenuStates(*s.tree), (VGraphicsMenuState{true, true, true, true, true, false}));
    s.tree->PrepareContextMenu(MiddleOf(*s.tree, s.tree->GetRootItem()));
    // On the root, neither delete area nor the graph entries are enabled.
    EXPECT_EQ(MenuStates(*s.tree), (VGraphicsMenuState{true, true, false, true, false, false}));

    // Empty space with a graph selected: the root's entries, the selection
    // stays.
    s.tree->SelectItem(graph);
    // This point lies below every item of the 300×600 tree.
    s.tree->PrepareContextMenu(wxPoint(150, 580));
    EXPECT_EQ(s.tree->GetSelection(), graph);
    EXPECT_EQ(MenuStates(*s.tree), (VGraphicsMenuState{true, true, false, true, false, false}));

    // An empty root offers no "Удалить все области".
    Shown empty({}, {});
    empty.tree->PrepareContextMenu(MiddleOf(*empty.tree, empty.tree->GetRootItem()));
    // With no areas, there is nothing for delete all to remove.
    EXPECT_EQ(MenuStates(*empty.tree), (VGraphicsMenuState{true, true, false, false, false, false}));
}

// The menu's commands reach the tree by their ids.
TEST(GraphicsTree, MenuCommandsRunTheirCommands)
{
    Shown s({{0, 10}}, {0});
    // The area is selected: the menu's add graph gives area 0 one graph, and add area inserts a
    // second area after it.
    s.Select({1, 0, -1});
    wxCommandEvent addGraph(wxEVT_MENU, kMenuAddGraph);
    s.tree->GetEventHandler()->ProcessEvent(addGraph);
    wxCommandEvent addArea(wxEVT_MENU, kMenuAddArea);
    s.tree->GetEventHandler()->ProcessEvent(addArea);
    EXPECT_EQ(s.d.areas.size(), 2u);
    EXPECT_EQ(s.d.areas[0].axes.graphs.size(), 1u);
    ExpectInStep(*s.tree, s.d, "menu");
}

TEST(GraphicsTree, ANullDescriptionIsRefused)
{
    // Building the tree over a null description throws std::runtime_error.
    EXPECT_THROW(VGraphicsTree(wxtestenv::Frame(), nullptr, wxID_ANY), std::runtime_error);
}

}  // namespace

}  // namespace graphicstree_window_test
