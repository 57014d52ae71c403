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
#include <vector>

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
