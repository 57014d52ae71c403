#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "baselib/interval.h"
#include "calclib/aprinfo/aprinforecords.h"

// A measured position of one part of a switch, reported by the switch
// detector.
struct VSwitchCorrectionEvent {
    int32_t part = 0;        // 1 switch point (o), 2 frog (x), else the base
    double coord = 0.0;      // measured absolute coordinate of that part
    int32_t side = 0;        // side the detector saw (-1, 0, 1)
    void* data = nullptr;    // the detector's own reference, carried only

    VSwitchCorrectionEvent() = default;
    VSwitchCorrectionEvent(int32_t part_, double coord_, int32_t side_, void* data_ = nullptr)
        : part(part_), coord(coord_), side(side_), data(data_)
    {
    }
};

// One insulated joint moved to its measured place.
struct VJointCorrectionEvent {
    double coord = 0.0;
    std::wstring text;
};

// The nearest event of one part, when there is one.
struct VPartCorrection {
    bool found = false;
    VSwitchCorrectionEvent event;
};

// A switch of the a-priori data with the measured positions of its parts.
// All positions it answers are shifted by the correction k in whole metres.
//
// GetDirection and GetSide read the decoding-mode switch
// SWITCH_SIDE_CORRECTION, which must be loaded.
class VCorrectedSwitch : public VAprinfoSwitchRecord {
public:
    std::deque<VSwitchCorrectionEvent> corrections;

    VCorrectedSwitch() = default;
    explicit VCorrectedSwitch(const VAprinfoSwitchRecord& record) : VAprinfoSwitchRecord(record) {}

    // The passport coordinate of a part: o for 1, x for 2, base otherwise.
    double GetPassportCoord(int32_t part) const;
    // The shift of the event nearest its part, rounded to whole metres
    // (halves up); 0 without events.
    double GetCorrection() const;
    double GetCoord(int32_t part) const { return GetPassportCoord(part) + GetCorrection(); }
    double GetFrontCoord() const { return frontEnd + GetCorrection(); }
    double GetRearCoord() const { return rearEnd + GetCorrection(); }
    // The event of that part nearest its passport coordinate (the earliest of
    // equals).
    VPartCorrection GetPartCorrection(int32_t part) const;
    // The passport direction, or, when it is not given, the one the measured
    // point and frog show (with SWITCH_SIDE_CORRECTION on); else 0.
    int32_t GetDirection() const;
    int32_t GetSide() const;
    // Closed: the corrected front-to-rear extent once the direction is known,
    // else base to end uncorrected.
    VInterval GetRange() const;
    // GetRange with the rear end moved 10 m further from the front.
    VInterval GetExtendedRange() const;
    // Closed, between the corrected front end and the corrected point.
    VInterval GetFrontRange() const;
    bool IsDoubleCrossover() const;
    bool IsDiamondCrossing() const;
    bool IsPMark() const;
    bool MatchesSide(int32_t side) const;
};
