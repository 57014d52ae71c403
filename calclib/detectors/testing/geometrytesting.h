#pragma once

// Test support of the geometry detector and its dynamics, curve and picket
// families: a fake of the geometry role of the situation answering from a
// small description of the way, and a ride fixture that adds it and the
// dynamics tuning to the wave fixture.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "calclib/detectors/geometrycontext.h"
#include "calclib/detectors/geometrysituation.h"
#include "calclib/detectors/testing/leveltesting.h"
#include "calclib/detectors/testing/wavetesting.h"
#include "calclib/oversteps/overstep.h"

class VMvParameter;

namespace testing_support {

// Each fact holds from its key up to the next key (the default before the
// first): the signs and element kinds of the working lines. The break
// points of the plan line are a list. Pickets are 100 m long and numbered 1
// to 10 in every kilometre of 1000 m counted from 0, the kilometre index is
// the number of whole kilometres, the division index is 0 unless the test
// sets division stretches.
class FakeGeometrySituation : public VGeometrySituation {
public:
    std::map<double, int> planSigns;
    std::map<double, int> levelSigns;
    std::map<double, int> planKinds;
    std::map<double, int> levelKinds;
    std::map<double, int64_t> divisions;
    std::vector<double> planBreakPoints;
    std::set<VTrainCategory> categories = {0, 1};

    int GetPlanSign(double x) const override { return At(planSigns, x); }
    int GetLevelSign(double x) const override { return At(levelSigns, x); }
    int GetPlanElementKind(double x) const override { return At(planKinds, x); }
    int GetLevelElementKind(double x) const override { return At(levelKinds, x); }
    int64_t CountPlanBreakPoints(const VInterval& interval) const override;
    std::set<VTrainCategory> GetSpeedCategories(double, double) const override { return categories; }
    int32_t GetPkNum(double x) const override;
    int64_t GetKmIndex(double x) const override;
    int64_t GetDivisionIndex(double x) const override { return At(divisions, x); }

    // One element of both lines over [begin, end): the signs and kinds given
    // there, 0 after end.
    void SetElement(double begin, double end, int planSign, int planKind, int levelSign, int levelKind);

private:
    template <class T>
    static T At(const std::map<double, T>& facts, double x)
    {
        auto it = facts.upper_bound(x);
        if (it == facts.begin())
            return T{};
        return std::prev(it)->second;
    }
};

// The level fixture (speeds 120/80 everywhere, the instruction and options
// of the description, the level role) with the geometry role and the
// dynamics tuning.
class VGeometryRide : public VLevelRide {
public:
    explicit VGeometryRide(const VOptionsSpec& options = {}) : VLevelRide(options) {}

    FakeGeometrySituation geometry;
    VDynamicsTuning dynamics;
    // The ride's condition makers: the fakes of the deviation model (the
    // program's own curve conditions).
    FakeConditionMakers makers;

    // A context of the fixture's present state (rebuild after a change).
    VGeometryContext GeometryContext();
};

// Puts the frames into a stage, taking what it has ready after each, then
// (with end) Finish, Flush and the drain through Empty.
template <class Stage>
std::vector<VOverstepPtr> FeedFrames(Stage& stage, const std::vector<std::shared_ptr<VMvParameter>>& frames,
                                     bool end = true)
{
    std::vector<VOverstepPtr> out;
    for (const auto& f : frames) {
        stage.Put(f);
        for (auto& o : TakeReady(stage))
            out.push_back(o);
    }
    if (end) {
        stage.Finish();
        for (auto& o : DrainAfterFlush(stage))
            out.push_back(o);
    }
    return out;
}

}  // namespace testing_support
