/*
 * Defines the three control event types and a helper that queues one with its text from any
 * thread. The handler object binds all three types on construction. It passes packet texts to its
 * callback and writes information and error texts to the program log.
 */
#include "uilib/controlevents.h"

#include <exception>
#include <utility>

#include "baselib/encoding.h"
#include "baselib/log.h"

wxDEFINE_EVENT(EVT_CONTROL_PACKET, wxThreadEvent);
wxDEFINE_EVENT(EVT_CONTROL_INFO, wxThreadEvent);
wxDEFINE_EVENT(EVT_CONTROL_ERROR, wxThreadEvent);

void QueueControlEvent(wxEvtHandler& target, wxEventType type, const std::wstring& text)
{
    auto* event = new wxThreadEvent(type);
    event->SetString(wxString(text));
    // wxQueueEvent takes ownership of the heap-allocated event, so it is not deleted here.
    wxQueueEvent(&target, event);
}

VControlEventHandler::VControlEventHandler(VPacketHandler onPacket) : onPacket_(std::move(onPacket))
{
    Bind(EVT_CONTROL_PACKET, &VControlEventHandler::OnControlPacket, this);
    Bind(EVT_CONTROL_INFO, &VControlEventHandler::OnControlInfo, this);
    Bind(EVT_CONTROL_ERROR, &VControlEventHandler::OnControlError, this);
}

VControlEventHandler::~VControlEventHandler()
{
    Unbind(EVT_CONTROL_PACKET, &VControlEventHandler::OnControlPacket, this);
    Unbind(EVT_CONTROL_INFO, &VControlEventHandler::OnControlInfo, this);
    Unbind(EVT_CONTROL_ERROR, &VControlEventHandler::OnControlError, this);
}

void VControlEventHandler::OnControlPacket(wxThreadEvent& event)
{
    // With an empty callback the packet is dropped without a log line.
    if (!onPacket_)
        return;
    try {
        onPacket_(event.GetString().ToStdWstring());
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(L"Ошибка обработки управляющей посылки: " + CStringToWString(e.what()),
                                          VLOG_ERROR));
    }
}

void VControlEventHandler::OnControlInfo(wxThreadEvent& event)
{
    VLog::Instance().Write(VLogRecord(event.GetString().ToStdWstring(), VLOG_INFO));
}

void VControlEventHandler::OnControlError(wxThreadEvent& event)
{
    VLog::Instance().Write(VLogRecord(event.GetString().ToStdWstring(), VLOG_ERROR));
}
