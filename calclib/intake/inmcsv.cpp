#include "calclib/intake/inmcsv.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "baselib/vtime.h"
#include "calclib/intake/csvlinewriter.h"
#include "calclib/intake/measurementframe.h"

namespace {

// How a column is written.
enum class Form {
    FrameNumber,   // the number passed with the frame, unsigned
    Fixed,         // fixed, 6 decimals
    Unsigned,      // base 10, the field read as unsigned
    Signed,        // base 10, the 32-bit field read as signed
    Hex,           // "0x" and lowercase hexadecimal, the field read as unsigned
    Corrupt,       // the texts of the corrupt-channel word
    CorruptPpr,    // the texts of the rail-profile corrupt-channel word
    WholeSeconds,  // a float64's whole part, truncated, as a signed 32-bit number
    DateTime,      // a uint32 as local date and time of seconds since 1970
    RideTime,      // timeHigh * 65536 + timeLow, unsigned
    RideDateTime,  // that count as local date and time
    TimeOfDay,     // a float64's whole seconds as local time of day; empty for 0
};

struct Column {
    std::wstring_view name;
    int fromVersion;  // 0: every version
    Form form;
    // The frame field read, by its name in the frame's field table; empty:
    // the column's own name (none for the frame number and the ride time).
    std::wstring_view field = {};
};

using enum Form;

// The columns in the order of a line.
constexpr Column kColumns[] = {
    {L"kadrNum", 0, FrameNumber},
    {L"absCoord", 0, Fixed},
    {L"width", 0, Fixed},
    {L"level", 0, Fixed},
    {L"distShort", 0, Fixed},
    {L"distLong", 0, Fixed},
    {L"grad", 0, Fixed},
    {L"pitLeft", 0, Fixed},
    {L"pitRight", 0, Fixed},
    {L"corrupt", 0, Corrupt},
    {L"corrPPR", 0, CorruptPpr},
    {L"widthBack", 0, Fixed},
    {L"height", 0, Fixed},
    {L"richLeft", 0, Fixed},
    {L"richRight", 0, Fixed},
    {L"curv", 0, Fixed},
    {L"buttons", 0, Hex},
    {L"speed", 0, Fixed},
    {L"kurs", 0, Fixed},
    {L"widthFront", 0, Fixed},
    {L"tempLeft", 0, Fixed},
    {L"zazorLeft", 0, Fixed},
    {L"wear", 0, Fixed},
    {L"wearLeft", 0, Fixed},
    {L"knLeft", 0, Fixed},
    {L"tempRight", 0, Fixed},
    {L"zazorRight", 0, Fixed},
    {L"ugonRight", 0, Fixed},
    {L"wearRight", 0, Fixed},
    {L"knRight", 0, Fixed},
    {L"uskVert", 0, Fixed},
    {L"uskHor", 0, Fixed},
    {L"ugonLeft", 0, Fixed},
    {L"corrupt2", 0, Hex},
    {L"buttons2", 0, Hex},
    {L"wayPassed", 0, Fixed},
    {L"wayStep", 0, Fixed},
    {L"gyrKren", 0, Fixed},
    {L"gyrTangage", 0, Fixed},
    {L"gyrKurs", 0, Fixed},
    {L"gyrLat", 0, Fixed},
    {L"gyrLong", 0, Fixed},
    {L"gyrSpeed", 0, Fixed},
    {L"uskLinear", 0, Fixed},
    {L"gpsStat", 0, Unsigned},
    {L"gpsLat", 0, Fixed},
    {L"gpsLong", 0, Fixed},
    {L"gpsAlt", 0, Fixed},
    {L"gpsTime", 0, WholeSeconds},
    {L"mzLeft", 0, Fixed},
    {L"mzRight", 0, Fixed},
    {L"pprWaypass", 0, Fixed},
    {L"pprWidth", 0, Fixed},
    {L"pprNakRight", 0, Fixed},
    {L"pprNakLeft", 0, Fixed},
    {L"pprPodRight", 0, Fixed},
    {L"pprPodLeft", 0, Fixed},
    {L"pprWearRight", 0, Fixed},
    {L"pprWearLeft", 0, Fixed},
    {L"dpp", 0, Signed},
    {L"pprWearIntLeft", 4, Fixed},
    {L"pprWearIntRight", 4, Fixed},
    {L"pprWearExtLeft", 4, Fixed},
    {L"pprWearExtRight", 4, Fixed},
    {L"version", 4, Unsigned},
    {L"timeLow", 4, Unsigned},
    {L"timeHigh", 4, Unsigned},
    {L"wearVertRight", 5, Fixed},
    {L"wearVertLeft", 5, Fixed},
    {L"pprDpp", 5, Signed},
    {L"fileCode", 5, Hex},
    {L"kadrCode", 5, Hex},
    {L"notUsed1", 5, Hex},
    {L"notUsed2", 5, Hex},
    {L"shnl02", 6, Fixed},
    {L"shnr02", 6, Fixed},
    {L"shnl07", 6, Fixed},
    {L"shnr07", 6, Fixed},
    {L"shnl15", 6, Fixed},
    {L"shnr15", 6, Fixed},
    {L"xml", 6, Fixed},
    {L"yml", 6, Fixed},
    {L"zml", 6, Fixed},
    {L"xmr", 6, Fixed},
    {L"ymr", 6, Fixed},
    {L"zmr", 6, Fixed},
    {L"railLenLeft", 8, Fixed},
    {L"railLenRight", 8, Fixed},
    {L"accXLeft", 9, Fixed},
    {L"accYLeft", 9, Fixed},
    {L"accZLeft", 9, Fixed},
    {L"accXRight", 9, Fixed},
    {L"accYRight", 9, Fixed},
    {L"accZRight", 9, Fixed},
    {L"accXLeftMax", 9, Fixed},
    {L"accYLeftMax", 9, Fixed},
    {L"accZLeftMax", 9, Fixed},
    {L"accXRightMax", 9, Fixed},
    {L"accYRightMax", 9, Fixed},
    {L"accZRightMax", 9, Fixed},
    {L"raSysCoord", 9, Unsigned},
    {L"rfid", 9, Unsigned},
    {L"zalvirTime", 9, Unsigned},
    {L"zalvirTime (dec)", 9, DateTime, L"zalvirTime"},
    {L"rideTime", 9, RideTime},
    {L"rideTime (dec)", 9, RideDateTime},
    {L"gpsTime (dec)", 9, TimeOfDay, L"gpsTime"},
};

constexpr std::size_t kColumnCount = std::size(kColumns);

// The frame field of each column, looked up once in the frame's field table;
// null for the columns that read no single field.
const std::array<const VFrameField*, kColumnCount>& ColumnFields()
{
    static const std::array<const VFrameField*, kColumnCount> fields = [] {
        std::array<const VFrameField*, kColumnCount> found{};
        for (std::size_t i = 0; i < kColumnCount; ++i) {
            const Column& c = kColumns[i];
            if (c.form == FrameNumber || c.form == RideTime || c.form == RideDateTime)
                continue;
            found[i] = FindFrameField(c.field.empty() ? c.name : c.field);
            if (found[i] == nullptr)
                throw std::logic_error("inm.csv column without a frame field");
        }
        return found;
    }();
    return fields;
}

bool Included(const Column& column, int version)
{
    return column.fromVersion == 0 || version >= column.fromVersion;
}

// An integer field's bits, as unsigned (no integer column reads a real field).
std::uint32_t ReadUnsigned(const VMeasurementFrame& frame, const VFrameField& field)
{
    switch (field.type) {
    case VFrameFieldType::U8: return frame.Get<std::uint8_t>(field.offset);
    case VFrameFieldType::U16: return frame.Get<std::uint16_t>(field.offset);
    case VFrameFieldType::U32: return frame.Get<std::uint32_t>(field.offset);
    case VFrameFieldType::F32:
    case VFrameFieldType::F64: break;
    }
    return 0;
}

// A field's value as a double (a float widened).
double ReadReal(const VMeasurementFrame& frame, const VFrameField& field)
{
    switch (field.type) {
    case VFrameFieldType::F32: return frame.Get<float>(field.offset);
    case VFrameFieldType::F64: return frame.Get<double>(field.offset);
    default: return ReadUnsigned(frame, field);
    }
}

// The whole part of a value, truncated toward zero, as a signed 32-bit
// number. A value beyond that range, or no number at all, gives the smallest
// one, the value the processor's own conversion gives for them.
std::int32_t WholePart(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// The fields of a time (never negative) as "%0Ni" of printf writes them,
// one after the other with the separators given ("-- ::" gives
// "2024-03-05 07:08:09"). Written digit by digit: a line is built for every
// frame received, and a format object per field cost more than the rest of
// the line.
std::wstring TimeText(std::initializer_list<std::pair<int, int>> fields, const wchar_t* separators)
{
    std::wstring text;
    for (const auto& [value, width] : fields) {
        if (!text.empty())
            text += *separators++;
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        for (auto n = end - digits; n < width; ++n)
            text += L'0';
        text.append(digits, end);
    }
    return text;
}

// Local date and time of a count of seconds since 1970; a count that cannot
// be converted gives the all-zero record, "0000-00-00 00:00:00".
std::wstring DateTimeText(time64_t seconds)
{
    const VTime t(seconds);
    return TimeText({{t.year, 4}, {t.month, 2}, {t.day, 2}, {t.hour, 2}, {t.minute, 2}, {t.second, 2}}, L"-- ::");
}

std::wstring TimeOfDayText(double seconds)
{
    if (seconds == 0.0)
        return {};
    const double whole = std::trunc(seconds);
    // Beyond the range of VTime a count gives the all-zero record.
    const VTime t = std::isfinite(whole) && std::fabs(whole) < 1e15 ? VTime(static_cast<time64_t>(whole)) : VTime::Zero();
    return TimeText({{t.hour, 2}, {t.minute, 2}, {t.second, 2}}, L"::");
}

std::uint32_t RideTimeOf(const VMeasurementFrame& frame)
{
    return static_cast<std::uint32_t>(frame.timeHigh()) * 65536u + frame.timeLow();
}

struct FlagText {
    int bit;
    const wchar_t* text;
};

// The corrupt-channel word: bits 13 and 14 are each written twice, once in
// their place and once near the end; bits 16 and above never come from the
// frame's 16-bit field.
constexpr FlagText kCorruptFlags[] = {
    {1, L"W "},    {2, L"L "},    {3, L"DSh "}, {4, L"DLg "},  {5, L"G "},   {6, L"PL "},   {7, L"PR "},
    {14, L"WF "},  {9, L"H "},    {10, L"RL "}, {11, L"RR "},  {13, L"K "},  {8, L"WB "},   {16, L"Wr "},
    {17, L"WrL "}, {18, L"WrR "}, {15, L"PPR "}, {20, L"ZL "}, {21, L"ZR "}, {22, L"WrPPR "}, {30, L"MZL "},
    {31, L"MZR "}, {13, L"StL "}, {14, L"StR "}, {30, L"RLL "}, {31, L"RLR "},
};

constexpr FlagText kPprCorruptFlags[] = {
    {0, L"W "},      {1, L"NkL "},    {4, L"NkR "},    {5, L"PdL "},    {6, L"PdR "},  {7, L"WrL "}, {8, L"WrR "},
    {9, L"WrInL "},  {10, L"WrInR "}, {11, L"WrExL "}, {12, L"WrExR "}, {2, L"WrVL "}, {3, L"WrVR "},
};

template <std::size_t N>
std::wstring FlagsText(std::uint32_t word, const FlagText (&table)[N])
{
    std::wstring text;
    for (const FlagText& f : table)
        if (word & (std::uint32_t{1} << f.bit))
            text += f.text;
    return text;
}

}  // namespace

std::wstring CorruptFlagsText(std::uint32_t word)
{
    return FlagsText(word, kCorruptFlags);
}

std::wstring PprCorruptFlagsText(std::uint16_t word)
{
    return FlagsText(word, kPprCorruptFlags);
}

int GetInmCsvColumnCount(int version)
{
    int count = 0;
    for (const Column& c : kColumns)
        count += Included(c, version) ? 1 : 0;
    return count;
}

std::wstring FormatInmCsvHeader(int version)
{
    VCsvLineWriter line;
    for (const Column& c : kColumns)
        if (Included(c, version))
            line.WriteText(c.name);
    line.EndLine();
    return line.GetText();
}

std::wstring FormatInmCsvLine(const VMeasurementFrame& frame, std::uint32_t frameNumber)
{
    const int version = frame.GetVersion();
    const auto& fields = ColumnFields();
    VCsvLineWriter line;
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        const Column& c = kColumns[i];
        if (!Included(c, version))
            continue;
        const VFrameField* field = fields[i];
        switch (c.form) {
        case FrameNumber: line.WriteDecimal(frameNumber); break;
        case Fixed: line.WriteFixed(ReadReal(frame, *field)); break;
        case Unsigned: line.WriteDecimal(ReadUnsigned(frame, *field)); break;
        case Signed: line.WriteDecimal(static_cast<std::int32_t>(ReadUnsigned(frame, *field))); break;
        case Hex: line.WriteHex(ReadUnsigned(frame, *field)); break;
        case Corrupt: line.WriteText(CorruptFlagsText(ReadUnsigned(frame, *field))); break;
        case CorruptPpr: line.WriteText(PprCorruptFlagsText(static_cast<std::uint16_t>(ReadUnsigned(frame, *field)))); break;
        case WholeSeconds: line.WriteDecimal(WholePart(ReadReal(frame, *field))); break;
        case DateTime: line.WriteText(DateTimeText(ReadUnsigned(frame, *field))); break;
        case RideTime: line.WriteDecimal(RideTimeOf(frame)); break;
        case RideDateTime: line.WriteText(DateTimeText(RideTimeOf(frame))); break;
        case TimeOfDay: line.WriteText(TimeOfDayText(ReadReal(frame, *field))); break;
        }
    }
    line.EndLine();
    return line.TakeText();
}
