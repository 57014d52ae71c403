/*
 * Point-by-point and windowed computations that each write one output parameter from loaded
 * inputs: a sliding regression slope, a sliding mean, a speed-dependent window mean, curvature
 * from versine, vector magnitudes and FIR filtering. Each entry first checks that its inputs are
 * loaded and that the sizes agree, and throws a runtime error otherwise. It then writes values,
 * and in most cases corrupt flags, through SetPoint or by direct item access. The windowed
 * computations keep running sums as their indices move forward, rather than summing each window
 * afresh.
 */
#include "calclib/geometry/paramprocessing.h"

#include <cmath>
#include <cstdint>
#include <deque>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/fft.h"
#include "baselib/mathlib.h"
#include "baselib/statistics.h"
#include "calclib/norms/speedbases.h"
#include "baselib/compensatedsum.h"
#include "vztlib/parameters.h"

namespace {

// Shared with VParameter, so index results compare directly against it.
constexpr std::uint64_t npos = VParameter::npos;

[[noreturn]] void ThrowNotLoaded(int line)
{
    throw MakeRuntimeError(
        WStringToString(L"Не удалось выполнить расчет параметра. Исходные данные не загружены."), __FILE__, line);
}

[[noreturn]] void ThrowSizeMismatch(int line)
{
    throw MakeRuntimeError(
        WStringToString(L"Не удалось выполнить расчет параметра. Не совпадают размеры входного и выходного массивов."),
        __FILE__, line);
}

// The do/while(false) wrapper makes the macro act as one statement after an if; __LINE__ expands
// at the call site, so the error names the line of the check.
#define V_CHECK_LOADED(condition)        \
    do {                                 \
        if (!(condition))                \
            ThrowNotLoaded(__LINE__);    \
    } while (false)

#define V_CHECK_SIZES(condition)         \
    do {                                 \
        if (!(condition))                \
            ThrowSizeMismatch(__LINE__); \
    } while (false)

// The value and the corrupt flag are always written together, so a clean result also clears any
// earlier flag on that point.
void SetPoint(VParameter& output, std::uint64_t i, float value, bool corrupt)
{
    output.GetItem(i) = value;
    output.SetCorrupt(i, corrupt);
}

// Sum and corrupt count of the input over [lo, hi], moved along as the
// window slides forward and summed afresh when it jumps back.
class VWindowTotals {
public:
    explicit VWindowTotals(const VParameter& p) : p_(p) {}

    // Slides when the new window starts inside the old one and does not end before it. Example:
    // old [10, 20], new [12, 25] subtracts points 10 and 11 and adds 21 to 25. Any other pair (the
    // first call, a move back, a gap past hi_) sums [a, b] afresh.
    void Set(std::uint64_t a, std::uint64_t b)
    {
        const auto& v = p_.GetData();
        if (lo_ != npos && lo_ <= a && a <= hi_ && hi_ <= b) {
            for (; lo_ < a; ++lo_) {
                sum_ -= v[lo_];
                corrupt_ -= p_.GetCorrupt(lo_) ? 1 : 0;
            }
            while (hi_ < b) {
                ++hi_;
                sum_ += v[hi_];
                corrupt_ += p_.GetCorrupt(hi_) ? 1 : 0;
            }
            return;
        }
        sum_ = 0;
        corrupt_ = 0;
        for (std::uint64_t i = a; i <= b; ++i) {
            sum_ += v[i];
            corrupt_ += p_.GetCorrupt(i) ? 1 : 0;
        }
        lo_ = a;
        hi_ = b;
    }

    // Divides by the point count of [lo, hi], corrupt points included.
    double GetMean() const { return sum_ / static_cast<double>(hi_ - lo_ + 1); }
    std::uint64_t GetCorruptCount() const { return corrupt_; }

private:
    const VParameter& p_;
    std::uint64_t lo_ = npos;
    std::uint64_t hi_ = npos;
    double sum_ = 0;
    std::uint64_t corrupt_ = 0;
};

}  // namespace

void VParamProcessing::CalcSlope(const VParameter& input, VParameter& output, const VAbsCoordData& coord,
                                 double base)
{
    V_CHECK_LOADED(input.IsLoaded() && coord.IsLoaded());
    V_CHECK_SIZES(output.GetCount() == input.GetCount() && coord.GetCount() >= input.GetCount());

    const std::uint64_t first = input.GetFirstDefinedIndex();
    const std::uint64_t last = input.GetLastDefinedIndex();
    // With no defined point or an inverted range, the output is left untouched.
    if (first == npos || last < first)
        return;
    const double half = base / 2;
    const auto& y = input.GetData();
    // x is taken from the first defined point on: the slope does not change,
    // and n·Σx² − (Σx)² keeps its digits far out on the coordinate.
    const double x0 = coord.GetItem(first);

    // Neumaier sums: they are updated, never recomputed, all along the ride.
    VCompensatedSlidingSum sy, syy, sx, sxx, sxy;
    std::uint64_t corrupt = 0;
    std::uint64_t k = first;  // oldest point of the window
    std::uint64_t i = first;  // next point to add
    // The window for point j keeps older points while they are at most base/2 behind, and admits
    // newer ones while they are strictly less than base/2 ahead. Example: base 2, coordinates 0,
    // 0.5, 1, 1.5. At j = 0 the window is {0, 0.5}. At x = 1 the point at 0 stays (exactly 1
    // behind), and 1 and 1.5 enter.
    for (std::uint64_t j = first; j <= last; ++j) {
        const double xj = coord.GetItem(j);
        // The oldest point leaves when it lies more than base/2 behind.
        while (k < i && half < std::fabs(xj - coord.GetItem(k))) {
            sy.PopFront();
            syy.PopFront();
            sx.PopFront();
            sxx.PopFront();
            sxy.PopFront();
            // Counts the corrupt points in the window; one is enough to flag the output point.
            corrupt -= input.GetCorrupt(k) ? 1 : 0;
            ++k;
        }
        // Points come in while they lie closer than base/2.
        while (i <= last && std::fabs(coord.GetItem(i) - xj) < half) {
            const double yi = y[i];
            const double xi = coord.GetItem(i) - x0;
            sy.Push(yi);
            syy.Push(yi * yi);
            sx.Push(xi);
            sxx.Push(xi * xi);
            sxy.Push(yi * xi);
            corrupt += input.GetCorrupt(i) ? 1 : 0;
            ++i;
        }
        const double n = static_cast<double>(i - k);
        const double Sx = sx.GetTotal(), Sy = sy.GetTotal(), Sxx = sxx.GetTotal(), Sxy = sxy.GetTotal();
        // n·Sxx − Sx² is zero for a single point or for equal coordinates; b then gets a tiny
        // nonzero value instead.
        double b = -(n * Sxx - Sx * Sx);
        if (b == 0.0)
            b = 2.220446049250313e-16;
        const line_t line(n * Sxy - Sx * Sy, b, Sy * Sxx - Sx * Sxy);
        SetPoint(output, j, static_cast<float>(line.GetSlope()), corrupt >= 1);
    }
}

void VParamProcessing::CalcSlidingMean(const VParameter& input, VParameter& output, const VAbsCoordData& coord,
                                       double base)
{
    V_CHECK_LOADED(input.IsLoaded() && coord.IsLoaded());
    V_CHECK_SIZES(output.GetCount() == input.GetCount() && coord.GetCount() >= input.GetCount());

    const double half = base / 2;
    const std::uint64_t count = input.GetCount();
    std::deque<double> window;
    double sum = 0;
    std::uint64_t i = 0;  // next point to add
    std::uint64_t j = 0;  // oldest point of the window
    // Both i and j only move forward, and j never passes k, so point k and the later points stay
    // in the window. The right edge is exclusive at xk + half, while the left edge keeps points at
    // exactly xk − half. No corrupt flags are written here, and the loop covers the whole input,
    // defined or not.
    for (std::uint64_t k = 0; k < output.GetCount(); ++k) {
        const double xk = coord.GetItem(k);
        while (i < count && coord.GetItem(i) < xk + half) {
            const double v = input.GetItem(i);
            window.push_back(v);
            sum += v;
            ++i;
        }
        while (j < k && coord.GetItem(j) < xk - half && !window.empty()) {
            sum -= window.front();
            window.pop_front();
            ++j;
        }
        output.GetItem(k) = static_cast<float>(sum / static_cast<double>(window.size()));
    }
}

void VParamProcessing::CalcAnpWindowMeanImpl(const VParameter& input, VParameter& output, const VAbsCoordData& coord,
                                             const SpeedsAt& speeds, bool allCategories)
{
    V_CHECK_LOADED(input.IsLoaded() && coord.IsLoaded());
    V_CHECK_SIZES(output.GetCount() == input.GetCount() && coord.GetCount() >= input.GetCount());

    const std::uint64_t first = input.GetFirstDefinedIndex();
    const std::uint64_t last = input.GetLastDefinedIndex();
    if (first == npos)
        return;

    const ANP_BASE anpBase;
    auto baseAt = [&](double p) {
        const VSpeeds s = speeds(p);
        return anpBase.GetValue(s.GetTopSpeed(allCategories));
    };

    VWindowTotals window(input);
    for (std::uint64_t i = first; i < last; ++i) {
        const double x = coord.GetItem(i);
        double base;
        // Comparing the bases 10 either side detects a speed change nearby. Only then are 21
        // samples averaged; otherwise a single lookup at x is enough.
        if (baseAt(x - 10) != baseAt(x + 10)) {
            // Where the speed changes, the base passes smoothly from one
            // value to the other.
            VMeanAccumulator mean;
            for (int d = -10; d <= 10; ++d)
                mean.Add(baseAt(x + d));
            base = mean.GetMean();
        } else {
            base = baseAt(x);
        }
        // The window bounds as coordinate indices at x ± base/2.
        const std::uint64_t m = coord.FindIndex(x - base / 2, false);
        const std::uint64_t o = coord.FindIndex(x + base / 2, false);
        // A window that reaches beyond the coordinates or the defined part
        // of the input has no mean.
        if (m == npos || o == npos || !(m < o) || m < first || o > last) {
            SetPoint(output, i, 0.0f, true);
            continue;
        }
        // When both bounds move forward from the previous i, VWindowTotals slides instead of
        // summing again.
        window.Set(m, o);
        SetPoint(output, i, static_cast<float>(window.GetMean()), window.GetCorruptCount() > 0);
    }
}

void VParamProcessing::CalcCurvatureFromVersine(const VParameter& input, VParameter& output)
{
    V_CHECK_LOADED(input.IsLoaded());
    V_CHECK_SIZES(output.GetCount() == input.GetCount());

    const std::uint64_t first = input.GetFirstDefinedIndex();
    const std::uint64_t last = input.GetLastDefinedIndex();
    if (first == npos)
        return;
    // Curvature as the reciprocal of the radius the versine gives; each point keeps its input's
    // corrupt flag.
    for (std::uint64_t i = first; i <= last; ++i)
        SetPoint(output, i, static_cast<float>(1.0 / VersineToRadiusExact(input.GetItem(i))), input.GetCorrupt(i));
}

void VParamProcessing::CalcMagnitude2(const VParameter& a, const VParameter& b, VParameter& output)
{
    V_CHECK_LOADED(a.IsLoaded() && b.IsLoaded());
    V_CHECK_SIZES(a.GetCount() == output.GetCount() && b.GetCount() == output.GetCount());

    for (std::uint64_t i = 0; i < output.GetCount(); ++i) {
        // Computed in float; the point is corrupt when either component is.
        const float x = a.GetItem(i), y = b.GetItem(i);
        SetPoint(output, i, std::sqrt(x * x + y * y), a.GetCorrupt(i) || b.GetCorrupt(i));
    }
}

void VParamProcessing::CalcMagnitude3(const VParameter& a, const VParameter& b, const VParameter& c,
                                      VParameter& output)
{
    V_CHECK_LOADED(a.IsLoaded() && b.IsLoaded() && c.IsLoaded());
    V_CHECK_SIZES(a.GetCount() == output.GetCount() && b.GetCount() == output.GetCount() &&
                  c.GetCount() == output.GetCount());

    for (std::uint64_t i = 0; i < output.GetCount(); ++i) {
        const float x = a.GetItem(i), y = b.GetItem(i), z = c.GetItem(i);
        // √(√(y²+z²)² + x²), the length of the three-component vector, computed in float.
        const float f = std::sqrt(y * y + z * z);
        SetPoint(output, i, std::sqrt(f * f + x * x), a.GetCorrupt(i) || b.GetCorrupt(i) || c.GetCorrupt(i));
    }
}

void VParamProcessing::RunFilter(const VParameter& input, VParameter& output, const VAbsCoordData& coord,
                                 const std::shared_ptr<VFIRFilter>& filter)
{
    V_CHECK_LOADED(input.IsLoaded() && coord.IsLoaded());
    V_CHECK_SIZES(output.GetCount() == input.GetCount() && coord.GetCount() >= input.GetCount());

    VFFTFilter stage(filter);  // refuses a missing kernel or one too short to yield
    // The output lags the input by half the kernel. With 101 taps the first filtered point is
    // written at index 50, and each later one at the next index.
    const std::uint64_t start = filter->GetTapCount() / 2;
    std::uint64_t next = start;
    for (std::uint64_t j = 0; j < input.GetCount(); ++j) {
        stage.Put(VPoint(coord.GetItem(j), input.GetItem(j), input.GetCorrupt(j)));
        // Every point the stage has ready is drained after each input, so none accumulate.
        while (!stage.Empty()) {
            const VPoint& p = stage.Front();
            SetPoint(output, next, static_cast<float>(p.value), p.corrupt);
            stage.Pop();
            ++next;
        }
    }
    // No filtered value exists for the first half kernel and for the points
    // after the last complete block: they keep value 0 but are marked
    // corrupt, so that nobody takes them for measurements.
    for (std::uint64_t i = 0; i < start && i < output.GetCount(); ++i)
        output.SetCorrupt(i, true);
    for (std::uint64_t i = next; i < output.GetCount(); ++i)
        output.SetCorrupt(i, true);
}
