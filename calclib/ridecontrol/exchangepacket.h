#pragma once

// The coordinate exchange packet: the car's position, sent with every frame
// of a network ride to the other systems on board. 157 bytes, packed,
// little-endian; the short form is its first 149 bytes. The layout is one
// table of fields that the builder and the byte-exact tests walk. Texts go
// out in CP1251, as in the coordinate service's answers (the receivers are
// the same systems), cut to the field less one byte and zero-filled.
//
// Errors: building never throws and never allocates once a text has been
// converted (the converted bytes are kept while the text stays the same).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr std::size_t kExchangePacketSize = 157;
inline constexpr std::size_t kExchangePacketShortSize = 149;

using VCoordExchangePacket = std::array<std::uint8_t, kExchangePacketSize>;

// What a field of the packet holds.
enum class VExchangeField {
    Signature,    // "ExChAnGe", no terminating zero
    Km,           // kilometre of the railway coordinate
    Metre,        // metre of it, truncated toward zero
    DirCode,      // direction code read with automatic base
    WayName,      // CP1251
    StationText,  // CP1251, the station or stretch at the coordinate
    AbsCoord,     // corrected absolute coordinate, m
    MetreExact,   // metre of the railway coordinate
    Course,       // KURS
    Speed,        //
    Width,        // WIDTH
    Level,        // LEVEL
    Roll,         // KREN
    Pitch,        // TANGAGE
    Dpp,          // odometer count
    Corrected,    // 1 when markers corrected the coordinate
    PartTime,     // the ride part's time value (long form only)
};

enum class VExchangeFieldType { Chars, I32, I64, U8, F32, F64, Text };

struct VExchangeFieldSpec {
    VExchangeField field;
    std::size_t offset;
    std::size_t size;
    VExchangeFieldType type;
};

// In the order of the offsets; the fields cover every byte.
std::span<const VExchangeFieldSpec> ExchangePacketLayout();

// A text field's bytes, converted once for as long as the text stays the same.
template <std::size_t N>
class VCp1251Field {
public:
    // The field for the text: its CP1251 bytes, at most N - 1, then zeros.
    const std::array<std::uint8_t, N>& For(const std::wstring& text);

private:
    std::wstring text_;
    std::array<std::uint8_t, N> bytes_{};
    bool made_ = false;
};

// Everything the packet carries.
struct VExchangeValues {
    std::int32_t km = 0;
    double metre = 0.0;
    std::int32_t dirCode = 0;
    const std::array<std::uint8_t, 8>* wayName = nullptr;        // null: zeros
    const std::array<std::uint8_t, 80>* stationText = nullptr;   // null: zeros
    double absCoord = 0.0;
    float course = 0.0f;
    float speed = 0.0f;
    float width = 0.0f;
    float level = 0.0f;
    float roll = 0.0f;
    float pitch = 0.0f;
    std::int32_t dpp = 0;
    bool corrected = false;
    std::int64_t partTime = 0;
};

// Fills all 157 bytes.
void WriteExchangePacket(VCoordExchangePacket& packet, const VExchangeValues& values);

// The packet's length for the configuration's PacketFormat: 157 when it is
// not 0, else 149.
inline std::size_t ExchangePacketLength(int packetFormat)
{
    return packetFormat != 0 ? kExchangePacketSize : kExchangePacketShortSize;
}

extern template class VCp1251Field<8>;
extern template class VCp1251Field<80>;
