#pragma once

// What the joint assessment reads of a ride, gathered by the ride data set.

#include <cstdint>
#include <optional>
#include <vector>

#include "calclib/joints/complexjoint.h"

class VAprinfo;
class VPictureList;
class VZazorList;

struct VJointRideData {
    // Per ride point: the path-sensor counter and the absolute coordinate.
    std::vector<uint32_t> counters;
    std::vector<double> coords;
    // The gap lists of the chosen source; null or empty when not loaded.
    const VZazorList* leftGaps = nullptr;
    const VZazorList* rightGaps = nullptr;
    // Rail temperatures per point; empty when not loaded.
    std::vector<float> leftTemperature;
    std::vector<float> rightTemperature;
    // Rail-end steps per point (vertical, horizontal) of each rail; a rail's
    // steps are taken only when both of its lists are there.
    std::vector<float> stepVerticalLeft;
    std::vector<float> stepHorizontalLeft;
    std::vector<float> stepVerticalRight;
    std::vector<float> stepHorizontalRight;
    const VAprinfo* aprinfo = nullptr;
    std::vector<VOverstepAnalysis> deviations;
    const VPictureList* pictures = nullptr;
};

// Builds a half from a gap record; past the ride's end only the record's own values are set.
VJointSide MakeJointSide(const VJointRideData& ride, uint64_t index, float gap, bool recordCorrupt, bool hasTemperature,
                         const std::vector<float>& temperature, double range, int32_t kind, int32_t codeA,
                         int32_t codeB);

// The largest value within 5 m either side of the point, rounded to a whole
// number (halves up); the window stops at the ride's ends.
float MaxStepNear(const std::vector<float>& values, const std::vector<double>& coords, uint64_t index);

// Rebuilds the list's joints from the ride: halves, pairing, a-priori facts,
// deviations, pictures and the stored corrections. False with the status
// text when the counters are all zero or there are no gaps.
bool AssessJoints(VComplexJointList& list, const VJointRideData& ride);
