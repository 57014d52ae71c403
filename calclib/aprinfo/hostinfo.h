#pragma once

// The network identity of the computer that records a ride.

#include <cstdint>
#include <string>
#include <vector>

// n in base 36, lower-case digits, most significant first; 0 gives "".
std::wstring ToBase36Unsigned(uint64_t n);

// The host identifier from hardware addresses: each address (up to 8 bytes)
// read as a big-endian number; the largest universally administered one, or,
// when there is none, the largest locally administered one (bit 1 of the
// first byte set), in base 36. "" when every number is 0.
std::wstring MakeAdapterHostId(const std::vector<std::vector<uint8_t>>& addresses);

// The host identifier of this computer's network adapters; "" when they
// cannot be listed. The adapters are listed at most once a second; callers
// within that time get the same answer.
std::wstring GetAdapterHostId();

class VHostInfo {
public:
    std::wstring hostId;    // text of the computer's network adapters
    std::wstring guid;      // registration session identifier
    std::wstring fragment;  // registration fragment identifier

    // Fills the host identifier; the other two stay empty.
    VHostInfo();
    VHostInfo(const VHostInfo&) = default;
    VHostInfo& operator=(const VHostInfo&) = default;
    // Takes over the three texts and leaves the source's empty.
    VHostInfo(VHostInfo&& other) noexcept;
    VHostInfo& operator=(VHostInfo&& other) noexcept;

    // The identifier, the GUID and the fragment joined by " : ".
    std::wstring ToString() const;
    // "GUID: " + GUID + " / FRAG: " + fragment.
    std::wstring GetGuidText() const;
    // Empties the GUID and the fragment; the identifier stays.
    void ClearRegistration();
};
