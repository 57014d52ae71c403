#pragma once

// The alignment recalculator: a stage of the ride's chain that replaces the
// two alignment values of every frame, measured as versines of the
// asymmetric chord of the measuring car (arms of 17.4 m and 4.1 m), by the
// versines of the symmetric 20 m chord. The chain takes it in only when the
// tuning switch SYMMETRIC_RICH is set.
//
// It buffers frames, reconstructs the plan of each rail from the measured
// versines over the buffered stretch (Integrate), corrects the reconstructed
// positions in a bounded number of passes until the versines of the
// reconstruction match the measured ones (Refine), and measures the 20 m
// chord versines on the result (ComputeSymmetricVersines). Frames leave in
// the order they came, delayed by the buffer; a frame for which no result
// was computed (the first 55.8 m of a ride, a ride shorter than 54.8 m)
// leaves with its alignment 0 and marked corrupt.
//
// Errors: none leave the stage. A refinement that stops improving is written
// to the log at level error and keeps the positions it reached.
//
// Threads: the ride-control thread only; no locks. The tuning values are
// read once per run.

#include <cstdint>
#include <deque>
#include <memory>

#include "baselib/processing.h"
#include "baselib/quantile.h"

class VMvParameter;

// One buffered frame with the reconstruction of both rails at it.
struct VRichWorkItem {
    struct Rail {
        bool valid = false;  // a result has been computed
        double theta = 0.0;  // heading, radians
        double a = 0.0;      // measured versine of the asymmetric chord, mm
        double b = 0.0;      // versine of the reconstruction on that chord, mm
        double x = 0.0;      // position, m
        double y = 0.0;
        double r = 0.0;      // versine of the 20 m chord, mm
    };

    double s = 0.0;  // position along the buffer, m
    Rail left;
    Rail right;
    std::shared_ptr<VMvParameter> frame;
};

class VRichCalculator : public VDataProcessor<std::shared_ptr<VMvParameter>, std::shared_ptr<VMvParameter>> {
public:
    using FramePtr = std::shared_ptr<VMvParameter>;

    // Arms and precision from the tuning values.
    VRichCalculator();
    ~VRichCalculator() override;
    VRichCalculator(const VRichCalculator&) = delete;
    VRichCalculator& operator=(const VRichCalculator&) = delete;

    void Put(const FramePtr& frame) override;
    bool Ready() const override { return !output_.empty(); }
    bool Empty() const override { return output_.empty(); }
    const FramePtr& Front() const override { return output_.front().frame; }
    void Pop() override { output_.pop_front(); }
    // Recomputes what the buffer allows and releases every frame.
    void Flush() override;

    // The arms of the measuring chord in use (exchanged when the ride began
    // running backwards) and the window W.
    double GetArm1() const { return arm1_; }
    double GetArm2() const { return arm2_; }
    double GetWindow() const { return window_; }
    // Recomputations so far and the extremes of their pass counts.
    std::uint64_t GetRecomputationCount() const { return recomputations_; }
    std::uint64_t GetMinPasses() const { return minPasses_; }
    std::uint64_t GetMaxPasses() const { return maxPasses_; }
    double GetMedianPasses() const { return passMedian_.GetEstimate(); }
    // The frames held back, oldest first.
    const std::deque<VRichWorkItem>& GetBuffer() const { return input_; }

    // The three steps of a recomputation over the buffer.
    void Integrate();
    void Refine();
    void ComputeSymmetricVersines();

private:
    double Span() const;
    void Recompute();
    void ReleaseFirst();

    std::deque<VRichWorkItem> input_;
    std::deque<VRichWorkItem> output_;
    double arm1_;
    double arm2_;
    double outArm1_ = 10.0;
    double outArm2_ = 10.0;
    double precision_;  // m
    double buffer_;     // m
    double window_;     // m
    bool firstSeen_ = false;
    std::uint64_t recomputations_ = 0;
    VQuantileEstimator passMedian_;
    std::uint64_t minPasses_ = UINT64_MAX;
    std::uint64_t maxPasses_ = 0;
};

// The signed distance (m) of p from the straight line through p1 and p2:
// positive on the left of the direction from p1 to p2.
double PointLineDistance(double x, double y, double x1, double y1, double x2, double y2);
