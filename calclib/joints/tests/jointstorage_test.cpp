/*
 * Checks the byte layouts of stored joint and defect records, and how blocks that are short,
 * wrongly sized or badly marked are read. It also checks the file round trip of the joint and
 * defect lists with their status texts, and how stored corrections override computed joints. Joint
 * records are 128 bytes and defect records 76. Each begins with a 4-byte mark followed by the
 * counter or index. Stored joints match computed ones by counter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "calclib/joints/jointstorage.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace jointstorage_test {

using testing_support::TempDir;

namespace {

// A present, bolted half with codes 2 and 3, so that stored records carry known values.
VJointSide Half(double coord, int64_t index, uint32_t counter)
{
    VJointSide side;
    side.index = index;
    side.gap = 4.0f;
    side.corrupt = 0;
    side.counter = counter;
    side.coord = coord;
    side.jointKind = JOINT_KIND_BOLTED;
    side.codeA = 2;
    side.codeB = 3;
    return side;
}

// Copying bytes reads a value at any offset without the alignment and aliasing trouble a pointer
// cast would bring.
template <class T>
T At(const unsigned char* p, size_t offset)
{
    T v;
    std::memcpy(&v, p + offset, sizeof(T));
    return v;
}

// A block of records built by hand, as another writer might have left it.
void MakeBlock(VDataBlock& block, int type, const std::vector<unsigned char>& payload, uint64_t count, uint64_t size)
{
    ASSERT_TRUE(block.Allocate(type, VDataElementType::Untyped, payload.size(), count, size, 0, false, false));
    uint64_t position = 0;
    if (!payload.empty()) {
        ASSERT_TRUE(block.Write(payload.data(), payload.size(), position));
    }
}

// Only the mark (offset 0) and the counter (offset 4) are set; all other bytes stay zero.
std::vector<unsigned char> JointRecord(uint32_t mark, uint32_t counter)
{
    std::vector<unsigned char> r(COMPLEX_JOINT_RECORD_SIZE, 0);
    std::memcpy(r.data(), &mark, 4);
    std::memcpy(r.data() + 4, &counter, 4);
    return r;
}

TEST(JointStorage, JointRecordBytes)
{
    VComplexJoint joint(Half(10.0, 100, 500), VJointSide());
    joint.left.counter = 500;
    joint.sleeperKind = 3;
    joint.left.jointKind = JOINT_KIND_INSULATED;
    joint.left.verticalStep = 2.0f;
    joint.left.horizontalStep = 1.0f;
    const VStoredJoint r = VStoredJoint::FromJoint(joint);
    const unsigned char* p = r.bytes.data();
    EXPECT_EQ(At<uint32_t>(p, 0), 0xABECAE08u);
    // The counter 500 comes from the left half, the only present one.
    EXPECT_EQ(At<uint32_t>(p, 4), 500u);
    EXPECT_EQ(At<int32_t>(p, 8), 3);
    EXPECT_EQ(At<int32_t>(p, 12), 1);
    EXPECT_EQ(At<int32_t>(p, 16), 12345678);
    EXPECT_EQ(At<int32_t>(p, 20), 3);
    EXPECT_EQ(At<int32_t>(p, 24), 12345678);
    EXPECT_EQ(At<int32_t>(p, 28), 2);
    EXPECT_EQ(At<int32_t>(p, 32), 12345678);
    EXPECT_EQ(At<float>(p, 36), 2.0f);
    EXPECT_EQ(At<float>(p, 40), 1.0f);
    // The absent right half is written as 12345678 in its integer slots and -1 in its step slots.
    EXPECT_EQ(At<float>(p, 44), -1.0f);
    EXPECT_EQ(At<float>(p, 48), -1.0f);
    for (size_t i = 52; i < 128; ++i)
        EXPECT_EQ(p[i], 0) << i;
}

TEST(JointStorage, DefectRecordBytesAndRoundTrip)
{
    VJointDefects d;
    d.index = 0x1'0000'0005LL; // only the low 32 bits are kept
    d.side = 1;
    for (size_t i = 0; i < d.values.size(); ++i)
        d.values[i] = static_cast<uint32_t>(i * 3 + 1);
    VDataBlock block;
    ASSERT_TRUE(StoreJointDefectsToBlock({d, d}, block));
    // Two records of 76 bytes each give 152 bytes, and the second record starts at offset 76.
    ASSERT_EQ(block.GetSize(), 152u);
    const unsigned char* p = block.GetPayload() + 76;
    EXPECT_EQ(At<uint32_t>(p, 0), 0xABECAE09u);
    EXPECT_EQ(At<uint32_t>(p, 4), 5u);
    EXPECT_EQ(At<int32_t>(p, 8), 1);
    EXPECT_EQ(At<uint32_t>(p, 12), 1u);
    // Value i sits at offset 12 + 4·i and holds 3·i + 1, so value 10 at offset 52 reads 31.
    EXPECT_EQ(At<uint32_t>(p, 52), 31u);
    for (size_t i = 56; i < 76; ++i)
        EXPECT_EQ(p[i], 0) << i;
    std::vector<VJointDefects> back;
    ASSERT_TRUE(ReadJointDefects(block, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].index, 5);
    EXPECT_EQ(back[1].side, 1);
    EXPECT_EQ(back[1].values, d.values);
}

TEST(JointStorage, DefectListStopsAtBadMarkKeepingEarlierRecords)
{
    VJointDefects d;
    d.index = 7;
    VDataBlock good;
    ASSERT_TRUE(StoreJointDefectsToBlock({d, d, d}, good));
    std::vector<unsigned char> payload(good.GetPayload(), good.GetPayload() + good.GetSize());
    // Flipping the first byte of record 2 spoils its mark; the reader returns false but keeps
    // record 1.
    payload[76 * 1] ^= 0xFF;
    VDataBlock bad;
    MakeBlock(bad, JOINT_DEFECTS_BLOCK_TYPE, payload, 3, 76);
    std::vector<VJointDefects> back;
    EXPECT_FALSE(ReadJointDefects(bad, back));
    EXPECT_EQ(back.size(), 1u);
}

TEST(JointStorage, UnusableBlocks)
{
    std::vector<VStoredJoint> stored;
    std::wstring status;
    // A short payload for its count: nothing read beyond it.
    std::vector<unsigned char> one = JointRecord(COMPLEX_JOINT_MARK, 1);
    VDataBlock shortBlock;
    // The count claims a billion 128-byte records while the payload holds one, so the read fails
    // with the no-assessment text.
    MakeBlock(shortBlock, COMPLEX_JOINTS_BLOCK_TYPE, one, 1000000000, 128);
    EXPECT_FALSE(ReadStoredJoints(shortBlock, stored, status));
    EXPECT_EQ(status, L"В файле отсутствует комплексная оценка стыка");
    VDataBlock wrongSize;
    // A record size of 64 instead of 128 is refused, and the output is left empty.
    MakeBlock(wrongSize, COMPLEX_JOINTS_BLOCK_TYPE, one, 1, 64);
    EXPECT_FALSE(ReadStoredJoints(wrongSize, stored, status));
    EXPECT_TRUE(stored.empty());

    std::vector<unsigned char> defect(76, 0);
    const uint32_t mark = JOINT_DEFECT_MARK;
    std::memcpy(defect.data(), &mark, 4);
    VDataBlock shortDefects;
    MakeBlock(shortDefects, JOINT_DEFECTS_BLOCK_TYPE, defect, 5, 76);
    std::vector<VJointDefects> defects;
    // Five defect records are claimed but one is given, so nothing is kept.
    EXPECT_FALSE(ReadJointDefects(shortDefects, defects));
    EXPECT_TRUE(defects.empty());

    // A bad mark in record 2 of 3 drops every stored record.
    std::vector<unsigned char> three;
    for (uint32_t m : {COMPLEX_JOINT_MARK, 0x12345678u, COMPLEX_JOINT_MARK}) {
        auto r = JointRecord(m, 9);
        three.insert(three.end(), r.begin(), r.end());
    }
    VDataBlock badMark;
    MakeBlock(badMark, COMPLEX_JOINTS_BLOCK_TYPE, three, 3, 128);
    // The output is filled beforehand to show that a failed read clears it.
    stored.resize(2);
    EXPECT_FALSE(ReadStoredJoints(badMark, stored, status));
    EXPECT_EQ(status, L"Ошибка чтения записи комплексной оценки стыка");
    EXPECT_TRUE(stored.empty());
}

TEST(JointStorage, FileRoundTripAndStatusTexts)
{
    TempDir dir;
    const std::wstring path = dir.wfile(L"joints.vzt");
    VBaseDataFile file;
    file.Open(path, VBaseDataFile::Create);

    VComplexJointList list;
    // A list that has done nothing yet reports the generic loading error.
    EXPECT_EQ(list.GetStatusText(), L"Ошибка при загрузке комплексной оценки стыка");
    EXPECT_FALSE(list.Load(file));
    EXPECT_EQ(list.GetStatusText(), L"В файле отсутствует комплексная оценка стыка");
    EXPECT_FALSE(list.Save(file));
    EXPECT_EQ(list.GetStatusText(), L"Список стыков пуст");
    VJointDefectList defects;
    EXPECT_FALSE(defects.Load(file));
    EXPECT_FALSE(defects.Save(file));

    // Pairing yields two joints: one at counter 500 from the paired halves at 10 and 10.5 m, and
    // the lone right half at 40 m.
    list.Pair({Half(10.0, 100, 500)}, {Half(10.5, 104, 505), Half(40.0, 400, 2000)});
    ASSERT_TRUE(list.Save(file));
    std::vector<unsigned char> first;
    {
        VDataBlock block;
        ASSERT_TRUE(block.Load(file, COMPLEX_JOINTS_BLOCK_TYPE, true));
        EXPECT_EQ(block.GetRecordCount(), 2u);
        first.assign(block.GetPayload(), block.GetPayload() + block.GetSize());
    }
    // A second save leaves the block content byte for byte the same as after the first.
    ASSERT_TRUE(list.Save(file));
    {
        VDataBlock block;
        ASSERT_TRUE(block.Load(file, COMPLEX_JOINTS_BLOCK_TYPE, true));
        EXPECT_EQ(std::vector<unsigned char>(block.GetPayload(), block.GetPayload() + block.GetSize()), first);
    }

    // Stored records are written back unchanged while nothing was assessed.
    VComplexJointList reread;
    ASSERT_TRUE(reread.Load(file));
    ASSERT_EQ(reread.GetStored().size(), 2u);
    EXPECT_EQ(reread.GetStored()[0].GetCounter(), 500u);
    // The second joint has no left half, so its stored left kind is not set.
    EXPECT_EQ(reread.GetStored()[1].GetJointKind(-1), JOINT_VALUE_NOT_SET);
    // Only stored records exist here, and they are written back byte-identical.
    ASSERT_TRUE(reread.Save(file));
    VDataBlock block;
    ASSERT_TRUE(block.Load(file, COMPLEX_JOINTS_BLOCK_TYPE, true));
    EXPECT_EQ(std::vector<unsigned char>(block.GetPayload(), block.GetPayload() + block.GetSize()), first);

    VJointDefects d;
    d.index = 100;
    d.values[4] = 8;
    defects.GetRecords() = {d};
    ASSERT_TRUE(defects.Save(file));
    VJointDefectList back;
    ASSERT_TRUE(back.Load(file));
    ASSERT_EQ(back.GetRecords().size(), 1u);
    EXPECT_EQ(back.GetRecords()[0].values[4], 8u);
}

// The payload is one record, but the count of zero means it is never read.
TEST(JointStorage, ZeroRecordBlockLoads)
{
    // The container wants some payload; the record count says none is used.
    VDataBlock block;
    MakeBlock(block, COMPLEX_JOINTS_BLOCK_TYPE, JointRecord(0, 0), 0, 128);
    std::vector<VStoredJoint> stored;
    std::wstring status;
    EXPECT_TRUE(ReadStoredJoints(block, stored, status));
    EXPECT_TRUE(stored.empty());
}

TEST(JointStorage, StoredValuesOverrideComputed)
{
    VComplexJointList list;
    // Pairing yields joints at counters 500 and 1500.
    list.Pair({Half(10.0, 100, 500), Half(30.0, 300, 1500)}, {Half(10.5, 104, 505)});
    VComplexJoint corrected(Half(10.0, 100, 500), Half(10.5, 104, 505));
    corrected.sleeperKind = 5;
    corrected.left.jointKind = JOINT_VALUE_NOT_SET; // keeps the computed kind
    corrected.right.jointKind = JOINT_KIND_WELDED;
    corrected.right.codeA = 1;
    corrected.left.verticalStep = 3.0f;
    corrected.right.horizontalStep = 4.0f;
    VStoredJoint stored = VStoredJoint::FromJoint(corrected);
    VComplexJoint other(Half(1.0, 1, 1), VJointSide());
    other.sleeperKind = 9;
    // The second stored record, at counter 1, matches no joint; the third repeats counter 500 with
    // sleeper kind 7 and loses to the first.
    list.GetStored() = {stored, VStoredJoint::FromJoint(other), VStoredJoint::FromJoint(corrected)};
    list.GetStored()[2].bytes[8] = 7; // a later record for the same counter is ignored
    list.SetDetectionRange(6.0);
    // Before the corrections apply, the right half is bolted, so no welded joint is found.
    EXPECT_FALSE(list.HasWeldedJointNear(10.0, 1));
    list.ApplyStored();
    const auto& j = list.GetJoints()[0];
    EXPECT_EQ(j.sleeperKind, 5);
    // A stored kind that is not set leaves the computed bolted kind in place.
    EXPECT_EQ(j.left.jointKind, JOINT_KIND_BOLTED);
    EXPECT_EQ(j.right.jointKind, JOINT_KIND_WELDED);
    EXPECT_EQ(j.right.codeA, 1);
    EXPECT_EQ(j.right.codeB, 3);
    EXPECT_EQ(j.left.verticalStep, 3.0f);
    EXPECT_EQ(j.left.horizontalStep, -1.0f);
    EXPECT_EQ(j.right.horizontalStep, 4.0f);
    EXPECT_TRUE(list.HasWeldedJointNear(10.0, 1));
    // The joint at counter 1500 has no stored record and keeps sleeper kind 2.
    EXPECT_EQ(list.GetJoints()[1].sleeperKind, 2);
}

} // namespace

}  // namespace jointstorage_test
