#pragma once

// The ride statistics per picket and per kilometre: one record serves both.
// The quality index of a 100 m window and the speed it allows, and the five
// rail cant classes, are kept apart so that every reader judges alike.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/waycoord.h"
#include "vztlib/indexlist.h"

// One statistics record, a picket or a kilometre (a kilometre's picket 0).
// The window fields of a picket are means over its full 100 m windows, those
// of a kilometre over all of its pickets' windows.
struct VStatData {
    double begin = 0;            // absolute coordinate (m)
    double end = 0;              // absolute coordinate (m)
    VRideSection section;        // railway coordinates of begin and end
    int16_t km = 0;              // kilometre number
    int16_t pk = 0;              // picket number; 0 in a kilometre record
    uint64_t steps = 0;          // 20 m steps
    uint64_t windows = 0;        // steps whose 100 m window was full
    uint64_t sidewaySteps = 0;   // steps whose window touches a side track
    float widthMean = 0, widthSko = 0;              // gauge
    float levelMean = 0, levelSko = 0;              // cross level less its zero line
    float levelLocalMean = 0, levelLocalSko = 0;    // cross level less its local mean
    float pitLeftMean = 0, pitLeftSko = 0;
    float pitRightMean = 0, pitRightSko = 0;
    float richLeftMean = 0, richLeftSko = 0;
    float richRightMean = 0, richRightSko = 0;
    int32_t hasPpr = 0;                             // rail-profile fields are filled
    float pprPodLeftMean = 0, pprPodLeftSko = 0;    // rail cant
    float pprPodRightMean = 0, pprPodRightSko = 0;
    float pprNakLeftMean = 0, pprNakLeftSko = 0;    // head tilt
    float pprNakRightMean = 0, pprNakRightSko = 0;
    float sssp = 0;                                 // track quality index
    float ssspSpeed = 0;                            // speed it allows, km/h
    float sssp2 = 0;                                // the same as sssp
    float ssspSpeed2 = 0;                           // the same as ssspSpeed
    float zlineMax = 0, zlineMin = 0;               // local mean less zero line
    float zlineOver4 = 0, zlineOver6 = 0;           // lengths (m) beyond 4 and 6
    float ballastLeftMin = 0, ballastLeftLength = 0;
    float ballastRightMin = 0, ballastRightLength = 0;
    std::array<float, 5> podLeftClasses{};          // percentages of the cant classes
    std::array<float, 5> podRightClasses{};
};

// The records in kilometre and picket order.
class VStatList : public VIndexList<VStatData> {
public:
    void Clear() { Reset(); }
};

// The track quality index of a window from the standard deviations of the
// cross level less its zero line (a), less its local mean (b) and of the two
// pits; `experiment` weighs a by a half in place of a third.
double GetSsspIndex(double a, double b, double pitLeft, double pitRight, bool experiment);

// The speed (km/h) the index allows: straight between the table's points,
// constant beyond its ends; 0 for an index that is not a number.
double GetSsspAllowedSpeed(double index);

// The rail cant class (1..5) of a value; bounds 100/61, 100/31, 100/15 and
// 100/11, the middle class closed at both ends.
int GetRailCantClass(double value);

class VAprinfo;
class VAbsCoordData;

// Whether each point lies in a switch zone, as VAprinfo::IsSwitch answers
// at its coordinate. The answer can only change at the begin or end of a
// record, so it is asked once for each stretch between two of them (and at
// each of them), not at every point; coordinates may step back.
std::vector<uint8_t> GetSwitchZones(const VAprinfo& aprinfo, const std::vector<double>& x);

class VParameter;
class VPlanElemList;
class VSidewayList;

// The statistics of a ride: the pickets and the kilometres that have at
// least one full 100 m window.
class VStatistics {
public:
    // True at once while both lists hold records. False, with the status
    // "Необходимый параметр не загружен" and the lists untouched, when a
    // required input is not loaded; the rail-profile and ballast parameters
    // and the side tracks are optional.
    bool Load(const VAprinfo& aprinfo, const VAbsCoordData& abs, const VParameter& level, const VParameter& zline,
              const VParameter& pitLeft, const VParameter& pitRight, const VParameter& width,
              const VParameter& richLeft, const VParameter& richRight, const VParameter& podLeft,
              const VParameter& podRight, const VParameter& nakLeft, const VParameter& nakRight,
              const VParameter& ballastLeft, const VParameter& ballastRight, const VPlanElemList& elements,
              const VSidewayList& sideways);
    void Clear();

    const VStatList& GetPickets() const { return pickets_; }
    const VStatList& GetKilometres() const { return kilometres_; }
    const std::wstring& GetStatus() const { return status_; }

private:
    VStatList pickets_;
    VStatList kilometres_;
    std::wstring status_;
};
