#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "baselib/interval.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/oversteps/tracksituation.h"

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
// The answers that depend on the decoding-mode switch SWITCH_SIDE_CORRECTION
// take its value from the caller (the ride's, VRideSettings::
// switchSideCorrection): 1 "Да", 0 "Нет", -1 anything else.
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
    int32_t GetDirection(int sideCorrection) const;
    int32_t GetSide(int sideCorrection) const;
    // Closed: the corrected front-to-rear extent once the direction is known,
    // else base to end uncorrected.
    VInterval GetRange(int sideCorrection) const;
    // GetRange with the rear end moved 10 m further from the front.
    VInterval GetExtendedRange(int sideCorrection) const;
    // Closed, from the corrected point (part 1) to 10 m beyond the corrected
    // frog (part 2), away from the point; GetRange when the direction is
    // not known.
    VInterval GetSectionRange(int sideCorrection) const;
    // Closed, between the corrected front end and the corrected point.
    VInterval GetFrontRange() const;
    bool IsDoubleCrossover() const;
    bool IsDiamondCrossing() const;
    bool IsPMark() const;
    bool MatchesSide(int32_t side, int sideCorrection) const;
};
