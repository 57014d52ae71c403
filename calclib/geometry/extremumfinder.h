#pragma once

// Local minima and maxima of a point stream. A point is an extreme when it is
// the lowest (highest) point within the neighbourhood on both sides; it is
// tested once the newest point lies more than one window length ahead of the
// oldest held point, and about one window length of older points stays held
// behind it. Each extreme leaves as a VExtremum that carries, besides the
// extreme point, the whole window as it was then, so that the wave stages can
// measure on the samples themselves.
//
// A point at exactly the neighbourhood distance counts on the left, not on
// the right. The interval of tested coordinates only grows: a point whose
// coordinate falls inside it (a repeated coordinate, a return over track
// already passed) is never tested.
//
// Errors: none. Threads: one finder belongs to one thread; an extremum, once
// made, does not change and may be read from anywhere.

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "baselib/point.h"
#include "baselib/processing.h"
#include "baselib/recycling.h"

// An immutable run of points shared by every record cut from it: the window
// an extremum was found in is not copied, and the waves made from it refer to
// it instead of copying it again.
using VPointStore = std::shared_ptr<const std::vector<VPoint>>;

// +1 when the coordinates of a run never fall, -1 when they never rise (and
// fall somewhere), 0 otherwise (a NaN coordinate breaks every order).
int GetCoordinateOrder(std::span<const VPoint> points);

class VExtremum {
public:
    // Copies the point, the kind and every point of the range.
    template <class It>
    VExtremum(const VPoint& point, int32_t kind, It first, It last)
        : VExtremum(point, kind, std::make_shared<const std::vector<VPoint>>(first, last))
    {
    }
    VExtremum(const VPoint& point, int32_t kind, VPointStore points);
    // The window is a stretch of the store, which outlives it unchanged;
    // order is GetCoordinateOrder of the window.
    VExtremum(const VPoint& point, int32_t kind, VPointStore store, std::span<const VPoint> window, int order);

    const VPoint& GetPoint() const { return point_; }
    // The window at the moment the extreme was found, oldest first.
    std::span<const VPoint> GetPoints() const { return window_; }
    // The run the window lies in.
    const VPointStore& GetStore() const { return points_; }
    // -1 minimum, +1 maximum.
    int32_t GetKind() const { return kind_; }
    double GetValue() const { return point_.value; }
    double GetCoord() const { return point_.coord; }
    // +1 when the window's coordinates never fall, -1 when they never rise
    // (and do fall somewhere), 0 otherwise.
    int GetOrder() const { return order_; }

private:
    VPoint point_;
    VPointStore points_;
    std::span<const VPoint> window_;
    int32_t kind_;
    int order_;
};

using VExtremumPtr = std::shared_ptr<VExtremum>;

class VFindExtremum
    : public VQueuedDataProcessor<VPoint, VExtremumPtr, std::deque<VExtremumPtr, VRecyclingAllocator<VExtremumPtr>>> {
public:
    VFindExtremum(double neighbourhood, double window);
    ~VFindExtremum() override;

    void Put(const VPoint& point) override;
    // End of the data: tests the points still untested while each has more
    // than a neighbourhood of points ahead, and empties the window.
    void Finish() override;

    // -1, +1 or 0 for a point against its older and newer neighbours, which
    // exclude it: each side needs two points and no point may be corrupt.
    static int32_t Classify(const VPoint& point, std::span<const VPoint> left, std::span<const VPoint> right);

private:
    // The window lies in one block of points: [begin_, end of the block).
    std::size_t Size() const { return block_->size() - begin_; }
    const VPoint& At(std::size_t i) const { return (*block_)[begin_ + i]; }
    double Span() const { return std::fabs(At(0).coord - At(Size() - 1).coord); }
    void Append(const VPoint& point);
    void NextBlock();
    int WindowOrder() const;
    void TestNextPoint();
    void PopFront();

    double neighbourhood_;
    double window_;
    // The blocks the window has lain in; the extrema share them. A block is
    // filled from its start and never moves, so the points an extremum
    // shows stay as they were; once no extremum (nor wave) holds a block it
    // is filled anew.
    std::vector<std::shared_ptr<std::vector<VPoint>>> blocks_;
    std::vector<VPoint>* block_ = nullptr;
    VPointStore blockStore_;
    std::size_t begin_ = 0;
    // Points appended so far, and the count at the later point of the last
    // rising and the last falling step of the coordinates (a NaN step is
    // both): the window's coordinate order without looking at it.
    uint64_t appended_ = 0;
    uint64_t lastRise_ = 0;
    uint64_t lastFall_ = 0;
    // Every point before this index lies in the tested interval, which only
    // grows, so it never needs to be looked at again.
    std::size_t untested_ = 0;
    bool tested_ = false;
    double testedLow_ = 0;
    double testedHigh_ = 0;
};
