#pragma once

// What the ride thread needs of the ride's output pages: the pages are made
// elsewhere; the thread only starts a part, records its messages, closes a
// part and asks for the notifications.

#include <string>

#include "baselib/vtime.h"

class VAprinfo;
struct VMvMessageData;

class VRideOutputAccess {
public:
    virtual ~VRideOutputAccess() = default;

    // A ride part begins: its output folder, its part name and its a-priori
    // data.
    virtual void StartPart(const std::wstring& folder, const std::wstring& partName, const VAprinfo& aprinfo) = 0;
    // One message of the part, in the order the ride made them.
    virtual void Record(const VMvMessageData& message, const std::wstring& folder, const std::wstring& partName) = 0;
    // The part's outputs are complete.
    virtual void ClosePart(const std::wstring& folder, const std::wstring& partName) = 0;
    // The operator asked for the notifications now.
    virtual void WriteNotifications() = 0;
    // The time of the frames has moved on to another minute.
    virtual void SetFrameTime(const VTime& time) = 0;
};

// Writes nothing: a ride run without output pages.
class VNullRideOutput : public VRideOutputAccess {
public:
    void StartPart(const std::wstring&, const std::wstring&, const VAprinfo&) override {}
    void Record(const VMvMessageData&, const std::wstring&, const std::wstring&) override {}
    void ClosePart(const std::wstring&, const std::wstring&) override {}
    void WriteNotifications() override {}
    void SetFrameTime(const VTime&) override {}
};
