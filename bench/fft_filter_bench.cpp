// The FFT filter stage with the 144-tap band-pass kernel of the alignment
// curvatures against a direct convolution of the same kernel, over the same
// points, on one core.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "baselib/fft.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const double step = 0.25;  // metres between points
    auto kernel = std::make_shared<VBandPassSinc>(step / 9, step / 6);
    const std::size_t taps = kernel->GetTapCount();

    std::mt19937_64 rng(20240601);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = 2.0 * std::sin(2 * M_PI * double(i) * step / 15.0) + noise(rng);

    // Both result arrays are written once before the clocks run, so that
    // neither side pays for first touching its memory.
    std::vector<double> fftOut(count, 0.0);
    std::vector<double> directOut(count >= taps ? count - taps + 1 : 0, 0.0);
    std::size_t fftCount = 0;

    // The best of a few runs of each side: on a shared machine the fastest
    // run comes nearest to what one free core does.
    double fftTime = 1e300;
    double directTime = 1e300;
    const std::vector<double> h(kernel->GetTaps().begin(), kernel->GetTaps().end());
    for (int run = 0; run < runs; ++run) {
        // FFT filter stage, fed and drained point by point.
        const auto t0 = Clock::now();
        fftCount = 0;
        {
            VFFTFilter filter(kernel);
            for (std::size_t i = 0; i < count; ++i) {
                filter.Put(VPoint(1000.0 + step * double(i), values[i], false));
                while (filter.Ready()) {
                    fftOut[fftCount++] = filter.Front().value;
                    filter.Pop();
                }
            }
        }
        const auto t1 = Clock::now();

        // Direct form: output m = sum over k of tap k times value m + k.
        for (std::size_t m = 0; m < directOut.size(); ++m) {
            const double* x = values.data() + m;
            double sum = 0.0;
            for (std::size_t k = 0; k < taps; ++k)
                sum += h[k] * x[k];
            directOut[m] = sum;
        }
        const auto t2 = Clock::now();
        fftTime = std::min(fftTime, Seconds(t0, t1));
        directTime = std::min(directTime, Seconds(t1, t2));
    }
    fftOut.resize(fftCount);

    double maxDiff = 0.0;
    for (std::size_t m = 0; m < fftOut.size(); ++m)
        maxDiff = std::max(maxDiff, std::fabs(fftOut[m] - directOut[m]));

    std::printf("points:               %zu (best of %d runs)\n", count, runs);
    std::printf("kernel:               %zu taps, block %zu\n", taps, kernel->GetSpectrumSize());
    std::printf("VFFTFilter:           %.3f s, %.1f M points/s (%zu outputs)\n", fftTime,
                double(count) / fftTime / 1e6, fftOut.size());
    std::printf("direct convolution:   %.3f s, %.1f M points/s (%zu outputs)\n", directTime,
                double(count) / directTime / 1e6, directOut.size());
    std::printf("speed-up:             %.1fx\n", directTime / fftTime);
    std::printf("largest difference:   %.3g\n", maxDiff);
    return maxDiff < 1e-9 ? 0 : 1;
}
