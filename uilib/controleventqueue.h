#pragma once

// The window's side of the control-message receiver: each of the
// receiver's events is queued, as a thread event carrying its text, to the
// window's handler object, which handles them on the window's thread in the
// order they came.
//
// Threads: the receiver calls it on its own thread; queuing is safe from
// any thread. The handler object must outlive the receiver that posts here.

#include <string>

#include "calclib/ridecontrol/commandthread.h"

class wxEvtHandler;

class VControlEventQueue : public VControlEventSink {
public:
    explicit VControlEventQueue(wxEvtHandler& target) : target_(target) {}

    void PostInfo(const std::wstring& text) override;
    void PostError(const std::wstring& text) override;
    void PostPacket(const std::wstring& text) override;

private:
    wxEvtHandler& target_;
};
