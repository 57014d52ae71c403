#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <stdexcept>
#include <string>

#include "baselib/fft.h"

namespace {

constexpr double kPi = 3.141592653589793;

TEST(LowPassSinc, OddOrderIsRefused)
{
    try {
        MakeLowPassSinc(3, 0.1);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Odd value expected fft.cpp:", 0), 0u) << e.what();
    }
}

TEST(LowPassSinc, SmallKernelSumsToOne)
{
    const auto taps = MakeLowPassSinc(4, 0.5);
    ASSERT_EQ(taps.size(), 5u);
    // The window's zeros fall on the first tap and on the one before the
    // last; the outer sinc values are zero.
    EXPECT_NEAR(taps[0], 0.0, 1e-12);
    EXPECT_NEAR(taps[1], 0.63 / (0.63 + 0.63 * kPi / 2), 1e-12);
    EXPECT_NEAR(taps[1], 0.389, 5e-4);
    EXPECT_NEAR(taps[2], 0.611, 5e-4);
    EXPECT_NEAR(taps[3], 0.0, 1e-12);
    EXPECT_NEAR(taps[4], 0.0, 1e-12);
    double sum = 0;
    for (double t : taps)
        sum += t;
    EXPECT_NEAR(sum, 1.0, 1e-15);
}

TEST(LowPassSinc, LongKernelHasUnitGainAtZeroFrequency)
{
    const auto taps = MakeLowPassSinc(100, 0.2);
    ASSERT_EQ(taps.size(), 101u);
    double sum = 0;
    for (double t : taps)
        sum += t;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_NEAR(taps[0], 0.0, 1e-15);  // weight 0 at the first tap
}

TEST(BlackmanWindow, Values)
{
    const VBlackmanWindowFunction w;
    EXPECT_NEAR(w.GetValue(0, 5), 0.0, 1e-15);
    EXPECT_NEAR(w.GetValue(2, 5), 1.0, 1e-15);  // middle of 4 intervals
    EXPECT_NEAR(w.GetValue(4, 5), 0.0, 1e-15);
    EXPECT_NEAR(w.GetValue(1, 5), 0.42 - 0.5 * std::cos(kPi / 2) + 0.08 * std::cos(kPi), 1e-15);
}

TEST(KernelSpectrum, TransformLength)
{
    EXPECT_EQ(GetKernelTransformLength(0), 0u);
    EXPECT_EQ(GetKernelTransformLength(1), 1u);
    EXPECT_EQ(GetKernelTransformLength(8), 8u);
    EXPECT_EQ(GetKernelTransformLength(9), 10u);
    EXPECT_EQ(GetKernelTransformLength(144), 178u);
}

TEST(KernelSpectrum, IsTheForwardTransformOfThePaddedKernel)
{
    const std::deque<double> taps{0.5, -1.0, 2.0, 0.25, 3.0, 1.5, -0.75, 0.125, 1.0, 2.5};
    const auto spectrum = ComputeKernelSpectrum(taps);
    ASSERT_EQ(spectrum.size(), 11u);
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
        std::complex<double> expected = 0;
        for (std::size_t n = 0; n < taps.size(); ++n)
            expected += taps[n] * std::polar(1.0, -2 * kPi * double(k * n) / double(spectrum.size()));
        EXPECT_NEAR(spectrum[k].real(), expected.real(), 1e-12) << k;
        EXPECT_NEAR(spectrum[k].imag(), expected.imag(), 1e-12) << k;
    }
}

TEST(BandPassSinc, KernelOf144TapsAnd178SpectrumValues)
{
    const VBandPassSinc filter(0.0278, 0.0417);
    EXPECT_EQ(filter.GetTapCount(), 144u);
    EXPECT_EQ(filter.GetSpectrumSize(), 178u);
    EXPECT_THROW(filter.GetSpectrumValue(178), std::out_of_range);

    // Band-pass: (nearly) no gain at zero frequency, the greatest gain
    // inside the band, high frequencies stopped.
    EXPECT_LT(std::abs(filter.GetSpectrumValue(0)), 0.01);
    std::size_t peak = 0;
    for (std::size_t k = 0; k <= 89; ++k) {
        if (std::abs(filter.GetSpectrumValue(k)) > std::abs(filter.GetSpectrumValue(peak)))
            peak = k;
        if (k >= 10) {
            EXPECT_LT(std::abs(filter.GetSpectrumValue(k)), 1e-3) << k;
        }
    }
    const double peakFrequency = 2.0 * double(peak) / 178.0;  // fraction of Nyquist
    EXPECT_GE(peakFrequency, 0.0278);
    EXPECT_LE(peakFrequency, 0.0417);

    // The same kernel whichever order the cut-offs come in.
    const VBandPassSinc swapped(0.0417, 0.0278);
    EXPECT_EQ(swapped.GetTapCount(), 144u);
}

TEST(BandPassSinc, KernelIsTheDifferenceOfTwoLowPassKernels)
{
    const VBandPassSinc filter(0.1, 0.3);  // order 40
    const auto p1 = MakeLowPassSinc(40, 0.1);
    const auto p2 = MakeLowPassSinc(40, 0.3);
    ASSERT_EQ(filter.GetTapCount(), 40u);
    for (std::size_t i = 0; i < 40; ++i)
        EXPECT_DOUBLE_EQ(filter.GetTaps()[i], p2[i] - p1[i]) << i;
    EXPECT_EQ(filter.GetSpectrumSize(), 48u);
}

TEST(BandPassSinc, UnusableCutOffsAreRefused)
{
    EXPECT_THROW(VBandPassSinc(0.0, 0.1), std::runtime_error);
    EXPECT_THROW(VBandPassSinc(-0.1, 0.1), std::runtime_error);
    EXPECT_THROW(VBandPassSinc(NAN, 0.1), std::runtime_error);
    EXPECT_THROW(VBandPassSinc(0.1, INFINITY), std::runtime_error);
}

TEST(FIRFilter, BareFilterIsEmpty)
{
    const VFIRFilter filter;
    EXPECT_EQ(filter.GetTapCount(), 0u);
    EXPECT_EQ(filter.GetSpectrumSize(), 0u);
    EXPECT_THROW(filter.GetSpectrumValue(0), std::out_of_range);
}

}  // namespace
