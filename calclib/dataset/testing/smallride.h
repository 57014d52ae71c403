#pragma once

// A small ride data set made in memory for the tests of the derived lists:
// points at a fixed step from the absolute coordinate 0, a plain way of
// kilometres from 101 under them, all of it one track distance (loaded,
// with its situation), and float
// parameters filled point by point. Every code it fills is loaded.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class VDataSet;

namespace testing_support {

// count points, step metres apart; kilometres of 1000 m enough to cover them.
std::unique_ptr<VDataSet> MakeSmallRide(uint64_t count, double step = 1.0);

// The float parameter of the code over every point: value(i); corrupt(i)
// when given.
void FillParameter(VDataSet& ds, int32_t code, const std::function<double(uint64_t)>& value,
                   const std::function<bool(uint64_t)>& corrupt = nullptr);

// The data set's calculation options with one option changed.
void SetDataSetCalcOption(VDataSet& ds, const std::wstring& name, const std::wstring& value);

// After a change of the a-priori data: the situation taken from it anew.
void RefreshSituation(VDataSet& ds);

}  // namespace testing_support
