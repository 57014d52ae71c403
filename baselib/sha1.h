#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// SHA-1 message digest of a byte stream fed one byte at a time.
class VSha1 {
public:
    VSha1();

    void AddByte(uint8_t byte);
    void AddBytes(const void* data, size_t size);
    // Finishes the message and returns the digest as 40 lowercase hexadecimal
    // digits (each state word as 8 digits, zero-padded). The object holds one
    // message: later calls return the same text, and AddByte after it throws
    // std::logic_error.
    std::string GetDigest();
    // The same digest as the five state words one after the other, each in
    // lowercase hexadecimal without leading zeros (5 to 40 characters): the
    // form the checksums of protected reports are written in.
    std::string GetCompactDigest();

    static uint32_t RotateLeft32(uint32_t value, unsigned bits);

private:
    // The compression function over the 64 bytes of buffer_.
    void ProcessBlock();

    uint32_t h_[5];
    std::string buffer_;
    uint64_t length_ = 0;  // bits of the blocks already processed
    std::string digest_;   // set once the message is finished
};
