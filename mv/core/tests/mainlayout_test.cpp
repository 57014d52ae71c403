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
    EXPECT_EQ(standard, L"Ширина экрана менее 1920 точек. Принудительно включено стандартное отображение.");
}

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

    // Rows, proportions, minimum sizes and the panels' modes.
    const auto standard = PlanMainLayout(L::Standard);
    EXPECT_TRUE(standard[0].topRow && standard[1].topRow);
    EXPECT_FALSE(standard[2].topRow || standard[3].topRow);
    EXPECT_EQ(standard[0].proportion, 0);
    EXPECT_EQ(standard[1].proportion, 1);
    EXPECT_EQ(standard[2].proportion, 790);
    EXPECT_EQ(standard[3].proportion, 505);
    EXPECT_EQ(standard[2].minSize, VNotebookMinSize::OvrList);
    EXPECT_EQ(standard[3].minSize, VNotebookMinSize::KmList);
    EXPECT_EQ(standard[0].pages[0].mode, 1);
    EXPECT_EQ(standard[2].pages[0].mode, 0);  // one list above the other
    const auto expanded = PlanMainLayout(L::Expanded);
    EXPECT_EQ(expanded[0].pages[0].mode, 2);
    EXPECT_EQ(expanded[1].pages[0].mode, 1);  // side by side
    EXPECT_EQ(expanded[1].pages[6].content, VPageContent::AprInfo);
    EXPECT_EQ(expanded[1].pages[6].mode, 1);  // balanced
    const auto compact = PlanMainLayout(L::Compact);
    EXPECT_EQ(compact[0].pages[0].mode, 0);
    EXPECT_EQ(compact[1].minSize, VNotebookMinSize::OvrList);
}

TEST(PlaceMainWindowTest, StoredSizeFitsTheDisplay)
{
    struct Case {
        bool maximized;
        int w, h, displayW, displayH;
        VWindowPlacement expected;
    };
    const Case cases[] = {
        {false, -1, 1000, 1280, 1024, {false, -1, 974}},
        {false, -1, 974, 1280, 1024, {false, -1, 974}},
        {false, -1, 973, 1280, 1024, {false, -1, 973}},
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
