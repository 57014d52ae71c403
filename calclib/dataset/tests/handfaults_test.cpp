#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/dataset/testing/recordingsetup.h"
#include "calclib/intake/mvparameter.h"
#include "vztlib/datablock.h"
#include "vztlib/paramtypes.h"

namespace handfaults_test {

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

constexpr int kFrames = 6;
constexpr int kGapFrame = 2;

// The gap streams of a segment, each with its code and the bit of the hand
// fault word ("handCorrupt", or "handCorruptExt" where ext) that marks its
// gaps as entered by hand.
struct GapStream {
    const wchar_t* name;
    int32_t code;
    bool ext;
    int bit;
};
const GapStream kGapStreams[] = {
    {L"zazorLeft", ZAZOR_LEFT, false, 20},        {L"zazorRight", ZAZOR_RIGHT, false, 21},
    {L"pprZazorLeft", PPR_ZAZOR_LEFT, false, 19}, {L"pprZazorRight", PPR_ZAZOR_RIGHT, false, 23},
    {L"magZazorLeft", MAG_ZAZOR_LEFT, false, 30}, {L"magZazorRight", MAG_ZAZOR_RIGHT, false, 31},
    {L"railLenLeft", RAIL_LEN_LEFT, true, 30},    {L"railLenRight", RAIL_LEN_RIGHT, true, 31},
};

class HandFaults : public RecordingSetup, public ::testing::Test {
protected:
    void SetUp() override
    {
        out_ = dir_.wpath() + L"/rides";
        fs::create_directories(fs::path(WStringToUtf8(out_)));
    }

    // Segment 0 of plain frames (the coordinate rising, or falling where
    // falling_), then every gap stream given one gap at frame gapFrame_ and
    // the four fault words given at that frame (the measuring computer's own
    // two, and the two of the hand-entered flags).
    std::wstring Record(uint32_t hand, uint32_t handExt, uint32_t corrupt = 0, uint32_t corruptExt = 0)
    {
        RemoveSegmentFolders();
        VRideRecorder recorder;
        recorder.AddSegment(aprinfo_, start_);
        for (int i = 0; i < kFrames; ++i)
            recorder.WriteFrame(MakeRecorderFrame(i, falling_ ? 200.0 - i : 100.0 + i, 0));
        recorder.FinalizeAll();
        const std::wstring folder =
            Utf8ToWString(fs::path(WStringToUtf8(GetStreamFileName(0, L"absCoord").GetPath())).parent_path().string());
        std::vector<float> gaps(kFrames, -1.0f);
        gaps[static_cast<size_t>(gapFrame_)] = 9.0f;
        for (const GapStream& s : kGapStreams)
            WriteStream(folder, s.name, gaps);
        std::vector<uint32_t> words(kFrames, 0u);
        uint32_t& word = words[static_cast<size_t>(gapFrame_)];
        word = hand;
        WriteStream(folder, L"handCorrupt", words);
        word = handExt;
        WriteStream(folder, L"handCorruptExt", words);
        word = corrupt;
        WriteStream(folder, L"corrupt", words);
        word = corruptExt;
        WriteStream(folder, L"corruptExt", words);
        return folder;
    }

    TempDir dir_;
    std::wstring out_;
    bool falling_ = false;
    int gapFrame_ = kGapFrame;
};

}  // namespace

// Each gap stream takes its hand-entered flag from its own bit of its own
// fault word, and from no other: one bit set at a time, exactly that
// stream's gap comes out marked, in the stored file.
TEST_F(HandFaults, EachGapStreamReadsItsOwnBit)
{
    for (const GapStream& marked : kGapStreams) {
        SCOPED_TRACE(WStringToUtf8(marked.name));
        const uint32_t word = uint32_t{1} << marked.bit;
        Record(marked.ext ? 0u : word, marked.ext ? word : 0u);
        const VRideFileResult r = WriteFile(0, out_, out_, context_);
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        VDataSet ds;
        ASSERT_TRUE(ds.Open(r.dataFile, VDataSet::OpenedForReading)) << WStringToUtf8(ds.GetLastMessage());
        for (const GapStream& s : kGapStreams) {
            SCOPED_TRACE(WStringToUtf8(s.name));
            ASSERT_TRUE(ds.Load(s.code)) << WStringToUtf8(ds.GetLastMessage());
            const VZazorList& list = ds.GetZazorList(s.code);
            ASSERT_EQ(list.GetCount(), 1u);
            EXPECT_EQ(list.GetItem(0).index, static_cast<uint64_t>(kGapFrame));
            EXPECT_EQ(list.GetItem(0).value, 9.0f);
            EXPECT_EQ(list.GetItem(0).corrupt, &s == &marked);
        }
    }
}

// The bits of the other word, the neighbours of each bit and every bit of
// the measuring computer's own fault words mark nothing.
TEST_F(HandFaults, OtherBitsMarkNoGap)
{
    uint32_t hand = ~0u;
    uint32_t handExt = ~0u;
    for (const GapStream& s : kGapStreams)
        (s.ext ? handExt : hand) &= ~(uint32_t{1} << s.bit);
    Record(hand, handExt, ~0u, ~0u);
    const VRideFileResult r = WriteFile(0, out_, out_, context_);
    ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
    VDataSet ds;
    ASSERT_TRUE(ds.Open(r.dataFile, VDataSet::OpenedForReading));
    for (const GapStream& s : kGapStreams) {
        SCOPED_TRACE(WStringToUtf8(s.name));
        ASSERT_TRUE(ds.Load(s.code));
        ASSERT_EQ(ds.GetZazorList(s.code).GetCount(), 1u);
        EXPECT_FALSE(ds.GetZazorList(s.code).GetItem(0).corrupt);
    }
}

// A ride recorded falling is stored rising: its last frame becomes the
// file's first point, and the fault words and the gaps' hand-entered flags
// go with it. The four fault words are stored whole in that order.
TEST_F(HandFaults, FallingRideKeepsEachFlagWithItsGap)
{
    falling_ = true;
    gapFrame_ = kFrames - 1;
    uint32_t hand = 0;
    uint32_t handExt = 0;
    for (const GapStream& s : kGapStreams)
        (s.ext ? handExt : hand) |= uint32_t{1} << s.bit;
    Record(hand, handExt, 0x11u, 0x22u);
    const VRideFileResult r = WriteFile(0, out_, out_, context_);
    ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
    VDataSet ds;
    ASSERT_TRUE(ds.Open(r.dataFile, VDataSet::OpenedForReading));
    ASSERT_EQ(ds.GetSignFactor(), -1);
    const std::pair<int32_t, uint32_t> words[] = {
        {CORRUPT_BLOCK, 0x11u}, {CORRUPT_EXT_BLOCK, 0x22u}, {HAND_CORRUPT_BLOCK, hand}, {HAND_CORRUPT_EXT_BLOCK, handExt}};
    for (const auto& [code, first] : words) {
        SCOPED_TRACE(code);
        VDataBlock block;
        ASSERT_TRUE(block.Load(ds.GetFile(), GetParameterBlockType(code), true));
        std::vector<uint32_t> expected(kFrames, 0u);
        expected[0] = first;
        ASSERT_EQ(block.GetSize(), expected.size() * sizeof(uint32_t));
        std::vector<uint32_t> stored(expected.size());
        std::memcpy(stored.data(), block.GetPayload(), block.GetSize());
        EXPECT_EQ(stored, expected);
    }
    for (const GapStream& s : kGapStreams) {
        SCOPED_TRACE(WStringToUtf8(s.name));
        ASSERT_TRUE(ds.Load(s.code)) << WStringToUtf8(ds.GetLastMessage());
        const VZazorList& list = ds.GetZazorList(s.code);
        ASSERT_EQ(list.GetCount(), 1u);
        EXPECT_EQ(list.GetItem(0).index, 0u);
        EXPECT_TRUE(list.GetItem(0).corrupt);
    }
}

}  // namespace handfaults_test
