#pragma once

// The summary curve assessment: the stage cuts the frames into curves, one
// queue per curve sign (a frame belongs to the curve of sign s while the
// working plan or level zero line has that sign at it, so it may belong to
// both), and assesses a curve as a whole when it ends (the -1 curve first).
// At the end of the data a curve whose span holds more than one break point
// of the working plan line is assessed; the others are dropped.
//
// A curve with a frame on a side track is not assessed: the log says
// "Кривая на боковом пути. Оценка не производится. (<from> - <to>)" at
// debug level. Otherwise, for the train categories with a speed over the
// curve, in this order: the ANP averages of each circular plan part (those
// that restrict speed, or are close to the limit, are output; the
// restricting ones and their group join the curve's summary list), the taps
// of each level transition that restrict speed, the ramp mismatches (with
// DETECT_TAP_MISMATCH), the horizontal ANP (dropped under a covering "Анп"
// of an equal or stricter restriction, or output as doubtful and excluded
// with SHOW_EXCLUDED_ANP_HORIZONTAL) and PSI that restrict speed, the
// deviations of the per-curve level and gauge detectors handed in, one
// summary record per kilometre and division of the summary list, the curve
// information of each circular plan part, and the side-wear deviations.
//
// A frame whose coordinate is no finite number is passed over. Between
// frames the stage holds at most the frames of the two open curves.

#include <array>
#include <deque>
#include <functional>
#include <memory>

#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/geometrycontext.h"
#include "calclib/oversteps/curvecalc.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/situation/pointextractors.h"

class VMvParameter;

using VCurveFramePtr = std::shared_ptr<VMvParameter>;
using VCurveFrameStage = VDataProcessor<VCurveFramePtr, VOverstepPtr>;

// The per-curve detectors of the level and gauge families, each made anew
// for every curve, fed its frames, flushed once and drained; an empty maker
// skips its step.
struct VCurveDetectorMakers {
    using Maker = std::function<std::unique_ptr<VCurveFrameStage>()>;
    Maker passportLevel;    // its records of display level 3 join the summary list
    Maker level150;
    Maker reverseLevel;     // only its most severe record is output
    Maker transitionWidth;  // with the least-squares base of 25 m
    Maker diffWidth;        // only with APPLY_DIFF_WIDTH_OVERSTEPS
};

class VSummaryCurveOverstepDetector : public VRingQueuedProcessor<VCurveFramePtr, VOverstepPtr> {
public:
    explicit VSummaryCurveOverstepDetector(const VGeometryContext& context, VCurveDetectorMakers makers = {});

    void Put(const VCurveFramePtr& frame) override;
    // The open curves with more than one plan break point are assessed.
    void Finish() override;

    // The frames held for the curve of the sign (-1 or 1).
    const std::deque<VCurveFramePtr>& GetCurveFrames(int sign) const { return frames_[sign < 0 ? 0 : 1]; }

private:
    void Assess(std::deque<VCurveFramePtr>& frames, int sign);
    void Evaluate(const std::deque<VCurveFramePtr>& frames, int sign);
    // Feeds the frames through a per-curve detector: all its records.
    std::deque<VOverstepPtr> RunDetector(const VCurveDetectorMakers::Maker& maker,
                                         const std::deque<VCurveFramePtr>& frames) const;

    VGeometryContext context_;
    VCurveDetectorMakers makers_;
    VPointExtractors extractors_;
    bool detectTapMismatch_;
    bool showExcludedAnpHorizontal_;
    bool applyDiffWidth_;
    std::array<std::deque<VCurveFramePtr>, 2> frames_;
};
