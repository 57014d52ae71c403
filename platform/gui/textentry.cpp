/*
 * Checks that the widget is a GTK entry, then replaces its text with one gtk_entry_set_text call.
 */
#include "platform/gui/textentry.h"

#include <gtk/gtk.h>

namespace platform::gui {

bool SetEntryText(void* nativeEntry, const char* utf8)
{
    auto* widget = static_cast<GtkWidget*>(nativeEntry);
    if (!widget || !GTK_IS_ENTRY(widget))
        return false;
    gtk_entry_set_text(GTK_ENTRY(widget), utf8);
    return true;
}

}  // namespace platform::gui
