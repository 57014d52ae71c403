#pragma once

// Cross-level deviations graded by degree, under every instruction but
// "ЦДИ-436/р".
//
// VLevelOverstepDetector finds runs of the measured level, less the zero
// level of the situation, in the norm bands of degrees 4, 3 and 2 at the
// speeds in force (one run finder per degree; a run ends where its band
// ends or 1000 m from its first point). An invalid point (corrupt, side
// track, no place) ends every run. A closed run of at least 10 m under
// "ЦДИ-436/р" (1 m elsewhere) without invalid points becomes a record at
// once. A record handed to PutRecord joins the output unchanged.
//
// VLevelAnalyser looks for level runs only between distortions: its own
// distortion detector sees every frame first, and the frames wait in a
// 250 m delay until the analyser is flushed, so every distortion of the
// stretch is known when its level is assessed. Distortion records leave at
// once (those of degree 2 and more are also kept); level records only at
// Flush or Finish. At Flush the delay releases every frame: a frame inside a
// kept distortion ends the level runs and is not assessed, the others go
// to the level detector, whose runs are then closed. Finish does the same
// with the frames the delay has already released: the last 250 m stay held,
// a frame inside a distortion is skipped without ending a run, and open
// runs stay open.
//
// A kept distortion is dropped once an assessed frame lies more than 100 m
// past its far end in the ride's direction of travel (the situation's, fixed
// when the car first moved; none is dropped before it is known), so the list
// stays short and a return over the same place later in the ride is not cut
// by the first pass's distortions. One frame whose coordinate steps back
// (odometer jitter at a stop, a correction of the coordinate) neither turns
// the direction nor, within those 100 m, brings back a place whose
// distortion was dropped.

#include <cstddef>
#include <deque>
#include <memory>

#include "calclib/detection/levelweight.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/distortion.h"
#include "calclib/detectors/levelcontext.h"
#include "calclib/detectors/wavedetector.h"
#include "calclib/geometry/excessfinder.h"
#include "calclib/situation/pointextractors.h"

class VLevelOverstepDetector : public VRingQueuedProcessor<VFramePtr, VOverstepPtr>, public VDataIn<VOverstepPtr> {
public:
    explicit VLevelOverstepDetector(const VLevelContext& context);
    VLevelOverstepDetector(const VLevelOverstepDetector&) = delete;
    VLevelOverstepDetector& operator=(const VLevelOverstepDetector&) = delete;
    ~VLevelOverstepDetector() override;

    void Put(const VFramePtr& frame) override;
    // PutRecord: the record joins the output unchanged.
    void Put(const VOverstepPtr& record) override;
    void PutRecord(const VOverstepPtr& record) { Put(record); }
    void Flush() override;

private:
    void Process();

    VLevelContext context_;
    VPointExtractors extractors_;
    // Finders of degree 2, 3 and 4 at index 0, 1, 2.
    VFindExcess finders_[3];
};

class VLevelAnalyser : public VRingQueuedProcessor<VFramePtr, VOverstepPtr> {
public:
    explicit VLevelAnalyser(const VLevelContext& context);
    VLevelAnalyser(const VLevelAnalyser&) = delete;
    VLevelAnalyser& operator=(const VLevelAnalyser&) = delete;
    ~VLevelAnalyser() override;

    void Put(const VFramePtr& frame) override;
    void Flush() override;
    void Finish() override;

    // x lies in a kept distortion, both ends of its rounded range included.
    bool IsInDistortion(double x) const;

    std::size_t GetKeptDistortionCount() const { return kept_.size(); }
    // Frames in the delay, released or not.
    std::size_t GetHeldFrameCount() const;

private:
    void MoveDistortions();
    // Assesses what the delay has released; atFlush: a frame in a
    // distortion ends the runs, else it is skipped.
    void AssessReleased(bool atFlush);
    void DropPassedDistortions(double x);
    void MoveLevelRecords();

    VLevelContext context_;
    std::deque<VOverstepPtr> kept_;
    std::shared_ptr<VDistortionOverstepDetector> distortions_;
    std::shared_ptr<VLevelOverstepDetector> levels_;
    VMvParameterDelay delay_;
};
