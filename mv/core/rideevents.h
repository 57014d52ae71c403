#pragma once

// The decisions of the polling timer over what the ride thread published:
// where a deviation goes (the lists, the deviation dialogs, the control
// areas, the restriction export, the bell), the log line of a ride time
// moved by the frames, and which failures of a timer run are shown.
//
// Errors: none thrown.

#include <map>
#include <set>
#include <string>

#include "baselib/vtime.h"

// Where one deviation goes.
struct VDeviationRoute {
    // The deviation list: 0 main, 1 additional, 2 express, 3 express
    // additional; -1 none.
    int list = -1;
    // The dialog: 0 "Отступления", 1 "Экспресс-оценка"; -1 none. Its list:
    // 0 the first, 1 the second.
    int dialog = -1;
    int dialogList = -1;
    bool controlArea = false;
    // Handed to the restriction export.
    bool exportIncident = false;
    bool bell = false;
};

// By the deviation's group code and whether it restricts the speed, with
// the settings RestrictionBell and ExpressBell.
VDeviationRoute RouteDeviation(int group, bool restricting, bool restrictionBell, bool expressBell);

// "Обновлено время поездки: " + old + " --> " + new (day-first form 2).
std::wstring MakeRideTimeUpdateText(const VTime& old, const VTime& updated);

// Which failures of the timer's runs reach the operator: each text once per
// ride on the screen; in the log the first and then at most one a second of
// the same text.
class VTickFaultGate {
public:
    struct Decision {
        bool show = false;
        bool log = false;
    };
    // A failure with the text at the time now (seconds, any steady origin).
    Decision Take(const std::wstring& text, double now);
    // A new ride: every text may be shown once more.
    void NewRide();

private:
    std::set<std::wstring> shown_;
    std::map<std::wstring, double> logged_;
};
