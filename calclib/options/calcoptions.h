#pragma once

#include <string>

#include "calclib/options/optionset.h"

// The calculation methods: curves and plan, profile, wear, joints, station
// tracks, image servers, imports and exports (file ".calcoptions").
class VCalcOptions : public VOptionSet {
public:
    static constexpr const char* kClassName = "class VCalcOptions";
    static constexpr const wchar_t* kFileName = L".calcoptions";

    VCalcOptions();
    explicit VCalcOptions(const std::wstring& path);

    void BuildOptions();

    // MIN_CURVE_ANGLE as a number, minus 10 for the lower bound, plus 10 for
    // the upper one.
    double GetMinCurveAngle(bool lower) const;
};
