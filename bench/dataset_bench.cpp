// The look-ups by frame of a ride's data set over a generated 100 km ride
// (400 000 points every 0.25 m) with 30 and with 300 marked curves: one
// rising pass over every point of the curve list's FindByPlan, FindByLevel,
// GetModelLevel and GetSideAt, and of the data set's GetPoint on a float
// parameter. Prints look-ups per second on one core (the best of five
// passes), the allocations per look-up, and the time per point with 300
// curves against 30 (the searches keep the stretch on which their answer
// holds, so a rising pass should not depend on the number of curves).

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

#include "baselib/singleton.h"
#include "bench/allocationcount.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/paramtypes.h"

namespace {

constexpr int kPasses = 5;

struct Figure {
    double seconds = 1e300;  // best pass
    uint64_t allocations = 0;
    uint64_t lookups = 0;
};

volatile double g_sink = 0;

// The best of kPasses rising passes over the points.
Figure Measure(uint64_t points, const std::function<double(uint64_t)>& lookup)
{
    Figure f;
    f.lookups = points;
    for (int pass = 0; pass < kPasses; ++pass) {
        double sum = 0;
        const uint64_t before = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        for (uint64_t i = 0; i < points; ++i)
            sum += lookup(i);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        f.allocations += AllocationCount() - before;
        if (seconds < f.seconds)
            f.seconds = seconds;
        g_sink = g_sink + sum;
    }
    return f;
}

struct Row {
    const char* name;
    Figure few;
    Figure many;
};

}  // namespace

int main()
{
    VSingleton<VDetectOptions>::SetInitialized();
    std::unique_ptr<VDataSet> few = testing_support::MakeGeneratedDataSet({100, 30, false});
    std::unique_ptr<VDataSet> many = testing_support::MakeGeneratedDataSet({100, 300, false});
    const uint64_t points = few->GetPointCount();
    std::printf("generated 100 km: %llu points, %llu and %llu curves\n", static_cast<unsigned long long>(points),
                static_cast<unsigned long long>(few->GetCurveList(CURVE_MARKS).GetCount()),
                static_cast<unsigned long long>(many->GetCurveList(CURVE_MARKS).GetCount()));

    const auto run = [&](const char* name, const std::function<double(VDataSet&, uint64_t)>& lookup) {
        Row row{name, {}, {}};
        row.few = Measure(points, [&](uint64_t i) { return lookup(*few, i); });
        row.many = Measure(points, [&](uint64_t i) { return lookup(*many, i); });
        return row;
    };
    const Row rows[] = {
        run("FindByPlan", [](VDataSet& ds, uint64_t i) {
            return static_cast<double>(ds.GetCurveList(CURVE_MARKS).FindByPlan(i));
        }),
        run("FindByLevel", [](VDataSet& ds, uint64_t i) {
            return static_cast<double>(ds.GetCurveList(CURVE_MARKS).FindByLevel(i));
        }),
        run("GetModelLevel", [](VDataSet& ds, uint64_t i) {
            return ds.GetCurveList(CURVE_MARKS).GetModelLevel(i, ds.GetAbsCoord());
        }),
        run("GetSideAt", [](VDataSet& ds, uint64_t i) {
            return static_cast<double>(ds.GetCurveList(CURVE_MARKS).GetSideAt(i));
        }),
        run("GetPoint(WIDTH)", [](VDataSet& ds, uint64_t i) { return ds.GetPoint(WIDTH, i).value; }),
    };

    std::printf("%-16s %14s %14s %12s %12s %10s\n", "look-up", "30 curves /s", "300 curves /s", "allocs/look",
                "ns/point 300", "300 : 30");
    for (const Row& r : rows) {
        const double perSecondFew = static_cast<double>(r.few.lookups) / r.few.seconds;
        const double perSecondMany = static_cast<double>(r.many.lookups) / r.many.seconds;
        const double allocations = static_cast<double>(r.few.allocations + r.many.allocations) /
                                   static_cast<double>(2 * kPasses * r.few.lookups);
        std::printf("%-16s %12.1f M %12.1f M %12.4f %12.2f %10.2f\n", r.name, perSecondFew / 1e6, perSecondMany / 1e6,
                    allocations, r.many.seconds / static_cast<double>(points) * 1e9, r.many.seconds / r.few.seconds);
    }
    return 0;
}
