#pragma once

// Which of the ride's channels stands for "the" rail-gap list and "the"
// picture list, as the decoding modes choose them.

#include <cstdint>

class VDetectOptions;

// ZAZOR_SOURCE: "стандарт" gives ZAZOR_LEFT/ZAZOR_RIGHT (42/43), "ППР"
// PPR_ZAZOR_LEFT/PPR_ZAZOR_RIGHT (241/242), "Орбелиск" RA_ZAZOR_LEFT/
// RA_ZAZOR_RIGHT (256/257); any other value 0. Side -1 is the left rail, any
// other the right one.
int32_t GetZazorSourceCode(int32_t side, const VDetectOptions& options);

// PICTURE_SOURCE: "стандарт" gives PICTURES (165), "Орбелиск" RA_PICTURES
// (260); any other value 0.
int32_t GetPictureSourceCode(const VDetectOptions& options);
