/*
 * Decodes one measurement frame into an imported-parameter record. Each value is range-checked,
 * clamped or replaced when it is NaN, then stored in its slot with a corrupt mark and the
 * context's constant limit. A slot first takes the previous frame's value and repeat count from
 * the carry. DecodeFrameFull decodes every group the frame's version has. DecodeFramePprOnly
 * decodes the header, satellite and rail-profile groups only, and forces the geometry corrupt
 * bits. VFrameDecodeContext holds the options read once; VFrameDecoder owns a context and a carry
 * and picks the decoder for each frame.
 */
#include "calclib/intake/framedecoder.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>

#include "baselib/singleton.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/mvdebug.h"

namespace {

// Corrupt bits of the frame's corrupt word.
constexpr std::uint32_t kWidthBit = 0x2;
constexpr std::uint32_t kLevelBit = 0x4;
constexpr std::uint32_t kGradientBit = 0x20;
constexpr std::uint32_t kPitLeftBit = 0x40;
constexpr std::uint32_t kPitRightBit = 0x80;
constexpr std::uint32_t kWidthBackBit = 0x100;
constexpr std::uint32_t kRichLeftBit = 0x400;
constexpr std::uint32_t kRichRightBit = 0x800;
constexpr std::uint32_t kCurvBit = 0x1000;
constexpr std::uint32_t kKursBit = 0x2000;
constexpr std::uint32_t kWidthFrontBit = 0x4000;
constexpr std::uint32_t kPprBit = 0x8000;
constexpr std::uint32_t kUniWearBit = 0x10000;
constexpr std::uint32_t kWearLeftBit = 0x20000;
constexpr std::uint32_t kWearRightBit = 0x40000;
constexpr std::uint32_t kZazorLeftBit = 0x100000;
constexpr std::uint32_t kZazorRightBit = 0x200000;
constexpr std::uint32_t kMagZazorLeftBit = 0x40000000;
constexpr std::uint32_t kMagZazorRightBit = 0x80000000;
// Every geometry bit above and 0x200: the rail-profile-only decoder sets them.
constexpr std::uint32_t kPprOnlyCorrupt = 0xC0377FE6;
// The button bits a rail-profile-only frame keeps; every other button bit is cleared.
constexpr std::uint16_t kPprOnlyButtons = 0x9F40;

// Bits of the frame's rail-profile corrupt word (version 7 on).
struct VPprBits {
    std::uint32_t width, nakLeft, nakRight, podLeft, podRight, iznLeft, iznRight, iznIntLeft, iznIntRight, iznExtLeft,
        iznExtRight;
};
// From version 7 each rail-profile value has its own bit in the rail-profile corrupt word. Before
// that, all eleven share kPprBit of the main corrupt word, so that one bit marks them all.
constexpr VPprBits kPprOwnBits = {0x1, 0x2, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000};
constexpr VPprBits kPprCommonBit = {kPprBit, kPprBit, kPprBit, kPprBit, kPprBit, kPprBit,
                                    kPprBit, kPprBit, kPprBit, kPprBit, kPprBit};
// Bits of the rail-profile corrupt word for the vertical wear, used from version 7 on.
constexpr std::uint32_t kVertWearLeftBit = 0x4;
constexpr std::uint32_t kVertWearRightBit = 0x8;

// A gap whose frame value is NaN is stored as this, marked corrupt.
constexpr float kNoGap = -1.0f;

// True only when every bit of the mask is set in the flags. With mask 0x2 and flags 0x6 it is
// true; with mask 0x6 and flags 0x2 it is false. A mask of 0 never marks, so such a value is
// corrupt only by its range.
bool Masked(std::uint32_t flags, std::uint32_t mask)
{
    return mask != 0 && (flags & mask) == mask;
}

// NaN is tested first, because every comparison with NaN is false and it would otherwise pass as
// in range. A value below min is stored as min and marked corrupt, and likewise above max. For
// example, 612 against -500..500 is stored as 500, corrupt. Only a value in range takes its mark
// from the flags.
template <class T, class Slot>
void Plain(Slot& slot, T value, T min, T max, T nanValue, std::uint32_t flags, std::uint32_t mask, int limit)
{
    if (std::isnan(value))
        slot.Update(nanValue, true, limit);
    else if (value < min)
        slot.Update(min, true, limit);
    else if (value > max)
        slot.Update(max, true, limit);
    else
        slot.Update(value, Masked(flags, mask), limit);
}

// Whole-number conversions of a double that is not finite or does not fit
// give 0.
std::int32_t ToInt32OrZero(double x)
{
    // The negated test also rejects NaN. The bounds lie one beyond the int32 range, so
    // -2147483648.7 passes and truncates toward zero to -2147483648, which fits.
    if (!(x > -2147483649.0 && x < 2147483648.0))
        return 0;
    return static_cast<std::int32_t>(x);
}
std::uint32_t ToUint32OrZero(double x)
{
    // -0.5 passes and truncates to 0. Anything from -1 down gives 0 through the rejection.
    if (!(x > -1.0 && x < 4294967296.0))
        return 0;
    return static_cast<std::uint32_t>(x);
}

// One decoding: the record, the frame's corrupt word and, for a ride, the
// previous frame whose values and repeat counts each stored slot continues.
class Decoding {
public:
    // prev_ is null when there is no carry or the carry holds no frame yet. The slots then start
    // as the fresh record has them.
    Decoding(VMvImportedParameter& record, const VMeasurementFrame& frame, const VFrameDecodeContext& context,
             const VFrameCarry* carry)
        : r_(record), f_(frame), limit_(context.constantLimit), context_(context),
          prev_(carry && carry->present ? &carry->last : nullptr)
    {
    }

    // The slot of the record, started from the previous frame's.
    template <class S>
    S& Slot(S VMvImportedParameter::*member)
    {
        // The same member pointer is applied to the record and to the previous record, so each
        // slot continues its own counterpart.
        return Start(r_.*member, prev_ ? &(prev_->*member) : nullptr);
    }
    template <class S>
    S& Ppr(S VPprValues::*member)
    {
        return Start(r_.ppr.*member, prev_ ? &(prev_->ppr.*member) : nullptr);
    }

    void Value(VFloatSlot VMvImportedParameter::*m, float v, float min, float max, float nanValue, std::uint32_t mask)
    {
        // The flags are the record's corrupt word, so this may be called only after r_.corrupt is
        // set. DecodeFrameFull sets it right after Header.
        DecodeValue(Slot(m), v, min, max, nanValue, r_.corrupt, mask, limit_);
    }
    void Double(VDoubleSlot VMvImportedParameter::*m, double v, double min, double max)
    {
        // NaN becomes 0 and the mask is 0, so a double is marked corrupt only by NaN or its range.
        DecodeDouble(Slot(m), v, min, max, 0.0, r_.corrupt, 0, limit_);
    }
    // The slot is given directly, so the same rule serves the record's gauges and the rail-profile
    // width. Values outside 1450..1580 are clamped. Values outside 1505..1555 are kept but marked,
    // and NaN becomes 1520. For example, 1500 is stored as 1500, corrupt; 1600 is stored as 1580.
    void Gauge(VFloatSlot& slot, float v, std::uint32_t flags, std::uint32_t mask)
    {
        DecodeValueSoft(slot, v, 1450.0f, 1505.0f, 1520.0f, 1555.0f, 1580.0f, flags, mask, limit_);
    }
    void Wear(VFloatSlot VMvImportedParameter::*m, float v, std::uint32_t mask)
    {
        // Clamped to -100..250 and marked outside -5..200; NaN becomes 0.
        DecodeValueSoft(Slot(m), v, -100.0f, -5.0f, 0.0f, 200.0f, 250.0f, r_.corrupt, mask, limit_);
    }
    // A slot without a range rule: a value that is no finite number is
    // stored marked corrupt.
    void Unranged(VFloatSlot VMvImportedParameter::*m, float v) { Slot(m).Update(v, !std::isfinite(v), limit_); }

    void Header()
    {
        // The fields below are zeroed here, so a frame version that does not decode them leaves 0
        // in them.
        r_.wayPassed = f_.wayPassed();
        r_.absCoord = f_.absCoord();
        r_.speed = f_.speed();
        r_.dpp = f_.dpp();
        r_.dppFromWay = 0;
        r_.raSysCoord = 0;
        r_.rideTime = 0;
        r_.frameNumber = 0;
    }
    void DppFromWay()
    {
        // A zero step leaves the 0 set by Header. For example, wayPassed 10.0 and step 0.25 give
        // 40. A quotient beyond int32 gives 0.
        const float step = f_.wayStep();
        if (step != 0.0f)
            r_.dppFromWay = ToInt32OrZero(std::trunc(r_.wayPassed / step));
    }
    void RideTime()
    {
        // The two 16-bit halves are joined, the high one shifted left by 16. For example, high 1
        // and low 2 give 65538.
        r_.rideTime = (static_cast<std::uint32_t>(f_.timeHigh()) << 16) | f_.timeLow();
        r_.versionFlag = f_.GetVersionFlag();
    }
    void Satellite()
    {
        // Each value takes its own range; NaN becomes 0, and the corrupt mark comes only from NaN
        // or the range.
        Double(&VMvImportedParameter::gpsTime, f_.gpsTime(), -1.0, 1000000000.0);
        Double(&VMvImportedParameter::gpsLatitude, f_.gpsLat(), -100.0, 100.0);
        Double(&VMvImportedParameter::gpsLongitude, f_.gpsLong(), -100.0, 100.0);
        Double(&VMvImportedParameter::gpsAltitude, f_.gpsAlt(), -1000.0, 10000.0);
        r_.gpsStat = static_cast<std::int16_t>(f_.gpsStat());
    }
    void SystemCoord()
    {
        const double base = f_.raSysCoord();
        // A speed of 0 counts as forward and adds offsetPositive; a negative speed subtracts
        // offsetNegative. For example, base 1000, speed -3 and offset 12.5 give 987.5, truncated
        // to 987. A result of -1 or less gives 0.
        const double shifted = r_.speed >= 0.0f ? base + context_.offsetPositive : base - context_.offsetNegative;
        r_.raSysCoord = ToUint32OrZero(std::trunc(shifted));
    }
    void PprIntegers()
    {
        // Written straight into the value, without Update: no corrupt mark and no repeat handling.
        r_.pprDpp.value = static_cast<std::int32_t>(f_.pprDpp());
        r_.pprFileCode.value = static_cast<std::int32_t>(f_.fileCode());
        r_.pprKadrCode.value = static_cast<std::int32_t>(f_.kadrCode());
    }
    void ShortIrregularities()
    {
        Unranged(&VMvImportedParameter::shnl02, f_.shnl02());
        Unranged(&VMvImportedParameter::shnr02, f_.shnr02());
        Unranged(&VMvImportedParameter::shnl07, f_.shnl07());
        Unranged(&VMvImportedParameter::shnr07, f_.shnr07());
        Unranged(&VMvImportedParameter::shnl15, f_.shnl15());
        Unranged(&VMvImportedParameter::shnr15, f_.shnr15());
    }

    // The first eleven rail-profile values with the given flags and bits;
    // the four inner and outer wear values only when `withWear`.
    void PprBlock(std::uint32_t flags, const VPprBits& bits, bool withWear)
    {
        // The width uses the gauge rule with the block's flags. The other values use the profile
        // and wear rules below.
        Gauge(Ppr(&VPprValues::width), f_.pprWidth(), flags, bits.width);
        Profile(Ppr(&VPprValues::nakLeft), f_.pprNakLeft(), flags, bits.nakLeft);
        Profile(Ppr(&VPprValues::nakRight), f_.pprNakRight(), flags, bits.nakRight);
        Profile(Ppr(&VPprValues::podLeft), f_.pprPodLeft(), flags, bits.podLeft);
        Profile(Ppr(&VPprValues::podRight), f_.pprPodRight(), flags, bits.podRight);
        PprWear(Ppr(&VPprValues::iznLeft), f_.pprWearLeft(), flags, bits.iznLeft);
        PprWear(Ppr(&VPprValues::iznRight), f_.pprWearRight(), flags, bits.iznRight);
        if (withWear) {
            PprWear(Ppr(&VPprValues::iznIntLeft), f_.pprWearIntLeft(), flags, bits.iznIntLeft);
            PprWear(Ppr(&VPprValues::iznIntRight), f_.pprWearIntRight(), flags, bits.iznIntRight);
            PprWear(Ppr(&VPprValues::iznExtLeft), f_.pprWearExtLeft(), flags, bits.iznExtLeft);
            PprWear(Ppr(&VPprValues::iznExtRight), f_.pprWearExtRight(), flags, bits.iznExtRight);
        }
        // Set whenever the block is decoded, even when all its values are marked corrupt.
        r_.ppr.empty = false;
    }
    // The rail-profile block by the frame's version: up to 3 without the
    // inner and outer wear, 4 to 6 under the common bit, from 7 on under the
    // rail-profile corrupt word.
    void PprByVersion(int version)
    {
        // From version 7 on, the flags come from the frame's rail-profile word. Earlier versions
        // use the main corrupt word and the one shared bit.
        if (version >= 7)
            PprBlock(f_.corrPPR(), kPprOwnBits, true);
        else
            PprBlock(r_.corrupt, kPprCommonBit, version >= 4);
    }
    void VertWear(bool withBits)
    {
        // Without bits the flags and masks are 0, so Masked is false and only the range marks a
        // value corrupt.
        const std::uint32_t flags = withBits ? f_.corrPPR() : 0;
        VertWearValue(Slot(&VMvImportedParameter::pprIznVertLeft), f_.wearVertLeft(), flags,
                      withBits ? kVertWearLeftBit : 0);
        VertWearValue(Slot(&VMvImportedParameter::pprIznVertRight), f_.wearVertRight(), flags,
                      withBits ? kVertWearRightBit : 0);
    }

    void Trailer(bool withRfid)
    {
        // rfid is left as the fresh record has it when not read; the rail-profile-only decoder
        // passes false.
        if (withRfid)
            r_.rfid = f_.rfid();
        r_.zalvirTime = f_.zalvirTime();
        // The wall-clock seconds are cut to 32 bits, then stored as a signed 32-bit number.
        r_.importTime = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr)));
        r_.valid = true;
        r_.sideway = false;
    }

    // The carry now holds this frame, its gap slots with the values before
    // rounding.
    void Keep(VFrameCarry* carry, const float* unroundedGaps)
    {
        // Without a carry, as when a frame is decoded on its own, nothing is kept.
        if (!carry)
            return;
        // The whole record is copied. Then the gap values are replaced by their unrounded ones, so
        // the next frame's slots start from the values the range check saw.
        carry->last = r_;
        carry->present = true;
        if (unroundedGaps) {
            carry->last.zazorLeft.value = unroundedGaps[0];
            carry->last.zazorRight.value = unroundedGaps[1];
            carry->last.magZazorLeft.value = unroundedGaps[2];
            carry->last.magZazorRight.value = unroundedGaps[3];
        }
    }

private:
    VMvImportedParameter& r_;
    const VMeasurementFrame& f_;

    template <class S>
    S& Start(S& slot, const S* previous)
    {
        // Only the value and the repeat count are continued; the slot's other fields stay as in
        // the record.
        if (previous) {
            slot.value = previous->value;
            slot.repeats = previous->repeats;
        }
        return slot;
    }
    void Profile(VFloatSlot& slot, float v, std::uint32_t flags, std::uint32_t mask)
    {
        // The value is multiplied by 100 before the check: 0.3 becomes 30, and 0.6 becomes 60,
        // which is clamped to 50 and marked corrupt. NaN becomes 5.
        DecodeValue(slot, v * 100.0f, -50.0f, 50.0f, 5.0f, flags, mask, limit_);
    }
    void PprWear(VFloatSlot& slot, float v, std::uint32_t flags, std::uint32_t mask)
    {
        // Clamped to -10..200; NaN becomes 0.
        DecodeValue(slot, v, -10.0f, 200.0f, 0.0f, flags, mask, limit_);
    }
    void VertWearValue(VFloatSlot& slot, float v, std::uint32_t flags, std::uint32_t mask)
    {
        // Clamped to -100..100 and marked outside -5..30; NaN becomes 0.
        DecodeValueSoft(slot, v, -100.0f, -5.0f, 0.0f, 30.0f, 100.0f, flags, mask, limit_);
    }

    // The context's constant limit, passed to every Update.
    int limit_;
    const VFrameDecodeContext& context_;
    // This points into carry->last, which Keep overwrites only at the end, so every slot reads the
    // previous frame throughout the decoding.
    const VMvImportedParameter* prev_;
};

// A decimal comma is accepted in place of the point.
double ReadOffset(const VCalcOptions& options, const wchar_t* name)
{
    // A value without a comma is read by the option itself. Otherwise every comma is replaced by a
    // point and the text is read through a temporary option of the same kind, name, group and
    // description. For example, "12,5" becomes "12.5", which reads as 12.5.
    const VOption& option = options.GetOption(name);
    std::wstring text = option.GetValue();
    if (text.find(L',') == std::wstring::npos)
        return option.GetDouble();
    for (wchar_t& c : text)
        if (c == L',')
            c = L'.';
    return VOption(option.GetKind(), option.GetName(), text, option.GetGroup(), option.GetDescription()).GetDouble();
}

}  // namespace

void DecodeValue(VFloatSlot& slot, float value, float min, float max, float nanValue, std::uint32_t flags,
                 std::uint32_t mask, int limit)
{
    Plain<float>(slot, value, min, max, nanValue, flags, mask, limit);
}

void DecodeDouble(VDoubleSlot& slot, double value, double min, double max, double nanValue, std::uint32_t flags,
                  std::uint32_t mask, int limit)
{
    Plain<double>(slot, value, min, max, nanValue, flags, mask, limit);
}

void DecodeValueSoft(VFloatSlot& slot, float value, float hardMin, float softMin, float nanValue, float softMax,
                     float hardMax, std::uint32_t flags, std::uint32_t mask, int limit)
{
    // NaN is tested first, then the hard bounds clamp. A value outside the soft bounds keeps its
    // measured number but is marked. The soft bounds are strict, so a value equal to softMax is
    // not marked by range.
    if (std::isnan(value))
        slot.Update(nanValue, true, limit);
    else if (value < hardMin)
        slot.Update(hardMin, true, limit);
    else if (value > hardMax)
        slot.Update(hardMax, true, limit);
    else if (value > softMax || value < softMin)
        slot.Update(value, true, limit);
    else
        slot.Update(value, Masked(flags, mask), limit);
}

void DecodeFrameFull(VMvImportedParameter& record, const VMeasurementFrame& frame, const VFrameDecodeContext& context,
                     VFrameCarry* carry)
{
    using R = VMvImportedParameter;
    // The order matters: Header sets the speed and way the later steps read, and the corrupt word
    // must be set before any Value call.
    Decoding d(record, frame, context, carry);
    d.Header();
    // corrupt2 gives the high 16 bits of the corrupt word, and buttons2 the high byte of the
    // buttons.
    record.corrupt = (static_cast<std::uint32_t>(frame.corrupt2()) << 16) | frame.corrupt();
    record.buttons = static_cast<std::uint16_t>((frame.buttons2() << 8) | frame.buttons());

    d.Value(&R::pitLeft, frame.pitLeft(), -500.0f, 500.0f, 0.0f, kPitLeftBit);
    d.Value(&R::pitRight, frame.pitRight(), -500.0f, 500.0f, 0.0f, kPitRightBit);
    d.Value(&R::richLeft, frame.richLeft(), -500.0f, 500.0f, 0.0f, kRichLeftBit);
    d.Value(&R::richRight, frame.richRight(), -500.0f, 500.0f, 0.0f, kRichRightBit);
    d.Gauge(d.Slot(&R::width), frame.width(), record.corrupt, kWidthBit);
    d.Gauge(d.Slot(&R::widthFront), frame.widthFront(), record.corrupt, kWidthFrontBit);
    d.Gauge(d.Slot(&R::widthBack), frame.widthBack(), record.corrupt, kWidthBackBit);
    d.Wear(&R::uniWear, frame.wear(), kUniWearBit);
    d.Wear(&R::wearLeft, frame.wearLeft(), kWearLeftBit);
    d.Wear(&R::wearRight, frame.wearRight(), kWearRightBit);
    // Values with mask 0, such as the temperatures, are marked corrupt only by their range.
    d.Value(&R::tempLeft, frame.tempLeft(), -100.0f, 100.0f, 0.0f, 0);
    d.Value(&R::tempRight, frame.tempRight(), -100.0f, 100.0f, 0.0f, 0);
    d.Value(&R::level, frame.level(), -500.0f, 500.0f, 0.0f, kLevelBit);
    d.Value(&R::gradient, frame.grad(), -500.0f, 500.0f, 0.0f, kGradientBit);
    d.Value(&R::uskVert, frame.uskVert(), -500.0f, 500.0f, 0.0f, 0);
    d.Value(&R::uskHor, frame.uskHor(), -500.0f, 500.0f, 0.0f, 0);
    d.Value(&R::uskLinear, frame.uskLinear(), -500.0f, 500.0f, 0.0f, 0);
    d.Value(&R::latitude, frame.gyrLat(), -100.0f, 100.0f, 0.0f, 0);
    d.Value(&R::longitude, frame.gyrLong(), -100.0f, 100.0f, 0.0f, 0);
    d.Value(&R::curv, frame.curv(), -500.0f, 500.0f, 0.0f, kCurvBit);
    d.Value(&R::kurs, frame.kurs(), -15000.0f, 15000.0f, 0.0f, kKursBit);
    d.Value(&R::kren, frame.gyrKren(), -100.0f, 100.0f, 0.0f, 0);
    d.Value(&R::tangage, frame.gyrTangage(), -100.0f, 100.0f, 0.0f, 0);
    d.Satellite();
    // A NaN gap becomes kNoGap, marked corrupt.
    d.Value(&R::zazorLeft, frame.zazorLeft(), -10.0f, 500.0f, kNoGap, kZazorLeftBit);
    d.Value(&R::zazorRight, frame.zazorRight(), -10.0f, 500.0f, kNoGap, kZazorRightBit);
    d.Value(&R::magZazorLeft, frame.mzRight(), -10.0f, 500.0f, kNoGap, kMagZazorLeftBit);
    d.Value(&R::magZazorRight, frame.mzLeft(), -10.0f, 500.0f, kNoGap, kMagZazorRightBit);

    // The constant-value check has compared the gaps unrounded; the record
    // keeps them in whole millimetres, and the ride's carry unrounded.
    VFloatSlot* gaps[4] = {&record.zazorLeft, &record.zazorRight, &record.magZazorLeft, &record.magZazorRight};
    float unrounded[4];
    for (int i = 0; i < 4; ++i) {
        unrounded[i] = gaps[i]->value;
        // Only positive gaps are rounded, half up: 3.5 becomes 4 and 2.49 becomes 2. Both -1 and 0
        // stay as they are.
        if (gaps[i]->value > 0.0f)
            gaps[i]->value = std::floor(gaps[i]->value + 0.5f);
    }

    // This reads r_.wayPassed, which Header has set.
    d.DppFromWay();
    const int version = frame.GetVersion();
    record.version = version;
    // A frame below version 4 has only the rail-profile block, without the inner and outer wear.
    if (version >= 4) {
        d.RideTime();
        d.PprByVersion(version);
        // The vertical wear is decoded with the rail-profile bits from version 7 on, and by range
        // only in versions 5 and 6.
        if (version >= 7)
            d.VertWear(true);
        else if (version >= 5)
            d.VertWear(false);
        if (version >= 5)
            d.PprIntegers();
        if (version >= 6)
            d.ShortIrregularities();
        if (version >= 8) {
            d.Unranged(&R::railLenLeft, frame.railLenLeft());
            d.Unranged(&R::railLenRight, frame.railLenRight());
        } else {
            // "No rail length" of a frame version that has none is no stuck
            // sensor: it does not continue the previous frame's run.
            record.railLenLeft.Update(-1.0f, false, context.constantLimit);
            record.railLenRight.Update(-1.0f, false, context.constantLimit);
        }
        if (version >= 9) {
            d.Unranged(&R::uskBuksXLeft, frame.accXLeft());
            d.Unranged(&R::uskBuksYLeft, frame.accYLeft());
            d.Unranged(&R::uskBuksZLeft, frame.accZLeft());
            d.Unranged(&R::uskBuksXRight, frame.accXRight());
            d.Unranged(&R::uskBuksYRight, frame.accYRight());
            d.Unranged(&R::uskBuksZRight, frame.accZRight());
            // The system coordinate is read only from version 9 on here. It uses the speed that
            // Header stored.
            d.SystemCoord();
        }
        d.Unranged(&R::rkvLeft, frame.rkvLeft());
        d.Unranged(&R::rkvRight, frame.rkvRight());
        // The frame's bk values are stored negated.
        d.Unranged(&R::bkLeft, -frame.bkLeft());
        d.Unranged(&R::bkRight, -frame.bkRight());
    } else {
        d.PprByVersion(version);
    }
    // The full decoder reads the RFID; the rail-profile-only decoder does not.
    d.Trailer(true);
    // The carry takes this frame with its gaps unrounded.
    d.Keep(carry, unrounded);
}

void DecodeFramePprOnly(VMvImportedParameter& record, const VMeasurementFrame& frame,
                        const VFrameDecodeContext& context, VFrameCarry* carry)
{
    Decoding d(record, frame, context, carry);
    d.Header();
    // The forced bits mark every geometry value corrupt, because this decoder does not decode
    // them.
    record.corrupt = ((static_cast<std::uint32_t>(frame.corrupt2()) << 16) | frame.corrupt()) | kPprOnlyCorrupt;
    // Only the button bits of kPprOnlyButtons survive.
    record.buttons = static_cast<std::uint16_t>(((frame.buttons2() << 8) | frame.buttons()) & kPprOnlyButtons);
    d.DppFromWay();
    d.Satellite();
    const int version = frame.GetVersion();
    record.version = version;
    if (version >= 4) {
        d.RideTime();
        d.PprByVersion(version);
        // In this decoder the system coordinate and the profile integers come from version 7 on.
        // In the full one the system coordinate comes from version 9 on.
        if (version >= 7) {
            d.VertWear(true);
            d.SystemCoord();
            d.PprIntegers();
        } else if (version >= 5) {
            d.VertWear(false);
            d.PprIntegers();
        }
        if (version >= 6)
            d.ShortIrregularities();
    } else {
        d.PprByVersion(version);
    }
    // No RFID is read.
    d.Trailer(false);
    // The gaps are not decoded here: the carry keeps them as they are.
    d.Keep(carry, nullptr);
}

VFrameDecodeContext VFrameDecodeContext::FromSettings(const VCalcOptions& options)
{
    VFrameDecodeContext context;
    // Any positive value of the PPR_ONLY option selects the rail-profile-only decoder.
    context.pprOnly = PPR_ONLY::Instance().value > 0;
    context.constantLimit = CONST_PARAM_ERROR::Instance().value;
    context.offsetPositive = ReadOffset(options, L"RA_COORD_OFFSET_POSITIVE_SPEED");
    context.offsetNegative = ReadOffset(options, L"RA_COORD_OFFSET_NEGATIVE_SPEED");
    return context;
}

VFrameDecodeContext VFrameDecodeContext::FromProcess()
{
    // Without the calculation options, the two offsets keep the context's default values.
    if (VSingleton<VCalcOptions>::IsInitialized())
        return FromSettings(*VSingleton<VCalcOptions>::Snapshot());
    VFrameDecodeContext context;
    context.pprOnly = PPR_ONLY::Instance().value > 0;
    context.constantLimit = CONST_PARAM_ERROR::Instance().value;
    return context;
}

namespace {

// The ride's next frame into a record made afresh: the decoder of the ride's
// kind, its runs carried on.
void DecodeRideFrame(VMvImportedParameter& record, const VMeasurementFrame& frame, const VFrameDecodeContext& context,
                     VFrameCarry& carry)
{
    // The decoder is chosen from the context, not from the frame.
    if (context.pprOnly)
        DecodeFramePprOnly(record, frame, context, &carry);
    else
        DecodeFrameFull(record, frame, context, &carry);
}

}  // namespace

VMvImportedParameter VFrameDecoder::Decode(const VMeasurementFrame& frame)
{
    // Each call returns a new record; carry_ moves on to this frame.
    VMvImportedParameter record;
    DecodeRideFrame(record, frame, context_, carry_);
    return record;
}

void VFrameDecoder::DecodeInPlace(const VMeasurementFrame& frame, VMvImportedParameter& record) noexcept
{
    // Built afresh where it stands: the decoders fill a new record, and
    // assigning one would copy its every slot once more. A record allocates
    // nothing, so its making cannot fail half way (noexcept: were it ever
    // to throw, no destroyed record is left behind).
    std::destroy_at(&record);
    std::construct_at(&record);
    // carry_ moves on exactly as it does in Decode.
    DecodeRideFrame(record, frame, context_, carry_);
}
