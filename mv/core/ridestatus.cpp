#include "mv/core/ridestatus.h"

#include "baselib/speeds.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/ridecontrol/ridestate.h"

namespace {

// A replay's mean speed is shown once the ride is long enough to give one.
constexpr int64_t kSpeedMinSeconds = 10;
constexpr double kSpeedMinMetres = 500.0;
constexpr double kKilometreFromMetres = 10000.0;

std::wstring Fixed(double value, int decimals)
{
    std::wstringstream text = CreateFixedStream(decimals);
    text << value;
    return text.str();
}

std::wstring PositionText(int kmDirection, int moveDirection)
{
    if (kmDirection == 0 && moveDirection == 0)
        return L"Положение: " + GetKmDirectionName(0);
    return L"Положение: " + GetKmDirectionName(kmDirection) + L" / " + GetMoveDirectionName(moveDirection);
}

std::wstring SourceText(const VRideStatusInput& in)
{
    if (in.dataSource != kDataSourceNetwork)
        return in.inmFileName + L" [" + Fixed(in.progress, 1) + L"%]";
    const bool original = in.linkKind == 1;
    if (in.developer)
        return std::wstring(L"Сеть / ") + (original ? L"оригинал" : L"дубликат") + L" [Q=" +
               std::to_wstring(in.framesHeld) + L"]";
    return std::wstring(L"Сеть ") + (original ? L"[оригинал]" : L"[дубликат]");
}

std::wstring DistanceText(const VRideStatusInput& in)
{
    const double d = in.distance;
    std::wstring text = d < kKilometreFromMetres ? L"Пройдено: " + Fixed(d, 0) + L" м"
                                                 : L"Пройдено: " + Fixed(d / 1000.0, 1) + L" км";
    const int64_t t = in.rideSeconds;
    if (t > 0) {
        text += L" / " + FormatDuration(t);
        if (in.developer && t > kSpeedMinSeconds && d > kSpeedMinMetres)
            text += L" [" + Fixed(d * 3.6 / static_cast<double>(t), 0) + L" км/ч]";
    }
    return text;
}

}  // namespace

std::array<std::wstring, 6> MakeRideStatusTexts(const VRideStatusInput& input)
{
    std::array<std::wstring, 6> fields;
    fields[0] = GetRideStateText(input.rideState);
    fields[1] = PositionText(input.kmDirection, input.moveDirection);
    fields[2] = SourceText(input);
    fields[3] = DistanceText(input);
    if (input.rideDate)
        fields[4] = L"Дата поездки: " + FormatTimeRuW(*input.rideDate, 2);
    if (input.rideId)
        fields[5] = input.rideId->GetGuidText();
    return fields;
}
