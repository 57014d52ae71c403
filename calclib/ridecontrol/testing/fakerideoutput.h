#pragma once

// Ride outputs that keep every call, in order, as a line of text, and every
// message recorded.

#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "calclib/ridecontrol/ridemessages.h"
#include "calclib/ridecontrol/rideoutput.h"

namespace testing_support {

class FakeRideOutput : public VRideOutputAccess {
public:
    void StartPart(const std::wstring& folder, const std::wstring& partName, const VAprinfo& aprinfo) override;
    void Record(const VMvMessageData& message, const std::wstring& folder, const std::wstring& partName) override;
    void ClosePart(const std::wstring& folder, const std::wstring& partName) override;
    void WriteNotifications() override;
    void SetFrameTime(const VTime& time) override;

    // "start <folder> <part>", "record <kind>", "close <folder> <part>",
    // "notifications", "time <hh:mm>".
    std::vector<std::wstring> Calls() const;
    std::vector<VMvMessageData> Recorded() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::wstring> calls_;
    std::vector<VMvMessageData> recorded_;
};

}  // namespace testing_support
