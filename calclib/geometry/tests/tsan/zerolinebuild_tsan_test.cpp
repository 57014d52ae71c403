#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "baselib/speeds.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/geometry/testing/zerolinetesting.h"
#include "calclib/geometry/zeroline.h"
#include "calclib/geometry/zerolinetraits.h"

namespace zerolinebuild_tsan_test {

namespace {

using Points = std::deque<point_t>;

// The variants read the line, its traits and the inputs at once on their
// worker threads; repeated builds must give the same line every time.
TEST(ZeroLineBuildThreads, RepeatedBuildsAgree)
{
    testing_support::ResetZeroLineOptions();
    const Points curve = {{1100, 0}, {1150, 80}, {1350, 80}, {1400, 0}};
    const Points measured = testing_support::SampleCurve(curve, 1000, 1500, 1, 0.5, 3);
    Points directions;
    Points tags;
    for (const point_t& m : measured) {
        directions.emplace_back(m.x, 1.0);
        // Tags rise 4 per metre from 0 at x = 1000.
        tags.emplace_back(m.x, 4 * (m.x - 1000));
    }
    VZeroLine prototype(std::vector<VAprinfoPlanCurve>{}, std::make_shared<VZeroLineTraitsLevel>());
    prototype.AddToMainRepository({{1105, 0}, {1145, 75}, {1355, 75}, {1395, 0}});
    prototype.AddToAdditionalRepository({{1095, 0}, {1155, 85}, {1345, 85}, {1405, 0}});
    const VSpeeds speeds(VSpeed(120), VSpeed(80));

    Points first;
    for (int run = 0; run < 200; ++run) {
        // Copying the prototype gives every run the same starting repositories, so any difference
        // can only come from the build itself.
        VZeroLine line = prototype;
        const Points result = line.Build(measured, measured, directions, tags, {}, {10, 10}, speeds, false, true);
        ASSERT_EQ(result.size(), 4u) << run;
        if (run == 0) {
            first = line.GetBreakPoints();
            continue;
        }
        ASSERT_EQ(line.GetBreakPoints().size(), first.size()) << run;
        for (size_t i = 0; i < first.size(); ++i) {
            ASSERT_EQ(line.GetBreakPoints()[i].x, first[i].x) << run;
            ASSERT_EQ(line.GetBreakPoints()[i].y, first[i].y) << run;
        }
    }
}

}  // namespace

}  // namespace zerolinebuild_tsan_test
