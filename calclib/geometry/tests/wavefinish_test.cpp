#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/geometry/testing/pointstreams.h"
#include "calclib/geometry/wavefinder.h"

namespace wavefinish_test {

// Finish of the wave finder: the extrema it held are gone, so the first one
// put after it pairs with nothing before (only with itself), the second
// pairs with the first, and the finder, emptied, reports no held input when
// it goes.

struct End {
    double x1;
    double x2;
    bool operator==(const End&) const = default;
};

VExtremumPtr Extreme(double x, double v, int kind)
{
    const std::vector<VPoint> window;
    return std::make_shared<VExtremum>(VPoint(x, v), kind, window.begin(), window.end());
}

std::vector<End> Put(VFindWave& finder, const VExtremumPtr& extremum)
{
    std::vector<End> ends;
    for (const VWavePtr& w : testing_support::Feed<VExtremumPtr, VWavePtr>(finder, {extremum}))
        ends.push_back({w->GetFirst().coord, w->GetSecond().coord});
    return ends;
}

TEST(FindWaveFinish, LeavesNothingHeldAndTheNextExtremaPair)
{
    testing_support::LogCapture log;
    {
        VFindWave finder(30, 0, 1);
        // The first is dropped (40 m behind), so the held ones no longer
        // start at the front when Finish comes.
        Put(finder, Extreme(0, 10, 1));
        Put(finder, Extreme(40, -3, -1));
        Put(finder, Extreme(41, 5, 1));
        finder.Finish();
        EXPECT_TRUE(finder.Empty());

        EXPECT_EQ(Put(finder, Extreme(50, -4, -1)), (std::vector<End>{{50, 50}}));
        const auto next = Put(finder, Extreme(52, 8, 1));
        EXPECT_EQ(next, (std::vector<End>{{52, 52}, {50, 52}}));
        finder.Finish();
    }
    EXPECT_EQ(log.Count(VLOG_ERROR, L"VFindWave"), 0u);
    EXPECT_TRUE(log.Texts().empty());
}

}  // namespace wavefinish_test
