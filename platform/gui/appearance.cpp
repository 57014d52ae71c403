/*
 * Sets GTK's application-wide dark theme preference, and asks for a dark title bar per window by
 * writing the X11 theme variant. After-handlers on realize and map rewrite the variant each time
 * GTK writes its own. A data key on the widget marks the handlers as connected, so repeated calls
 * add none. Built without X11 support, the request does nothing and reports NotX11.
 */
#include "platform/gui/appearance.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace platform::gui {

namespace {

#ifdef GDK_WINDOWING_X11
constexpr const char* kHandlersKey = "platform-gui-dark-title-bar";

void SetDarkVariant(GtkWidget* widget)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    // Before realization there is no GdkWindow; the realize handler then sets the variant.
    if (window && GDK_IS_X11_WINDOW(window))
        gdk_x11_window_set_theme_variant(window, const_cast<char*>("dark"));
}

void OnRealizedOrMapped(GtkWidget* widget, gpointer) { SetDarkVariant(widget); }
#endif

}  // namespace

DarkTitleBar RequestDarkTitleBar(void* nativeWindow)
{
    auto* widget = static_cast<GtkWidget*>(nativeWindow);
    if (!widget || !GTK_IS_WINDOW(widget))
        return DarkTitleBar::NotTopLevel;
#ifdef GDK_WINDOWING_X11
    if (!GDK_IS_X11_DISPLAY(gtk_widget_get_display(widget)))
        return DarkTitleBar::NotX11;
    // GTK writes the variant of the application's setting itself when it
    // realizes the window and again before mapping it: ours goes after both.
    if (!g_object_get_data(G_OBJECT(widget), kHandlersKey)) {
        g_signal_connect_after(widget, "realize", G_CALLBACK(OnRealizedOrMapped), nullptr);
        g_signal_connect_after(widget, "map", G_CALLBACK(OnRealizedOrMapped), nullptr);
        // The stored value only serves as a non-null marker.
        g_object_set_data(G_OBJECT(widget), kHandlersKey, widget);
    }
    // A window already realized has missed its realize signal, so it gets the variant now.
    if (gtk_widget_get_realized(widget))
        SetDarkVariant(widget);
    return DarkTitleBar::Requested;
#else
    return DarkTitleBar::NotX11;
#endif
}

bool SetAppearance(Appearance appearance)
{
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings)
        return false;
    // System writes nothing and leaves the current setting as it is, yet still reports success.
    if (appearance != Appearance::System)
        g_object_set(settings, "gtk-application-prefer-dark-theme", appearance == Appearance::Dark ? TRUE : FALSE,
                     nullptr);
    return true;
}

}  // namespace platform::gui
