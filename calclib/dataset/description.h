#pragma once

// The ride's description record: the 1020 bytes of the data file's header
// that belong to the data set (the car, the way, the ride's times and its
// railway section). Its fields are listed once, in kDescriptionFields; the
// setters, the file-type check and the tests walk that table.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "baselib/vtime.h"
#include "baselib/waycoord.h"

// Fields of the description record.
enum class VDescriptionField {
    PointCount,          // u32, number of points
    RideTime,            // VTime, start of the ride
    RoadNumericCode,     // u32, written 0
    WayNumericCode,      // u32, written 0
    ShortTrack,          // text, first 3 bytes of the track number
    SignFactor,          // i8
    CarNumber,           // text
    DataSource,          // text, the ride description
    SectionText,         // text
    DirectionName,       // text
    CreationTime,        // VTime
    SaveTime,            // VTime
    RideSection,         // VRideSection
    StationNumericCode,  // u32, written 0
    TrackNumber,         // text
    StartLatitudeFloat,  // float, radians
    StartLongitudeFloat, // float, radians
    StartLatitude,       // double, radians
    StartLongitude,      // double, radians
    WayCode,             // text
    StationCode,         // text
    RoadCode,            // text, the way at the middle of the ride
    DirectionTypeFlag,   // byte, 1 when DirectionType holds a value
    DirectionType,       // byte
    TrailType,           // byte
};

enum class VDescriptionKind { U32, I8, Byte, Text, Time, Section, Float, Double };

struct VDescriptionFieldInfo {
    VDescriptionField field;
    const char* name;
    uint32_t offset;
    uint32_t width;
    VDescriptionKind kind;
};

inline constexpr uint32_t kDescriptionSize = 1020;

// Every field, in the order of its offset.
inline constexpr std::array<VDescriptionFieldInfo, 25> kDescriptionFields{{
    {VDescriptionField::PointCount, "PointCount", 0, 4, VDescriptionKind::U32},
    {VDescriptionField::RideTime, "RideTime", 4, 16, VDescriptionKind::Time},
    {VDescriptionField::RoadNumericCode, "RoadNumericCode", 20, 4, VDescriptionKind::U32},
    {VDescriptionField::WayNumericCode, "WayNumericCode", 24, 4, VDescriptionKind::U32},
    {VDescriptionField::ShortTrack, "ShortTrack", 28, 4, VDescriptionKind::Text},
    {VDescriptionField::SignFactor, "SignFactor", 32, 1, VDescriptionKind::I8},
    {VDescriptionField::CarNumber, "CarNumber", 33, 16, VDescriptionKind::Text},
    {VDescriptionField::DataSource, "DataSource", 57, 256, VDescriptionKind::Text},
    {VDescriptionField::SectionText, "SectionText", 317, 256, VDescriptionKind::Text},
    {VDescriptionField::DirectionName, "DirectionName", 573, 256, VDescriptionKind::Text},
    {VDescriptionField::CreationTime, "CreationTime", 829, 16, VDescriptionKind::Time},
    {VDescriptionField::SaveTime, "SaveTime", 845, 16, VDescriptionKind::Time},
    {VDescriptionField::RideSection, "RideSection", 861, 20, VDescriptionKind::Section},
    {VDescriptionField::StationNumericCode, "StationNumericCode", 881, 4, VDescriptionKind::U32},
    {VDescriptionField::TrackNumber, "TrackNumber", 885, 32, VDescriptionKind::Text},
    {VDescriptionField::StartLatitudeFloat, "StartLatitudeFloat", 917, 4, VDescriptionKind::Float},
    {VDescriptionField::StartLongitudeFloat, "StartLongitudeFloat", 921, 4, VDescriptionKind::Float},
    {VDescriptionField::StartLatitude, "StartLatitude", 925, 8, VDescriptionKind::Double},
    {VDescriptionField::StartLongitude, "StartLongitude", 933, 8, VDescriptionKind::Double},
    {VDescriptionField::WayCode, "WayCode", 941, 16, VDescriptionKind::Text},
    {VDescriptionField::StationCode, "StationCode", 957, 16, VDescriptionKind::Text},
    {VDescriptionField::RoadCode, "RoadCode", 973, 16, VDescriptionKind::Text},
    {VDescriptionField::DirectionTypeFlag, "DirectionTypeFlag", 989, 1, VDescriptionKind::Byte},
    {VDescriptionField::DirectionType, "DirectionType", 990, 1, VDescriptionKind::Byte},
    {VDescriptionField::TrailType, "TrailType", 991, 1, VDescriptionKind::Byte},
}};

constexpr const VDescriptionFieldInfo& GetDescriptionField(VDescriptionField field)
{
    return kDescriptionFields[static_cast<size_t>(field)];
}

// The UTF-8 form of a text as far as it fits a zero-terminated field of
// `width` bytes: whole characters only, at most width - 1 bytes.
std::string CutUtf8ToField(const std::wstring& text, size_t width);

// The record, little-endian, packed. Bytes no field names stay 0.
class VDataSetDescription {
public:
    // All zero but the ride section's size word 20.
    VDataSetDescription();

    const std::array<unsigned char, kDescriptionSize>& GetBytes() const { return bytes_; }
    void SetBytes(const unsigned char* bytes) { std::copy(bytes, bytes + kDescriptionSize, bytes_.begin()); }

    uint32_t GetU32(VDescriptionField field) const;
    void SetU32(VDescriptionField field, uint32_t value);
    int8_t GetI8(VDescriptionField field) const;
    void SetI8(VDescriptionField field, int8_t value);
    uint8_t GetByte(VDescriptionField field) const;
    void SetByte(VDescriptionField field, uint8_t value);
    float GetFloat(VDescriptionField field) const;
    void SetFloat(VDescriptionField field, float value);
    double GetDouble(VDescriptionField field) const;
    void SetDouble(VDescriptionField field, double value);
    VTime GetTime(VDescriptionField field) const;
    void SetTime(VDescriptionField field, const VTime& time);
    VRideSection GetRideSection() const;
    void SetRideSection(const VRideSection& section);
    // The text up to its zero byte (the whole field when it has none).
    std::wstring GetText(VDescriptionField field) const;
    // Zeroes the field, then writes what fits of the text and a zero byte.
    void SetText(VDescriptionField field, const std::wstring& text);
    // Zeroes the field.
    void Clear(VDescriptionField field);
    // The field's first byte is not zero.
    bool HasText(VDescriptionField field) const;

    bool operator==(const VDataSetDescription&) const = default;

private:
    unsigned char* At(VDescriptionField field, VDescriptionKind kind);
    const unsigned char* At(VDescriptionField field, VDescriptionKind kind) const;

    std::array<unsigned char, kDescriptionSize> bytes_{};
};
