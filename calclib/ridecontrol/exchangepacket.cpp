/*
 * Fills the exchange packet from VExchangeValues, little-endian. The layout table gives each
 * field's offset, width and wire type. WriteExchangePacket walks that table and, by type, takes
 * the field's integer or real value, narrows it to the wire width and copies it in. Text fields
 * arrive as ready byte arrays, which VCp1251Field builds with WriteCoordText and keeps,
 * re-encoding only when the text changes.
 */
#include "calclib/ridecontrol/exchangepacket.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "calclib/ridecontrol/coordanswer.h"

namespace {

using F = VExchangeField;
using T = VExchangeFieldType;

// The fields lie back to back and end at byte 157. PartTime starts at the odd offset 149, so every
// write goes through memcpy rather than a typed store.
constexpr VExchangeFieldSpec kLayout[] = {
    {F::Signature, 0, 8, T::Chars},  {F::Km, 8, 4, T::I32},         {F::Metre, 12, 4, T::I32},
    {F::DirCode, 16, 4, T::I32},     {F::WayName, 20, 8, T::Text},  {F::StationText, 28, 80, T::Text},
    {F::AbsCoord, 108, 8, T::F64},   {F::MetreExact, 116, 4, T::F32}, {F::Course, 120, 4, T::F32},
    {F::Speed, 124, 4, T::F32},      {F::Width, 128, 4, T::F32},    {F::Level, 132, 4, T::F32},
    {F::Roll, 136, 4, T::F32},       {F::Pitch, 140, 4, T::F32},    {F::Dpp, 144, 4, T::I32},
    {F::Corrected, 148, 1, T::U8},   {F::PartTime, 149, 8, T::I64},
};

template <class V>
void Put(std::uint8_t* at, V value)
{
    // The wire is little-endian, as is every machine this program runs on.
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(at, &value, sizeof value);
}

// The metre truncated toward zero, held to the int32 range (a NaN is 0).
std::int32_t TruncatedMetre(double metre)
{
    // The negated comparison also rejects NaN, since any comparison with NaN is false. For
    // example, 3e9 gives 0 and -12.7 gives -12.
    if (!(std::fabs(metre) < 2147483647.0))
        return 0;
    return static_cast<std::int32_t>(metre);
}

std::int64_t IntegerOf(const VExchangeValues& v, F field)
{
    switch (field) {
    case F::Km:
        return v.km;
    case F::Metre:
        return TruncatedMetre(v.metre);
    case F::DirCode:
        return v.dirCode;
    case F::Dpp:
        return v.dpp;
    case F::Corrected:
        return v.corrected ? 1 : 0;
    case F::PartTime:
        return v.partTime;
    default:
        return 0;
    }
}

double RealOf(const VExchangeValues& v, F field)
{
    switch (field) {
    case F::AbsCoord:
        return v.absCoord;
    case F::MetreExact:
        return v.metre;
    case F::Course:
        return v.course;
    case F::Speed:
        return v.speed;
    case F::Width:
        return v.width;
    case F::Level:
        return v.level;
    case F::Roll:
        return v.roll;
    case F::Pitch:
        return v.pitch;
    default:
        return 0.0;
    }
}

void WriteText(std::uint8_t* at, std::size_t size, const std::uint8_t* bytes)
{
    // A missing text writes zeros over the whole field, so the field never keeps bytes from an
    // earlier write.
    if (bytes)
        std::memcpy(at, bytes, size);
    else
        std::memset(at, 0, size);
}

}  // namespace

std::span<const VExchangeFieldSpec> ExchangePacketLayout()
{
    return kLayout;
}

template <std::size_t N>
const std::array<std::uint8_t, N>& VCp1251Field<N>::For(const std::wstring& text)
{
    // Encodes only on the first call or when the text differs. The returned reference stays valid,
    // but its contents change on the next call with other text.
    if (!made_ || text != text_) {
        text_ = text;
        WriteCoordText(bytes_.data(), N, text);
        made_ = true;
    }
    return bytes_;
}

// Explicit instantiations for the two text widths: 8 for the way name and 80 for the station text.
// They are needed because the template body is defined only in this file.
template class VCp1251Field<8>;
template class VCp1251Field<80>;

void WriteExchangePacket(VCoordExchangePacket& packet, const VExchangeValues& v)
{
    for (const VExchangeFieldSpec& spec : kLayout) {
        std::uint8_t* at = packet.data() + spec.offset;
        switch (spec.type) {
        case T::Chars:
            std::memcpy(at, "ExChAnGe", 8);
            break;
        case T::I32:
            Put(at, static_cast<std::int32_t>(IntegerOf(v, spec.field)));
            break;
        case T::I64:
            Put(at, IntegerOf(v, spec.field));
            break;
        case T::U8:
            *at = static_cast<std::uint8_t>(IntegerOf(v, spec.field));
            break;
        case T::F32:
            Put(at, static_cast<float>(RealOf(v, spec.field)));
            break;
        case T::F64:
            Put(at, RealOf(v, spec.field));
            break;
        case T::Text:
            WriteText(at, spec.size,
                      spec.field == F::WayName ? (v.wayName ? v.wayName->data() : nullptr)
                                               : (v.stationText ? v.stationText->data() : nullptr));
            break;
        }
    }
}
