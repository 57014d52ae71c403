#pragma once

#include <cstdint>
#include <vector>

#include "grlib/dataprovider.h"

namespace testing_support {

// The ordered family over points given by the test: x, y and optionally
// size x per point (the container providers are not of the family).
class OrderedPoints : public VXOrderedDataProvider {
public:
    OrderedPoints(std::vector<double> x, std::vector<double> y, std::vector<double> sizeX = {})
        : x_(std::move(x)), y_(std::move(y)), sizeX_(std::move(sizeX))
    {
        sizeX_.resize(x_.size(), 0.0);
    }
    uint64_t GetCount() const override { return x_.size(); }
    double GetX(uint64_t i) const override { return x_.at(i); }
    double GetY(uint64_t i) const override { return y_.at(i); }
    double GetSizeX(uint64_t i) const override { return sizeX_.at(i); }

private:
    std::vector<double> x_, y_, sizeX_;
};

}  // namespace testing_support
