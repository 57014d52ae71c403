/*
 * Picks one of three layouts and an optional log warning from the display width and two settings,
 * expands a layout into its list of notebook plans, and fits the window to the display. The layout
 * ChooseMainLayout returns is the value PlanMainLayout takes. PlaceMainWindow is separate from
 * both. No state is shared: each function builds its answer from its arguments alone.
 */
#include "mv/core/mainlayout.h"

VMainLayoutChoice ChooseMainLayout(int displayWidth, bool compactMode, bool expandedMode)
{
    VMainLayoutChoice choice;
    // CompactMode wins over ExpandedMode: with both on and a width of 2560, the layout is Compact.
    if (compactMode || displayWidth < kCompactBelowWidth)
        choice.layout = VMainLayout::Compact;
    else if (expandedMode && displayWidth >= kExpandedFromWidth)
        choice.layout = VMainLayout::Expanded;
    else
        choice.layout = VMainLayout::Standard;

    // The warning is chosen apart from the layout. At width 1000 with CompactMode off, the compact
    // warning is set. At width 1000 with both modes on, the first test fails and the second holds,
    // so the standard-forced warning is set while the layout is Compact.
    if (!compactMode && displayWidth < kCompactBelowWidth)
        choice.warning = kCompactForcedWarning;
    else if (expandedMode && displayWidth < kExpandedFromWidth)
        choice.warning = kStandardForcedWarning;
    return choice;
}

std::vector<VNotebookPlan> PlanMainLayout(VMainLayout layout)
{
    using C = VPageContent;
    // Each case returns a braced list of notebook plans in the order topRow, proportion, minSize,
    // pages. Each page gives title, content and mode, and mode is 0 where it is left out.
    switch (layout) {
    case VMainLayout::Compact:
        return {
            {true, 1, VNotebookMinSize::None,
             {{L"Информация о поездке", C::RideInfo, 0},
              {L"События", C::AprInfo, 0},
              {L"Контрольные участки", C::CtrlAreas},
              {L"Измеренные параметры", C::ParamInfo}}},
            {false, 1, VNotebookMinSize::OvrList,
             {{L"Отступления ГРК", C::OvrMain},
              {L"Отступления доп.", C::OvrAdd},
              {L"Экспресс-оценка ГРК", C::OvrExpress},
              {L"Экспресс-оценка доп.", C::OvrExpressAdd},
              {L"Оценка км", C::KmList},
              {L"Зазоры", C::Zazor},
              {L"Журнал", C::Log}}},
        };
    case VMainLayout::Expanded:
        return {
            {true, 1, VNotebookMinSize::None, {{L"Информация о поездке", C::RideInfo, 2}}},
            {false, 1, VNotebookMinSize::OvrList,
             {{L"Отступления", C::Deviations, 1},
              {L"Экспресс-оценка", C::Express, 1},
              {L"Контрольные участки", C::CtrlAreas},
              {L"Оценка км", C::KmList},
              {L"Зазоры", C::Zazor},
              {L"Измеренные параметры", C::ParamInfo},
              {L"События", C::AprInfo, 1},
              {L"Журнал", C::Log}}},
        };
    // Standard leaves the switch and reaches the final return, as does any value outside the three
    // enumerators.
    case VMainLayout::Standard:
        break;
    }
    // Standard has four notebooks: two in the top row with proportions 0 and 1, then two below
    // with 790 and 505, the last holding only the kilometre list.
    return {
        {true, 0, VNotebookMinSize::None, {{L"Информация о поездке", C::RideInfo, 1}}},
        {true, 1, VNotebookMinSize::None,
         {{L"События", C::AprInfo, 0}, {L"Измеренные параметры", C::ParamInfo}, {L"Контрольные участки", C::CtrlAreas}}},
        {false, 790, VNotebookMinSize::OvrList,
         {{L"Отступления", C::Deviations, 0},
          {L"Экспресс-оценка", C::Express, 0},
          {L"Зазоры", C::Zazor},
          {L"Журнал", C::Log}}},
        {false, 505, VNotebookMinSize::KmList, {{L"Оценка км", C::KmList}}},
    };
}

VWindowPlacement PlaceMainWindow(bool maximized, int width, int height, int displayWidth, int displayHeight)
{
    VWindowPlacement placement;
    // A maximised window keeps the stored size as given, with no clamping, so the same values go
    // back into the settings.
    if (maximized) {
        placement.maximize = true;
        placement.width = width;
        placement.height = height;
        return placement;
    }
    // Example: a stored 1400 x 1000 on a 1280 x 1024 display gives a width of 1280. Since 1000 +
    // 50 = 1050 exceeds 1024, the height becomes 974. A stored height of 900 stays 900, because
    // 950 does not exceed 1024.
    placement.width = width > displayWidth ? displayWidth : width;
    placement.height = height + 50 > displayHeight ? displayHeight - 50 : height;
    return placement;
}
