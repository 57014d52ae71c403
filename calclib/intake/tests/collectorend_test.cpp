#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "calclib/intake/measurecollector.h"
#include "calclib/intake/testing/intaketesting.h"

namespace collectorend_test {

using testing_support::MakeReceived;

// The end of a ride with exactly one frame held: a last frame that jumped
// far waits, while the ride goes on, for the next frame to show whether it
// was wild; when the ride ends instead, it goes out like any other.
TEST(CollectorEnd, TheOneFrameHeldAtTheEndGoesOut)
{
    VMeasureCollector c(false, true);
    for (int i = 0; i <= 120; ++i)
        c.Put(MakeReceived(i, i, static_cast<uint32_t>(1000 + 20 * i)));
    c.Put(MakeReceived(150, 150, 1000 + 20 * 150));
    std::vector<double> out;
    // The first call finds the direction of travel; the next ones release.
    for (int k = 0; k < 10; ++k) {
        c.Release(false);
        for (; c.Ready(); c.Pop())
            out.push_back(c.Front().absCoord);
    }
    ASSERT_EQ(c.GetHeldCount(), 1u);
    EXPECT_EQ(out.size(), 121u);
    EXPECT_EQ(out.back(), 120);

    ASSERT_TRUE(c.Release(true));
    ASSERT_TRUE(c.Ready());
    EXPECT_EQ(c.Front().absCoord, 150);
    c.Pop();
    EXPECT_TRUE(c.Empty());
    EXPECT_EQ(c.GetHeldCount(), 0u);
    EXPECT_FALSE(c.Release(true));
}

}  // namespace collectorend_test
