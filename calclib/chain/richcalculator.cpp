#include "calclib/chain/richcalculator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "baselib/debugoption.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/mathlib.h"
#include "baselib/textformat.h"
#include "calclib/intake/mvparameter.h"

namespace {

void WriteLog(std::wstring text, int level) noexcept
{
    try {
        VLog::Instance().Write(VLogRecord(std::move(text), level));
    } catch (...) {
        // Called from the destructor: a log that cannot take the record must
        // not end the ride.
    }
}

// A point of the reconstruction between two items: item i0 moved the
// fraction t of the way to item i1.
struct ChordEnd {
    std::size_t i0 = 0;
    std::size_t i1 = 0;
    double t = 0.0;
};

// The ends of the chord of every item of [lo, hi], `back` metres behind it and
// `ahead` metres before it. The items lie on a grid of their own spacing, so
// an end falls between two items and is taken on the segment between them:
// the nearest item beyond would lengthen the arms (17.5 m and 4.25 m for
// 17.4 m and 4.1 m at 0.25 m spacing) and turn every versine 4 % too large.
// Where the buffer ends first, its first (last) item is the end.
struct ChordEnds {
    std::vector<ChordEnd> back;
    std::vector<ChordEnd> ahead;
};

ChordEnds FindChordEnds(const std::deque<VRichWorkItem>& items, std::size_t lo, std::size_t hi, double back, double ahead)
{
    ChordEnds ends;
    for (std::size_t i = lo; i <= hi; ++i) {
        // Going back, the first item at least `back` metres away, and the
        // fraction of the way from it to its successor where the end lies.
        std::size_t k = i;
        while (k > 0 && std::fabs(items[i].s - items[k].s) < back)
            --k;
        ChordEnd b{k, k, 0.0};
        if (k < i && std::fabs(items[i].s - items[k].s) >= back) {
            const double dk = std::fabs(items[i].s - items[k].s);
            const double dk1 = std::fabs(items[i].s - items[k + 1].s);
            b = {k, k + 1, dk > dk1 ? (dk - back) / (dk - dk1) : 0.0};
        }
        std::size_t l = i;
        while (l + 1 < items.size() && std::fabs(items[l].s - items[i].s) < ahead)
            ++l;
        ChordEnd a{l, l, 0.0};
        if (l > i && std::fabs(items[l].s - items[i].s) >= ahead) {
            const double dl = std::fabs(items[l].s - items[i].s);
            const double dl1 = std::fabs(items[l - 1].s - items[i].s);
            a = {l, l - 1, dl > dl1 ? (dl - ahead) / (dl - dl1) : 0.0};
        }
        ends.back.push_back(b);
        ends.ahead.push_back(a);
    }
    return ends;
}

// The first index at least `margin` metres from the first item and the last
// at least `margin` metres from the last; lo > hi when none is.
std::pair<std::size_t, std::size_t> InnerRange(const std::deque<VRichWorkItem>& items, double margin)
{
    const std::size_t n = items.size();
    std::size_t lo = 0;
    while (lo < n && std::fabs(items[lo].s - items.front().s) < margin)
        ++lo;
    std::size_t hi = n;  // one past
    while (hi > 0 && std::fabs(items.back().s - items[hi - 1].s) < margin)
        --hi;
    return {lo, hi == 0 ? 0 : hi - 1};
}

using RailField = VRichWorkItem::Rail VRichWorkItem::*;
constexpr RailField kRails[] = {&VRichWorkItem::left, &VRichWorkItem::right};

// 1000 times the signed distance of the item's rail point from its chord, mm.
double Versine(const std::deque<VRichWorkItem>& items, std::size_t i, const ChordEnd& back, const ChordEnd& ahead,
               RailField rail)
{
    const auto at = [&](const ChordEnd& e, double VRichWorkItem::Rail::*c) {
        const double v0 = items[e.i0].*rail.*c;
        const double v1 = items[e.i1].*rail.*c;
        return v0 + e.t * (v1 - v0);
    };
    using R = VRichWorkItem::Rail;
    const R& p = items[i].*rail;
    return 1000.0 * PointLineDistance(p.x, p.y, at(back, &R::x), at(back, &R::y), at(ahead, &R::x), at(ahead, &R::y));
}

}  // namespace

double PointLineDistance(double x, double y, double x1, double y1, double x2, double y2)
{
    const line_t line(point_t(x1, y1), point_t(x2, y2));
    if (line.GetA() == 0 && x2 != x1) {
        // A chord parallel to the x axis: signed by the chord's direction as
        // every other chord, not by the axis, so that a point keeps its side
        // when the chord turns through the horizontal.
        return x2 > x1 ? y - y1 : y1 - y;
    }
    const double a = line.GetA();
    const double b = line.GetB();
    return (a * x + b * y + line.GetC()) / std::sqrt(a * a + b * b);
}

VRichCalculator::VRichCalculator()
    : arm1_(FRONT_ARM_REAL::Instance().value),
      arm2_(BACK_ARM_REAL::Instance().value),
      precision_(RICH_CALC_PRECISION::Instance().value / 1000.0),
      buffer_(RICH_CALC_BUFFER::Instance().value),
      window_(std::max(arm1_, arm2_) + std::max(outArm1_, outArm2_))
{
}

VRichCalculator::~VRichCalculator()
{
    if (!input_.empty())
        WriteLog(L"VRichCalculator: Необработанные данные на входе...", VLOG_ERROR);
    if (!output_.empty())
        WriteLog(L"VRichCalculator: Необработанные данные на выходе...", VLOG_ERROR);
    try {
        WriteLog(FormatText(L"Статистика числа итераций при пересчете рихтовок: макс. %1%,  мин. %2%, мед. %3%",
                            {maxPasses_, minPasses_, passMedian_.GetEstimate()}),
                 VLOG_DEBUG);
    } catch (...) {
    }
}

double VRichCalculator::Span() const
{
    if (input_.empty())
        return 0.0;
    return std::fabs(input_.back().frame->absCoord - input_.front().frame->absCoord);
}

void VRichCalculator::Put(const FramePtr& frame)
{
    if (!frame)
        throw MakeNullPointerError(__FILE__, __LINE__);
    if (!firstSeen_) {
        // A ride that starts running backwards meets the arms the other way round.
        if (frame->speed < 0)
            std::swap(arm1_, arm2_);
        firstSeen_ = true;
    }
    VRichWorkItem item;
    item.s = frame->absCoord;
    item.left.a = frame->richLeft.corrupt ? VersineFromChord20(frame->curv.value, arm1_, arm2_) : frame->richLeft.value;
    item.right.a = frame->richRight.corrupt ? VersineFromChord20(frame->curv.value, arm1_, arm2_) : frame->richRight.value;
    item.frame = frame;
    input_.push_back(std::move(item));

    if (Span() > 4 * window_ + buffer_) {
        Recompute();
        while (Span() > 4 * window_ + 8)
            ReleaseFirst();
    }
}

void VRichCalculator::Flush()
{
    if (!input_.empty() && Span() > 2 * window_)
        Recompute();
    while (!input_.empty())
        ReleaseFirst();
}

void VRichCalculator::Recompute()
{
    Integrate();
    Refine();
    ComputeSymmetricVersines();
}

void VRichCalculator::ReleaseFirst()
{
    VRichWorkItem& item = input_.front();
    VMvParameter& frame = *item.frame;
    frame.richLeft.value = static_cast<float>(item.left.r);
    frame.richLeft.corrupt = !item.left.valid;
    frame.richRight.value = static_cast<float>(item.right.r);
    frame.richRight.corrupt = !item.right.valid;
    output_.push_back(std::move(item));
    input_.pop_front();
}

void VRichCalculator::Integrate()
{
    const std::size_t n = input_.size();
    if (n < 2)
        return;
    const double h = Span() / static_cast<double>(n - 1);
    const double toChord20 = VersineToChord20(1.0, arm1_, arm2_);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        VRichWorkItem& p = input_[i];
        VRichWorkItem& q = input_[i + 1];
        q.s = p.s + h;
        for (RailField rail : kRails) {
            const VRichWorkItem::Rail& a = p.*rail;
            VRichWorkItem::Rail& b = q.*rail;
            b.theta = a.theta + (a.a + b.a) * toChord20 * h / 100000.0;
            b.x = a.x + std::cos(a.theta) * h;
            b.y = a.y - std::sin(a.theta) * h;
        }
    }
}

void VRichCalculator::Refine()
{
    const auto [lo, hi] = InnerRange(input_, window_);
    const bool any = !input_.empty() && lo <= hi;
    const ChordEnds ends = any ? FindChordEnds(input_, lo, hi, arm1_, arm2_) : ChordEnds{};
    const std::uint64_t maxPasses = RICH_CALC_MAX_ITERATIONS::Instance().value;
    const double step = RICH_CALC_STEP::Instance().value;

    double lastError = DBL_MAX;
    std::uint64_t passes = 0;
    while (lastError > precision_ && passes < maxPasses) {
        ++passes;
        double e = 0.0;
        if (any) {
            for (std::size_t i = lo; i <= hi; ++i) {
                for (RailField rail : kRails) {
                    VRichWorkItem::Rail& r = input_[i].*rail;
                    r.b = Versine(input_, i, ends.back[i - lo], ends.ahead[i - lo], rail);
                    const double d = (r.a - r.b) / 1000.0;
                    e = std::max({e, std::fabs(std::cos(r.theta) * d), std::fabs(std::sin(r.theta) * d)});
                }
            }
            // Each point moves along the normal of the reconstructed track,
            // towards the side that brings its versine to the measured one.
            for (std::size_t i = lo; i <= hi; ++i) {
                for (RailField rail : kRails) {
                    VRichWorkItem::Rail& r = input_[i].*rail;
                    const double d = (r.a - r.b) / 1000.0 * step;
                    r.x += std::sin(r.theta) * d;
                    r.y += std::cos(r.theta) * d;
                }
            }
        }
        if (e >= lastError) {
            WriteLog(FormatText(L"%.10f / %.10f", {e, lastError}), VLOG_ERROR);
            break;
        }
        lastError = e;
    }

    ++recomputations_;
    passMedian_.Add(static_cast<double>(passes));
    minPasses_ = std::min(minPasses_, passes);
    maxPasses_ = std::max(maxPasses_, passes);
}

void VRichCalculator::ComputeSymmetricVersines()
{
    if (input_.empty())
        return;
    const auto [lo, hi] = InnerRange(input_, 2 * window_ + 1);
    if (lo > hi)
        return;
    const ChordEnds ends = FindChordEnds(input_, lo, hi, outArm1_, outArm2_);
    for (std::size_t i = lo; i <= hi; ++i) {
        for (RailField rail : kRails) {
            VRichWorkItem::Rail& r = input_[i].*rail;
            r.r = Versine(input_, i, ends.back[i - lo], ends.ahead[i - lo], rail);
            r.valid = true;
        }
    }
}
