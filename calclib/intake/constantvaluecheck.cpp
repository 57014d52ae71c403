/*
 * Gives VConstantValueCheck its limit from the CONST_PARAM_ERROR setting and its warning, and
 * builds the float, double and int32 slots once here.
 */
#include "calclib/intake/constantvaluecheck.h"

#include "baselib/log.h"
#include "calclib/options/mvdebug.h"
#include "vztlib/paramtypes.h"

int GetConstantValueLimit()
{
    return CONST_PARAM_ERROR::Instance().value;
}

void WarnConstantValue(std::int32_t code)
{
    const wchar_t* name = GetParameterName(code);
    // A null name is logged as an empty one.
    VLogStream(VLOG_WARN) << L"Параметр " << (name ? name : L"") << L" помечен как сбойный: константа";
}

template class VConstantValueCheck<float>;
template class VConstantValueCheck<double>;
template class VConstantValueCheck<std::int32_t>;
