#pragma once

// The answers of the coordinate service: the old 313-byte form ("CXANSWER")
// and the new 1024-byte form ("CXANSWRX"), each laid out once as a table of
// fields that every builder and the byte-exact tests walk. Numbers are
// little-endian, with no padding; text fields go out in CP1251, the code page
// the other programs on the car read, cut to the field's size less one byte
// and filled with zero bytes. The ride side builds its current-position
// answers in the same layouts.
//
// Errors: the builders never throw for any value; a character that CP1251
// lacks goes out as '?'.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class VAprinfo;

inline constexpr size_t kCoordAnswerSize = 313;
inline constexpr size_t kCoordAnswerExSize = 1024;

// The old and the new answer, byte for byte as they go on the wire.
using CoordAnswer = std::array<uint8_t, kCoordAnswerSize>;
using CoordAnswerEx = std::array<uint8_t, kCoordAnswerExSize>;

// What a field of an answer holds.
enum class VCoordField {
    Signature,       // "CXANSWER" / "CXANSWRX"
    Dpp,             // odometer count of the answer
    Valid,           // 1 when position data follow
    AbsCoord,        // absolute coordinate, m
    Km,              // km of the railway coordinate
    Metre,           // metre within the km
    DirCodeNumber,   // direction code read as a number
    DirCodeText,     // direction code as written
    WayName,         //
    DirName,         // direction name, or the no-data text
    StationText,     // station or stretch at the coordinate
    PchCodeNumber,   // track-distance code read as a number
    PchName,         //
    PchText,         // track-distance designation
    Speed,           // km/h, filled by the ride side only
    RideTime,        // seconds since 1970
    Direction,       // direction of travel
    RideValues,      // four 8-byte values, filled by the ride side only
    RoadCode,        //
    RoadName,        //
    CarName,         // measuring car's name
    CarCode,         // measuring car's EKASUI code
    EkasuiRoadCode,  // EKASUI code stored for the road code
    Version,         // program version
    Picket,          // picket number at the coordinate
    DirType,         // 0 line, 1 station, 2 park
    HostId,          // first text of the host identity
    Fragment,        // third text of the host identity
    RideInts,        // two int32, filled by the ride side only
};

enum class VCoordFieldType {
    Chars,  // fixed characters (the signature)
    U8,
    U32,
    I32,
    I64,
    F32,
    F64,
    Text,   // CP1251, zero-terminated within the field
    Raw,    // bytes that only the ride side fills
};

struct VCoordFieldSpec {
    VCoordField field;
    size_t offset;
    size_t size;
    VCoordFieldType type;
};

// The two layouts, in the order of their offsets. Bytes no field covers are
// zero.
std::span<const VCoordFieldSpec> CoordAnswerLayout();
std::span<const VCoordFieldSpec> CoordAnswerExLayout();
// The field of a layout; throws std::out_of_range when the layout lacks it.
const VCoordFieldSpec& FindCoordField(std::span<const VCoordFieldSpec> layout, VCoordField field);

// Everything an answer can carry; each builder fills what its form holds.
struct VCoordAnswerValues {
    uint32_t dpp = 0;
    uint8_t valid = 0;
    double absCoord = 0.0;
    int32_t km = 0;
    float metre = 0.0f;
    int32_t dirCodeNumber = 0;
    std::wstring dirCodeText;
    std::wstring wayName;
    std::wstring dirName;
    std::wstring stationText;
    int32_t pchCodeNumber = 0;
    std::wstring pchName;
    std::wstring pchText;
    float speed = 0.0f;
    int64_t rideTime = 0;
    int32_t direction = 0;
    std::wstring roadCode;
    std::wstring roadName;
    std::wstring carName;
    std::wstring carCode;
    std::wstring ekasuiRoadCode;
    std::string version;  // ASCII
    int32_t picket = 0;
    int32_t dirType = 0;
    std::wstring hostId;
    std::wstring fragment;
};

// Writes the values into the buffer along the layout: the buffer is zeroed
// first, the signature given is written at 0.
void WriteCoordAnswer(std::span<uint8_t> buffer, std::span<const VCoordFieldSpec> layout, const char* signature,
                      const VCoordAnswerValues& values);

// A text field: the CP1251 bytes of the text, at most size - 1 of them, the
// rest zero. CP1251 has one byte per character, so a cut never splits one.
void WriteCoordText(uint8_t* field, size_t size, const std::wstring& text);

// A number written as text, read with automatic base: "0x" hexadecimal, a
// leading "0" octal, else decimal, after optional blanks and sign; 0 when the
// text does not start with a number, held to the int32 range.
int32_t ReadCoordCodeNumber(const std::wstring& text);

// What the answers carry besides the a-priori data: the ride side's time and
// direction, the measuring car and the host identity.
struct VCoordAnswerContext {
    int64_t rideTime = 0;
    int32_t direction = 0;
    std::wstring carName;
    std::wstring carCode;
    std::wstring hostId;
    std::wstring fragment;
};

// Answers for the absolute coordinate x, valid 1: km and metre from the
// a-priori km list (extrapolated beyond it), the way's texts and the texts
// at x ("Выход за пределы направления", "ПЧ-0" outside the direction, as
// the look-ups give them).
CoordAnswer BuildCoordAnswer(uint32_t dpp, double x, const VCoordAnswerContext& context, const VAprinfo& aprinfo);
CoordAnswerEx BuildCoordAnswerEx(uint32_t dpp, double x, const VCoordAnswerContext& context,
                                 const VAprinfo& aprinfo);

// The no-data text of the direction-name field: "NO DATA", "NO APRINFO",
// "NO DPP" or "NO DPP|NO APRINFO".
std::wstring CoordNoDataText(bool pointsValid, bool aprinfoLoaded);
// All zero but "CXANSWER" (in both sizes), the DPP, valid 0, the no-data
// text, "0" as direction code text, and in the old form "0" as
// track-distance designation, in the new form the program version.
CoordAnswer BuildNoDataAnswer(uint32_t dpp, bool pointsValid, bool aprinfoLoaded);
CoordAnswerEx BuildNoDataAnswerEx(uint32_t dpp, bool pointsValid, bool aprinfoLoaded);

// The DPP of an answer of either form (offset 8).
uint32_t ReadCoordAnswerDpp(std::span<const uint8_t> answer);
