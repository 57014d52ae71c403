/*
 * Instantiates the field-walk forms for the distance, division, point, traffic and line-class
 * records. Also defines the text helpers of the distance and division records.
 */
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

template class VAprinfoFields<VAprinfoDistRecord, VAprinfoBasicRecord>;
template class VAprinfoFields<VAprinfoDivisionRecord, VAprinfoObjectRecord>;
template class VAprinfoFields<VAprinfoPntRecord, VAprinfoObjectRecord>;
template class VAprinfoFields<VAprinfoTrafficRecord, VAprinfoBasicRecord>;
template class VAprinfoFields<VAprinfoLineClassRecord, VAprinfoBasicRecord>;

// ---------------------------------------------------------- track distance

std::wstring VAprinfoDistRecord::GetText() const { return distType + L"-" + pchCode; }

// ---------------------------------------------------------------- division

std::wstring VAprinfoDivisionRecord::GetPchText() const { return distType + L"-" + pchCode; }

// Prefixes each non-empty code and joins the parts with the separator. With all four codes set and
// ", " as separator, the result is four prefixed parts separated by ", ". The last separator is
// added only when the pdb code is non-empty.
std::wstring VAprinfoDivisionRecord::GetSectionText(const std::wstring& separator) const
{
    std::wstring result;
    if (!pchCode.empty())
        result += distType + L"-" + pchCode;
    if (!result.empty())
        result += separator;
    if (!pchuCode.empty())
        result += L"ПЧУ-" + pchuCode;
    if (!result.empty())
        result += separator;
    if (!pdCode.empty())
        result += L"ПД-" + pdCode;
    if (!result.empty() && !pdbCode.empty())
        result += separator;
    if (!pdbCode.empty())
        result += L"ПДБ-" + pdbCode;
    return result;
}

// True when none of the four codes is set; distType is not checked.
bool VAprinfoDivisionRecord::IsEmpty() const
{
    return pchCode.empty() && pchuCode.empty() && pdCode.empty() && pdbCode.empty();
}
