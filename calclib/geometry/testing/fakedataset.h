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
#include "calclib/geometry/plan.h"
#include "calclib/geometry/planelements.h"
#include "vztlib/parameters.h"

namespace testing_support {

// Curve marks at the frame indices with the values.
VCurveMarks Marks(const std::vector<uint64_t>& indices, const std::vector<double>& values);

class VFakeDataSet : public virtual VDataSetAccess {
public:
    // count frames at x0, x0 + step, ...
    void SetCoordinates(uint64_t count, double step, double x0 = 0);
    // The frames at the given coordinates.
    void SetCoordinates(const std::vector<double>& coordinates);
    // A loaded parameter with one value per frame, f(absolute coordinate).
    VParameter& SetParameter(int32_t code, const std::function<double(double)>& f);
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
    // A loaded unsigned parameter with one value per frame, f(frame index).
    VTemplateParameter<unsigned int>& SetUlongParameter(int32_t code, const std::function<unsigned int(uint64_t)>& f);
    // The gap list of the code and the picture list of the code; a list
    // counts as loaded once an item was added.
    VZazorList& EditZazorList(int32_t code) { return zazorLists_[code]; }
    VPictureList& EditPictureList(int32_t code) { return pictureLists_[code]; }
    void SetDataFile(VBaseDataFile* file) { file_ = file; }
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
    const VOpMarkList& GetOpMarks() override { return opMarks_; }
    const std::vector<VRfidEntry>& GetRfidList() override { return rfid_; }
    VTime GetRideTime() override { return rideTime_; }
    int GetMoveDirection() override { return direction_; }
    const VTemplateParameter<unsigned int>& GetUlongParameter(int32_t code) override { return ulongs_[code]; }
    const VZazorList& GetZazorList(int32_t code) override { return zazorLists_[code]; }
    // The list of a picture code; the data set's error for any other code.
    const VPictureList& GetPictureList(int32_t code) override;
    VBaseDataFile* GetDataFile() override { return file_; }

    // A loaded double parameter, f(absolute coordinate).
    VTemplateParameter<double>& SetDoubleParameter(int32_t code, const std::function<double(double)>& f);
    // A copy of p as the loaded float parameter of the code.
    void PutParameter(int32_t code, const VParameter& p) { parameters_[code] = p; }
    void SetReferenceLongitude(double x) { referenceLongitude_ = x; }
    // The list that BuildDetailedPlanElemList gives (failing while not loaded).
    VPlanElemList& DetailedElements() { return detailed_; }

    VTemplateParameter<double>& GetDoubleParameter(int32_t code) override { return doubles_[code]; }
    double GetReferenceLongitude() override { return referenceLongitude_; }
    // 97 gives the model list, any other code the marked one.
    VPlanElemList& GetPlanElemList(int32_t code) override { return code == 97 ? modelElements_ : elements_; }
    bool BuildDetailedPlanElemList(int32_t curveListCode, VPlanElemList& list) override;
    VPlan& GetPlan() override { return plan_; }
    // 95 gives the model ideal plan, any other code the marked one.
    VIdealPlan& GetIdealPlan(int32_t code) override
    {
        if (code == 95)
            return modelIdealPlan_;
        return idealPlan_;
    }

private:
    bool CanPlace(uint64_t index, int32_t listCode, bool plan);

    VAbsCoordData abs_;
    std::map<int32_t, VParameter> parameters_;
    VOpMarkList opMarks_;
    std::map<int32_t, VTemplateParameter<unsigned int>> ulongs_;
    std::map<int32_t, VZazorList> zazorLists_;
    std::map<int32_t, VPictureList> pictureLists_;
    VBaseDataFile* file_ = nullptr;
    std::vector<VRfidEntry> rfid_;
    VTime rideTime_ = VTime::Zero();
    int direction_ = 1;
    std::set<int32_t> failing_;
    std::set<uint64_t> blocked_;
    std::vector<int32_t> loadCalls_;
    VAprinfo aprinfo_{1};
    VCurveList markedCurves_;
    VCurveList modelCurves_;
    std::map<int32_t, VTemplateParameter<double>> doubles_;
    double referenceLongitude_ = 0;
    VPlanElemList elements_;
    VPlanElemList modelElements_;
    VPlanElemList detailed_;
    VPlan plan_;
    VIdealPlanReal idealPlan_;
    VIdealPlanModel modelIdealPlan_;
};

}  // namespace testing_support
