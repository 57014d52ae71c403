/*
 * Averaging base of unbalanced acceleration, in metres, by speed band.
 */
#include "calclib/norms/speed_bases.h"

double ANP_BASE::GetValue(const VSpeed& speed) const
{
    if (speed > 140)
        return 70.0;
    if (speed > 60)
        return 50.0;
    return 30.0;
}
