#include "calclib/geometry/extremumfinder.h"

#include <algorithm>
#include <cmath>

#include "calclib/geometry/stagerecords.h"

int GetCoordinateOrder(std::span<const VPoint> p)
{
    bool rises = false;
    bool falls = false;
    for (std::size_t i = 1; i < p.size(); ++i) {
        if (p[i].coord > p[i - 1].coord)
            rises = true;
        else if (p[i].coord < p[i - 1].coord)
            falls = true;
        else if (!(p[i].coord == p[i - 1].coord))
            rises = falls = true;
    }
    return rises && falls ? 0 : (falls ? -1 : 1);
}

VExtremum::VExtremum(const VPoint& point, int32_t kind, VPointStore points)
    : point_(point), points_(std::move(points)), window_(*points_), kind_(kind), order_(GetCoordinateOrder(window_))
{
}

VExtremum::VExtremum(const VPoint& point, int32_t kind, VPointStore store, std::span<const VPoint> window, int order)
    : point_(point), points_(std::move(store)), window_(window), kind_(kind), order_(order)
{
}

namespace {

// Points of a new block; a block takes at least twice the window it starts
// with, so that it is copied over at most once per half a block.
constexpr std::size_t kBlockPoints = 4096;

}  // namespace

VFindExtremum::VFindExtremum(double neighbourhood, double window) : neighbourhood_(neighbourhood), window_(window)
{
    NextBlock();
}

VFindExtremum::~VFindExtremum()
{
    if (Size() != 0)
        WriteInputNotEmpty(L"VFindExtremum");
    if (!output_.empty())
        WriteOutputNotEmpty(L"VFindExtremum");
}

void VFindExtremum::NextBlock()
{
    const std::size_t live = block_ ? Size() : 0;
    const std::size_t capacity = std::max(kBlockPoints, 2 * live);
    std::shared_ptr<std::vector<VPoint>> next;
    for (const auto& b : blocks_) {
        if (b.get() == block_ || b->capacity() < capacity)
            continue;
        // The copy is taken by an acquiring increment of the count, so that
        // whatever the last other owner did with the block happens before
        // it is refilled. Two owners: the list and the copy.
        std::shared_ptr<std::vector<VPoint>> held = b;
        if (held.use_count() == 2) {
            next = std::move(held);
            break;
        }
    }
    if (!next) {
        next = std::make_shared<std::vector<VPoint>>();
        next->reserve(capacity);
        blocks_.push_back(next);
    }
    next->clear();
    if (block_)
        next->insert(next->end(), block_->begin() + static_cast<std::ptrdiff_t>(begin_), block_->end());
    block_ = next.get();
    blockStore_ = next;
    begin_ = 0;
}

void VFindExtremum::Append(const VPoint& point)
{
    if (Size() != 0) {
        const double before = At(Size() - 1).coord;
        if (point.coord > before)
            lastRise_ = appended_;
        else if (point.coord < before)
            lastFall_ = appended_;
        else if (!(point.coord == before))
            lastRise_ = lastFall_ = appended_;
    }
    if (block_->size() == block_->capacity())
        NextBlock();
    block_->push_back(point);
    ++appended_;
}

int VFindExtremum::WindowOrder() const
{
    // A step lies in the window when its earlier point does: the count at
    // its later point is above the window's first.
    const uint64_t first = appended_ - Size();
    const bool rises = lastRise_ > first;
    const bool falls = lastFall_ > first;
    return rises && falls ? 0 : (falls ? -1 : 1);
}

void VFindExtremum::PopFront()
{
    ++begin_;
    if (untested_ > 0)
        --untested_;
}

void VFindExtremum::Put(const VPoint& point)
{
    Append(point);
    if (Span() > window_)
        TestNextPoint();
    while (Span() > 2 * window_)
        PopFront();
}

void VFindExtremum::Finish()
{
    while (Size() != 0) {
        if (Span() > neighbourhood_)
            TestNextPoint();
        PopFront();
    }
}

void VFindExtremum::TestNextPoint()
{
    const std::size_t count = Size();
    std::size_t t = untested_;
    while (t < count && tested_ && At(t).coord >= testedLow_ && At(t).coord <= testedHigh_)
        ++t;
    untested_ = t;
    if (t == count)
        return;
    const VPoint& tested = At(t);
    if (!tested_) {
        testedLow_ = testedHigh_ = tested.coord;
        tested_ = true;
    } else {
        testedLow_ = std::fmin(testedLow_, tested.coord);
        testedHigh_ = std::fmax(testedHigh_, tested.coord);
    }
    untested_ = t + 1;

    // A point with a lower and a higher neighbour is neither a minimum nor
    // a maximum, whatever else lies around it: on a slope the two nearest
    // points tell, and the sides need not be found.
    const double v = tested.value;
    if (t > 0 && t + 1 < count) {
        const VPoint& before = At(t - 1);
        const VPoint& after = At(t + 1);
        // The same tests that put the nearest points into the sides below.
        if (std::fabs(before.coord - tested.coord) <= neighbourhood_ &&
            std::fabs(after.coord - tested.coord) < neighbourhood_ &&
            ((before.value < v && v < after.value) || (before.value > v && v > after.value)))
            return;
    }

    // Left: back over older points up to the first at least a neighbourhood
    // away, which counts only when exactly at the neighbourhood.
    std::size_t leftBegin = t;
    while (leftBegin > 0) {
        const double d = std::fabs(At(leftBegin - 1).coord - tested.coord);
        if (d < neighbourhood_) {
            --leftBegin;
            continue;
        }
        if (d <= neighbourhood_)
            --leftBegin;
        break;
    }
    // Right: forward up to the first at least a neighbourhood away, left out.
    std::size_t rightEnd = t + 1;
    while (rightEnd < count && std::fabs(At(rightEnd).coord - tested.coord) < neighbourhood_)
        ++rightEnd;

    // Both sides lie in the block as they are: no copy.
    const VPoint* base = &At(0);
    const std::span<const VPoint> left(base + leftBegin, t - leftBegin);
    const std::span<const VPoint> right(base + t + 1, rightEnd - (t + 1));
    const int32_t kind = Classify(tested, left, right);
    if (kind != 0)
        output_.push_back(std::allocate_shared<VExtremum>(VRecyclingAllocator<VExtremum>(), tested, kind, blockStore_,
                                                          std::span<const VPoint>(base, count), WindowOrder()));
}

namespace {

// How a value compares with every value of one side.
struct SideOrder {
    bool notAboveAny = true;
    bool belowAll = true;
    bool notBelowAny = true;
    bool aboveAll = true;
    bool corrupt = false;
};

SideOrder CompareSide(double v, std::span<const VPoint> side)
{
    SideOrder o;
    for (const VPoint& p : side) {
        o.notAboveAny = o.notAboveAny && !(v > p.value);
        o.belowAll = o.belowAll && v < p.value;
        o.notBelowAny = o.notBelowAny && !(v < p.value);
        o.aboveAll = o.aboveAll && v > p.value;
        o.corrupt = o.corrupt || p.corrupt;
    }
    return o;
}

}  // namespace

int32_t VFindExtremum::Classify(const VPoint& point, std::span<const VPoint> left, std::span<const VPoint> right)
{
    if (left.size() < 2 || right.size() < 2)
        return 0;
    const SideOrder l = CompareSide(point.value, left);
    const SideOrder r = CompareSide(point.value, right);
    if (point.corrupt || l.corrupt || r.corrupt)
        return 0;
    if ((l.notAboveAny && r.belowAll) || (l.belowAll && r.notAboveAny))
        return -1;
    if ((l.notBelowAny && r.aboveAll) || (l.aboveAll && r.notBelowAny))
        return 1;
    return 0;
}
