#pragma once

// The sliding means of the main geometry channels: for every frame, the
// means of the curvature, level and both alignments over the base window,
// of the gauges over 10 m, of the profile, and of the curvature, level and
// alignments over the unbalanced-acceleration windows of the speeds at the
// frame, each written into the frame's computed slots with a corrupt mark;
// the wear values are carried over as they are. A frame's means are computed
// once the newest frame lies more than 80 m ahead of it, and it leaves once
// the frame being computed lies more than 80 m past it.
//
// VMeanCalculator sums every window afresh, marks a mean corrupt whose
// window reaches the oldest or the newest held frame, and widens the corrupt
// marks of the alignments. VMeanCalculatorExperiment keeps one compensated
// running sum per mean, shrinks a window symmetrically to the held frames
// and marks a mean corrupt only for corrupt frames inside (and an
// acceleration window shrunk below half its length).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "baselib/compensatedsum.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/recordring.h"

class VTrackSituation;
struct VRideContext;

// The tuning values of the ".debug" file the means read, resolved once.
struct VMeanTuning {
    double corruptExpand = 15.0;  // CORRUPT_EXPAND: the alignment widening window
    double meanBase = 30.0;       // DEFAULT_MEAN_BASE: the base window
    double profileBase = 60.0;    // MEAN_PROFILE_BASE: the profile window
};
VMeanTuning ResolveMeanTuning();

class VMeanCalculatorStage
    : public VRingQueuedProcessor<std::shared_ptr<VMvParameter>, std::shared_ptr<VMvParameter>> {
public:
    // The frames held: 160 m.
    static constexpr double kBufferSpan = 160.0;

    void Put(const std::shared_ptr<VMvParameter>& frame) override;
    // Computes the means of every held frame that has none yet, then releases
    // every held frame.
    void Flush() override;

    std::size_t GetHeldCount() const { return buffer_.size(); }

    // The windowed channels of a held frame, copied out at Put so the sums
    // run over a small contiguous ring rather than through the frame records.
    enum SampledChannel : uint8_t {
        kCurvSample,
        kLevelSample,
        kRichLeftSample,
        kRichRightSample,
        kProfileSample,
        kWidthSample,
        kWidthFrontSample,
        kWidthBackSample,
        kPprWidthSample,
        kSampledCount
    };
    struct Sample {
        double coord = 0.0;
        std::array<float, kSampledCount> value{};
        uint32_t corrupt = 0;  // a bit per channel: the slot's corrupt mark
        bool richLeftCorruptIn = false;
        bool richRightCorruptIn = false;
        // The frame's computedFlag, as the kernel set it: the search for the
        // first frame without its means reads these, not the frame records.
        bool computed = false;
    };
    static constexpr uint32_t Bit(SampledChannel c) { return uint32_t{1} << c; }

protected:
    // The context's situation must be set ("Null pointer" otherwise).
    VMeanCalculatorStage(const VRideContext& context, const VMeanTuning& tuning);

    // The means of the held frame at the index.
    virtual void Kernel(std::size_t index) = 0;

    // Where a window of one call site lay last time, counted from the first
    // frame ever taken in: windows move a frame or two from one kernel to
    // the next, so the search starts there.
    struct WindowHint {
        std::size_t first = 0;
        std::size_t last = 0;
    };
    // What the windows of one kernel share: the held samples, the way their
    // coordinates run and whether a hint can be stepped from. A kernel takes
    // it once for its windows: they change nothing it depends on.
    struct WindowScope {
        const Sample* held = nullptr;
        std::size_t n = 0;
        std::size_t released = 0;
        bool decreasing = false;
        bool stepping = false;
    };
    WindowScope Scope() const;
    // The held frames with coordinates in [x - h, x + h]: a run [first, last)
    // of the buffer, whichever way the coordinates run. With a hint and the
    // held coordinates in order, found by stepping from the hint; otherwise
    // by bisection (the same run whenever the coordinates are in order).
    std::pair<std::size_t, std::size_t> Window(const WindowScope& scope, double x, double h,
                                               WindowHint* hint = nullptr) const;
    double Coord(std::size_t i) const { return Samples()[i].coord; }
    // The samples of the held frames, oldest first; valid until the next
    // frame is taken in or let go.
    Sample* Samples() { return samples_.data() + sampleHead_; }
    const Sample* Samples() const { return samples_.data() + sampleHead_; }


    const VTrackSituation& situation_;
    VMeanTuning tuning_;
    bool hasSpeeds_;
    VRecordRing<std::shared_ptr<VMvParameter>> buffer_;
    // In step with buffer_ from sampleHead_ on; a mark a kernel sets on a
    // held frame's source slot is set here too. Kept contiguous (the let-go
    // samples are dropped in one move once they are half the storage) so the
    // sums and the bisections index plain memory.
    std::vector<Sample> samples_;
    std::size_t sampleHead_ = 0;
    // The samples let go so far, and the neighbouring held pairs whose
    // coordinates rise, fall, or do not compare (a coordinate not a number).
    std::size_t released_ = 0;
    std::size_t rises_ = 0;
    std::size_t falls_ = 0;
    std::size_t unordered_ = 0;
    // The computed frames at the front as this stage counts them: the
    // search's first guess.
    std::size_t done_ = 0;

private:
    std::size_t FindUndone() const;
    // Lets the oldest held frame go.
    void Release();
    Sample& PushSample(double coord);
    void PopSample();
    // Counts the pair (a, b) of neighbouring coordinates in or out.
    void CountPair(double a, double b, int delta);
};

class VMeanCalculator : public VMeanCalculatorStage {
public:
    explicit VMeanCalculator(const VRideContext& context, const VMeanTuning& tuning = {});

private:
    void Kernel(std::size_t index) override;

    // Widening, base, passenger and freight acceleration, greatest speed
    // acceleration, profile, width.
    std::array<WindowHint, 6> hints_{};
};

class VMeanCalculatorExperiment : public VMeanCalculatorStage {
public:
    explicit VMeanCalculatorExperiment(const VRideContext& context, const VMeanTuning& tuning = {});

private:
    struct Accumulator {
        VCompensatedSum sum;
        int32_t corrupt = 0;
    };
    void Kernel(std::size_t index) override;

    // Per window kind (base, passenger and freight acceleration, greatest
    // speed acceleration, profile, width): the half-width last used.
    std::array<double, 5> previousHalfWidth_{};
    std::array<WindowHint, 5> hints_{};
    std::array<WindowHint, 5> previousHints_{};
    double previousCentre_ = 0.0;
    // No window has been summed yet: the previous windows are empty.
    bool started_ = false;
    std::array<Accumulator, 17> accumulators_{};
};

// The stage the ride's MEAN_CALC_EXPERIMENT chooses ("Да": the experiment).
std::shared_ptr<VMeanCalculatorStage> MakeMeanCalculator(const VRideContext& context, const VMeanTuning& tuning);
