#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "baselib/constset.h"

// The vocabulary of deviation types: the layout of the type word, its short
// name and its classifier code, and the constant sets of type codes that the
// detectors, the kilometre assessment and the reports share.
//
// The type word: bits 0 to 15 the type code, bits 24 to 26 three variant
// flags set from the track situation at the deviation; the other bits zero.
// The tables and sets are constants built at compile time: read-only, no
// lock, safe from every thread.

inline constexpr uint32_t OVERSTEP_TYPE_MASK = 0xFFFFu;
// Flag words "м ", "ис ", "гр ".
inline constexpr uint32_t OVERSTEP_FLAG1 = 1u << 24;
inline constexpr uint32_t OVERSTEP_FLAG2 = 1u << 25;
inline constexpr uint32_t OVERSTEP_FLAG3 = 1u << 26;

// The type code of a type word.
constexpr uint32_t GetOverstepTypeCode(uint32_t word)
{
    return word & OVERSTEP_TYPE_MASK;
}

// One row of a code table: a whole type word and its text.
struct VOverstepTypeRow {
    uint32_t word;
    const wchar_t* text;
};

// The short-name table (203 rows, ascending by word; word 0 has the empty
// name) and the classifier-code table (53 rows, ascending by word). Names and
// codes repeat between rows.
std::span<const VOverstepTypeRow> GetOverstepShortNameTable();
std::span<const VOverstepTypeRow> GetOverstepClassifierTable();

// The name of the row of the whole word; the empty text when it has none.
std::wstring GetOverstepShortName(uint32_t word);
// The 12-digit classifier code of the row of the whole word; the empty text
// when it has none (the export of incidents then carries no code rather than
// one that is no code at all).
std::wstring GetOverstepClassifierCode(uint32_t word);
// The first word, in ascending order, whose short name equals the text
// exactly; 0 when none does.
uint32_t GetOverstepTypeByShortName(const std::wstring& name);
// "м ", "ис ", "гр " for the flags set, in that order; empty for a plain word.
std::wstring GetOverstepFlagWords(uint32_t word);

// ---------------------------------------------------------------------------
// Shared sets of type words. Flagged words are found only when asked with
// the whole type word; asking with the type code finds the plain codes.

namespace overstep_type_words {

// The flags as the tables write them: 5+F1 is the word F1 | 5.
inline constexpr uint32_t F1 = OVERSTEP_FLAG1;
inline constexpr uint32_t F2 = OVERSTEP_FLAG2;
inline constexpr uint32_t F3 = OVERSTEP_FLAG3;

inline constexpr auto MainPenaltyTypes = MakeConstSet<uint32_t>(
    1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 17, 18, 37, 38, 53, 54, 55, 74, 77, 81, 84, 85, 86, 87, 92, 93, 96, 101,
    102, 103, 104, 10011, F1 | 5, F1 | 6, F2 | 5, F2 | 6, F1 | F2 | 5, F1 | F2 | 6, F1 | 13, F1 | 14, F1 | 9, F1 | 11,
    F3 | 11, F1 | F3 | 11);
inline constexpr auto CurvePenaltyTypes = MakeConstSet<uint32_t>(56, 57, 58, 59, 76, 94, 10083);
inline constexpr auto ExtraPenaltyTypes = MakeConstSet<uint32_t>(4, 21, 22, 83, 90, 97, 20100, 20101);
inline constexpr auto AssessedTypes = MakeConstSet<uint32_t>(
    1, 2, 3, 4, 5, 6, 9, 11, 12, 13, 14, 17, 18, 21, 22, 37, 38, 56, 57, 58, 59, 74, 76, 77, 84, 85, 86, 87, 90, 92,
    93, 96, 101, 102, 103, 104, 10011, 10012, 20100, 20101, F1 | 5, F1 | 6, F2 | 5, F2 | 6, F1 | F2 | 5, F1 | F2 | 6,
    F1 | 13, F1 | 14, F1 | 9, F1 | 11, F3 | 11, F1 | F3 | 11);
inline constexpr auto ControlMeanTypes = MakeConstSet<uint32_t>(
    29, 30, 10016, 10017, 10018, 10036, 10043, 10044, 10047, 10048, 10051, 10052, 10055, 10056, 10057, 10058, 10066,
    10067, 10074);
inline constexpr auto ControlDeviationTypes = MakeConstSet<uint32_t>(
    44, 45, 10019, 10020, 10021, 10037, 10045, 10046, 10049, 10050, 10053, 10054, 10068, 10069, 10070, 10071, 10072,
    10073, 10075);
inline constexpr auto ControlSectionTypes = UniteConstSets(ControlMeanTypes, ControlDeviationTypes, 10038u);
inline constexpr auto PitTypes =
    MakeConstSet<uint32_t>(5, 6, F1 | 5, F1 | 6, F2 | 5, F2 | 6, F1 | F2 | 5, F1 | F2 | 6);
inline constexpr auto LeftPitTypes = MakeConstSet<uint32_t>(5, F1 | 5, F2 | 5, F1 | F2 | 5);
inline constexpr auto RightPitTypes = MakeConstSet<uint32_t>(6, F1 | 6, F2 | 6, F1 | F2 | 6);
inline constexpr auto MultiplePitFlags = MakeConstSet<uint32_t>(F2 | 5, F2 | 6, F1 | F2 | 5, F1 | F2 | 6);
inline constexpr auto RichTypes = MakeConstSet<uint32_t>(13, 14, 92, F1 | 13, F1 | 14);
inline constexpr auto DistortionTypes = MakeConstSet<uint32_t>(11, F1 | 11, F3 | 11, F1 | F3 | 11);
inline constexpr auto LevelTypes = MakeConstSet<uint32_t>(9, F1 | 9);
inline constexpr auto StarredInclinationTypes = MakeConstSet<uint32_t>(10039, 10040, 10041, 10042);
inline constexpr auto StarredNpkTypes = MakeConstSet<uint32_t>(10076, 10077, 10078, 10079);
// The kilometre assessment of "ЦП-515" and "ЦП-617" counts degree-2
// deviations of KmDegree2Types, degree-3 ones of Degree3CountedTypeCodes and
// Degree3GaugeTypeCodes, and speed restrictions of
// RestrictionCountedTypeCodes; it asks with the type code.
inline constexpr auto KmDegree2Types = MakeConstSet<uint32_t>(0, 1, 2, 5, 6, 9, 11, 13, 14, 92);
inline constexpr auto Degree3CountedTypeCodes = MakeConstSet<uint32_t>(0, 5, 6, 9, 11, 13, 14, 92);
inline constexpr auto Degree3GaugeTypeCodes = MakeConstSet<uint32_t>(1, 2);
inline constexpr auto RestrictionCountedTypeCodes =
    MakeConstSet<uint32_t>(1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 14, 17, 18, 19, 37, 38, 53, 54, 55, 56, 57, 58, 59, 74,
                           75, 76, 77, 81, 84, 85, 92, 94);

}  // namespace overstep_type_words

using overstep_type_words::AssessedTypes;
using overstep_type_words::ControlDeviationTypes;
using overstep_type_words::ControlMeanTypes;
using overstep_type_words::ControlSectionTypes;
using overstep_type_words::CurvePenaltyTypes;
using overstep_type_words::Degree3CountedTypeCodes;
using overstep_type_words::Degree3GaugeTypeCodes;
using overstep_type_words::DistortionTypes;
using overstep_type_words::ExtraPenaltyTypes;
using overstep_type_words::KmDegree2Types;
using overstep_type_words::LeftPitTypes;
using overstep_type_words::LevelTypes;
using overstep_type_words::MainPenaltyTypes;
using overstep_type_words::MultiplePitFlags;
using overstep_type_words::PitTypes;
using overstep_type_words::RestrictionCountedTypeCodes;
using overstep_type_words::RichTypes;
using overstep_type_words::RightPitTypes;
using overstep_type_words::StarredInclinationTypes;
using overstep_type_words::StarredNpkTypes;

constexpr bool IsDegree2CountedType(uint32_t code) { return KmDegree2Types.contains(code); }
constexpr bool IsDegree3CountedType(uint32_t code) { return Degree3CountedTypeCodes.contains(code); }
constexpr bool IsDegree3GaugeType(uint32_t code) { return Degree3GaugeTypeCodes.contains(code); }
constexpr bool IsRestrictionCountedType(uint32_t code) { return RestrictionCountedTypeCodes.contains(code); }

// ---------------------------------------------------------------------------
// Kinds of a deviation, told by its type code.

class VBasicOverstep;

bool IsRichOverstep(const VBasicOverstep& overstep);
bool IsPitOverstep(const VBasicOverstep& overstep);
bool IsDistortionOverstep(const VBasicOverstep& overstep);
inline bool IsRichOverstep(const std::shared_ptr<VBasicOverstep>& overstep) { return IsRichOverstep(*overstep); }
inline bool IsPitOverstep(const std::shared_ptr<VBasicOverstep>& overstep) { return IsPitOverstep(*overstep); }
inline bool IsDistortionOverstep(const std::shared_ptr<VBasicOverstep>& overstep)
{
    return IsDistortionOverstep(*overstep);
}
// A pit of the side: -1 the left pits, 1 the right pits, any other side
// every pit.
bool IsPitOverstepOnSide(const VBasicOverstep& overstep, int32_t side);
inline bool IsPitOverstepOnSide(const std::shared_ptr<VBasicOverstep>& overstep, int32_t side)
{
    return IsPitOverstepOnSide(*overstep, side);
}
