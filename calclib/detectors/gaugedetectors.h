#pragma once

// The gauge widening and narrowing detectors: each frame's gauge point
// (corrupt when the frame's gauge or coordinate is no finite number) goes
// into one run finder per degree, each with the family's condition of that
// degree at the speeds, norm gauge, curve radius and wear allowance (side-
// wear norm in a curve of at most 1200 m) or sleeper flag of the place.
//
// Under instructions other than "ЦДИ-436/р" (VWidenOverstepDetector,
// VNarrowOverstepDetector) the finders of degrees 4, 3, 2 (narrowing: and 1
// while the ride's instruction is "ЦДИ-436/р") are fed, and every finished
// run becomes a record at once: degree 4 when longer than 0 (narrowing:
// 0.25 m), the others from 1 m (2 m under "ЦДИ-436/р"), runs with a flagged
// point dropped. A corrupt point, and for the narrowing a gauge above the
// norm, flushes the finders. Under "ЦДИ-436/р" a run of degree 3 or 2 that
// begins less than 2 m after the end of the newest record of its degree is
// joined to it; so the newest record stays in the output (Ready while two
// or more are held) until a further one arrives or the holder drains the
// detector after Flush.
//
// Under "ЦДИ-436/р" (VWidenOverstepDetector436, VNarrowOverstepDetector436)
// a whole episode is collected, from the first point beyond the degree-1
// band to the point that ends it (gauge back within the norm, a corrupt
// point, below the degree-1 band, a switch's frog zone), and turned into
// records at once: sorted by their rounded coordinate, a short record of a
// higher degree inside a lower one removed and the two lower pieces joined
// (MergeDegrees (4, 3, 0, 2), (3, 2, 2, 2), (2, 1, 2, 2)). The widening
// episode also collects, when the tuning switch SHOW_EXCLUDED_WIDENS is on,
// the gauge of at least 1543 mm that would be of degree 3 or 2 without the
// wear allowance but is not with it: degree-0 records longer than 2 m,
// excluded as close to the limit.
//
// Flush ends the open runs (the episode) and makes their records; Finish
// does nothing. Destroyed with records in its output, a detector writes
// "<name>: Необработанные данные..." to the log.

#include <deque>
#include <memory>

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/gaugecontext.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/situation/pointextractors.h"

class VMvParameter;

using VGaugeFramePtr = std::shared_ptr<VMvParameter>;

// The common body: the context, the point of a frame and the finders by
// degree (index 0 the excluded widenings).
class VGaugeDetectorBase : public VRingQueuedProcessor<VGaugeFramePtr, VOverstepPtr> {
public:
    VGaugeDetectorBase(const wchar_t* name, const VGaugeContext& context);
    VGaugeDetectorBase(const VGaugeDetectorBase&) = delete;
    VGaugeDetectorBase& operator=(const VGaugeDetectorBase&) = delete;
    ~VGaugeDetectorBase() override;

protected:
    // The frame's gauge by the ride's source; corrupt when its value or
    // coordinate is no finite number.
    VPoint GaugePoint(const VMvParameter& frame) const;
    // Closes the open run of every finder.
    void CloseRuns();
    // Puts the point into the finder of the degree (0 the excluded
    // widenings) with the condition.
    void PutInto(int64_t degree, const VPoint& point, const VOverstepCondition& condition)
    {
        finders_[degree].Put(point, condition);
        collecting_ = true;
    }

    const wchar_t* name_;
    VGaugeContext context_;
    VPointExtractors extractors_;
    VFindExcess finders_[5];
    // A point went into a finder since the runs were last closed.
    bool collecting_ = false;
};

class VWidenOverstepDetector : public VGaugeDetectorBase {
public:
    explicit VWidenOverstepDetector(const VGaugeContext& context);
    bool Ready() const override { return output_.size() > 1; }
    void Put(const VGaugeFramePtr& frame) override;
    void Flush() override;

private:
    void Process();
};

class VNarrowOverstepDetector : public VGaugeDetectorBase {
public:
    explicit VNarrowOverstepDetector(const VGaugeContext& context);
    bool Ready() const override { return output_.size() > 1; }
    void Put(const VGaugeFramePtr& frame) override;
    void Flush() override;

private:
    void Process();
};

class VWidenOverstepDetector436 : public VGaugeDetectorBase {
public:
    explicit VWidenOverstepDetector436(const VGaugeContext& context);
    void Put(const VGaugeFramePtr& frame) override;
    void Flush() override;

private:
    void Process();
    std::deque<VOverstepPtr> episode_;
};

class VNarrowOverstepDetector436 : public VGaugeDetectorBase {
public:
    explicit VNarrowOverstepDetector436(const VGaugeContext& context);
    void Put(const VGaugeFramePtr& frame) override;
    void Flush() override;

private:
    void Process();
    std::deque<VOverstepPtr> episode_;
};
