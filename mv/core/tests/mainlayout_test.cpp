/*
 * Tests the main window's layout choice by screen width and settings, the notebooks and pages
 * planned for each layout, and how a stored window size is fitted to the display. ChooseMainLayout
 * returns a layout and an optional warning, PlanMainLayout turns a layout into notebook plans, and
 * PlaceMainWindow turns stored size and maximised state into a placement.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "mv/core/mainlayout.h"

namespace mainlayout_test {

namespace {

using L = VMainLayout;

TEST(ChooseMainLayoutTest, LayoutAndWarningByWidthAndSettings)
{
    const std::optional<std::wstring> none;
    const std::wstring compact = kCompactForcedWarning;
    const std::wstring standard = kStandardForcedWarning;
    struct Case {
        int w;
        bool compactMode, expandedMode;
        L layout;
        std::optional<std::wstring> warning;
    };
    // Below 1280 wide, compact is forced and warned about unless compact mode is on. Expanded mode
    // needs 1920; at 1919 it falls back to standard with a warning. With both modes on, compact
    // wins, but the expanded fallback warning is still given below 1920. For example, 1600 with
    // both modes on gives Compact with the standard warning.
    const Case cases[] = {
        {1279, false, false, L::Compact, compact},
        {1280, false, false, L::Standard, none},
        {1279, false, true, L::Compact, compact},
        {1919, false, true, L::Standard, standard},
        {1920, false, true, L::Expanded, none},
        {1919, false, false, L::Standard, none},
        {2560, false, false, L::Standard, none},
        {1600, true, true, L::Compact, standard},
        {1919, true, true, L::Compact, standard},
        {1920, true, true, L::Compact, none},
        {2560, true, true, L::Compact, none},
        {1024, true, false, L::Compact, none},
        {1279, true, false, L::Compact, none},
    };
    for (const Case& c : cases) {
        const VMainLayoutChoice choice = ChooseMainLayout(c.w, c.compactMode, c.expandedMode);
        EXPECT_EQ(choice.layout, c.layout) << c.w << " " << c.compactMode << c.expandedMode;
        EXPECT_EQ(choice.warning, c.warning) << c.w << " " << c.compactMode << c.expandedMode;
    }
    // The standard warning's wording is pinned here, where the compact one is not.
    EXPECT_EQ(standard, L"Ширина экрана менее 1920 точек. Принудительно включено стандартное отображение.");
}

// This collects page titles per notebook in plan order, so the comparison covers both grouping and
// order.
std::vector<std::vector<std::wstring>> Titles(L layout)
{
    std::vector<std::vector<std::wstring>> titles;
    for (const VNotebookPlan& notebook : PlanMainLayout(layout)) {
        titles.emplace_back();
        for (const VPagePlan& page : notebook.pages)
            titles.back().push_back(page.title);
    }
    return titles;
}

TEST(PlanMainLayoutTest, NotebooksAndPagesOfEachLayout)
{
    using T = std::vector<std::vector<std::wstring>>;
    // Compact has two notebooks, Expanded has two, and Standard has four.
    EXPECT_EQ(Titles(L::Compact),
              (T{{L"Информация о поездке", L"События", L"Контрольные участки", L"Измеренные параметры"},
                 {L"Отступления ГРК", L"Отступления доп.", L"Экспресс-оценка ГРК", L"Экспресс-оценка доп.",
                  L"Оценка км", L"Зазоры", L"Журнал"}}));
    EXPECT_EQ(Titles(L::Expanded),
              (T{{L"Информация о поездке"},
                 {L"Отступления", L"Экспресс-оценка", L"Контрольные участки", L"Оценка км", L"Зазоры",
                  L"Измеренные параметры", L"События", L"Журнал"}}));
    EXPECT_EQ(Titles(L::Standard),
              (T{{L"Информация о поездке"},
                 {L"События", L"Измеренные параметры", L"Контрольные участки"},
                 {L"Отступления", L"Экспресс-оценка", L"Зазоры", L"Журнал"},
                 {L"Оценка км"}}));
}

// Each notebook's row, proportion and minimum size, each page's content and
// mode, as one text per notebook.
std::vector<std::string> Shape(L layout)
{
    std::vector<std::string> shape;
    for (const VNotebookPlan& notebook : PlanMainLayout(layout)) {
        // The minimum size and content enums are printed as their integer values; the mode is
        // printed directly.
        std::string text = std::string(notebook.topRow ? "top " : "bottom ") + std::to_string(notebook.proportion) +
                           " min" + std::to_string(static_cast<int>(notebook.minSize)) + ":";
        for (const VPagePlan& page : notebook.pages)
            text += " " + std::to_string(static_cast<int>(page.content)) + "/" + std::to_string(page.mode);
        shape.push_back(text);
    }
    return shape;
}

TEST(PlanMainLayoutTest, RowsProportionsMinimumSizesAndModes)
{
    using S = std::vector<std::string>;
    // Contents: 0 ride info, 1 a-priori, 2 parameters, 3 control areas,
    // 4-7 the four deviation lists, 8 and 9 their pages of two, 10 km,
    // 11 rail gaps, 12 log. Minimum sizes: 0 none, 1 a deviation list's,
    // 2 the kilometre list's.
    EXPECT_EQ(Shape(L::Compact), (S{"top 1 min0: 0/0 1/0 3/0 2/0", "bottom 1 min1: 4/0 5/0 6/0 7/0 10/0 11/0 12/0"}));
    EXPECT_EQ(Shape(L::Expanded), (S{"top 1 min0: 0/2", "bottom 1 min1: 8/1 9/1 3/0 10/0 11/0 2/0 1/1 12/0"}));
    // Standard's bottom row splits 790 to 505 between the deviation notebook and the kilometre
    // notebook, and its first top notebook has proportion 0.
    EXPECT_EQ(Shape(L::Standard), (S{"top 0 min0: 0/1", "top 1 min0: 1/0 2/0 3/0", "bottom 790 min1: 8/0 9/0 11/0 12/0",
                                     "bottom 505 min2: 10/0"}));
}

TEST(PlaceMainWindowTest, StoredSizeFitsTheDisplay)
{
    struct Case {
        bool maximized;
        int w, h, displayW, displayH;
        VWindowPlacement expected;
    };
    // With a 1024-high display, height is capped at 974 (1000 and 975 become 974, 973 is kept).
    // Width is capped at the display width (1281 becomes 1280). A size of -1 is passed through
    // unchanged.
    const Case cases[] = {
        {false, -1, 1000, 1280, 1024, {false, -1, 974}},
        {false, -1, 974, 1280, 1024, {false, -1, 974}},
        {false, -1, 973, 1280, 1024, {false, -1, 973}},
        {false, -1, 975, 1280, 1024, {false, -1, 974}},
        {false, 1281, -1, 1280, 1024, {false, 1280, -1}},
        {false, 1280, -1, 1280, 1024, {false, 1280, -1}},
        {false, -1, -1, 1920, 1080, {false, -1, -1}},
        // Maximised: nothing is clamped.
        {true, 4000, 4000, 1280, 1024, {true, 4000, 4000}},
    };
    for (const Case& c : cases) {
        const VWindowPlacement p = PlaceMainWindow(c.maximized, c.w, c.h, c.displayW, c.displayH);
        EXPECT_EQ(p.maximize, c.expected.maximize);
        EXPECT_EQ(p.width, c.expected.width) << c.w;
        EXPECT_EQ(p.height, c.expected.height) << c.h;
    }
}

}  // namespace

}  // namespace mainlayout_test
