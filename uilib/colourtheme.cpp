/*
 * Builds the ten-colour list table from the dark-theme switch, the toolkit's appearance and a
 * window's own colours, and recolours window trees with it. Every entry point asks
 * IsDarkThemeEnabled, where an override held in an atomic by VDarkThemeOverride wins over the
 * debug file's switch. MakeListColourValues is a pure function on VRgb values. MakeListColours
 * feeds it the live inputs and converts the result to wxColour, which GetListColour and
 * RecolourWindowTree read.
 */
#include "uilib/colourtheme.h"

#include <atomic>
#include <iterator>
#include <string>

#include <wx/settings.h>
#include <wx/window.h>

#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "platform/gui/appearance.h"

namespace {

// -1: the file's switch; 0 or 1: an override.
std::atomic<int> g_darkThemeOverride{-1};

constexpr VRgb kWhite{255, 255, 255};
// The toolkit's colour database.
constexpr VRgb kNavy{35, 35, 142};
constexpr VRgb kLightBlue{191, 216, 216};
constexpr VRgb kDarkGrey{47, 47, 47};
constexpr VRgb kDimGrey{84, 84, 84};
constexpr VRgb kLightGrey{192, 192, 192};
constexpr VRgb kGrey{128, 128, 128};

// Any alpha of the wxColour is dropped, and ToColour builds an opaque colour back.
VRgb ToRgb(const wxColour& c) { return VRgb{c.Red(), c.Green(), c.Blue()}; }
wxColour ToColour(VRgb c) { return wxColour(c.red, c.green, c.blue); }

void LogThemeDebug(const std::wstring& text) { VLog::Instance().Write(VLogRecord(text, VLOG_DEBUG)); }

}  // namespace

bool IsDarkThemeEnabled()
{
    const int forced = g_darkThemeOverride.load(std::memory_order_acquire);
    // Any non-negative value is an override: 1 gives true and 0 gives false, whatever the file
    // says.
    if (forced >= 0)
        return forced != 0;
    return DEBUG_DARK_THEME::Instance().value != 0;
}

// exchange stores the new value and returns the old one in one step, so nested overrides each
// restore their predecessor. For example, -1, then 1, then 0 unwinds back to 1 and then to -1 when
// the overrides are destroyed in reverse order.
VDarkThemeOverride::VDarkThemeOverride(bool enabled)
    : previous_(g_darkThemeOverride.exchange(enabled ? 1 : 0, std::memory_order_acq_rel))
{
}

VDarkThemeOverride::~VDarkThemeOverride() { g_darkThemeOverride.store(previous_, std::memory_order_release); }

VListColourValues MakeListColourValues(bool themeOn, bool darkAppearance, VRgb ownForeground, VRgb ownBackground)
{
    // Dark colours need both inputs. With the switch on but a light appearance, normal text and
    // background stay the window's own and links are navy. Alert, highlight and dimmed text and
    // grey are the same in either mode.
    const bool dark = themeOn && darkAppearance;
    VListColourValues v;
    v.alertText = {192, 0, 0};
    v.highlightText = {0, 0, 255};
    v.dimmedText = {128, 128, 128};
    v.normalText = dark ? kWhite : ownForeground;
    v.linkText = dark ? kLightBlue : kNavy;
    v.normalBackground = dark ? kDarkGrey : ownBackground;
    v.alertBackground = dark ? VRgb{92, 0, 0} : VRgb{255, 192, 192};
    v.highlightBackground = dark ? VRgb{0, 0, 92} : VRgb{192, 192, 255};
    v.alternateBackground = dark ? kDimGrey : kLightGrey;
    v.grey = kGrey;
    return v;
}

VListColours MakeListColours(const wxWindow& window)
{
    const VListColourValues v =
        MakeListColourValues(IsDarkThemeEnabled(), wxSystemSettings::GetAppearance().IsDark(),
                             ToRgb(window.GetForegroundColour()), ToRgb(window.GetBackgroundColour()));
    return VListColours{ToColour(v.alertText),           ToColour(v.highlightText),    ToColour(v.dimmedText),
                        ToColour(v.normalText),          ToColour(v.linkText),         ToColour(v.normalBackground),
                        ToColour(v.alertBackground),     ToColour(v.highlightBackground),
                        ToColour(v.alternateBackground), ToColour(v.grey)};
}

wxColour GetListColour(const VListColours& colours, int kind)
{
    // Kinds 6 to 9 do not follow the fields' order.
    static constexpr wxColour VListColours::*kFieldOfKind[] = {
        &VListColours::alertText,           &VListColours::highlightText,    &VListColours::dimmedText,
        &VListColours::normalText,          &VListColours::linkText,         &VListColours::normalBackground,
        &VListColours::alternateBackground, &VListColours::grey,             &VListColours::alertBackground,
        &VListColours::highlightBackground,
    };
    // For example, kind 8 yields alertBackground, while -1 or 10 yields wxNullColour.
    if (kind < 0 || kind >= static_cast<int>(std::size(kFieldOfKind)))
        return wxNullColour;
    return colours.*kFieldOfKind[kind];
}

void ApplyColourTheme(wxWindow& window)
{
    if (IsDarkThemeEnabled()) {
        const platform::gui::DarkTitleBar result = platform::gui::RequestDarkTitleBar(window.GetHandle());
        // A refused title bar is only logged at debug level, and the recolouring below goes ahead
        // anyway.
        if (result != platform::gui::DarkTitleBar::Requested)
            LogThemeDebug(L"Тёмный заголовок окна недоступен [" + window.GetName().ToStdWstring() + L"]");
    }
    RecolourWindowTree(window);
}

void RecolourWindowTree(wxWindow& window)
{
    if (!IsDarkThemeEnabled())
        return;
    // The table is made before the children or this window change, so it reflects this window's
    // colours as they were.
    const VListColours colours = MakeListColours(window);
    for (wxWindow* child : window.GetChildren())
        RecolourWindowTree(*child);
    // With this style, the background is painted with the colour set next.
    window.SetBackgroundStyle(wxBG_STYLE_COLOUR);
    if (!window.SetBackgroundColour(colours.normalBackground))
        LogThemeDebug(L"Не удалось установить цвет фона [" + window.GetName().ToStdWstring() + L"]");
    if (!window.SetForegroundColour(colours.normalText))
        LogThemeDebug(L"Не удалось установить цвет текста [" + window.GetName().ToStdWstring() + L"]");
}
