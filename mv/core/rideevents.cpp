#include "mv/core/rideevents.h"

namespace {

constexpr double kRepeatLogSeconds = 1.0;

}  // namespace

VDeviationRoute RouteDeviation(int group, bool restricting, bool restrictionBell, bool expressBell)
{
    VDeviationRoute route;
    route.controlArea = group == 8;
    // The express assessment restricts nothing by itself, and a deviation
    // of no group belongs to no list.
    route.exportIncident = restricting && group != 0 && group != 5 && group != 6;
    switch (group) {
    case 1:
    case 3:
        route.list = 0;
        route.dialog = 0;
        route.dialogList = 0;
        route.bell = restrictionBell && restricting;
        break;
    case 2:
    case 4:
        route.list = 1;
        route.dialog = 0;
        route.dialogList = 1;
        route.bell = restrictionBell && restricting;
        break;
    case 5:
        route.list = 2;
        route.dialog = 1;
        route.dialogList = 0;
        route.bell = expressBell;
        break;
    case 6:
        route.list = 3;
        route.dialog = 1;
        route.dialogList = 1;
        break;
    default:
        break;
    }
    return route;
}

std::wstring MakeRideTimeUpdateText(const VTime& old, const VTime& updated)
{
    return L"Обновлено время поездки: " + FormatTimeRuW(old, 2) + L" --> " + FormatTimeRuW(updated, 2);
}

VTickFaultGate::Decision VTickFaultGate::Take(const std::wstring& text, double now)
{
    Decision decision;
    decision.show = shown_.insert(text).second;
    const auto last = logged_.find(text);
    if (last == logged_.end() || now - last->second >= kRepeatLogSeconds) {
        decision.log = true;
        logged_[text] = now;
    }
    return decision;
}

void VTickFaultGate::NewRide()
{
    shown_.clear();
    logged_.clear();
}
