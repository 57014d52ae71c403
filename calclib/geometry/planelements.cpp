/*
 * Builds and queries a list of plan elements over a ride's frames: curves and their parts,
 * sideways, and straights filling every gap. Build gathers curve and sideway spans, rejects any
 * that reach past the last frame, turns them into elements with absolute and railway coordinates,
 * sorts them by frame, checks neighbours for overlap, then adds straights before, between and
 * after them and sorts again. Lookups by coordinate remember whether the list is ordered and where
 * the last hit was, and the members that change the items call Forget first. The empty mark and
 * sideway sources let Build run without those lists.
 */
#include "calclib/geometry/planelements.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/datasetaccess.h"
#include "baselib/speeds.h"
#include "vztlib/paramtypes.h"

bool IsCurvePlanElementKind(int32_t kind)
{
    // A whole curve, its circular part and its transitions all count as curve.
    return kind == PLAN_ELEM_CURVE || kind == PLAN_ELEM_CIRCULAR || kind == PLAN_ELEM_TRANSITION;
}

bool IsSidewayPlanElementKind(int32_t kind)
{
    // An incomplete curve counts with the sideways here, not with the curves.
    return kind == PLAN_ELEM_INCOMPLETE_CURVE || kind == PLAN_ELEM_SIDEWAY;
}

std::wstring GetPlanElementKindName(int32_t kind)
{
    // Names for messages; an unknown kind gets a generic name rather than failing.
    switch (kind) {
    case PLAN_ELEM_STRAIGHT:
        return L"прямая";
    case PLAN_ELEM_INCOMPLETE_STRAIGHT:
        return L"неполная прямая";
    case PLAN_ELEM_COMPLEX_STRAIGHT:
        return L"сложная прямая";
    case PLAN_ELEM_CURVE:
        return L"кривая";
    case PLAN_ELEM_INCOMPLETE_CURVE:
        return L"неполная кривая";
    case PLAN_ELEM_SIDEWAY:
        return L"боковой путь";
    case PLAN_ELEM_CIRCULAR:
        return L"круговая кривая";
    case PLAN_ELEM_TRANSITION:
        return L"переходная кривая";
    default:
        return L"неизвестный тип";
    }
}

namespace {

class VNoStraightMarks : public VStraightMarkSource {
public:
    // Reports no list and no marks, so callers that check the count never ask for an index; one
    // that does gets std::out_of_range.
    bool IsMarkListLoaded() const override { return false; }
    uint64_t GetMarkCount() const override { return 0; }
    uint64_t GetMarkIndex(uint64_t) const override { throw std::out_of_range("VNoStraightMarks::GetMarkIndex"); }
};

class VNoSideways : public VSidewaySource {
public:
    // Like the marks above: no list, no sideways, and an index request throws.
    bool IsSidewayListLoaded() const override { return false; }
    uint64_t GetSidewayCount() const override { return 0; }
    void GetSideway(uint64_t, uint64_t&, uint64_t&, int32_t&) const override
    {
        throw std::out_of_range("VNoSideways::GetSideway");
    }
};

bool Holds(const VPlanElement& e, double x)
{
    // Both ends are included; a NaN x never holds, since every comparison with it is false.
    return e.begin <= x && x <= e.end;
}

}  // namespace

const VStraightMarkSource& GetNoStraightMarks()
{
    // One shared instance, built on the first call and returned by reference from then on.
    static const VNoStraightMarks none;
    return none;
}

const VSidewaySource& GetNoSideways()
{
    static const VNoSideways none;
    return none;
}

const VPlanElement* VPlanElemList::FindElementAt(double x) const
{
    // The order is tested once and cached: the list counts as ordered when both begins and ends
    // never decrease from one element to the next.
    if (ordered_ == Unknown) {
        ordered_ = Ordered;
        for (size_t i = 1; i < items_.size(); ++i)
            if (!(items_[i - 1].begin <= items_[i].begin && items_[i - 1].end <= items_[i].end)) {
                ordered_ = Unordered;
                break;
            }
    }
    // An unordered list, or a NaN coordinate that the binary search cannot compare, is scanned
    // from the start and gives the first element that holds x.
    if (ordered_ == Unordered || std::isnan(x)) {
        for (const VPlanElement& e : items_)
            if (Holds(e, x))
                return &e;
        return nullptr;
    }
    // The first element whose end is not below x; it holds x or none does.
    // A pass along the ride finds it at the hint or just after it.
    const size_t n = items_.size();
    size_t lo = 0, hi = n;
    // When the hint's end reaches x and the previous end does not, the hint is the answer without
    // a search; otherwise the search is cut to below the hint. Example: ends 100, 200, 300 with
    // hint 1 and x 250 move to element 2, whose end 300 reaches 250, so lo and hi both become 2.
    if (hint_ < n && items_[hint_].end >= x) {
        if (hint_ == 0 || items_[hint_ - 1].end < x)
            lo = hi = hint_;
        else
            hi = hint_;
    } else if (hint_ < n) {
        lo = hint_ + 1;
        if (lo < n && items_[lo].end >= x)
            hi = lo;
    }
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (items_[mid].end < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo >= n)
        return nullptr;
    hint_ = lo;
    // When x lies in a gap, the first element ending at or above it begins later, so nothing is
    // found, yet the hint still moves there. At a coordinate shared by two elements the earlier
    // one is returned.
    return items_[lo].begin <= x ? &items_[lo] : nullptr;
}

bool VPlanElemList::IsCurveAt(double x) const
{
    const VPlanElement* e = FindElementAt(x);
    // Only one element is found, so at a coordinate shared by two elements the first decides.
    return e != nullptr && IsCurvePlanElementKind(e->kind);
}

bool VPlanElemList::HasElementAt(double x) const
{
    const VPlanElement* e = FindElementAt(x);
    // True only for the sideway kinds, incomplete curve included.
    return e != nullptr && IsSidewayPlanElementKind(e->kind);
}

namespace {

template <class Accept>
bool AnyOverlaps(const std::vector<VPlanElement>& items, const VInterval& interval, Accept accept)
{
    // A linear scan that works in any order; each element counts as the closed interval from begin
    // to end.
    for (const VPlanElement& e : items)
        if (accept(e.kind) && interval.Intersects(VInterval(e.begin, e.end, true, true)))
            return true;
    return false;
}

}  // namespace

bool VPlanElemList::HasCurveIn(const VInterval& interval) const
{
    return AnyOverlaps(items_, interval, IsCurvePlanElementKind);
}

bool VPlanElemList::HasSidewayIn(const VInterval& interval) const
{
    return AnyOverlaps(items_, interval, IsSidewayPlanElementKind);
}

// ------------------------------------------------------------ building

VPlanElement VPlanElemList::MakeElement(int32_t kind, uint64_t a, uint64_t b, int64_t curve, const VAprinfo& aprinfo,
                                        const VAbsCoordData& abs) const
{
    // Indices are stored as uint32_t; begin and end are the absolute coordinates of the two
    // frames, the section the railway coordinates the a-priori data gives for them.
    VPlanElement e;
    e.kind = kind;
    e.beginIndex = static_cast<uint32_t>(a);
    e.endIndex = static_cast<uint32_t>(b);
    e.begin = abs.GetItem(a);
    e.end = abs.GetItem(b);
    e.section.start = aprinfo.GetRealCoord(e.begin);
    e.section.end = aprinfo.GetRealCoord(e.end);
    e.curveNumber = curve;
    return e;
}

void VPlanElemList::SortByFrame()
{
    Forget();
    // Stable, by first frame and then last frame, so elements with the same frames keep the order
    // they were added in.
    std::stable_sort(items_.begin(), items_.end(), [](const VPlanElement& l, const VPlanElement& r) {
        return l.beginIndex < r.beginIndex || (l.beginIndex == r.beginIndex && l.endIndex < r.endIndex);
    });
}

void VPlanElemList::AddStraights(uint64_t a, uint64_t b, bool split, const VStraightMarkSource& marks,
                                 const VAprinfo& aprinfo, const VAbsCoordData& abs)
{
    // An empty range adds nothing, while a equal to b adds a one-frame straight.
    if (b < a)
        return;
    Forget();
    std::vector<uint64_t> inside;
    if (marks.IsMarkListLoaded())
        for (uint64_t i = 0; i < marks.GetMarkCount(); ++i) {
            const uint64_t m = marks.GetMarkIndex(i);
            // Only marks strictly inside the range count; marks at a or b do not split.
            if (a < m && m < b)
                inside.push_back(m);
        }
    // Example with a 0, b 100 and marks 30 and 70: splitting gives straights 0..30, 30..70 and
    // 70..100, sharing their end frames. Splitting with marks loaded but none inside still gives
    // one plain straight.
    if (split && marks.IsMarkListLoaded() && marks.GetMarkCount() > 0) {
        uint64_t from = a;
        for (const uint64_t m : inside) {
            items_.push_back(MakeElement(PLAN_ELEM_STRAIGHT, from, m, -1, aprinfo, abs));
            from = m;
        }
        items_.push_back(MakeElement(PLAN_ELEM_STRAIGHT, from, b, -1, aprinfo, abs));
        return;
    }
    // Without splitting, a single straight becomes complex when any mark lies inside it.
    items_.push_back(
        MakeElement(inside.empty() ? PLAN_ELEM_STRAIGHT : PLAN_ELEM_COMPLEX_STRAIGHT, a, b, -1, aprinfo, abs));
}

bool VPlanElemList::Build(const VCurveList& curves, const VStraightMarkSource& marks, const VSidewaySource& sideways,
                          const VAprinfo& aprinfo, const VAbsCoordData& abs, bool detailedCurves, bool splitStraights)
{
    if (loaded_)
        return true;
    Forget();
    items_.clear();
    // Both the coordinates and the a-priori data are needed, since every element takes its
    // coordinates from them.
    if (!abs.IsLoaded() || !aprinfo.isLoaded) {
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    const uint64_t n = abs.GetCount();
    // Sets the given status and the unloaded state and returns false, so each failure is one
    // return statement.
    const auto fail = [this](const std::wstring& text) {
        status_ = text;
        loaded_ = false;
        return false;
    };
    // The frames of every curve and section first; an element past the
    // last frame cannot be placed on the ride.
    struct Span {
        int32_t kind;
        uint64_t a, b;
        int64_t curve;
    };
    std::vector<Span> spans;
    if (curves.IsLoaded())
        for (uint64_t c = 0; c < curves.GetCount(); ++c) {
            const VCurveMarks& planMarks = curves.GetItem(c).GetPlanMarks();
            if (planMarks.empty())
                continue;
            const int64_t number = static_cast<int64_t>(c);
            if (detailedCurves) {
                for (size_t i = 1; i < planMarks.size(); ++i)
                    spans.push_back({i % 2 == 1 ? PLAN_ELEM_TRANSITION : PLAN_ELEM_CIRCULAR, planMarks[i - 1].index,
                                     planMarks[i].index, number});
            } else {
                spans.push_back({PLAN_ELEM_CURVE, planMarks.front().index, planMarks.back().index, number});
            }
        }
    if (sideways.IsSidewayListLoaded())
        for (uint64_t i = 0; i < sideways.GetSidewayCount(); ++i) {
            uint64_t a = 0, b = 0;
            int32_t kind = 0;
            sideways.GetSideway(i, a, b, kind);
            // Sideway kind 1 is a sideway and 2 an incomplete curve; other kinds are skipped.
            if (kind == 1)
                spans.push_back({PLAN_ELEM_SIDEWAY, a, b, -1});
            else if (kind == 2)
                spans.push_back({PLAN_ELEM_INCOMPLETE_CURVE, a, b, -1});
        }
    // All spans are checked before any element is made, so this failure leaves the list empty.
    for (const Span& s : spans)
        if (s.a >= n || s.b >= n)
            return fail(L"Элемент плана пересекается с концом пути");
    for (const Span& s : spans)
        items_.push_back(MakeElement(s.kind, s.a, s.b, s.curve, aprinfo, abs));
    SortByFrame();
    // With no frames any span would have failed above, so the list is empty and loaded.
    if (n == 0) {
        SetLoaded(n);
        return true;
    }
    if (items_.empty()) {
        AddStraights(0, n - 1, splitStraights, marks, aprinfo, abs);
        SetLoaded(n);
        return true;
    }
    // The straights go behind the other elements, which stay in front in
    // sorted order while the gaps between them are filled.
    const size_t count = items_.size();
    // A leading straight is always added, even when the first element starts at frame 0; it then
    // covers that one frame. The same holds for the joints below and the trailing straight.
    AddStraights(0, items_[0].beginIndex, splitStraights, marks, aprinfo, abs);
    // count excludes the straights being appended, and prev and next are read again on each pass,
    // after the appends of the pass before.
    for (size_t k = 1; k < count; ++k) {
        const VPlanElement& prev = items_[k - 1];
        const VPlanElement& next = items_[k];
        // In order by the frames: the railway coordinates fall along the
        // ride on some ways, so they cannot tell the order.
        if (prev.endIndex > next.beginIndex) {
            std::wostringstream text;
            text << L"Элементы плана пересекаются: " << GetPlanElementKindName(prev.kind) << L" (конец ";
            WriteWayCoord(text, prev.section.end);
            text << L") и " << GetPlanElementKindName(next.kind) << L" (начало ";
            WriteWayCoord(text, next.section.start);
            text << L")";
            return fail(text.str());
        }
        const uint64_t from = prev.endIndex;
        const uint64_t to = next.beginIndex;
        AddStraights(from, to, splitStraights, marks, aprinfo, abs);
    }
    const uint64_t lastEnd = items_[count - 1].endIndex;
    AddStraights(lastEnd, n - 1, splitStraights, marks, aprinfo, abs);
    // The second sort moves the appended straights into place among the other elements.
    SortByFrame();
    SetLoaded(n);
    return true;
}

bool VPlanElemList::Load(VDataSetAccess& dataSet, bool model, bool detailedCurves, bool splitStraights)
{
    if (loaded_)
        return true;
    Clear();
    // model true reads MODEL_CURVES, false CURVE_MARKS, both for loading and for Build.
    const int32_t curveCode = model ? MODEL_CURVES : CURVE_MARKS;
    // The results of these loads are not checked here; Build checks the coordinates and a-priori
    // data and treats curve, mark or sideway lists that are not loaded as empty.
    dataSet.Load(ABS_COORD);
    // The a-priori data gives the elements their railway coordinates.
    dataSet.Load(APRINFO);
    dataSet.Load(SIDEWAYS);
    dataSet.Load(curveCode);
    dataSet.Load(LINE_MARKS);
    return Build(dataSet.GetCurveList(curveCode), dataSet.GetStraightMarkSource(), dataSet.GetSidewaySource(),
                 dataSet.GetAprinfo(), dataSet.GetAbsCoord(), detailedCurves, splitStraights);
}
