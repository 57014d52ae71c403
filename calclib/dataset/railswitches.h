#pragma once

// Discrete track objects of a recorded ride: the switches of the section
// with the working-face wear of the frame rail measured along each of them
// (RAIL_SWITCHES), and the rails between two joints of each rail with their
// joints and wear (RAILS_LEFT, RAILS_RIGHT). Both builds start from empty
// and always succeed; a missing optional input leaves its part empty or 0.
// Threads: the data set's thread only.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "baselib/point.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/joints/complexjoint.h"
#include "vztlib/indexlist.h"

class VAbsCoordData;
class VAprinfo;
class VParameter;

// One switch with the wear measured along it (values read as floats).
struct VSwitchWear {
    VAprinfoSwitchRecord record;
    // Where the ride found the switch point; starts at the record's point.
    double corrected = 0;
    std::deque<VPoint> points;
    uint64_t cleanCount = 0;
    double sum = 0;
    double minimum = 0;
    double maximum = 0;
};

class VRailSwitchList {
public:
    // Every valid switch of the section, moved to the nearest switch-point
    // mark of the operator or the rail-profile channel when one lies closer
    // than maxCorrection (m), with the wear of its side (left -1: wearLeft,
    // right +1: wearRight) over its extent; unloaded wear gives no points.
    bool Build(const VAprinfo& aprinfo, const std::wstring& carNumber, const VOpMarkList& marks,
               const VAbsCoordData& abs, const VParameter& wearLeft, const VParameter& wearRight,
               double maxCorrection);

    const std::vector<VAprinfoSwitchRecord>& GetSwitches() const { return switches_; }
    const std::deque<VSwitchWear>& GetItems() const { return items_; }
    const std::wstring& GetDirectionCode() const { return directionCode_; }
    const std::wstring& GetWayName() const { return wayName_; }
    const std::wstring& GetWayText() const { return wayText_; }
    const std::wstring& GetCarNumber() const { return carNumber_; }

private:
    std::vector<VAprinfoSwitchRecord> switches_;
    std::deque<VSwitchWear> items_;
    std::wstring directionCode_;
    std::wstring wayName_;
    std::wstring wayText_;
    std::wstring carNumber_;
};

// One rail between two joints.
struct VRailRecord {
    VJointSide startJoint;
    VJointSide endJoint;
    // The rail-length record: the point index and the measured length (m).
    VZazor length;
    VWayCoord start;
    VWayCoord end;
    double scale = 1;
    // The absolute coordinate of the rail's start, m (not scaled).
    double startCoord = 0;
    double reserved = 0;
    // UNI_WEAR over the rail, whole units; 0 without wear.
    double meanWear = 0;
    double maxWear = 0;
};

// What a rail list is built from; a list or parameter that is not loaded
// may be left null.
struct VRailListInput {
    const VZazorList* gaps = nullptr;
    const VZazorList* railLengths = nullptr;
    const VTemplateParameter<unsigned int>* dpp = nullptr;
    const VAbsCoordData* abs = nullptr;
    const VAprinfo* aprinfo = nullptr;
    const VParameter* temperature = nullptr;
    const VParameter* wear = nullptr;
    // The kilometre direction of the file header, +1 or -1.
    double direction = 1;
    // RAIL_LENGTH_SCALE: stretch the measured lengths to the covered distance.
    bool scale = false;
};

class VRailList {
public:
    bool Build(const VRailListInput& input);
    const std::deque<VRailRecord>& GetItems() const { return items_; }
    const std::wstring& GetStatus() const { return status_; }

private:
    std::deque<VRailRecord> items_;
    std::wstring status_;
};
