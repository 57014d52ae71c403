/*
 * Adapts the ride thread's output calls to the HTML page writers and one notification writer. Each
 * part starts by flushing what the writer still holds and taking fresh page state. Messages go to
 * their pages, and deviations also go to the writer. Closing a part ends its pages.
 */
#include "reportlib/ridehtmloutputs.h"

#include <utility>

#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"

namespace {

// Empty settings when the detect options are not initialized or no snapshot is available.
VNotificationSettings FromProcess()
{
    VNotificationSettings settings;
    if (!VSingleton<VDetectOptions>::IsInitialized())
        return settings;
    const std::shared_ptr<const VDetectOptions> options = VSingleton<VDetectOptions>::Snapshot();
    if (options) {
        settings.carNumber = options->GetOption(L"VPS").GetValue();
        settings.chief = options->GetOption(L"CHIEF").GetValue();
    }
    return settings;
}

}  // namespace

VRideHtmlOutputs::VRideHtmlOutputs() : VRideHtmlOutputs(FromProcess()) {}

VRideHtmlOutputs::VRideHtmlOutputs(VNotificationSettings settings)
    : writer_(VTime::Zero(), std::move(settings))
{
}

void VRideHtmlOutputs::StartPart(const std::wstring& folder, const std::wstring& partName, const VAprinfo& aprinfo)
{
    writer_.Flush();
    writer_.SetRide(folder, partName, aprinfo);
    // Fresh page state also forgets which pages of the previous part failed to be written.
    pages_ = VRidePages(aprinfo);
}

void VRideHtmlOutputs::Record(const VMvMessageData& message, const std::wstring& folder,
                              const std::wstring& partName)
{
    WriteHtml(message, folder, partName, &writer_, pages_);
}

void VRideHtmlOutputs::ClosePart(const std::wstring& folder, const std::wstring& partName)
{
    CloseRideHtmlPages(folder, partName, pages_);
}

void VRideHtmlOutputs::WriteNotifications() { writer_.Flush(); }

void VRideHtmlOutputs::SetFrameTime(const VTime& time) { writer_.SetCheckDate(time); }
