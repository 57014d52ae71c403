#pragma once

// The frame decoders: the bytes of one measurement frame become the values,
// corrupt flags and header fields of a received-frame record. Every value
// passes a range rule and the frame's corrupt bits, and is stored through
// the slot update, so the constant-value check sees it.
//
// Two decoders: the full one, and the rail-profile-only one (setting
// PPR_ONLY above 0), which takes the rail-profile, satellite and header
// values and leaves every geometry channel corrupt.
//
// Decoding never reads outside the frame, never throws, takes no lock and
// allocates nothing: whatever a frame holds (NaN, infinities, values out of
// range) gives a complete record with the bad values marked corrupt. The
// settings are taken once per ride (VFrameDecodeContext); a ride's
// VFrameDecoder also carries the value runs from one frame to the next.

#include <cstdint>

#include "calclib/intake/importedparameter.h"
#include "calclib/intake/measurementframe.h"

class VCalcOptions;

// Everything the decoders read besides the frame, taken once per ride.
struct VFrameDecodeContext {
    // The rail-profile-only decoder (PPR_ONLY above 0).
    bool pprOnly = false;
    // Repeats of one value after which a slot is marked corrupt
    // (CONST_PARAM_ERROR); negative: never.
    int constantLimit = 100;
    // Added to the system coordinate when the speed is at least 0
    // (RA_COORD_OFFSET_POSITIVE_SPEED), subtracted otherwise
    // (RA_COORD_OFFSET_NEGATIVE_SPEED).
    double offsetPositive = 0.0;
    double offsetNegative = 0.0;

    // PPR_ONLY and CONST_PARAM_ERROR of ".mvdebug" and the offsets of the
    // given calculation options (a decimal comma is accepted). An offset that
    // is no number throws the option's error.
    static VFrameDecodeContext FromSettings(const VCalcOptions& options);
    // The same with the published calculation options when they are
    // initialised, else offsets 0.
    static VFrameDecodeContext FromProcess();
};

// What a ride's decoding keeps from one frame to the next: the last record,
// its four gap slots holding the values before rounding.
struct VFrameCarry {
    bool present = false;
    VMvImportedParameter last;
};

// The plain rule: NaN gives nanValue, a value below min gives min, above max
// gives max, all corrupt; otherwise the value, corrupt when mask is not 0 and
// flags hold all its bits.
void DecodeValue(VFloatSlot& slot, float value, float min, float max, float nanValue, std::uint32_t flags,
                 std::uint32_t mask, int limit);
void DecodeDouble(VDoubleSlot& slot, double value, double min, double max, double nanValue, std::uint32_t flags,
                  std::uint32_t mask, int limit);
// The rule with a normal band: as the plain rule with the hard limits; a
// value outside the normal band is kept and marked corrupt.
void DecodeValueSoft(VFloatSlot& slot, float value, float hardMin, float softMin, float nanValue, float softMax,
                     float hardMax, std::uint32_t flags, std::uint32_t mask, int limit);

// Fill a freshly constructed record from the frame. With a carry, each slot
// that the decoder stores starts from the carried frame's value and repeat
// count, and the carry then holds this frame.
void DecodeFrameFull(VMvImportedParameter& record, const VMeasurementFrame& frame, const VFrameDecodeContext& context,
                     VFrameCarry* carry = nullptr);
void DecodeFramePprOnly(VMvImportedParameter& record, const VMeasurementFrame& frame,
                        const VFrameDecodeContext& context, VFrameCarry* carry = nullptr);

// The decoding of one ride: its settings and the runs of equal values
// across its frames. One thread at a time.
class VFrameDecoder {
public:
    explicit VFrameDecoder(const VFrameDecodeContext& context) : context_(context) {}

    // The record of the ride's next frame.
    VMvImportedParameter Decode(const VMeasurementFrame& frame);
    // The same, made afresh in the place of `record` (whatever it held is
    // gone): a receiver decoding a block into records it keeps copies no
    // record to get it there.
    void DecodeInPlace(const VMeasurementFrame& frame, VMvImportedParameter& record) noexcept;
    // A new ride: the runs start afresh.
    void Reset() { carry_.present = false; }

    const VFrameDecodeContext& GetContext() const { return context_; }

private:
    VFrameDecodeContext context_;
    VFrameCarry carry_;
};
