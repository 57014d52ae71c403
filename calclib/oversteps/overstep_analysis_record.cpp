// The fixed 2048-byte form of a stored deviation (ride stream "oversteps"
// and the older array form of the deviation list).
#include <algorithm>
#include <bit>
#include <limits>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/bytes.h"

namespace rec = overstep_record;
using namespace vzt_bytes;

namespace {

// A signed value travels as its bits in an unsigned 64-bit word; LoadI64 reverses the cast, so -1
// comes back as -1.
void StoreI64(unsigned char* b, size_t at, int64_t v) { StoreU64(b + at, static_cast<uint64_t>(v)); }
int64_t LoadI64(const unsigned char* b, size_t at) { return static_cast<int64_t>(LoadU64(b + at)); }

// bit_cast keeps every bit of the number, so values such as NaN or -0.0 come back exactly as
// stored.
void StoreF64(unsigned char* b, size_t at, double v) { StoreU64(b + at, std::bit_cast<uint64_t>(v)); }
double LoadF64(const unsigned char* b, size_t at) { return std::bit_cast<double>(LoadU64(b + at)); }
void StoreF32(unsigned char* b, size_t at, float v) { StoreU32(b + at, std::bit_cast<uint32_t>(v)); }
float LoadF32(const unsigned char* b, size_t at) { return std::bit_cast<float>(LoadU32(b + at)); }

// At most width - 1 code units, so the field always ends in a zero unit; a
// surrogate pair is never split.
void StoreText(unsigned char* b, size_t at, size_t width, const std::wstring& text)
{
    // The field is width UTF-16 units of two bytes each, starting at byte at.
    const std::u16string units = WStringToUtf16(text);
    // Leaves room for the terminating zero unit. That zero is not written here; it comes from the
    // fill(0) that ToRecord does first.
    size_t n = std::min(units.size(), width - 1);
    // Applies only when the text was cut: a high surrogate as the last kept unit is dropped so
    // that no half pair is stored. Example: width 4 and a text of two letters and one surrogate
    // pair gives four units and n = 3; units[2] is high, so n becomes 2.
    if (n > 0 && n < units.size() && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF)
        --n;
    for (size_t i = 0; i < n; ++i)
        StoreU16(b + at + 2 * i, static_cast<uint16_t>(units[i]));
}

// Up to the first zero unit, never beyond the field.
std::wstring LoadText(const unsigned char* b, size_t at, size_t width)
{
    std::u16string units;
    // Stops after width units even without a zero, so a full field never reads into the next one.
    for (size_t i = 0; i < width; ++i) {
        const uint16_t u = LoadU16(b + at + 2 * i);
        if (u == 0)
            break;
        units.push_back(static_cast<char16_t>(u));
    }
    return Utf16ToWString(units);
}

void StoreSpeeds(unsigned char* b, size_t at, const VSpeeds& speeds)
{
    // The speeds go through their packed form, one 16-bit word per entry of VPackedSpeeds.
    VPackedSpeeds words{};
    speeds.Pack(words);
    for (size_t i = 0; i < words.size(); ++i)
        StoreU16(b + at + 2 * i, static_cast<uint16_t>(words[i]));
}

VSpeeds LoadSpeeds(const unsigned char* b, size_t at)
{
    VPackedSpeeds words{};
    // Read as unsigned and cast back to a signed 16-bit word, so negative words return as they
    // were packed.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<int16_t>(LoadU16(b + at + 2 * i));
    VSpeeds speeds;
    speeds.SetFromPacked(words);
    return speeds;
}

// A speed of the older versions: a negative number is no speed. One above
// what the packed form of the later versions holds (a signed 16-bit word) is
// no speed either, with a log line: kept, it would be saved packed and come
// back as another speed (65596 km/h as 60), a restriction turned into
// another.
VSpeed LoadOldSpeed(const unsigned char* b, size_t at)
{
    // Each old speed sits in its own 8-byte signed slot.
    const int64_t v = LoadI64(b, at);
    if (v < 0)
        return VSpeed();
    if (v > std::numeric_limits<int16_t>::max()) {
        VLogStream(VLOG_WARN) << L"Запись отступления: скорость " << v << L" км/ч (смещение " << at
                              << L") вне допустимого диапазона, не взята";
        return VSpeed();
    }
    return VSpeed(static_cast<int32_t>(v));
}

VSpeeds LoadOldSpeeds(const unsigned char* b, size_t at)
{
    // Three consecutive 8-byte slots, in order.
    return VSpeeds(LoadOldSpeed(b, at), LoadOldSpeed(b, at + 8), LoadOldSpeed(b, at + 16));
}

}  // namespace

void VOverstepAnalysis::ToRecord(VOverstepRecord& record) const
{
    // Zeroes every byte first. Unused fields then read as 0, every text field ends in a zero unit,
    // and the exclusion reason stays empty when the deviation is not excluded.
    record.bytes.fill(0);
    unsigned char* b = record.bytes.data();
    StoreF64(b, rec::Coord, GetCoord());
    StoreF64(b, rec::Begin, GetBegin());
    StoreF64(b, rec::End, GetEnd());
    StoreI64(b, rec::Km, GetWayCoord().km);
    StoreF64(b, rec::Metre, static_cast<double>(GetWayCoord().m));
    StoreF64(b, rec::Value, GetValue());
    StoreF64(b, rec::Length, GetLength());
    StoreI64(b, rec::Degree, GetDegree());
    StoreText(b, rec::Description, rec::LongText, GetDebugString());
    StoreText(b, rec::Comment, rec::LongText, GetCommentTextTabbed());
    // The readable type name; FromRecord parses it only when the flags field is 0.
    StoreText(b, rec::TypeName, rec::ShortText, GetOverstepFlagWords(GetFlags()) + GetOverstepShortName(GetType()));
    StoreSpeeds(b, rec::PrkSpeeds, GetPrkSpeeds());
    StoreI64(b, rec::RestrictsSpeed, RestrictsSpeed() ? 1 : 0);
    StoreI64(b, rec::Amount, GetAmount());
    StoreI64(b, rec::Penalty, GetPenalty());
    StoreI64(b, rec::CloseToUpper, IsCloseToUpper() ? 1 : 0);
    b[rec::Excluded] = IsExcluded() ? 1 : 0;
    StoreU16(b + rec::Instruction, static_cast<uint16_t>(ToStoredInstructionCode(instruction_)));
    b[rec::Edited] = edited_ ? 1 : 0;
    // One signed byte: groups from -128 to 127 come back unchanged through the int8_t read in
    // FromRecord.
    b[rec::Group] = static_cast<unsigned char>(static_cast<int8_t>(GetGroup()));
    if (IsExcluded())
        StoreText(b, rec::ExclusionReason, rec::LongText, GetExclusionReason());
    // The version decides, on reading, which speed layout FromRecord takes.
    StoreI64(b, rec::Version, VOverstepRecord::CurrentVersion);
    StoreSpeeds(b, rec::RestrictedSpeeds, GetRestrictedSpeeds());
    StoreSpeeds(b, rec::TempSpeeds, GetTempSpeeds());
    StoreU32(b + rec::Flags, GetFlags());
    StoreI32(b + rec::StartDpp, GetStartDpp());
    StoreI32(b + rec::Dpp, GetDpp());
    StoreI32(b + rec::EndDpp, GetEndDpp());
    StoreF64(b, rec::Norm, GetNorm());
    b[rec::CloseToUnsafe] = IsCloseToUnsafe() ? 1 : 0;
    b[rec::OnSwitch] = IsOnSwitch() ? 1 : 0;
    StoreF32(b, rec::PassportRadius, static_cast<float>(GetPassportRadius()));
    StoreF32(b, rec::PassportLevel, static_cast<float>(GetPassportLevel()));
    StoreText(b, rec::Prefix, rec::ShortText, GetPrefixText());
    StoreI32(b + rec::Side, GetSide());
    StoreF64(b, rec::Time, GetTime());
}

// b must point at a whole record in one of the layouts this method tells apart by version; the
// bytes are not checked, and the method returns true in every case.
bool VOverstepAnalysis::FromRecord(const unsigned char* b)
{
    data_.coord = LoadF64(b, rec::Coord);
    data_.begin = LoadF64(b, rec::Begin);
    data_.end = LoadF64(b, rec::End);
    data_.wayCoord = VWayCoord(static_cast<int32_t>(LoadI64(b, rec::Km)), static_cast<float>(LoadF64(b, rec::Metre)));
    data_.value = LoadF64(b, rec::Value);
    data_.length = LoadF64(b, rec::Length);
    data_.degree = LoadI64(b, rec::Degree);
    description_ = LoadText(b, rec::Description, rec::LongText);
    group_ = static_cast<int8_t>(b[rec::Group]);
    // The flags field gives the type. A flags field of 0 falls back to looking the type up by the
    // stored short name.
    data_.type = LoadU32(b + rec::Flags);
    if (data_.type == 0)
        data_.type = GetOverstepTypeByShortName(LoadText(b, rec::TypeName, rec::ShortText));
    SetCommentText(LoadText(b, rec::Comment, rec::LongText));
    SetPrefixText(LoadText(b, rec::Prefix, rec::ShortText));

    const int64_t version = LoadI64(b, rec::Version);
    // Versions 0 and 1 hold three speeds each in 8-byte slots, and version 1 adds categories 4 and
    // 7 from separate slots. Versions 2 and up use the packed form, and only version 3 also reads
    // the temporary speeds. A negative version sets no speeds.
    if (version == 0 || version == 1) {
        data_.prkSpeeds = LoadOldSpeeds(b, rec::OldPrkSpeeds);
        data_.restrictedSpeeds = LoadOldSpeeds(b, rec::OldRestrictedSpeeds);
        if (version == 1) {
            data_.prkSpeeds.SetSpeed(4, LoadOldSpeed(b, rec::OldPrkCategory4));
            data_.prkSpeeds.SetSpeed(7, LoadOldSpeed(b, rec::OldPrkCategory7));
            data_.restrictedSpeeds.SetSpeed(4, LoadOldSpeed(b, rec::OldRestrictedCategory4));
            data_.restrictedSpeeds.SetSpeed(7, LoadOldSpeed(b, rec::OldRestrictedCategory7));
        }
    } else if (version >= 2) {
        data_.prkSpeeds = LoadSpeeds(b, rec::PrkSpeeds);
        data_.restrictedSpeeds = LoadSpeeds(b, rec::RestrictedSpeeds);
        if (version == 3)
            data_.tempSpeeds = LoadSpeeds(b, rec::TempSpeeds);
    }

    // Written as a 64-bit signed value; only its value narrowed to int32 is kept.
    amount_ = static_cast<int32_t>(LoadU64(b + rec::Amount));
    penalty_ = static_cast<int32_t>(LoadU64(b + rec::Penalty));
    data_.closeToUpper = LoadU64(b + rec::CloseToUpper) != 0;
    // Only a set byte excludes, with the stored reason; a 0 byte leaves any earlier exclusion in
    // place.
    if (b[rec::Excluded] != 0)
        Exclude(LoadText(b, rec::ExclusionReason, rec::LongText));
    edited_ = b[rec::Edited] != 0;
    // The 16-bit word is read back as a signed 16-bit value before it is decoded.
    instruction_ = FromStoredInstructionCode(static_cast<int16_t>(LoadU16(b + rec::Instruction)));
    data_.dpp = LoadI32(b + rec::Dpp);
    data_.startDpp = LoadI32(b + rec::StartDpp);
    data_.endDpp = LoadI32(b + rec::EndDpp);
    data_.norm = LoadF64(b, rec::Norm);
    data_.closeToUnsafe = b[rec::CloseToUnsafe] != 0;
    data_.onSwitch = b[rec::OnSwitch] != 0;
    data_.passportLevel = LoadF32(b, rec::PassportLevel);
    data_.passportRadius = LoadF32(b, rec::PassportRadius);
    data_.side = LoadI32(b + rec::Side);
    data_.time = LoadF64(b, rec::Time);
    // The record holds no hash: it is computed from the values loaded above, so this line must
    // stay after them. The number in row restarts at 0.
    hash_ = ComputeHash();
    numberInRow_ = 0;
    return true;
}
