/*
 * Maps the ZAZOR_SOURCE and PICTURE_SOURCE option values to channel codes. Each option is looked
 * up by the hash of its name and compared in turn against the known values.
 */
#include "calclib/geometry/datasources.h"

#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "vztlib/paramtypes.h"

int32_t GetZazorSourceCode(int32_t side, const VDetectOptions& options)
{
    const VOption& source = options.GetOptionByHash(HashName(L"ZAZOR_SOURCE"));
    // Only -1 means left; any other side, including 0, selects the right rail's code.
    const bool left = side == -1;
    if (source.IsValue(L"стандарт"))
        return left ? ZAZOR_LEFT : ZAZOR_RIGHT;
    if (source.IsValue(L"ППР"))
        return left ? PPR_ZAZOR_LEFT : PPR_ZAZOR_RIGHT;
    if (source.IsValue(L"Орбелиск"))
        return left ? RA_ZAZOR_LEFT : RA_ZAZOR_RIGHT;
    // An unrecognised value gives 0 rather than a default channel.
    return 0;
}

int32_t GetPictureSourceCode(const VDetectOptions& options)
{
    const VOption& source = options.GetOptionByHash(HashName(L"PICTURE_SOURCE"));
    if (source.IsValue(L"стандарт"))
        return PICTURES;
    if (source.IsValue(L"Орбелиск"))
        return RA_PICTURES;
    return 0;
}
