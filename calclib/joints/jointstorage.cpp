/*
 * Moves the joint assessment and the joint defects between their in-memory lists and fixed-size
 * binary records in blocks 237 and 238. A VStoredJoint keeps one raw 128-byte record; its getters
 * read fields at fixed offsets, and FromJoint writes the same offsets from a computed joint. The
 * Read and Store functions convert a whole block, and the list classes' Load and Save wrap them
 * with loading the block from a file or writing it back. ApplyStored overlays the stored records
 * on freshly computed joints, matching them by path counter.
 */
#include "calclib/joints/jointstorage.h"

#include <cstring>

#include "calclib/geometry/datasetaccess.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace {

// The payload is little-endian, as the host is.
template <class T>
T Get(const unsigned char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

template <class T>
void Put(unsigned char* p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

// Record layout: mark at 0, counter at 4, sleeper kind at 8, then a left/right pair of 4-byte
// slots for joint kind at 12, code B at 20 and code A at 28, and the steps from 36 as left
// vertical, left horizontal, right vertical, right horizontal; no getter reads past byte 51.
constexpr size_t OFF_KIND = 12, OFF_CODE_B = 20, OFF_CODE_A = 28, OFF_STEPS = 36;

// Any side below zero gives the left slot, and 0 or any positive side gives the right one, so
// OFF_CODE_B with side 1 is byte 24.
size_t SideOffset(size_t base, VJointSideKey side)
{
    return base + (side < 0 ? 0 : 4);
}

// A block whose records cannot all lie inside its payload is not usable.
bool HoldsRecords(const VDataBlock& block, uint64_t recordSize)
{
    // Dividing the payload size rather than multiplying the count keeps a huge count from
    // overflowing; e.g. a 300-byte payload holds at most 2 records of 128 bytes, so a count of 3
    // is refused.
    return block.IsValid() && block.GetRecordSize() == recordSize &&
           block.GetRecordCount() <= block.GetSize() / recordSize;
}

} // namespace

uint32_t VStoredJoint::GetMark() const { return Get<uint32_t>(&bytes[0]); }
uint32_t VStoredJoint::GetCounter() const { return Get<uint32_t>(&bytes[4]); }
int32_t VStoredJoint::GetSleeperKind() const { return Get<int32_t>(&bytes[8]); }
int32_t VStoredJoint::GetJointKind(VJointSideKey side) const { return Get<int32_t>(&bytes[SideOffset(OFF_KIND, side)]); }
int32_t VStoredJoint::GetCodeB(VJointSideKey side) const { return Get<int32_t>(&bytes[SideOffset(OFF_CODE_B, side)]); }
int32_t VStoredJoint::GetCodeA(VJointSideKey side) const { return Get<int32_t>(&bytes[SideOffset(OFF_CODE_A, side)]); }
float VStoredJoint::GetVerticalStep(VJointSideKey side) const
{
    return Get<float>(&bytes[OFF_STEPS + (side < 0 ? 0 : 8)]);
}
float VStoredJoint::GetHorizontalStep(VJointSideKey side) const
{
    return Get<float>(&bytes[OFF_STEPS + (side < 0 ? 4 : 12)]);
}

VStoredJoint VStoredJoint::FromJoint(const VComplexJoint& joint)
{
    // The array starts zeroed, so the unused tail of the record is written as zeros.
    VStoredJoint r;
    unsigned char* p = r.bytes.data();
    Put<uint32_t>(p, COMPLEX_JOINT_MARK);
    Put<uint32_t>(p + 4, joint.GetCounter());
    Put<int32_t>(p + 8, joint.sleeperKind);
    for (VJointSideKey side : {-1, 1}) {
        const VJointSide& half = joint.Side(side);
        const bool present = half.IsPresent();
        // An absent half stores JOINT_VALUE_NOT_SET for kind and codes, which ApplyStored then
        // skips, but its steps are stored as they are.
        Put<int32_t>(p + SideOffset(OFF_KIND, side), present ? half.jointKind : JOINT_VALUE_NOT_SET);
        Put<int32_t>(p + SideOffset(OFF_CODE_B, side), present ? half.codeB : JOINT_VALUE_NOT_SET);
        Put<int32_t>(p + SideOffset(OFF_CODE_A, side), present ? half.codeA : JOINT_VALUE_NOT_SET);
        Put<float>(p + OFF_STEPS + (side < 0 ? 0 : 8), half.verticalStep);
        Put<float>(p + OFF_STEPS + (side < 0 ? 4 : 12), half.horizontalStep);
    }
    return r;
}

bool ReadStoredJoints(const VDataBlock& block, std::vector<VStoredJoint>& records, std::wstring& status)
{
    if (!HoldsRecords(block, COMPLEX_JOINT_RECORD_SIZE)) {
        status = L"В файле отсутствует комплексная оценка стыка";
        return false;
    }
    std::vector<VStoredJoint> read;
    read.reserve(block.GetRecordCount());
    uint64_t position = 0;
    for (uint64_t i = 0; i < block.GetRecordCount(); ++i) {
        VStoredJoint r;
        // A failed read or a record without the mark rejects the whole block and clears the
        // caller's earlier records as well, not only this block's.
        if (!block.Read(r.bytes.data(), r.bytes.size(), position) || r.GetMark() != COMPLEX_JOINT_MARK) {
            records.clear();
            status = L"Ошибка чтения записи комплексной оценки стыка";
            return false;
        }
        read.push_back(r);
    }
    // Records are appended only after every one has been read, so a bad record leaves none of this
    // block in the list.
    records.insert(records.end(), read.begin(), read.end());
    return true;
}

bool StoreJointsToBlock(const std::vector<VStoredJoint>& records, VDataBlock& block)
{
    const uint64_t n = records.size();
    if (!block.Allocate(COMPLEX_JOINTS_BLOCK_TYPE, VDataElementType::Untyped, n * COMPLEX_JOINT_RECORD_SIZE, n,
                        COMPLEX_JOINT_RECORD_SIZE, 0, false, false))
        return false;
    uint64_t position = 0;
    // A failed write stops at once and leaves the block partly filled.
    for (const auto& r : records)
        if (!block.Write(r.bytes.data(), r.bytes.size(), position))
            return false;
    return true;
}

bool ReadJointDefects(const VDataBlock& block, std::vector<VJointDefects>& records)
{
    if (!HoldsRecords(block, JOINT_DEFECT_RECORD_SIZE))
        return false;
    const unsigned char* payload = block.GetPayload();
    for (uint64_t i = 0; i < block.GetRecordCount(); ++i) {
        const unsigned char* p = payload + i * JOINT_DEFECT_RECORD_SIZE;
        // A record without the defect mark stops the read, but defects appended before it stay in
        // the list.
        if (Get<uint32_t>(p) != JOINT_DEFECT_MARK)
            return false;
        VJointDefects d;
        d.index = Get<uint32_t>(p + 4);
        d.side = Get<int32_t>(p + 8);
        std::memcpy(d.values.data(), p + 12, sizeof(d.values));
        records.push_back(d);
    }
    return true;
}

bool StoreJointDefectsToBlock(const std::vector<VJointDefects>& records, VDataBlock& block)
{
    const uint64_t n = records.size();
    if (!block.Allocate(JOINT_DEFECTS_BLOCK_TYPE, VDataElementType::Untyped, n * JOINT_DEFECT_RECORD_SIZE, n,
                        JOINT_DEFECT_RECORD_SIZE, 0, false, false))
        return false;
    // Reserved bytes are zero so that saving twice gives the same block.
    std::memset(block.GetWritablePayload(), 0, n * JOINT_DEFECT_RECORD_SIZE);
    unsigned char* p = block.GetWritablePayload();
    for (const auto& d : records) {
        Put<uint32_t>(p, JOINT_DEFECT_MARK);
        Put<uint32_t>(p + 4, static_cast<uint32_t>(d.index));
        Put<int32_t>(p + 8, d.side);
        std::memcpy(p + 12, d.values.data(), sizeof(d.values));
        p += JOINT_DEFECT_RECORD_SIZE;
    }
    return true;
}

bool VJointDefectList::Load(VBaseDataFile& file)
{
    VDataBlock block;
    if (!block.Load(file, JOINT_DEFECTS_BLOCK_TYPE, true))
        return false;
    return ReadJointDefects(block, records_);
}

bool VJointDefectList::Save(VBaseDataFile& file) const
{
    // An empty list writes no block and reports failure.
    if (records_.empty())
        return false;
    VDataBlock block;
    return StoreJointDefectsToBlock(records_, block) && WriteDataBlock(block, file);
}

// --- VComplexJointList: stored records ---

bool VComplexJointList::Load(VBaseDataFile& file)
{
    VDataBlock block;
    if (!block.Load(file, COMPLEX_JOINTS_BLOCK_TYPE, true)) {
        status_ = L"В файле отсутствует комплексная оценка стыка";
        return false;
    }
    // Fills stored_ only; the joints take these values when ApplyStored runs.
    return ReadStoredJoints(block, stored_, status_);
}

bool VComplexJointList::Load(VDataSetAccess& dataSet)
{
    VBaseDataFile* file = dataSet.GetDataFile();
    if (!file) {
        status_ = L"В файле отсутствует комплексная оценка стыка";
        return false;
    }
    return Load(*file);
}

bool VComplexJointList::Save(VBaseDataFile& file)
{
    std::vector<VStoredJoint> records;
    // Computed joints take precedence; stored_ is written back only when nothing has been
    // computed, record for record as it was read.
    if (!joints_.empty()) {
        for (const auto& j : joints_)
            records.push_back(VStoredJoint::FromJoint(j));
    } else if (!stored_.empty()) {
        records = stored_;
    } else {
        status_ = L"Список стыков пуст";
        return false;
    }
    VDataBlock block;
    if (!StoreJointsToBlock(records, block) || !WriteDataBlock(block, file)) {
        // A failure without block status keeps the previous status_, and GetStatusText falls back
        // to the generic text if that is empty.
        if (!block.GetStatus().empty())
            status_ = block.GetStatus();
        return false;
    }
    return true;
}

const std::wstring& VComplexJointList::GetStatusText()
{
    // Fills in the generic text when no step set one, which is why this getter is not const.
    if (status_.empty())
        status_ = L"Ошибка при загрузке комплексной оценки стыка";
    return status_;
}

void VComplexJointList::ApplyStored()
{
    // emplace leaves an existing key alone, so when stored records share a counter the earlier one
    // is used; e.g. counters 500, 500, 620 give entries for the first 500 and for 620.
    std::map<uint32_t, const VStoredJoint*> first;
    for (const auto& s : stored_)
        first.emplace(s.GetCounter(), &s);
    for (auto& j : joints_) {
        auto it = first.find(j.GetCounter());
        if (it == first.end())
            continue;
        const VStoredJoint& s = *it->second;
        // Sleeper kind is taken unconditionally, unlike the half fields below.
        j.sleeperKind = s.GetSleeperKind();
        for (VJointSideKey side : {-1, 1}) {
            VJointSide& half = j.Side(side);
            // Kind and codes are overlaid only on present halves, and only where the record holds
            // a value.
            if (half.IsPresent()) {
                if (s.GetJointKind(side) != JOINT_VALUE_NOT_SET)
                    half.jointKind = s.GetJointKind(side);
                if (s.GetCodeB(side) != JOINT_VALUE_NOT_SET)
                    half.codeB = s.GetCodeB(side);
                if (s.GetCodeA(side) != JOINT_VALUE_NOT_SET)
                    half.codeA = s.GetCodeA(side);
            }
            // Steps are copied into both halves, present or not, whatever the record holds.
            half.verticalStep = s.GetVerticalStep(side);
            half.horizontalStep = s.GetHorizontalStep(side);
        }
    }
    Reindex();
}
