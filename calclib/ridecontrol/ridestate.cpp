#include "calclib/ridecontrol/ridestate.h"

#include <cmath>
#include <ctime>
#include <limits>

std::wstring GetRideStateText(int state)
{
    static const wchar_t* const kTexts[] = {
        L"Ожидание точки старта",
        L"Расшифровка",
        L"Пауза",
        L"Ожидание смены направления",
        L"Смена направления",
        L"Перезапуск регистрации",
        L"Завершение расшифровки",
        L"Останов",
    };
    if (state < 0 || state >= static_cast<int>(std::size(kTexts)))
        return std::wstring();
    return kTexts[state];
}

VRideStopwatch::VRideStopwatch(std::function<time64_t()> clock) : clock_(std::move(clock)) {}

time64_t VRideStopwatch::Now() const
{
    return clock_ ? clock_() : static_cast<time64_t>(std::time(nullptr));
}

void VRideStopwatch::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    accumulated_ = 0;
    runningSince_ = 0;
}

void VRideStopwatch::Resume()
{
    const time64_t now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (runningSince_ == 0)
        runningSince_ = now;
}

void VRideStopwatch::Suspend()
{
    const time64_t now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (runningSince_ != 0)
        accumulated_ += now - runningSince_;
    runningSince_ = 0;
}

time64_t VRideStopwatch::GetSeconds() const
{
    const time64_t now = Now();
    std::lock_guard<std::mutex> lock(mutex_);
    return accumulated_ + (runningSince_ != 0 ? now - runningSince_ : 0);
}

int GnssKey(double x)
{
    // A coordinate beyond the keys' range (or NaN) has no key of its own;
    // it is clamped so that the look-up stays defined.
    if (!(x > static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(x < static_cast<double>(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(x));
}

bool AddGnssPoint(VGnssPointMap& local, double absCoord, double latitude, double longitude, double altitude)
{
    if (latitude != 0.0 && longitude != 0.0) {
        VGnssPoint& p = local[GnssKey(absCoord)];
        p.latitude = latitude;
        p.longitude = longitude;
        p.altitude = altitude;
        p.hasLatitude = p.hasLongitude = p.hasAltitude = true;
    }
    return local.size() >= 10;
}

VGnssPoint FindGnssPoint(const VGnssPointMap& points, double x)
{
    auto it = points.upper_bound(GnssKey(x));
    if (it == points.begin())
        return VGnssPoint();
    return std::prev(it)->second;
}
