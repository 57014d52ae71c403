#pragma once

// The control packets of the registration system reach the main window as
// thread events: the receiver's thread queues them, the window's thread
// handles them one at a time in the order they came. Each event carries one
// text (wxThreadEvent::GetString): the whole packet, or an information or
// error text of the receiver.
//
// Errors: a packet handler that throws is caught here and logged at level
// error, so nothing a packet holds reaches the event loop.

#include <functional>
#include <string>

#include <wx/event.h>

wxDECLARE_EVENT(EVT_CONTROL_PACKET, wxThreadEvent);
wxDECLARE_EVENT(EVT_CONTROL_INFO, wxThreadEvent);
wxDECLARE_EVENT(EVT_CONTROL_ERROR, wxThreadEvent);

// Queues one event of the type with the text to the handler; callable from
// any thread (the text is copied into the event).
void QueueControlEvent(wxEvtHandler& target, wxEventType type, const std::wstring& text);

// The window's receiver of the three events, owned by the main window. Its
// own handlers are bound when it is made and unbound with it; events still
// queued to it when it goes are dropped.
class VControlEventHandler : public wxEvtHandler {
public:
    // Called on the window's thread with the text of each packet.
    using VPacketHandler = std::function<void(const std::wstring& packet)>;

    explicit VControlEventHandler(VPacketHandler onPacket);
    ~VControlEventHandler() override;
    VControlEventHandler(const VControlEventHandler&) = delete;
    VControlEventHandler& operator=(const VControlEventHandler&) = delete;

    // The packet's text to the packet handler.
    void OnControlPacket(wxThreadEvent& event);
    // The text to the program log at level info.
    void OnControlInfo(wxThreadEvent& event);
    // The text to the program log at level error.
    void OnControlError(wxThreadEvent& event);

private:
    VPacketHandler onPacket_;
};
