/*
 * Holds the process-wide coordinate correction that VMvCoordBinder applies to each frame under
 * CoordCorrectionMutex. Init loads the a-priori marker lists. BindMarkers matches each measured
 * marker against them and adds its coordinate and offset to a window. Once the window is big
 * enough, it fits a median line and appends it to corrections_. Only the newest line is used,
 * blended with a step that fades with distance so a new line does not jump; GetMeanError and
 * GetWheelFactor summarise the slopes of all lines.
 */
#include "calclib/intake/coordcorrection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "baselib/log.h"
#include "baselib/statistics.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/importedparameter.h"
#include "calclib/options/detectoptions.h"

namespace {

// Formats with two decimals and widens the text byte by byte into a wide string.
std::wstring Fixed2(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", value);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// A resistant line needs three points or five and more: with 1, 2 or 4 one of
// its three groups would be empty.
bool CanFitLine(size_t count)
{
    return count >= 3 && count != 4;
}

}  // namespace

std::mutex& CoordCorrectionMutex()
{
    static std::mutex mutex;
    return mutex;
}

VCoordCorrection& VCoordCorrection::Instance()
{
    static VCoordCorrection instance{VCoordCorrection()};
    return instance;
}

VCoordCorrectionAccess ProcessCoordCorrection()
{
    return VCoordCorrectionAccess{&VCoordCorrection::Instance(), &CoordCorrectionMutex()};
}

// Saves the shared correction and installs an empty one, under the mutex the binder reads it with;
// the destructor puts the saved one back.
VScopedCoordCorrection::VScopedCoordCorrection()
{
    std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
    saved_ = VCoordCorrection::Instance();
    VCoordCorrection::Instance() = VCoordCorrection();
}

VScopedCoordCorrection::~VScopedCoordCorrection()
{
    std::lock_guard<std::mutex> lock(CoordCorrectionMutex());
    VCoordCorrection::Instance() = saved_;
}

// Clear runs before SetWayLength because it resets the way length to infinity; the passport list
// goes in first, so FindMatch, taking the first match in list order, prefers a passport marker.
void VCoordCorrection::Init(const VAprinfo& aprinfo, uint64_t minimum, uint64_t maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    Clear();
    SetWayLength(aprinfo.absCoordEnd - aprinfo.absCoordBase);
    apriori_.push_back(aprinfo.markers_passport);
    apriori_.push_back(aprinfo.markers);
    // A marker whose coordinate is not a number would, once used, equal
    // every other in the used set (ordered by coordinate) and bind nothing
    // after it: it is left out.
    for (VMarkerList& list : apriori_) {
        auto& markers = list.markers;
        for (const VMarker& m : markers)
            if (!IsUsableCoordinate(m.abscoord))
                VLogStream(VLOG_ERROR) << L"Маркер [" << m.GetText() << L"]: координата не число или вне диапазона, маркер пропущен";
        markers.erase(std::remove_if(markers.begin(), markers.end(),
                                     [](const VMarker& m) { return !IsUsableCoordinate(m.abscoord); }),
                      markers.end());
    }
}

// The lists are taken as they are, with no marker left out for its coordinate.
void VCoordCorrection::Init(std::deque<VMarkerList> lists, uint64_t minimum, uint64_t maximum, double wayLength)
{
    minimum_ = minimum;
    maximum_ = maximum;
    Clear();
    SetWayLength(wayLength);
    apriori_ = std::move(lists);
}

void VCoordCorrection::SetWayLength(double length)
{
    // No a-priori way (length 0) limits nothing.
    wayLength_ = std::isfinite(length) && length > 0.0 ? length : std::numeric_limits<double>::infinity();
}

void VCoordCorrection::Clear()
{
    wayLength_ = std::numeric_limits<double>::infinity();
    apriori_.clear();
    used_.clear();
    window_.clear();
    corrections_.clear();
    messages_.clear();
}

const VMarker* VCoordCorrection::FindMatch(const VMarker& measured) const
{
    for (const VMarkerList& list : apriori_)
        for (const VMarker& candidate : list.markers)
            if (candidate.Matches(measured))
                return &candidate;
    return nullptr;
}

void VCoordCorrection::BindMarkers(const VMarker& measured, const VDetectOptions& options)
{
    const double x0 = measured.abscoord;
    if (!IsUsableCoordinate(x0)) {
        VLogStream(VLOG_ERROR) << L"Маркер: [" << measured.GetText() << L"]. Координата не число или вне диапазона, маркер пропущен";
        return;
    }
    // The match is searched at the coordinate with the correction in force removed, but h below
    // comes from the raw coordinate, so the window pairs raw coordinate with raw offset.
    VMarker corrected = measured;
    if (HasBindings())
        corrected.abscoord = x0 - GetCorrection(x0);
    const double xc = corrected.abscoord;

    const VMarker* found = FindMatch(corrected);
    if (!found) {
        VLogStream(VLOG_DEBUG) << L"Маркер: [" << measured.GetText() << L"]. Не найдено соответствие в базе.";
        return;
    }
    const VMarker apriori = *found;
    if (used_.count(apriori)) {
        VLogStream(VLOG_DEBUG) << L"Привязка: [" << measured.GetText() << L"] к [" << apriori.GetText()
                               << L"]. Маркер уже использован";
        return;
    }

    // Example: measured 1000 m, correction in force 5 m, a-priori 990 m: the search uses 995, h is
    // 10 m and the message shows the 5 m left over. The negated test below also rejects a NaN
    // offset.
    const double h = x0 - apriori.abscoord;
    // A measured marker that far from its a-priori place comes from a
    // corrupt coordinate, not from a ride on this way: bound, it would move
    // every later frame off the way.
    if (!(std::fabs(h) <= wayLength_)) {
        VLogStream(VLOG_ERROR) << L"Привязка: [" << measured.GetText() << L"] к [" << apriori.GetText()
                               << L"]. Поправка " << Fixed2(h) << L" м больше длины пути " << Fixed2(wayLength_)
                               << L" м, привязка отклонена";
        return;
    }
    window_.emplace_back(x0, h);
    // With NO_ALL_MARKERS the window slides, keeping only the newest maximum_ points.
    if (options.GetOption(L"NO_ALL_MARKERS").IsYes() && window_.size() > maximum_)
        window_.pop_front();

    // With NO_CORRECTION_DELAY the first km or RFID marker sets a correction at once, before the
    // window reaches the minimum.
    if (!HasBindings() && options.GetOption(L"NO_CORRECTION_DELAY").IsYes() &&
        (measured.type == MARKER_KM || measured.type == MARKER_RFID)) {
        corrections_.emplace_back(0.0, 1.0, -h);
        step_ = 0.0;
        stepCoord_ = 0.0;
    } else if (window_.size() >= minimum_) {
        if (CanFitLine(window_.size())) {
            const line_t line = FitMedianLine(window_);
            if (HasBindings()) {
                // The step is the gap at x0 between the new line and the correction in force, so
                // right after the switch GetCorrection still gives the old value there.
                step_ = line.GetY(x0) - GetCorrection(x0);
                stepCoord_ = x0;
            } else {
                // The first line has nothing to join, so it applies without a step.
                step_ = 0.0;
            }
            corrections_.push_back(line);
        } else {
            // A minimum set below what a line needs: the correction in force
            // stays until the window can carry a line.
            VLogStream(VLOG_DEBUG) << L"Привязка: " << static_cast<uint64_t>(window_.size())
                                   << L" точек недостаточно для прямой, поправка не изменена";
        }
    }

    // Each a-priori marker binds only once; later matches to it stop at the check above.
    used_.insert(apriori);
    if (apriori.type == MARKER_KM || apriori.type == MARKER_GNSS)
        messages_.emplace_back(x0, L"Привязка " + MarkKindNames(apriori.type) + L": " +
                                       std::to_wstring(std::llround(xc - apriori.abscoord)) + L" м");
    VLogStream(VLOG_DEBUG) << L"Привязка: [" << measured.GetText() << L"] к [" << apriori.GetText()
                           << L"]. Поправка: " << Fixed2(h) << L" м [" << Fixed2(xc - apriori.abscoord) << L"]";
}

double VCoordCorrection::GetCorrection(double x) const
{
    if (corrections_.empty())
        return 0.0;
    // The step fades by a factor of e per kilometre from stepCoord_: a 10 m step leaves about 3.7
    // m at 1 km and 0.5 m at 3 km.
    return corrections_.back().GetY(x) - std::exp(-std::fabs(stepCoord_ - x) / 1000.0) * step_;
}

double VCoordCorrection::Correct(double x) const
{
    return corrections_.empty() ? x : x - GetCorrection(x);
}

void VCoordCorrection::FinishFit()
{
    if (!HasEnoughPointsForFit(window_))
        return;
    // The closing fit applies as fitted: its step is cleared.
    corrections_.push_back(FitMedianLine(window_));
    step_ = 0.0;
    stepCoord_ = 0.0;
}

double VCoordCorrection::GetMeanError() const
{
    if (corrections_.empty())
        return 0.0;
    double sum = 0.0;
    for (const line_t& line : corrections_)
        sum += line.GetSlope();
    // Mean slope in metres per kilometre: slopes 0.002 and 0.004 give 3.
    return sum / static_cast<double>(corrections_.size()) * 1000.0;
}

double VCoordCorrection::GetWheelFactor() const
{
    if (corrections_.empty())
        return 1.0;
    // A mean error of 3 m/km gives a factor of 0.997.
    return (1000.0 - GetMeanError()) / 1000.0;
}

std::pair<double, std::wstring> VCoordCorrection::GetMessage(size_t i) const
{
    if (i >= messages_.size())
        throw std::out_of_range("VCoordCorrection::GetMessage");
    return messages_[i];
}
