/*
 * Builds the switch list with the frame-rail wear measured along each switch, and the list of
 * rails between joints. VRailSwitchList::Build copies the valid switches and moves each one toward
 * switch-point marks found by MarksSwitchPoint. It then collects the wear points over each
 * switch's shifted extent. VRailList::Build first derives a length scale from the gap and
 * rail-length sums. It then measures wear over each rail's point span and takes the rail's joints
 * from the gaps nearest its span ends, using NearestGap.
 */
#include "calclib/dataset/railswitches.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "baselib/debugoption.h"
#include "baselib/mathlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/joints/jointassess.h"
#include "vztlib/parameters.h"

namespace {

// The bits of a mark's stored flag word that say the switch point was marked:
// left and right by the operator, left and right by the rail-profile channel.
constexpr uint16_t kSwitchPointBits = (1u << 8) | (1u << 9) | (1u << 12) | (1u << 13);

bool MarksSwitchPoint(const VOpMark& mark)
{
    return (mark.flags.ToFileWord() & kSwitchPointBits) != 0;
}

// The position in the gap list of the gap nearest to the index; the first
// of two equally near. The list lies in index order.
size_t NearestGap(const std::vector<VZazor>& gaps, uint64_t index)
{
    // A lower_bound over [begin, end) by gap index; passing an earlier end lets the same helper
    // search only the part below the gap above.
    const auto firstAt = [&](auto end, uint64_t i) {
        return std::lower_bound(gaps.begin(), end, i, [](const VZazor& z, uint64_t v) { return z.index < v; });
    };
    const auto above = firstAt(gaps.end(), index);
    // No gap lies below the index, so the first gap is the nearest; an empty list also gives 0,
    // which is why callers check for gaps first.
    if (above == gaps.begin())
        return 0;
    // The nearest gap below, the first of its index: it comes before the
    // gap above, so it wins a tie.
    const auto below = firstAt(above, std::prev(above)->index);
    // For gaps at 10, 20, 20 and 30 and index 25: above is the gap at 30, below is the first gap
    // at 20 (position 1), and 5 <= 5 picks position 1. Past the last gap, the gap below is always
    // taken.
    if (above == gaps.end() || index - below->index <= above->index - index)
        return static_cast<size_t>(below - gaps.begin());
    return static_cast<size_t>(above - gaps.begin());
}

}  // namespace

bool VRailSwitchList::Build(const VAprinfo& aprinfo, const std::wstring& carNumber, const VOpMarkList& marks,
                            const VAbsCoordData& abs, const VParameter& wearLeft, const VParameter& wearRight,
                            double maxCorrection)
{
    // Built anew on every request.
    switches_ = aprinfo.GetValidSwitches();
    items_.clear();
    directionCode_ = aprinfo.dirCode;
    wayName_ = aprinfo.wayName;
    wayText_ = aprinfo.GetWayText();
    carNumber_ = carNumber;
    for (const VAprinfoSwitchRecord& s : switches_) {
        VSwitchWear w;
        w.record = s;
        w.corrected = s.o;
        w.minimum = DBL_MAX;
        w.maximum = -DBL_MAX;
        items_.push_back(std::move(w));
    }

    const uint64_t n = abs.GetCount();
    if (marks.IsLoaded()) {
        for (const VOpMark& mark : marks.GetItems()) {
            // Without any switch there is nothing to move, and a mark past the coordinates has no
            // place.
            if (!MarksSwitchPoint(mark) || mark.index >= n || items_.empty())
                continue;
            const double x = abs.GetItem(mark.index);
            VSwitchWear* nearest = nullptr;
            // The distance is measured to the point as already moved by earlier marks; with a
            // strict <, the first of equally near switches keeps the mark.
            for (VSwitchWear& w : items_)
                if (!nearest || std::fabs(w.corrected - x) < std::fabs(nearest->corrected - x))
                    nearest = &w;
            // A mark at maxCorrection or farther leaves the switch where it is.
            if (std::fabs(nearest->corrected - x) < maxCorrection)
                nearest->corrected = x;
        }
    }

    for (VSwitchWear& w : items_) {
        const VParameter* wear = w.record.side == -1 ? &wearLeft : w.record.side == 1 ? &wearRight : nullptr;
        if (!wear || !wear->IsLoaded())
            continue;
        // A switch with a nonzero dir spans frontEnd to rearEnd, any other spans base to end.
        // Either span is moved by the shift the marks gave its point.
        const double p1 = w.record.dir != 0 ? w.record.frontEnd : w.record.base;
        const double p2 = w.record.dir != 0 ? w.record.rearEnd : w.record.end;
        const double shift = w.corrected - w.record.o;
        const uint64_t first = abs.FindIndex(shift + std::min(p1, p2), false);
        const uint64_t last = abs.FindIndex(shift + std::max(p1, p2), false);
        if (first >= n || last >= n)
            continue;
        // The last point is excluded. If there are no clean points, cleanCount stays 0 and minimum
        // and maximum keep DBL_MAX and -DBL_MAX.
        for (uint64_t i = first; i < last && i < wear->GetCount(); ++i) {
            const float value = wear->GetItem(i);
            const bool corrupt = wear->GetCorrupt(i);
            w.points.emplace_back(abs.GetItem(i), value, corrupt);
            if (!corrupt) {
                ++w.cleanCount;
                w.sum += value;
                w.minimum = std::min(w.minimum, static_cast<double>(value));
                w.maximum = std::max(w.maximum, static_cast<double>(value));
            }
        }
    }
    return true;
}

bool VRailList::Build(const VRailListInput& in)
{
    items_.clear();
    status_.clear();
    // Without rail lengths or coordinates, the list stays empty and the build still reports
    // success.
    if (!in.railLengths || !in.railLengths->IsLoaded() || in.railLengths->GetItems().empty() || !in.abs ||
        !in.abs->IsLoaded() || in.abs->GetCount() == 0)
        return true;
    const VAbsCoordData& abs = *in.abs;
    const uint64_t n = abs.GetCount();
    const double firstX = abs.GetItem(0);
    const double lastX = abs.GetItem(n - 1);
    const double d = in.direction;
    const auto inside = [&](double x) { return firstX <= x && x <= lastX; };
    // With a negative direction a rail starts at its record's point; otherwise the record marks
    // the rail's end, so the rail starts one length before it.
    const auto railStart = [&](double y, double t) { return d < 0 ? y : y - t; };

    const std::vector<VZazor> noGaps;
    const std::vector<VZazor>& gaps = in.gaps && in.gaps->IsLoaded() ? in.gaps->GetItems() : noGaps;
    double sg = 0;
    for (const VZazor& z : gaps)
        sg += z.value / 100.0;
    const std::vector<VZazor>& rails = in.railLengths->GetItems();
    double sr = 0;
    for (const VZazor& r : rails) {
        if (r.index >= n)
            continue;
        const double b = railStart(abs.GetItem(r.index), r.value);
        // Only rails lying wholly within the ride's coordinates count toward the length sum.
        if (inside(b) && inside(b + r.value))
            sr += r.value;
    }
    double scale = 1;
    // The scale is the distance covered between the first and last rail records over the summed
    // gaps and lengths; for example, 202 m covered over 200 m summed gives 1.01.
    if (in.scale && sg + sr > 0 && rails.front().index < n && rails.back().index < n)
        scale = std::fabs(abs.GetItem(rails.front().index) - abs.GetItem(rails.back().index)) / (sg + sr);

    const bool wear = in.wear && in.wear->IsLoaded();
    const bool temperature = in.temperature && in.temperature->IsLoaded();
    VJointRideData ride;
    if (in.dpp && in.dpp->IsLoaded())
        ride.counters = in.dpp->GetData();
    ride.coords = abs.GetData();
    ride.aprinfo = in.aprinfo;
    const std::span<const float> temperatures =
        temperature ? std::span<const float>(in.temperature->GetData()) : std::span<const float>();
    const double range = JOINT_DETECTION_RANGE::Instance().value;
    const auto joint = [&](const VZazor& gap) {
        return MakeJointSide(ride, gap.index, gap.value, gap.corrupt, temperature, temperatures, range,
                             JOINT_KIND_UNKNOWN, -1, 3);
    };

    for (const VZazor& r : rails) {
        if (r.index >= n)
            continue;
        const double t = r.value;
        const double y = abs.GetItem(r.index);
        uint64_t from = r.index, to = r.index;
        // The span reaches one scaled length back from the record's point for a positive
        // direction, and forward from it otherwise.
        if (d > 0)
            from = abs.FindIndex(y - t * scale, true);
        else
            to = abs.FindIndex(y + t * scale, true);
        const double b = railStart(y, t);
        double meanWear = 0, maxWear = 0;
        if (wear) {
            double sum = 0, top = -DBL_MAX;
            uint64_t clean = 0;
            // The span includes both ends. Corrupt points are skipped, and if no point is clean
            // the mean and the maximum stay 0.
            for (uint64_t i = from; i <= to && i < in.wear->GetCount(); ++i) {
                if (in.wear->GetCorrupt(i))
                    continue;
                sum += in.wear->GetItem(i);
                top = std::max(top, static_cast<double>(in.wear->GetItem(i)));
                ++clean;
            }
            if (clean > 0) {
                meanWear = Round(sum / static_cast<double>(clean));
                maxWear = Round(top);
            }
        }
        if (gaps.empty() || !inside(b) || !inside(b + t))
            continue;
        VRailRecord rail;
        // Each joint is taken from the gap whose index is nearest to that end of the span.
        rail.startJoint = joint(gaps[NearestGap(gaps, from)]);
        rail.endJoint = joint(gaps[NearestGap(gaps, to)]);
        rail.length = r;
        if (in.aprinfo) {
            rail.start = in.aprinfo->GetRealCoord(b);
            // The end coordinate uses the scaled length rounded to hundredths, while startCoord
            // keeps the unscaled start.
            rail.end = in.aprinfo->GetRealCoord(b + RoundTo(t * scale, 2));
        }
        rail.scale = scale;
        rail.startCoord = b;
        rail.meanWear = meanWear;
        rail.maxWear = maxWear;
        items_.push_back(rail);
    }
    return true;
}
