#include "calclib/aprinfo/hostinfo.h"

#include <algorithm>
#include <utility>

#include "platform/netadapters.h"

std::wstring ToBase36Unsigned(uint64_t n)
{
    static const wchar_t digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring text;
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
        const size_t length = std::min<size_t>(address.size(), 8);
        for (size_t i = 0; i < length; ++i)
            number = (number << 8) | address[i];
        const bool isLocal = !address.empty() && (address[0] & 0x02) != 0;
        uint64_t& largest = isLocal ? local : universal;
        largest = std::max(largest, number);
    }
    return ToBase36Unsigned(universal != 0 ? universal : local);
}

std::wstring GetAdapterHostId()
{
    return MakeAdapterHostId(platform::ListAdapterHardwareAddresses());
}

VHostInfo::VHostInfo() : hostId(GetAdapterHostId()) {}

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
