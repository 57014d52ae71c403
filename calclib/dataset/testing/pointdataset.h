#pragma once

// A small data set made in memory for the calculators' tests: points at the
// coordinates given, a plain way of kilometres under them, and parameters
// filled point by point, each loaded as a ride's parameters are.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VDataSet;

namespace testing_support {

// ABS_COORD at the coordinates and APRINFO (a way of `kilometres` kilometres
// of 1000 m from km 1 at the absolute coordinate 0); movement and coordinate
// direction +1.
std::unique_ptr<VDataSet> MakePointDataSet(const std::vector<double>& x, int kilometres = 3);
// Points every `step` metres from `from` to `to` (both included).
std::vector<double> MakeCoordinates(double from, double to, double step);
// The float parameter of the code filled with f(x) at every point, loaded.
void FillByCoordinate(VDataSet& ds, int32_t code, const std::function<double(double)>& f);
void FillValues(VDataSet& ds, int32_t code, const std::vector<float>& values);
// Gives the data set its own calculation options with one of them changed.
void SetCalcOptionOf(VDataSet& ds, const std::wstring& name, const std::wstring& value);

}  // namespace testing_support
