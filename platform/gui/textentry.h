#pragma once

// A one-line text field's text replaced in one step. The toolkit's own
// call on GTK removes the text, inserts the new one and moves the cursor
// twice, and the field lays its text out anew at each step; GTK's setter
// lays it out once. The field is passed as its native widget (wxWindow's
// GetHandle), so no toolkit type reaches this header. GUI thread only.
//
// Errors: by result; nothing here throws.

namespace platform::gui {

// Replaces the text of a GTK entry with the UTF-8 text, the cursor at the
// start; the entry's own change signals are sent (the caller silences its
// toolkit's events around the call). False, and nothing done, when the
// widget is no entry.
bool SetEntryText(void* nativeEntry, const char* utf8);

}  // namespace platform::gui
