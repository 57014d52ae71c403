#pragma once

// The source parameter of an impulse irregularity list: the recorded band of
// its side that its base reads, by the option IMPULSE_SOURCE ("ППР": the
// NER_* channels, else the SHN* channels) and, for the 1.0 m lists, by the
// tuning value IMPULSE_RANGE10_SOURCE (1 the 0.2 m band, 2 the 0.7 m band,
// any other the 1.5 m band). The derived-code dispatch requires it and the
// list's calculator reads it: one rule for both.

#include <cstdint>

class VCalcOptions;

// side -1 left, +1 right; base 2, 7, 10 or 15 (decimetres).
int32_t GetImpulseSourceCode(int32_t side, int32_t base, const VCalcOptions& options);
// The same with the band of the 1.0 m lists given.
int32_t GetImpulseSourceCode(int32_t side, int32_t base, const VCalcOptions& options, int range10Source);
