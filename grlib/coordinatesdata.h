#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "baselib/interval.h"
#include "grlib/dataprovider.h"

class VAprinfo;

// The kilometre and picket marks of a stretch of track, made once: each
// kilometre, then its pickets. The low 32 bits of a mark's flags tell them
// apart: 3 the first kilometre, 4 the last, 0 a kilometre whose number is a
// multiple of 5, 1 another kilometre, 2 a picket (its position within the
// kilometre in the high 32 bits).
class VCoordinatesData : public VXOrderedDataProvider {
public:
    static constexpr uint64_t FirstKm = 3;
    static constexpr uint64_t LastKm = 4;
    static constexpr uint64_t RoundKm = 0;
    static constexpr uint64_t PlainKm = 1;
    static constexpr uint64_t Picket = 2;

    // The kilometres that overlap the interval, unclipped.
    VCoordinatesData(const VAprinfo& aprinfo, const VInterval& interval);

    uint64_t GetCount() const override { return x_.size(); }
    double GetX(uint64_t i) const override { return x_.at(i); }
    double GetY(uint64_t i) const override { return 0; }
    // The mark's length.
    double GetSizeX(uint64_t i) const override { return sizeX_.at(i); }
    uint64_t GetFlags(uint64_t i) const override { return flags_.at(i); }
    // The number; a negative one as its absolute value in parentheses.
    std::wstring GetLabel(uint64_t i) const override { return labels_.at(i); }
    double GetMinY() const override;
    double GetMaxY() const override;
    // As the ordered family, but the inverted range without marks.
    double GetMinX() const override;
    double GetMaxX() const override;

private:
    void AddMark(double x, double sizeX, uint64_t flags, double number);

    std::deque<double> x_;
    std::deque<double> sizeX_;
    std::deque<uint64_t> flags_;
    std::deque<std::wstring> labels_;
};
