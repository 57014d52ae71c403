#pragma once

// What the joint assessment reads of a ride, gathered by the ride data set.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calclib/joints/complexjoint.h"

class VAbsCoordData;
class VAprinfo;
class VOpMarkList;
class VParameter;
class VPictureList;
class VTrackSituation;
class VZazorList;

// The per-point values are views of the data set's own arrays, which outlive
// the assessment; nothing is copied.
struct VJointRideData {
    // Per ride point: the path-sensor counter and the absolute coordinate.
    std::span<const uint32_t> counters;
    std::span<const double> coords;
    // The gap lists of the chosen source; null or empty when not loaded.
    // Their codes name the channels in the log.
    const VZazorList* leftGaps = nullptr;
    const VZazorList* rightGaps = nullptr;
    int32_t leftGapCode = 42;
    int32_t rightGapCode = 43;
    // Rail temperatures per point; empty when not loaded.
    std::span<const float> leftTemperature;
    std::span<const float> rightTemperature;
    // Rail-end steps per point (vertical, horizontal) of each rail; a rail's
    // steps are taken only when both of its lists are there.
    std::span<const float> stepVerticalLeft;
    std::span<const float> stepHorizontalLeft;
    std::span<const float> stepVerticalRight;
    std::span<const float> stepHorizontalRight;
    const VAprinfo* aprinfo = nullptr;
    std::span<const VOverstepAnalysis> deviations;
    const VPictureList* pictures = nullptr;
    // Why the picture list could not be had; the assessment then fails
    // with this text when it comes to the pictures.
    std::wstring pictureError;
    // The operator marks; null when not loaded.
    const VOpMarkList* opMarks = nullptr;
    // For the express pits: the coordinates, the pit parameters of the two
    // rails (null when not loaded) and the track situation. Without
    // coordinates or situation no express pit is made.
    const VAbsCoordData* absCoord = nullptr;
    const VParameter* pitLeft = nullptr;
    const VParameter* pitRight = nullptr;
    const VTrackSituation* situation = nullptr;
};

// Builds a half from a gap record; past the ride's end only the record's own values are set.
VJointSide MakeJointSide(const VJointRideData& ride, uint64_t index, float gap, bool recordCorrupt, bool hasTemperature,
                         std::span<const float> temperature, double range, int32_t kind, int32_t codeA,
                         int32_t codeB);

// The largest value within 5 m either side of the point, rounded to a whole
// number (halves up); the window stops at the ride's ends.
float MaxStepNear(std::span<const float> values, std::span<const double> coords, uint64_t index);

// Gives every joint without a pit deviation on a rail an express pit there:
// from the largest wave of the rail's pit parameter over 15 m around the
// joint when it has no corrupt point, else at the joint coordinate. A joint
// outside the pit parameter gets none on that rail and a warning.
void AttachExpressPits(VComplexJointList& list, const VJointRideData& ride);

// Keeps, for each present half with an operator mark at its point, what the
// mark carries for that rail (GetRailMarks), under the half's side.
void AttachOpMarks(VComplexJointList& list, const VOpMarkList& marks);

// Rebuilds the list's joints from the ride: halves, pairing, a-priori facts,
// deviations, express pits, operator marks, steps, pictures and the stored
// corrections. False with the status text when the counters are all zero,
// there are no gaps or the picture list could not be had.
bool AssessJoints(VComplexJointList& list, const VJointRideData& ride);
