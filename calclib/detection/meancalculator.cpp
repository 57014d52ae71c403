#include "calclib/detection/meancalculator.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "baselib/debugoption.h"
#include "baselib/exception.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/tracksituation.h"

VMeanTuning ResolveMeanTuning()
{
    VMeanTuning tuning;
    tuning.corruptExpand = CORRUPT_EXPAND::Instance().value;
    tuning.meanBase = DEFAULT_MEAN_BASE::Instance().value;
    tuning.profileBase = MEAN_PROFILE_BASE::Instance().value;
    return tuning;
}

namespace {

using Frame = VMvParameter;
using SlotOf = VFloatSlot& (*)(Frame&);

#define MV_SOURCE(expr) [](Frame& f) -> VFloatSlot& { return f.expr; }

struct MeanChannel {
    SlotOf source;
    std::size_t target;
};

// The means by window kind, in the order of the accumulators.
constexpr MeanChannel kBase[] = {{MV_SOURCE(curv), Frame::kMidCurv},
                                 {MV_SOURCE(level), Frame::kMidLevel},
                                 {MV_SOURCE(richLeft), Frame::kMidRichLeft},
                                 {MV_SOURCE(richRight), Frame::kMidRichRight}};
constexpr MeanChannel kAnp[] = {{MV_SOURCE(curv), Frame::kAnpCurv},
                                {MV_SOURCE(level), Frame::kAnpLevel},
                                {MV_SOURCE(richLeft), Frame::kAnpRichLeft},
                                {MV_SOURCE(richRight), Frame::kAnpRichRight}};
constexpr MeanChannel kAnpMax[] = {{MV_SOURCE(curv), Frame::kAnpMaxCurv},
                                   {MV_SOURCE(level), Frame::kAnpMaxLevel},
                                   {MV_SOURCE(richLeft), Frame::kAnpMaxRichLeft},
                                   {MV_SOURCE(richRight), Frame::kAnpMaxRichRight}};
constexpr MeanChannel kProfileMean[] = {{MV_SOURCE(computed[Frame::kProfile]), Frame::kMidProfile}};
constexpr MeanChannel kWidth[] = {{MV_SOURCE(width), Frame::kMidWidth},
                                  {MV_SOURCE(widthFront), Frame::kMidWidthFront},
                                  {MV_SOURCE(widthBack), Frame::kMidWidthBack},
                                  {MV_SOURCE(ppr.width), Frame::kMidPprWidth}};
// Carried over without a window.
constexpr MeanChannel kWear[] = {{MV_SOURCE(wearLeft), Frame::kMidWearLeft},
                                 {MV_SOURCE(wearRight), Frame::kMidWearRight},
                                 {MV_SOURCE(ppr.iznLeft), Frame::kMidPprWearLeft},
                                 {MV_SOURCE(ppr.iznRight), Frame::kMidPprWearRight}};

#undef MV_SOURCE

// Every field but the code.
void CopySlot(const VFloatSlot& from, VFloatSlot& to)
{
    to.value = from.value;
    to.previous = from.previous;
    to.repeats = from.repeats;
    to.corruptIn = from.corruptIn;
    to.corrupt = from.corrupt;
}

template <std::size_t N>
void CopyAll(const MeanChannel (&channels)[N], Frame& f)
{
    for (const MeanChannel& c : channels)
        CopySlot(c.source(f), f.computed[c.target]);
}

}  // namespace

// ------------------------------------------------------------------- stage

VMeanCalculatorStage::VMeanCalculatorStage(const VRideContext& context, const VMeanTuning& tuning)
    : situation_(context.situation ? *context.situation : throw MakeNullPointerError(__FILE__, __LINE__)),
      tuning_(tuning), hasSpeeds_(situation_.HasSpeeds())
{
}

std::size_t VMeanCalculatorStage::FindUndone() const
{
    std::size_t low = 0;
    std::size_t high = buffer_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (buffer_[middle]->computedFlag)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::pair<std::size_t, std::size_t> VMeanCalculatorStage::Window(double x, double h) const
{
    const std::size_t n = buffer_.size();
    // The first index in [0, n) where the test turns true (tests monotone
    // along the buffer).
    const auto bisect = [&](auto test) {
        std::size_t low = 0;
        std::size_t high = n;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (test(Coord(middle)))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    const bool decreasing = n > 1 && Coord(0) > Coord(n - 1);
    std::size_t first = 0;
    std::size_t last = 0;
    if (decreasing) {
        first = bisect([&](double c) { return c <= x + h; });
        last = bisect([&](double c) { return c < x - h; });
    } else {
        first = bisect([&](double c) { return c >= x - h; });
        last = bisect([&](double c) { return c > x + h; });
    }
    return {first, std::max(first, last)};
}

void VMeanCalculatorStage::Put(const std::shared_ptr<VMvParameter>& frame)
{
    if (!frame)
        throw MakeNullPointerError(__FILE__, __LINE__);
    Frame& f = *frame;
    f.computedFlag = false;
    CopyAll(kBase, f);
    CopyAll(kWidth, f);
    CopyAll(kProfileMean, f);
    CopyAll(kAnp, f);
    CopyAll(kAnpMax, f);
    CopyAll(kWear, f);
    buffer_.push_back(frame);

    const std::size_t current = FindUndone();
    if (current == buffer_.size())
        return;
    const double half = kBufferSpan / 2.0;
    const std::shared_ptr<VMvParameter> currentFrame = buffer_[current];
    // A coordinate that is not a number lies within no window: such a frame
    // is computed and let go at once rather than holding every later frame.
    if (!(std::fabs(buffer_.back()->absCoord - currentFrame->absCoord) <= half))
        Kernel(current);
    while (buffer_.front() != currentFrame &&
           !(std::fabs(buffer_.front()->absCoord - currentFrame->absCoord) <= half)) {
        output_.push_back(std::move(buffer_.front()));
        buffer_.pop_front();
    }
}

void VMeanCalculatorStage::Flush()
{
    // The frames that have their means keep them: computed again, their
    // windows would only have shrunk towards the oldest held frame.
    for (std::size_t i = FindUndone(); i < buffer_.size(); ++i)
        Kernel(i);
    while (!buffer_.empty()) {
        output_.push_back(std::move(buffer_.front()));
        buffer_.pop_front();
    }
}

// ------------------------------------------------------------------ classic

VMeanCalculator::VMeanCalculator(const VRideContext& context, const VMeanTuning& tuning)
    : VMeanCalculatorStage(context, tuning)
{
}

void VMeanCalculator::Kernel(std::size_t index)
{
    const std::size_t n = buffer_.size();
    if (index >= n)
        return;
    Frame& current = *buffer_[index];
    const double x = current.absCoord;

    // The measured-corrupt alignments widen onto the frame.
    {
        const auto [first, last] = Window(x, tuning_.corruptExpand / 2.0);
        for (std::size_t i = first; i < last; ++i) {
            if (buffer_[i]->richLeft.corruptIn)
                current.richLeft.corrupt = true;
            if (buffer_[i]->richRight.corruptIn)
                current.richRight.corrupt = true;
        }
    }

    struct Result {
        double mean;
        bool corrupt;
    };
    const auto mean = [&](std::size_t first, std::size_t last, SlotOf source) {
        double sum = 0.0;
        bool corrupt = false;
        for (std::size_t i = first; i < last; ++i) {
            const VFloatSlot& s = source(*buffer_[i]);
            sum += s.value;
            corrupt = corrupt || s.corrupt;
        }
        return Result{sum / static_cast<double>(last - first), corrupt};
    };
    const auto incomplete = [&](std::size_t first, std::size_t last) { return first == 0 || last == n; };
    // Writes the means of the window; an incomplete window's are corrupt.
    const auto writeMeans = [&](const auto& channels, double h) {
        const auto [first, last] = Window(x, h);
        const bool partial = incomplete(first, last);
        for (const MeanChannel& c : channels) {
            const Result r = mean(first, last, c.source);
            current.computed[c.target].Update(static_cast<float>(r.mean), r.corrupt || partial);
        }
        return partial;
    };
    // Writes the frame's own values, corrupt, in place of the means of an
    // incomplete window.
    const auto writeOwn = [&](const auto& channels, double h) {
        const auto [first, last] = Window(x, h);
        if (!incomplete(first, last)) {
            writeMeans(channels, h);
            return;
        }
        for (const MeanChannel& c : channels)
            current.computed[c.target].Update(c.source(current).value, true);
    };

    writeMeans(kBase, tuning_.meanBase / 2.0);
    writeMeans(kAnp, situation_.GetAnpNormPassFreight(x));
    if (hasSpeeds_) {
        const double h = situation_.GetAnpNorm(x);
        const auto [first, last] = Window(x, h);
        if (incomplete(first, last)) {
            for (std::size_t k = 0; k < std::size(kAnpMax); ++k)
                current.computed[kAnpMax[k].target].Update(current.computed[kAnp[k].target].value, true);
        } else {
            writeMeans(kAnpMax, h);
        }
    }
    writeOwn(kProfileMean, tuning_.profileBase / 2.0);
    writeOwn(kWidth, 5.0);
    current.computedFlag = true;
}

// --------------------------------------------------------------- experiment

VMeanCalculatorExperiment::VMeanCalculatorExperiment(const VRideContext& context, const VMeanTuning& tuning)
    : VMeanCalculatorStage(context, tuning)
{
}

void VMeanCalculatorExperiment::Kernel(std::size_t index)
{
    const std::size_t n = buffer_.size();
    if (index >= n)
        return;
    Frame& current = *buffer_[index];
    const double x = current.absCoord;
    const double reach = std::min(std::fabs(Coord(0) - x), std::fabs(Coord(n - 1) - x));

    std::size_t accumulator = 0;
    const auto kind = [&](std::size_t kindIndex, const auto& channels, double h0, bool acceleration) {
        const double h = std::min(reach, h0);
        const auto [a, b] = Window(x, h);
        std::size_t pa = 0;
        std::size_t pb = 0;
        if (started_)
            std::tie(pa, pb) = Window(previousCentre_, previousHalfWidth_[kindIndex]);
        // [a, b) less [pa, pb) enters, [pa, pb) less [a, b) leaves.
        const std::pair<std::size_t, std::size_t> entering[] = {{a, std::min(b, pa)}, {std::max(a, pb), b}};
        const std::pair<std::size_t, std::size_t> leaving[] = {{pa, std::min(pb, a)}, {std::max(pa, b), pb}};
        const bool shrunk = acceleration && h < h0 / 2.0;
        for (const MeanChannel& c : channels) {
            Accumulator& acc = accumulators_[accumulator++];
            double t = 0.0;
            for (const auto& [from, to] : entering)
                for (std::size_t i = from; i < to; ++i) {
                    const VFloatSlot& s = c.source(*buffer_[i]);
                    t += s.value;
                    acc.corrupt += s.corrupt ? 1 : 0;
                }
            for (const auto& [from, to] : leaving)
                for (std::size_t i = from; i < to; ++i) {
                    const VFloatSlot& s = c.source(*buffer_[i]);
                    t -= s.value;
                    acc.corrupt -= s.corrupt ? 1 : 0;
                }
            acc.sum.Add(t);
            const double mean = acc.sum.GetTotal() / static_cast<double>(b - a);
            current.computed[c.target].Update(static_cast<float>(mean), acc.corrupt > 0 || shrunk);
        }
        previousHalfWidth_[kindIndex] = h;
    };

    kind(0, kBase, tuning_.meanBase / 2.0, false);
    kind(1, kAnp, situation_.GetAnpNormPassFreight(x), true);
    if (hasSpeeds_)
        kind(2, kAnpMax, situation_.GetAnpNorm(x), true);
    else
        accumulator += std::size(kAnpMax);
    kind(3, kProfileMean, tuning_.profileBase / 2.0, false);
    kind(4, kWidth, 5.0, false);
    previousCentre_ = x;
    started_ = true;
    current.computedFlag = true;
}

std::shared_ptr<VMeanCalculatorStage> MakeMeanCalculator(const VRideContext& context, const VMeanTuning& tuning)
{
    if (!context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    if (context.detectOptions->GetOption(L"MEAN_CALC_EXPERIMENT").IsYes())
        return std::make_shared<VMeanCalculatorExperiment>(context, tuning);
    return std::make_shared<VMeanCalculator>(context, tuning);
}
