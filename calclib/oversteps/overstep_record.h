#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The fixed binary form of a stored deviation: one element of the ride
// stream "oversteps" and of the older array form of the deviation list in
// the data file. 2048 bytes, little-endian, no padding; every byte that no
// field below covers is zero. Texts are UTF-16 code units, zero-filled to
// the end of their field. Written in version 3; versions 0 to 2 differ only
// in the speed fields and are read too.
struct VOverstepRecord {
    static constexpr size_t Size = 2048;
    static constexpr int64_t CurrentVersion = 3;

    std::array<unsigned char, Size> bytes{};
};

// Byte offsets of the fields and their widths (texts in code units).
namespace overstep_record {
constexpr size_t Coord = 0;            // double, rounded to the metre
constexpr size_t Begin = 8;            // double, rounded
constexpr size_t End = 16;             // double, rounded
constexpr size_t Km = 24;              // int64
constexpr size_t Metre = 32;           // double (a float widened)
constexpr size_t Value = 40;           // double
constexpr size_t Length = 48;          // double
constexpr size_t Degree = 56;          // int64
constexpr size_t Description = 64;     // text
constexpr size_t Comment = 576;        // text, comments joined by TAB
constexpr size_t TypeName = 1088;      // text: flag words and short name
constexpr size_t PrkSpeeds = 1152;     // packed speeds (version 2 on), 48 bytes
constexpr size_t RestrictsSpeed = 1200;  // int64 0 or 1, written, never read
constexpr size_t Amount = 1208;        // int64
constexpr size_t Penalty = 1216;       // int64
constexpr size_t CloseToUpper = 1224;  // int64 0 or 1
constexpr size_t Excluded = 1232;      // byte
constexpr size_t Instruction = 1233;   // int16, unaligned
constexpr size_t Edited = 1235;        // byte
constexpr size_t Group = 1236;         // int8
constexpr size_t ExclusionReason = 1248;  // text, only when excluded
constexpr size_t Version = 1760;       // int64
constexpr size_t RestrictedSpeeds = 1768;  // packed speeds (version 2 on)
constexpr size_t TempSpeeds = 1816;    // packed speeds (version 3)
constexpr size_t Flags = 1864;         // int32, the whole type word
constexpr size_t StartDpp = 1868;      // int32
constexpr size_t Dpp = 1872;           // int32
constexpr size_t EndDpp = 1876;        // int32
constexpr size_t Norm = 1880;          // double
constexpr size_t CloseToUnsafe = 1888;  // byte
constexpr size_t OnSwitch = 1889;      // byte
constexpr size_t PassportRadius = 1896;  // float
constexpr size_t PassportLevel = 1900;   // float
constexpr size_t Prefix = 1904;        // text
constexpr size_t Side = 1968;          // int32
constexpr size_t Time = 1972;          // double, unaligned

constexpr size_t LongText = 256;   // code units of the description, comment and reason
constexpr size_t ShortText = 32;   // code units of the type name and the prefix
constexpr size_t SpeedsField = 48;

// Versions 0 and 1: speeds as int64 numbers (passenger, freight, empty
// train), version 1 also categories 4 and 7 behind the version field.
constexpr size_t OldPrkSpeeds = 1152;
constexpr size_t OldRestrictedSpeeds = 1176;
constexpr size_t OldPrkCategory4 = 1768;
constexpr size_t OldPrkCategory7 = 1776;
constexpr size_t OldRestrictedCategory4 = 1784;
constexpr size_t OldRestrictedCategory7 = 1792;
}  // namespace overstep_record
