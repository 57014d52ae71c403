/*
 * Buffers input into 64-byte blocks, compresses each full block into the five state words and
 * counts the processed bits. GetDigest pads the last block with 0x80, zeros and the bit length,
 * then formats the words. Both getters rely on GetDigest having run, so that the state is final.
 */
#include "baselib/sha1.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

VSha1::VSha1() : h_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u}
{
    buffer_.reserve(64);
}

uint32_t VSha1::RotateLeft32(uint32_t value, unsigned bits)
{
    // The mask keeps the shift below 32, since shifting a 32-bit value by 32 is undefined; a count
    // of 0 returns the value unchanged.
    bits &= 31;
    return bits == 0 ? value : (value << bits) | (value >> (32 - bits));
}

void VSha1::AddByte(uint8_t byte)
{
    if (!digest_.empty())
        throw std::logic_error("VSha1: data added after the digest was taken");
    buffer_.push_back(static_cast<char>(byte));
    if (buffer_.size() == 64) {
        length_ += 512;
        ProcessBlock();
        buffer_.clear();
    }
}

void VSha1::AddBytes(const void* data, size_t size)
{
    if (!digest_.empty())
        throw std::logic_error("VSha1: data added after the digest was taken");
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // Fills the buffer only up to one block, so each full block is compressed before more
        // bytes are appended.
        const size_t take = std::min(size, size_t{64} - buffer_.size());
        buffer_.append(bytes, take);
        bytes += take;
        size -= take;
        if (buffer_.size() == 64) {
            length_ += 512;
            ProcessBlock();
            buffer_.clear();
        }
    }
}

void VSha1::ProcessBlock()
{
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        // Words are read big-endian, as the standard requires.
        w[t] = static_cast<uint32_t>(static_cast<uint8_t>(buffer_[4 * t])) << 24 |
               static_cast<uint32_t>(static_cast<uint8_t>(buffer_[4 * t + 1])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(buffer_[4 * t + 2])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(buffer_[4 * t + 3]));
    }
    for (int t = 16; t < 80; ++t)
        w[t] = RotateLeft32(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const uint32_t temp = RotateLeft32(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = RotateLeft32(b, 30);
        b = a;
        a = temp;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
}

std::string VSha1::GetDigest()
{
    if (!digest_.empty())
        return digest_;

    // Adds the bits still in the buffer, so the length covers the whole message.
    length_ += 8 * static_cast<uint64_t>(buffer_.size());
    buffer_.push_back(static_cast<char>(0x80));
    // The length needs the last eight bytes of the block: 55 buffered bytes plus 0x80 make 56 and
    // fit, while 56 bytes make 57 and need an extra block of padding.
    if (buffer_.size() > 56) {
        buffer_.resize(64, '\0');
        ProcessBlock();
        buffer_.clear();
    }
    buffer_.resize(56, '\0');
    for (int i = 7; i >= 0; --i)
        buffer_.push_back(static_cast<char>((length_ >> (8 * i)) & 0xFF));
    ProcessBlock();
    buffer_.clear();

    // Every word as eight digits: the standard digest text, always 40 long.
    char text[41];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x%08x", h_[0], h_[1], h_[2], h_[3], h_[4]);
    digest_ = text;
    return digest_;
}

std::string VSha1::GetCompactDigest()
{
    GetDigest();
    char text[41];
    // Without zero padding, a word 0x0000ab12 appears as ab12, so the text cannot be split back
    // into words.
    std::snprintf(text, sizeof text, "%x%x%x%x%x", h_[0], h_[1], h_[2], h_[3], h_[4]);
    return text;
}
