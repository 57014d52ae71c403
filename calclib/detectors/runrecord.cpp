/*
 * Copies the position data of a run of points into a deviation record and shifts the record's ends
 * by the ride's coordinate correction. FillFromRun reads ends, counters and positions from the
 * first and last points and everything else from the middle point. CorrectEnds holds the
 * correction's mutex, when one is given, across the binding check and both corrections.
 */
#include "calclib/detectors/runrecord.h"

#include <mutex>

#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/importedparameter.h"

void FillFromRun(VOverstepData& d, const VExcess& run)
{
    // The run must hold at least one point, as front and back of an empty container are undefined.
    const VPoint& first = run.GetPoints().front();
    const VPoint& last = run.GetPoints().back();
    const VPoint& middle = run.GetMiddlePoint();
    d.begin = first.coord;
    d.end = last.coord;
    d.dpp = middle.counter;
    d.pprFrameCode = middle.pprFrameCode;
    d.pprFileCode = middle.pprFileCode;
    d.latitude = middle.latitude;
    d.longitude = middle.longitude;
    d.altitude = middle.altitude;
    d.time = middle.time;
    d.startDpp = first.counter;
    d.startLatitude = first.latitude;
    d.startLongitude = first.longitude;
    d.startAltitude = first.altitude;
    d.endDpp = last.counter;
    d.endLatitude = last.latitude;
    d.endLongitude = last.longitude;
    d.endAltitude = last.altitude;
    d.maxValue = run.GetMaxValue();
    d.minValue = run.GetMinValue();
}

bool IsUsablePointCoord(double x)
{
    return IsUsableCoordinate(x);
}

bool CorrectEnds(VOverstepData& data, const VCoordCorrectionAccess& access)
{
    if (access.correction == nullptr)
        return false;
    std::unique_lock<std::mutex> lock;
    if (access.mutex != nullptr)
        lock = std::unique_lock<std::mutex>(*access.mutex);
    if (!access.correction->HasBindings())
        return false;
    data.begin = access.correction->Correct(data.begin);
    data.end = access.correction->Correct(data.end);
    return true;
}
