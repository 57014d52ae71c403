/*
 * Default answers of VDataSetAccess for data sets that keep no picture lists, straight marks or
 * side tracks, plus the picture-list code check and its error.
 */
#include "calclib/geometry/datasetaccess.h"

#include "calclib/geometry/planelements.h"
#include "vztlib/paramtypes.h"

bool IsPictureListCode(int32_t code)
{
    return code == PICTURES || code == PPR_GRAPH || code == TRACKMEASURE || code == RA_PICTURES;
}

VSimpleException MakeNotPictureListError(int32_t code)
{
    return VSimpleException(std::wstring(L"Параметр ") + GetParameterKey(code) + L" не может быть возвращен как VPictureList",
                            L"");
}

const VPictureList& VDataSetAccess::GetPictureList(int32_t code)
{
    // A code outside the picture-list set throws; every picture-list code gets the same shared
    // empty list.
    if (!IsPictureListCode(code))
        throw MakeNotPictureListError(code);
    static const VPictureList none;
    return none;
}

const VStraightMarkSource& VDataSetAccess::GetStraightMarkSource()
{
    return GetNoStraightMarks();
}

const VSidewaySource& VDataSetAccess::GetSidewaySource()
{
    return GetNoSideways();
}
