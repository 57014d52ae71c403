#pragma once

// Corrupt data picket by picket: for one of the main geometry parameters
// (gauge, cross level, the left or right longitudinal level, the left or
// right alignment) the detector collects the parameter's points of the
// current picket; when the car reaches another picket (or at Flush) and
// more than the threshold (per cent) of them are corrupt, it emits a
// service deviation of its type code on that picket (VPkCorruptOverstep<3>,
// value the corrupt share) and writes "Сбои: км <km> пк <pk> <type>
// <share>" to the log at debug level. A picket whose first or last point
// lies outside the way's direction gives nothing. A frame whose coordinate
// is no finite number is passed over.
//
// Destroyed with deviations in its output, it writes "VPkCorruptDetector:
// Необработанные данные..." to the log.

#include <cstdint>
#include <deque>
#include <memory>

#include "calclib/detection/indexchangetracker.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/detectors/geometrycontext.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/situation/pointextractors.h"

class VMvParameter;

// The point makers of the four parameters; the pit and alignment ones carry
// the side.
struct VWidthExtractor {
    VPoint operator()(const VPointExtractors& e, const VMvParameter& frame) const
    {
        return e.MakeWidthPointBySource(0, frame);
    }
};

struct VLevelExtractor {
    VPoint operator()(const VPointExtractors& e, const VMvParameter& frame) const
    {
        return e.MakeLevelPoint(0, frame);
    }
};

struct VPitExtractor {
    int32_t side = 0;
    VPoint operator()(const VPointExtractors& e, const VMvParameter& frame) const
    {
        return e.MakePitPoint(side, frame);
    }
};

struct VRichExtractor {
    int32_t side = 0;
    VPoint operator()(const VPointExtractors& e, const VMvParameter& frame) const
    {
        return e.MakeRichPoint(side, frame);
    }
};

// The part that does not depend on the extractor.
class VPkCorruptDetectorBase : public VRingQueuedProcessor<std::shared_ptr<VMvParameter>, VOverstepPtr> {
public:
    VPkCorruptDetectorBase(uint32_t typeCode, double threshold, const VGeometryContext& context);
    VPkCorruptDetectorBase(const VPkCorruptDetectorBase&) = delete;
    VPkCorruptDetectorBase& operator=(const VPkCorruptDetectorBase&) = delete;
    ~VPkCorruptDetectorBase() override;

    // Judges the points of the picket and empties them.
    void Flush() override;

    uint32_t GetTypeCode() const { return typeCode_; }
    double GetThreshold() const { return threshold_; }

protected:
    void Take(const VPoint& point);

    VPointExtractors extractors_;

private:
    std::deque<VPoint> points_;
    uint32_t typeCode_;
    VIndexChangeTracker picketTracker_;
    double threshold_;
    VGeometryContext context_;
};

template <class Extractor, int N>
class VPkCorruptDetector;

template <class Extractor>
class VPkCorruptDetector<Extractor, 3> : public VPkCorruptDetectorBase {
public:
    VPkCorruptDetector(Extractor extractor, uint32_t typeCode, double threshold, const VGeometryContext& context)
        : VPkCorruptDetectorBase(typeCode, threshold, context), extractor_(extractor)
    {
    }

    void Put(const std::shared_ptr<VMvParameter>& frame) override { Take(extractor_(extractors_, *frame)); }

    const Extractor& GetExtractor() const { return extractor_; }

private:
    Extractor extractor_;
};
