// The marking rules of the data set: where side-track sections may be
// declared and where the marks of the selected curve may stand.

#include <algorithm>
#include <stdexcept>

#include "calclib/dataset/dataset.h"
#include "vztlib/paramtypes.h"

namespace {

// Whether the closed spans [i, j] and [a, b] share a point (either given
// in any order).
bool Overlap(uint64_t i, uint64_t j, uint64_t a, uint64_t b)
{
    // Each span's smaller end must not lie past the other's larger end; e.g. [5, 2] and [2, 8]
    // share point 2, so they overlap.
    return std::min(i, j) <= std::max(a, b) && std::min(a, b) <= std::max(i, j);
}

bool MarksOverlap(const VCurveMarks& marks, uint64_t i, uint64_t j)
{
    // A curve with no marks never overlaps; otherwise it counts as the whole span from its first
    // to its last mark.
    return !marks.empty() && Overlap(i, j, marks.front().index, marks.back().index);
}

const char* const kSidewayRefused =
    "Невозможно объявить участок съездом на боковой путь или неполной кривой. Пересечение с кривой, меткой на "
    "прямой, съездом на боковой путь или неполной кривой.";

}  // namespace

const VCurve* VDataSet::GetSelectedCurve(const VCurveList& list) const
{
    const int64_t active = list.GetActiveIndex();
    // A negative active index, or one at or past the count, means no curve is selected.
    if (active < 0 || static_cast<uint64_t>(active) >= list.GetCount())
        return nullptr;
    return &list.GetItem(static_cast<uint64_t>(active));
}

bool VDataSet::IsSectionFree(uint64_t first, uint64_t last, int32_t listCode, int32_t kind)
{
    // A kind that is not blocking may be declared anywhere, so none of the checks below run.
    if (!VSideway::IsBlockingKind(kind))
        return true;
    // Another list code throws "Некорректный код параметра" here.
    for (const VCurve& curve : GetCurveList(listCode).GetItems())
        if (MarksOverlap(curve.GetPlanMarks(), first, last) || MarksOverlap(curve.GetLevelMarks(), first, last))
            return false;
    // A line mark is a one-point span, so it refuses the section when its index lies inside
    // [first, last].
    for (const VLineMark& mark : lineMarks_.GetItems())
        if (Overlap(first, last, mark.index, mark.index))
            return false;
    // Only blocking sections already in the list refuse a new section; non-blocking ones may be
    // overlapped.
    for (const VSideway& section : sideways_.GetItems())
        if (section.IsBlocking() && Overlap(first, last, section.begin, section.end))
            return false;
    return true;
}

void VDataSet::DeclareSideway(double x1, double x2, int32_t kind)
{
    // What the file holds is read first: a section added to a list that was
    // never read would replace the file's sections at the next save.
    if (file_->IsOpen())
        for (const int32_t code : {SIDEWAYS, LINE_MARKS, CURVE_MARKS, MODEL_CURVES})
            if (!IsLoaded(code))
                Load(code);
    // A coordinate with no ride point gives npos, and the section is then refused below.
    const uint64_t a = absCoord_.FindIndex(x1, true);
    const uint64_t b = absCoord_.FindIndex(x2, true);
    if (a == VAbsCoordData::npos || b == VAbsCoordData::npos || !IsSectionFree(a, b, CURVE_MARKS, kind) ||
        !IsSectionFree(a, b, MODEL_CURVES, kind))
        throw std::runtime_error(kSidewayRefused);
    // The section is stored as [min, max] whatever order x1 and x2 came in. It is then re-sorted
    // and marked loaded so the next save writes the list.
    sideways_.Add(VSideway{std::min(a, b), std::max(a, b), kind});
    sideways_.Sort();
    sideways_.SetLoaded();
    MarkChanged(SIDEWAYS);
}

bool VDataSet::CanMoveLevelMark(uint64_t point, int32_t listCode)
{
    VCurveList& list = GetCurveList(listCode);
    const int64_t found = list.FindByLevel(point);
    // A level mark at this point owned by another curve refuses the move; the active curve's own
    // mark does not.
    if (found >= 0 && found != list.GetActiveIndex())
        return false;
    // Any section, blocking or not, refuses a level mark strictly inside it; a section's end
    // points stay allowed.
    for (const VSideway& section : sideways_.GetItems())
        if (section.begin < point && point < section.end)
            return false;
    const VCurve* selected = GetSelectedCurve(list);
    if (!selected)
        return true;
    // With a curve selected, the point must lie within its level bounds, both ends included.
    return selected->GetLevelLowerBound(*this) <= point && point <= selected->GetLevelUpperBound(*this);
}

bool VDataSet::CanMovePlanMark(uint64_t point, int32_t listCode)
{
    VCurveList& list = GetCurveList(listCode);
    // Plan marks, unlike level marks, are checked against the spans of other curves in the list.
    if (list.IsInOtherPlanSpan(point))
        return false;
    for (const VSideway& section : sideways_.GetItems())
        if (section.IsBlocking() && section.begin < point && point < section.end)
            return false;
    const VCurve* selected = GetSelectedCurve(list);
    if (!selected)
        return true;
    if (point < selected->GetPlanLowerBound(*this) || point > selected->GetPlanUpperBound(*this))
        return false;
    // Within bounds, the mark still may not pull the plan span over a line mark.
    return IsMarkFreeOfLineMarks(point, *selected, listCode);
}

bool VDataSet::IsMarkFreeOfLineMarks(uint64_t point, const VCurve& curve, int32_t listCode)
{
    const VCurveMarks& plan = curve.GetPlanMarks();
    if (plan.empty() || lineMarks_.GetItems().empty())
        return true;
    // The span runs from the point to the farther plan mark; e.g. marks at 100..200 and point 250
    // give 100..250, so a line mark at 230 refuses the move.
    const uint64_t lo = std::min(point, plan.front().index);
    const uint64_t hi = std::max(point, plan.back().index);
    return std::none_of(lineMarks_.GetItems().begin(), lineMarks_.GetItems().end(),
                        [&](const VLineMark& mark) { return lo <= mark.index && mark.index <= hi; });
}
