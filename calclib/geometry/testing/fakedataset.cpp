/*
 * Provides a data-set double for tests, backed by maps keyed by parameter code. Coordinates must
 * be set first, since every parameter setter sizes its array to the current coordinate count. Load
 * records each requested code and answers from the matching list's loaded flag unless the code was
 * marked as failing. CanPlace checks a mark position against the other curves and the active
 * curve's bounds.
 */
#include "calclib/geometry/testing/fakedataset.h"

#include "vztlib/paramtypes.h"

namespace testing_support {

VCurveMarks Marks(const std::vector<uint64_t>& indices, const std::vector<double>& values)
{
    VCurveMarks marks;
    // at() throws when values is shorter than indices; extra values are ignored.
    for (size_t i = 0; i < indices.size(); ++i)
        marks.push_back(VCurveMark{indices[i], values.at(i)});
    return marks;
}

void VFakeDataSet::SetCoordinates(uint64_t count, double step, double x0)
{
    std::vector<double> coordinates;
    // Each coordinate comes from its index rather than a running sum, so no error builds up: count
    // 3, step 0.5, x0 10 give 10, 10.5, 11.
    for (uint64_t i = 0; i < count; ++i)
        coordinates.push_back(x0 + step * static_cast<double>(i));
    SetCoordinates(coordinates);
}

void VFakeDataSet::SetCoordinates(const std::vector<double>& coordinates)
{
    abs_.Create(coordinates.size(), 0, 0.0);
    for (size_t i = 0; i < coordinates.size(); ++i)
        abs_.GetItem(i) = coordinates[i];
}

VParameter& VFakeDataSet::SetParameter(int32_t code, const std::function<double(double)>& f)
{
    // A repeated code replaces the earlier parameter. Each value is f of the frame's coordinate,
    // narrowed to float, and the caches are reset because the items were written directly.
    VParameter& p = parameters_[code];
    p.Create(abs_.GetCount(), 0, 0.0f);
    for (uint64_t i = 0; i < abs_.GetCount(); ++i)
        p.GetItem(i) = static_cast<float>(f(abs_.GetItem(i)));
    p.ResetCaches();
    return p;
}

void VFakeDataSet::SetOpMarks(const std::vector<std::pair<uint64_t, uint16_t>>& marks)
{
    for (const auto& [index, word] : marks) {
        VOpMark mark;
        mark.SetFromButtons(word, index);
        opMarks_.Add(mark);
    }
    // Marks are added to the marks already held; earlier calls are not cleared.
    opMarks_.SetKadrCount(abs_.GetCount());
}

bool VFakeDataSet::Load(int32_t code)
{
    // The call is recorded before the failure check, so a failing load still appears. The fixed
    // codes are checked before the maps, and a code found nowhere gives false.
    loadCalls_.push_back(code);
    if (failing_.count(code))
        return false;
    if (code == ABS_COORD)
        return abs_.IsLoaded();
    if (code == OP_MARKS)
        return opMarks_.IsLoaded();
    if (code == 93 || code == 97)
        return GetPlanElemList(code).IsLoaded();
    if (code == 91)
        return plan_.IsLoaded();
    if (code == 92 || code == 95)
        return GetIdealPlan(code).IsLoaded();
    if (const auto u = ulongs_.find(code); u != ulongs_.end())
        return u->second.IsLoaded();
    if (const auto z = zazorLists_.find(code); z != zazorLists_.end())
        return z->second.IsLoaded();
    if (const auto pl = pictureLists_.find(code); pl != pictureLists_.end())
        return pl->second.IsLoaded();
    const auto d = doubles_.find(code);
    if (d != doubles_.end())
        return d->second.IsLoaded();
    const auto found = parameters_.find(code);
    return found != parameters_.end() && found->second.IsLoaded();
}

VTemplateParameter<unsigned int>& VFakeDataSet::SetUlongParameter(int32_t code,
                                                                   const std::function<unsigned int(uint64_t)>& f)
{
    VTemplateParameter<unsigned int>& p = ulongs_[code];
    p.Create(abs_.GetCount(), 0, 0u);
    // Unlike the other setters, f receives the frame index, not the coordinate.
    for (uint64_t i = 0; i < abs_.GetCount(); ++i)
        p.GetItem(i) = f(i);
    return p;
}

const VPictureList& VFakeDataSet::GetPictureList(int32_t code)
{
    if (!IsPictureListCode(code))
        throw MakeNotPictureListError(code);
    // A valid code never seen before gets a new empty list here.
    return pictureLists_[code];
}

VTemplateParameter<double>& VFakeDataSet::SetDoubleParameter(int32_t code, const std::function<double(double)>& f)
{
    VTemplateParameter<double>& p = doubles_[code];
    p.Create(abs_.GetCount(), 0, 0.0);
    for (uint64_t i = 0; i < abs_.GetCount(); ++i)
        p.GetItem(i) = f(abs_.GetItem(i));
    return p;
}

bool VFakeDataSet::BuildDetailedPlanElemList(int32_t curveListCode, VPlanElemList& list)
{
    loadCalls_.push_back(curveListCode);
    // The prepared list is copied whatever the code, and the code is recorded as a load call.
    list = detailed_;
    return list.IsLoaded();
}

bool VFakeDataSet::CanPlace(uint64_t index, int32_t listCode, bool plan)
{
    if (blocked_.count(index))
        return false;
    const VCurveList& list = GetCurveList(listCode);
    const int64_t active = list.GetActiveIndex();
    // Any curve other than the active one blocks every index from its first to its last mark, both
    // ends included: marks at 100 and 200 reject 100, 150 and 200.
    for (uint64_t i = 0; i < list.GetCount(); ++i) {
        if (static_cast<int64_t>(i) == active)
            continue;
        const VCurve& other = list.GetItem(i);
        const VCurveMarks& marks = plan ? other.GetPlanMarks() : other.GetLevelMarks();
        if (!marks.empty() && marks.front().index <= index && index <= marks.back().index)
            return false;
    }
    // With no active curve, or an active index outside the list, only blocked indices and other
    // curves can reject a position.
    if (active < 0 || static_cast<uint64_t>(active) >= list.GetCount())
        return true;
    const VCurve& curve = list.GetItem(static_cast<uint64_t>(active));
    const uint64_t lower = plan ? curve.GetPlanLowerBound(*this) : curve.GetLevelLowerBound(*this);
    const uint64_t upper = plan ? curve.GetPlanUpperBound(*this) : curve.GetLevelUpperBound(*this);
    return lower <= index && index <= upper;
}

bool VFakeDataSet::CanPlacePlanMark(uint64_t index, int32_t listCode)
{
    return CanPlace(index, listCode, true);
}

bool VFakeDataSet::CanPlaceLevelMark(uint64_t index, int32_t listCode)
{
    return CanPlace(index, listCode, false);
}

}  // namespace testing_support
