#pragma once

// One record per rail joint after a ride: both rails' gaps, position, kind,
// rail-end steps, pits and gap deviations, pictures and operator marks.
//
// Errors: stored assessments are user data: their readers return false with
// the status text and read nothing past the payload; a ride without the data
// an assessment needs gives its status text, not an exception.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "baselib/picture.h"
#include "baselib/speeds.h"
#include "baselib/version.h"
#include "baselib/waycoord.h"
#include "calclib/oversteps/overstep_analysis.h"

class VAprinfo;

// Joint-kind codes used by the assessment.
inline constexpr int32_t JOINT_KIND_UNKNOWN = -1;
inline constexpr int32_t JOINT_KIND_BOLTED = 0;
inline constexpr int32_t JOINT_KIND_INSULATED = 1;
inline constexpr int32_t JOINT_KIND_WELDED = 2;

// A stored value that means "keep the computed one".
inline constexpr int32_t JOINT_VALUE_NOT_SET = 12345678;

// One rail's half of a joint. A default half is absent (negative gap).
struct VJointSide {
    int64_t index = -1;
    float gap = -1.0f;
    bool gapCorrupt = false;
    int32_t corrupt = 1;
    uint32_t counter = 0;
    double coord = 0.0;
    bool hasTemperature = false;
    float temperature = 0.0f;
    VWayCoord wayCoord;
    int32_t jointKind = JOINT_KIND_UNKNOWN;
    int32_t codeA = -1;
    int32_t codeB = 3;
    float verticalStep = -1.0f;
    float horizontalStep = -1.0f;

    bool IsPresent() const { return gap >= 0.0f; }
};

// A joint's defect values on one rail; the values are kept as they came.
struct VJointDefects {
    int64_t index = -1;
    int32_t side = -1;
    std::array<uint32_t, 11> values{};
};

using VJointSideKey = int32_t; // -1 left rail, +1 right rail

class VComplexJoint {
public:
    VComplexJoint(const VJointSide& left, const VJointSide& right);

    VJointSide left;
    VJointSide right;
    VJointDefects leftDefects;
    VJointDefects rightDefects;
    std::multimap<VJointSideKey, VOverstepAnalysis> oversteps;
    std::multimap<VJointSideKey, VOverstepAnalysis> gapOversteps;
    std::map<VJointSideKey, size_t> gapOverstepIndex;
    std::map<VJointSideKey, VPicture> pictures;
    std::map<VJointSideKey, VFlags15> opMarks;
    VWayCoord wayCoord;
    VWayCoord insulatedJointCoord;
    VSpeeds speeds;
    int32_t sleeperKind = 2;
    int32_t holeDiameter = 36;

    // The a-priori facts at the joint coordinate: way coordinate, speeds, an
    // insulated joint within the range ([x - range, x + range)) for halves of
    // unknown kind, the sleeper kind and the bolt-hole norm.
    void SetAprinfo(const VAprinfo& aprinfo, double range);

    // Mean of the present halves; 0 when none is present.
    double GetCoord() const;
    // Mean point index of the present halves (halved by a shift); -1 when none.
    int64_t GetIndex() const;
    // Smaller counter of the present halves; 0 when none.
    uint32_t GetCounter() const;

    const VJointSide& Side(VJointSideKey side) const { return side < 0 ? left : right; }
    VJointSide& Side(VJointSideKey side) { return side < 0 ? left : right; }
    VJointDefects& Defects(VJointSideKey side) { return side < 0 ? leftDefects : rightDefects; }

    bool operator<(const VComplexJoint& other) const { return GetCoord() < other.GetCoord(); }
};

// The flags of an operator mark that the mark carries for one rail (-1 left,
// otherwise right): the marks of the other rail (switch points 7 and 8, the
// rail-profile channel's frogs 9 and 10 and switch points 11 and 12, fish
// plates 13 and 14; odd numbers left, even right) are cleared, those of this
// rail and those of no rail (0 to 6) are kept.
VFlags15 GetRailMarks(const VFlags15& flags, VJointSideKey side);

class VBaseDataFile;
class VDataSetAccess;
class VJointDataSetAccess;
class VPictureList;
struct VStoredJoint;

class VComplexJointList {
public:
    VComplexJointList();
    ~VComplexJointList();

    // Temperature of the other rail at a point index, when that rail has one there.
    using VTemperatureAt = std::function<std::optional<float>(int64_t index)>;

    // Pairs left and right halves into joints: each left half, in order, takes
    // the nearest remaining right half (the first of equally near ones) when it
    // lies closer than 2 m; unpaired halves get a joint with the other half
    // absent but placed at the present one. The records end up sorted by joint
    // coordinate. Replaces the computed records.
    void Pair(const std::vector<VJointSide>& leftHalves, const std::vector<VJointSide>& rightHalves,
              const VTemperatureAt& leftTemperature = {}, const VTemperatureAt& rightTemperature = {});

    // Attaches the ride's deviations to the joints: left (type 5) and right
    // (type 6) pits whose counter range, ends included, covers the joint
    // counter; left (21) and right (22) gap deviations whose own counter is
    // that of the present half, keeping the list index of the first per side.
    // Each joint keeps them in list order.
    void AttachDeviations(std::span<const VOverstepAnalysis> deviations);

    // Copies the picture of camera 1 at the joint point under the left side
    // and that of camera 2 under the right side, when there are such.
    void AttachPictures(const VPictureList& pictures);

    // Copies each defect record whose index and side match a present half's
    // defect key into that half's defects; the last matching record wins.
    void LinkDefects(const std::vector<VJointDefects>& defects);

    // Some joint lies closer than the detection range to x.
    bool HasJointNear(double x) const;
    // Some joint welded on that rail (-1 left, otherwise right) lies closer than the range to x.
    bool HasWeldedJointNear(double x, VJointSideKey side) const;

    // Rebuilds the computed records from the ride's data set (AssessJoints
    // over what the data set holds, the channels chosen by the decoding
    // modes); false with the status text when it cannot.
    bool Assess(VJointDataSetAccess& dataSet);

    // Rebuilds the position look-ups after the records were changed in place.
    void Reindex();

    const std::deque<VComplexJoint>& GetJoints() const { return joints_; }
    std::deque<VComplexJoint>& GetJoints() { return joints_; }
    // The status text; an empty one first becomes the general load error.
    const std::wstring& GetStatusText();
    // Appends the records of the stored block; false with a status text when
    // the block is missing, unusable or holds a record without its mark (then
    // no stored record is kept).
    bool Load(VBaseDataFile& file);
    // The same from the data set's file; without a file the block is missing.
    bool Load(VDataSetAccess& dataSet);
    // Writes the computed joints, or else the stored records unchanged.
    bool Save(VBaseDataFile& file);
    // The operator's stored values override those of the joint with the same
    // counter (the first such stored record); "not set" values keep the
    // computed ones, steps always override.
    void ApplyStored();
    const std::vector<VStoredJoint>& GetStored() const { return stored_; }
    std::vector<VStoredJoint>& GetStored() { return stored_; }
    void SetStatusText(std::wstring status) { status_ = std::move(status); }

    // Range of HasJointNear; the tuning value unless a test sets its own.
    void SetDetectionRange(double range) { range_ = range; }
    double GetDetectionRange() const;

private:
    bool AnyNear(const std::vector<double>& coords, double x) const;

    std::vector<VStoredJoint> stored_;
    std::deque<VComplexJoint> joints_;
    std::vector<double> coords_;
    std::vector<double> weldedLeft_;
    std::vector<double> weldedRight_;
    std::optional<double> range_;
    std::wstring status_;
};
