/*
 * Builds messages of the frame-time, output-folder and general kinds, and drains a message queue
 * into another deque.
 */
#include "calclib/ridecontrol/ridemessages.h"

VMvMessageData::VMvMessageData(const VTime& frameTime) : kind(kMessageFrameTime), time(frameTime) {}

VMvMessageData::VMvMessageData(const std::wstring& folder) : kind(kMessageOutputFolder), text(folder), time() {}

VMvMessageData::VMvMessageData(int kind_, const std::wstring& text_, const VWayCoord& coord)
    : kind(kind_), text(text_), wayCoord(coord), time()
{
}

void VMvMessageQueue::MoveAllTo(std::deque<VMvMessageData>& to)
{
    // Moves each element across, then clears, so the queue ends empty instead of holding
    // moved-from messages.
    for (VMvMessageData& m : messages_)
        to.push_back(std::move(m));
    messages_.clear();
}
