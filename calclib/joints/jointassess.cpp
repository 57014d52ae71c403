/*
 * Computes the joint records of a ride. Assess gathers views and pointers from the data set into a
 * VJointRideData. AssessJoints turns each gap record into a joint half and pairs the halves. It
 * then attaches a-priori facts, recorded deviations, express pits where no pit was recorded,
 * operator marks, rail-end steps and pictures. The operator's stored values are applied last.
 * LoadComplexJoints first loads every channel the assessment reads, reads the stored block once,
 * assesses, and then links defect records. The ride data only points into the data set, which must
 * therefore stay unchanged while AssessJoints runs.
 */
#include "calclib/joints/jointassess.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <iomanip>
#include <memory>

#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/geometry/datasources.h"
#include "calclib/geometry/maxwave.h"
#include "calclib/joints/jointdataset.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep_classes.h"
#include "vztlib/datafile.h"
#include "vztlib/indexlist.h"
#include "vztlib/paramtypes.h"

namespace {

// Parameter codes named in the status text when neither gap list has records.
constexpr int ZAZOR_LEFT_CODE = 42, ZAZOR_RIGHT_CODE = 43;
// The wave search of the express pits.
constexpr double EXPRESS_PIT_BASE = 15.0, EXPRESS_PIT_EXTREMUM = 1.0, EXPRESS_PIT_WAVE = 10.0;

bool HasRecords(const VZazorList* list)
{
    return list && list->GetCount() > 0;
}

// The closure copies the span, not the floats, so the series behind it must outlive every call. An
// empty series gives an empty function, which AbsentAt treats as having no temperature.
VComplexJointList::VTemperatureAt TemperatureAt(std::span<const float> values)
{
    if (values.empty())
        return {};
    return [values](int64_t index) -> std::optional<float> {
        // Negative or out-of-range indices give no value instead of reading outside the series.
        if (index < 0 || static_cast<uint64_t>(index) >= values.size())
            return std::nullopt;
        return values[static_cast<size_t>(index)];
    };
}

} // namespace

VJointSide MakeJointSide(const VJointRideData& ride, uint64_t index, float gap, bool recordCorrupt, bool hasTemperature,
                         std::span<const float> temperature, double range, int32_t kind, int32_t codeA,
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
    // A gap whose index lies past the counters or coordinates keeps counter 0 and coordinate 0. It
    // also gets no temperature and no a-priori lookup.
    if (index >= ride.counters.size() || index >= ride.coords.size()) {
        side.coord = 0.0;
        return side;
    }
    side.counter = ride.counters[index];
    side.coord = ride.coords[index];
    side.hasTemperature = hasTemperature;
    // hasTemperature may be true while the series is shorter than the index; the temperature then
    // stays 0.
    if (hasTemperature && index < temperature.size())
        side.temperature = temperature[index];
    if (ride.aprinfo) {
        side.wayCoord = ride.aprinfo->GetRealCoord(side.coord);
        // An insulated joint from the a-priori data overrides the kind passed in.
        if (ride.aprinfo->HasInsJoint(side.coord, range))
            side.jointKind = JOINT_KIND_INSULATED;
    }
    return side;
}

float MaxStepNear(std::span<const float> values, std::span<const double> coords, uint64_t index)
{
    constexpr double HALF_WINDOW = 5.0;
    const size_t n = std::min(values.size(), coords.size());
    if (index >= n)
        return -1.0f;
    const double x = coords[index];
    float best = values[index];
    // Walks outward in both directions from index and stops at the first point outside ±5 of its
    // coordinate, ends included. Only the contiguous run around index counts.
    for (size_t i = index; i-- > 0 && std::fabs(coords[i] - x) <= HALF_WINDOW;)
        best = std::max(best, values[i]);
    for (size_t i = index + 1; i < n && std::fabs(coords[i] - x) <= HALF_WINDOW; ++i)
        best = std::max(best, values[i]);
    // Rounded half up to a whole number: 3.5 becomes 4 and -2.5 becomes -2.
    return static_cast<float>(std::floor(best + 0.5));
}

void AttachExpressPits(VComplexJointList& list, const VJointRideData& ride)
{
    // Without coordinates or track situation, no joint gets an express pit.
    if (!ride.absCoord || !ride.situation)
        return;
    for (auto& joint : list.GetJoints()) {
        const double x = joint.GetCoord();
        const uint64_t i = ride.absCoord->FindIndex(x, false);
        for (VJointSideKey side : {-1, 1}) {
            // A side that already holds a pit deviation from AttachDeviations gets no express pit.
            if (joint.oversteps.count(side))
                continue;
            const VParameter* pit = side < 0 ? ride.pitLeft : ride.pitRight;
            // A missing pit channel or an index past its data logs a warning and leaves that side
            // without a pit.
            if (!pit || i >= pit->GetCount()) {
                VLogStream(VLOG_WARN) << L"Некорректная координата стыка: " << std::fixed << std::setprecision(2) << x
                                      << L" м";
                continue;
            }
            const VWavePtr wave =
                FindMaxWave(*pit, i, EXPRESS_PIT_BASE, *ride.absCoord, EXPRESS_PIT_EXTREMUM, EXPRESS_PIT_WAVE);
            // A valid wave gives the pit its shape. Otherwise a pit is still built at the joint
            // coordinate, so every side reaching this point ends with one pit.
            const VOverstepPtr express = wave && wave->IsValid()
                                             ? std::make_shared<VPitExpressOverstep>(*wave, side, *ride.situation)
                                             : std::make_shared<VPitExpressOverstep>(x, side, *ride.situation);
            joint.oversteps.emplace(side, VOverstepAnalysis(express));
        }
    }
}

void AttachOpMarks(VComplexJointList& list, const VOpMarkList& marks)
{
    for (auto& joint : list.GetJoints()) {
        for (VJointSideKey side : {-1, 1}) {
            const VJointSide& half = joint.Side(side);
            // The marks are looked up by the half's point index, which must be non-negative for
            // the unsigned lookup.
            if (!half.IsPresent() || half.index < 0)
                continue;
            const int64_t found = marks.FindIndex(static_cast<uint64_t>(half.index));
            if (found >= 0)
                joint.opMarks.emplace(side, GetRailMarks(marks.GetItem(static_cast<uint64_t>(found)).flags, side));
        }
    }
}

bool AssessJoints(VComplexJointList& list, const VJointRideData& ride)
{
    // Cleared and reindexed first, so an early failure leaves an empty list whose lookups find
    // nothing.
    list.GetJoints().clear();
    list.Reindex();
    const uint64_t counterSum = std::accumulate(ride.counters.begin(), ride.counters.end(), uint64_t{0});
    // A zero sum means every counter is zero or the series is empty; either way the ride has no
    // usable counters.
    if (counterSum == 0) {
        list.SetStatusText(L"Отсутствуют корректные данные ДПП");
        return false;
    }
    VLogStream(VLOG_INFO) << L"Используются каналы зазоров: " << GetParameterName(ride.leftGapCode) << L" / "
                          << GetParameterName(ride.rightGapCode);
    // One rail's gaps are enough; only both missing stops the assessment.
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
    // A gap at a coordinate that is not a number has no place among the
    // joints: Pair passes it over, and it is reported here.
    const auto notANumber = [](const VJointSide& side) { return !std::isfinite(side.coord); };
    const auto unplaced = std::count_if(left.begin(), left.end(), notANumber) +
                          std::count_if(right.begin(), right.end(), notANumber);
    if (unplaced != 0)
        VLogStream(VLOG_ERROR) << L"Зазоры с абсолютной координатой не числом пропущены: " << unplaced;
    // Each absent half that Pair creates reads its own rail's temperature at the present half's
    // index.
    list.Pair(left, right, TemperatureAt(ride.leftTemperature), TemperatureAt(ride.rightTemperature));
    if (ride.aprinfo)
        for (auto& joint : list.GetJoints())
            joint.SetAprinfo(*ride.aprinfo, range);
    // Runs before AttachExpressPits, which skips any side that received a recorded pit here.
    list.AttachDeviations(ride.deviations);
    AttachExpressPits(list, ride);
    if (ride.opMarks)
        AttachOpMarks(list, *ride.opMarks);
    // Steps are computed for a rail only when both its vertical and horizontal series are loaded;
    // otherwise they keep -1.
    const bool leftSteps = !ride.stepVerticalLeft.empty() && !ride.stepHorizontalLeft.empty();
    const bool rightSteps = !ride.stepVerticalRight.empty() && !ride.stepHorizontalRight.empty();
    for (auto& joint : list.GetJoints()) {
        const int64_t index = joint.GetIndex();
        // Joints without a present half, or with an index past the coordinates, keep steps of -1.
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
    // A picture error fails the assessment after the joints are built. The list keeps them, but no
    // pictures or stored values are applied.
    if (!ride.pictureError.empty()) {
        list.SetStatusText(ride.pictureError);
        return false;
    }
    if (ride.pictures)
        list.AttachPictures(*ride.pictures);
    // Applied last, so the operator's values override everything computed above.
    list.ApplyStored();
    return true;
}

bool VComplexJointList::Assess(VJointDataSetAccess& dataSet)
{
    // One snapshot of the decoding modes serves both gap and picture source choices, so both come
    // from the same options even while new ones are published.
    const std::shared_ptr<const VDetectOptions> options = VSingleton<VDetectOptions>::Snapshot();
    // The situation first: the views below are taken of what the data set holds then.
    dataSet.Load(SITUATION);
    VJointRideData ride;
    if (const auto& dpp = dataSet.GetUlongParameter(DPP); dpp.IsLoaded())
        ride.counters = dpp.GetData();
    if (const VAbsCoordData& abs = dataSet.GetAbsCoord(); abs.IsLoaded()) {
        ride.coords = abs.GetData();
        ride.absCoord = &abs;
    }
    ride.leftGapCode = GetZazorSourceCode(-1, *options);
    ride.rightGapCode = GetZazorSourceCode(1, *options);
    // A zero code leaves that rail's gap list null, and AssessJoints then builds no halves for it.
    if (ride.leftGapCode != 0)
        ride.leftGaps = &dataSet.GetZazorList(ride.leftGapCode);
    if (ride.rightGapCode != 0)
        ride.rightGaps = &dataSet.GetZazorList(ride.rightGapCode);
    // An unloaded channel gives an empty span, which the assessment treats as absent.
    const auto values = [&dataSet](int32_t code) {
        const VParameter& p = dataSet.GetParameter(code);
        return p.IsLoaded() ? std::span<const float>(p.GetData()) : std::span<const float>();
    };
    ride.leftTemperature = values(TEMP_LEFT);
    ride.rightTemperature = values(TEMP_RIGHT);
    ride.stepVerticalLeft = values(STEP_VERTICAL_LEFT);
    ride.stepHorizontalLeft = values(STEP_HORIZONTAL_LEFT);
    ride.stepVerticalRight = values(STEP_VERTICAL_RIGHT);
    ride.stepHorizontalRight = values(STEP_HORIZONTAL_RIGHT);
    // Unloaded pit channels stay null, and AttachExpressPits then logs a warning for each side of
    // each joint.
    for (auto [code, pit] : {std::pair{PIT_LEFT, &ride.pitLeft}, std::pair{PIT_RIGHT, &ride.pitRight}}) {
        const VParameter& p = dataSet.GetParameter(code);
        *pit = p.IsLoaded() ? &p : nullptr;
    }
    ride.aprinfo = &dataSet.GetAprinfo();
    ride.deviations = dataSet.GetRecordedOversteps();
    if (const VOpMarkList& marks = dataSet.GetOpMarks(); marks.IsLoaded())
        ride.opMarks = &marks;
    ride.situation = &dataSet.GetTrackSituation();
    // Only the picture lookup is guarded. Its error text is kept and reported by AssessJoints
    // after the joints are built.
    try {
        const VPictureList& pictures = dataSet.GetPictureList(GetPictureSourceCode(*options));
        if (pictures.IsLoaded())
            ride.pictures = &pictures;
    } catch (const VException& e) {
        ride.pictureError = e.GetDescription();
    }
    return AssessJoints(*this, ride);
}

bool LoadComplexJoints(VComplexJointList& list, VJointDataSetAccess& dataSet)
{
    const std::shared_ptr<const VDetectOptions> options = VSingleton<VDetectOptions>::Snapshot();
    // The picture list the assessment reads is the chosen one, which need not be PICTURES.
    const int32_t pictures = GetPictureSourceCode(*options);
    // Loads both the chosen picture list and PICTURES. A zero code from an unset gap source is
    // skipped.
    for (int32_t code : {int32_t{DPP}, int32_t{ABS_COORD}, int32_t{APRINFO}, int32_t{OVRS3}, int32_t{OP_MARKS},
                         int32_t{PICTURES}, pictures, GetZazorSourceCode(-1, *options), int32_t{TEMP_LEFT},
                         int32_t{PIT_LEFT}, int32_t{WEAR_LEFT}, int32_t{STEP_VERTICAL_LEFT},
                         int32_t{STEP_HORIZONTAL_LEFT}, GetZazorSourceCode(1, *options), int32_t{TEMP_RIGHT},
                         int32_t{PIT_RIGHT}, int32_t{WEAR_RIGHT}, int32_t{STEP_VERTICAL_RIGHT},
                         int32_t{STEP_HORIZONTAL_RIGHT}}) {
        if (code != 0)
            dataSet.Load(code);
    }
    const bool defects = dataSet.Load(JOINT_DEFECTS);
    // A ride never assessed has no stored block and is assessed without
    // stored corrections. A stored block that cannot be read stops here, so
    // that no later save replaces the operator's corrections. The stored
    // records are read once.
    VBaseDataFile* file = dataSet.GetDataFile();
    // The stored block counts only when the file is open and actually holds it.
    const bool stored = file && file->IsOpen() && file->FindBlock(COMPLEX_JOINTS_BLOCK_TYPE, 0) != VBaseDataFile::npos;
    // Stored records already in the list are not read again, so a repeated call keeps those in
    // memory.
    if (stored && list.GetStored().empty() && !list.Load(*file))
        return false;
    if (!list.Assess(dataSet))
        return false;
    // Linked after Assess, which rebuilds the joints and their defect keys and would otherwise
    // drop the linked values.
    if (defects)
        list.LinkDefects(dataSet.GetJointDefects().GetRecords());
    return true;
}
