#pragma once

// The rail-gap extractor: turns the rail-gap values of each frame into
// records for the main window's list of rail gaps.
//
// Threads: the ride thread puts frames and takes the records.
// Settings: the ride's, from its context: the path count it records
// (USE_DPP_PPR) and the track situation it places the gaps by.

#include <cstdint>
#include <deque>
#include <memory>

#include "baselib/processing.h"
#include "baselib/waycoord.h"

class VMvParameter;
class VTrackSituation;
struct VRideContext;

// One rail gap seen in one frame.
struct VZazorRecord {
    int32_t side = 0;         // -1 left rail, 1 right rail
    float gap = 0.0f;         // the frame's gap value of that side
    double coordinate = 0.0;  // the frame's corrected absolute coordinate, m
    uint32_t counter = 0;     // path-sensor count: the rail-profile unit's with USE_DPP_PPR, else the frame's
    VWayCoord wayCoord;       // of the coordinate, by the track situation
    int32_t direction = 0;    // the situation's direction of movement
    int32_t orientation = 0;  // the situation's car orientation
};

// An input only: a frame with a gap value of at least 0 (NaN is not) gives a
// record for that side, the left one first.
class VMvZazorExtractor : public VDataIn<std::shared_ptr<VMvParameter>> {
public:
    // The context's situation outlives the extractor; a context without a
    // situation throws "Null pointer".
    explicit VMvZazorExtractor(const VRideContext& context);

    void Put(const std::shared_ptr<VMvParameter>& frame) override;

    // The records made since the last call, first to last; the extractor
    // keeps none of them.
    std::deque<VZazorRecord> TakeRecords();
    size_t GetCount() const { return records_.size(); }

private:
    const VTrackSituation& situation_;
    const bool useDppPpr_;
    std::deque<VZazorRecord> records_;
};
