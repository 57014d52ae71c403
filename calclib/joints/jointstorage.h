#pragma once

// Stored form of the joint assessment (block 237) and of the joint defects
// (block 238): fixed-size little-endian records.

#include <array>
#include <cstdint>
#include <vector>

#include "calclib/joints/complexjoint.h"

class VBaseDataFile;
class VDataBlock;

inline constexpr int32_t COMPLEX_JOINTS_BLOCK_TYPE = 237;
inline constexpr int32_t JOINT_DEFECTS_BLOCK_TYPE = 238;
inline constexpr uint64_t COMPLEX_JOINT_RECORD_SIZE = 128;
inline constexpr uint64_t JOINT_DEFECT_RECORD_SIZE = 76;
inline constexpr uint32_t COMPLEX_JOINT_MARK = 0xABECAE08;
inline constexpr uint32_t JOINT_DEFECT_MARK = 0xABECAE09;

// One stored joint record as read from the file.
struct VStoredJoint {
    std::array<unsigned char, COMPLEX_JOINT_RECORD_SIZE> bytes{};

    uint32_t GetMark() const;
    uint32_t GetCounter() const;
    int32_t GetSleeperKind() const;
    // Joint kind, code B and code A of a rail (-1 left, otherwise right).
    int32_t GetJointKind(VJointSideKey side) const;
    int32_t GetCodeB(VJointSideKey side) const;
    int32_t GetCodeA(VJointSideKey side) const;
    float GetVerticalStep(VJointSideKey side) const;
    float GetHorizontalStep(VJointSideKey side) const;

    // The record of a computed joint; absent halves store JOINT_VALUE_NOT_SET.
    static VStoredJoint FromJoint(const VComplexJoint& joint);
};

// Block payload <-> records. The read checks the record size and that the
// payload holds every counted record before it reads any.
bool ReadStoredJoints(const VDataBlock& block, std::vector<VStoredJoint>& records, std::wstring& status);
bool StoreJointsToBlock(const std::vector<VStoredJoint>& records, VDataBlock& block);
bool ReadJointDefects(const VDataBlock& block, std::vector<VJointDefects>& records);
bool StoreJointDefectsToBlock(const std::vector<VJointDefects>& records, VDataBlock& block);

class VJointDefectList {
public:
    bool Load(VBaseDataFile& file);
    bool Save(VBaseDataFile& file) const;
    const std::vector<VJointDefects>& GetRecords() const { return records_; }
    std::vector<VJointDefects>& GetRecords() { return records_; }

private:
    std::vector<VJointDefects> records_;
};
