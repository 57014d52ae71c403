#pragma once

// The rail-joint stages at the head of the frame chain. One joint is seen by
// several sensors of the car, each at a slightly different place: the gap
// sensor, the magnetic gap sensor, the rail length, the rail-profile unit's
// butt-strap marks and its joint channels. These stages move the readings
// of one joint onto one frame and judge whether its gap can be relied on, so
// that the gap detectors and the joint registration see one joint per frame.
//
// Two set-ups: the six pairing calculators (one reading moved onto the
// frame of an anchor within a distance) with a gap validator per rail, or
// the joint calculator (every reading of a group onto the frame nearest its
// centre) with the joint validator.
//
// A moved value slot takes everything but its parameter code (value,
// previous value, repeat count, both corrupt flags), so a reading's corrupt
// verdict travels with it; a moved mark exchanges the two flags.

#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "baselib/statistics.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/recordring.h"

struct VRideContext;

// The tuning values of the ".debug" file these stages read, resolved once.
struct VJointFusionTuning {
    double zazorDistance = 5.0;       // ZAZOR_CORRECTION_DISTANCE
    double railLengthDistance = 5.0;  // RAIL_LENGTH_CORRECTION_DISTANCE
    double buttStrapDistance = 5.0;   // BUTTSTRAP_CORRECTION_DISTANCE
    double jointBufferLength = 10.0;  // JOINT_CALCULATOR_BUFFER_LENGTH
};
VJointFusionTuning ResolveJointFusionTuning();

using VJointFrameStage = VRingQueuedProcessor<std::shared_ptr<VMvParameter>, std::shared_ptr<VMvParameter>>;
using VFrameSlotMember = VFloatSlot VMvImportedParameter::*;

// One row of the pairing table: the reading moved (a value slot, or a mark
// flag when the slot is null), when it counts as present, the anchors it is
// moved onto (present at 0 and above) and the distance it may travel.
struct VPairingRow {
    enum class Distance { Zazor, RailLength, ButtStrap };

    const wchar_t* stageClass;
    VFrameSlotMember itemSlot;
    std::size_t itemFlag;
    // Present above 0 (a rail length of 0 is no reading); else at 0 and above.
    bool itemAboveZero;
    std::array<VFrameSlotMember, 2> anchors;  // the second may be null
    Distance distance;
};
// The six rows, in the order the classes below are declared.
std::span<const VPairingRow> GetPairingTable();

// Holds the frames from one carrying a reading of the item's channel or an
// anchor, and moves an item found within the distance of an anchor (before
// or after it) onto the anchor's frame; everything else passes unchanged
// once the held frames span more than the distance.
class VPairingCalculator : public VJointFrameStage {
public:
    ~VPairingCalculator() override;
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Releases every held frame in order.
    void Flush() override;

    const VPairingRow& GetRow() const { return row_; }
    double GetDistance() const { return distance_; }
    std::size_t GetHeldCount() const { return buffer_.size(); }

protected:
    VPairingCalculator(std::size_t row, const VJointFusionTuning& tuning);

private:
    bool ItemPresent(const VMvParameter& frame) const;
    bool AnchorPresent(const VMvParameter& frame) const;
    // No reading of the item's channel and no anchor: nothing to pair.
    bool Released(const VMvParameter& frame) const;
    void MoveItem(VMvParameter& from, VMvParameter& to) const;

    const VPairingRow& row_;
    double distance_;
    VRecordRing<std::shared_ptr<VMvParameter>> buffer_;
};

// MAG_ZAZOR onto ZAZOR of the rail.
class VZazorCalculatorLeft : public VPairingCalculator {
public:
    explicit VZazorCalculatorLeft(const VJointFusionTuning& tuning = {}) : VPairingCalculator(0, tuning) {}
};
class VZazorCalculatorRight : public VPairingCalculator {
public:
    explicit VZazorCalculatorRight(const VJointFusionTuning& tuning = {}) : VPairingCalculator(1, tuning) {}
};
// RAIL_LEN onto ZAZOR or MAG_ZAZOR of the rail.
class VRailCalculatorLeft : public VPairingCalculator {
public:
    explicit VRailCalculatorLeft(const VJointFusionTuning& tuning = {}) : VPairingCalculator(2, tuning) {}
};
class VRailCalculatorRight : public VPairingCalculator {
public:
    explicit VRailCalculatorRight(const VJointFusionTuning& tuning = {}) : VPairingCalculator(3, tuning) {}
};
// The butt-strap mark onto ZAZOR or MAG_ZAZOR of the rail.
class VButtstrapCalculatorLeft : public VPairingCalculator {
public:
    explicit VButtstrapCalculatorLeft(const VJointFusionTuning& tuning = {}) : VPairingCalculator(4, tuning) {}
};
class VButtstrapCalculatorRight : public VPairingCalculator {
public:
    explicit VButtstrapCalculatorRight(const VJointFusionTuning& tuning = {}) : VPairingCalculator(5, tuning) {}
};

// Judges the gap of one rail (-1 left, 1 right) by the indications of its
// joint on the frame (gap at 0 and above, magnetic gap above 0, butt-strap
// mark): any indication gives the gap at least 0 mm; fewer than two mark it
// corrupt when the ride's ZAZOR_CORRUPT_DETECTION is "Да". It never clears a
// corrupt flag: a gap some sensor or stage already doubted stays doubted.
class VZazorValidator : public VJointFrameStage {
public:
    // The context's decoding modes must be set ("Null pointer" otherwise).
    VZazorValidator(const VRideContext& context, int side);
    ~VZazorValidator() override;
    void Put(const std::shared_ptr<VMvParameter>& frame) override;

    int GetSide() const { return side_; }

private:
    int side_;
    bool markCorrupt_;
};

// Gathers the indicating frames of one joint into a group (at most one
// reading per kind, over at most the buffer length) and moves every reading
// of the group onto the frame nearest the mean coordinate of the indicating
// frames, keeping per kind the statistics of how far its readings moved.
// Those go to the log at debug level when the stage ends.
class VJointCalculator : public VJointFrameStage {
public:
    // The indication kinds, in the order of the statistics.
    static constexpr std::size_t kKindCount = 12;

    explicit VJointCalculator(const VJointFusionTuning& tuning = {});
    ~VJointCalculator() override;
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Closes the open group.
    void Flush() override;

    const VRunningStats& GetOffsets(std::size_t kind) const { return offsets_[kind]; }
    std::size_t GetHeldCount() const { return group_.size(); }

private:
    void CloseGroup();

    double bufferLength_;
    VRecordRing<std::shared_ptr<VMvParameter>> group_;
    // The kinds present on the grouped frames, one bit each.
    unsigned groupKinds_ = 0;
    std::array<VRunningStats, kKindCount> offsets_{};
};

// Marks both gaps and both rail-profile gaps corrupt on a frame with fewer
// than two joint indications of both rails together; it never clears one.
class VJointValidator : public VJointFrameStage {
public:
    ~VJointValidator() override;
    void Put(const std::shared_ptr<VMvParameter>& frame) override;
};
