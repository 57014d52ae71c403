#pragma once

// The messages of a ride: what the ride thread hands the main window and the
// ride's output pages, first in first out.

#include <deque>
#include <memory>
#include <string>

#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/chain/zazorextractor.h"

class VBasicOverstep;
class VMVKmData;

enum VMvMessageKind {
    kMessageNotice = 1,
    kMessageMark = 2,
    kMessageDeviation = 3,
    kMessageKilometre = 4,
    kMessagePartBoundary = 5,
    kMessageFrameTime = 6,
    kMessageOutputFolder = 7,
    kMessageRailGap = 8,
};

struct VMvMessageData {
    int kind = 0;
    std::wstring text;
    VWayCoord wayCoord;
    std::shared_ptr<VBasicOverstep> deviation;
    std::shared_ptr<VMVKmData> kilometre;
    VTime time = VTime::Zero();
    int wholeValue = 0;
    float value = -1.0f;
    // Kind 8 only; all zero in the others.
    VZazorRecord railGap;

    // Kind 6, the frame time given.
    explicit VMvMessageData(const VTime& frameTime);
    // Kind 7, the output folder as text; time now.
    explicit VMvMessageData(const std::wstring& folder);
    // The kind, text and way coordinate given; time now.
    VMvMessageData(int kind, const std::wstring& text, const VWayCoord& coord);
};

class VMvMessageQueue {
public:
    // Appends a copy.
    void Push(const VMvMessageData& message) { messages_.push_back(message); }
    // Appends, taking over the message's text and shared pointers.
    void PushMove(VMvMessageData& message) { messages_.push_back(std::move(message)); }

    bool Empty() const { return messages_.empty(); }
    std::size_t Size() const { return messages_.size(); }
    const VMvMessageData& Front() const { return messages_.front(); }
    void Pop() { messages_.pop_front(); }
    void Clear() { messages_.clear(); }
    // The messages, oldest first.
    std::deque<VMvMessageData>::const_iterator begin() const { return messages_.begin(); }
    std::deque<VMvMessageData>::const_iterator end() const { return messages_.end(); }
    // Moves every message of the queue to the back of `to`, oldest first.
    void MoveAllTo(std::deque<VMvMessageData>& to);

private:
    std::deque<VMvMessageData> messages_;
};
