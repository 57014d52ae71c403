#pragma once

// The ride's documents as the ride thread writes them: the HTML pages of
// each ride part and the notifications with their tear-off slips.

#include <memory>
#include <string>

#include "calclib/ridecontrol/rideoutput.h"
#include "reportlib/notificationwriter.h"
#include "reportlib/ridehtmlpages.h"

class VRideHtmlOutputs : public VRideOutputAccess {
public:
    // The car's number and chief from the decoding modes of the process as
    // they are now (the ride's snapshot, taken when the ride makes its
    // outputs).
    VRideHtmlOutputs();
    explicit VRideHtmlOutputs(VNotificationSettings settings);

    // Writes what is pending of the last part, then takes the new one.
    void StartPart(const std::wstring& folder, const std::wstring& partName, const VAprinfo& aprinfo) override;
    void Record(const VMvMessageData& message, const std::wstring& folder, const std::wstring& partName) override;
    void ClosePart(const std::wstring& folder, const std::wstring& partName) override;
    void WriteNotifications() override;
    void SetFrameTime(const VTime& time) override;

    VNotificationWriter& GetWriter() { return writer_; }

private:
    VNotificationWriter writer_;
    VRidePages pages_;
};
