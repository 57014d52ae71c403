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
#include "calclib/options/testing/scopedoptions.h"

namespace testing_support {

// The zero-line switches on ("Да") and PASSPORT_PRIORITY "средний".
void ResetZeroLineOptions();

// The polyline through the break points, 0 outside them.
double Polyline(const std::deque<point_t>& breaks, double x);
// Points every `step` metres on [from, to] on the polyline, with seeded
// normal noise of sigma `noise`.
std::deque<point_t> SampleCurve(const std::deque<point_t>& breaks, double from, double to, double step,
                                double noise = 0, uint64_t seed = 1);

// A test of the zero-line steps: new option sets with the switches at their
// defaults, the log at debug level, and the records the test wrote at hand.
// The options and the log's level are back as found when the test ends.
class ZeroLineLogTest : public ::testing::Test {
protected:
    ZeroLineLogTest() { ResetZeroLineOptions(); }
    std::vector<std::wstring> Logged() const { return log_.Texts(); }
    bool WasLogged(const std::wstring& text) const { return log_.Has(text); }

private:
    ScopedOptions options_;
    LogCapture log_{VLOG_DEBUG};
};

}  // namespace testing_support
