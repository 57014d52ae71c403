#include "baselib/fft.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "baselib/exception.h"
#include "baselib/mathlib.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;

// The FFTW planner keeps global state: plans are made and destroyed under
// one lock so that filters may be built in several threads.
std::mutex& PlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A plan made under the planner's lock; a plan FFTW cannot make is a
// failure to allocate.
template <class Make>
VFftwPlan MakePlan(Make make)
{
    fftw_plan plan;
    {
        std::lock_guard<std::mutex> lock(PlannerMutex());
        plan = make();
    }
    if (!plan)
        throw MakeBadAllocationError(__FILE__, __LINE__);
    return VFftwPlan(plan);
}

// The smallest length not below n whose only prime factors are 2, 3, 5 and 7.
std::size_t GetFastTransformLength(std::size_t n)
{
    for (std::size_t m = n;; ++m) {
        std::size_t r = m;
        for (std::size_t f : {2, 3, 5, 7})
            while (r % f == 0)
                r /= f;
        if (r == 1)
            return m;
    }
}

}  // namespace

double VBlackmanWindowFunction::GetValue(std::uint64_t index, std::uint64_t length) const
{
    const double i = static_cast<double>(index);
    const double d = static_cast<double>(length) - 1.0;
    return 0.42 - 0.5 * std::cos(kTwoPi * i / d) + 0.08 * std::cos(kFourPi * i / d);
}

void ApplyBlackmanWindow(std::deque<double>& taps)
{
    const VBlackmanWindowFunction window;
    const std::uint64_t n = taps.size();
    // The length handed to the window is n - 1, so the cosines run over n - 2
    // intervals: the first tap gets weight 0, the last one that of the second.
    for (std::uint64_t i = 0; i < n; ++i)
        taps[i] *= window.GetValue(i, n - 1);
}

std::deque<double> MakeLowPassSinc(unsigned order, double cutoff)
{
    if (order % 2 != 0)
        throw MakeRuntimeError("Odd value expected", __FILE__, __LINE__);
    std::deque<double> taps(static_cast<std::size_t>(order) + 1);
    const long half = static_cast<long>(order / 2);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const double a = static_cast<double>(static_cast<long>(i) - half);
        taps[i] = a == 0.0 ? kPi * cutoff : std::sin(kPi * cutoff * a) / a;
    }
    ApplyBlackmanWindow(taps);
    double sum = 0.0;
    for (double t : taps)
        sum += t;
    for (double& t : taps)
        t /= sum;
    return taps;
}

std::size_t GetKernelTransformLength(std::size_t tapCount)
{
    if (tapCount == 0)
        return 0;
    const std::size_t padded = (tapCount - 1) + (tapCount - 1) / 4;
    return padded > tapCount ? padded : tapCount;
}

std::vector<std::complex<double>> ComputeKernelSpectrum(const std::deque<double>& taps)
{
    const std::size_t length = GetKernelTransformLength(taps.size());
    std::vector<std::complex<double>> spectrum(length);
    if (length == 0)
        return spectrum;

    const VFftwBuffer<fftw_complex> in(fftw_alloc_complex(length));
    const VFftwBuffer<fftw_complex> out(fftw_alloc_complex(length));
    if (!in || !out)
        throw MakeBadAllocationError(__FILE__, __LINE__);
    const VFftwPlan plan =
        MakePlan([&] { return fftw_plan_dft_1d(static_cast<int>(length), in.get(), out.get(), FFTW_FORWARD, FFTW_ESTIMATE); });
    for (std::size_t i = 0; i < length; ++i) {
        in[i][0] = i < taps.size() ? taps[i] : 0.0;
        in[i][1] = 0.0;
    }
    fftw_execute(plan.get());
    for (std::size_t i = 0; i < length; ++i)
        spectrum[i] = {out[i][0], out[i][1]};
    return spectrum;
}

void VFftwFree::operator()(void* buffer) const { fftw_free(buffer); }

void VFftwPlanDestroy::operator()(fftw_plan_s* plan) const
{
    std::lock_guard<std::mutex> lock(PlannerMutex());
    fftw_destroy_plan(plan);
}

VFIRFilter::~VFIRFilter() = default;

std::size_t VFIRFilter::GetTapCount() const { return taps_.size(); }

std::size_t VFIRFilter::GetSpectrumSize() const { return spectrum_.size(); }

std::complex<double> VFIRFilter::GetSpectrumValue(std::size_t index) const { return spectrum_.at(index); }

VBandPassSinc::VBandPassSinc(double cutoff1, double cutoff2)
{
    const double lower = std::min(cutoff1, cutoff2);
    if (!(lower > 0.0) || !std::isfinite(cutoff1) || !std::isfinite(cutoff2))
        throw MakeRuntimeError("Cut-off frequency out of range", __FILE__, __LINE__);
    // The nearest even number to 4 / lower.
    const double order = RoundToStep(4.0 / lower, 2.0);
    if (order > static_cast<double>(std::numeric_limits<unsigned>::max() - 1))
        throw MakeRuntimeError("Cut-off frequency out of range", __FILE__, __LINE__);
    const unsigned n = static_cast<unsigned>(order);
    const std::deque<double> low1 = MakeLowPassSinc(n, cutoff1);
    const std::deque<double> low2 = MakeLowPassSinc(n, cutoff2);
    // N taps, not N + 1: the last tap of the two low-pass kernels is left out.
    for (unsigned i = 0; i < n; ++i)
        taps_.push_back(low2[i] - low1[i]);
    spectrum_ = ComputeKernelSpectrum(taps_);
}

VFFTFilter::VFFTFilter(std::shared_ptr<VFIRFilter> filter) : filter_(std::move(filter))
{
    if (!filter_)
        throw MakeNullPointerError(__FILE__, __LINE__);
    tapCount_ = filter_->GetTapCount();
    blockLength_ = filter_->GetSpectrumSize();
    if (tapCount_ == 0 || blockLength_ <= tapCount_)
        throw MakeRuntimeError("Filter kernel too short to yield output", __FILE__, __LINE__);
    transformLength_ = GetFastTransformLength(blockLength_);
    input_.resize(blockLength_);
    const std::size_t bins = transformLength_ / 2 + 1;

    realIn_.reset(fftw_alloc_real(transformLength_));
    realOut_.reset(fftw_alloc_real(transformLength_));
    spectrum_.reset(reinterpret_cast<std::complex<double>*>(fftw_alloc_complex(bins)));
    if (!realIn_ || !realOut_ || !spectrum_)
        throw MakeBadAllocationError(__FILE__, __LINE__);
    const int n = static_cast<int>(transformLength_);
    auto* complexBuffer = reinterpret_cast<fftw_complex*>(spectrum_.get());
    forward_ = MakePlan(
        [&] { return fftw_plan_dft_r2c_1d(n, realIn_.get(), complexBuffer, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT); });
    inverse_ = MakePlan([&] { return fftw_plan_dft_c2r_1d(n, complexBuffer, realOut_.get(), FFTW_ESTIMATE); });

    // The kernel's spectrum at the transform length, conjugated (the block
    // is correlated with the kernel) and scaled for the unnormalised inverse.
    const std::deque<double>& taps = filter_->GetTaps();
    for (std::size_t i = 0; i < transformLength_; ++i)
        realIn_[i] = i < tapCount_ ? taps.at(i) : 0.0;
    fftw_execute(forward_.get());
    kernel_.resize(bins);
    const double scale = 1.0 / static_cast<double>(transformLength_);
    for (std::size_t i = 0; i < bins; ++i)
        kernel_[i] = std::conj(spectrum_[i]) * scale;
    // The padding past the block stays zero from here on.
    for (std::size_t i = 0; i < transformLength_; ++i)
        realIn_[i] = 0.0;
}

VFFTFilter::~VFFTFilter() = default;

void VFFTFilter::Put(const VPoint& point)
{
    // The values of the block wait in the transform's input buffer, so that
    // a block needs no gathering.
    realIn_[inputCount_] = point.value;
    std::size_t slot = inputHead_ + inputCount_;
    if (slot >= blockLength_)
        slot -= blockLength_;
    input_[slot] = point;
    ++inputCount_;
    if (point.corrupt)
        ++corruptInInput_;
    if (inputCount_ == blockLength_)
        RunBlock();
}

void VFFTFilter::RunBlock()
{
    const bool corrupt = corruptInInput_ > 0;

    fftw_execute(forward_.get());
    const std::size_t bins = kernel_.size();
    double* x = reinterpret_cast<double*>(spectrum_.get());
    const double* h = reinterpret_cast<const double*>(kernel_.data());
    for (std::size_t i = 0; i < 2 * bins; i += 2) {
        const double xr = x[i];
        const double xi = x[i + 1];
        x[i] = xr * h[i] - xi * h[i + 1];
        x[i + 1] = xr * h[i + 1] + xi * h[i];
    }
    fftw_execute(inverse_.get());

    CompactOutput();
    const std::size_t outputs = blockLength_ - tapCount_;
    std::size_t dropped = inputHead_;                   // slot of block point i
    std::size_t centre = inputHead_ + tapCount_ / 2;    // slot of block point i + K/2
    if (centre >= blockLength_)
        centre -= blockLength_;
    for (std::size_t i = 0; i < outputs; ++i) {
        output_.emplace_back(input_[centre].coord, realOut_[i], corrupt);
        if (input_[dropped].corrupt)
            --corruptInInput_;
        if (++centre == blockLength_)
            centre = 0;
        if (++dropped == blockLength_)
            dropped = 0;
    }
    // The last K points begin the next block; the forward transform left
    // its input as it was.
    inputHead_ = dropped;
    inputCount_ = tapCount_;
    std::memmove(realIn_.get(), realIn_.get() + outputs, tapCount_ * sizeof(double));
}

void VFFTFilter::Pop()
{
    if (outputHead_ < output_.size() && ++outputHead_ == output_.size()) {
        output_.clear();
        outputHead_ = 0;
    }
}

void VFFTFilter::CompactOutput()
{
    if (outputHead_ > 0 && 2 * outputHead_ >= output_.size()) {
        output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(outputHead_));
        outputHead_ = 0;
    }
}

void VFFTFilter::Flush()
{
    CompactOutput();
    for (std::size_t i = 0, slot = inputHead_; i < inputCount_; ++i) {
        output_.push_back(input_[slot]);
        if (++slot == blockLength_)
            slot = 0;
    }
    inputHead_ = 0;
    inputCount_ = 0;
    corruptInInput_ = 0;
}
