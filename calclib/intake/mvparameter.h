#pragma once

// The chain frame record: a received frame positioned on the railway, with
// the events seen at it, the a-priori facts at its place and the values the
// stages of the processing chain compute. The coordinate binding makes one
// from every received frame; the ride processor keeps its own copy.
//
// Errors, for the whole intake library: a damaged frame, a counter jump or a
// marker that cannot be bound is logged and the ride goes on; nothing thrown
// from outside data leaves a decoder, the collector or the binder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

#include "baselib/speeds.h"
#include "baselib/version.h"
#include "baselib/waycoord.h"
#include "calclib/intake/importedparameter.h"

class VDetectOptions;

class VMvParameter : public VMvImportedParameter {
public:
    double boundAbsCoord = 0.0;      // as fixed by the coordinate binding
    double correctedAbsCoord = 0.0;  // after the marker correction
    VWayCoord wayCoord;              // of correctedAbsCoord
    bool corrected = false;          // the marker correction was applied
    std::int32_t systemDirection = 0;
    std::int32_t boundDirection = 0;
    std::int32_t speedSign = 0;

    // The marks word unpacked: flag 1 bridge, 3 station, 4 switch, 5 picket,
    // 6 kilometre post, 9 to 12 the PPR switch marks, 13 and 14 the PPR
    // butt-strap marks of the left and the right rail.
    VFlags15 marks;
    // The measured curve side: +1 or -1 on the frames of a curve, else 0.
    std::int32_t curveSide = 0;
    // Coordinate markers seen at this frame: marker kind -> identifier (64
    // bits: a GNSS mark carries the whole packed position).
    std::map<std::int32_t, std::int64_t> markers;

    VSpeeds orderSpeeds;
    VSpeeds tempSpeeds;
    VSpeeds testRunSpeeds;
    std::int32_t straightThread = 0;  // reference rail thread on straight track
    std::int32_t crossover = 0;       // crossover-point value, 0 where none
    std::int32_t section = 0;         // route section the frame was bound in
    std::uint32_t rfidTag = 0;        // after the repeat filter, 0 for none
    float normLevel = 0.0f;
    float normWidth = 1520.0f;
    bool passportLevelTransition = false;  // level zero-line element 2, 3 or 4
    std::int32_t passportPlanElement = 0;
    std::int32_t passportLevelElement = 0;
    std::int32_t spalaType = -1;
    std::int32_t bridge = -1;
    std::int32_t bridgeLength = 0;  // whole metres, when bridge is 1
    std::int32_t tunnel = -1;
    std::int32_t tunnelLength = 0;  // whole metres, when tunnel is 1

    // Values the chain's stages compute (code 0), by their indexes below;
    // computedFlag: the sliding means of the frame have been computed.
    std::array<VFloatSlot, 29> computed{};
    bool computedFlag = false;
    enum ComputedSlot : std::size_t {
        kHorAccExtra = 0,
        kVertAccExtra = 1,
        kHorAcc = 2,
        kVertAcc = 3,
        // The means over the base window.
        kMidCurv = 4,
        kMidRichLeft = 5,
        kMidRichRight = 6,
        kMidLevel = 7,
        // The gauge means over the 10 m window.
        kMidWidth = 8,
        kMidWidthFront = 9,
        kMidWidthBack = 10,
        kMidPprWidth = 11,
        kProfile = 12,
        kMidProfile = 13,
        // The means over the unbalanced-acceleration window of the passenger
        // and freight speeds, and of the greatest speed.
        kAnpCurv = 15,
        kAnpLevel = 16,
        kAnpRichLeft = 17,
        kAnpRichRight = 18,
        kAnpMaxCurv = 19,
        kAnpMaxLevel = 20,
        kAnpMaxRichLeft = 21,
        kAnpMaxRichRight = 22,
        // The wear values as the means carry them.
        kMidWearLeft = 23,
        kMidWearRight = 24,
        kMidPprWearLeft = 25,
        kMidPprWearRight = 26,
    };
    // Level weights: both rails, left rail, right rail (code 0).
    std::array<VFloatSlot, 3> levelWeights{};
    // The level weight of that slot has been computed for this frame.
    std::array<bool, 3> levelWeighted{};
    std::uint16_t reservedWord = 0;
    std::uint8_t reservedByte = 0;

    // The initial state: that of a received frame with the gauges at 1520
    // and the gap and rail-length slots (with the spares between the gaps)
    // at -1 without a code.
    VMvParameter();
    // The initial state, then the received frame's header fields (the marks
    // word unpacked into the mark flags) and slot values; this record's codes
    // stay, and the four spare slots are not taken over.
    explicit VMvParameter(const VMvImportedParameter& frame);
    // The same with the marks word given in place of the frame's (the one
    // the binding's mark filters have left).
    VMvParameter(const VMvImportedParameter& frame, std::uint16_t marksWord);

    VMvParameter(const VMvParameter&) = default;
    VMvParameter(VMvParameter&&) = default;
    VMvParameter& operator=(const VMvParameter&) = default;
    VMvParameter& operator=(VMvParameter&&) = default;

    // The mark flags of the PPR butt straps, the joint marks of the rails.
    static constexpr std::size_t kButtStrapLeftFlag = 13;
    static constexpr std::size_t kButtStrapRightFlag = 14;

    // Unpacks the marks word into the mark flags (flag 0 stays as it is).
    void UnpackMarks() { marks.FromFrameWord(buttons); }
    // The mark flag of a binding kind: 0 kilometre post, 1 station, 2 switch,
    // 3 picket, 4 bridge; false for any other kind.
    bool GetMarkKindFlag(int kind) const;
    // Adds the marker when the ride's decoding modes enable its kind
    // (IsMarkerKindEnabled) and the kind is not in the map yet.
    void AddMarker(std::int32_t type, std::int64_t id, const VDetectOptions& options);
    bool HasMarkers() const { return !markers.empty(); }
    // Any of the mark flags 4 and 7 to 12.
    bool HasEventFlags() const;
};
