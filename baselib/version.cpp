#include "baselib/version.h"

#include "baselib/encoding.h"

namespace {

constexpr const char* kVersion = "3.76";
constexpr const char* kBuildNumber = "28987";
constexpr const char* kBuildDate = "2026-02-02";
constexpr const char* kSuffix = "";
constexpr const char* kBranch = "development";

// Flag carried by each bit of a word, -1 where the bit is unused.
// Flags 5 and 6 sit crossed in both words; the frame word also crosses
// 11/12 and 13/14 and puts flags 7 and 8 into the two low bits.
constexpr int kFileWordBits[16] = {0, -1, 1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr int kFrameWordBits[16] = {7, 8, 1, 2, 3, 4, 6, 5, 9, 10, 12, 11, 14, -1, -1, 13};

// Unrolled, so that with the word's table known each bit is one shift and
// mask: every frame's marks are unpacked when it enters and packed when it
// is recorded.
uint16_t Pack(const VFlags15& f, const int (&bits)[16])
{
    uint16_t word = 0;
#pragma GCC unroll 16
    for (int bit = 0; bit < 16; ++bit)
        if (bits[bit] >= 0 && f.flags[bits[bit]])
            word = static_cast<uint16_t>(word | (1u << bit));
    return word;
}

void Unpack(VFlags15& f, uint16_t word, const int (&bits)[16])
{
#pragma GCC unroll 16
    for (int bit = 0; bit < 16; ++bit)
        if (bits[bit] >= 0)
            f.flags[bits[bit]] = (word >> bit) & 1u;
}

}  // namespace

std::string GetFullVersionA()
{
    return std::string(kVersion) + "." + kBuildNumber + kSuffix;
}

std::wstring GetFullVersion()
{
    return Utf8ToWString(GetFullVersionA());
}

std::wstring GetVersionWithDate()
{
    return Utf8ToWString(std::string(kVersion) + "[" + kBuildDate + "]");
}

std::wstring GetBranchName()
{
    return Utf8ToWString(kBranch);
}

void VFlags15::Clear()
{
    for (bool& f : flags)
        f = false;
}

bool VFlags15::AnyAfterFirst() const
{
    for (std::size_t i = 1; i < Count; ++i)
        if (flags[i])
            return true;
    return false;
}

uint16_t VFlags15::ToFileWord() const
{
    return Pack(*this, kFileWordBits);
}

void VFlags15::FromFileWord(uint16_t word)
{
    // Every flag has a bit in this word, so unpacking sets all fifteen.
    Unpack(*this, word, kFileWordBits);
}

uint16_t VFlags15::ToFrameWord() const
{
    return Pack(*this, kFrameWordBits);
}

void VFlags15::FromFrameWord(uint16_t word)
{
    Unpack(*this, word, kFrameWordBits);
}
