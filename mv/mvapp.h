#pragma once

// The application object: the toolkit's entry makes exactly one (app/main.cpp).
// It sets the process locale, refuses a screen that is too small, makes and
// shows the main window, starts the option-file watcher when the main loop
// starts, and is the last line of defence for an exception that escapes an
// event handler.

#include <wx/app.h>

class VMvMainFrame;

class VMvApp : public wxApp {
public:
    bool OnInit() override;

private:
    VMvMainFrame* frame_ = nullptr;
};
