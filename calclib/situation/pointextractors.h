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
// Options are read from the published snapshots of the option sets
// (VSingleton<T>::Snapshot) as they are at the call; what an extractor needs
// of them is resolved once per publication and per thread, so an extractor
// neither locks nor allocates. The extractors that consult the track
// situation use the process-wide one (VSingleton<VSituation>); both throw
// their not-initialised error when asked before they are loaded, except the
// wear base and the frame time, which do without the situation.

#include <cstdint>
#include <string>

#include "baselib/point.h"

class VMvParameter;

// Which rail: -1 the left, 1 the right, 0 no particular rail.
struct VSideSelector {
    int32_t side = 0;

    VSideSelector() = default;
    VSideSelector(int32_t side_) : side(side_) {}
};

VPoint MakePitPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeRichPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeRichOverstepPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeRichFromZeroPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeLevelPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeLevelOverstepPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeLevelPointAnp(VSideSelector side, const VMvParameter& frame);
VPoint MakeLevelPointAnpMax(VSideSelector side, const VMvParameter& frame);
VPoint MakeLevelGraphPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeWeightedLevelOverstepPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeLevelFromZeroPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeLevelZeroPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeLevelZeroDiffPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeLevelWeightPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeCurvaturePoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeCoursePoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeCantingPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeNpkPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeWidthPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeWidthFrontPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeWidthBackPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeWidthPprPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeWidthPointBySource(VSideSelector side, const VMvParameter& frame);
VPoint MakeMinWidthPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeDiffWidthPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeWearPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeWearAboveBasePoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeZazorPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeTemperaturePoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeProfilePoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeAccelerationPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeHorizontalAccelerationExtraPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeVerticalAccelerationPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeVerticalAccelerationExtraPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeCurvatureFromRichPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeCurveRichPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeCurveRichPointAnp(VSideSelector side, const VMvParameter& frame);
VPoint MakeCurveRichPointAnpMax(VSideSelector side, const VMvParameter& frame);
VPoint MakeCurvatureAsRichPoint(VSideSelector side, const VMvParameter& frame);
VPoint MakeRichPointWithFallback(VSideSelector side, const VMvParameter& frame);
VPoint MakeGeometryCorruptPoint(VSideSelector side, const VMvParameter& frame);

// The measured curve side with the curvature channel on, else the passport
// plan line's sign at the frame.
int GetPointCurveSide(const VMvParameter& frame);
// "авто (сзади)" for x > 0 and "авто (спереди)" otherwise while WIDTH_SOURCE
// is "авто"; any other value of the option as it is.
std::wstring GetWidthSourceText(double x);
// The frame's time in seconds since 1970 by DATE_TIME_SOURCE.
uint32_t SelectFrameTime(const VMvParameter& frame);
