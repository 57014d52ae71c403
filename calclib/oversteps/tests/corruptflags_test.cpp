/*
 * Tests VCorruptFlags, which loads one frame-indexed bit vector per parameter code from a data
 * file's flag blocks (main 13, extension 216, manual 158 and 217) and saves manual blocks back.
 * The fixture writes raw blocks into a fresh temporary file and then loads them. Each load goes
 * into a new object, and a deque keeps those objects, so earlier references stay valid while later
 * ones are compared against them. SetFrames and Snapshot turn the vectors into plain lists, so two
 * loads can be compared with ==.
 */
#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "calclib/oversteps/corruptflags.h"
#include "calclib/oversteps/testing/storeddeviations.h"
#include "vztlib/bytes.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/parameters.h"

namespace corruptflags_test {

using testing_support::TempDir;
using testing_support::WriteFlagBlock;

std::set<int> AllCodes()
{
    std::set<int> codes;
    for (const VCorruptBit& b : GetMainCorruptBits())
        codes.insert(b.code);
    for (const VCorruptBit& b : GetExtCorruptBits())
        codes.insert(b.code);
    return codes;
}

// The frames whose flag is set.
std::vector<uint64_t> SetFrames(const VCorruptFlags& flags, int code)
{
    std::vector<uint64_t> frames;
    const auto v = flags.GetFlags(code);
    for (uint64_t i = 0; i < v->GetCount(); ++i)
        if (v->Get(i))
            frames.push_back(i);
    return frames;
}

// Every vector, for comparing two loads.
std::vector<std::vector<uint64_t>> Snapshot(const VCorruptFlags& flags)
{
    std::vector<std::vector<uint64_t>> all;
    for (int code : AllCodes()) {
        all.push_back(SetFrames(flags, code));
        // The vector's length is appended, so two vectors with the same set frames but different
        // lengths still compare unequal.
        all.back().push_back(flags.GetFlags(code)->GetCount());
    }
    return all;
}

class CorruptFlagsFile : public ::testing::Test {
protected:
    void SetUp() override { file.Open(dir.wfile(L"ride.vzt"), VBaseDataFile::Create); }

    void Write(int type, const std::vector<uint32_t>& words, int recordSize = 4, int tag = 0)
    {
        ASSERT_TRUE(WriteFlagBlock(file, type, words, recordSize, tag));
    }

    // Each load into a fresh object that the fixture keeps.
    VCorruptFlags& Loaded()
    {
        // emplace_back on a std::deque leaves references to earlier elements valid, which Loaded's
        // callers rely on.
        VCorruptFlags& flags = loads.emplace_back();
        // EXPECT, not ASSERT, so a failed load still returns the object and the test goes on.
        EXPECT_TRUE(flags.Load(file)) << flags.GetStatus();
        EXPECT_TRUE(flags.GetStatus().empty());
        return flags;
    }

    TempDir dir;
    VBaseDataFile file;
    std::deque<VCorruptFlags> loads;
};

// Frame k holds bit k of both words: each flagged parameter is set in the
// frame of its own bit and nowhere else; the unused bits flag nothing.
TEST_F(CorruptFlagsFile, EveryBitFlagsItsOwnParameter)
{
    std::vector<uint32_t> words;
    // Word k has only bit k set: 32 frames, one bit each.
    for (int k = 0; k < 32; ++k)
        words.push_back(1u << k);
    Write(13, words);
    Write(216, words);
    const VCorruptFlags& flags = Loaded();
    EXPECT_EQ(flags.GetFrameCount(), 32u);
    for (const VCorruptBit& b : GetMainCorruptBits())
        EXPECT_EQ(SetFrames(flags, b.code), std::vector<uint64_t>{static_cast<uint64_t>(b.bit)}) << b.code;
    for (const VCorruptBit& b : GetExtCorruptBits())
        EXPECT_EQ(SetFrames(flags, b.code), std::vector<uint64_t>{static_cast<uint64_t>(b.bit)}) << b.code;
    // 25 + 30 = 55, so no code appears in both tables.
    EXPECT_EQ(GetMainCorruptBits().size(), 25u);
    EXPECT_EQ(GetExtCorruptBits().size(), 30u);
    EXPECT_EQ(AllCodes().size(), 55u);
}

// Without extension blocks, bits 15 and 22 of the main word flag the
// rail-profile parameters.
TEST_F(CorruptFlagsFile, OnlyTheMainBlock)
{
    // Frame 1 carries bits 15 and 1, frame 2 bit 22, frame 3 bit 17. Frame 0 is empty.
    Write(13, {0, (1u << 15) | (1u << 1), 1u << 22, 1u << 17});
    const VCorruptFlags& flags = Loaded();
    for (int code : {65, 66, 67, 68, 69, 70, 71})
        EXPECT_EQ(SetFrames(flags, code), std::vector<uint64_t>{1}) << code;
    for (int code : {74, 75, 72, 73})
        EXPECT_EQ(SetFrames(flags, code), std::vector<uint64_t>{2}) << code;
    EXPECT_EQ(SetFrames(flags, 31), std::vector<uint64_t>{1});
    EXPECT_EQ(SetFrames(flags, 46), std::vector<uint64_t>{3});
    EXPECT_TRUE(SetFrames(flags, 76).empty());
    // A code that no bit sets still gets a vector as long as the four frames.
    EXPECT_EQ(flags.GetFlags(76)->GetCount(), 4u);
}

// An untagged manual main block holds the high part only.
TEST_F(CorruptFlagsFile, UntaggedManualBlockGivesTheHighPart)
{
    // Block 13 sets bits 1 and 17 in frame 0. The untagged block 158 sets bits 2 and 18 in frame 0
    // and bit 19 in frame 1.
    Write(13, {(1u << 1) | (1u << 17), 0});
    Write(158, {(1u << 2) | (1u << 18), 1u << 19}, 4, 0);
    const VCorruptFlags& flags = Loaded();
    EXPECT_EQ(SetFrames(flags, 31), std::vector<uint64_t>{0});  // bit 1 from 13
    EXPECT_TRUE(SetFrames(flags, 29).empty());                 // bit 2 of 158 is low
    EXPECT_TRUE(SetFrames(flags, 46).empty());                 // bit 17 of 13 is high
    // Bit 18 of block 158 belongs to the high part and flags code 47.
    EXPECT_EQ(SetFrames(flags, 47), std::vector<uint64_t>{0});
    EXPECT_EQ(SetFrames(flags, 241), std::vector<uint64_t>{1});
}

// A tagged manual main block and the manual extension block hold everything.
TEST_F(CorruptFlagsFile, TaggedManualBlocksHoldAllFlags)
{
    Write(13, {0xFFFFFFFF, 0xFFFFFFFF});
    Write(216, {1u, 1u});
    Write(158, {1u << 3, 0}, 4, 1);
    Write(217, {1u << 1, 0}, 4, 1);
    // The tagged manual blocks replace the all-ones main and extension data, so only their own
    // bits are set.
    const VCorruptFlags& flags = Loaded();
    EXPECT_EQ(SetFrames(flags, 36), std::vector<uint64_t>{0});
    EXPECT_TRUE(SetFrames(flags, 31).empty());
    EXPECT_EQ(SetFrames(flags, 66), std::vector<uint64_t>{0});
    EXPECT_TRUE(SetFrames(flags, 65).empty());
}

TEST_F(CorruptFlagsFile, ShortRecordsCarryFourteenParameters)
{
    // With 2-byte records, 0xFFFF sets every bit of frame 0. Even so, only 14 codes end up
    // flagged, and the all-ones extension block adds none.
    Write(13, {0xFFFF, 0}, 2);
    Write(216, {0xFFFFFFFF, 0xFFFFFFFF});
    const VCorruptFlags& flags = Loaded();
    EXPECT_EQ(flags.GetFrameCount(), 2u);
    size_t flagged = 0;
    for (int code : AllCodes()) {
        EXPECT_EQ(flags.GetFlags(code)->GetCount(), 2u) << code;
        if (!SetFrames(flags, code).empty())
            ++flagged;
    }
    EXPECT_EQ(flagged, 14u);
    for (int code : {4, 31, 29, 36, 37, 28, 34, 35, 33, 38, 39, 30, 26, 32})
        EXPECT_EQ(SetFrames(flags, code), std::vector<uint64_t>{0}) << code;
}

TEST_F(CorruptFlagsFile, SaveWritesManualBlocksThatLoadAlike)
{
    Write(13, {1u << 1, (1u << 15) | (1u << 24), 1u << 22, 0, 1u << 31});
    // Here the extension block has 3 records against 5 in the main block.
    Write(216, {0, 1u << 29, 0});  // shorter than the main block
    VCorruptFlags& flags = Loaded();
    const auto first = Snapshot(flags);
    // With an extension block present, bit 15 of the main word no longer flags code 65, unlike
    // OnlyTheMainBlock.
    EXPECT_TRUE(SetFrames(flags, 65).empty());  // the extension block is there
    EXPECT_EQ(SetFrames(flags, 243), std::vector<uint64_t>{1});
    EXPECT_TRUE(flags.Save(file));

    for (int type : {158, 217}) {
        VDataBlock block;
        ASSERT_TRUE(block.Load(file, type, true)) << type;
        EXPECT_EQ(block.GetTag(), 1);
        EXPECT_EQ(block.GetElementType(), VDataElementType::ULong);
        EXPECT_FALSE(block.IsCompressed());
        EXPECT_EQ(block.GetRecordSize(), 4u);
        // Both manual blocks are written with the main block's 5 records, so the shorter extension
        // data comes out padded.
        EXPECT_EQ(block.GetRecordCount(), 5u);
    }
    VCorruptFlags& again = Loaded();
    EXPECT_EQ(Snapshot(again), first);

    // Changes made through the shared vectors are what the next save writes.
    flags.GetFlags(172)->Set(3, true);
    // Code 100 gets a fresh vector on every call (see OwnVectorsAndStrangers), so nothing set
    // through it is saved.
    const auto stranger = flags.GetFlags(100);
    stranger->Reset(5);
    stranger->Set(2, true);
    EXPECT_TRUE(flags.Save(file));
    VCorruptFlags& third = Loaded();
    EXPECT_EQ(SetFrames(third, 172), std::vector<uint64_t>{3});
    EXPECT_EQ(Snapshot(third)[0], first[0]);
}

// Flags taken from a tagged manual block are saved again even when the
// main block holds no record the reader knows.
TEST_F(CorruptFlagsFile, ManualFlagsSurviveAnOddMainBlock)
{
    VDataBlock odd;
    ASSERT_TRUE(odd.Allocate(13, VDataElementType::ULong, 24, 6, 2052, 0, false, false));
    std::fill_n(odd.GetWritablePayload(), 24, 0xFF);
    ASSERT_TRUE(WriteDataBlock(odd, file));
    // The tagged manual block sets bit 1 in frames 0 and 2, and it is the only source of flags
    // here.
    Write(158, {1u << 1, 0, 1u << 1}, 4, 1);
    VCorruptFlags& flags = Loaded();
    EXPECT_EQ(SetFrames(flags, 31), (std::vector<uint64_t>{0, 2}));
    EXPECT_TRUE(flags.Save(file));
    const VCorruptFlags& back = Loaded();
    EXPECT_EQ(Snapshot(back), Snapshot(flags));
}

TEST_F(CorruptFlagsFile, ShortVectorsSaveAsClearBits)
{
    Write(13, {1u << 1, 1u << 1, 1u << 1});
    VCorruptFlags& flags = Loaded();
    // Vector 31 is cut to 1 frame and vector 4 to none. The save writes the missing frames as
    // clear bits.
    flags.GetFlags(31)->Reset(1);
    flags.GetFlags(31)->Set(0, true);
    flags.GetFlags(4)->Reset(0);
    // The main-block-changed mark is set by hand so that Save writes, and Save clears it
    // afterwards.
    flags.SetMainBlockChanged(true);
    EXPECT_TRUE(flags.Save(file));
    EXPECT_FALSE(flags.IsMainBlockChanged());
    const VCorruptFlags& back = Loaded();
    EXPECT_EQ(SetFrames(back, 31), std::vector<uint64_t>{0});
    // The frame count still comes from the 3 records of the main block.
    EXPECT_EQ(back.GetFrameCount(), 3u);
}

TEST_F(CorruptFlagsFile, ErrorsLeaveTheFlagsUnloaded)
{
    VCorruptFlags flags;
    EXPECT_EQ(flags.GetStatus(), L"Загрузка не производилась");
    EXPECT_FALSE(flags.Load(file));
    // An empty file fails to load with this status.
    EXPECT_EQ(flags.GetStatus(), L"Отсутствует блок данных в файле");
    // Nothing loaded: nothing manual is written, and that is no error.
    EXPECT_TRUE(flags.Save(file));
    // No block 158 with tag 0 is found after that save.
    EXPECT_EQ(file.FindBlock(158, 0), VBaseDataFile::npos);

    VDataBlock odd;
    // A block of UChar elements is refused as an incorrect block, and every vector stays empty.
    ASSERT_TRUE(odd.Allocate(13, VDataElementType::UChar, 6, 2, 3, 0, false, false));
    std::fill_n(odd.GetWritablePayload(), 6, 0xFF);
    ASSERT_TRUE(WriteDataBlock(odd, file));
    EXPECT_FALSE(flags.Load(file));
    EXPECT_EQ(flags.GetStatus(), L"Некорректный блок данных");
    EXPECT_FALSE(flags.IsLoaded());
    EXPECT_EQ(flags.GetFlags(31)->GetCount(), 0u);
}

// A count in the header beyond the payload reads only the records there.
TEST_F(CorruptFlagsFile, CountsAreCheckedAgainstThePayload)
{
    VDataBlock lying;
    // The header claims 1000000 four-byte records, but the payload holds only 8 bytes, so two
    // frames are read.
    ASSERT_TRUE(lying.Allocate(13, VDataElementType::ULong, 8, 1000000, 4, 0, false, false));
    // The value 2 is bit 1, so both frames flag code 31.
    vzt_bytes::StoreU32(lying.GetWritablePayload(), 2);
    vzt_bytes::StoreU32(lying.GetWritablePayload() + 4, 2);
    ASSERT_TRUE(WriteDataBlock(lying, file));
    // This untagged manual block supplies bit 17 for frame 0 only, so code 46 is set there and not
    // in frame 1.
    Write(158, {1u << 17}, 4, 0);
    const VCorruptFlags& flags = Loaded();
    EXPECT_EQ(flags.GetFrameCount(), 2u);
    EXPECT_EQ(SetFrames(flags, 31), (std::vector<uint64_t>{0, 1}));
    EXPECT_EQ(SetFrames(flags, 46), std::vector<uint64_t>{0});
}

TEST(CorruptFlags, OwnVectorsAndStrangers)
{
    VCorruptFlags flags;
    // A known code returns the same vector on every call; code 100 gets a new empty one each time.
    EXPECT_EQ(flags.GetFlags(31), flags.GetFlags(31));
    EXPECT_NE(flags.GetFlags(100), flags.GetFlags(100));
    EXPECT_TRUE(flags.GetFlags(100)->Empty());

    // Resize sets the length of every vector. Growing keeps the bits already set and clears the
    // new ones, and shrinking drops frames.
    flags.Resize(10);
    flags.GetFlags(44)->Set(7, true);
    flags.Resize(20);
    EXPECT_EQ(flags.GetFlags(44)->GetCount(), 20u);
    EXPECT_TRUE(flags.GetFlags(44)->Get(7));
    EXPECT_FALSE(flags.GetFlags(44)->Get(15));
    flags.Resize(5);
    EXPECT_EQ(flags.GetFlags(172)->GetCount(), 5u);

    // Clear empties the vectors in place: a vector held from before is emptied and is still the
    // one GetFlags returns. Clear leaves the main-block-changed mark as it was and resets the
    // status to not loaded.
    const auto kept = flags.GetFlags(31);
    flags.SetMainBlockChanged(true);
    flags.Clear();
    EXPECT_TRUE(kept->Empty());
    EXPECT_EQ(flags.GetFlags(31), kept);
    EXPECT_TRUE(flags.IsMainBlockChanged());
    EXPECT_EQ(flags.GetStatus(), L"Загрузка не производилась");
}

}  // namespace corruptflags_test
