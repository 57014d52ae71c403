#pragma once

// The stages that check and prepare the frames themselves before any
// deviation is judged: they drop frames without usable geometry or outside
// the way's direction, count time-stamp errors, smooth the GPS time between
// its changes, mark the frames where a coordinate mark was passed (kilometre
// post, RFID tag, a change of the GNSS minute), correct the absolute
// coordinate by the marks bound so far and check the corrected order.
//
// Each takes frames in and gives the same frames (changed, some dropped) out
// in their order, through a queue that keeps its storage. They read the
// ride's decoding modes and situation from the ride context they are built
// with; the situation and the coordinate correction must outlive them.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "baselib/statistics.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/intake/recordring.h"
#include "calclib/situation/pointextractors.h"

class VDetectOptions;
class VTrackSituation;
struct VRideContext;

using VFramePtr = std::shared_ptr<VMvParameter>;
using VFrameStage = VRingQueuedProcessor<VFramePtr, VFramePtr>;

// The tuning values of the ".debug" file these stages read, resolved once
// when a ride starts.
struct VFrameCheckTuning {
    // MAX_GPS_TIME_BUFFER_SIZE: frames of one GPS time held at most.
    std::size_t maxGpsTimeBuffer = 100;
    // MIN_MARKER_COUNT, MAX_MARKER_COUNT: the window of the coordinate
    // correction.
    uint64_t minMarkerCount = 18;
    uint64_t maxMarkerCount = 30;
    // The longest stretch (m) the coordinate corrector holds frames for
    // while no mark is bound: two kilometre posts.
    double maxUnboundSpan = 2000.0;
};
VFrameCheckTuning ResolveFrameCheckTuning();

// Drops a frame when every enabled geometry channel (both pits, the gauge,
// both alignments, the level) gives a corrupt point; with every one of them
// switched off it keeps every frame, having nothing to judge by.
class VTrashFilter : public VFrameStage {
public:
    explicit VTrashFilter(const VRideContext& context);
    void Put(const VFramePtr& frame) override;

private:
    using Check = std::pair<VPointExtractors::ValueExtractor, int32_t>;
    VPointExtractors extractors_;
    std::array<Check, 6> checks_{};
    std::size_t checkCount_ = 0;
};

// Drops a frame placed outside the way's direction (by its corrected
// coordinate, where the ride placed it).
class VInvalidCoordFilter : public VFrameStage {
public:
    explicit VInvalidCoordFilter(const VRideContext& context);
    void Put(const VFramePtr& frame) override;

private:
    const VTrackSituation& situation_;
};

// Counts the frames whose computer or GPS time stamp cannot be right, and
// reports the shares when it ends: "Ошибки отметок времени ПЭВМ-1: 1%".
class VVerifyTime : public VFrameStage {
public:
    // The clock gives the current time in seconds since 1970 (the system's
    // when none is given).
    explicit VVerifyTime(std::function<uint32_t()> clock = {});
    ~VVerifyTime() override;
    void Put(const VFramePtr& frame) override;

    uint64_t GetFrameCount() const { return frames_; }
    uint64_t GetComputerTimeErrors() const { return computerErrors_; }
    uint64_t GetGpsTimeErrors() const { return gpsErrors_; }

private:
    std::function<uint32_t()> clock_;
    double firstGpsTime_ = 0.0;
    bool firstGpsTimeSet_ = false;
    uint64_t frames_ = 0;
    uint64_t computerErrors_ = 0;
    uint64_t gpsErrors_ = 0;
};

// Holds the frames of one GPS time until it changes and gives those between
// the first and the newest the time of the straight line through them at
// their coordinate. Frames between two of one coordinate keep their times
// (the line would be vertical), as do frames whose coordinates are not
// numbers.
class VGPSTimeInterpolation : public VFrameStage {
public:
    explicit VGPSTimeInterpolation(std::size_t maxBuffer = VFrameCheckTuning{}.maxGpsTimeBuffer);
    ~VGPSTimeInterpolation() override;
    void Put(const VFramePtr& frame) override;
    // Releases every held frame unchanged.
    void Flush() override;

    std::size_t GetHeldCount() const { return pending_.size(); }

private:
    std::size_t maxBuffer_;
    VRecordRing<VFramePtr> pending_;
};

// Marks the frames where a coordinate mark was passed: the kilometre of a
// kilometre post (kind 1, by GPS or by the corrected coordinate as the
// ride's IDENTIFY_KM_BY_GPS and USE_GPS say), a change of the GNSS latitude
// or longitude minute (kinds 6 and 7, and 8 for either, valued with the
// whole packed position) and an RFID tag (kind 5). It holds no frame.
class VMarkerDetector : public VFrameStage {
public:
    // The context's situation, decoding modes and coordinate correction must
    // be set ("Null pointer" otherwise).
    explicit VMarkerDetector(const VRideContext& context);
    void Put(const VFramePtr& frame) override;

private:
    enum class KmByGps { No, Yes, Auto };
    void IdentifyKm(VMvParameter& frame) const;
    void IdentifyKmByCoord(VMvParameter& frame) const;

    const VTrackSituation& situation_;
    std::shared_ptr<const VDetectOptions> options_;
    VCoordCorrectionAccess correction_;
    KmByGps kmByGps_ = KmByGps::Auto;
    bool useGps_ = false;
    // The whole minutes of the last two frames, oldest first.
    std::array<double, 2> latitudeMinutes_{};
    std::array<double, 2> longitudeMinutes_{};
    std::size_t minuteCount_ = 0;
};

// Binds the marks of every frame to the a-priori marks (through the ride's
// coordinate correction, under its lock) and corrects the absolute
// coordinate by the bindings. Until the first binding it holds the frames;
// once held frames span more than the tuning's unbound span, the oldest
// leave uncorrected, with one warning per such stretch.
class VCoordCorrector : public VFrameStage {
public:
    // Initialises the context's coordinate correction with the situation's
    // marker lists and the tuning's window.
    VCoordCorrector(const VRideContext& context, const VFrameCheckTuning& tuning = {});
    ~VCoordCorrector() override;
    void Put(const VFramePtr& frame) override;
    // Releases every held frame, corrected when a binding exists.
    void Flush() override;

    std::size_t GetHeldCount() const { return pending_.size(); }

private:
    std::shared_ptr<const VDetectOptions> options_;
    VCoordCorrectionAccess correction_;
    double maxUnboundSpan_;
    bool unboundWarned_ = false;
    VRecordRing<VFramePtr> pending_;
};

// Passes the frames on and checks the corrected coordinates: their order
// (an error line for a frame not strictly between its neighbours), their
// steps, and the correlation of the measured plan curvature with the
// passport plan line; the figures go to the log when the ride ends.
class VCorrectionVerificator : public VFrameStage {
public:
    explicit VCorrectionVerificator(const VRideContext& context);
    ~VCorrectionVerificator() override;
    void Put(const VFramePtr& frame) override;

    double GetLargestStep() const { return largestStep_; }
    double GetSmallestStep() const { return smallestStep_; }
    uint64_t GetStepCount() const { return stepCount_; }
    double GetStepSum() const { return stepSum_; }
    const VCorrelation& GetCorrelation() const { return correlation_; }

    // A standard normal number by the polar method: the first of a pair,
    // then the saved second.
    double NextNormal();

private:
    double NextUniform();

    VPointExtractors extractors_;
    const VTrackSituation& situation_;
    std::array<double, 3> history_{};
    std::size_t historyCount_ = 0;
    double largestStep_;
    double smallestStep_;
    uint64_t stepCount_ = 0;
    double stepSum_ = 0.0;
    VCorrelation correlation_;
    std::mt19937 generator_;
    double savedNormal_ = 0.0;
    bool hasSavedNormal_ = false;
};
