/*
 * Turns the passport curve lists of a VAprinfoCurveSet into piecewise lines over a range [a, b].
 * CheckPlan and CheckLevel first complete the curve list, filling uncovered stretches with absent
 * curves and warning about overlaps, then build the line from it. Each present curve's marks are
 * cut into elements typed as outer transition, circular or inner transition, overlapping elements
 * meet at their middle, and the stretches between curves are filled from the straight-track norms.
 * The plan build fills four lists in step (zero line, rich line, gauge and wear norms, thread
 * side); the level build fills one list and closes every remaining gap with a straight element.
 * Each list is sorted by coordinate on return, and each problem found comes back as a warning
 * text.
 */
#include <algorithm>
#include <locale>
#include <sstream>

#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/aprinfolists.h"

namespace {

// A number as a wide stream writes it by default (six significant digits).
std::wstring Number(double value)
{
    // The classic locale keeps the decimal point a period whatever the global locale is, so
    // warning texts read the same everywhere; for example 1234567.5 comes out as 1.23457e+06.
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

// Stands in for a circular part that a curve lacks: no curvature to speak of,
// the gauge and wear of a default part.
const VAprinfoPlanRadius& MissingPart()
{
    // Built once on first use as a function-local static, so every caller shares one object and
    // references to it stay valid for the life of the program.
    static const VAprinfoPlanRadius part = [] {
        VAprinfoPlanRadius p;
        p.radius = 50000.0;
        return p;
    }();
    return part;
}

// Index i counts circular parts from 0; any index at or past the stored parts falls back to the
// shared missing part instead of reading out of range.
const VAprinfoPlanRadius& PartOrMissing(const VAprinfoPlanCurve& curve, size_t i)
{
    return i < curve.radius.size() ? curve.radius[i] : MissingPart();
}

// Fills the gaps of a curve list over [a, b] with absent curves and reports
// overlapping neighbours; the list ends sorted.
template <class Curve>
std::vector<std::wstring> CompleteCurves(VAprinfoParameter<Curve>& list, double a, double b,
                                         const std::wstring& overlapWarning)
{
    std::vector<std::wstring> warnings;
    auto addFiller = [&](double base, double end) {
        Curve filler;
        // Fillers are marked absent with id -1, so both line builders, which skip curves that are
        // not there, pass over them.
        filler.isThere = false;
        filler.id = -1;
        filler.base = base;
        filler.end = end;
        list.Add(filler);
    };
    // An empty list becomes a single absent curve over the whole range, with nothing to compare
    // and so no warnings.
    if (list.Size() == 0) {
        addFiller(a, b);
        return warnings;
    }
    // Sorted first, so that neighbours are judged in coordinate order
    // whatever order the curves were loaded in.
    list.SortByCoord();
    // n counts the loaded curves only and is taken before any filler is added; the final sort puts
    // the fillers in place.
    const size_t n = list.Size();
    if (a < list.At(0).base)
        addFiller(a, list.At(0).base);
    // Example: curves [10, 20] and [30, 40] over a = 0, b = 50 gain fillers [0, 10], [20, 30] and
    // [40, 50]; curves [10, 25] and [20, 40] instead give the warning with 20 - 25 and no filler.
    // Curves that touch, one ending where the next begins, get a zero-length filler.
    for (size_t i = 1; i < n; ++i) {
        const double previousEnd = list.At(i - 1).end;
        const double base = list.At(i).base;
        if (previousEnd > base)
            warnings.push_back(overlapWarning + Number(base) + L" - " + Number(previousEnd));
        else
            addFiller(previousEnd, base);
    }
    if (b > list.At(n - 1).end)
        addFiller(list.At(n - 1).end, b);
    list.SortByCoord();
    return warnings;
}

// The text of an absolute coordinate in railway form.
std::wstring RailwayText(const VAprinfo& aprinfo, double x)
{
    // The absolute value is converted with the aprinfo's GetRealCoord before formatting, so
    // warnings name the place in railway coordinates.
    return FormatWayCoord(aprinfo.GetRealCoord(x));
}

// Overlapping neighbours of a sorted line are reported and meet at the middle.
void RepairOverlaps(VAprinfoParameter<VAprinfoZLRecord>& line, const VAprinfo& aprinfo, const std::wstring& warning,
                    std::vector<std::wstring>& warnings)
{
    // Requires a list sorted by base, and compares direct neighbours only, in one pass left to
    // right. Example: a previous element ending at 120 and a current one starting at 100 are both
    // moved to 110; the warning uses the values from before the move.
    for (size_t i = 1; i < line.Size(); ++i) {
        VAprinfoZLRecord& previous = line.At(i - 1);
        VAprinfoZLRecord& current = line.At(i);
        if (previous.end > current.base) {
            warnings.push_back(warning + RailwayText(aprinfo, current.base) + L" - " +
                               RailwayText(aprinfo, previous.end) + L"\n");
            const double middle = (current.base + previous.end) / 2;
            current.base = middle;
            previous.end = middle;
        }
    }
}

// Straight stretches around the first n (curve) records of a sorted line:
// before the first, between the exit transition of one curve and the entry
// transition of the next, and after the last.
std::vector<VCoordRange> StraightStretches(const VAprinfoParameter<VAprinfoZLRecord>& line, size_t n, double a,
                                           double b)
{
    // Only the first n records are looked at, so straight records appended after the curve
    // elements cannot shape the stretches.
    std::vector<VCoordRange> stretches;
    if (n == 0)
        return stretches;
    if (a < line.At(0).base)
        stretches.emplace_back(a, line.At(0).base);
    // Two neighbouring records of type 2, the first and last elements of a curve per ElementType,
    // mark the end of one curve and the start of the next; the gap between them is straight.
    for (size_t i = 1; i < n; ++i)
        if (line.At(i - 1).zlType == 2 && line.At(i).zlType == 2)
            stretches.emplace_back(line.At(i - 1).end, line.At(i).base);
    if (b > line.At(n - 1).end)
        stretches.emplace_back(line.At(n - 1).end, b);
    return stretches;
}

bool AllRecords(const VAprinfoIndexRecord&)
{
    return true;
}

// Element k (between marks k - 1 and k) of a curve cut to [a, b]; false when
// it lies outside.
bool CutElement(const std::vector<VAprinfoCrvLabel>& marks, size_t k, double a, double b, double valueBase,
                double valueEnd, VAprinfoZLRecord& record)
{
    const double x0 = marks[k - 1].coord;
    const double x1 = marks[k].coord;
    // The element is kept when it touches [a, b] at all, ends included, so an element ending
    // exactly at a becomes a zero-length record at a.
    if (!(x0 <= b && x1 >= a))
        return false;
    const line_t line(point_t(x0, valueBase), point_t(x1, valueEnd));
    record.base = x0;
    record.end = x1;
    record.value_base = valueBase;
    record.value_end = valueEnd;
    // The ends are clipped to the range, and the value at a cut end is read off the line through
    // the two mark points, keeping the element's slope. Example: marks at 100 and 200 cut to a =
    // 150 give base 150 and end 200.
    if (a > x0) {
        record.base = a;
        record.value_base = line.GetY(a);
    }
    if (b < x1) {
        record.end = b;
        record.value_end = line.GetY(b);
    }
    return true;
}

// Zero-line type of element k of a curve with the given number of marks.
int32_t ElementType(size_t k, size_t marks)
{
    // For m marks the elements are k = 1 to m - 1; the first and last are type 2 and the inner
    // ones alternate 3 for even k and 4 for odd k. Example m = 6: types 2, 3, 4, 3, 2.
    if (k == 1 || k == marks - 1)
        return 2;
    return k % 2 == 1 ? 4 : 3;
}

}  // namespace

std::vector<std::wstring> VAprinfoCurveSet::CompleteLevelCurves(double a, double b)
{
    return CompleteCurves(curveLevelList, a, b, L"Перекрывающиеся кривые на уровне на участке ");
}

std::vector<std::wstring> VAprinfoCurveSet::CompletePlanCurves(double a, double b)
{
    // The check runs over every record of the list as it stands after completion, fillers
    // included.
    std::vector<std::wstring> warnings =
        CompleteCurves(curvePlanList, a, b, L"Перекрывающиеся кривые на плане на участке ");
    // A curve without the circular parts its marks call for would leave its
    // radius undefined; the missing parts count as absent (radius 50000).
    for (const auto& curve : curvePlanList.records)
        if (curve.radius.size() < GetRequiredCircularParts(curve))
            warnings.push_back(L"Недостаточно круговых участков у кривой на плане на участке " + Number(curve.base) +
                               L" - " + Number(curve.end));
    return warnings;
}

std::vector<std::wstring> VAprinfoCurveSet::BuildLevelLine(double a, double b, const VAprinfo& aprinfo)
{
    std::vector<std::wstring> warnings;
    // The level line is rebuilt from scratch on each call; earlier records are discarded.
    zlLevelList.records.clear();

    for (const auto& curve : curveLevelList.records) {
        const auto& marks = curve.labels;
        // A curve needs at least two marks to make one element; absent curves and fillers are
        // skipped.
        if (!curve.isThere || marks.size() < 2)
            continue;
        const size_t m = marks.size();
        for (size_t k = 1; k < m; ++k) {
            // The outer ends of the first and last elements take the straight-track level norm at
            // their mark instead of the stored mark value, so the curve's level starts and ends on
            // the straight norm.
            const double valueBase = k == 1 ? aprinfo.GetNormLevelStraight(marks[0].coord) : marks[k - 1].value;
            const double valueEnd = k == m - 1 ? aprinfo.GetNormLevelStraight(marks[m - 1].coord) : marks[k].value;
            VAprinfoZLRecord record;
            if (!CutElement(marks, k, a, b, valueBase, valueEnd, record))
                continue;
            record.zlType = ElementType(k, m);
            zlLevelList.Add(record);
        }
    }
    // Sorted before the overlap pass, which compares neighbours only.
    zlLevelList.SortByCoord();
    RepairOverlaps(zlLevelList, aprinfo, L"Перекрывающиеся элементы паспортной линии на уровне в районе ", warnings);

    // The count is taken before straight records are added, so StraightStretches sees the curve
    // elements only.
    const size_t n = zlLevelList.Size();
    if (n > 0) {
        for (const VCoordRange& stretch : StraightStretches(zlLevelList, n, a, b)) {
            // Each straight stretch takes the level norms that fall in it; with none, a bare
            // straight record of type 1 with default values covers it.
            const auto norms = aprinfo.nlevelStraightList.Select(stretch.begin, stretch.end, AllRecords, true);
            if (norms.empty()) {
                VAprinfoZLRecord straight;
                straight.base = stretch.begin;
                straight.end = stretch.end;
                straight.zlType = 1;
                zlLevelList.Add(straight);
            } else {
                zlLevelList.AddRange(StepsToZLRecords(norms, 1));
            }
        }
    } else {
        // With no curve element in range, the whole range is undetermined (type 0), or is covered
        // by the norms found there, typed 0.
        const auto norms = aprinfo.nlevelStraightList.Select(a, b, AllRecords, true);
        if (norms.empty()) {
            VAprinfoZLRecord undetermined;
            undetermined.base = a;
            undetermined.end = b;
            undetermined.zlType = 0;
            zlLevelList.Add(undetermined);
        } else {
            zlLevelList.AddRange(StepsToZLRecords(norms, 0));
        }
    }

    zlLevelList.SortByCoord();
    std::vector<VAprinfoZLRecord> gaps;
    // Any gap left between sorted neighbours is bridged by a straight record running from the
    // previous end value to the next base value, so the line has no holes. The gaps are gathered
    // aside and added after the loop, so the loop walks an unchanged sorted list.
    for (size_t i = 1; i < zlLevelList.Size(); ++i) {
        const VAprinfoZLRecord& previous = zlLevelList.At(i - 1);
        const VAprinfoZLRecord& current = zlLevelList.At(i);
        if (previous.end < current.base) {
            VAprinfoZLRecord straight;
            straight.base = previous.end;
            straight.end = current.base;
            straight.zlType = 1;
            straight.value_base = previous.value_end;
            straight.value_end = current.value_base;
            gaps.push_back(straight);
        }
    }
    if (!gaps.empty()) {
        zlLevelList.AddRange(gaps);
        zlLevelList.SortByCoord();
    }
    return warnings;
}

std::vector<std::wstring> VAprinfoCurveSet::BuildPlanLine(double a, double b, const VAprinfo& aprinfo)
{
    std::vector<std::wstring> warnings;
    // All four lists are rebuilt together; each curve element adds one record to the zero, rich
    // and width lists, and each curve one thread record.
    zlPlanList.records.clear();
    zlRichList.records.clear();
    widthList.records.clear();
    threadList.records.clear();

    for (const auto& curve : curvePlanList.records) {
        const auto& marks = curve.labels;
        // A curve needs marks and at least one circular part; absent curves and fillers are
        // skipped.
        if (!curve.isThere || marks.empty() || curve.radius.empty())
            continue;
        const size_t m = marks.size();
        for (size_t k = 1; k < m; ++k) {
            VAprinfoZLRecord zl;
            if (!CutElement(marks, k, a, b, marks[k - 1].value, marks[k].value, zl))
                continue;
            zl.zlType = ElementType(k, m);

            VAprinfoWidthRecord width;
            width.base = zl.base;
            width.end = zl.end;
            width.zlType = zl.zlType;
            width.Radius = 0.0f;
            // The entry transition runs from the straight-track gauge norm at its start to the
            // first part's gauge, with that part's wear throughout.
            if (k == 1) {
                const VAprinfoPlanRadius& first = PartOrMissing(curve, 0);
                width.width_begin = static_cast<float>(aprinfo.GetNormWidthStraight(width.base));
                width.width_end = static_cast<float>(first.width);
                width.wear_begin = width.wear_end = static_cast<float>(first.wear);
            } else if (k == m - 1) {
                // The exit transition uses the last stored part only when the curve has all the
                // circular parts its marks call for; otherwise the missing part stands in, since
                // back() would then be some earlier part.
                const VAprinfoPlanRadius& last = curve.radius.size() < GetRequiredCircularParts(curve)
                                                     ? MissingPart()
                                                     : curve.radius.back();
                width.width_begin = static_cast<float>(last.width);
                width.width_end = static_cast<float>(aprinfo.GetNormWidthStraight(width.end));
                width.wear_begin = width.wear_end = static_cast<float>(last.wear);
            } else if (k % 2 == 1) {
                const VAprinfoPlanRadius& before = PartOrMissing(curve, (k - 1) / 2 - 1);
                const VAprinfoPlanRadius& after = PartOrMissing(curve, (k - 1) / 2);
                width.width_begin = static_cast<float>(before.width);
                width.width_end = static_cast<float>(after.width);
                const VAprinfoPlanRadius& sharper = after.radius < before.radius ? after : before;
                width.wear_begin = width.wear_end = static_cast<float>(sharper.wear);
            } else {
                // Circular element k uses part k / 2 - 1 (k = 2: part 0, k = 4: part 1); its
                // radius carries the curve's orientation as its sign, which the norms table reads
                // as left when negative.
                const VAprinfoPlanRadius& part = PartOrMissing(curve, k / 2 - 1);
                width.Radius = static_cast<float>(curve.orientation * part.radius);
                width.width_begin = width.width_end = static_cast<float>(part.width);
                width.wear_begin = width.wear_end = static_cast<float>(part.wear);
            }

            zlPlanList.Add(zl);
            VAprinfoZLRecord rich = zl;
            // The rich line holds the same elements as the zero line, with both end values passed
            // through SymmetricToAsymmetricVersine.
            rich.value_base = SymmetricToAsymmetricVersine(zl.value_base);
            rich.value_end = SymmetricToAsymmetricVersine(zl.value_end);
            zlRichList.Add(rich);
            widthList.Add(width);
        }
        VAprinfoIndexRecord thread;
        thread.base = curve.base;
        thread.end = curve.end;
        // One thread record spans the whole curve, with the orientation's sign reversed.
        thread.value = -curve.orientation;
        threadList.Add(thread);
    }
    zlPlanList.SortByCoord();
    zlRichList.SortByCoord();
    widthList.SortByCoord();
    threadList.SortByCoord();
    // The overlap pass works on zlPlanList alone; the rich, width and thread lists keep the ends
    // they were given.
    RepairOverlaps(zlPlanList, aprinfo, L"Перекрывающиеся элементы паспортной линии на плане в районе ", warnings);

    // Straight track: zero lines 0, gauge and thread from the straight-track norms.
    auto addStraight = [&](double begin, double end, int32_t zlType) {
        VAprinfoZLRecord zl;
        zl.base = begin;
        zl.end = end;
        zl.zlType = zlType;
        zlPlanList.Add(zl);
        zlRichList.Add(zl);

        // Without a stored gauge norm the stretch gets a single record with 1520 at both ends;
        // otherwise the norm steps are converted with the stretch's type.
        const auto widths = aprinfo.nwidthStraightList.Select(begin, end, AllRecords, true);
        if (widths.empty()) {
            VAprinfoWidthRecord width;
            width.base = begin;
            width.end = end;
            width.zlType = zlType;
            width.width_begin = width.width_end = 1520.0f;
            widthList.Add(width);
        } else {
            widthList.AddRange(StepsToWidthRecords(widths, zlType));
        }

        const auto threads = aprinfo.threadStraightList.Select(begin, end, AllRecords, true);
        // Without a stored thread record the stretch gets value 1; stored records of zero length
        // are dropped.
        if (threads.empty()) {
            VAprinfoIndexRecord thread;
            thread.base = begin;
            thread.end = end;
            thread.value = 1;
            threadList.Add(thread);
        } else {
            for (const auto& thread : threads)
                if (thread.end - thread.base != 0)
                    threadList.Add(thread);
        }
    };

    // The count is taken before straight stretches are added, so stretches are found between curve
    // elements only.
    const size_t n = zlPlanList.Size();
    if (n > 0) {
        for (const VCoordRange& stretch : StraightStretches(zlPlanList, n, a, b))
            addStraight(stretch.begin, stretch.end, 1);
    } else {
        // With no curve element in range, the whole range is typed 0 and the width and thread
        // lists are flagged default, which the report hides unless showDefaults is set.
        addStraight(a, b, 0);
        widthList.isDefault = true;
        threadList.isDefault = true;
    }
    zlPlanList.SortByCoord();
    zlRichList.SortByCoord();
    widthList.SortByCoord();
    threadList.SortByCoord();
    return warnings;
}

std::vector<std::wstring> VAprinfoCurveSet::CheckPlan(double a, double b, const VAprinfo& aprinfo)
{
    // Completion must come first: it sorts the curve list and inserts the absent fillers that the
    // build then skips, and its warnings come before the build's.
    std::vector<std::wstring> warnings = CompletePlanCurves(a, b);
    for (auto& warning : BuildPlanLine(a, b, aprinfo))
        warnings.push_back(std::move(warning));
    return warnings;
}

std::vector<std::wstring> VAprinfoCurveSet::CheckLevel(double a, double b, const VAprinfo& aprinfo)
{
    std::vector<std::wstring> warnings = CompleteLevelCurves(a, b);
    for (auto& warning : BuildLevelLine(a, b, aprinfo))
        warnings.push_back(std::move(warning));
    return warnings;
}
