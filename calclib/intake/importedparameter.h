#pragma once

// The received-frame record: what the frame decoders make of one 512-byte
// measurement frame. The receiver thread builds one per frame and queues a
// copy for the ride-control thread; the coordinate binding turns each into a
// chain frame record (VMvParameter).
//
// Every measured value lives in a value slot (VConstantValueCheck) that
// carries its parameter code and its corrupt flags. A new record has every
// slot in its initial state: value and previous value as listed, no repeats,
// both flags set.

#include <cstdint>

#include "calclib/intake/constantvaluecheck.h"

class VMeasurementFrame;

// The largest coordinate or way passed, in metres, the intake takes from a
// frame: far beyond any railway, and well inside what converts to a 64-bit
// integer and keeps a metre's precision in a double.
constexpr double kMaxFrameCoordinate = 1e12;

// Whether a coordinate read from a frame may be ordered, indexed and
// converted: finite and within kMaxFrameCoordinate.
inline bool IsUsableCoordinate(double x)
{
    return x >= -kMaxFrameCoordinate && x <= kMaxFrameCoordinate;
}

using VFloatSlot = VConstantValueCheck<float>;
using VDoubleSlot = VConstantValueCheck<double>;
using VIntSlot = VConstantValueCheck<std::int32_t>;

// The values of the rail-profile measuring unit (ППР). The first eleven come
// with every frame; the other nineteen are filled later from the unit's own
// files, by the rail-profile data source of the chain.
struct VPprValues {
    bool empty = true;  // false once a decoder has filled the block

    VFloatSlot width;
    VFloatSlot iznLeft;
    VFloatSlot iznRight;
    VFloatSlot podLeft;
    VFloatSlot podRight;
    VFloatSlot nakLeft;
    VFloatSlot nakRight;
    VFloatSlot iznIntLeft;
    VFloatSlot iznIntRight;
    VFloatSlot iznExtLeft;
    VFloatSlot iznExtRight;

    VFloatSlot impulseLeft;
    VFloatSlot impulseRight;
    // Rail-end steps at a joint, vertical and horizontal (the two PPR joint
    // channels beside the PPR gap); -1 where the unit saw none.
    VFloatSlot stepVertLeft;
    VFloatSlot stepVertRight;
    VFloatSlot stepHorLeft;
    VFloatSlot stepHorRight;
    VIntSlot intALeft;
    VIntSlot intARight;
    VIntSlot intBLeft;
    VIntSlot intBRight;
    VFloatSlot ballastArmLeft;
    VFloatSlot ballastArmRight;
    VFloatSlot sleeperBoxLeft;
    VFloatSlot sleeperBoxRight;
    VFloatSlot zazorLeft;  // rail gap, -1 where there is none
    VFloatSlot zazorRight;
    VFloatSlot tempLeft;
    VFloatSlot tempRight;
    VFloatSlot equivCon;

    VPprValues();

    // Swaps the left and right slots of the five measured pairs (all fields
    // but the codes).
    void Mirror();
};

class VMvImportedParameter {
public:
    bool valid = false;  // a decoder has filled the record
    double wayPassed = 0.0;
    double absCoord = 0.0;
    std::uint32_t corrupt = 0;   // corrupt2 << 16 | corrupt
    std::uint16_t buttons = 0;   // buttons2 << 8 | buttons
    float speed = 0.0f;          // its sign is the running direction
    std::uint32_t rideTime = 0;  // seconds since 1970; 0 before frame version 4
    bool versionFlag = false;
    std::int32_t frameNumber = 0;
    std::int32_t version = 0;
    std::int32_t importTime = 0;  // the computer's clock when decoded
    std::uint32_t zalvirTime = 0;

    VFloatSlot pitLeft;
    VFloatSlot pitRight;
    VFloatSlot richLeft;
    VFloatSlot richRight;
    VFloatSlot width;
    VFloatSlot uniWear;
    VFloatSlot widthFront;
    VFloatSlot widthBack;
    VFloatSlot wearLeft;
    VFloatSlot wearRight;
    VFloatSlot tempLeft;
    VFloatSlot tempRight;
    VFloatSlot spare1;  // free for later stages; decoders leave it
    VFloatSlot spare2;
    VFloatSlot level;
    VFloatSlot gradient;
    VFloatSlot uskVert;
    VFloatSlot uskHor;
    VFloatSlot uskLinear;
    VFloatSlot latitude;   // radians
    VFloatSlot longitude;  // radians
    VFloatSlot curv;
    VFloatSlot kurs;  // radians
    VFloatSlot kren;
    VFloatSlot tangage;

    std::int16_t gpsStat = -1;
    VDoubleSlot gpsTime;
    VDoubleSlot gpsLatitude;   // radians
    VDoubleSlot gpsLongitude;  // radians
    VDoubleSlot gpsAltitude;

    VFloatSlot zazorLeft;
    VFloatSlot zazorRight;
    VFloatSlot spare3;  // free for later stages; decoders leave it
    VFloatSlot spare4;
    VFloatSlot magZazorLeft;
    VFloatSlot magZazorRight;
    VFloatSlot shnl02;
    VFloatSlot shnr02;
    VFloatSlot shnl07;
    VFloatSlot shnr07;
    VFloatSlot shnl15;
    VFloatSlot shnr15;
    VFloatSlot railLenLeft;
    VFloatSlot railLenRight;

    std::uint32_t dpp = 0;          // pulse counter of the path sensor
    std::int32_t dppFromWay = 0;    // wayPassed / wayStep, truncated
    std::uint32_t raSysCoord = 0;   // system coordinate with its offset

    VFloatSlot pprIznVertRight;
    VFloatSlot pprIznVertLeft;
    VIntSlot pprDpp;
    VIntSlot pprFileCode;
    VIntSlot pprKadrCode;

    VPprValues ppr;

    VFloatSlot uskBuksXLeft;
    VFloatSlot uskBuksYLeft;
    VFloatSlot uskBuksZLeft;
    VFloatSlot uskBuksXRight;
    VFloatSlot uskBuksYRight;
    VFloatSlot uskBuksZRight;
    VFloatSlot rkvLeft;
    VFloatSlot rkvRight;
    VFloatSlot bkLeft;
    VFloatSlot bkRight;

    std::uint32_t rfid = 0;  // sleeper tag read at this frame, 0 for none
    bool sideway = false;    // measured on a side track

    // Every slot in its initial state.
    VMvImportedParameter();
    // Initial state, then the decoder that the setting PPR_ONLY selects, with
    // the process's settings read at this call (VFrameDecodeContext::
    // FromProcess). A ride decodes through VFrameDecoder, which takes its
    // settings once and carries the value runs from frame to frame.
    explicit VMvImportedParameter(const VMeasurementFrame& frame);

    VMvImportedParameter(const VMvImportedParameter&) = default;
    VMvImportedParameter(VMvImportedParameter&&) = default;
    // Slot by slot: the target's codes stay.
    VMvImportedParameter& operator=(const VMvImportedParameter&) = default;
    VMvImportedParameter& operator=(VMvImportedParameter&&) = default;

    // The side swap for a run against the railway coordinate: the signs of
    // level, gradient and curvature, the course turned by half a circle, the
    // left and right slots exchanged (alignment with its sign changed).
    void Mirror();
};
