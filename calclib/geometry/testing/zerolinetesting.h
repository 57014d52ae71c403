#pragma once

// Test support of the zero lines: the decoding-mode switches they read, and
// the curve stretches the fits and the construction are tried on.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "baselib/mathlib.h"
#include "baselib/testing/logcapture.h"

namespace geometry_testing {

// Sets an option of the process-wide decoding-mode set, marks the set
// initialised and publishes the snapshot the zero-line checks read.
void SetDetectOption(const std::wstring& name, const std::wstring& value);
// The zero-line switches on ("Да") and PASSPORT_PRIORITY "средний".
void ResetZeroLineOptions();

// The polyline through the break points, 0 outside them.
double Polyline(const std::deque<point_t>& breaks, double x);
// Points every `step` metres on [from, to] on the polyline, with seeded
// normal noise of sigma `noise`.
std::deque<point_t> SampleCurve(const std::deque<point_t>& breaks, double from, double to, double step,
                                double noise = 0, uint64_t seed = 1);

// A test of the zero-line steps: the switches at their defaults, the log at
// debug level, and the records the test wrote at hand.
class ZeroLineLogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<std::wstring> Logged() const { return testing_support::LogTextsSince(logStart_); }
    bool WasLogged(const std::wstring& text) const;

private:
    size_t logStart_ = 0;
};

}  // namespace geometry_testing
