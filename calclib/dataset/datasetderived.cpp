// The dispatch point of the derived codes: each computed parameter, list or
// statistic loads its inputs and runs its calculation here.
//
// Every code has one row in kDerivedRows: its required inputs (the first
// that fails ends the load with its own message), its optional inputs
// (tried, results ignored), the calculator and what a failure reports. A
// code without a row (the profile, comfort and deviation-list codes,
// whose calculators come later) reports "not loaded" with its name alone.
// Nothing a file holds makes a derived load throw: an exception of a
// calculator becomes the code's failure with its text.

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "baselib/debugoption.h"
#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "calclib/dataset/controlsections.h"
#include "calclib/dataset/ballast.h"
#include "calclib/dataset/comfort.h"
#include "calclib/dataset/curvfromkurs.h"
#include "calclib/dataset/impulse.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/impulsesource.h"
#include "calclib/dataset/jaggyprofile.h"
#include "calclib/dataset/levelfrommarking.h"
#include "calclib/dataset/prngrareas.h"
#include "calclib/dataset/profile.h"
#include "calclib/dataset/slopes.h"
#include "calclib/dataset/statistics.h"
#include "calclib/dataset/wear.h"
#include "calclib/detection/detectiontuning.h"
#include "calclib/geometry/jaggyplan.h"
#include "calclib/geometry/paramprocessing.h"
#include "calclib/intake/markerdataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/oversteps/derivedoversteps.h"
#include "vztlib/paramtypes.h"

// The calculators of the derived codes are static functions here, so the row table can point at
// them and they can read data set members such as absCoord_ and plan_ directly. Dispatch is the
// one entry point: it sends statistics, keyed and impulse codes to their own loaders and every
// other code to its table row.
class VDerivedCalculators {
public:
    // What a failure of the calculator reports.
    enum class Reason {
        // The calculator's status string becomes the reason, and Dispatch returns Failed.
        Status,   // the container's status text
        // The reason stays empty, since Dispatch cleared it at the start. The result is Failed,
        // and the code is reported by its name.
        None,     // the name alone
        // Dispatch stores the row's text in the data set's last message and returns
        // DependencyFailed rather than Failed. The reason is left empty.
        Message,  // the row's text becomes the whole message
    };
    using Calc = bool (*)(VDataSet&, int32_t code, uint16_t key, std::wstring& status);
    // One code's load recipe. FindRow searches kDerivedRows from the start, so if a code were
    // listed twice only its first row would count.
    struct Row {
        int32_t code;
        // Brace initialisation pads unused slots with 0, so {} means no required input. A -1 slot
        // stands for the code's mean source. For example, MID_CURV's {ABS_COORD, -1} requires
        // ABS_COORD, then CURV.
        std::array<int32_t, 6> required;   // in load order, 0 ends
        // Each of these is passed to Load and its result is ignored. A missing optional input
        // therefore reaches the calculator as an unloaded parameter.
        std::array<int32_t, 8> optional;   // in load order, 0 ends
        // Runs only after every required input has loaded. It returns true for Loaded and fills
        // status for a failure.
        Calc calc;
        Reason reason;
        // Read only for Reason::Message. Every row with another reason gives nullptr.
        const wchar_t* text;
    };

    // Clears reason first, so text left over from an earlier call never appears as this code's
    // failure.
    static VLoadResult Dispatch(VDataSet& ds, int32_t code, uint16_t key, std::wstring& reason);

    // ---- the calculators
    static bool PlanElements(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
    {
        // The list object is picked by code, so the plain list and the model list are separate
        // objects. The second Load argument is true only for MODEL_PLAN_ELEM_LIST.
        VPlanElemList& list = ds.GetPlanElemList(code);
        const bool ok = list.Load(ds, code == MODEL_PLAN_ELEM_LIST, false, true);
        // The status is copied whether or not Load succeeded. Dispatch reads it only on failure.
        status = list.GetStatus();
        return ok;
    }
    // COURSE and IDEAL_COURSE have their own types. Any other code loads a VCourseRich with side
    // -1 for COURSE_LEFT and +1 otherwise. Status is never filled, so these rows use
    // Reason::Message.
    static bool Course(VDataSet& ds, int32_t code, uint16_t, std::wstring&)
    {
        VParameter& p = ds.GetParameter(code);
        if (code == COURSE)
            return static_cast<VCourse&>(p).Load(ds);
        if (code == IDEAL_COURSE)
            return static_cast<VIdealCourse&>(p).Load(ds);
        return static_cast<VCourseRich&>(p).Load(ds, code == COURSE_LEFT ? -1 : 1);
    }
    static bool CurvFromKurs(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
    {
        // Reads COURSE, which its row requires, so the course is always loaded before the
        // curvature is computed from it.
        auto& p = static_cast<VCurvFromKurs&>(ds.GetParameter(CURV_FROM_KURS));
        const bool ok = p.Compute(ds.GetParameter(COURSE), ds.absCoord_);
        status = p.GetStatus();
        return ok;
    }
    static bool Plan(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
    {
        // A single plan_ member serves PLAN. Its GPS inputs are only tried by the row, so they may
        // be unloaded here.
        const bool ok = ds.plan_.Load(ds);
        status = ds.plan_.GetStatus();
        return ok;
    }
    static bool IdealPlan(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
    {
        // The object is chosen by code. The model variants (MODEL_IDEAL_PLAN and, below,
        // MODEL_PLAN_OFFSET) therefore fill objects separate from the plain ones.
        VIdealPlan& plan = ds.GetIdealPlan(code);
        const bool ok = plan.Load(ds);
        status = plan.GetStatus();
        return ok;
    }
    static bool PlanOffset(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
    {
        VPlanOffset& offset = ds.GetPlanOffset(code);
        const bool ok = offset.Load(ds);
        status = offset.GetStatus();
        return ok;
    }
    // The geometry's calculators of one float member that read the data set.
    template <class T>
    static bool Member(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
    {
        // The static_cast relies on the data set keeping an object of type T at this code, so each
        // row's template argument must match that object.
        T& p = static_cast<T&>(ds.GetParameter(code));
        const bool ok = p.Load(ds);
        status = p.GetStatus();
        return ok;
    }
    template <class T>
    static bool SidedMember(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
    {
        T& p = static_cast<T&>(ds.GetParameter(code));
        // Only the two left codes give side -1. KRIV_R_SDMI and KRIV_R_F_SDMI give +1.
        const bool left = code == KRIV_L_SDMI || code == KRIV_L_F_SDMI;
        const bool ok = p.Load(ds, left ? -1 : 1);
        status = p.GetStatus();
        return ok;
    }
    static bool DiffLevel(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
    {
        auto& p = static_cast<VDiffLevel&>(ds.GetParameter(code));
        // DIFF_LEVEL measures against the curve marks and DIFF_LEVEL_MODEL against the model
        // curves. These are the same lists each row requires.
        const bool ok = p.Calculate(ds.GetCurveList(code == DIFF_LEVEL ? CURVE_MARKS : MODEL_CURVES),
                                    ds.GetParameter(LEVEL), ds.absCoord_);
        status = p.GetStatus();
        return ok;
    }
    static bool LevelZeroLine(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
    {
        // A missing curve list does not fail the zero line. The absence is logged, and Calculate
        // still runs with curveMarks_ as it stands.
        if (!ds.Load(CURVE_MARKS))
            VLog::Instance().Write(VLogRecord(L"В файле отсутствует разметка кривых", VLOG_WARN));
        auto& p = static_cast<VZLine&>(ds.GetParameter(LEVEL_ZLINE));
        const bool ok = p.Calculate(ds.absCoord_, ds.curveMarks_, true, &ds.aprinfo_);
        status = p.GetStatus();
        return ok;
    }
    static bool Lines(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
    {
        // Reads the lists straight from members. Those the row only tries may be unloaded. The
        // a-priori data passed is storedAprinfo_, not aprinfo_.
        const bool ok = ds.lines_.Build(ds.modelCurves_, ds.lineMarks_, ds.sideways_, ds.storedAprinfo_, ds.absCoord_);
        status = ds.lines_.GetStatus();
        return ok;
    }
    static bool Timestamp(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
    {
        VParameter& p = ds.GetParameter(TIMESTAMP);
        // The times are derived from SPEED over the coordinate axis. SPEED is only an optional
        // input of the row, so it may be unloaded here.
        const bool ok = p.CalcTimeFromSpeed(ds.GetParameter(SPEED), ds.absCoord_);
        status = p.GetStatus();
        return ok;
    }
    static bool PlanOversteps(VDataSet& ds, int32_t code, uint16_t, std::wstring&)
    {
        // The queue keeps its oversteps between calls. Once loaded is set, this code never
        // rebuilds them.
        VDerivedOverstepQueue& queue = ds.GetDerivedOversteps(code);
        if (queue.loaded)
            return true;
        VDerivedOverstepList list;
        // JAGGY_PLAN_OVERSTEP uses the plan jaggedness. The other code served here,
        // ACCELERATION_HORIZONTAL_OVERSTEP, uses the horizontal acceleration.
        const bool ok = code == JAGGY_PLAN_OVERSTEP ? list.LoadJaggyPlan(ds) : list.LoadAccelerationHorizontal(ds);
        // A failed load leaves the queue unloaded and unchanged, so a later call tries again.
        if (!ok)
            return false;
        // The oversteps are copied out of the local list, which is destroyed when the call
        // returns.
        queue.oversteps.assign(list.GetOversteps().begin(), list.GetOversteps().end());
        queue.loaded = true;
        return true;
    }
    static bool WayMarkers(VDataSet& ds, int32_t, uint16_t, std::wstring&)
    {
        // No status is filled, so a failure is reported by name only, matching the row's
        // Reason::None.
        return LoadFromDataSet(ds.wayMarkers_, ds, *ds.detectOptions_, *ds.calcOptions_);
    }
    static bool WayMarkersDeviation(VDataSet& ds, int32_t, uint16_t, std::wstring&)
    {
        // Computed once: a loaded correction is kept.
        if (ds.IsLoaded(WAY_MARKERS_DEVIATION))
            return true;
        VCoordCorrection& correction = ds.coordCorrection_;
        // Init runs before any marker is bound, and FinishFit runs after the last one. The two -1
        // values convert to the largest uint64_t.
        correction.Init(ds.aprinfo_, static_cast<uint64_t>(-1), static_cast<uint64_t>(-1));
        // Markers are bound one at a time, in the order of the way-marker list.
        for (const VMarker& marker : ds.wayMarkers_.markers)
            correction.BindMarkers(marker, *ds.detectOptions_);
        correction.FinishFit();
        // Always a success, even when the marker list is empty.
        return true;
    }
    static bool ComplexJoints(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
    {
        // The status text is copied after the load, whatever its result.
        const bool ok = LoadComplexJoints(ds.complexJoints_, ds);
        status = ds.complexJoints_.GetStatusText();
        return ok;
    }
    static bool SlidingMean(VDataSet& ds, int32_t code, uint16_t, std::wstring& status);
    static bool WeightedMean(VDataSet& ds, int32_t code, uint16_t, std::wstring& status);
    static bool AccelerationSum(VDataSet& ds, int32_t code, uint16_t, std::wstring& status);
    // WIDTH_CORRECTION_WEAR, the two reduced-wear sides (-1 left, +1 right) and ACTIVE_WIDTH each
    // have their own calculator. Every other code goes to VWear: UNI_WEAR passes false, false;
    // UNI_WEAR_UNLOADED sets the first flag and SUM_WEAR the second.
    static bool Wear(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
    {
        switch (code) {
        case WIDTH_CORRECTION_WEAR:
            return VWidthCorrectionWear::Calculate(ds, status);
        case REDUCED_WEAR_LEFT:
        case REDUCED_WEAR_RIGHT:
            return VReducedWear::Calculate(ds, code == REDUCED_WEAR_LEFT ? -1 : 1, status);
        case ACTIVE_WIDTH:
            return VWidth::CalculateActive(ds, status);
        default:
            return VWear::Calculate(ds, code == UNI_WEAR_UNLOADED, code == SUM_WEAR, status);
        }
    }
    static bool RailMovement(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
    {
        // The left and right beacon lists go in a fixed order. Both are optional in the row, so
        // either may be unloaded.
        const bool ok = ds.railMovement_.Calculate(ds.absCoord_, ds.GetUgonList(BEACONS_LEFT),
                                                   ds.GetUgonList(BEACONS_RIGHT), ds.aprinfo_);
        status = ds.railMovement_.GetStatus();
        return ok;
    }
    static bool ControlSections(VDataSet& ds, int32_t code, uint16_t, std::wstring&)
    {
        // Cached like the plan oversteps: a loaded queue returns at once without recalculating.
        VDerivedOverstepQueue& queue = ds.GetDerivedOversteps(code);
        if (queue.loaded)
            return true;
        // Every parameter of the table is tried; one that does not load
        // takes no part.
        ds.Load(ds.GetWidthSourceCode());
        // Rows whose parameter is 0 carry no parameter and are skipped. The results of the loads
        // are not checked.
        for (const VControlSectionFeed& row : kControlSectionFeeds)
            if (row.parameter != 0)
                ds.Load(row.parameter);
        // The forced-SKO switch is read from the resolved detection tuning each time the list is
        // built.
        VControlSectionOversteps list(ds.detectOptions_, ResolveDetectionTuning().forceControlSectionSko);
        // The result of Calculate is not checked. The code is always Loaded with whatever the list
        // found.
        list.Calculate(ds);
        queue.oversteps.assign(list.GetOversteps().begin(), list.GetOversteps().end());
        queue.loaded = true;
        return true;
    }
    static bool GaugeDifference(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
    {
        // Returns a parameter whether or not it loaded. The width inputs are only optional in the
        // rows.
        const auto p = [&ds](int32_t c) -> const VParameter& { return ds.GetParameter(c); };
        VParameter& target = ds.GetParameter(code);
        bool ok = false;
        // DIFF_WIDTH passes WIDTH_BACK before WIDTH_FRONT, while NSHAB_SDMI passes them the other
        // way round. Each order must stay matched to its own Compute.
        if (code == DIFF_WIDTH)
            ok = static_cast<VDiffWidth&>(target).Compute(p(WIDTH), p(WIDTH_BACK), p(WIDTH_FRONT), p(PPR_WIDTH),
                                                          ds.absCoord_, *ds.calcOptions_);
        else if (code == NSHAB_SDMI)
            ok = static_cast<VNshabSDMI&>(target).Compute(p(WIDTH), p(WIDTH_FRONT), p(WIDTH_BACK), p(PPR_WIDTH),
                                                          ds.absCoord_, *ds.calcOptions_);
        else
            ok = static_cast<VZshpSDMI&>(target).Compute(ds);
        // All three codes take their status from the target parameter.
        status = target.GetStatus();
        return ok;
    }
    static bool DiffWidthOversteps(VDataSet& ds, int32_t code, uint16_t, std::wstring&)
    {
        // A single list in the data set serves this code. It is loaded afresh at each call, with
        // no check of the queue's loaded flag.
        VDiffWidthOverstepList& list = ds.diffWidthOversteps_;
        const bool ok = list.Load(ds, DIFF_WIDTH);
        VDerivedOverstepQueue& queue = ds.GetDerivedOversteps(code);
        queue.oversteps.assign(list.GetOversteps().begin(), list.GetOversteps().end());
        // The loaded flag follows the list's own state, not ok, so the queue can be marked loaded
        // even when this call returns false.
        queue.loaded = list.IsLoaded();
        return ok;
    }
    static bool RailProfileOversteps(VDataSet& ds, int32_t code, uint16_t, std::wstring&)
    {
        // Cached: a queue already loaded returns at once.
        VDerivedOverstepQueue& queue = ds.GetDerivedOversteps(code);
        if (queue.loaded)
            return true;
        const auto take = [&queue](const std::deque<VOverstepPtr>& oversteps) {
            queue.oversteps.assign(oversteps.begin(), oversteps.end());
        };
        // Canting uses the data set's persistent list for its side. The conicity and external-wear
        // lists are local, and only their copied oversteps remain after the call.
        if (code == CANTING_LEFT_OVERSTEPS || code == CANTING_RIGHT_OVERSTEPS) {
            VCantingOverstepList& list = ds.GetCantingOverstepList(code == CANTING_LEFT_OVERSTEPS ? -1 : 1);
            // No branch checks its Load result. The code is Loaded with whatever the list holds,
            // even if that is nothing.
            list.Load(ds);
            take(list.GetOversteps());
        } else if (code == EQUIVALENT_CONICITY_OVERSTEP) {
            VEquivalentConicityOverstepList list;
            list.Load(ds);
            take(list.GetOversteps());
        } else {
            // EXT_WEAR_LEFT_OVERSTEPS gives -1. The other code here, EXT_WEAR_RIGHT_OVERSTEPS,
            // gives +1.
            VExtWearOverstepList list(code == EXT_WEAR_LEFT_OVERSTEPS ? -1 : 1);
            list.Load(ds);
            take(list.GetOversteps());
        }
        // Set in every branch, so later calls return the cached queue and never rebuild it.
        queue.loaded = true;
        return true;
    }
    static bool JaggyKms(VDataSet& ds, int32_t code, uint16_t, std::wstring&)
    {
        // The queue's loaded flag mirrors the result. The kilometre list itself is not copied into
        // the queue.
        const bool ok = ds.jaggyKms_.Load(ds);
        ds.GetDerivedOversteps(code).loaded = ok;
        return ok;
    }
    static bool NotYetComputed(VDataSet&, int32_t, uint16_t, std::wstring&) { return false; }

    // ---- the codes with a load order of their own
    static VLoadResult Statistics(VDataSet& ds, std::wstring& reason);
    // Loads ANP_REAL, PSI_REAL and the model code. Each is kept per key, so every train category
    // has its own object.
    static VLoadResult Keyed(VDataSet& ds, int32_t code, uint16_t key, std::wstring& reason);
    // Builds one impulse overstep queue. These codes have no table row.
    static VLoadResult Impulse(VDataSet& ds, int32_t code, std::wstring& reason);
};

namespace {

using Calc = VDerivedCalculators;
using R = VDerivedCalculators::Reason;

// The message shared by the COURSE and IDEAL_COURSE rows.
const wchar_t* const kCourseFailed = L"Не удалось загрузить скорректированный курс";

// The source of each sliding mean and of each weighted mean.
struct MeanSource {
    // The derived mean code.
    int32_t code;
    // The parameter it averages. It is required through the row's -1 slot.
    int32_t source;
};
// The low AWMA variants share CURV and LEVEL with the plain ones. They differ only in the flag
// WeightedMean passes.
constexpr std::array<MeanSource, 10> kMeanSources{{{MID_LEVEL, LEVEL},
                                                   {MID_CURV, CURV},
                                                   {MID_WIDTH, WIDTH},
                                                   {MID_RICH_LEFT, RICH_LEFT},
                                                   {MID_RICH_RIGHT, RICH_RIGHT},
                                                   {MID_CURV_FROM_KURS, CURV_FROM_KURS},
                                                   {AWMA_CURV, CURV},
                                                   {AWMA_LEVEL, LEVEL},
                                                   {AWMA_CURV_LOW, CURV},
                                                   {AWMA_LEVEL_LOW, LEVEL}}};

// A linear search. It returns 0 for a code without an entry, and only the -1 slots of the mean
// rows call it.
int32_t MeanSourceOf(int32_t code)
{
    for (const MeanSource& m : kMeanSources)
        if (m.code == code)
            return m.source;
    return 0;
}

// The calculators of the comfort, switch, rail and ballast codes: a
// parameter's Compute, a list's Load. A list that fails reports its own
// reason.
template <class T>
bool ComputeMember(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
{
    // The same cast rule as Member applies: the object kept at this code must be a T.
    T& p = static_cast<T&>(ds.GetParameter(code));
    const bool ok = p.Compute(ds);
    status = p.GetStatus();
    return ok;
}

template <class T>
bool LoadListOnce(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
{
    bool ok = false;
    // The requires-expression chooses at compile time. A T with a static Load(ds, code) receives
    // the code, so one type can serve several rows; VBallastArmOverstepList, for example, serves
    // both sides. Any other T is called with Load(ds) alone.
    if constexpr (requires { T::Load(ds, code); })
        ok = T::Load(ds, code);
    else
        ok = T::Load(ds);
    // A fixed text. The rows with Reason::None discard it.
    if (!ok)
        status = L"Ошибка при загрузке";
    return ok;
}

bool SleeperList(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
{
    // The data set's one sleeper list. BALLAST_DEPTH_PERCENT and ZSHP_SDMI are tried as the row's
    // comment says.
    VSleeperList& list = ds.GetSleeperList();
    const bool ok = list.Build(ds);
    status = list.GetStatus();
    return ok;
}

bool RailSwitches(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
{
    // Read by option name from the detection options on every build.
    const double maxCorrection = ds.GetDetectOptions().GetOption(L"MAX_SWITCH_CORRECTION_DISTANCE").GetDouble();
    // Both rail wear inputs are required by the row, so they are loaded when Build reads them.
    if (ds.GetRailSwitches().Build(ds.GetAprinfo(), ds.GetCarNumber(), ds.GetOpMarkList(), ds.GetAbsCoord(),
                                   ds.GetParameter(PPR_IZN_INT_LEFT), ds.GetParameter(PPR_IZN_INT_RIGHT),
                                   maxCorrection))
        return true;
    // One fixed message covers any failure of Build.
    status = L"Ошибка при загрузке износа рамного рельса";
    return false;
}

bool Rails(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
{
    // RAILS_LEFT gives -1 and RAILS_RIGHT gives +1. This side picks every per-side input below.
    const int32_t side = code == RAILS_LEFT ? -1 : 1;
    // The gap list of the side that ZAZOR_SOURCE chooses.
    const int32_t joints = side < 0 ? JOINTS_LEFT : JOINTS_RIGHT;
    // Only tried. The result is not checked, and the gap list is taken below in whatever state it
    // is.
    ds.Load(joints);
    // Inputs that did not load reach Build as null pointers, not as unloaded parameters.
    const auto loadedOrNull = [&](int32_t c) { return ds.IsLoaded(c) ? &ds.GetParameter(c) : nullptr; };
    VRailListInput input;
    input.gaps = &ds.GetZazorList(joints);
    const int32_t lengths = side < 0 ? RAIL_LEN_LEFT : RAIL_LEN_RIGHT;
    // The rail lengths are optional as well and stay null unless loaded.
    input.railLengths = ds.IsLoaded(lengths) ? &ds.GetZazorList(lengths) : nullptr;
    // DPP is optional in the row, so it may be null here.
    input.dpp = ds.IsLoaded(DPP) ? &ds.GetUlongParameter(DPP) : nullptr;
    input.abs = &ds.GetAbsCoord();
    input.aprinfo = &ds.GetAprinfo();
    input.temperature = loadedOrNull(side < 0 ? TEMP_LEFT : TEMP_RIGHT);
    input.wear = loadedOrNull(UNI_WEAR);
    // Only the sign of the sign factor counts: a negative value gives -1.0, while zero or a
    // positive value gives +1.0.
    input.direction = ds.GetSignFactor() < 0 ? -1.0 : 1.0;
    input.scale = RAIL_LENGTH_SCALE::Instance().value;
    // The list of this side is filled in place, so it stays in the data set after the call.
    VRailList& list = ds.GetRailList(side);
    const bool ok = list.Build(input);
    status = list.GetStatus();
    return ok;
}

// The table of the derived codes. The sliding and weighted means take their
// source from kMeanSources (the second required input is filled in there).
const VDerivedCalculators::Row kDerivedRows[] = {
    {PLAN_ELEM_LIST, {ABS_COORD}, {SIDEWAYS, CURVE_MARKS}, &Calc::PlanElements, R::Status, nullptr},
    {MODEL_PLAN_ELEM_LIST, {ABS_COORD}, {SIDEWAYS, MODEL_CURVES}, &Calc::PlanElements, R::Status, nullptr},
    {COURSE, {}, {}, &Calc::Course, R::Message, kCourseFailed},
    {COURSE_LEFT, {}, {}, &Calc::Course, R::Message, L"Не удалось загрузить курс по левой рихтовке"},
    {COURSE_RIGHT, {}, {}, &Calc::Course, R::Message, L"Не удалось загрузить курс по  правой рихтовке"},
    {IDEAL_COURSE, {ABS_COORD, COURSE}, {}, &Calc::Course, R::Message, kCourseFailed},
    {CURV_FROM_KURS, {ABS_COORD, COURSE}, {}, &Calc::CurvFromKurs, R::Status, nullptr},
    {PLAN, {ABS_COORD, COURSE}, {GPS_LATITUDE, GPS_LONGITUDE}, &Calc::Plan, R::Status, nullptr},
    {IDEAL_PLAN, {COURSE, ABS_COORD, PLAN_ELEM_LIST, PLAN}, {}, &Calc::IdealPlan, R::Status, nullptr},
    {MODEL_IDEAL_PLAN, {COURSE, ABS_COORD, MODEL_PLAN_ELEM_LIST, MODEL_CURVES, PLAN}, {}, &Calc::IdealPlan, R::Status,
     nullptr},
    {PLAN_OFFSET, {ABS_COORD, PLAN, IDEAL_PLAN}, {}, &Calc::PlanOffset, R::Status, nullptr},
    {MODEL_PLAN_OFFSET, {ABS_COORD, PLAN, MODEL_IDEAL_PLAN}, {}, &Calc::PlanOffset, R::Status, nullptr},
    {JAGGY_PLAN, {PLAN_OFFSET, ABS_COORD}, {}, &Calc::Member<VJaggyPlan>, R::Status, nullptr},
    {JAGGY_ACCELERATION_HORIZONTAL, {ABS_COORD, PLAN_OFFSET, JAGGY_PLAN}, {}, &Calc::Member<VAccelerationHorizontal>,
     R::Status, nullptr},
    {CLIMBING_SPEED, {ABS_COORD, LEVEL}, {}, &Calc::Member<VClimbingSpeed>, R::Status, nullptr},
    {DIFF_LEVEL, {ABS_COORD, LEVEL, CURVE_MARKS}, {}, &Calc::DiffLevel, R::Status, nullptr},
    {DIFF_LEVEL_MODEL, {ABS_COORD, LEVEL, MODEL_CURVES}, {}, &Calc::DiffLevel, R::Status, nullptr},
    // CURVE_MARKS is tried by the calculator, which logs when it is missing.
    {LEVEL_ZLINE, {ABS_COORD, APRINFO}, {}, &Calc::LevelZeroLine, R::Status, nullptr},
    {LINES, {ABS_COORD}, {MODEL_CURVES, LINE_MARKS, SIDEWAYS, PLAN}, &Calc::Lines, R::Status, nullptr},
    {KRIV_L_SDMI, {RICH_LEFT}, {}, &Calc::SidedMember<VKrivSDMI>, R::Status, nullptr},
    {KRIV_R_SDMI, {RICH_RIGHT}, {}, &Calc::SidedMember<VKrivSDMI>, R::Status, nullptr},
    {KRIV_L_F_SDMI, {KRIV_L_SDMI}, {}, &Calc::SidedMember<VKrivFSDMI>, R::Status, nullptr},
    {KRIV_R_F_SDMI, {KRIV_R_SDMI}, {}, &Calc::SidedMember<VKrivFSDMI>, R::Status, nullptr},
    {CURVE_SECTIONS, {}, {ABS_COORD, CURV_FROM_KURS}, &Calc::Member<VCurveSections>, R::Status, nullptr},
    {LEVEL_WEIGHT, {}, {ABS_COORD, MID_CURV}, &Calc::Member<VLevelWeight>, R::Status, nullptr},
    {WEIGHTED_LEVEL, {}, {LEVEL, LEVEL_WEIGHT}, &Calc::Member<VWeightedLevel>, R::Status, nullptr},
    {TIMESTAMP, {}, {ABS_COORD, SPEED}, &Calc::Timestamp, R::Status, nullptr},
    {TILT, {}, {LEVEL, WIDTH}, &ComputeMember<VTilt>, R::Status, nullptr},
    {USK_SUMMARY, {}, {USK_VERT, USK_HOR}, &ComputeMember<VSummaryAcceleration>, R::Status, nullptr},
    {USK_INTEGRAL, {}, {USK_VERT, USK_HOR, USK_LINEAR}, &ComputeMember<VIntegralAcceleration>, R::Status, nullptr},
    {COMFORT_INDICATOR_DISCRETE, {}, {ABS_COORD, SPEED, USK_INTEGRAL, TIMESTAMP},
     &ComputeMember<VComfortIndicatorDiscrete>, R::Status, nullptr},
    {SUMMARY_ACCELERATION_OVERSTEPS, {}, {APRINFO, USK_SUMMARY}, &LoadListOnce<VSummaryAccelerationOverstepList>,
     R::Status, nullptr},
    {COMFORT_INDICATOR_DISCRETE_OVERSTEPS, {}, {APRINFO, COMFORT_INDICATOR_DISCRETE},
     &LoadListOnce<VComfortIndicatorOverstepList>, R::Status, nullptr},
    // One of the two depth channels is required (Dispatch tries them).
    {BALLAST_DEPTH_PERCENT, {}, {ABS_COORD}, &ComputeMember<VBallastDepthPercent>, R::Status, nullptr},
    // The sleeper list also tries BALLAST_DEPTH_PERCENT and ZSHP_SDMI.
    {SLEEPER_LIST, {}, {DPP, ABS_COORD, APRINFO, SLEEPERS, BALLAST_ARM_LEFT, BALLAST_ARM_RIGHT, SLEEPER_BOX_DEPTH_LEFT,
                        SLEEPER_BOX_DEPTH_RIGHT},
     &SleeperList, R::Status, nullptr},
    {BALLAST_ARM_LEFT_OVERSTEPS, {BALLAST_ARM_LEFT}, {SIDEWAYS}, &LoadListOnce<VBallastArmOverstepList>, R::None,
     nullptr},
    {BALLAST_ARM_RIGHT_OVERSTEPS, {BALLAST_ARM_RIGHT}, {SIDEWAYS}, &LoadListOnce<VBallastArmOverstepList>, R::None,
     nullptr},
    {BALLAST_DEPTH_OVERSTEP, {BALLAST_DEPTH_PERCENT}, {SIDEWAYS}, &LoadListOnce<VBallastDepthOverstepList>, R::None,
     nullptr},
    {RAIL_SWITCHES, {ABS_COORD, OP_MARKS, PPR_IZN_INT_LEFT, PPR_IZN_INT_RIGHT}, {}, &RailSwitches, R::Status, nullptr},
    {RAILS_LEFT, {}, {DPP, ZAZOR_LEFT, RAIL_LEN_LEFT, TEMP_LEFT, ABS_COORD, APRINFO, UNI_WEAR}, &Rails, R::Status,
     nullptr},
    {RAILS_RIGHT, {}, {DPP, ZAZOR_RIGHT, RAIL_LEN_RIGHT, TEMP_RIGHT, ABS_COORD, APRINFO, UNI_WEAR}, &Rails, R::Status,
     nullptr},
    {JAGGY_PLAN_OVERSTEP, {JAGGY_PLAN}, {}, &Calc::PlanOversteps, R::None, nullptr},
    {ACCELERATION_HORIZONTAL_OVERSTEP, {JAGGY_ACCELERATION_HORIZONTAL}, {}, &Calc::PlanOversteps, R::None, nullptr},
    {WAY_MARKERS, {ABS_COORD}, {SPEED, CURV, KURS, OP_MARKS, GPS_LATITUDE, GPS_LONGITUDE, RFID}, &Calc::WayMarkers,
     R::None, nullptr},
    {WAY_MARKERS_DEVIATION, {APRINFO, WAY_MARKERS}, {}, &Calc::WayMarkersDeviation, R::None, nullptr},
    // The assessment tries its inputs itself.
    {COMPLEX_JOINTS, {}, {}, &Calc::ComplexJoints, R::Status, nullptr},
    // The profile tests every input's loaded flag itself.
    {PROFILE, {}, {APRINFO, ABS_COORD, GPS_ALTITUDE, GRADIENT, TANGAGE, LEVEL, SPEED}, &LoadProfileOfDataSet, R::Status,
     nullptr},
    {PROFILE_SLOPE_ELEMENT, {ABS_COORD, PROFILE, APRINFO, PROF_MARKS}, {}, &LoadSlopeListOfDataSet, R::Status, nullptr},
    // The marks are used in whatever state they are.
    {PROFILE_SLOPE_KM, {ABS_COORD, PROFILE, APRINFO}, {}, &LoadSlopeListOfDataSet, R::Status, nullptr},
    {PROFILE_SLOPE_PK, {ABS_COORD, PROFILE, APRINFO}, {}, &LoadSlopeListOfDataSet, R::Status, nullptr},
    {PROFILE_SLOPE_HPK, {ABS_COORD, PROFILE, APRINFO}, {}, &LoadSlopeListOfDataSet, R::Status, nullptr},
    {PROFILE_SLOPE_FICTION, {ABS_COORD, PROFILE, APRINFO}, {}, &LoadSlopeListOfDataSet, R::Status, nullptr},
    {APROX_PROFILE, {ABS_COORD, PROFILE, PROF_MARKS, PROFILE_SLOPE_ELEMENT}, {}, &LoadAproxProfileOfDataSet, R::Status,
     nullptr},
    {DIFF_PROFILE, {APROX_PROFILE}, {}, &LoadDiffProfileOfDataSet, R::Status, nullptr},
    {JAGGY_PROFILE, {ABS_COORD}, {}, &LoadJaggyProfileOfDataSet, R::Status, nullptr},
    {JAGGY_ACCELERATION_VERTICAL, {ABS_COORD, JAGGY_PROFILE}, {}, &LoadAccelerationVerticalOfDataSet, R::Status,
     nullptr},
    {JAGGY_PROFILE_OVERSTEP, {JAGGY_PROFILE}, {}, &LoadJaggyProfileOverstepsOfDataSet, R::None, nullptr},
    {ACCELERATION_VERTICAL_OVERSTEP, {JAGGY_ACCELERATION_VERTICAL, MODEL_PLAN_ELEM_LIST}, {},
     &LoadAccelerationVerticalOverstepsOfDataSet, R::None, nullptr},
    // ABS_COORD, which the table gives first, is loaded before any derived code.
    {PR_NGR_AREAS, {APRINFO, PPR_POD_LEFT, PPR_POD_RIGHT, PPR_NAK_LEFT, PPR_NAK_RIGHT, SITUATION}, {SIDEWAYS},
     &LoadPrNgrAreasOfDataSet, R::Status, nullptr},
    {MID_LEVEL, {ABS_COORD, -1}, {}, &Calc::SlidingMean, R::Status, nullptr},
    {MID_CURV, {ABS_COORD, -1}, {}, &Calc::SlidingMean, R::Status, nullptr},
    {MID_WIDTH, {ABS_COORD, -1}, {}, &Calc::SlidingMean, R::Status, nullptr},
    {MID_RICH_LEFT, {ABS_COORD, -1}, {}, &Calc::SlidingMean, R::Status, nullptr},
    {MID_RICH_RIGHT, {ABS_COORD, -1}, {}, &Calc::SlidingMean, R::Status, nullptr},
    {MID_CURV_FROM_KURS, {ABS_COORD, -1}, {}, &Calc::SlidingMean, R::Status, nullptr},
    {AWMA_CURV, {ABS_COORD, -1, APRINFO}, {}, &Calc::WeightedMean, R::Status, nullptr},
    {AWMA_LEVEL, {ABS_COORD, -1, APRINFO}, {}, &Calc::WeightedMean, R::Status, nullptr},
    {AWMA_CURV_LOW, {ABS_COORD, -1, APRINFO}, {}, &Calc::WeightedMean, R::Status, nullptr},
    {AWMA_LEVEL_LOW, {ABS_COORD, -1, APRINFO}, {}, &Calc::WeightedMean, R::Status, nullptr},
    {USK_BUKS_SUM_LEFT, {USK_BUKS_X_LEFT, USK_BUKS_Y_LEFT, USK_BUKS_Z_LEFT}, {}, &Calc::AccelerationSum, R::Status,
     nullptr},
    // The wear calculators load their inputs themselves: a missing one is
    // reported as the calculator's own status.
    {UNI_WEAR, {}, {}, &Calc::Wear, R::Status, nullptr},
    {UNI_WEAR_UNLOADED, {}, {}, &Calc::Wear, R::Status, nullptr},
    {SUM_WEAR, {}, {}, &Calc::Wear, R::Status, nullptr},
    {WIDTH_CORRECTION_WEAR, {}, {}, &Calc::Wear, R::Status, nullptr},
    {REDUCED_WEAR_LEFT, {}, {}, &Calc::Wear, R::Status, nullptr},
    {REDUCED_WEAR_RIGHT, {}, {}, &Calc::Wear, R::Status, nullptr},
    {ACTIVE_WIDTH, {}, {}, &Calc::Wear, R::Status, nullptr},
    {USK_BUKS_SUM_RIGHT, {USK_BUKS_X_RIGHT, USK_BUKS_Y_RIGHT, USK_BUKS_Z_RIGHT}, {}, &Calc::AccelerationSum,
     R::Status, nullptr},
    {DIFF_WIDTH, {ABS_COORD}, {WIDTH, WIDTH_BACK, WIDTH_FRONT, PPR_WIDTH}, &Calc::GaugeDifference, R::Status, nullptr},
    {NSHAB_SDMI, {ABS_COORD}, {WIDTH, WIDTH_FRONT, WIDTH_BACK, PPR_WIDTH}, &Calc::GaugeDifference, R::Status, nullptr},
    {ZSHP_SDMI, {}, {BK_LEFT, BK_RIGHT, RKV_LEFT, RKV_RIGHT, RICH_LEFT, RICH_RIGHT, PIT_LEFT, PIT_RIGHT},
     &Calc::GaugeDifference, R::Status, nullptr},
    // The track situation needs the working a-priori data loaded first.
    {DIFF_WIDTH_OVERSTEP, {DIFF_WIDTH, CURVE_MARKS, APRINFO, SITUATION}, {}, &Calc::DiffWidthOversteps, R::None,
     nullptr},
    {CANTING_LEFT_OVERSTEPS, {PPR_POD_LEFT, APRINFO, SITUATION}, {OP_MARKS, SIDEWAYS}, &Calc::RailProfileOversteps,
     R::None, nullptr},
    {CANTING_RIGHT_OVERSTEPS, {PPR_POD_RIGHT, APRINFO, SITUATION}, {OP_MARKS, SIDEWAYS}, &Calc::RailProfileOversteps,
     R::None, nullptr},
    {EQUIVALENT_CONICITY_OVERSTEP, {EQUIVALENT_CONICITY, APRINFO, SITUATION}, {}, &Calc::RailProfileOversteps,
     R::None, nullptr},
    {EXT_WEAR_LEFT_OVERSTEPS, {PPR_IZN_EXT_LEFT}, {}, &Calc::RailProfileOversteps, R::None, nullptr},
    {EXT_WEAR_RIGHT_OVERSTEPS, {PPR_IZN_EXT_RIGHT}, {}, &Calc::RailProfileOversteps, R::None, nullptr},
    // The statistics load their inputs themselves.
    {RAIL_JAGGY_KM_LIST, {}, {}, &Calc::JaggyKms, R::None, nullptr},
    {RAIL_MOVEMENT, {}, {ABS_COORD, APRINFO, BEACONS_LEFT, BEACONS_RIGHT}, &Calc::RailMovement, R::Status, nullptr},
    // The calculator tries the parameters of its table itself.
    {CONTROL_SECTION_OVERSTEP, {}, {APRINFO, SITUATION}, &Calc::ControlSections, R::None, nullptr},
};

// Linear scan over the whole table. A null result means the code has no row: Dispatch then returns
// Failed with an empty reason, and IsDerivedCode returns false.
const VDerivedCalculators::Row* FindRow(int32_t code)
{
    for (const VDerivedCalculators::Row& row : kDerivedRows)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Builds an exception's text. For a VException, a description "X" with details "Y" becomes "X Y",
// and empty details give just "X". Any other exception uses what().
std::wstring TextOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const VException*>(&e))
        return own->GetDescription() + (own->GetDetails().empty() ? L"" : L" " + own->GetDetails());
    // what() is read as UTF-8.
    return Utf8ToWString(e.what());
}

void LogDebug(const std::wstring& text)
{
    VLog::Instance().Write(VLogRecord(text, VLOG_DEBUG));
}

void LogWarning(const std::wstring& text)
{
    VLog::Instance().Write(VLogRecord(text, VLOG_WARN));
}

}  // namespace

// ------------------------------------------------------------ means

bool VDerivedCalculators::SlidingMean(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
{
    // The target is looked up by code. The mean rows guarantee that ABS_COORD and the source were
    // required first.
    VParameter& target = ds.GetParameter(code);
    // Already computed: a success, nothing changes.
    if (target.IsLoaded())
        return true;
    // Sized to the coordinate axis before the mean fills it, so the target always has one item per
    // coordinate.
    target.Create(ds.absCoord_.GetCount(), 0, 0.0f);
    try {
        // The source comes from MeanSourceOf. The exception is rethrown after the unload, so
        // LoadDerived reports it as this code's failure.
        VParamProcessing::CalcSlidingMean(ds.GetParameter(MeanSourceOf(code)), target, ds.absCoord_,
                                          GetMeanParameterBase());
    } catch (...) {
        // A source of another length: nothing half made stays loaded.
        target.Unload();
        throw;
    }
    // Runs only after every value is written, on the success path.
    target.ResetCaches();
    status = target.GetStatus();
    return true;
}

bool VDerivedCalculators::WeightedMean(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
{
    VParameter& target = ds.GetParameter(code);
    if (target.IsLoaded())
        return true;
    target.Create(ds.absCoord_.GetCount(), 0, 0.0f);
    const VParameter& source = ds.GetParameter(MeanSourceOf(code));
    try {
        // Under CDI436 the ANP window mean is used, with its flag true for AWMA_CURV and
        // AWMA_LEVEL and false for the _LOW variants. Otherwise the same sliding mean as
        // SlidingMean runs.
        if (ds.detectOptions_->IsInstructionCDI436())
            VParamProcessing::CalcAnpWindowMean(source, target, ds.absCoord_, ds.aprinfo_,
                                                code == AWMA_CURV || code == AWMA_LEVEL);
        else
            VParamProcessing::CalcSlidingMean(source, target, ds.absCoord_, GetMeanParameterBase());
    } catch (...) {
        target.Unload();
        throw;
    }
    target.ResetCaches();
    status = target.GetStatus();
    return true;
}

bool VDerivedCalculators::AccelerationSum(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
{
    // Already loaded: a success, and nothing is recomputed.
    if (ds.IsLoaded(code))
        return true;
    const bool left = code == USK_BUKS_SUM_LEFT;
    const VParameter& x = ds.GetParameter(left ? USK_BUKS_X_LEFT : USK_BUKS_X_RIGHT);
    const VParameter& y = ds.GetParameter(left ? USK_BUKS_Y_LEFT : USK_BUKS_Y_RIGHT);
    const VParameter& z = ds.GetParameter(left ? USK_BUKS_Z_LEFT : USK_BUKS_Z_RIGHT);
    VParameter& target = ds.GetParameter(code);
    const uint64_t n = ds.absCoord_.GetCount();
    // Sized to the ride and filled with 0 before the loop writes the items.
    target.Create(n, 1, 0.0f);
    // A component shorter than the ride leaves the rest at 0.
    const uint64_t m = std::min({n, x.GetCount(), y.GetCount(), z.GetCount()});
    for (uint64_t i = 0; i < m; ++i) {
        // Each item is computed in double and narrowed to float at the store. For example, x=3,
        // y=4, z=12 gives 13.
        const double a = x.GetItem(i), b = y.GetItem(i), c = z.GetItem(i);
        target.GetItem(i) = static_cast<float>(std::sqrt(a * a + b * b + c * c));
    }
    target.ResetCaches();
    status = target.GetStatus();
    return true;
}

// ------------------------------------------------------------ codes with their own order

VLoadResult VDerivedCalculators::Statistics(VDataSet& ds, std::wstring& reason)
{
    // Stops at the first code that Require refuses. The later codes of the same call are not
    // tried.
    const auto require = [&](std::initializer_list<int32_t> codes) {
        for (const int32_t c : codes)
            if (!ds.Require(c))
                return false;
        return true;
    };
    // Each phase is logged, so the debug log shows where a statistics load stopped.
    LogDebug(L"DataSet: BASE");
    if (!require({APRINFO, ABS_COORD, PLAN_ELEM_LIST}))
        return VLoadResult::DependencyFailed;
    LogDebug(L"DataSet: LEVEL");
    if (!require({LEVEL}))
        return VLoadResult::DependencyFailed;
    LogDebug(L"DataSet: ZLINE");
    if (!require({LEVEL_ZLINE}))
        return VLoadResult::DependencyFailed;
    LogDebug(L"DataSet: PIT");
    if (!require({PIT_LEFT, PIT_RIGHT}))
        return VLoadResult::DependencyFailed;
    LogDebug(L"DataSet: RICH");
    // The rich sides are not required. A failure only logs the data set's last message as a
    // warning.
    for (const int32_t c : {RICH_LEFT, RICH_RIGHT})
        if (!ds.Load(c))
            LogWarning(ds.GetLastMessage());
    int32_t width = ds.GetWidthSourceCode();
    LogDebug(L"DataSet: WIDTH(" + std::wstring(GetParameterName(width)));
    // If the width source fails, the stored width code takes its place and must load. A warning
    // then names the substitute.
    if (!ds.Load(width)) {
        LogWarning(ds.GetLastMessage());
        width = ds.FindStoredWidthCode();
        if (!ds.Require(width))
            return VLoadResult::DependencyFailed;
        LogWarning(L"Для оценки ШК использован параметр " + std::wstring(GetParameterName(width)));
    }
    LogDebug(L"DataSet: PPR");
    // The PPR, ballast and sideways inputs are only tried. Statistics receives them whether or not
    // they loaded.
    for (const int32_t c : {PPR_POD_LEFT, PPR_POD_RIGHT, PPR_NAK_LEFT, PPR_NAK_RIGHT})
        ds.Load(c);
    LogDebug(L"DataSet: BALLAST");
    for (const int32_t c : {BALLAST_ARM_LEFT, BALLAST_ARM_RIGHT})
        ds.Load(c);
    LogDebug(L"DataSet: SIDEWAYS");
    ds.Load(SIDEWAYS);
    LogDebug(L"DataSet: STATISTICS");
    const auto p = [&](int32_t c) -> const VParameter& { return ds.GetParameter(c); };
    VStatistics& statistics = ds.GetStatistics();
    // p returns every parameter, loaded or not. The width passed is the code that actually loaded
    // above.
    if (statistics.Load(ds.aprinfo_, ds.absCoord_, p(LEVEL), p(LEVEL_ZLINE), p(PIT_LEFT), p(PIT_RIGHT), p(width),
                        p(RICH_LEFT), p(RICH_RIGHT), p(PPR_POD_LEFT), p(PPR_POD_RIGHT), p(PPR_NAK_LEFT),
                        p(PPR_NAK_RIGHT), p(BALLAST_ARM_LEFT), p(BALLAST_ARM_RIGHT),
                        ds.GetPlanElemList(PLAN_ELEM_LIST), ds.sideways_))
        return VLoadResult::Loaded;
    // Failed, with the statistics' own status as the reason.
    reason = statistics.GetStatus();
    return VLoadResult::Failed;
}

VStatistics& VDataSet::GetStatistics()
{
    // Created on first use and kept for all later calls.
    if (!statistics_)
        statistics_ = std::make_shared<VStatistics>();
    return *statistics_;
}

VLoadResult VDerivedCalculators::Keyed(VDataSet& ds, int32_t code, uint16_t key, std::wstring& reason)
{
    // ANP_REAL requires four inputs, in order, before its entry is touched.
    if (code == ANP_REAL) {
        for (const int32_t c : {ABS_COORD, CURV_FROM_KURS, PLAN_ELEM_LIST, LEVEL})
            if (!ds.Require(c))
                return VLoadResult::DependencyFailed;
        // operator[] inserts an empty slot for a new key, and the object is made once. Load still
        // runs on every call, because LoadDerived does not short-circuit keyed codes.
        auto& entry = ds.anpReal_[key];
        if (!entry)
            entry = std::make_shared<VAnpReal>(key);
        auto& anp = static_cast<VAnpReal&>(*entry);
        if (anp.Load(ds))
            return VLoadResult::Loaded;
        reason = anp.GetStatus();
        return VLoadResult::Failed;
    }
    if (code == PSI_REAL) {
        // PSI_REAL needs the ANP_REAL of the same key. If that fails, the result is
        // DependencyFailed with no reason of its own.
        if (!ds.Load(ANP_REAL, key))
            return VLoadResult::DependencyFailed;
        auto& entry = ds.psiReal_[key];
        if (!entry)
            entry = std::make_shared<VPsiReal>(key);
        auto& psi = static_cast<VPsiReal&>(*entry);
        if (psi.Load(ds))
            return VLoadResult::Loaded;
        reason = psi.GetStatus();
        return VLoadResult::Failed;
    }
    // Any other code sent here (ANP_MODEL_PSP) needs only ABS_COORD.
    if (!ds.Require(ABS_COORD))
        return VLoadResult::DependencyFailed;
    auto& entry = ds.anpModel_[key];
    if (!entry)
        entry = std::make_shared<VAnpModel>(key);
    if (entry->Load(ds))
        return VLoadResult::Loaded;
    reason = entry->GetStatus();
    return VLoadResult::Failed;
}

VLoadResult VDerivedCalculators::Impulse(VDataSet& ds, int32_t code, std::wstring& reason)
{
    // Cleared so that a failure is reported by name alone.
    reason.clear();
    VDerivedOverstepQueue& queue = ds.GetDerivedOversteps(code);
    if (queue.loaded)
        return VLoadResult::Loaded;
    // The side and base stored in the queue choose the list. The base is narrowed to int32_t.
    VImpulseOverstepList list(queue.side, static_cast<int32_t>(queue.base));
    // A list without its source is not loaded, with its own name: an empty
    // list would claim the rail has no irregularities.
    if (!list.Load(ds))
        return VLoadResult::Failed;
    queue.oversteps.assign(list.GetOversteps().begin(), list.GetOversteps().end());
    queue.loaded = true;
    return VLoadResult::Loaded;
}

VLoadResult VDerivedCalculators::Dispatch(VDataSet& ds, int32_t code, uint16_t key, std::wstring& reason)
{
    reason.clear();
    // The special codes are routed before the table lookup, so they need no row. IsDerivedCode
    // tests the same set.
    if (code == STATISTICS)
        return Statistics(ds, reason);
    if (code == ANP_REAL || code == PSI_REAL || code == ANP_MODEL_PSP)
        return Keyed(ds, code, key, reason);
    if (code >= IMPULSE_LEFT_OVERSTEP02 && code <= IMPULSE_RIGHT_OVERSTEP15)
        return Impulse(ds, code, reason);
    // The box filling needs one of its two depth channels.
    if (code == BALLAST_DEPTH_PERCENT && !ds.Load(SLEEPER_BOX_DEPTH_LEFT) && !ds.Require(SLEEPER_BOX_DEPTH_RIGHT))
        return VLoadResult::DependencyFailed;
    // Reached only after the box-depth check, for every code outside the special ranges.
    const Row* row = FindRow(code);
    if (!row)
        return VLoadResult::Failed;
    // The required inputs are taken in order, and the first one Require refuses ends the load.
    for (int32_t input : row->required) {
        if (input == 0)
            break;
        // The mean placeholder becomes the source. For MID_WIDTH, the row's {ABS_COORD, -1}
        // requires ABS_COORD, then WIDTH.
        if (input == -1)
            input = MeanSourceOf(code);
        if (!ds.Require(input))
            return VLoadResult::DependencyFailed;
    }
    // The optional inputs are loaded only after every required one has succeeded.
    for (const int32_t input : row->optional) {
        if (input == 0)
            break;
        ds.Load(input);
    }
    std::wstring status;
    // The calculator runs even when optional inputs failed.
    if (row->calc(ds, code, key, status))
        return VLoadResult::Loaded;
    switch (row->reason) {
    case Reason::Status:
        reason = status;
        break;
    case Reason::None:
        break;
    case Reason::Message:
        // The text goes to the data set's last message, not to reason.
        ds.lastMessage_ = row->text;
        return VLoadResult::DependencyFailed;
    }
    return VLoadResult::Failed;
}

VLoadResult VDataSet::LoadDerived(int32_t code, uint16_t key, std::wstring& reason)
{
    // What was made in memory (a calculation run by its caller) stays; a
    // keyed code is loaded per train category.
    if (IsLoaded(code) && code != ANP_REAL && code != PSI_REAL && code != ANP_MODEL_PSP)
        return VLoadResult::Loaded;
    // Only std::exception is caught. Any other exception leaves this call.
    try {
        // Reaches every code through Dispatch, whose own short-circuits may run again here for
        // keyed codes.
        const VLoadResult result = VDerivedCalculators::Dispatch(*this, code, key, reason);
        // A profile element list without elements counts as loaded only once
        // it has one: marks set later must reach it.
        if (result == VLoadResult::Loaded && code >= PROFILE_SLOPE_ELEMENT && code <= PROFILE_SLOPE_FICTION &&
            !GetSlopeList(code).IsLoaded())
            return VLoadResult::Empty;
        // Every other result passes through unchanged.
        return result;
    } catch (const std::exception& e) {
        // A calculator that meets data it cannot use (an input shorter than
        // the ride, a parameter not loaded) fails this code only.
        reason = TextOf(e);
        // The exception's text becomes the reason, and only this code fails.
        return VLoadResult::Failed;
    }
}

// Mirrors Dispatch's routing: the special codes, the impulse range and every code with a table
// row.
bool IsDerivedCode(int32_t code)
{
    return code == STATISTICS || code == ANP_REAL || code == PSI_REAL || code == ANP_MODEL_PSP ||
           (code >= IMPULSE_LEFT_OVERSTEP02 && code <= IMPULSE_RIGHT_OVERSTEP15) || FindRow(code) != nullptr;
}
