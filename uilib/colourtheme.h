#pragma once

// The colour theme: the tuning switch DEBUG_DARK_THEME of the ".debug" file
// turns the dark treatment on at all; with it on and the toolkit's
// appearance dark, lists draw with the dark colours and top-level windows
// are recoloured. The dark title bar is asked for whenever the switch is on.
// GUI thread only (the switch itself may be asked from any thread).

#include <cstdint>

#include <wx/colour.h>

class wxWindow;

// True when DEBUG_DARK_THEME is not 0; the file is read on the first call
// only, so a change takes effect at the next start.
bool IsDarkThemeEnabled();

// Replaces the switch for its lifetime (tests) and restores the one before
// it on destruction.
class VDarkThemeOverride {
public:
    explicit VDarkThemeOverride(bool enabled);
    ~VDarkThemeOverride();
    VDarkThemeOverride(const VDarkThemeOverride&) = delete;
    VDarkThemeOverride& operator=(const VDarkThemeOverride&) = delete;

private:
    int previous_;
};

// An opaque colour.
struct VRgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const VRgb&) const = default;
};

// The ten list colours, in the table's order, as plain values.
struct VListColourValues {
    VRgb alertText;
    VRgb highlightText;
    VRgb dimmedText;
    VRgb normalText;
    VRgb linkText;
    VRgb normalBackground;
    VRgb alertBackground;
    VRgb highlightBackground;
    VRgb alternateBackground;
    VRgb grey;
};

// The table: the dark values when the switch is on and the appearance dark,
// else the light ones, whose normal text and background are the window's
// own colours. Named colours ("navy", "dark grey", ...) carry the values of
// the toolkit's colour database (wxTheColourDatabase), the same on every
// platform; a wxColour made from such a name on GTK would take the CSS
// colour of the name instead, whose "dark grey" is lighter than "dim grey".
VListColourValues MakeListColourValues(bool themeOn, bool darkAppearance, VRgb ownForeground, VRgb ownBackground);

// The ten list colours of one window, a plain value each list keeps.
struct VListColours {
    wxColour alertText;
    wxColour highlightText;
    wxColour dimmedText;
    wxColour normalText;
    wxColour linkText;
    wxColour normalBackground;
    wxColour alertBackground;
    wxColour highlightBackground;
    wxColour alternateBackground;
    wxColour grey;
};

// The table for this window: the switch, the toolkit's appearance and the
// window's own foreground and background colours.
VListColours MakeListColours(const wxWindow& window);

// The colour of a kind: 0 alert text, 1 highlight text, 2 dimmed text,
// 3 normal text, 4 link text, 5 normal background, 6 alternate background,
// 7 grey, 8 alert background, 9 highlight background; any other kind the
// null colour.
wxColour GetListColour(const VListColours& colours, int kind);

// Dresses a top-level window for the theme: the dark title bar when the
// switch is on, then RecolourWindowTree.
void ApplyColourTheme(wxWindow& window);

// With the switch on, each window of the tree, children first, gets the
// normal background and text of a table made from its own colours before
// any change; a colour the toolkit refuses (or that is the window's
// already) is a debug line. With the switch off nothing changes.
void RecolourWindowTree(wxWindow& window);
