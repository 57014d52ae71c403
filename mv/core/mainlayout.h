#pragma once

// How the main window fills the screen: one of three layouts, chosen once at
// start from the display width and the settings CompactMode and
// ExpandedMode, with at most one warning for the log; the notebooks and
// pages of each layout; and the window's size on the display.
//
// Errors: none; every input gives an answer.

#include <optional>
#include <string>
#include <vector>

enum class VMainLayout { Compact, Standard, Expanded };

inline constexpr int kCompactBelowWidth = 1280;
inline constexpr int kExpandedFromWidth = 1920;
inline constexpr const wchar_t* kCompactForcedWarning =
    L"Ширина экрана менее 1280 точек. Принудительно включено компактное отображение.";
inline constexpr const wchar_t* kStandardForcedWarning =
    L"Ширина экрана менее 1920 точек. Принудительно включено стандартное отображение.";

struct VMainLayoutChoice {
    VMainLayout layout = VMainLayout::Standard;
    // The warning to log, when there is one.
    std::optional<std::wstring> warning;
};

// Compact when CompactMode is on or the width is below 1280; else expanded
// when ExpandedMode is on and the width is at least 1920; else standard.
// The warning: the compact one when CompactMode is off and the width is
// below 1280; otherwise the standard-forced one when ExpandedMode is on and
// the width is below 1920 (also when CompactMode chose the compact layout).
VMainLayoutChoice ChooseMainLayout(int displayWidth, bool compactMode, bool expandedMode);

// What a notebook page holds.
enum class VPageContent {
    RideInfo,       // the ride information panel (its mode below)
    AprInfo,        // the a-priori information panel (mode 1: its two lists balanced)
    ParamInfo,      // the measured-parameter panel
    CtrlAreas,      // the control-area list
    OvrMain,        // geometry deviations
    OvrAdd,         // additional-parameter deviations
    OvrExpress,     // express assessment of geometry
    OvrExpressAdd,  // express assessment of additional parameters
    Deviations,     // OvrMain and OvrAdd on one page
    Express,        // OvrExpress and OvrExpressAdd on one page
    KmList,         // the kilometre list
    Zazor,          // the rail-gap list
    Log,            // the program log
};

struct VPagePlan {
    std::wstring title;
    VPageContent content;
    // The panel's mode (RideInfo, AprInfo); for a page of two lists, 0 puts
    // them one above the other (proportions 2 and 1), 1 side by side (1 and 1).
    int mode = 0;
};

// A notebook's minimum size: none, or that of the list named.
enum class VNotebookMinSize { None, OvrList, KmList };

struct VNotebookPlan {
    bool topRow = true;
    int proportion = 1;
    VNotebookMinSize minSize = VNotebookMinSize::None;
    std::vector<VPagePlan> pages;
};

// The notebooks of the layout in the order they are placed, the top row's
// first.
std::vector<VNotebookPlan> PlanMainLayout(VMainLayout layout);

// The window on the display after it was fitted to its contents.
struct VWindowPlacement {
    bool maximize = false;
    // -1 keeps the fitted size in that direction; the values to store back
    // into the settings.
    int width = -1;
    int height = -1;
};

// Maximised when the setting says so; otherwise the stored size, its width
// at most the display's and its height at most the display's less 50.
VWindowPlacement PlaceMainWindow(bool maximized, int width, int height, int displayWidth, int displayHeight);
