#pragma once

// What the detector fuzz targets share: a byte read as a measured value
// (half-millimetre steps, with NaN and both infinities among the byte
// values), the check that a released record holds finite numbers, and the
// per-input cleanup of a fake situation made once per process.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/oversteps/overstep.h"
#include "fuzz_support.h"

namespace fuzz_support {

// A byte as a channel value: -128 NaN, 127 and -127 the infinities, any
// other byte its signed value in steps of `step`.
inline float ByteValue(uint8_t byte, float step = 0.5f)
{
    const auto v = static_cast<int8_t>(byte);
    if (v == -128)
        return std::numeric_limits<float>::quiet_NaN();
    if (v == 127)
        return std::numeric_limits<float>::infinity();
    if (v == -127)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v) * step;
}

inline void RequireFiniteRecord(const VOverstepPtr& o)
{
    const VOverstepData& d = o->GetData();
    Require(std::isfinite(d.value) && std::isfinite(d.length), "value and length finite");
    Require(std::isfinite(d.begin) && std::isfinite(d.end) && std::isfinite(d.coord), "coordinates finite");
}

// The object of each of N choices (a ride of a choice of settings), made on
// first use and kept for the process: a ride's options cost more than a
// short input.
template <class T, std::size_t N>
T& MadeOnce(uint8_t choice)
{
    static std::array<std::unique_ptr<T>, N> made;
    const auto index = static_cast<uint8_t>(choice % N);
    std::unique_ptr<T>& t = made[index];
    if (!t)
        t = std::make_unique<T>(index);
    return *t;
}

// The fake situation records every write and zero-line fit (the fits hold
// their frames). Made before the stages of an input, this empties those
// records after the last stage is gone, so that no input's records stay
// into the next: an input that ends with more memory held makes libFuzzer
// run a leak check, which costs more than the stages.
class ForgetWritesAfterInput {
public:
    explicit ForgetWritesAfterInput(testing_support::FakeRideSituation& situation) : situation_(situation) {}
    ForgetWritesAfterInput(const ForgetWritesAfterInput&) = delete;
    ForgetWritesAfterInput& operator=(const ForgetWritesAfterInput&) = delete;
    ~ForgetWritesAfterInput()
    {
        std::vector<std::wstring>().swap(situation_.writes);
        std::vector<std::deque<std::shared_ptr<VMvParameter>>>().swap(situation_.fits);
    }

private:
    testing_support::FakeRideSituation& situation_;
};

}  // namespace fuzz_support
