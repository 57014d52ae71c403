/*
 * Builds a host identifier from this computer's network adapter hardware addresses and keeps it in
 * VHostInfo beside the registration GUID and fragment texts. GetAdapterHostId gets the addresses
 * from the platform layer, MakeAdapterHostId turns them into numbers and picks one, and
 * ToBase36Unsigned writes it out. The answer is cached in function statics under a mutex and
 * reused for one second. A new VHostInfo takes the current identifier, and ClearRegistration
 * empties only the GUID and fragment.
 */
#include "calclib/aprinfo/hostinfo.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

#include "platform/netadapters.h"

std::wstring ToBase36Unsigned(uint64_t n)
{
    static const wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring text;
    // Each digit is put at the front, so the most significant digit ends up first. For example, 71
    // gives 'z' (71 % 36 = 35), then n becomes 1 and gives '1', so the result is "1z". For 0 the
    // loop never runs and the result is empty.
    for (; n != 0; n /= 36)
        text.insert(text.begin(), digits[n % 36]);
    return text;
}

std::wstring MakeAdapterHostId(const std::vector<std::vector<uint8_t>>& addresses)
{
    uint64_t universal = 0;
    uint64_t local = 0;
    for (const auto& address : addresses) {
        uint64_t number = 0;
        // Only the first 8 bytes are read, so the number fits in 64 bits. A 6-byte address
        // 02:00:00:00:00:01 becomes 0x020000000001.
        const size_t length = std::min<size_t>(address.size(), 8);
        for (size_t i = 0; i < length; ++i)
            number = (number << 8) | address[i];
        // An empty address counts as universal with number 0, so it can never beat a nonzero
        // address.
        const bool isLocal = !address.empty() && (address[0] & 0x02) != 0;
        uint64_t& largest = isLocal ? local : universal;
        largest = std::max(largest, number);
    }
    // universal stays 0 only when no universal address has a nonzero byte. A zero local number
    // then gives "".
    return ToBase36Unsigned(universal != 0 ? universal : local);
}

std::wstring GetAdapterHostId()
{
    // Listing the adapters asks the kernel, some tens of microseconds, and
    // every new route section and ride identity asks for the identifier (a
    // control packet makes one of each per section): an answer younger than
    // a second is given again.
    using Clock = std::chrono::steady_clock;
    static std::mutex mutex;
    static std::wstring answer;
    static Clock::time_point asked;
    static bool known = false;
    // The time is read before the lock is taken.
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    // The first call, or a call at least one second after the last listing, lists the adapters
    // again. Every other call returns the cached text.
    if (!known || now - asked >= std::chrono::seconds(1)) {
        answer = MakeAdapterHostId(platform::ListAdapterHardwareAddresses());
        asked = now;
        known = true;
    }
    return answer;
}

VHostInfo::VHostInfo() : hostId(GetAdapterHostId()) {}

// std::exchange moves each text out and leaves the source's text empty.
VHostInfo::VHostInfo(VHostInfo&& other) noexcept
    : hostId(std::exchange(other.hostId, std::wstring())),
      guid(std::exchange(other.guid, std::wstring())),
      fragment(std::exchange(other.fragment, std::wstring()))
{
}

VHostInfo& VHostInfo::operator=(VHostInfo&& other) noexcept
{
    if (this != &other) {
        hostId = std::exchange(other.hostId, std::wstring());
        guid = std::exchange(other.guid, std::wstring());
        fragment = std::exchange(other.fragment, std::wstring());
    }
    return *this;
}

std::wstring VHostInfo::ToString() const
{
    return hostId + L" : " + guid + L" : " + fragment;
}

std::wstring VHostInfo::GetGuidText() const
{
    return L"GUID: " + guid + L" / FRAG: " + fragment;
}

void VHostInfo::ClearRegistration()
{
    guid.clear();
    fragment.clear();
}
