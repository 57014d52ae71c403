#pragma once

// Runs of consecutive points that a threshold condition accepts. A detector
// hands every point of a parameter, in ride order, to its VFindExcess with a
// condition; accepted points join the current run, and the first rejected
// point closes the run into a VExcess that waits in the output queue. The
// rejected point itself is dropped: it neither ends up in the closed run nor
// starts a new one. A run that lasts to the end of the data stays open until
// the owner calls Flush (Finish does nothing).
//
// Errors: none; the queries that need a point are only asked of excesses the
// finder made, which hold at least one.
// Threads: one finder belongs to one thread; an excess, once made, does not
// change while anyone but its finder holds it, and may be read from anywhere.
// The finder gives an excess that only it still holds its next run (keeping
// the storage of its queues instead of the heap's for every run).

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "baselib/interval.h"
#include "baselib/point.h"
#include "baselib/processing.h"
#include "calclib/geometry/overstepcondition.h"

// One closed run: its points in arrival order and, when the finder was given
// companions, one companion point per run point.
class VExcess {
public:
    explicit VExcess(std::deque<VPoint> points);
    VExcess(std::deque<VPoint> points, std::deque<VPoint> second);

    const std::deque<VPoint>& GetPoints() const { return points_; }
    const std::deque<VPoint>& GetSecondPoints() const { return second_; }

    // Coordinates of the first and last point in arrival order.
    double GetBegin() const;
    double GetEnd() const;
    double GetLength() const;
    double GetMiddle() const;
    // From the smaller to the larger end, both closed, whatever the direction.
    VInterval GetRange() const;
    // Nearest to GetMiddle; the earliest of equally near points.
    const VPoint& GetMiddlePoint() const;
    // The earliest of equal values.
    const VPoint& GetMaxPoint() const;
    const VPoint& GetMinPoint() const;
    double GetMaxValue() const;
    double GetMinValue() const;
    double GetMaxPointCoordinate() const;
    double GetMaxAbsValue() const;
    // Over the points whose corrupt flag is clear (side-track points count);
    // NaN when there is none.
    double GetMeanValue() const;
    // Population standard deviation over the same points; 0 for fewer than two.
    double GetStdDeviation() const;
    // A point has its corrupt flag set (the side-track flag is not looked at).
    bool HasCorrupt() const;
    // No point has either flag set.
    bool IsValid() const;

private:
    friend class VFindExcess;

    std::deque<VPoint> points_;
    std::deque<VPoint> second_;
};

using VExcessPtr = std::shared_ptr<VExcess>;

// Accepts a value inside one interval over an extent inside another.
class VRangeCondition : public VOverstepCondition {
public:
    VRangeCondition(const VInterval& value, const VInterval& extent) : value_(value), extent_(extent) {}
    bool Check(double value, double extent) const override;

private:
    VInterval value_;
    VInterval extent_;
};

// An output stage only: points come in through its own Put operations.
class VFindExcess : public VDataOut<VExcessPtr> {
public:
    VFindExcess() = default;

    // The point's extent is its distance from the run's first point (0 for an
    // empty run). Accepted, it joins the run; rejected, it closes the run
    // through Flush and is dropped.
    void Put(const VPoint& point, const VOverstepCondition& condition);
    // The same test of the point; the companion joins the second queue with it.
    void Put(const VPoint& point, const VOverstepCondition& condition, const VPoint& second);

    bool Ready() const override { return head_ < output_.size(); }
    bool Empty() const override { return head_ == output_.size(); }
    const VExcessPtr& Front() const override { return output_[head_]; }
    void Pop() override;
    // Pops the front run and hands its points to take: as the excess's own
    // queue, to be moved from, when only the finder still holds the run
    // (what take leaves there stays with the finder for a later run), else
    // as a copy. Answers what take answers.
    template <class Take>
    decltype(auto) PopPoints(Take&& take);
    // Closes a run that holds points into an excess.
    void Flush() override;

private:
    // The condition's verdict on the point; a rejection closes the run.
    bool Accept(const VPoint& point, const VOverstepCondition& condition);
    // An excess to carry the next run: a kept one that nobody else holds any
    // more, or a new one (kept when there is room).
    VExcessPtr TakeSpare();
    // Nobody but the finder holds the excess.
    bool OnlyMine(const VExcessPtr& excess) const;

    std::deque<VPoint> run_;
    std::deque<VPoint> second_;
    // The closed runs from head_ on; the vector keeps its capacity when
    // drained, where a deque would free and take its blocks again.
    std::vector<VExcessPtr> output_;
    std::size_t head_ = 0;
    // The excesses made so far, at most kSpares.
    static constexpr std::size_t kSpares = 8;
    std::vector<VExcessPtr> spares_;
};

template <class Take>
decltype(auto) VFindExcess::PopPoints(Take&& take)
{
    struct PopAfter {
        VFindExcess& finder;
        ~PopAfter() { finder.Pop(); }
    } popAfter{*this};
    VExcess& front = *output_[head_];
    if (OnlyMine(output_[head_]))
        return take(std::move(front.points_));
    return take(std::deque<VPoint>(front.points_));
}
