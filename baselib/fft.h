#pragma once

// Finite-impulse-response filters designed by the windowed-sinc method and
// run over point streams by fast convolution in the frequency domain.
//
// Frequencies are fractions of the Nyquist frequency: 1 is half the sampling
// rate. For points spaced s metres apart a cut-off c keeps wavelengths of
// 2·s/c metres.

#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "baselib/point.h"
#include "baselib/processing.h"

struct fftw_plan_s;

// Owners of what FFTW hands out: buffers from fftw_malloc and plans, each
// given back to FFTW when its owner goes (a plan under the planner's lock).
struct VFftwFree {
    void operator()(void* buffer) const;
};
struct VFftwPlanDestroy {
    void operator()(fftw_plan_s* plan) const;
};
template <class T>
using VFftwBuffer = std::unique_ptr<T[], VFftwFree>;
using VFftwPlan = std::unique_ptr<fftw_plan_s, VFftwPlanDestroy>;

// The N + 1 taps of a normalised Blackman-windowed sinc low-pass kernel of
// even order N with cut-off c; its gain at zero frequency is 1.
// An odd order throws std::runtime_error "Odd value expected <file>:<line>".
std::deque<double> MakeLowPassSinc(unsigned order, double cutoff);

// Multiplies the n taps in place by VBlackmanWindowFunction::GetValue(i, n - 1).
void ApplyBlackmanWindow(std::deque<double>& taps);

// The forward transform of the kernel zero-padded to the transform length
// L = (K - 1) + (K - 1) / 4 when that exceeds the tap count K, else L = K.
std::vector<std::complex<double>> ComputeKernelSpectrum(const std::deque<double>& taps);

// Transform length that ComputeKernelSpectrum uses for a kernel of K taps.
std::size_t GetKernelTransformLength(std::size_t tapCount);

class VWindowFunction {
public:
    virtual ~VWindowFunction() = default;
    virtual double GetValue(std::uint64_t index, std::uint64_t length) const = 0;
};

class VBlackmanWindowFunction : public VWindowFunction {
public:
    // 0.42 - 0.5·cos(2π·i/(n - 1)) + 0.08·cos(4π·i/(n - 1))
    double GetValue(std::uint64_t index, std::uint64_t length) const override;
};

// A kernel and its spectrum. A bare filter has no taps and an empty spectrum;
// derived classes fill both.
class VFIRFilter {
public:
    virtual ~VFIRFilter();
    virtual std::size_t GetTapCount() const;
    virtual std::size_t GetSpectrumSize() const;
    // Throws std::out_of_range for an index not below GetSpectrumSize().
    virtual std::complex<double> GetSpectrumValue(std::size_t index) const;

    // The kernel, in order.
    const std::deque<double>& GetTaps() const { return taps_; }

protected:
    std::deque<double> taps_;
    std::vector<std::complex<double>> spectrum_;
};

// Band-pass kernel between the cut-offs c1 < c2: the difference of two
// low-pass kernels of order N = the even number nearest to 4 / min(c1, c2),
// N taps long. Cut-offs that are not positive finite numbers are refused
// with std::runtime_error.
class VBandPassSinc : public VFIRFilter {
public:
    VBandPassSinc(double cutoff1, double cutoff2);
};

// A stage that filters the values of a point stream with a FIR kernel, block
// by block, by fast convolution.
//
// With K taps and the filter's spectrum size L as block length: nothing comes
// out until L points are in; then every block of L points yields L - K
// points, and the last K points begin the next block, so after the first
// block L - K points come out after every L - K further points. Output m of
// a block is the correlation of the kernel with the block's points m ...
// m + K - 1 and carries the coordinate of point m + K/2 (the filter's delay
// compensated) and the OR of the corrupt flags of all L points of its block.
//
// The transforms run at the smallest length of the factors 2, 3, 5 and 7 not
// below L, the block zero-padded: the outputs are those of length L (no
// circular wrap reaches them), while a length such as 178 = 2·89 would make
// the transforms ten times slower.
//
// A kernel whose block is not longer than the kernel (K >= L: every kernel of
// at most 8 taps) could never yield a point and would hoard its input; such a
// filter is refused with std::runtime_error, a null filter with the "Null
// pointer" error.
class VFFTFilter : public VDataProcessor<VPoint, VPoint> {
public:
    explicit VFFTFilter(std::shared_ptr<VFIRFilter> filter);
    ~VFFTFilter() override;
    VFFTFilter(const VFFTFilter&) = delete;
    VFFTFilter& operator=(const VFFTFilter&) = delete;

    void Put(const VPoint& point) override;

    bool Ready() const override { return outputHead_ < output_.size(); }
    bool Empty() const override { return outputHead_ >= output_.size(); }
    const VPoint& Front() const override { return output_[outputHead_]; }
    void Pop() override;
    // Moves the points still waiting for a block, whole and unfiltered, to
    // the output.
    void Flush() override;
    void Finish() override {}

private:
    void RunBlock();
    // Drops the points already taken from the output queue when they are at
    // least half of it, so that a queue never drained whole stays bounded.
    void CompactOutput();

    std::shared_ptr<VFIRFilter> filter_;
    std::size_t tapCount_ = 0;
    std::size_t blockLength_ = 0;
    std::size_t transformLength_ = 0;
    // The points of the current block: a ring of blockLength_ slots, the
    // oldest at inputHead_. Flat storage instead of double-ended queues keeps
    // the per-point cost of the stage below that of the transforms.
    std::vector<VPoint> input_;
    std::size_t inputHead_ = 0;
    std::size_t inputCount_ = 0;
    std::size_t corruptInInput_ = 0;
    // Output queue: the points before outputHead_ have been taken.
    std::vector<VPoint> output_;
    std::size_t outputHead_ = 0;
    // conj(kernel spectrum) / transformLength, the first transformLength/2 + 1 bins
    std::vector<std::complex<double>> kernel_;
    // The buffers first: the plans that use them go before them.
    VFftwBuffer<double> realIn_;
    VFftwBuffer<std::complex<double>> spectrum_;
    VFftwBuffer<double> realOut_;
    VFftwPlan forward_;
    VFftwPlan inverse_;
};
