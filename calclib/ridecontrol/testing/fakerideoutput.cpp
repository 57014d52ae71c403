/*
 * Records each ride-output call as one text line under a mutex, so the ride thread can write while
 * the test reads Calls and Recorded. Record also keeps a copy of the message itself.
 */
#include "calclib/ridecontrol/testing/fakerideoutput.h"

namespace testing_support {

void FakeRideOutput::StartPart(const std::wstring& folder, const std::wstring& partName, const VAprinfo&)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The a-priori data is not looked at.
    calls_.push_back(L"start " + folder + L" " + partName);
}

void FakeRideOutput::Record(const VMvMessageData& message, const std::wstring&, const std::wstring&)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The kind is written as a number. The folder and part name are ignored.
    calls_.push_back(L"record " + std::to_wstring(message.kind));
    recorded_.push_back(message);
}

void FakeRideOutput::ClosePart(const std::wstring& folder, const std::wstring& partName)
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(L"close " + folder + L" " + partName);
}

void FakeRideOutput::WriteNotifications()
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(L"notifications");
}

void FakeRideOutput::SetFrameTime(const VTime& time)
{
    std::lock_guard<std::mutex> lock(mutex_);
    wchar_t text[16];
    // Only hours and minutes are kept, each padded to two digits: hour 9, minute 5 gives "time
    // 09:05".
    std::swprintf(text, 16, L"%02u:%02u", unsigned(time.hour), unsigned(time.minute));
    calls_.push_back(std::wstring(L"time ") + text);
}

std::vector<std::wstring> FakeRideOutput::Calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<VMvMessageData> FakeRideOutput::Recorded() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return recorded_;
}

}  // namespace testing_support
