// Passport curves from the EKASUI curve points: the points become
// piecewise-linear zero lines of plan and level, each piece typed straight,
// transition, circular or varying, and the curves are cut from the typed
// pieces.

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "baselib/mathlib.h"
#include "calclib/aprload/aprload.h"
#include "calclib/aprload/curvesources.h"
#include "calclib/aprload/loadframe.h"

namespace {

// Piece type codes compared with the zlType of each zero-line record; any other value is passed
// over by the cutting loop.
constexpr int32_t kStraight = 1;
constexpr int32_t kTransition = 2;
constexpr int32_t kCircular = 3;
constexpr int32_t kVarying = 4;

// The gauge given to the section ends and to the zero crossing of a split piece.
constexpr float kStraightWidth = 1520.0f;

struct Point {
    double x;
    float a, b, c;  // plan: curvature or radius, gauge, wear; level: cant
};

// The points of one kind in increasing absolute coordinate. On a way whose
// kilometre numbers fall, the database's order by km and metre runs
// backwards: the coordinates are converted first, then sorted.
std::vector<Point> ReadPoints(VAprinfoLoadFrame& frame, bool plan)
{
    VIBParameters parameters;
    parameters.AddInteger(frame.WayId());
    // distinct drops repeated rows before the points are converted and sorted.
    frame.Run(plan ? std::wstring(L"select distinct km, m, riht, shab, izn from apr_crv_points ") +
                         L"where ptype = 0 and adm_way_id = ? order by km, m;"
                   : std::wstring(L"select distinct km, m, urov from apr_crv_points ") +
                         L"where ptype = 1 and adm_way_id = ? order by km, m;",
              parameters);
    std::vector<Point> points;
    frame.ReadRows([&](uint64_t row) {
        const VIBDataHandlerParameter& r = frame.Result();
        Point p{};
        p.x = frame.Apr().GetAbsCoord(ReadWayCoord(r, row, 0, 1), plan);
        if (plan) {
            p.a = static_cast<float>(r.GetField(row, 2).GetDouble());
            p.b = static_cast<float>(r.GetField(row, 3).GetDouble());
            p.c = static_cast<float>(r.GetField(row, 4).GetDouble());
        } else {
            p.a = static_cast<float>(r.GetField(row, 2).GetDouble());
        }
        points.push_back(p);
    });
    // stable_sort keeps points with equal coordinates in database order; BuildPlan and BuildLevel
    // then skip every repeat after the first.
    std::stable_sort(points.begin(), points.end(), [](const Point& l, const Point& r) { return l.x < r.x; });
    return points;
}

// Only base and value_base are set here. end and value_end are filled by the caller before the
// record is added, and the piece is classified again then.
VAprinfoZLRecord OpenLine(double base, double value, bool plan)
{
    VAprinfoZLRecord z;
    z.base = base;
    z.value_base = value;
    z.ClassifyType(plan);
    return z;
}

// Cuts the curves of a typed zero line. Element makes the element of a
// circular part from (mean value, mean gauge, mean wear); the peak element
// of a curve of two transitions from the piece's values.
template <class Curve, class MakeElement>
void CutCurves(const VAprinfo& apr, const std::vector<VAprinfoZLRecord>& pieces,
               const std::vector<VAprinfoWidthRecord>* widths, VAprinfoParameter<Curve>& list,
               MakeElement makeElement)
{
    // open tells whether a curve is being built. n, sumValue, sumWidth and sumWear accumulate the
    // current circular part, and n is 0 when no circular part is pending.
    bool open = false;
    Curve curve;
    int n = 0;
    double sumValue = 0.0, sumWidth = 0.0, sumWear = 0.0;
    auto mark = [&](double coord, double value) {
        VAprinfoCrvLabel label;
        label.coord = coord;
        label.value = static_cast<float>(value);
        curve.labels.push_back(label);
    };
    auto openCurve = [&](const VAprinfoZLRecord& z) {
        curve = Curve();
        curve.isThere = true;
        curve.base = z.base;
        if constexpr (std::is_same_v<Curve, VAprinfoPlanCurve>)
            curve.orientation = z.value_end < 0 ? -1 : (z.value_end > 0 ? 1 : 0);
        mark(z.base, z.value_base);
        open = true;
    };
    auto closeCircular = [&](double coord, double value) {
        // Example: circular pieces 200→200 then 200→210 give n 3 and sumValue 610, so the element
        // gets mean 203.33.
        curve.radius.push_back(makeElement(sumValue / n, sumWidth / n, sumWear / n));
        mark(coord, value);
        n = 0;
    };
    auto store = [&] {
        if constexpr (std::is_same_v<Curve, VAprinfoPlanCurve>)
            curve.angle = curve.GetAngle();
        // Only a curve that strictly overlaps the section is kept. open is cleared either way, so
        // the next transition starts a new curve.
        if (curve.base < apr.absCoordEnd && curve.end > apr.absCoordBase)
            list.Add(curve);
        open = false;
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        const VAprinfoZLRecord& z = pieces[i];
        VAprinfoWidthRecord w;
        // Widths are matched to pieces by index. When there is no width list or it is shorter, a
        // default-constructed width is used.
        if (widths && i < widths->size())
            w = (*widths)[i];
        switch (z.zlType) {
        case kTransition:
            // A transition with no curve open is the entry into a curve. The same type with a
            // curve open is its exit.
            if (!open) {
                openCurve(z);
                break;
            }
            if (n > 0)
                closeCircular(z.base, z.value_base);
            // A curve longer than 10 m with no circular part gets one peak element, marked 1 m
            // either side of the exit's start.
            if (z.end - curve.base > 10.0 && curve.radius.empty()) {
                curve.radius.push_back(makeElement(z.value_base, w.width_begin, w.wear_begin));
                mark(z.base - 1.0, z.value_base);
                mark(z.base + 1.0, z.value_base);
            }
            curve.end = z.end;
            mark(z.end, z.value_end);
            store();
            break;
        case kCircular:
            if (!open)
                openCurve(z);
            // The first circular piece counts both of its ends. Later pieces add only their end
            // value, since their start equals the previous end.
            if (n == 0) {
                n = 2;
                sumValue = z.value_base + z.value_end;
                sumWidth = static_cast<double>(w.width_begin) + w.width_end;
                sumWear = static_cast<double>(w.wear_begin) + w.wear_end;
                mark(z.base, z.value_base);
            } else {
                ++n;
                sumValue += z.value_end;
                sumWidth += w.width_end;
                sumWear += w.wear_end;
            }
            break;
        case kVarying:
            // A varying piece ends the pending circular part but keeps the curve open, so one
            // curve can hold several elements.
            if (n > 0)
                closeCircular(z.base, z.value_base);
            break;
        default:
            break;
        }
    }
    // A curve still open at the last piece is closed at the section end with a zero mark.
    if (open) {
        if (n > 0)
            closeCircular(apr.absCoordEnd, sumValue / n);
        curve.end = apr.absCoordEnd;
        mark(apr.absCoordEnd, 0.0);
        store();
    }
}

void BuildPlan(VAprinfo& apr, VAprinfoCurveSet& set, const std::vector<Point>& points)
{
    const double begin = apr.absCoordBase, end = apr.absCoordEnd;
    // p, a, w and t are running pieces of the four lists. Each accepted point closes them at its
    // coordinate and reopens them from it.
    VAprinfoZLRecord p = OpenLine(begin, 0.0, true);
    VAprinfoZLRecord a = OpenLine(begin, SymmetricToAsymmetricVersine(0.0), true);
    VAprinfoWidthRecord w;
    w.base = begin;
    w.Radius = 0.0f;
    w.width_begin = kStraightWidth;
    w.wear_begin = 0.0f;
    VAprinfoIndexRecord t;
    t.base = begin;
    t.value = 1;
    auto& plan = set.zlPlanList.records;
    auto& rich = set.zlRichList.records;
    auto& width = set.widthList.records;
    auto& thread = set.threadList.records;

    for (const Point& pt : points) {
        const float r = pt.a, g = pt.b, wear = pt.c;
        // Example: r 1000 gives 50000/1000 = 50, while r 2.5 is below 5 in magnitude and is taken
        // as 2.5 unchanged.
        const double v = static_cast<double>(std::fabs(r) < 5.0f ? r : 50000.0f / r);
        p.end = pt.x;
        p.value_end = v;
        p.ClassifyType(true);
        // A point is skipped when it does not lie after the running base or falls outside the
        // section. A skipped point adds nothing to any of the four lists.
        if (!(p.base < pt.x && p.base < end && begin < pt.x))
            continue;
        set.zlPlanList.Add(p);
        p.base = pt.x;
        p.value_base = v;

        a.end = pt.x;
        a.value_end = SymmetricToAsymmetricVersine(v);
        a.zlType = p.zlType;
        set.zlRichList.Add(a);
        a.base = pt.x;
        a.value_base = SymmetricToAsymmetricVersine(v);

        w.end = pt.x;
        w.width_end = g;
        w.wear_end = wear;
        w.zlType = p.zlType;
        set.widthList.Add(w);
        w.base = pt.x;
        w.Radius = r;
        w.width_begin = g;
        w.wear_begin = wear;

        t.end = pt.x;
        set.threadList.Add(t);
        t.base = pt.x;
        // The thread value applies to the piece that starts at this point.
        t.value = (p.zlType != kStraight && r > 0) ? -1 : 1;

        // A piece whose ends differ in sign passes through the straight line
        // at its middle: every list gets two transitions meeting there.
        if (plan.back().value_base * plan.back().value_end < 0) {
            const double h = (plan.back().base + plan.back().end) / 2.0;
            auto split = [h](auto& records) {
                records.push_back(records.back());
                records[records.size() - 2].end = h;
                records.back().base = h;
            };
            split(plan);
            split(rich);
            split(width);
            split(thread);
            const size_t last = plan.size() - 1;
            plan[last - 1].value_end = 0.0;
            plan[last].value_base = 0.0;
            plan[last - 1].zlType = plan[last].zlType = kTransition;
            rich[last - 1].value_end = SymmetricToAsymmetricVersine(0.0);
            rich[last].value_base = SymmetricToAsymmetricVersine(0.0);
            rich[last - 1].zlType = rich[last].zlType = kTransition;
            auto& first = width[width.size() - 2];
            auto& second = width.back();
            first.width_end = kStraightWidth;
            first.wear_end = 0.0f;
            first.zlType = kTransition;
            second.width_begin = kStraightWidth;
            second.wear_begin = 0.0f;
            second.Radius = r;
            second.zlType = kTransition;
            thread.back().value = t.value;
        }
    }

    // The last piece runs to the section end with value 0, and each list adds its closing record
    // only if it has length.
    p.end = end;
    p.value_end = 0.0;
    p.ClassifyType(true);
    if (p.end > p.base)
        set.zlPlanList.Add(p);
    a.end = end;
    a.value_end = SymmetricToAsymmetricVersine(0.0);
    a.zlType = p.zlType;
    w.end = end;
    w.width_end = kStraightWidth;
    w.wear_end = 0.0f;
    w.zlType = p.zlType;
    t.end = end;
    if (end > a.base)
        set.zlRichList.Add(a);
    if (end > w.base)
        set.widthList.Add(w);
    if (end > t.base)
        set.threadList.Add(t);

    // A varying piece next to a transition is a circular part.
    for (size_t i = 1; i + 1 < plan.size(); ++i) {
        if (plan[i].zlType == kVarying && (plan[i - 1].zlType == kTransition || plan[i + 1].zlType == kTransition)) {
            plan[i].zlType = kCircular;
            if (i < width.size())
                width[i].zlType = kCircular;
        }
    }

    CutCurves(apr, plan, &width, set.curvePlanList, [](double value, double gauge, double wear) {
        VAprinfoPlanRadius part;
        // Example: a mean value of 50 gives a radius of 1000.
        part.radius = std::fabs(50000.0 / value);
        part.width = gauge;
        part.wear = wear;
        return part;
    });
    // The plan curves are completed only after cutting, so completion works on the full list.
    set.CompletePlanCurves(begin, end);
}

void BuildLevel(VAprinfo& apr, VAprinfoCurveSet& set, const std::vector<Point>& points)
{
    const double begin = apr.absCoordBase, end = apr.absCoordEnd;
    VAprinfoZLRecord v = OpenLine(begin, 0.0, false);
    for (const Point& pt : points) {
        const double u = pt.a;
        v.end = pt.x;
        v.value_end = u;
        v.ClassifyType(false);
        if (!(v.base < pt.x && v.base < end && begin < pt.x))
            continue;
        set.zlLevelList.Add(v);
        v.base = pt.x;
        v.value_base = u;
    }
    v.end = end;
    v.value_end = 0.0;
    v.ClassifyType(false);
    if (v.end > v.base)
        set.zlLevelList.Add(v);

    // A short circular piece between varying ones is varying too.
    auto& level = set.zlLevelList.records;
    // The pass runs left to right, so before reads the neighbour's type after any change made one
    // step earlier. Example: a 3 m circular piece between two varying pieces becomes varying.
    for (size_t i = 1; i + 1 < level.size(); ++i) {
        const int32_t before = level[i - 1].zlType, after = level[i + 1].zlType;
        if (level[i].zlType == kCircular && level[i].end - level[i].base <= 5.0 &&
            ((before == kVarying && after == kVarying) || (before == kVarying && after == kTransition) ||
             (before == kTransition && after == kVarying)))
            level[i].zlType = kVarying;
    }

    CutCurves(apr, level, nullptr, set.curveLevelList, [](double value, double, double) {
        VAprinfoLevelRadius part;
        // The mean of the circular part becomes the element's cant; the gauge and wear arguments
        // are ignored.
        part.level = value;
        return part;
    });
    set.CompleteLevelCurves(begin, end);
    // Every level curve begins and ends with no cant.
    for (auto& curve : set.curveLevelList.records) {
        // Curves that are absent or have no marks are left unchanged.
        if (!curve.isThere || curve.labels.empty())
            continue;
        curve.labels.front().value = 0.0f;
        curve.labels.back().value = 0.0f;
    }
}

}  // namespace

VAprinfoCurveSet& LoadEkasuiCurves(VAprinfo& apr, VAprinfoCurveSet& set, VIBDatabase& db,
                                   VIBTransaction& transaction, int64_t wayId)
{
    // The set is reset so nothing from a previously loaded source remains in it.
    set = VAprinfoCurveSet();
    VAprinfoLoadFrame frame(apr, db, transaction, wayId, apr.dateRide);
    // Both kinds are read through the same frame, plan first. Each call's points are consumed
    // before the next statement runs.
    BuildPlan(apr, set, ReadPoints(frame, true));
    BuildLevel(apr, set, ReadPoints(frame, false));
    set.dataSource = L"кривые ЕКАСУИ";
    return set;
}
