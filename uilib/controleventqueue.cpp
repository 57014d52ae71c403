/*
 * Forwards each receiver callback to target_ as a thread event of the matching type, through
 * QueueControlEvent.
 */
#include "uilib/controleventqueue.h"

#include "uilib/controlevents.h"

void VControlEventQueue::PostInfo(const std::wstring& text)
{
    QueueControlEvent(target_, EVT_CONTROL_INFO, text);
}

void VControlEventQueue::PostError(const std::wstring& text)
{
    QueueControlEvent(target_, EVT_CONTROL_ERROR, text);
}

void VControlEventQueue::PostPacket(const std::wstring& text)
{
    QueueControlEvent(target_, EVT_CONTROL_PACKET, text);
}
