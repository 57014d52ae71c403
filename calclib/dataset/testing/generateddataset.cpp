/*
 * Builds an in-memory VDataSet from a VGeneratedRide. It fills the way, ABS_COORD every kFrameStep
 * metres from 0, the marked curves, and then the float, double and unsigned parameters. The order
 * matters: CURV, LEVEL and KURS read the curve list's models over ABS_COORD, so both must be
 * filled first. Every parameter is created over all count points, written point by point and
 * marked changed. Finally the data set is set to move and count coordinates in the +1 direction.
 */
#include "calclib/dataset/testing/generateddataset.h"

#include <cmath>

#include "calclib/aprinfo/testing/aprinfogenerator.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "vztlib/paramtypes.h"

namespace testing_support {

namespace {

constexpr double kFrameStep = 0.25;

// Four marks of the middle half of share k of the ride.
void AddCurve(VCurveList& list, uint64_t k, uint64_t share, uint64_t count)
{
    // Example: count 4001, two curves, share 2000. k = 0 gives begin 500, length 1000 and marks at
    // 500, 750, 1250 and 1500. k = 1 gives marks from 2500 to 3500, turning the other way.
    const uint64_t begin = k * share + share / 4;
    const uint64_t length = share / 2;
    const uint64_t at[4] = {begin, begin + length / 4, begin + 3 * length / 4, begin + length};
    // A share under 16 points leaves length below 8 and adds no curve, as when there are more
    // curves than points. A curve whose last mark would reach past the last point is dropped too.
    if (at[3] >= count || length < 8)
        return;
    const double side = k % 2 == 0 ? 1.0 : -1.0;
    const double plan[4] = {0, 40 * side, 40 * side, 0};
    const double level[4] = {0, 60 * side, 60 * side, 0};
    VCurve curve;
    for (int i = 0; i < 4; ++i) {
        curve.AddPlanMark(at[i], plan[i]);
        curve.AddLevelMark(at[i], level[i]);
    }
    list.Add(curve);
}

}  // namespace

std::unique_ptr<VDataSet> MakeGeneratedDataSet(const VGeneratedRide& ride)
{
    auto dataSet = std::make_unique<VDataSet>();
    VDataSet& ds = *dataSet;
    // One point per quarter metre plus the one at 0, so 1 km gives 4001 points.
    const uint64_t count = static_cast<uint64_t>(std::llround(ride.kilometres * 1000 / kFrameStep)) + 1;
    // Whole kilometres for the way, at least one: 1.3 gives 2 and 0.2 gives 1.
    const int kilometres = std::max(1, static_cast<int>(std::ceil(ride.kilometres)));

    ds.GetAprinfo() = ride.fullAprinfo ? MakeGeneratedAprinfo(kilometres) : MakeWay(101, kilometres);
    // Loaded, as the data set marks it.
    ds.GetAprinfo().isLoaded = true;
    ds.MarkChanged(APRINFO);

    VAbsCoordData& abs = ds.GetAbsCoord();
    abs.Create(count, 0, 0.0);
    for (uint64_t i = 0; i < count; ++i)
        abs.GetItem(i) = kFrameStep * static_cast<double>(i);
    ds.MarkChanged(ABS_COORD);

    VCurveList& curves = ds.GetCurveList(CURVE_MARKS);
    curves.Clear();
    // With no curves the loop body never runs, so count is never divided by zero.
    for (uint64_t k = 0; k < ride.curves; ++k)
        AddCurve(curves, k, count / ride.curves, count);
    curves.SetLoaded(std::wstring());
    ds.MarkChanged(CURVE_MARKS);

    const auto fill = [&](int32_t code, const auto& f) {
        VParameter& p = ds.GetParameter(code);
        p.Create(count, 0, 0.0f);
        for (uint64_t i = 0; i < count; ++i)
            p.GetItem(i) = static_cast<float>(f(i));
        p.ResetCaches();
        ds.MarkChanged(code);
    };
    fill(CURV, [&](uint64_t i) { return curves.GetModelPlan(i, abs); });
    fill(LEVEL, [&](uint64_t i) { return curves.GetModelLevel(i, abs); });
    double course = 0;
    // course is a running sum. This holds because fill calls the function once per point in rising
    // order. A plan of 40 adds 40 / 50000 × 0.25 = 0.0002 per point.
    fill(KURS, [&](uint64_t i) {
        course += curves.GetModelPlan(i, abs) / kCurvaturePerRadian * kFrameStep;
        return course;
    });
    // Stays between 1518 and 1522, one wave about every 314 m.
    fill(WIDTH, [&](uint64_t i) { return 1520 + 2 * std::sin(abs.GetItem(i) / 50); });
    fill(SPEED, [](uint64_t) { return 60.0; });
    // Seconds at the 60 km/h of SPEED: 60 / 3.6 is about 16.7 m per second, so 1000 m takes 60 s.
    fill(TIMESTAMP, [&](uint64_t i) { return abs.GetItem(i) / (60 / 3.6); });

    const auto fillDouble = [&](int32_t code, double start, double perMetre) {
        VTemplateParameter<double>& p = ds.GetDoubleParameter(code);
        p.Create(count, 0, 0.0);
        for (uint64_t i = 0; i < count; ++i)
            p.GetItem(i) = start + perMetre * abs.GetItem(i);
        ds.MarkChanged(code);
    };
    fillDouble(GPS_LATITUDE, 0.97, 1e-7);
    fillDouble(GPS_LONGITUDE, 0.65, 1e-7);
    fillDouble(GPS_ALTITUDE, 150, 0.001);

    const auto fillUlong = [&](int32_t code, uint32_t start) {
        VTemplateParameter<unsigned int>& p = ds.GetUlongParameter(code);
        p.Create(count, 0, 0u);
        for (uint64_t i = 0; i < count; ++i)
            p.GetItem(i) = start + static_cast<uint32_t>(i);
        ds.MarkChanged(code);
    };
    fillUlong(DPP, 1000);
    fillUlong(PPR_KADR_CODE, 1);

    ds.SetMovementDirection(1);
    ds.SetCoordinateDirection(1);
    return dataSet;
}

}  // namespace testing_support
