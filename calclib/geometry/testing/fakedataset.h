#pragma once

// A ride data set for tests of the geometry calculations: coordinates,
// parameters and a-priori data set by the test, the two curve lists, and the
// placement rule of the marks.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/datasetaccess.h"
#include "vztlib/parameters.h"

namespace geometry_testing {

// Curve marks at the frame indices with the values.
VCurveMarks Marks(const std::vector<uint64_t>& indices, const std::vector<double>& values);

class VFakeDataSet : public VDataSetAccess {
public:
    // count frames at x0, x0 + step, ...
    void SetCoordinates(uint64_t count, double step, double x0 = 0);
    // The frames at the given coordinates.
    void SetCoordinates(const std::vector<double>& coordinates);
    // A loaded parameter with one value per frame, f(absolute coordinate).
    VParameter& SetParameter(int32_t code, const std::function<double(double)>& f);
    // A loaded double parameter, f(absolute coordinate) per frame.
    VTemplateParameter<double>& SetDoubleParameter(int32_t code, const std::function<double(double)>& f);
    // Operator marks: the marks word of each frame given (loads OP_MARKS).
    void SetOpMarks(const std::vector<std::pair<uint64_t, uint16_t>>& marks);
    std::vector<VRfidEntry>& EditRfidList() { return rfid_; }
    void SetRideTime(const VTime& time) { rideTime_ = time; }
    void SetMoveDirection(int direction) { direction_ = direction; }
    // Load of the code fails from now on (the parameter stays as it is).
    void FailLoad(int32_t code) { failing_.insert(code); }
    // Frames where no mark of any curve may stand.
    std::set<uint64_t>& BlockedFrames() { return blocked_; }
    VAprinfo& EditAprinfo() { return aprinfo_; }
    // The codes passed to Load, in order.
    const std::vector<int32_t>& LoadCalls() const { return loadCalls_; }

    const VAbsCoordData& GetAbsCoord() override { return abs_; }
    // True for a parameter that was set (and ABS_COORD once coordinates are).
    bool Load(int32_t code) override;
    VParameter& GetParameter(int32_t code) override { return parameters_[code]; }
    const VAprinfo& GetAprinfo() override { return aprinfo_; }
    // 23 gives the model curves, any other code the marked curves.
    VCurveList& GetCurveList(int32_t code) override { return code == 23 ? modelCurves_ : markedCurves_; }
    // Not on a blocked frame nor in the marks of another curve than the
    // active one; with an active curve, between its neighbour bounds.
    bool CanPlacePlanMark(uint64_t index, int32_t listCode) override;
    bool CanPlaceLevelMark(uint64_t index, int32_t listCode) override;
    const VTemplateParameter<double>& GetDoubleParameter(int32_t code) override { return doubles_[code]; }
    const VOpMarkList& GetOpMarks() override { return opMarks_; }
    const std::vector<VRfidEntry>& GetRfidList() override { return rfid_; }
    VTime GetRideTime() override { return rideTime_; }
    int GetMoveDirection() override { return direction_; }

private:
    bool CanPlace(uint64_t index, int32_t listCode, bool plan);

    VAbsCoordData abs_;
    std::map<int32_t, VParameter> parameters_;
    std::map<int32_t, VTemplateParameter<double>> doubles_;
    VOpMarkList opMarks_;
    std::vector<VRfidEntry> rfid_;
    VTime rideTime_ = VTime::Zero();
    int direction_ = 1;
    std::set<int32_t> failing_;
    std::set<uint64_t> blocked_;
    std::vector<int32_t> loadCalls_;
    VAprinfo aprinfo_{1};
    VCurveList markedCurves_;
    VCurveList modelCurves_;
};

}  // namespace geometry_testing
