#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/sha1.h"

namespace sha1_test {

namespace {

std::string Digest(const std::string& message)
{
    VSha1 sha;
    for (char c : message)
        sha.AddByte(static_cast<uint8_t>(c));
    return sha.GetDigest();
}

TEST(Sha1, StandardVectors)
{
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // 56 bytes: the 0x80 byte leaves no room for the length, two final blocks.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},  // one final block
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        // 64 bytes: the data block inside AddByte, a padding-only block at the
        // end. Its first word begins with two zero digits, which stay.
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
        {"m3450", "0005cc00de14381405206d60bb8bf9f488a5392a"},
        {std::string("\x00\xff\x80", 3), "e4bc8a01806054986edd720593bc12f760eca5b9"},
    };
    for (const auto& c : cases) {
        const std::string d = Digest(c.message);
        EXPECT_EQ(d.size(), 40u) << c.message.size();
        EXPECT_EQ(d, c.digest) << c.message.size();
    }
}

TEST(Sha1, MillionBytes)
{
    EXPECT_EQ(Digest(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1, FinishedOnce)
{
    VSha1 sha;
    for (char c : std::string("abc"))
        sha.AddByte(static_cast<uint8_t>(c));
    EXPECT_EQ(sha.GetDigest(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha.GetDigest(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_THROW(sha.AddByte('d'), std::logic_error);
}

// Bytes added in pieces of any size give the digest of the whole message,
// across block edges.
TEST(Sha1, BytesInPieces)
{
    const std::string message(200, 'q');
    const std::string whole = Digest(message);
    for (size_t piece : {1u, 7u, 63u, 64u, 65u, 200u}) {
        VSha1 sha;
        for (size_t at = 0; at < message.size(); at += piece)
            sha.AddBytes(message.data() + at, std::min(piece, message.size() - at));
        EXPECT_EQ(sha.GetDigest(), whole) << piece;
    }
}

// The compact form drops the leading zeros of each word, and only those:
// "0098ba82 4b5c1642 7bd7a112 2a5a442a 25ec644d" and the zeros inside words
// of "0005cc00 de143814 05206d60 ...".
TEST(Sha1, CompactDigest)
{
    const struct {
        std::string message;
        const char* compact;
    } cases[] = {
        {std::string(64, 'a'), "98ba824b5c16427bd7a1122a5a442a25ec644d"},
        {"m3450", "5cc00de1438145206d60bb8bf9f488a5392a"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    };
    for (const auto& c : cases) {
        VSha1 sha;
        sha.AddBytes(c.message.data(), c.message.size());
        EXPECT_EQ(sha.GetCompactDigest(), c.compact) << c.message;
        EXPECT_EQ(sha.GetDigest().size(), 40u);
    }
}

TEST(Sha1, RotateLeft)
{
    EXPECT_EQ(VSha1::RotateLeft32(0x80000001u, 1), 0x00000003u);
    EXPECT_EQ(VSha1::RotateLeft32(0x12345678u, 8), 0x34567812u);
    EXPECT_EQ(VSha1::RotateLeft32(0x12345678u, 0), 0x12345678u);
    EXPECT_EQ(VSha1::RotateLeft32(0xC0000000u, 30), 0x30000000u);
}

}  // namespace

}  // namespace sha1_test
