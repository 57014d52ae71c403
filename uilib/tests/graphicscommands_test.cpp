/*
 * Tests the editing functions behind the graphics tree. These cover inserting areas, parsing and
 * laying out empty areas, adding and removing graphs and areas, menu states by tree depth, the
 * selection after a delete, and the delete questions. WithAreas builds descriptions with named
 * areas at given positions and sizes. Layout flattens a description into name, position and size
 * triples, which compare with == and print readably through PrintTo when gtest reports a failure.
 * Questions and text prompts go through a scripted prompter that supplies answers and records what
 * was asked.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/graphicscommands.h"

namespace graphicscommands_test {

namespace {

using testing_support::ScriptedPrompter;

// Areas at these positions with these sizes, named "a0", "a1", ...
VGraphDescription WithAreas(const std::vector<std::pair<int, int>>& placed)
{
    // Names come from the current count, so the areas are named a0, a1, ... in input order.
    VGraphDescription d;
    for (const auto& [pos, size] : placed) {
        VGraphAreaDescription area(L"a" + std::to_wstring(d.areas.size()));
        area.relPos = pos;
        area.relSize = size;
        d.areas.push_back(area);
    }
    return d;
}

struct Placed {
    std::wstring name;
    int pos;
    int size;
    // The defaulted comparison compares name, position and size member by member.
    bool operator==(const Placed&) const = default;
};

std::vector<Placed> Layout(const VGraphDescription& d)
{
    std::vector<Placed> out;
    for (const auto& a : d.areas)
        out.push_back({a.name, a.relPos, a.relSize});
    return out;
}

// gtest finds this overload by argument lookup in the same namespace and prints e.g. "a1@10/20".
void PrintTo(const Placed& p, std::ostream* os) { *os << WStringToUtf8(p.name) << "@" << p.pos << "/" << p.size; }

TEST(GraphicsCommands, AddAreaPlacesTheNewAreaWhereItsPredecessorEnds)
{
    const VGraphDescription three = WithAreas({{0, 10}, {10, 20}, {40, 30}});
    // The new area is inserted just after index after, starting where that area ends: after 0 it
    // goes at 0+10=10. The root (-1), the last area and the out-of-range index 3 all append after
    // the last area, at 40+30=70. Each new area has size 100.
    const struct {
        const char* what;
        int after;
        int index;
        std::vector<Placed> layout;
    } cases[] = {
        {"the root", -1, 3,
         {{L"a0", 0, 10}, {L"a1", 10, 20}, {L"a2", 40, 30}, {L"Область", 70, 100}}},
        {"after the first", 0, 1,
         {{L"a0", 0, 10}, {L"Область", 10, 100}, {L"a1", 10, 20}, {L"a2", 40, 30}}},
        {"after the last", 2, 3,
         {{L"a0", 0, 10}, {L"a1", 10, 20}, {L"a2", 40, 30}, {L"Область", 70, 100}}},
        {"a graph or nothing: as the root", 3, 3,
         {{L"a0", 0, 10}, {L"a1", 10, 20}, {L"a2", 40, 30}, {L"Область", 70, 100}}},
    };
    for (const auto& c : cases) {
        VGraphDescription d = three;
        EXPECT_EQ(AddAreaAfter(d, c.after), c.index) << c.what;
        EXPECT_EQ(Layout(d), c.layout) << c.what;
        EXPECT_EQ(d.areas[c.index].axes.name, L"Область") << c.what;
        // The whole axes must equal a fresh description carrying the area's name, not just the
        // name.
        EXPECT_EQ(d.areas[c.index].axes, VGraphAxesDescription(L"Область")) << c.what;
    }
    VGraphDescription empty;
    // On an empty description the new area is index 0 at position 0.
    EXPECT_EQ(AddAreaAfter(empty, -1), 0);
    EXPECT_EQ(Layout(empty), (std::vector<Placed>{{L"Область", 0, 100}}));
}

TEST(GraphicsCommands, EmptyAreaCountTakesZeroToAHundred)
{
    // Accepted: an optional sign, leading zeros and values from 0 to 100, with "-0" read as 0.
    // Refused: spaces, decimals, text, a bare sign, a doubled sign, an out-of-range value, and a
    // full-width digit.
    const struct {
        std::wstring text;
        std::optional<int> count;
    } cases[] = {
        {L"0", 0}, {L"3", 3}, {L"9", 9}, {L"+2", 2}, {L"-0", 0}, {L"100", 100}, {L"+100", 100}, {L"0100", 100},
        {L"000000000000000000007", 7}, {L"101", std::nullopt}, {L"-1", std::nullopt}, {L"abc", std::nullopt},
        {L"99999999999", std::nullopt}, {L"", std::nullopt}, {L"+", std::nullopt}, {L"-", std::nullopt},
        {L" 3", std::nullopt}, {L"3 ", std::nullopt}, {L"3.0", std::nullopt}, {L"+-3", std::nullopt},
        {L"３", std::nullopt},  // a full-width digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseEmptyAreaCount(c.text), c.count) << WStringToUtf8(c.text);
}

TEST(GraphicsCommands, EmptyAreasShareTheFreeSpace)
{
    // The free space is 100 minus the end of the last area, shared by integer division. 100-40=60
    // gives three areas of 20 at 40, 60 and 80; 100-99=1 gives two areas of 0 at 99; an empty list
    // gives 33 each at 0, 33 and 66. With no room (ending at 100, or 50+60=110) the error comes
    // without a question. A bad count is reported after the question.
    const struct {
        std::vector<std::pair<int, int>> areas;
        std::optional<std::wstring> answer;  // nullopt: no question asked or cancelled
        bool asked;
        std::vector<Placed> added;
        std::wstring message;
    } cases[] = {
        {{{0, 40}}, L"3", true, {{L"Область", 40, 20}, {L"Область", 60, 20}, {L"Область", 80, 20}}, L""},
        {{{0, 99}}, L"2", true, {{L"Область", 99, 0}, {L"Область", 99, 0}}, L""},
        {{}, L"3", true, {{L"Область", 0, 33}, {L"Область", 33, 33}, {L"Область", 66, 33}}, L""},
        {{{0, 40}}, L"0", true, {}, L""},
        {{{0, 40}}, std::nullopt, true, {}, L""},  // cancelled
        {{{0, 100}}, std::nullopt, false, {}, L"Недостаточно места для добавления областей"},
        {{{50, 60}}, std::nullopt, false, {}, L"Недостаточно места для добавления областей"},
        {{{0, 40}}, L"abc", true, {}, L"Необходимо ввести целое положительное число"},
        {{{0, 40}}, L"-1", true, {}, L"Необходимо ввести целое положительное число"},
        {{{0, 40}}, L"101", true, {}, L"Необходимо ввести целое положительное число"},
        {{{0, 40}}, L"99999999999", true, {}, L"Необходимо ввести целое положительное число"},
    };
    for (const auto& c : cases) {
        VGraphDescription d = WithAreas(c.areas);
        const std::size_t before = d.areas.size();
        ScriptedPrompter prompter;
        // An answer is queued only when a question is expected; a queued nullopt answers that
        // question as cancelled.
        if (c.asked)
            prompter.textAnswers.push_back(c.answer);
        const int added = RunAddEmptyAreas(d, prompter);
        const std::string what = c.answer ? WStringToUtf8(*c.answer) : "-";
        EXPECT_EQ(added, static_cast<int>(c.added.size())) << what;
        const std::vector<Placed> layout = Layout(d);
        // Only the areas appended after the original ones are compared.
        EXPECT_EQ(std::vector<Placed>(layout.begin() + before, layout.end()), c.added) << what;
        ASSERT_EQ(prompter.textQuestions.size(), c.asked ? 1u : 0u) << what;
        if (c.asked) {
            EXPECT_EQ(prompter.textQuestions[0].caption, L"Стандартные области");
            EXPECT_EQ(prompter.textQuestions[0].prompt, L"Введите количество пустых областей");
            EXPECT_EQ(prompter.textQuestions[0].initial, L"0");
        }
        if (c.message.empty()) {
            EXPECT_TRUE(prompter.messages.empty()) << what;
        } else {
            ASSERT_EQ(prompter.messages.size(), 1u) << what;
            EXPECT_EQ(prompter.messages[0].caption, L"Ошибка");
            EXPECT_EQ(prompter.messages[0].text, c.message);
            EXPECT_EQ(prompter.messages[0].icon, VPromptIcon::Error);
        }
    }
}

TEST(GraphicsCommands, OnlyTheLastEmptyAreaShowsTheXScaleAndCoordinates)
{
    VGraphDescription d = WithAreas({{0, 40}});
    // Every new area shows the Y scale; only the last of the three shows the X scale and X
    // coordinates.
    AddEmptyAreasBelow(d, 3);
    ASSERT_EQ(d.areas.size(), 4u);
    for (int i = 1; i <= 3; ++i) {
        const VGraphAxesDescription& axes = d.areas[i].axes;
        EXPECT_TRUE(axes.showYScale) << i;
        EXPECT_EQ(axes.showXScale, i == 3) << i;
        EXPECT_EQ(axes.showXCoord, i == 3) << i;
        EXPECT_EQ(axes.name, L"Область");
    }
    // The area that was there is left alone.
    EXPECT_FALSE(d.areas[0].axes.showYScale);
}

// Positions read from a file may be anything: the sums stay within int.
TEST(GraphicsCommands, ExtremePositionsNeitherOverflowNorGrowTheList)
{
    // INT_MAX+10 would overflow, so the used space stays at INT_MAX. An area added after it starts
    // there, and no empty area fits.
    VGraphDescription high = WithAreas({{INT_MAX, 10}});
    EXPECT_EQ(GetUsedAreaSpace(high), INT_MAX);
    AddAreaAfter(high, 0);
    EXPECT_EQ(high.areas[1].relPos, INT_MAX);
    ScriptedPrompter prompter;
    EXPECT_EQ(RunAddEmptyAreas(high, prompter), 0);
    EXPECT_EQ(prompter.messages.at(0).text, L"Недостаточно места для добавления областей");

    VGraphDescription low = WithAreas({{INT_MIN, -10}});
    // INT_MIN plus a size of -10 stays at INT_MIN. The empty area placed there gets size INT_MAX
    // instead of an overflowed difference.
    EXPECT_EQ(GetUsedAreaSpace(low), INT_MIN);
    AddEmptyAreasBelow(low, 1);
    EXPECT_EQ(low.areas[1].relPos, INT_MIN);
    EXPECT_EQ(low.areas[1].relSize, INT_MAX);
}

TEST(GraphicsCommands, GraphsAreAddedAndRemovedWithinTheirArea)
{
    VGraphDescription d = WithAreas({{0, 50}, {50, 50}});
    // The result is the new graph's index within its area, 0 and then 1. An area index outside the
    // list gives -1.
    EXPECT_EQ(AddGraphToArea(d, 1), 0);
    EXPECT_EQ(AddGraphToArea(d, 1), 1);
    EXPECT_EQ(d.areas[1].axes.graphs[1], VStaticGraphDescription(L"График"));
    EXPECT_EQ(AddGraphToArea(d, 2), -1);
    EXPECT_EQ(AddGraphToArea(d, -1), -1);
    d.areas[1].axes.graphs[0].name = L"first";
    // Each call fails: graph 2 is past the end of area 1, area 0 has no graphs, and area 5 does
    // not exist.
    EXPECT_FALSE(RemoveGraph(d, 1, 2));
    EXPECT_FALSE(RemoveGraph(d, 0, 0));
    EXPECT_FALSE(RemoveGraph(d, 5, 0));
    EXPECT_TRUE(RemoveGraph(d, 1, 1));
    ASSERT_EQ(d.areas[1].axes.graphs.size(), 1u);
    EXPECT_EQ(d.areas[1].axes.graphs[0].name, L"first");
    EXPECT_FALSE(RemoveArea(d, 2));
    EXPECT_FALSE(RemoveArea(d, -1));
    EXPECT_TRUE(RemoveArea(d, 0));
    // Removing area 0 leaves a1 at its own position of 50; the remaining areas are not shifted.
    EXPECT_EQ(Layout(d), (std::vector<Placed>{{L"a1", 50, 50}}));

    // The first graph and a later area go, their neighbours stay.
    EXPECT_FALSE(RemoveGraph(d, 0, -1));
    EXPECT_TRUE(RemoveGraph(d, 0, 0));
    EXPECT_TRUE(d.areas[0].axes.graphs.empty());
    VGraphDescription three = WithAreas({{0, 30}, {30, 30}, {60, 30}});
    EXPECT_TRUE(RemoveArea(three, 1));
    EXPECT_EQ(Layout(three), (std::vector<Placed>{{L"a0", 0, 30}, {L"a2", 60, 30}}));
}

TEST(GraphicsCommands, MenuStatesByDepth)
{
    using S = VGraphicsMenuState;
    // Depth -1 gives the same state as depth 0. rootHasChildren changes only the fourth flag at
    // those depths. Depth 1 enables five flags, depth 2 a different set, and depth 3 or more gives
    // no state at all.
    const struct {
        int depth;
        bool rootHasChildren;
        std::optional<S> state;
    } cases[] = {
        {-1, false, S{true, true, false, false, false, false}},
        {-1, true, S{true, true, false, true, false, false}},
        {0, false, S{true, true, false, false, false, false}},
        {0, true, S{true, true, false, true, false, false}},
        {1, true, S{true, true, true, true, true, false}},
        {2, true, S{false, false, false, false, true, true}},
        {3, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetGraphicsMenuState(c.depth, c.rootHasChildren), c.state) << c.depth << c.rootHasChildren;
}

TEST(GraphicsCommands, AfterADeleteThePreviousItemElseTheParent)
{
    // Places are depth, area, graph. Deleting a graph selects the previous graph, and deleting the
    // first graph selects its area. Deleting an area selects the previous area, and deleting the
    // first area selects the root. The root and a negative depth both lead to the root.
    const struct {
        VGraphicsPlace deleted, selected;
    } cases[] = {
        {{1, 0, -1}, {0, -1, -1}},
        {{1, 1, -1}, {1, 0, -1}},
        {{1, 2, -1}, {1, 1, -1}},
        {{2, 1, 0}, {1, 1, -1}},
        {{2, 1, 1}, {2, 1, 0}},
        {{2, 1, 3}, {2, 1, 2}},
        {{0, -1, -1}, {0, -1, -1}},
        {{-1, 3, 3}, {0, -1, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPlaceAfterDelete(c.deleted), c.selected) << c.deleted.depth << c.deleted.area << c.deleted.graph;
}

TEST(GraphicsCommands, DeleteQuestions)
{
    ScriptedPrompter prompter;
    // The answers go to the three questions in order, and each function returns its answer.
    prompter.answers = {true, false, true};
    EXPECT_TRUE(AskDeleteAllAreas(prompter));
    EXPECT_FALSE(AskDeleteArea(prompter));
    EXPECT_TRUE(AskDeleteGraph(prompter));
    ASSERT_EQ(prompter.questions.size(), 3u);
    EXPECT_EQ(prompter.questions[0].text, L"Удалить все области?");
    EXPECT_EQ(prompter.questions[1].text, L"Удалить область?");
    EXPECT_EQ(prompter.questions[2].text, L"Удалить график?");
    for (const auto& q : prompter.questions)
        EXPECT_EQ(q.caption, L"Удаление");
}

}  // namespace

}  // namespace graphicscommands_test
