// The picture fetcher's worker against two cameras while the test's thread
// plays the window: it starts fetches, runs the posted calls and destroys a
// fetcher whose fetch still runs.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/ridecontrol/imagesource.h"
#include "calclib/ridecontrol/testing/fakecameraserver.h"
#include "mv/core/picturefetcher.h"
#include "mv/core/ridelistrows.h"
#include "mv/core/testing/callqueue.h"

namespace picturefetcher_tsan_test {

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

TEST(PictureFetcherThreads, FetchesHandedOverAndAFetcherGoneMeanwhile)
{
    ScopedOptions scoped;
    VCalcOptions calc;
    FakeCameraServer left, right;
    PointCamerasAt(calc, left, right);
    right.SetDefaultAnswer(CameraSilent());
    VZazorRow row;
    row.counter = 10;
    row.direction = 1;
    row.orientation = 1;
    const auto options = std::make_shared<const VCalcOptions>(calc);

    CallQueue queue;
    int done = 0;
    std::size_t bytes = 0;
    {
        VPictureFetcher fetcher(queue.Poster(), [&](const VPictureRequest&, VPictureSources sources) {
            ++done;
            // The sources are the window's now: read them here.
            if (sources.left)
                bytes += sources.left->GetSize();
            EXPECT_EQ(sources.right, nullptr);
        });
        for (int i = 0; i < 3; ++i) {
            row.counter = 10 + i;
            ASSERT_TRUE(fetcher.Start(MakeZazorPictureRequest(row), options, 200ms));
            const auto end = std::chrono::steady_clock::now() + 20s;
            while (fetcher.IsRunning() && std::chrono::steady_clock::now() < end) {
                EXPECT_FALSE(fetcher.Start(MakeZazorPictureRequest(row), options, 200ms));
                queue.RunPosted();
                std::this_thread::sleep_for(2ms);
            }
            ASSERT_FALSE(fetcher.IsRunning());
        }
        // The last fetch is still running when the fetcher goes.
        ASSERT_TRUE(fetcher.Start(MakeZazorPictureRequest(row), options, 200ms));
    }
    EXPECT_EQ(queue.RunPosted(), 1);
    EXPECT_EQ(done, 3);
    EXPECT_GT(bytes, 0u);
}

}  // namespace

}  // namespace picturefetcher_tsan_test
