/*
 * Builds deviations, decoding options and coordinate lists for the detector tests. MakeOverstepAt
 * fills a default VOverstepSpec and hands it to MakeOverstep, and the instruction overload of
 * MakeDetectOptions does the same with a VOptionsSpec, so each default lives in the spec structs
 * alone.
 */
#include "calclib/detection/testing/detectiontesting.h"

#include <cmath>

#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/oversteps/overstep_analysis.h"

namespace testing_support {

VOverstepPtr MakeOverstep(const VOverstepSpec& spec)
{
    VOverstepData data;
    data.coord = spec.coord;
    // The range lies evenly around coord, so coord 100 with halfWidth 2 gives [98, 102], and the
    // default halfWidth 0 gives begin = end = coord.
    data.begin = spec.coord - spec.halfWidth;
    data.end = spec.coord + spec.halfWidth;
    data.value = spec.value;
    data.length = spec.length;
    data.degree = spec.degree;
    data.type = spec.type;
    data.prkSpeeds = spec.speeds;
    // An empty restriction set falls back to the speeds in force, so a spec that leaves restricted
    // alone restricts at its speeds (120/80 by default).
    data.restrictedSpeeds = spec.restricted.empty() ? spec.speeds : spec.restricted;
    return std::make_shared<VOverstepAnalysis>(std::move(data), 1, 1, spec.penalty);
}

VOverstepPtr MakeOverstepAt(double coord, double value, int64_t degree)
{
    VOverstepSpec spec;
    spec.coord = coord;
    spec.value = value;
    spec.degree = degree;
    return MakeOverstep(spec);
}

std::shared_ptr<const VDetectOptions> MakeDetectOptions(const VOptionsSpec& spec)
{
    auto options = std::make_shared<VDetectOptions>();
    // The instruction is written before the values, which are then applied in their order, so an
    // entry of values that names INSTRUCTION is set after it.
    SetOptionValue(*options, L"INSTRUCTION", spec.instruction);
    for (const auto& [name, value] : spec.values)
        SetOptionValue(*options, name, value);
    return options;
}

std::shared_ptr<const VDetectOptions> MakeDetectOptions(const std::wstring& instruction)
{
    VOptionsSpec spec;
    spec.instruction = instruction;
    return MakeDetectOptions(spec);
}

std::vector<double> CoordsOf(const std::vector<VOverstepPtr>& oversteps)
{
    std::vector<double> coords;
    // One coordinate per deviation, in the input's order; no deviations give an empty vector.
    for (const auto& o : oversteps)
        coords.push_back(o->GetCoord());
    return coords;
}

}  // namespace testing_support
