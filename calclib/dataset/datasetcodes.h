#pragma once

// The code tables of the data set: which codes its members serve, in the
// order the members are made, loaded, released and written.

#include <array>
#include <cstdint>

namespace dataset_codes {

// The float parameters kept in the shared map, in the order they are made.
inline constexpr std::array<int32_t, 84> kGenericFloatCodes{
    26,  27,  28,  29,  185, 186, 31,  32,  33,  34,  35,  30,  36,  37,  38,  39,  40,  41,  46,  47,  48,
    49,  50,  51,  52,  53,  65,  66,  67,  68,  69,  70,  71,  74,  75,  72,  73,  76,  77,  253, 254, 258,
    259, 159, 160, 161, 162, 163, 164, 191, 192, 193, 194, 195, 196, 209, 210, 211, 212, 213, 214, 215, 216,
    217, 218, 228, 229, 230, 231, 232, 233, 234, 235, 243, 246, 247, 248, 249, 250, 251, 252, 61,  62,  63};

// The float parameters that are members of their own (besides ANP_REAL and
// PSI_REAL, which are kept per train category).
inline constexpr std::array<int32_t, 54> kMemberFloatCodes{
    7,   78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  94,  96,  100, 101, 102,
    103, 109, 111, 112, 113, 114, 115, 116, 239, 117, 118, 119, 120, 121, 122, 123, 124, 130,
    131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 145, 178, 179, 180, 182, 183, 197, 198};

inline constexpr std::array<int32_t, 4> kDoubleCodes{57, 58, 59, 60};
inline constexpr std::array<int32_t, 3> kPulseCodes{10, 240, 169};
inline constexpr std::array<int32_t, 8> kUlongCodes{167, 168, 219, 220, 221, 222, 244, 245};
inline constexpr std::array<int32_t, 4> kCorruptBlockCodes{155, 156, 157, 158};
inline constexpr std::array<int32_t, 5> kUgonCodes{16, 17, 236, 237, 238};
inline constexpr std::array<int32_t, 10> kZazorCodes{42, 43, 44, 45, 241, 242, 256, 257, 171, 172};
inline constexpr std::array<int32_t, 4> kPictureCodes{165, 260, 166, 208};
inline constexpr std::array<int32_t, 4> kZeroLineCodes{223, 224, 225, 226};

// Stored float parameters whose corrupt marks come with CORRUPT.
inline constexpr std::array<int32_t, 44> kCorruptFloatCodes{
    26,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  46,  47,  48,  65,  66,  67,  68,  69,  70,
    71,  72,  73,  74,  75,  76,  77,  209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 228, 229, 230, 231, 243};

// Stored 4-byte floats without corrupt marks.
inline constexpr std::array<int32_t, 40> kPlainFloatCodes{
    27,  40,  41,  49,  50,  51,  52,  53,  61,  62,  63,  159, 160, 161, 162, 163, 164, 185, 186, 191,
    192, 193, 194, 195, 196, 232, 233, 234, 235, 246, 247, 248, 249, 250, 251, 252, 253, 254, 258, 259};

// The corrupt blocks by code (the registry gives 157 and 158 one key).
struct CodeBlock {
    int32_t code;
    int32_t block;
};
inline constexpr std::array<CodeBlock, 4> kCorruptBlocks{{{155, 13}, {156, 158}, {157, 216}, {158, 217}}};

}  // namespace dataset_codes
