/*
 * Gives the curve limits as fixed answers with no table; only category 6 above 400 m reads a
 * value, LST_ANP_NORMA from the current options snapshot, on each call.
 */
#include "calclib/norms/curvenorms.h"

#include <limits>

#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"

double GetAnpHorizontalNorm(VTrainCategory category, double radius)
{
    if (category == 6 && radius > 400)
        return VSingleton<VDetectOptions>::Snapshot()->GetOptionByHash(HashName(L"LST_ANP_NORMA")).GetDouble() + 0.2;
    return 0.9;
}

double GetPsiNorm(VTrainCategory category)
{
    return category == 8 ? 0.9 : 0.6;
}

double GetWearNorm436(const VSpeeds&, double)
{
    return std::numeric_limits<double>::max();
}
