/*
 * Keeps the ride's switches and insulated joints, corrected as the ride goes, and answers range
 * questions about them. Switches in ride_ must be ordered so that the partition_point predicates
 * split them into a prefix. Most queries jump past that prefix with FirstCandidate and then scan
 * to the end of the list. Methods that need the switch side correction read CurrentSettings()
 * before taking mutex_, and every access to ride_ happens under that mutex. WriteSwitchCorrections
 * copies what it needs under the lock and formats the CSV afterwards.
 */
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/messages.h"
#include "baselib/singleton.h"
#include "baselib/strlib.h"
#include "baselib/textformat.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/situation_internal.h"

namespace {

// A closed interval of zero length, so a point query behaves like an interval query at x.
VInterval Point(double x)
{
    return VInterval(x, x, true, true);
}

// Keeps the closedness of both original ends.
VInterval Widened(const VInterval& interval, double by)
{
    return VInterval(interval.begin - by, interval.end + by, interval.beginClosed, interval.endClosed);
}

bool ContainsBoth(const VInterval& range, const VInterval& interval)
{
    return range.Contains(interval.begin) && range.Contains(interval.end);
}

// foundUncorrected is true when the switch has no recorded corrections.
VSwitchFound Found(const VCorrectedSwitch& s)
{
    VSwitchFound found;
    found.found = true;
    found.foundUncorrected = s.corrections.empty();
    return found;
}

}  // namespace

size_t VSituation::FirstCandidate(const std::vector<VCorrectedSwitch>& switches, double begin, int sideCorrection)
{
    // Skips switches whose range ends more than 60 before begin: with begin 1000, ranges ending
    // before 940 are skipped. The margin only moves the start earlier, and callers still test each
    // remaining switch.
    const auto first = std::partition_point(switches.begin(), switches.end(), [&](const VCorrectedSwitch& s) {
        return s.GetRange(sideCorrection).end < begin - 60.0;
    });
    return static_cast<size_t>(first - switches.begin());
}

// ------------------------------------------------------------------ corrections

void VSituation::AddSwitchCorrection(const VSwitchCorrectionEvent& e)
{
    // The limit is read before mutex_ is taken.
    const double limit = CurrentSettings().maxSwitchCorrectionDistance;
    std::lock_guard<std::mutex> lock(mutex_);
    auto& switches = ride_->switches;
    // Starts at the first switch whose passport coordinate for e.part is not more than 100 below
    // the event, then scans every later switch for the nearest one. The limit is applied only
    // after the nearest switch is chosen.
    const auto first = std::partition_point(switches.begin(), switches.end(), [&](const VCorrectedSwitch& s) {
        return s.GetPassportCoord(e.part) < e.coord - 100.0;
    });
    VCorrectedSwitch* best = nullptr;
    double bestDistance = 0.0;
    for (auto it = first; it != switches.end(); ++it) {
        const double d = std::fabs(it->GetPassportCoord(e.part) - e.coord);
        if (!best || d < bestDistance) {
            best = &*it;
            bestDistance = d;
        }
    }
    // With a limit of 10, a switch 9.5 away receives the event and one 10 away does not. A debug
    // line is logged either way.
    if (best && bestDistance < limit) {
        best->corrections.push_back(e);
        VLogStream(VLOG_DEBUG) << FormatText(L"%1% - Положение стрелки %2%",
                                             {FormatText(L"%.2f", {e.coord}), best->num});
    } else {
        VLogStream(VLOG_DEBUG) << FormatText(L"%1% - Положение стрелки (не найдена в БПД) x",
                                             {FormatText(L"%.2f", {e.coord})});
    }
}

void VSituation::CorrectJoint(double x, int side)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto& joints = ride_->insJoints;
    // Only joints from 100 below x onward are searched; if there are none, nothing changes.
    const auto first = std::partition_point(joints.begin(), joints.end(),
                                            [x](const VAprinfoBasicLabel& j) { return j.coord < x - 100.0; });
    if (first == joints.end())
        return;
    auto nearest = first;
    for (auto it = first; it != joints.end(); ++it)
        if (std::fabs(it->coord - x) < std::fabs(nearest->coord - x))
            nearest = it;
    const double d = std::fabs(nearest->coord - x);
    // A joint moves only when it lies from 1 to 6 away from x, inclusive; a joint 0.5 or 7 away is
    // left alone.
    if (d < 1.0 || d > 6.0)
        return;
    // correctedJoints holds positions after correction and is checked against the joint's current
    // coordinate, so a joint already moved to a detected position is not moved again.
    if (ride_->correctedJoints.count(nearest->coord) != 0)
        return;
    const double old = nearest->coord;
    nearest->coord = x;
    // Records the shift as new minus old position with no decimals: a joint moved from 1003 to
    // 1000 reports -3.
    ride_->jointEvents.push_back({x, FormatText(L"Положение изостыка (%0.0f м)", {x - old})});
    ride_->correctedJoints.insert(x);
}

size_t VSituation::GetCorrectionCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ride_->jointEvents.size();
}

VJointCorrectionEvent VSituation::GetCorrectionEvent(size_t index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // at throws std::out_of_range for any index not below GetCorrectionCount().
    return ride_->jointEvents.at(index);
}

// ------------------------------------------------------------- switch queries

VSwitchFound VSituation::HasSwitchInRange(const VInterval& interval) const
{
    const int sideCorrection = CurrentSettings().switchSideCorrection;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& switches = ride_->switches;
    // Returns the first switch in list order whose range meets the interval.
    for (size_t i = FirstCandidate(switches, interval.begin, sideCorrection); i < switches.size(); ++i)
        if (switches[i].GetRange(sideCorrection).Intersects(interval))
            return Found(switches[i]);
    return VSwitchFound();
}

VSwitchFound VSituation::HasSwitchAt(double x) const
{
    return HasSwitchInRange(Point(x));
}

VSwitchFound VSituation::FindSwitchInRange(const VInterval& interval, int32_t side, bool intersect) const
{
    const int sideCorrection = CurrentSettings().switchSideCorrection;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& switches = ride_->switches;
    for (size_t i = FirstCandidate(switches, interval.begin, sideCorrection); i < switches.size(); ++i) {
        const VCorrectedSwitch& s = switches[i];
        const VInterval range = s.GetRange(sideCorrection);
        // With intersect, any overlap counts; otherwise both ends of the interval must lie inside
        // the switch range.
        const bool placed = intersect ? range.Intersects(interval) : ContainsBoth(range, interval);
        if (!placed)
            continue;
        const int32_t switchSide = s.GetSide(sideCorrection);
        // Switches with side 0 never match. Otherwise a switch matches when side times direction
        // differs from -side: for side 1, a switch with side 1 and direction 1 gives 1, not -1, so
        // it matches.
        if (switchSide != 0 && switchSide * s.GetDirection(sideCorrection) != -side)
            return Found(s);
    }
    return VSwitchFound();
}

VSwitchFound VSituation::FindSwitchBySide(const VInterval& interval, int32_t side, bool intersect) const
{
    const int sideCorrection = CurrentSettings().switchSideCorrection;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& switches = ride_->switches;
    for (size_t i = FirstCandidate(switches, interval.begin, sideCorrection); i < switches.size(); ++i) {
        const VCorrectedSwitch& s = switches[i];
        // Uses the extended range instead of GetRange and leaves the side test to MatchesSide.
        const VInterval range = s.GetExtendedRange(sideCorrection);
        const bool placed = intersect ? range.Intersects(interval) : ContainsBoth(range, interval);
        if (placed && s.MatchesSide(side, sideCorrection))
            return Found(s);
    }
    return VSwitchFound();
}

VSwitchFound VSituation::FindMark122Switch(const VInterval& interval) const
{
    const int sideCorrection = CurrentSettings().switchSideCorrection;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& switches = ride_->switches;
    for (size_t i = FirstCandidate(switches, interval.begin, sideCorrection); i < switches.size(); ++i) {
        const VCorrectedSwitch& s = switches[i];
        // Only switches with one of the two listed cross marks count; FindSwitchZone keeps just
        // the found flag.
        if (s.GetRange(sideCorrection).Intersects(interval) && (s.cross_mark == L"1/22" || s.cross_mark == L"1/22п"))
            return Found(s);
    }
    return VSwitchFound();
}

bool VSituation::FindSwitchZone(const VInterval& interval) const
{
    return FindMark122Switch(interval).found;
}

bool VSituation::HasSwitchPointInRange(const VInterval& interval, int side) const
{
    const int sideCorrection = CurrentSettings().switchSideCorrection;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& switches = ride_->switches;
    for (size_t i = FirstCandidate(switches, interval.begin, sideCorrection); i < switches.size(); ++i) {
        const VCorrectedSwitch& s = switches[i];
        // Here the product must equal -side, the reverse of the test in FindSwitchInRange. The
        // point tested is x shifted by the switch's total correction.
        if (s.GetDirection(sideCorrection) * s.GetSide(sideCorrection) == -side &&
            interval.Contains(s.x + s.GetCorrection()))
            return true;
    }
    return false;
}

bool VSituation::HasSwitchRearInRange(const VInterval& interval, int side) const
{
    const int sideCorrection = CurrentSettings().switchSideCorrection;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& switches = ride_->switches;
    for (size_t i = FirstCandidate(switches, interval.begin, sideCorrection); i < switches.size(); ++i) {
        const VCorrectedSwitch& s = switches[i];
        // side 0 accepts any switch; otherwise the same -side test as HasSwitchPointInRange
        // applies.
        if (interval.Contains(s.GetRearCoord()) &&
            (side == 0 || s.GetDirection(sideCorrection) * s.GetSide(sideCorrection) == -side))
            return true;
    }
    return false;
}

bool VSituation::HasSwitchFrontInRange(const VInterval& interval) const
{
    const int sideCorrection = CurrentSettings().switchSideCorrection;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& switches = ride_->switches;
    // The side correction only sets where the scan starts; the front coordinate does not use it.
    for (size_t i = FirstCandidate(switches, interval.begin, sideCorrection); i < switches.size(); ++i)
        if (interval.Contains(switches[i].GetFrontCoord()))
            return true;
    return false;
}

bool VSituation::HasSwitchFrontPartInRange(const VInterval& interval) const
{
    const int sideCorrection = CurrentSettings().switchSideCorrection;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& switches = ride_->switches;
    for (size_t i = FirstCandidate(switches, interval.begin, sideCorrection); i < switches.size(); ++i)
        if (switches[i].GetFrontRange().Intersects(interval))
            return true;
    return false;
}

std::vector<VCorrectedSwitch> VSituation::GetSwitchesInRange(const VInterval& interval) const
{
    const int sideCorrection = CurrentSettings().switchSideCorrection;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& switches = ride_->switches;
    std::vector<VCorrectedSwitch> result;
    size_t i = 0;
    // Skips from the list start with no margin and stops at the first switch that begins after
    // interval.end, so the result is a contiguous run copied out under the lock.
    while (i < switches.size() && switches[i].GetRange(sideCorrection).end < interval.begin)
        ++i;
    for (; i < switches.size() && !(switches[i].GetRange(sideCorrection).begin > interval.end); ++i)
        result.push_back(switches[i]);
    return result;
}

bool VSituation::IsOutsideFrogZone(double x) const
{
    return IsOutsideFrogZone(Point(x));
}

bool VSituation::IsOutsideFrogZone(const VInterval& interval) const
{
    const int sideCorrection = CurrentSettings().switchSideCorrection;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto& switches = ride_->switches;
    for (size_t i = FirstCandidate(switches, interval.begin, sideCorrection); i < switches.size(); ++i) {
        const VCorrectedSwitch& s = switches[i];
        // A double crossover whose range meets the interval puts the interval inside the frog
        // zone.
        if (s.IsDoubleCrossover() && s.GetRange(sideCorrection).Intersects(interval))
            return false;
        const double frog = s.x + s.GetCorrection();
        // Each switch also has a frog window of ±2.5 for P marks and ±7.5 otherwise, around x plus
        // its correction: a frog at 500 with 7.5 covers 492.5 to 507.5.
        const double w = s.IsPMark() ? 2.5 : 7.5;
        if (VInterval(frog - w, frog + w, true, true).Intersects(interval))
            return false;
    }
    return true;
}

bool VSituation::HasChamJointNear(const VInterval& interval) const
{
    const Data* const d = &Current();
    // chamJoints come from the current Data, not ride_, so no lock is taken. The interval is
    // widened by 10 on each side.
    const VInterval near = Widened(interval, 10.0);
    for (const auto& joint : d->chamJoints)
        if (VInterval(joint.base, joint.end, true, true).Intersects(near))
            return true;
    return false;
}

bool VSituation::HasInsulatedJointNear(const VInterval& interval) const
{
    // Widened by 6 on each side, the same 6 that bounds the shift CorrectJoint applies.
    const VInterval near = Widened(interval, 6.0);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& joint : ride_->insJoints)
        if (near.Contains(joint.coord))
            return true;
    return false;
}

std::vector<VAprinfoBasicLabel> VSituation::SelectInsulatedJoints(const VInterval& interval) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<VAprinfoBasicLabel> result;
    // No widening here; coordinates include any moves made by CorrectJoint.
    for (const auto& joint : ride_->insJoints)
        if (interval.Contains(joint.coord))
            result.push_back(joint);
    return result;
}

// ----------------------------------------------------------------- the CSV list

bool VSituation::WriteSwitchCorrections(const std::wstring& path) const
{
    std::shared_ptr<const Data> data;
    std::vector<VCorrectedSwitch> switches;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // data_ and the switch list are copied under the lock, so the formatting and file writing
        // below run without holding it.
        data = data_;
        switches = ride_->switches;
    }
    auto wayCoord = [&](double x) {
        const VWayCoord wc = data->aprinfo.GetRealCoord(x);
        return FormatText(L"%1%:%2%", {wc.km, static_cast<int64_t>(std::round(wc.m))});
    };
    std::ostringstream out;
    // The classic locale keeps a dot as the decimal point, so the comma-separated columns stay
    // unambiguous. Corrections are printed with two decimals.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(2);
    out << WStringToString(L"Номер, Тип, Координата по БПД (км:м), Координата (км:м), Коррекция (м)") << "\n";
    for (const VCorrectedSwitch& s : switches) {
        // Only switches with at least one correction are written.
        if (s.corrections.empty())
            continue;
        // The columns are number, cross mark, passport position o and o plus the correction, both
        // as km:m with whole metres, and then the correction itself.
        const double k = s.GetCorrection();
        out << WStringToString(s.num) << ", " << WStringToString(s.cross_mark) << ", "
            << WStringToString(wayCoord(s.o)) << ", " << WStringToString(wayCoord(s.o + k)) << ", " << k << "\n";
    }
    out << "\n";
    // A failed write is logged and reported by returning false.
    if (!WriteTextFile(path, out.str(), VTextFileMode::Replace)) {
        VLogStream(VLOG_ERROR) << MakeSaveFailedMessage(path);
        return false;
    }
    return true;
}
