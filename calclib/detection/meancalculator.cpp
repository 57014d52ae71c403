/*
 * Computes, for each frame, windowed means of curvature, level, both alignments, profile and the
 * widths, each window centred on the frame's coordinate, and carries the wear values over without
 * a window. Put first copies every source slot into its computed target. It then appends the frame
 * to buffer_ and a compact sample of its values to samples_, which is read from sampleHead_ on. It
 * runs the kernel of the oldest frame not yet done once the newest frame lies more than half the
 * buffer span past it, and releases frames lying further than that behind it. Window searches keep
 * their hints as absolute indices through released_, so releases do not shift them. The classic
 * kernel sums each window afresh, while the experimental one keeps running sums fed by the samples
 * entering and leaving; MakeMeanCalculator picks one by the ride's MEAN_CALC_EXPERIMENT option.
 */
#include "calclib/detection/meancalculator.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <tuple>
#include <type_traits>

#include "baselib/debugoption.h"
#include "baselib/exception.h"
#include "calclib/detection/prefixend.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/tracksituation.h"

// Reads CORRUPT_EXPAND, DEFAULT_MEAN_BASE and MEAN_PROFILE_BASE of the debug options into one
// value that a stage keeps for its whole run.
VMeanTuning ResolveMeanTuning()
{
    VMeanTuning tuning;
    tuning.corruptExpand = CORRUPT_EXPAND::Instance().value;
    tuning.meanBase = DEFAULT_MEAN_BASE::Instance().value;
    tuning.profileBase = MEAN_PROFILE_BASE::Instance().value;
    return tuning;
}

namespace {

using MeanFrame = VMvParameter;
using SlotOf = VFloatSlot& (*)(MeanFrame&);

// Each lambda captures nothing, so it converts to the SlotOf function pointer stored in
// MeanChannel.
#define MV_SOURCE(expr) [](MeanFrame& f) -> VFloatSlot& { return f.expr; }

using Sampled = VMeanCalculatorStage::SampledChannel;

// One averaged channel: the frame slot its values are read from, the computed slot that receives
// its mean, and its index in a sample's value array and corrupt bit mask.
struct MeanChannel {
    SlotOf source;
    std::size_t target;
    Sampled sample;
};

constexpr Sampled kCurvS = VMeanCalculatorStage::kCurvSample;
constexpr Sampled kLevelS = VMeanCalculatorStage::kLevelSample;
constexpr Sampled kRichLeftS = VMeanCalculatorStage::kRichLeftSample;
constexpr Sampled kRichRightS = VMeanCalculatorStage::kRichRightSample;
// The wear values are never windowed: their sample is unused.
constexpr Sampled kNoSample = VMeanCalculatorStage::kSampledCount;

// The means by window kind, in the order of the accumulators.
constexpr MeanChannel kBase[] = {{MV_SOURCE(curv), MeanFrame::kMidCurv, kCurvS},
                                 {MV_SOURCE(level), MeanFrame::kMidLevel, kLevelS},
                                 {MV_SOURCE(richLeft), MeanFrame::kMidRichLeft, kRichLeftS},
                                 {MV_SOURCE(richRight), MeanFrame::kMidRichRight, kRichRightS}};
// The ANP and ANP-maximum tables read the same four sources as kBase but write their own targets,
// so one sample serves all three window kinds.
constexpr MeanChannel kAnp[] = {{MV_SOURCE(curv), MeanFrame::kAnpCurv, kCurvS},
                                {MV_SOURCE(level), MeanFrame::kAnpLevel, kLevelS},
                                {MV_SOURCE(richLeft), MeanFrame::kAnpRichLeft, kRichLeftS},
                                {MV_SOURCE(richRight), MeanFrame::kAnpRichRight, kRichRightS}};
constexpr MeanChannel kAnpMax[] = {{MV_SOURCE(curv), MeanFrame::kAnpMaxCurv, kCurvS},
                                   {MV_SOURCE(level), MeanFrame::kAnpMaxLevel, kLevelS},
                                   {MV_SOURCE(richLeft), MeanFrame::kAnpMaxRichLeft, kRichLeftS},
                                   {MV_SOURCE(richRight), MeanFrame::kAnpMaxRichRight, kRichRightS}};
constexpr MeanChannel kProfileMean[] = {
    {MV_SOURCE(computed[MeanFrame::kProfile]), MeanFrame::kMidProfile, VMeanCalculatorStage::kProfileSample}};
constexpr MeanChannel kWidth[] = {
    {MV_SOURCE(width), MeanFrame::kMidWidth, VMeanCalculatorStage::kWidthSample},
    {MV_SOURCE(widthFront), MeanFrame::kMidWidthFront, VMeanCalculatorStage::kWidthFrontSample},
    {MV_SOURCE(widthBack), MeanFrame::kMidWidthBack, VMeanCalculatorStage::kWidthBackSample},
    {MV_SOURCE(ppr.width), MeanFrame::kMidPprWidth, VMeanCalculatorStage::kPprWidthSample}};
// Carried over without a window.
constexpr MeanChannel kWear[] = {{MV_SOURCE(wearLeft), MeanFrame::kMidWearLeft, kNoSample},
                                 {MV_SOURCE(wearRight), MeanFrame::kMidWearRight, kNoSample},
                                 {MV_SOURCE(ppr.iznLeft), MeanFrame::kMidPprWearLeft, kNoSample},
                                 {MV_SOURCE(ppr.iznRight), MeanFrame::kMidPprWearRight, kNoSample}};

// Calls act(slot, channel) with the frame's source slot of each channel. The
// channels are a template argument so that each slot's accessor is a known
// function, inlined rather than called through a pointer.
template <const auto& Channels, class Act>
void ForEachSource(MeanFrame& f, Act act)
{
    // Expands into one act call per table entry, in table order, at compile time.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (act(Channels[I].source(f), Channels[I]), ...);
    }(std::make_index_sequence<std::size(Channels)>());
}

// The sample of a frame as it enters.
template <class Sample>
void TakeSample(MeanFrame& f, Sample& s)
{
    // The corrupt mask is reset here, so it holds only this frame's bits: bit c.sample is set for
    // each channel whose slot is corrupt.
    s.coord = f.absCoord;
    s.corrupt = 0;
    const auto take = [&](const VFloatSlot& slot, const MeanChannel& c) {
        s.value[c.sample] = slot.value;
        if (slot.corrupt)
            s.corrupt |= uint32_t{1} << c.sample;
    };
    ForEachSource<kBase>(f, take);
    ForEachSource<kProfileMean>(f, take);
    ForEachSource<kWidth>(f, take);
    // The incoming corrupt flags of the alignments are kept apart from the verdicts, because the
    // classic kernel spreads them over the corrupt-expand window around each frame.
    s.richLeftCorruptIn = f.richLeft.corruptIn;
    s.richRightCorruptIn = f.richRight.corruptIn;
}

#undef MV_SOURCE

// Every field but the code.
void CopySlot(const VFloatSlot& from, VFloatSlot& to)
{
    // The target keeps its own code; everything else, both corrupt flags included, comes from the
    // source.
    to.value = from.value;
    to.previous = from.previous;
    to.repeats = from.repeats;
    to.corruptIn = from.corruptIn;
    to.corrupt = from.corrupt;
}

template <const auto& Channels>
void CopyAll(MeanFrame& f)
{
    // Seeds every computed target with the frame's own reading, so a target that no kernel writes
    // (the wear values, or the ANP maxima on a ride without speeds) leaves the stage holding that
    // reading.
    ForEachSource<Channels>(f, [&](const VFloatSlot& slot, const MeanChannel& c) { CopySlot(slot, f.computed[c.target]); });
}

}  // namespace

// ------------------------------------------------------------------- stage

VMeanCalculatorStage::VMeanCalculatorStage(const VRideContext& context, const VMeanTuning& tuning)
    : situation_(context.situation ? *context.situation : throw MakeNullPointerError(__FILE__, __LINE__)),
      tuning_(tuning), hasSpeeds_(situation_.HasSpeeds())
{
    // 160 m at 0.25 m twice over; more only for a denser ride.
    samples_.reserve(2048);
}

// Keeps counts of rising, falling and unordered adjacent coordinate pairs among the live samples,
// adding when a pair forms (delta > 0) and removing when it leaves. A comparison with NaN is
// neither a rise, a fall nor an equality, so it counts as unordered. Scope uses these counts to
// decide whether hints may be stepped.
void VMeanCalculatorStage::CountPair(double a, double b, int delta)
{
    // Equal neighbours keep either order.
    std::size_t* count = b > a ? &rises_ : b < a ? &falls_ : a == b ? nullptr : &unordered_;
    if (count != nullptr)
        *count = delta > 0 ? *count + 1 : *count - 1;
}

VMeanCalculatorStage::Sample& VMeanCalculatorStage::PushSample(double coord)
{
    // The new sample pairs with the previous one only when a live sample exists.
    if (samples_.size() > sampleHead_)
        CountPair(samples_.back().coord, coord, 1);
    // When the vector is full and at least half of it is dead prefix, that prefix is erased
    // instead of growing the vector. For example, with 2048 slots and sampleHead_ at 1100, 948
    // live samples move to the front and the new one fits without reallocation; otherwise
    // emplace_back grows the vector.
    if (samples_.size() == samples_.capacity() && sampleHead_ * 2 >= samples_.size()) {
        samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(sampleHead_));
        sampleHead_ = 0;
    }
    return samples_.emplace_back();
}

// The pair between the oldest live sample and the next leaves the counts. released_ counts the
// dropped sample so absolute hint indices stay valid, and an empty live range resets the vector to
// its start.
void VMeanCalculatorStage::PopSample()
{
    if (sampleHead_ + 1 < samples_.size())
        CountPair(samples_[sampleHead_].coord, samples_[sampleHead_ + 1].coord, -1);
    ++released_;
    if (++sampleHead_ == samples_.size()) {
        samples_.clear();
        sampleHead_ = 0;
    }
}

// Finds the first sample not yet computed, using done_ as the search's first guess.
std::size_t VMeanCalculatorStage::FindUndone() const
{
    return FindPrefixEnd(std::span<const Sample>(Samples(), buffer_.size()), done_,
                         [](const Sample& s) { return s.computed; });
}

// A snapshot for the window searches of one kernel run. The direction is judged by the first and
// last held coordinates. Stepping is allowed only when every adjacent pair rises or is equal, or
// every pair falls or is equal.
VMeanCalculatorStage::WindowScope VMeanCalculatorStage::Scope() const
{
    WindowScope scope;
    scope.held = Samples();
    scope.n = buffer_.size();
    scope.released = released_;
    scope.decreasing = scope.n > 1 && scope.held[0].coord > scope.held[scope.n - 1].coord;
    scope.stepping = unordered_ == 0 && (rises_ == 0 || falls_ == 0);
    return scope;
}

// Returns the half-open index range of held samples whose coordinate lies within [x - h, x + h],
// for either ride direction. For example, with increasing coordinates 0, 0.25, 0.5 and so on from
// index 0, x = 10 and h = 2.5 give first = 30 (7.5) and last = 51 (the first above 12.5): 21
// samples.
std::pair<std::size_t, std::size_t> VMeanCalculatorStage::Window(const WindowScope& scope, double x, double h,
                                                                 WindowHint* hint) const
{
    // Local copies: the searches below then read only the coordinates.
    const std::size_t n = scope.n;
    const Sample* held = scope.held;
    const std::size_t released = scope.released;
    const double low = x - h;
    const double high = x + h;
    // The first index in [0, n) where the test turns true (tests monotone
    // along the buffer).
    const auto bisect = [&](auto test) {
        std::size_t from = 0;
        std::size_t to = n;
        while (from < to) {
            const std::size_t middle = from + (to - from) / 2;
            if (test(held[middle].coord))
                to = middle;
            else
                from = middle + 1;
        }
        return from;
    };
    // With the coordinates in order the tests are partitioned, and stepping
    // from the hint finds the one place where each turns.
    const auto step = [&](std::size_t from, auto test) {
        // Converts the absolute hint to a buffer index; a hint that pointed at a sample since
        // released starts from 0, and one past the end is clamped to n.
        std::size_t i = from > released ? std::min(from - released, n) : 0;
        while (i < n && !test(held[i].coord))
            ++i;
        // Walking back as well finds the first index where the test holds, even when the hint lay
        // past it.
        while (i > 0 && test(held[i - 1].coord))
            --i;
        return i;
    };
    const bool decreasing = scope.decreasing;
    std::size_t first = 0;
    std::size_t last = 0;
    // Stepping from the hints costs only as many steps as the window edges moved since the last
    // kernel; without ordered coordinates or a hint, each edge is bisected.
    if (hint != nullptr && scope.stepping) {
        // In a decreasing run the window starts at the first coordinate not above high and ends
        // before the first below low.
        if (decreasing) {
            first = step(hint->first, [high](double c) { return c <= high; });
            last = step(hint->last, [low](double c) { return c < low; });
        } else {
            first = step(hint->first, [low](double c) { return c >= low; });
            last = step(hint->last, [high](double c) { return c > high; });
        }
        // The hints are stored as absolute indices, so releases between kernels do not shift them.
        hint->first = first + released;
        hint->last = last + released;
    } else if (decreasing) {
        first = bisect([high](double c) { return c <= high; });
        last = bisect([low](double c) { return c < low; });
    } else {
        first = bisect([low](double c) { return c >= low; });
        last = bisect([high](double c) { return c > high; });
    }
    // With a negative half width, low exceeds high and last could fall before first. For example,
    // x = 10 and h = -1 on the run above give first = 44 and last = 37, and the range becomes
    // empty at 44.
    return {first, std::max(first, last)};
}

void VMeanCalculatorStage::Put(const std::shared_ptr<VMvParameter>& frame)
{
    if (!frame)
        throw MakeNullPointerError(__FILE__, __LINE__);
    MeanFrame& f = *frame;
    // Set false until a kernel has written this frame's means.
    f.computedFlag = false;
    CopyAll<kBase>(f);
    CopyAll<kWidth>(f);
    CopyAll<kProfileMean>(f);
    CopyAll<kAnp>(f);
    CopyAll<kAnpMax>(f);
    CopyAll<kWear>(f);
    buffer_.push_back(frame);
    TakeSample(f, PushSample(f.absCoord));

    const std::size_t current = FindUndone();
    if (current == buffer_.size())
        return;
    const double half = kBufferSpan / 2.0;
    const VMvParameter* currentFrame = buffer_[current].get();
    const double currentCoord = Coord(current);
    // A coordinate that is not a number lies within no window: such a frame
    // is computed and let go at once rather than holding every later frame.
    done_ = current;
    // The kernel runs only once the newest frame is more than half the span ahead, so the forward
    // side of every window up to that half width is held; at most one frame is computed per Put.
    if (!(std::fabs(buffer_.back()->absCoord - currentCoord) <= half)) {
        Kernel(current);
        done_ = current + 1;
    }
    // Frames more than half the span behind the current frame are released, but never the current
    // frame itself; those within reach stay for the backward sides of later windows.
    while (buffer_.front().get() != currentFrame && !(std::fabs(Coord(0) - currentCoord) <= half))
        Release();
}

void VMeanCalculatorStage::Flush()
{
    // The frames that have their means keep them: computed again, their
    // windows would only have shrunk towards the oldest held frame.
    for (std::size_t i = FindUndone(); i < buffer_.size(); ++i)
        Kernel(i);
    while (!buffer_.empty())
        Release();
}

void VMeanCalculatorStage::Release()
{
    output_.push_back(std::move(buffer_.front()));
    buffer_.pop_front();
    PopSample();
    // done_ counts from the front, so each release shifts it down by one.
    if (done_ > 0)
        --done_;
}

// ------------------------------------------------------------------ classic

VMeanCalculator::VMeanCalculator(const VRideContext& context, const VMeanTuning& tuning)
    : VMeanCalculatorStage(context, tuning)
{
}

// Computes every mean of the frame at index by summing each window afresh, with the hint slots 0
// to 5 kept one per window kind.
void VMeanCalculator::Kernel(std::size_t index)
{
    const std::size_t n = buffer_.size();
    if (index >= n)
        return;
    MeanFrame& current = *buffer_[index];
    const double x = current.absCoord;
    const WindowScope scope = Scope();

    // The measured-corrupt alignments widen onto the frame.
    {
        // Any sample within corruptExpand/2 whose alignment arrived corrupt marks this frame's
        // alignment corrupt, in the frame and in its sample bit, so the alignment means below and
        // later frames' windows see it.
        const auto [first, last] = Window(scope, x, tuning_.corruptExpand / 2.0, &hints_[0]);
        bool left = false;
        bool right = false;
        const Sample* held = Samples();
        for (std::size_t i = first; i < last; ++i) {
            left = left || held[i].richLeftCorruptIn;
            right = right || held[i].richRightCorruptIn;
        }
        if (left) {
            current.richLeft.corrupt = true;
            Samples()[index].corrupt |= Bit(kRichLeftSample);
        }
        if (right) {
            current.richRight.corrupt = true;
            Samples()[index].corrupt |= Bit(kRichRightSample);
        }
    }

    struct Result {
        double mean;
        bool corrupt;
    };
    // A plain sum over the window; the mean is corrupt when any sample in the window carries the
    // channel's bit.
    const auto mean = [&](std::size_t first, std::size_t last, Sampled channel) {
        double sum = 0.0;
        uint32_t corrupt = 0;
        const Sample* held = Samples();
        for (std::size_t i = first; i < last; ++i) {
            const Sample& s = held[i];
            sum += s.value[channel];
            corrupt |= s.corrupt;
        }
        return Result{sum / static_cast<double>(last - first), (corrupt & Bit(channel)) != 0};
    };
    // A window touching the oldest held sample or reaching the newest may extend past what the
    // buffer holds, as happens for the frames computed by Flush.
    const auto incomplete = [&](std::size_t first, std::size_t last) { return first == 0 || last == n; };
    // Writes the means of the window; an incomplete window's are corrupt.
    const auto writeMeans = [&](const auto& channels, double h, WindowHint& hint) {
        const auto [first, last] = Window(scope, x, h, &hint);
        const bool partial = incomplete(first, last);
        for (const MeanChannel& c : channels) {
            const Result r = mean(first, last, c.sample);
            current.computed[c.target].Update(static_cast<float>(r.mean), r.corrupt || partial);
        }
        return partial;
    };
    // Writes the frame's own values, corrupt, in place of the means of an
    // incomplete window.
    const auto writeOwn = [&](const auto& channels, double h, WindowHint& hint) {
        // Profile and widths of an incomplete window fall back to the frame's own reading, marked
        // corrupt, rather than to a mean over part of a window.
        const auto [first, last] = Window(scope, x, h, &hint);
        if (!incomplete(first, last)) {
            writeMeans(channels, h, hint);
            return;
        }
        for (const MeanChannel& c : channels)
            current.computed[c.target].Update(c.source(current).value, true);
    };

    writeMeans(kBase, tuning_.meanBase / 2.0, hints_[1]);
    // The ANP half width comes from the track situation at the frame's coordinate.
    writeMeans(kAnp, situation_.GetAnpNormPassFreight(x), hints_[2]);
    if (hasSpeeds_) {
        const double h = situation_.GetAnpNorm(x);
        const auto [first, last] = Window(scope, x, h, &hints_[3]);
        // An incomplete ANP-maximum window takes the ANP mean just written, marked corrupt.
        if (incomplete(first, last)) {
            for (std::size_t k = 0; k < std::size(kAnpMax); ++k)
                current.computed[kAnpMax[k].target].Update(current.computed[kAnp[k].target].value, true);
        } else {
            writeMeans(kAnpMax, h, hints_[3]);
        }
    }
    writeOwn(kProfileMean, tuning_.profileBase / 2.0, hints_[4]);
    // The widths use a fixed 5 m half width, a 10 m window.
    writeOwn(kWidth, 5.0, hints_[5]);
    current.computedFlag = true;
    Samples()[index].computed = true;
}

// --------------------------------------------------------------- experiment

VMeanCalculatorExperiment::VMeanCalculatorExperiment(const VRideContext& context, const VMeanTuning& tuning)
    : VMeanCalculatorStage(context, tuning)
{
}

// Computes the same means by sliding sums, with the hint slots 0 to 4 kept one per kind.
void VMeanCalculatorExperiment::Kernel(std::size_t index)
{
    const std::size_t n = buffer_.size();
    if (index >= n)
        return;
    MeanFrame& current = *buffer_[index];
    const double x = current.absCoord;
    // Clipping each half width to the distance from the frame to the nearer buffer end keeps every
    // window within the held samples, so no window here is incomplete.
    const double reach = std::min(std::fabs(Coord(0) - x), std::fabs(Coord(n - 1) - x));
    const WindowScope scope = Scope();

    std::size_t accumulator = 0;
    const auto kind = [&](std::size_t kindIndex, const auto& channels, double h0, bool acceleration) {
        const double h = std::min(reach, h0);
        const auto [a, b] = Window(scope, x, h, &hints_[kindIndex]);
        std::size_t pa = 0;
        std::size_t pb = 0;
        // The previous window is found again on the current buffer, from the last centre and half
        // width, so its indices match a and b.
        if (started_)
            std::tie(pa, pb) =
                Window(scope, previousCentre_, previousHalfWidth_[kindIndex], &previousHints_[kindIndex]);
        // [a, b) less [pa, pb) enters, [pa, pb) less [a, b) leaves.
        const std::pair<std::size_t, std::size_t> entering[] = {{a, std::min(b, pa)}, {std::max(a, pb), b}};
        const std::pair<std::size_t, std::size_t> leaving[] = {{pa, std::min(pb, a)}, {std::max(pa, b), pb}};
        // For the acceleration kinds (ANP and ANP maximum), a window clipped below half its norm
        // marks the means corrupt.
        const bool shrunk = acceleration && h < h0 / 2.0;
        // One pass over the samples for all the kind's channels; each
        // channel's difference is still summed in sample order.
        constexpr std::size_t count = std::extent_v<std::remove_reference_t<decltype(channels)>>;
        std::array<double, count> t{};
        std::array<int32_t, count> corrupt{};
        const Sample* held = Samples();
        const auto take = [&](std::size_t from, std::size_t to, bool enters) {
            for (std::size_t i = from; i < to; ++i) {
                const Sample& s = held[i];
                for (std::size_t k = 0; k < count; ++k) {
                    const double v = s.value[channels[k].sample];
                    const int32_t bad = (s.corrupt & Bit(channels[k].sample)) != 0 ? 1 : 0;
                    t[k] = enters ? t[k] + v : t[k] - v;
                    corrupt[k] += enters ? bad : -bad;
                }
            }
        };
        for (const auto& [from, to] : entering)
            take(from, to, true);
        for (const auto& [from, to] : leaving)
            take(from, to, false);
        for (std::size_t k = 0; k < count; ++k) {
            // The accumulators run in a fixed order, four for the base means, four for ANP, four
            // for the ANP maximum, one for profile and four for the widths. Each keeps its
            // window's running total and its count of corrupt samples.
            Accumulator& acc = accumulators_[accumulator++];
            acc.corrupt += corrupt[k];
            acc.sum.Add(t[k]);
            const double mean = acc.sum.GetTotal() / static_cast<double>(b - a);
            current.computed[channels[k].target].Update(static_cast<float>(mean), acc.corrupt > 0 || shrunk);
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
    // Stored for the next kernel, which rebuilds this window to find what leaves it.
    previousCentre_ = x;
    started_ = true;
    current.computedFlag = true;
    Samples()[index].computed = true;
}

std::shared_ptr<VMeanCalculatorStage> MakeMeanCalculator(const VRideContext& context, const VMeanTuning& tuning)
{
    // The ride's detect options are required to choose the kernel.
    if (!context.detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    if (context.detectOptions->GetOption(L"MEAN_CALC_EXPERIMENT").IsYes())
        return std::make_shared<VMeanCalculatorExperiment>(context, tuning);
    return std::make_shared<VMeanCalculator>(context, tuning);
}
