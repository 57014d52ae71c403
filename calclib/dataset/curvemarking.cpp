// The automatic curve marking of a ride from its zero lines, the automatic
// side tracks at the ride's ends, the copy of one curve marking into the
// other, and what is computed again after the marking changed.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/levelfrommarking.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"

namespace {

// Plan values of the zero line (versines of the asymmetric chord) in the
// symmetric chord's versines the curves hold.
constexpr double kAsymmetricToSymmetric = 1.4017381553125878;

// Appends the counter in parentheses, e.g. Counted(L"Разметка кривых", 3, 10) gives "Разметка
// кривых (3 из 10)".
std::wstring Counted(const wchar_t* text, uint64_t i, uint64_t n)
{
    return std::wstring(text) + L" (" + std::to_wstring(i) + L" из " + std::to_wstring(n) + L")";
}

// The point of a zero-line position: an absolute coordinate (kind below 2)
// looked up as it is, or a whole count of the distance pulse counter.
// npos when the ride has no such point.
uint64_t PointOf(double position, int32_t kind, const VAbsCoordData& abs, const VDPPData& dpp)
{
    // NaN and infinities never reach either lookup.
    if (!std::isfinite(position))
        return VAbsCoordData::npos;
    if (kind < 2)
        return abs.FindIndex(position, false);
    // A negative count or one above the unsigned range has no pulse point. The cast truncates a
    // fractional count, e.g. 1234.7 looks up 1234.
    if (position < 0 || position > std::numeric_limits<unsigned int>::max())
        return VAbsCoordData::npos;
    const uint64_t index = dpp.FindIndex(static_cast<unsigned int>(position));
    // The pulse counter's npos is translated to the coordinate's npos so callers test a single
    // value.
    return index == VDPPData::npos ? VAbsCoordData::npos : index;
}

}  // namespace

// ------------------------------------------------------------ span of the curves

std::pair<uint64_t, uint64_t> VDataSet::GetCurveRange()
{
    // The weighted curvature is used when loaded, otherwise the middle curvature. Points at both
    // ends whose absolute curvature exceeds the detection range are trimmed off. For example, with
    // values 50, 3, 2, 40 and a range of 10, first moves from 0 to 1 and last from 3 to 2.
    const VParameter& curvature = GetParameter(IsLoaded(AWMA_CURV) ? AWMA_CURV : MID_CURV);
    const uint64_t defined = curvature.GetFirstDefinedIndex();
    uint64_t first = defined;
    uint64_t last = curvature.GetLastDefinedIndex();
    // When nothing is defined the npos pair is returned untouched, and MarkSidewaysAtEnds then
    // rejects it.
    if (first == VParameter::npos || last == VParameter::npos)
        return {first, last};
    const double range = GetCurveDetectionRange();
    while (first < last && std::fabs(curvature.GetItem(first)) > range)
        ++first;
    while (last > defined && std::fabs(curvature.GetItem(last)) > range)
        --last;
    return {first, last};
}

// ------------------------------------------------------------ side tracks at the ends

void VDataSet::MarkSidewaysAtEnds(const std::pair<uint64_t, uint64_t>& range)
{
    // Any index at or beyond the point count, npos included, leaves the side tracks as they are.
    const uint64_t n = absCoord_.GetCount();
    const auto [i1, i2] = range;
    if (i1 >= n || i2 >= n)
        return;
    Load(COURSE);
    const VParameter& course = GetParameter(COURSE);
    // A course that failed to load or is shorter than the ride only logs a warning with the load's
    // last message.
    if (!IsLoaded(COURSE) || course.GetCount() < n) {
        VLog::Instance().Write(VLogRecord(L"Боковые пути на концах поездки не размечены: " + lastMessage_, VLOG_WARN));
        return;
    }
    // This copy lets the catch below put the side tracks back if a simple exception interrupts the
    // marking.
    VSidewayList copy;
    copy.CopyFrom(sideways_, absCoord_, absCoord_);
    // For the stretch from a to b, a side track of kind 2 is declared only if the course turns
    // between the outer and inner points by more than the minimum curve angle. That angle depends
    // on whether the a-priori data has speeds over the stretch and is given in minutes, e.g. 30
    // minutes is 0.5 degrees, about 0.00873 rad.
    const auto declareIfTurned = [&](uint64_t a, uint64_t b, uint64_t inner, uint64_t outer) {
        const double x0 = absCoord_.GetItem(a);
        const double x1 = absCoord_.GetItem(b);
        const bool speeds = aprinfo_.HasSpeedsInRange(std::min(x0, x1), std::max(x0, x1));
        const double minutes = calcOptions_->GetMinCurveAngle(speeds);
        const double threshold = minutes / 60.0 * MATH_PI / 180.0;
        if (std::fabs(course.GetItem(outer) - course.GetItem(inner)) <= threshold)
            return;
        // A VException propagates; any other std::exception from declaring the side track is only
        // logged.
        try {
            DeclareSideway(x0, x1, 2);
        } catch (const VException&) {
            throw;
        } catch (const std::exception& e) {
            VLog::Instance().Write(VLogRecord(std::string(e.what()), VLOG_ERROR));
        }
    };
    try {
        std::vector<VSideway>& sections = sideways_.GetItems();
        const size_t before = sections.size();
        // Every automatic side track is dropped before the ends are judged again; SIDEWAYS is
        // marked changed only when something was removed.
        std::erase_if(sections, [](const VSideway& s) { return s.kind == 2; });
        if (sections.size() != before)
            MarkChanged(SIDEWAYS);
        // The start stretch runs from point 0 to the first curve point; the end stretch runs from
        // the last curve point to the ride's last point.
        declareIfTurned(0, i1, i1, 0);
        declareIfTurned(i2, n - 1, i2, n - 1);
    } catch (const VSimpleException&) {
        sideways_.CopyFrom(copy, absCoord_, absCoord_);
        throw;
    }
}

// ------------------------------------------------------------ copy of a marking

void VDataSet::CopyCurveMarking(int32_t target)
{
    // The source is always the other of the two curve lists.
    const int32_t source = target == MODEL_CURVES ? CURVE_MARKS : MODEL_CURVES;
    VCurveList& to = GetCurveList(target);
    VCurveList& from = GetCurveList(source);
    Load(source);
    // An empty source only logs a warning, and the copy still proceeds, so the target ends up
    // empty.
    if (from.GetCount() == 0)
        VLog::Instance().Write(VLogRecord(L"Исходная разметка отсутствует", VLOG_WARN));
    to.ValidateSelection();
    to.CopyFrom(from, absCoord_, absCoord_);
    // Copied curves are flagged as model or not by the target, and only model curves get initial
    // speeds.
    const bool model = target == MODEL_CURVES;
    for (VCurve& curve : to.GetItems()) {
        curve.SetModel(model);
        if (model)
            curve.SetInitialSpeeds(*this);
    }
    // What depends on the marking is rebuilt next; the ANP model is recomputed only for the model
    // list.
    MarkChanged(target);
    RebuildPlanChain(model);
    if (model)
        RecalculateModelAnp();
    UpdateLevelDeviation(model);
}

// ------------------------------------------------------------ what depends on the marking

void VDataSet::RebuildPlanChain(bool model)
{
    // Each dependant is reset, its loaded mark is dropped and it is loaded again: plan elements,
    // the alternative element list, lines, the ideal plan, the plan offset and the alternative
    // ideal plan.
    const int32_t elements = model ? MODEL_PLAN_ELEM_LIST : PLAN_ELEM_LIST;
    GetPlanElemList(elements).Clear();
    ForgetLoaded(elements);
    Load(elements);

    VPlanElemList& alt = GetAltPlanElemList(elements);
    alt.Clear();
    alt.Load(*this, model, false, false);

    lines_.Clear();
    ForgetLoaded(LINES);
    Load(LINES);

    const int32_t ideal = model ? MODEL_IDEAL_PLAN : IDEAL_PLAN;
    GetIdealPlan(ideal).Reset();
    ForgetLoaded(ideal);
    Load(ideal);

    const int32_t offset = model ? MODEL_PLAN_OFFSET : PLAN_OFFSET;
    GetPlanOffset(offset).Reset();
    ForgetLoaded(offset);
    Load(offset);

    VIdealPlan& altIdeal = GetAltIdealPlan(ideal);
    altIdeal.Reset();
    altIdeal.Load(*this);
}

// Gives nullptr when no model exists for the category.
VAnpModel* VDataSet::FindAnpModel(VTrainCategory category)
{
    const auto found = anpModel_.find(category);
    return found == anpModel_.end() ? nullptr : found->second.get();
}

// Real ANP and its rise rate are unloaded before their entry is erased; the model entry is only
// erased. Any other code changes nothing, and an empty set is returned in every case.
std::set<int32_t> VDataSet::UnloadAnpEntry(int32_t code, VTrainCategory category)
{
    const auto drop = [category](auto& map) {
        const auto found = map.find(category);
        if (found == map.end())
            return;
        found->second->Unload();
        map.erase(found);
    };
    if (code == ANP_REAL)
        drop(anpReal_);
    else if (code == PSI_REAL)
        drop(psiReal_);
    else if (code == ANP_MODEL_PSP) {
        const auto found = anpModel_.find(category);
        if (found != anpModel_.end())
            anpModel_.erase(found);
    }
    return {};
}

void VDataSet::RecalculateModelAnp()
{
    // Each category's model entry is dropped and then loaded again.
    for (const VTrainCategory category : ALL_TRAIN_CATEGORIES) {
        UnloadAnpEntry(ANP_MODEL_PSP, category);
        Load(ANP_MODEL_PSP, category);
    }
}

void VDataSet::UpdateLevelDeviation(bool model)
{
    // Rebuilds the level deviation from the matching curve list and the measured level. The code
    // is marked loaded only if the deviation reports itself loaded.
    const int32_t code = model ? DIFF_LEVEL_MODEL : DIFF_LEVEL;
    const VCurveList& curves = GetCurveList(model ? MODEL_CURVES : CURVE_MARKS);
    auto& deviation = static_cast<VDiffLevel&>(GetParameter(code));
    deviation.Update(curves, GetParameter(LEVEL), absCoord_, static_cast<int64_t>(curves.GetCount()));
    if (deviation.IsLoaded())
        MarkLoaded(code);
}

// ------------------------------------------------------------ marking by the zero lines

namespace {

// Puts the curve list back as it was unless the marking went through: a
// cancellation and any exception (an option the optimisation cannot find)
// leave the old marking, never a half-optimised one.
class VMarkingGuard {
public:
    // The previous loaded flag, status and active index are saved before the backup, since
    // restoring the backup alone does not bring them back.
    VMarkingGuard(VCurveList& list, std::function<void()> restoreMarks) : list_(list), restoreMarks_(restoreMarks)
    {
        loaded_ = list.IsLoaded();
        status_ = list.GetStatus();
        active_ = list.GetActiveIndex();
        list.Backup();
    }
    // Unless Done was called, the list is restored from the backup. A list that was loaded gets
    // its old status back, one that was not and is empty is cleared, and the data set's marks are
    // reset through restoreMarks_. Errors are logged because a destructor that throws during
    // unwinding would end the program.
    ~VMarkingGuard()
    {
        if (done_)
            return;
        try {
            list_.RestoreBackup();
            if (loaded_)
                list_.SetLoaded(status_);
            else if (list_.GetCount() == 0)
                list_.Clear();
            list_.SetActiveIndex(active_);
            restoreMarks_();
        } catch (const std::exception& e) {
            VLog::Instance().Write(VLogRecord(std::string("Разметка кривых не восстановлена: ") + e.what(), VLOG_ERROR));
        }
    }
    void Done() { done_ = true; }

private:
    VCurveList& list_;
    std::function<void()> restoreMarks_;
    bool loaded_ = false;
    std::wstring status_;
    int64_t active_ = -1;
    bool done_ = false;
};

}  // namespace

// Nothing is marked unless the plan zero line has break points and the pulse counter is loaded; an
// empty split returns early too.
void VDataSet::MarkCurvesByZeroLines(const std::shared_ptr<VProgressInterface>& progress, int32_t code)
{
    for (const int32_t c : {ZEROLINE_PLAN, ZEROLINE_LEVEL, DPP, AWMA_CURV, WEIGHTED_LEVEL})
        Load(c);
    const VZeroLine& planLine = GetZeroLine(ZEROLINE_PLAN);
    const VZeroLine& levelLine = GetZeroLine(ZEROLINE_LEVEL);
    if (!planLine.HasBreakPoints() || !IsLoaded(DPP))
        return;
    const std::deque<VPointList> planSections = planLine.SplitIntoCurves();
    const std::deque<VPointList> levelSections = levelLine.SplitIntoCurves();
    const uint64_t sectionCount = planSections.size();
    if (sectionCount == 0)
        return;
    const auto* dpp = static_cast<const VDPPData*>(dpp_);
    if (progress) {
        progress->SetTitle(L"Разметка кривых по нулевым линиям");
        progress->SetRange(0, static_cast<int>(sectionCount));
    }

    VCurveList& list = GetCurveList(code);
    const bool wasMarked = IsLoaded(code);
    const bool wasChanged = IsChanged(code);
    // The loop below marks the code loaded and changed; on rollback the guard clears those marks
    // only where they were not already set before the call.
    VMarkingGuard guard(list, [this, code, wasMarked, wasChanged] {
        if (!wasMarked)
            ForgetLoaded(code);
        if (!wasChanged)
            ClearChanged(code);
    });
    // Side tracks set by the next call stay even after a cancellation, since the guard restores
    // only the curve list and its marks.
    list.Clear();

    MarkSidewaysAtEnds(GetCurveRange());

    for (uint64_t i = 0; i < sectionCount; ++i) {
        if (progress) {
            progress->SetText(0, Counted(L"Разметка кривых", i + 1, sectionCount));
            progress->SetPosition(0, static_cast<int>(i));
            if (progress->IsCancelled())
                return;
        }
        // A plan break point becomes a mark only if it maps to a point and the list allows a plan
        // mark there; its value is converted to the symmetric chord.
        const VPointList& plan = planSections[i];
        VCurve curve;
        for (const point_t& p : plan) {
            const uint64_t index = PointOf(p.x, planLine.GetKind(), absCoord_, *dpp);
            if (index != VAbsCoordData::npos && CanMovePlanMark(index, code))
                curve.AddPlanMark(index, p.y * kAsymmetricToSymmetric);
        }
        // The level section chosen is the first one whose span contains the middle of the plan
        // section. For example, a plan from 1000 to 1400 has its middle at 1200, which lies in a
        // level section from 1100 to 1350.
        const VPointList* level = nullptr;
        if (!plan.empty()) {
            const double a = plan.front().x, b = plan.back().x;
            const double middle = a + (b - a) / 2;
            for (const VPointList& candidate : levelSections) {
                if (candidate.empty())
                    continue;
                const double lo = std::min(candidate.front().x, candidate.back().x);
                const double hi = std::max(candidate.front().x, candidate.back().x);
                if (lo <= middle && middle <= hi) {
                    level = &candidate;
                    break;
                }
            }
        }
        // Level marks are taken from the zero line only when the level section has as many points
        // as the plan; otherwise the level is derived from the plan.
        if (level && level->size() == plan.size()) {
            for (const point_t& p : *level) {
                const uint64_t index = PointOf(p.x, levelLine.GetKind(), absCoord_, *dpp);
                if (index != VAbsCoordData::npos && CanMoveLevelMark(index, code))
                    curve.AddLevelMark(index, p.y);
            }
        } else {
            curve.LevelFromPlan(*this);
        }
        // Once signs are reconciled and the level aligned to the plan, a curve whose level is
        // still inconsistent is dropped rather than added.
        curve.ReconcileLevelSigns(*this);
        curve.AlignLevelToPlan(*this);
        if (!curve.IsLevelConsistent(true))
            continue;
        // Model curves get the model flag and initial speeds before they are added.
        if (code == MODEL_CURVES) {
            curve.SetModel(true);
            curve.SetInitialSpeeds(*this);
        }
        list.Add(curve);
        list.SetLoaded(L"");
        MarkChanged(code);
    }

    // Curves are ordered by VCurve's own ordering before optimisation, and the progress range is
    // reset to the number of curves kept.
    std::sort(list.GetItems().begin(), list.GetItems().end());
    if (progress)
        progress->SetRange(0, static_cast<int>(list.GetCount()));
    // Plan editing during the fit is on only when PRESERVE_PASSPORT has exactly the value "Нет".
    const bool edit = calcOptions_->GetOption(L"PRESERVE_PASSPORT").IsValue(L"Нет");
    for (uint64_t k = 0; k < list.GetCount(); ++k) {
        if (progress) {
            progress->SetText(0, Counted(L"Оптимизация кривых", k + 1, sectionCount));
            progress->SetPosition(0, static_cast<int>(k));
            // Cancelling here also returns before Done, so the curves fitted so far are discarded
            // along with the new marking.
            if (progress->IsCancelled())
                return;
        }
        // Each curve's plan is fitted before its level.
        VCurve& curve = list.GetItem(k);
        curve.FitPlan(*this, edit);
        curve.FitLevel(*this);
    }
    // Only after every curve is fitted is the guard disarmed and the dependants rebuilt, the same
    // way a copied marking is.
    guard.Done();

    const bool model = code == MODEL_CURVES;
    RebuildPlanChain(model);
    if (model)
        RecalculateModelAnp();
    UpdateLevelDeviation(model);
}
