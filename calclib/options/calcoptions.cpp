/*
 * Builds the calculation options from their table. The path constructor builds them first through
 * delegation, then records the path and reads the file.
 */
#include "calclib/options/calcoptions.h"

#include "calclib/options/optiontables.h"

VCalcOptions::VCalcOptions()
{
    BuildOptions();
}

VCalcOptions::VCalcOptions(const std::wstring& path) : VCalcOptions()
{
    SetPath(path);
    ReadFrom(path);
}

void VCalcOptions::BuildOptions()
{
    BuildOptionSet(*this, GetCalcOptionTable());
}

double VCalcOptions::GetMinCurveAngle(bool lower) const
{
    constexpr uint64_t kMinCurveAngle = HashName(L"MIN_CURVE_ANGLE");
    double angle = GetOptionByHash(kMinCurveAngle).GetDouble();
    return lower ? angle - 10 : angle + 10;
}
