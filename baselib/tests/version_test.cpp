/*
 * Tests the version texts and the two 16-bit packings of VFlags15, a file word and a frame word,
 * each of which puts the fifteen flags at bits of its own. FlagsFromMask and Only build flag sets
 * from bit masks, so each case states its flags as numbers. The tests check the bit of every
 * single flag and the bits each word leaves clear. They also check that FromFrameWord leaves flag
 * 0 as it was while FromFileWord writes every flag, and that both packings round-trip over all
 * 32768 flag sets and all 65536 words.
 */
#include <gtest/gtest.h>

#include "baselib/encoding.h"
#include "baselib/version.h"

namespace version_test {

namespace {

// Bit i of mask becomes flag i for each i below VFlags15::Count, and higher mask bits are ignored;
// mask 0x5, for example, sets flags 0 and 2.
VFlags15 FlagsFromMask(unsigned mask)
{
    VFlags15 f;
    for (std::size_t i = 0; i < VFlags15::Count; ++i)
        f[i] = (mask >> i) & 1u;
    return f;
}

VFlags15 Only(std::size_t flag)
{
    return FlagsFromMask(1u << flag);
}

TEST(VersionTexts, Forms)
{
    EXPECT_EQ(GetFullVersion(), L"3.76.28987");
    EXPECT_EQ(GetFullVersionA(), "3.76.28987");
    EXPECT_EQ(Utf8ToWString(GetFullVersionA()), GetFullVersion());
    EXPECT_EQ(GetVersionWithDate(), L"3.76[2026-02-02]");
    EXPECT_EQ(GetBranchName(), L"development");
}

TEST(ButtonFlags, SingleFlagBits)
{
    // Bit of each flag in the file word and in the frame word (-1: none).
    struct Case {
        std::size_t flag;
        int fileBit;
        int frameBit;
    };
    // The file word never uses bit 1, and the frame word never uses bits 13 and 14 and has no bit
    // for flag 0, which is why the whole-word tests expect exactly those bits clear.
    const Case cases[] = {
        {0, 0, -1},  {1, 2, 2},   {2, 3, 3},   {3, 4, 4},   {4, 5, 5},
        {5, 7, 7},   {6, 6, 6},   {7, 8, 0},   {8, 9, 1},   {9, 10, 8},
        {10, 11, 9}, {11, 12, 11}, {12, 13, 10}, {13, 14, 15}, {14, 15, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        VFlags15 f = Only(c.flag);
        EXPECT_EQ(f.ToFileWord(), 1u << c.fileBit);
        EXPECT_EQ(f.ToFrameWord(), c.frameBit < 0 ? 0u : 1u << c.frameBit);
    }
    // Spot checks in hexadecimal: flag 5 at file bit 7 gives 0x0080, and flag 13 at frame bit 15
    // gives 0x8000.
    EXPECT_EQ(Only(5).ToFileWord(), 0x0080);
    EXPECT_EQ(Only(0).ToFileWord(), 0x0001);
    EXPECT_EQ(Only(13).ToFrameWord(), 0x8000);
    EXPECT_EQ(Only(7).ToFrameWord(), 0x0001);
}

TEST(ButtonFlags, AllSet)
{
    VFlags15 all = FlagsFromMask(0x7FFF);
    // Fifteen flags fill every bit but bit 1 (0x0002) of the file word, and flags 1 to 14 fill
    // every bit but 0x6000 of the frame word.
    EXPECT_EQ(all.ToFileWord(), 0xFFFF & ~0x0002);
    EXPECT_EQ(all.ToFrameWord(), 0xFFFF & ~0x6000);
    // Clear must give the same state as a default-constructed set.
    all.Clear();
    EXPECT_EQ(all, VFlags15{});
}

TEST(ButtonFlags, AnyAfterFirstIgnoresFlagZero)
{
    EXPECT_FALSE(VFlags15{}.AnyAfterFirst());
    EXPECT_FALSE(Only(0).AnyAfterFirst());
    for (std::size_t i = 1; i < VFlags15::Count; ++i)
        EXPECT_TRUE(Only(i).AnyAfterFirst()) << i;
}

TEST(ButtonFlags, UnusedFrameBitsSetNothing)
{
    VFlags15 f;
    f.FromFrameWord(0x6000);
    EXPECT_EQ(f, VFlags15{});
    EXPECT_FALSE(f.AnyAfterFirst());
}

TEST(ButtonFlags, FrameWordLeavesFlagZero)
{
    VFlags15 f = Only(0);
    // 0xFFFF sets flags 1 to 14, the unused bits change nothing, and flag 0, set beforehand, is
    // still set after both calls.
    f.FromFrameWord(0xFFFF);
    EXPECT_EQ(f, FlagsFromMask(0x7FFF));
    f.FromFrameWord(0);
    EXPECT_EQ(f, Only(0));
}

TEST(ButtonFlags, FileWordWritesEveryFlag)
{
    VFlags15 f = FlagsFromMask(0x7FFF);
    f.FromFileWord(0x0002);  // only the unused bit
    EXPECT_EQ(f, VFlags15{});
}

TEST(ButtonFlags, BothPackingsRoundTripForAllFlagCombinations)
{
    for (unsigned mask = 0; mask < (1u << 15); ++mask) {
        const VFlags15 f = FlagsFromMask(mask);

        // Starting from the complement forces every flag to change, so a packing that failed to
        // write any one flag would fail here.
        VFlags15 file = FlagsFromMask(~mask & 0x7FFF);  // start from the opposite
        file.FromFileWord(f.ToFileWord());
        ASSERT_EQ(file, f) << mask;

        VFlags15 frame = FlagsFromMask(~mask & 0x7FFF);
        frame.FromFrameWord(f.ToFrameWord());
        VFlags15 expected = f;
        expected[0] = !f[0];  // flag 0 is left as it was
        ASSERT_EQ(frame, expected) << mask;
    }
}

TEST(ButtonFlags, WordsRoundTripThroughFlags)
{
    // Each packing is one-to-one between the flags and the words whose
    // unused bits are clear.
    for (unsigned w = 0; w < 0x10000; ++w) {
        const uint16_t word = static_cast<uint16_t>(w);
        VFlags15 f;
        f.FromFileWord(word);
        // Bits no flag owns are dropped, so the word comes back with them clear: 0x0003 reads back
        // as 0x0001.
        ASSERT_EQ(f.ToFileWord(), word & ~0x0002) << w;
        VFlags15 g;
        g.FromFrameWord(word);
        ASSERT_EQ(g.ToFrameWord(), word & ~0x6000) << w;
    }
}

}  // namespace

}  // namespace version_test
