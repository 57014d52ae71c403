/*
 * Picks the recorded channel an impulse list of a side and base reads, from the IMPULSE_SOURCE
 * option and, for base 10, a band number.
 */
#include "calclib/dataset/impulsesource.h"

#include "baselib/debugoption.h"
#include "calclib/options/calcoptions.h"
#include "vztlib/paramtypes.h"

int32_t GetImpulseSourceCode(int32_t side, int32_t base, const VCalcOptions& options)
{
    // The band number of the 1.0 m lists comes from the tuning value.
    return GetImpulseSourceCode(side, base, options, IMPULSE_RANGE10_SOURCE::Instance().value);
}

int32_t GetImpulseSourceCode(int32_t side, int32_t base, const VCalcOptions& options, int range10Source)
{
    const bool ppr = options.GetOption(L"IMPULSE_SOURCE").IsValue(L"ППР");
    const bool left = side < 0;
    // Base 2 reads band 1, base 7 band 2 and every other base band 3; for base 10 the given number
    // decides, so 2 on the right rail without "ППР" gives SHNR07.
    int band = base == 2 ? 1 : base == 7 ? 2 : 3;
    if (base == 10) {
        band = range10Source == 1 ? 1 : range10Source == 2 ? 2 : 3;
    }
    switch (band) {
    case 1:
        return ppr ? (left ? NER_SHORT_LEFT : NER_SHORT_RIGHT) : (left ? SHNL02 : SHNR02);
    case 2:
        return ppr ? (left ? NER_MID_LEFT : NER_MID_RIGHT) : (left ? SHNL07 : SHNR07);
    default:
        return ppr ? (left ? NER_LONG_LEFT : NER_LONG_RIGHT) : (left ? SHNL15 : SHNR15);
    }
}
