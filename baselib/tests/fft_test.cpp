/*
 * Tests the windowed-sinc FIR kernels and the block FFT filter that streams points through them.
 * MakeLowPassSinc and VBandPassSinc build kernels, and the filters also hold the spectrum of the
 * kernel padded to the length from GetKernelTransformLength. VFFTFilter takes a shared kernel and
 * gathers the points given to Put into blocks of the spectrum length. Each full block queues
 * spectrum length minus tap count outputs, which are read with Ready, Front and Pop; Flush
 * releases the points still waiting, unfiltered. The tests compare outputs with a direct sum over
 * the taps on random data and trace block edges, corrupt flags and queue order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>
#include <stdexcept>
#include <string>

#include "baselib/fft.h"

namespace fft_test {

namespace {

// Pi to double precision, for the reference sums and the window formula.
constexpr double kPi = 3.141592653589793;

TEST(LowPassSinc, OddOrderIsRefused)
{
    try {
        // An odd order is refused with a runtime_error whose text starts with the message and the
        // source file name.
        MakeLowPassSinc(3, 0.1);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Odd value expected fft.cpp:", 0), 0u) << e.what();
    }
}

TEST(LowPassSinc, SmallKernelSumsToOne)
{
    // Order 4 gives 5 taps, order + 1, as the later tests also show.
    const auto taps = MakeLowPassSinc(4, 0.5);
    ASSERT_EQ(taps.size(), 5u);
    // The window's zeros fall on the first tap and on the one before the
    // last; the outer sinc values are zero.
    EXPECT_NEAR(taps[0], 0.0, 1e-12);
    // After scaling to a sum of one, the two non-zero taps stand in the ratio 1 : pi/2, so tap 1
    // is 1/(1 + pi/2) ≈ 0.389 and tap 2 ≈ 0.611; the common 0.63 cancels.
    EXPECT_NEAR(taps[1], 0.63 / (0.63 + 0.63 * kPi / 2), 1e-12);
    EXPECT_NEAR(taps[1], 0.389, 5e-4);
    EXPECT_NEAR(taps[2], 0.611, 5e-4);
    EXPECT_NEAR(taps[3], 0.0, 1e-12);
    EXPECT_NEAR(taps[4], 0.0, 1e-12);
    double sum = 0;
    for (double t : taps)
        sum += t;
    // The taps are scaled to sum to one, which gives unit gain at zero frequency; the tolerance
    // leaves room only for rounding.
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
    // GetValue(i, n) spans n points, which is n - 1 intervals: 0 at both ends and 1 at index 2 of
    // 5, where 0.42 + 0.5 + 0.08 = 1.
    EXPECT_NEAR(w.GetValue(0, 5), 0.0, 1e-15);
    EXPECT_NEAR(w.GetValue(2, 5), 1.0, 1e-15);  // middle of 4 intervals
    EXPECT_NEAR(w.GetValue(4, 5), 0.0, 1e-15);
    EXPECT_NEAR(w.GetValue(1, 5), 0.42 - 0.5 * std::cos(kPi / 2) + 0.08 * std::cos(kPi), 1e-15);
}

TEST(KernelSpectrum, TransformLength)
{
    // Transform lengths for a given tap count are never shorter than it: 0, 1 and 8 stay the same,
    // while 9 becomes 10 and 144 becomes 178.
    EXPECT_EQ(GetKernelTransformLength(0), 0u);
    EXPECT_EQ(GetKernelTransformLength(1), 1u);
    EXPECT_EQ(GetKernelTransformLength(8), 8u);
    EXPECT_EQ(GetKernelTransformLength(9), 10u);
    EXPECT_EQ(GetKernelTransformLength(144), 178u);
}

TEST(KernelSpectrum, IsTheForwardTransformOfThePaddedKernel)
{
    const std::deque<double> taps{0.5, -1.0, 2.0, 0.25, 3.0, 1.5, -0.75, 0.125, 1.0, 2.5};
    // Each value is compared with a direct forward DFT, with a negative exponent, of the ten taps
    // padded with zeros to 11 points.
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
    // These cut-offs lead VBandPassSinc to 144 taps and a spectrum of 178; index 178 is one past
    // the end and throws out_of_range.
    const VBandPassSinc filter(0.0278, 0.0417);
    EXPECT_EQ(filter.GetTapCount(), 144u);
    EXPECT_EQ(filter.GetSpectrumSize(), 178u);
    EXPECT_THROW(filter.GetSpectrumValue(178), std::out_of_range);

    // Band-pass: (nearly) no gain at zero frequency, the greatest gain
    // inside the band, high frequencies stopped.
    EXPECT_LT(std::abs(filter.GetSpectrumValue(0)), 0.01);
    std::size_t peak = 0;
    // Only bins 0 to 89 are scanned, just over half of 178, and every bin from 10 upwards must
    // stay below 1e-3.
    for (std::size_t k = 0; k <= 89; ++k) {
        if (std::abs(filter.GetSpectrumValue(k)) > std::abs(filter.GetSpectrumValue(peak)))
            peak = k;
        if (k >= 10) {
            EXPECT_LT(std::abs(filter.GetSpectrumValue(k)), 1e-3) << k;
        }
    }
    // Bin k of an N-point transform lies at 2k/N of Nyquist, so bin 3, for example, would be 6/178
    // ≈ 0.0337, inside the band.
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
    // Each band-pass tap equals the higher cut-off's low-pass tap minus the lower cut-off's,
    // checked over the filter's 40 taps.
    for (std::size_t i = 0; i < 40; ++i)
        EXPECT_DOUBLE_EQ(filter.GetTaps()[i], p2[i] - p1[i]) << i;
    EXPECT_EQ(filter.GetSpectrumSize(), 48u);
}

TEST(BandPassSinc, UnusableCutOffsAreRefused)
{
    // Zero, negative, NaN or infinite cut-offs throw at construction.
    EXPECT_THROW(VBandPassSinc(0.0, 0.1), std::runtime_error);
    EXPECT_THROW(VBandPassSinc(-0.1, 0.1), std::runtime_error);
    EXPECT_THROW(VBandPassSinc(NAN, 0.1), std::runtime_error);
    EXPECT_THROW(VBandPassSinc(0.1, INFINITY), std::runtime_error);
}

TEST(FIRFilter, BareFilterIsEmpty)
{
    // A default VFIRFilter has no taps and no spectrum, so any index is out of range.
    const VFIRFilter filter;
    EXPECT_EQ(filter.GetTapCount(), 0u);
    EXPECT_EQ(filter.GetSpectrumSize(), 0u);
    EXPECT_THROW(filter.GetSpectrumValue(0), std::out_of_range);
}

}  // namespace

namespace {

// A kernel of given taps with its spectrum, as a derived filter makes it.
class TapsFilter : public VFIRFilter {
public:
    // Setting taps_ and the spectrum of those same taps gives VFFTFilter a consistent pair, as a
    // derived kernel would.
    explicit TapsFilter(std::deque<double> taps)
    {
        taps_ = std::move(taps);
        spectrum_ = ComputeKernelSpectrum(taps_);
    }
};

// Pops queued outputs in order while Ready reports one waiting.
std::vector<VPoint> Drain(VFFTFilter& filter)
{
    std::vector<VPoint> out;
    while (filter.Ready()) {
        out.push_back(filter.Front());
        filter.Pop();
    }
    return out;
}

// Outputs of the filter over the points, in order, drained after every Put.
std::vector<VPoint> RunStream(VFFTFilter& filter, const std::vector<VPoint>& points)
{
    std::vector<VPoint> out;
    for (const VPoint& p : points) {
        filter.Put(p);
        for (const VPoint& q : Drain(filter))
            out.push_back(q);
    }
    return out;
}

// Points lie 0.25 apart from coordinate 1000, with values in [-100, 100); a fixed seed gives the
// same points on every run.
std::vector<VPoint> RandomPoints(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    std::vector<VPoint> points;
    for (std::size_t i = 0; i < n; ++i)
        points.emplace_back(1000.0 + 0.25 * double(i), value(rng), false);
    return points;
}

TEST(FFTFilter, BlockCadenceOf144TapKernel)
{
    auto kernel = std::make_shared<VBandPassSinc>(0.0278, 0.0417);
    VFFTFilter filter(kernel);
    std::vector<VPoint> points;
    // The first 178 points fill a block, and each further 34 (178 - 144) complete the next, so 178
    // + 3 × 34 = 280 points give exactly four blocks.
    for (int i = 0; i < 178 + 34 * 3; ++i)
        points.emplace_back(10.0 * i, 1.0, false);

    std::size_t emitted = 0;
    for (int i = 0; i < int(points.size()); ++i) {
        filter.Put(points[i]);
        const auto out = Drain(filter);
        const int count = i + 1;
        // Outputs therefore appear only after points 178, 212, 246 and 280.
        const bool blockEnds = count >= 178 && (count - 178) % 34 == 0;
        ASSERT_EQ(out.size(), blockEnds ? 34u : 0u) << "after " << count << " points";
        for (const VPoint& p : out) {
            // Output m lands on input point 72 + m.
            EXPECT_EQ(p.coord, 10.0 * double(72 + emitted)) << emitted;
            ++emitted;
        }
    }
    EXPECT_EQ(emitted, 34u * 4);
    // With every output popped, Empty is true, although points from the last block still wait for
    // the next one.
    EXPECT_TRUE(filter.Empty());
}

TEST(FFTFilter, EqualsDirectCorrelationOnRandomData)
{
    const std::vector<std::shared_ptr<VFIRFilter>> kernels{
        std::make_shared<VBandPassSinc>(0.0278, 0.0417),  // 144 taps, block 178
        std::make_shared<VBandPassSinc>(0.1, 0.3),        // 40 taps, block 48
        std::make_shared<TapsFilter>(std::deque<double>{0.3, -1.2, 2.0, 0.7, -0.4, 1.1, 0.9, -2.5, 0.25, 1.5}),  // 10 taps, block 11
    };
    const auto points = RandomPoints(5000, 11);
    for (const auto& kernel : kernels) {
        VFFTFilter filter(kernel);
        const auto out = RunStream(filter, points);
        const std::size_t K = kernel->GetTapCount();
        const std::size_t L = kernel->GetSpectrumSize();
        // The first block needs L points and each later block L - K more; for 144 taps, (5000 -
        // 178) / 34 + 1 = 141 + 1 = 142 blocks, with integer division.
        const std::size_t blocks = (points.size() - L) / (L - K) + 1;
        ASSERT_EQ(out.size(), blocks * (L - K)) << K;
        const auto& taps = kernel->GetTaps();
        for (std::size_t m = 0; m < out.size(); ++m) {
            double direct = 0;
            for (std::size_t k = 0; k < K; ++k)
                direct += taps[k] * points[m + k].value;
            ASSERT_NEAR(out[m].value, direct, 1e-9) << "K " << K << " output " << m;
            ASSERT_EQ(out[m].coord, points[m + K / 2].coord);
            ASSERT_FALSE(out[m].corrupt);
        }
    }
}

TEST(FFTFilter, CorruptPointMarksItsWholeBlock)
{
    auto kernel = std::make_shared<VBandPassSinc>(0.0278, 0.0417);
    VFFTFilter filter(kernel);
    auto points = RandomPoints(178 + 34 * 6, 3);
    // Point 250 belongs to the blocks of points [34b, 34b + 177] for
    // b = 3 (102 ... 279), 4, 5, 6 (204 ... 381); not to blocks 0 to 2.
    points[250].corrupt = true;
    // The frame data of an input point is not carried to the outputs.
    points[100].sideTrack = true;
    points[100].counter = 42;
    const auto out = RunStream(filter, points);
    ASSERT_EQ(out.size(), 34u * 7);
    for (std::size_t m = 0; m < out.size(); ++m) {
        const std::size_t block = m / 34;
        // A corrupt input marks every output of each block that contains it, here blocks 3 to 6 of
        // the 7.
        EXPECT_EQ(out[m].corrupt, block >= 3 && block <= 6) << m;
        EXPECT_FALSE(out[m].sideTrack);
        EXPECT_EQ(out[m].counter, 0);
    }
}

TEST(FFTFilter, FlushMovesWaitingPointsUnfiltered)
{
    auto kernel = std::make_shared<VBandPassSinc>(0.0278, 0.0417);
    VFFTFilter filter(kernel);
    auto points = RandomPoints(200, 5);
    points[190].sideTrack = true;
    points[190].counter = 7;
    points[190].time = 1.5e9;
    // 200 points complete only the block at 178; the next one would need 212.
    const auto filtered = RunStream(filter, points);
    ASSERT_EQ(filtered.size(), 34u);  // one block, at the 178th point

    // Flush moves the 166 points still held, all after the 34 already produced, into the output
    // queue with all their fields unchanged.
    filter.Flush();
    std::vector<VPoint> rest;
    while (!filter.Empty()) {
        rest.push_back(filter.Front());
        filter.Pop();
    }
    ASSERT_EQ(rest.size(), 166u);  // points 34 ... 199, unchanged
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const VPoint& p = points[34 + i];
        EXPECT_EQ(rest[i].coord, p.coord);
        EXPECT_EQ(rest[i].value, p.value);
        EXPECT_EQ(rest[i].sideTrack, p.sideTrack);
        EXPECT_EQ(rest[i].counter, p.counter);
        EXPECT_EQ(rest[i].time, p.time);
    }
    // After a flush the filter starts a fresh block.
    const auto again = RunStream(filter, RandomPoints(178, 6));
    EXPECT_EQ(again.size(), 34u);
}

TEST(FFTFilter, KernelsThatCannotYieldAreRefused)
{
    // Up to 8 taps the block is no longer than the kernel.
    for (std::size_t n = 1; n <= 8; ++n) {
        // For these tap counts the transform length does not exceed the tap count, so L - K would
        // be zero and no output could ever come; the constructor throws.
        std::deque<double> taps(n, 1.0 / double(n));
        EXPECT_THROW(VFFTFilter(std::make_shared<TapsFilter>(taps)), std::runtime_error) << n;
    }
    EXPECT_THROW(VFFTFilter(std::make_shared<VFIRFilter>()), std::runtime_error);
    try {
        VFFTFilter filter(nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Null pointer fft.cpp:", 0), 0u) << e.what();
    }
    // Nine taps are enough: a block of 10, one output per block.
    VFFTFilter nine(std::make_shared<TapsFilter>(std::deque<double>(9, 1.0)));
    const auto out = RunStream(nine, RandomPoints(12, 1));
    EXPECT_EQ(out.size(), 3u);
}

TEST(FFTFilter, OutputQueueKeepsOrderWhenDrainedLateOrInParts)
{
    auto kernel = std::make_shared<VBandPassSinc>(0.1, 0.3);  // 40 taps, block 48, 8 per block
    // 48 + 8 × 40 points give 41 blocks of 8 outputs each.
    const auto points = RandomPoints(48 + 8 * 40, 9);
    VFFTFilter reference(kernel);
    const auto expected = RunStream(reference, points);

    VFFTFilter filter(kernel);
    filter.Pop();  // popping an empty queue does nothing
    std::vector<VPoint> got;
    for (std::size_t i = 0; i < points.size(); ++i) {
        filter.Put(points[i]);
        // Take one point every third put only: the queue grows, is taken
        // from in parts and compacted on the way.
        if (i % 3 == 0 && filter.Ready()) {
            got.push_back(filter.Front());
            filter.Pop();
        }
    }
    filter.Flush();
    while (!filter.Empty()) {
        got.push_back(filter.Front());
        filter.Pop();
    }
    // After the last block exactly K = 40 points are still held (48 minus the 8 produced), and
    // Flush releases them after the filtered outputs.
    ASSERT_EQ(got.size(), expected.size() + 40);  // the last 40 come out unfiltered
    for (std::size_t m = 0; m < expected.size(); ++m) {
        EXPECT_EQ(got[m].coord, expected[m].coord) << m;
        EXPECT_EQ(got[m].value, expected[m].value) << m;
    }
    for (std::size_t i = 0; i < 40; ++i)
        EXPECT_EQ(got[expected.size() + i].coord, points[points.size() - 40 + i].coord);
}

TEST(FFTFilter, FilterOutlivesItsOwner)
{
    std::unique_ptr<VFFTFilter> filter;
    {
        auto kernel = std::make_shared<VBandPassSinc>(0.1, 0.3);
        // The caller's kernel pointer goes out of scope here; the filter must still work without
        // it, and 48 points then give one block of 8 outputs.
        filter = std::make_unique<VFFTFilter>(kernel);
    }
    EXPECT_EQ(RunStream(*filter, RandomPoints(48, 2)).size(), 8u);
}

}  // namespace

}  // namespace fft_test
