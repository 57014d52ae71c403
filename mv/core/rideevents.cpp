#include "mv/core/rideevents.h"

#include <iterator>

namespace {

constexpr double kRepeatLogSeconds = 1.0;

enum class VBell { None, Restriction, Express };

// The way of each group that goes to a list, by group code; every other
// group goes to no list and no dialog.
struct VGroupWay {
    int list;
    int dialog;
    int dialogList;
    VBell bell;
};

constexpr VGroupWay kGroupWays[] = {
    /* 0 */ {-1, -1, -1, VBell::None},
    /* 1 */ {0, 0, 0, VBell::Restriction},
    /* 2 */ {1, 0, 1, VBell::Restriction},
    /* 3 */ {0, 0, 0, VBell::Restriction},
    /* 4 */ {1, 0, 1, VBell::Restriction},
    /* 5 */ {2, 1, 0, VBell::Express},
    /* 6 */ {3, 1, 1, VBell::None},
};

}  // namespace

VDeviationRoute RouteDeviation(int group, bool restricting, bool restrictionBell, bool expressBell)
{
    VDeviationRoute route;
    route.controlArea = group == 8;
    // The express assessment restricts nothing by itself, and a deviation
    // of no group belongs to no list.
    route.exportIncident = restricting && group != 0 && group != 5 && group != 6;
    if (group < 0 || group >= static_cast<int>(std::size(kGroupWays)))
        return route;
    const VGroupWay& way = kGroupWays[group];
    route.list = way.list;
    route.dialog = way.dialog;
    route.dialogList = way.dialogList;
    switch (way.bell) {
    case VBell::Restriction:
        route.bell = restrictionBell && restricting;
        break;
    case VBell::Express:
        route.bell = expressBell;
        break;
    case VBell::None:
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
