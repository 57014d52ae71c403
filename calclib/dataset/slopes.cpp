/*
 * Builds a ride's profile elements and the profiles derived from them. VSlopeList::Build fills the
 * list once, by a code: chords between marks, kilometres, pickets, half pickets, or the fiction
 * sequence of marks. GetValue then reads the list as a function of the coordinate, either a
 * straight line or a circle's arc, and caches the element so that rising coordinates need no
 * search. VAproxProfile samples that function at every point and blends each joint, and
 * VDiffProfile is the measured profile minus the ideal one, times 10. The loaders wire these to
 * the data set, so the ideal profile rests on the PROFILE_SLOPE_ELEMENT list.
 */
#include "calclib/dataset/slopes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/profilemarks.h"
#include "vztlib/datablock.h"
#include "vztlib/paramtypes.h"

namespace {

// The reach of a joint's smoothing to either side, m.
constexpr double kSmoothingReach = 35.0;
// A picket is cut into halves of this length while more than kHalfCutLimit
// of it is left.
constexpr double kHalfPicket = 50.0;
constexpr double kHalfCutLimit = 75.0;

// The coordinate is left out, so two marks at one index with the same height and the same curve
// flag count as one.
bool SameMark(const VProfileMark& a, const VProfileMark& b)
{
    return a.index == b.index && a.height == b.height && a.verticalCurve == b.verticalCurve;
}

// The marks the fiction list joins: the vertical curves of the marking and
// the chords between them that skip the ordinary marks.
std::vector<VProfileMark> FictionSequence(const std::vector<VProfileMark>& marks)
{
    // Example: A (curve), B, C (curve), D, E gives A, B, C, D, E. A, B, C (curve), D, E, F gives
    // A, C, D, F, so B and E are skipped and A..C and D..F become chords. A curve mark always
    // brings in the mark after it, and append drops a repeat, so two curves in a row appear once
    // each.
    std::vector<VProfileMark> sequence;
    const auto append = [&](const VProfileMark& m) {
        if (sequence.empty() || !SameMark(sequence.back(), m))
            sequence.push_back(m);
    };
    for (size_t k = 0; k + 1 < marks.size(); ++k) {
        if (marks[k].verticalCurve) {
            append(marks[k]);
            sequence.push_back(marks[k + 1]);
        } else if (k == 0) {
            sequence.push_back(marks[k]);
        }
        if (k + 2 == marks.size())
            append(marks[k + 1]);
    }
    return sequence;
}

}  // namespace

// ------------------------------------------------------------ VSlope

VSlope VSlope::FromMarks(const VProfileMark& m1, const VProfileMark& m2, const VParameter& profile)
{
    VSlope s;
    s.begin = m1.index;
    s.end = m2.index;
    s.x1 = Round(m1.coord);
    s.y1 = Round(m1.height);
    s.x2 = Round(m2.coord);
    s.y2 = Round(m2.height);
    // A circle is fitted only when the first mark is a vertical curve and the middle index lies in
    // the profile; otherwise the rounded ends give a straight chord.
    const uint64_t middle = (m1.index + m2.index) / 2;
    if (!m1.verticalCurve || middle >= profile.GetCount())
        return s;
    // The circle passes through both ends and through the measured profile at the middle index,
    // placed at the middle of the rounded coordinates. Heights are divided by 100 for the fit, and
    // the centre's height is multiplied back by 100 in cy.
    const point_t p1(s.x1, s.y1 / 100);
    const point_t pm((s.x1 + s.x2) / 2, profile.GetData()[middle] / 100.0);
    const point_t p2(s.x2, s.y2 / 100);
    circle_t c;
    try {
        c = CircleByThreePoints(p1, pm, p2);
    } catch (const std::exception&) {
        // Three points on one line: the element is the straight chord.
        return s;
    }
    if (!std::isfinite(c.x) || !std::isfinite(c.y))
        return s;
    s.verticalCurve = true;
    s.cx = c.x;
    s.cy = c.y * 100;
    const point_t centre(c.x, c.y);
    const double r = std::hypot(p1.x - c.x, p1.y - c.y);
    const double theta = AngleBetween(line_t(p1, centre), line_t(centre, p2)).GetRadians();
    // The tangent length is the radius times the tangent of half the angle AngleBetween gives
    // between the lines p1 to centre and centre to p2.
    s.tangent = std::fabs(std::tan(theta / 2) * r);
    return s;
}

VSlope VSlope::FromIndices(uint64_t i1, uint64_t i2, const VParameter& profile, const VAbsCoordData& abs)
{
    // Coordinates are taken from abs as they are and only the heights are rounded; such an element
    // is always straight.
    VSlope s;
    s.begin = i1;
    s.end = i2;
    s.x1 = abs.GetItem(i1);
    s.x2 = abs.GetItem(i2);
    s.y1 = Round(profile.GetItem(i1));
    s.y2 = Round(profile.GetItem(i2));
    return s;
}

double VSlope::GetRadius() const
{
    if (!verticalCurve)
        return 0;
    // The radius is the distance from the first end to the centre in the fit's scale, with heights
    // divided by 100.
    const double dy = y1 / 100 - cy / 100;
    const double dx = x1 - cx;
    return std::sqrt(dy * dy + dx * dx);
}

// ------------------------------------------------------------ VSlopeList

bool VSlopeList::Build(const VParameter& profile, const VProfileMarkList& marks, const VAbsCoordData& abs,
                       const VAprinfo& aprinfo, int32_t code)
{
    if (loaded_)
        return true;
    // The cache indexes the items, which are rebuilt here.
    cached_ = -1;
    // The profile must cover every point of abs, because the elements read profile heights at abs
    // indices.
    if (!profile.IsLoaded() || !abs.IsLoaded() || profile.GetCount() < abs.GetCount()) {
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    items_.clear();
    const uint64_t n = abs.GetCount();
    const std::vector<VProfileMark>& m = marks.GetItems();
    // Marks of another ride's length have no place in this one.
    const auto usable = [&](const VProfileMark& mark) { return mark.index < n; };
    const double first = n > 0 ? abs.GetItem(0) : 0;
    const double last = n > 0 ? abs.GetItem(n - 1) : 0;
    const auto chord = [&](double a, double b) {
        // A chord is left out when either end finds no index inside the ride.
        const uint64_t i1 = abs.FindIndex(a, true), i2 = abs.FindIndex(b, true);
        if (i1 < n && i2 < n)
            Append(VSlope::FromIndices(i1, i2, profile, abs));
    };
    switch (code) {
    case PROFILE_SLOPE_ELEMENT:
        for (size_t k = 0; k + 1 < m.size(); ++k)
            if (usable(m[k]) && usable(m[k + 1]))
                Append(VSlope::FromMarks(m[k], m[k + 1], profile));
        break;
    case PROFILE_SLOPE_KM:
        if (n > 0)
            for (const VAprinfoKmRecord& km : aprinfo.SelectKms(first, last, 1))
                chord(km.base, km.end);
        break;
    case PROFILE_SLOPE_PK:
        if (n > 0)
            for (const VPkInfo& pk : aprinfo.GetPkInfos(first, last, true))
                chord(pk.absBegin, pk.absEnd);
        break;
    case PROFILE_SLOPE_HPK:
        if (n > 0)
            for (const VPkInfo& pk : aprinfo.GetPkInfos(first, last, true)) {
                double cut = pk.absBegin;
                // Example: a picket 0..180 gives 0..50, 50..100, 100..150 and then 150..180,
                // because at cut 150 the test 180 > 225 fails. The last piece is therefore over 25
                // m and up to 75 m long.
                while (pk.absEnd > cut + kHalfCutLimit) {
                    chord(cut, cut + kHalfPicket);
                    cut += kHalfPicket;
                }
                chord(cut, pk.absEnd);
            }
        break;
    case PROFILE_SLOPE_FICTION:
        // The fiction list is built only when every mark lies inside the ride, so a single mark
        // beyond the ride leaves it empty, whereas the element case just skips the pairs that
        // touch such a mark.
        if (m.size() >= 2 && std::all_of(m.begin(), m.end(), usable)) {
            const std::vector<VProfileMark> sequence = FictionSequence(m);
            for (size_t k = 0; k + 1 < sequence.size(); ++k)
                Append(VSlope::FromMarks(sequence[k], sequence[k + 1], profile));
        }
        break;
    default:
        // An unknown code builds nothing and reports ParameterNotLoaded.
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    kadrCount_ = n;
    if (loaded_)
        status_ = VDataStatusText::Ok;
    return true;
}

int64_t VSlopeList::FindElement(double x) const
{
    // A linear search from the first element, so at a shared end the earlier element is found.
    for (size_t k = 0; k < items_.size(); ++k)
        if (items_[k].Holds(x))
            return static_cast<int64_t>(k);
    return -1;
}

double VSlopeList::GetValue(double x)
{
    // Outside the span from the first element's start to the last element's end the value is 0.
    if (items_.empty() || x < items_.front().x1 || x > items_.back().x2)
        return 0;
    const auto count = static_cast<int64_t>(items_.size());
    // When the cached element still holds x and the next one holds it too (x at their shared end),
    // the cache moves on to the next. Coordinates asked in rising order thus step through the list
    // without a search.
    if (cached_ >= 0 && cached_ < count && items_[static_cast<size_t>(cached_)].Holds(x)) {
        if (cached_ + 1 < count && items_[static_cast<size_t>(cached_ + 1)].Holds(x))
            ++cached_;
    } else {
        cached_ = FindElement(x);
    }
    if (cached_ < 0 || cached_ >= count)
        return 0;
    const VSlope& s = items_[static_cast<size_t>(cached_)];
    if (!s.Holds(x))
        return 0;
    if (s.verticalCurve) {
        const double r = s.GetRadius();
        const double d = x - s.cx;
        // Rounded ends may put x just beyond the circle: its edge then.
        const double h = std::sqrt(std::max(0.0, r * r - d * d));
        // A centre below the first end takes the upper half of the circle and otherwise the lower
        // half; the result is scaled back by 100 into the height's scale.
        const double sign = s.cy < s.y1 ? 1.0 : -1.0;
        return (sign * h + s.cy / 100) * 100;
    }
    // Example: an element from x 0, height 100 to x 50, height 200 gives 120 at x = 10; an element
    // of zero length gives its start height.
    if (s.x1 != s.x2)
        return s.y1 + (s.y2 - s.y1) * (x - s.x1) / (s.x2 - s.x1);
    return s.y1;
}

// ------------------------------------------------------------ the ideal profile

bool VAproxProfile::Calculate(const VParameter& profile, const VAbsCoordData& abs, VSlopeList& elements)
{
    if (IsLoaded())
        return true;
    if (!profile.IsLoaded() || !abs.IsLoaded() || !elements.IsLoaded()) {
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    const uint64_t n = abs.GetCount();
    Create(n, 0, 0.0f);
    const std::vector<double>& x = abs.GetData();
    // Points outside every element get 0 from GetValue.
    for (uint64_t i = 0; i < n; ++i)
        GetItem(i) = static_cast<float>(elements.GetValue(x[i]));
    // Each joint's window stays within the halves of its two elements, so neighbouring windows
    // meet at most at an element's middle. GetValue reads the unsmoothed elements, so the order of
    // the joints does not change the result.
    if (elements.GetCount() > 1)
        for (uint64_t a = 0; a + 1 < elements.GetCount(); ++a)
            SmoothJoints(abs, elements, a);
    ResetCaches();
    status_ = VDataStatusText::Ok;
    return true;
}

void VAproxProfile::SmoothJoints(const VAbsCoordData& abs, VSlopeList& elements, uint64_t a)
{
    const VSlope ea = elements.GetItem(a);
    const VSlope eb = elements.GetItem(a + 1);
    const double la = Round(ea.x2 - ea.x1);
    const double lb = Round(eb.x2 - eb.x1);
    // The window runs from the later of element a's middle and 35 m before its end, to the earlier
    // of element b's middle and 35 m after its start. Example: a 100 m element a ending at 1000
    // and a 40 m element b starting there give g = 965 and h = 1020.
    const double g = std::max(ea.x1 + la / 2, ea.x2 - kSmoothingReach);
    const double h = std::min(eb.x1 + lb / 2, eb.x1 + kSmoothingReach);
    // An empty window (an element of no length) leaves the values as they are.
    if (!(h > g))
        return;
    const double yg = elements.GetValue(g);
    const double yj = elements.GetValue(ea.x2);
    const double yh = elements.GetValue(h);
    const uint64_t from = abs.FindIndex(g, true), to = abs.FindIndex(h, true);
    // The whole window must fall inside this profile's points.
    if (from >= GetCount() || to >= GetCount())
        return;
    for (uint64_t i = from; i <= to; ++i) {
        const double t = (abs.GetItem(i) - g) / (h - g);
        // This is a quadratic Bézier curve from yg at t = 0 to yh at t = 1, pulled toward the
        // joint's value yj: (1-t)²·yg + 2t(1-t)·yj + t²·yh.
        GetItem(i) = static_cast<float>(((1 - t) * yj + t * yh) * t + ((1 - t) * yg + t * yj) * (1 - t));
    }
}

bool VDiffProfile::Calculate(const VParameter& profile, const VParameter& ideal)
{
    if (IsLoaded())
        return true;
    if (!profile.IsLoaded() || !ideal.IsLoaded()) {
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    const uint64_t n = profile.GetCount();
    Create(n, 0, 0.0f);
    const uint64_t first = ideal.GetFirstDefinedIndex();
    const uint64_t last = ideal.GetLastDefinedIndex();
    // Only points from the ideal profile's first to its last defined index, clipped to both
    // counts, get a difference. The rest stay 0, and every point stays 0 when the ideal profile
    // has no defined value.
    if (n > 0 && ideal.GetCount() > 0 && first != VParameter::npos && last != VParameter::npos) {
        const uint64_t end = std::min({last, n - 1, ideal.GetCount() - 1});
        for (uint64_t i = first; i <= end; ++i)
            GetItem(i) = (profile.GetData()[i] - ideal.GetData()[i]) * 10;
    }
    ResetCaches();
    status_ = VDataStatusText::Ok;
    return true;
}

// ------------------------------------------------------------ the data set's loaders

bool LoadSlopeListOfDataSet(VDataSet& ds, int32_t code, uint16_t, std::wstring& status)
{
    VSlopeList& list = ds.GetSlopeList(code);
    // The status is copied out in both outcomes, so the caller also sees the reason for a failure.
    const bool ok = list.Build(ds.GetParameter(PROFILE), ds.GetProfileMarks(), ds.GetAbsCoord(), ds.GetAprinfo(), code);
    status = list.GetStatus();
    return ok;
}

bool LoadAproxProfileOfDataSet(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
{
    auto& ideal = static_cast<VAproxProfile&>(ds.GetParameter(APROX_PROFILE));
    const bool ok = ideal.Calculate(ds.GetParameter(PROFILE), ds.GetAbsCoord(), ds.GetSlopeList(PROFILE_SLOPE_ELEMENT));
    status = ideal.GetStatus();
    return ok;
}

bool LoadDiffProfileOfDataSet(VDataSet& ds, int32_t, uint16_t, std::wstring& status)
{
    auto& diff = static_cast<VDiffProfile&>(ds.GetParameter(DIFF_PROFILE));
    // The ideal profile is not calculated here: unless it was loaded before, Calculate fails with
    // ParameterNotLoaded.
    const bool ok = diff.Calculate(ds.GetParameter(PROFILE), ds.GetParameter(APROX_PROFILE));
    status = diff.GetStatus();
    return ok;
}
