#pragma once

// The point extractors: the one route from a chain frame record to the point
// (VPoint) of one measured parameter that the detectors, calculators and
// graphs read. Each extractor chooses the frame's field, honours the channel
// switches (USE_...) and the source options (..._SOURCE) of the decoding
// modes and says when the point is corrupt: a channel that is switched off,
// a side that the parameter does not have, or a value that the decoders or a
// stage marked corrupt gives the extractor's fallback with the corrupt flag
// set, never a valid point.
//
// An extractor object belongs to one ride: it resolves the switches and
// sources of the ride's decoding modes once, when it is made from the ride
// context, and consults the context's track situation, so it reads nothing
// process-wide, neither locks nor allocates. The extractors that need the
// situation throw its not-initialised error when the context has none,
// except the wear base and the frame time, which do without it.

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/point.h"

class VMvParameter;

// Which rail: -1 the left, 1 the right, 0 no particular rail.
struct VSideSelector {
    int32_t side = 0;

    VSideSelector() = default;
    VSideSelector(int32_t side_) : side(side_) {}
};

struct VRideContext;
class VTrackSituation;

// The coordinate, value and flags of a point alone.
struct VPointValue {
    double coord = 0;
    double value = 0;
    bool corrupt = true;
    bool sideTrack = false;

    // Neither flag set, as for the point.
    bool IsValid() const { return !corrupt && !sideTrack; }
};

class VPointExtractors {
public:
    // The ride's settings and situation of the context; the context's
    // option snapshots must not be null.
    explicit VPointExtractors(const VRideContext& context);

    using Extractor = VPoint (VPointExtractors::*)(VSideSelector, const VMvParameter&) const;

    VPoint MakePitPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeRichPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeRichOverstepPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeRichFromZeroPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeLevelPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeLevelOverstepPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeLevelPointAnp(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeLevelPointAnpMax(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeLevelGraphPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeWeightedLevelOverstepPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeLevelFromZeroPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeLevelZeroPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeLevelZeroDiffPoint(VSideSelector side, const VMvParameter& frame) const;
    // One of the frame's three computed level weights: the left rail's for
    // side -1, the right rail's for 1, both rails' for any other side; never
    // corrupt (the sheets show it in developer mode).
    VPoint MakeComputedSlotPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeCurvaturePoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeCoursePoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeCantingPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeNpkPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeWidthPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeWidthFrontPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeWidthBackPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeWidthPprPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeWidthPointBySource(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeMinWidthPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeDiffWidthPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeWearPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeWearAboveBasePoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeZazorPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeTemperaturePoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeProfilePoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeAccelerationPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeHorizontalAccelerationExtraPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeVerticalAccelerationPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeVerticalAccelerationExtraPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeCurvatureFromRichPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeCurveRichPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeCurveRichPointAnp(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeCurveRichPointAnpMax(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeCurvatureAsRichPoint(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeRichPointWithFallback(VSideSelector side, const VMvParameter& frame) const;
    VPoint MakeGeometryCorruptPoint(VSideSelector side, const VMvParameter& frame) const;

    // The coordinate, value and flags of the point of the extractor named
    // alike, for the callers that read nothing else: the frame's
    // marks, position and time are not gathered.
    using ValueExtractor = VPointValue (VPointExtractors::*)(VSideSelector, const VMvParameter&) const;
    VPointValue MakePitValue(VSideSelector side, const VMvParameter& frame) const;
    VPointValue MakeRichValue(VSideSelector side, const VMvParameter& frame) const;
    VPointValue MakeLevelValue(VSideSelector side, const VMvParameter& frame) const;
    VPointValue MakeLevelOverstepValue(VSideSelector side, const VMvParameter& frame) const;
    VPointValue MakeWidthValue(VSideSelector side, const VMvParameter& frame) const;
    VPointValue MakeWidthFrontValue(VSideSelector side, const VMvParameter& frame) const;
    VPointValue MakeWidthBackValue(VSideSelector side, const VMvParameter& frame) const;
    VPointValue MakeWidthPprValue(VSideSelector side, const VMvParameter& frame) const;
    VPointValue MakeWidthValueBySource(VSideSelector side, const VMvParameter& frame) const;
    VPointValue MakeCurveRichValue(VSideSelector side, const VMvParameter& frame) const;
    VPointValue MakeCantingValue(VSideSelector side, const VMvParameter& frame) const;
    VPointValue MakeNpkValue(VSideSelector side, const VMvParameter& frame) const;

    // The measured curve side with the curvature channel on, else the
    // passport plan line's sign at the frame.
    int GetPointCurveSide(const VMvParameter& frame) const;
    // "авто (сзади)" for x > 0 and "авто (спереди)" otherwise while
    // WIDTH_SOURCE is "авто"; any other value of the option as it is.
    std::wstring GetWidthSourceText(double x) const;
    // The frame's time in seconds since 1970 by DATE_TIME_SOURCE.
    uint32_t SelectFrameTime(const VMvParameter& frame) const;
    // USE_COURSE of the ride.
    bool UsesCourse() const;

    struct Settings;

private:
    std::shared_ptr<const Settings> settings_;
};
