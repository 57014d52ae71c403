#include "calclib/joints/jointassess.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "calclib/aprinfo/aprinfo.h"
#include "vztlib/indexlist.h"
#include "vztlib/paramtypes.h"

namespace {

constexpr int ZAZOR_LEFT_CODE = 42, ZAZOR_RIGHT_CODE = 43;

bool HasRecords(const VZazorList* list)
{
    return list && list->GetCount() > 0;
}

VComplexJointList::VTemperatureAt TemperatureAt(const std::vector<float>& values)
{
    if (values.empty())
        return {};
    return [&values](int64_t index) -> std::optional<float> {
        if (index < 0 || static_cast<uint64_t>(index) >= values.size())
            return std::nullopt;
        return values[static_cast<size_t>(index)];
    };
}

} // namespace

VJointSide MakeJointSide(const VJointRideData& ride, uint64_t index, float gap, bool recordCorrupt, bool hasTemperature,
                         const std::vector<float>& temperature, double range, int32_t kind, int32_t codeA,
                         int32_t codeB)
{
    VJointSide side;
    side.index = static_cast<int64_t>(index);
    side.gap = gap;
    side.gapCorrupt = recordCorrupt;
    side.corrupt = recordCorrupt ? 1 : 0;
    side.jointKind = kind;
    side.codeA = codeA;
    side.codeB = codeB;
    if (index >= ride.counters.size() || index >= ride.coords.size()) {
        side.coord = 0.0;
        return side;
    }
    side.counter = ride.counters[index];
    side.coord = ride.coords[index];
    side.hasTemperature = hasTemperature;
    if (hasTemperature && index < temperature.size())
        side.temperature = temperature[index];
    if (ride.aprinfo) {
        side.wayCoord = ride.aprinfo->GetRealCoord(side.coord);
        if (ride.aprinfo->HasInsJoint(side.coord, range))
            side.jointKind = JOINT_KIND_INSULATED;
    }
    return side;
}

float MaxStepNear(const std::vector<float>& values, const std::vector<double>& coords, uint64_t index)
{
    constexpr double HALF_WINDOW = 5.0;
    const size_t n = std::min(values.size(), coords.size());
    if (index >= n)
        return -1.0f;
    const double x = coords[index];
    float best = values[index];
    for (size_t i = index; i-- > 0 && std::fabs(coords[i] - x) <= HALF_WINDOW;)
        best = std::max(best, values[i]);
    for (size_t i = index + 1; i < n && std::fabs(coords[i] - x) <= HALF_WINDOW; ++i)
        best = std::max(best, values[i]);
    return static_cast<float>(std::floor(best + 0.5));
}

bool AssessJoints(VComplexJointList& list, const VJointRideData& ride)
{
    list.GetJoints().clear();
    list.Reindex();
    const uint64_t counterSum = std::accumulate(ride.counters.begin(), ride.counters.end(), uint64_t{0});
    if (counterSum == 0) {
        list.SetStatusText(L"Отсутствуют корректные данные ДПП");
        return false;
    }
    if (!HasRecords(ride.leftGaps) && !HasRecords(ride.rightGaps)) {
        list.SetStatusText(std::wstring(L"Необходимый параметр не загружен") + L": " +
                           GetParameterName(ZAZOR_LEFT_CODE) + L", " + GetParameterName(ZAZOR_RIGHT_CODE));
        return false;
    }
    const double range = list.GetDetectionRange();
    std::vector<VJointSide> left, right;
    if (ride.leftGaps)
        for (const VZazor& z : ride.leftGaps->GetItems())
            left.push_back(MakeJointSide(ride, z.index, z.value, z.corrupt, !ride.leftTemperature.empty(),
                                         ride.leftTemperature, range, JOINT_KIND_BOLTED, 2, 3));
    if (ride.rightGaps)
        for (const VZazor& z : ride.rightGaps->GetItems())
            right.push_back(MakeJointSide(ride, z.index, z.value, z.corrupt, !ride.rightTemperature.empty(),
                                          ride.rightTemperature, range, JOINT_KIND_BOLTED, 2, 3));
    list.Pair(left, right, TemperatureAt(ride.leftTemperature), TemperatureAt(ride.rightTemperature));
    if (ride.aprinfo)
        for (auto& joint : list.GetJoints())
            joint.SetAprinfo(*ride.aprinfo, range);
    list.AttachDeviations(ride.deviations);
    const bool leftSteps = !ride.stepVerticalLeft.empty() && !ride.stepHorizontalLeft.empty();
    const bool rightSteps = !ride.stepVerticalRight.empty() && !ride.stepHorizontalRight.empty();
    for (auto& joint : list.GetJoints()) {
        const int64_t index = joint.GetIndex();
        if (index < 0 || static_cast<uint64_t>(index) >= ride.coords.size())
            continue;
        const auto at = static_cast<uint64_t>(index);
        if (leftSteps) {
            joint.left.verticalStep = MaxStepNear(ride.stepVerticalLeft, ride.coords, at);
            joint.left.horizontalStep = MaxStepNear(ride.stepHorizontalLeft, ride.coords, at);
        }
        if (rightSteps) {
            joint.right.verticalStep = MaxStepNear(ride.stepVerticalRight, ride.coords, at);
            joint.right.horizontalStep = MaxStepNear(ride.stepHorizontalRight, ride.coords, at);
        }
    }
    if (ride.pictures)
        list.AttachPictures(*ride.pictures);
    list.ApplyStored();
    return true;
}
