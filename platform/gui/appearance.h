#pragma once

// The application's light or dark appearance and the dark title bar of its
// windows, on GTK. Windows are passed as their native widget (wxWindow's
// GetHandle), so no toolkit type reaches this header. GUI thread only.
//
// Errors: by result; nothing here throws.

namespace platform::gui {

// What became of the request for a window's dark title bar.
enum class DarkTitleBar {
    // The window carries the theme variant "dark" (or will, once realized).
    Requested,
    // The display is not an X11 one: nothing was done.
    NotX11,
    // Not a top-level window: nothing was done.
    NotTopLevel,
};

// Asks the window manager for a dark title bar of a top-level window: on an
// X11 display the window's property _GTK_THEME_VARIANT becomes "dark",
// which window managers drawing GTK title bars honour per window. GTK writes
// that property itself when it realizes and shows the window, so it is
// written again after each of those.
DarkTitleBar RequestDarkTitleBar(void* nativeWindow);

// The values of the appearance setting.
enum class Appearance {
    System = 0,  // the desktop's own choice, left as it is
    Light = 1,
    Dark = 2,
};

// Asks GTK for the light or dark variant of its theme for the whole
// application (gtk-application-prefer-dark-theme); System leaves the
// desktop's choice untouched. To be called once the toolkit is started and
// before the first window. False when GTK has no settings (no display).
bool SetAppearance(Appearance appearance);

}  // namespace platform::gui
