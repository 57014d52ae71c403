/*
 * Checks VPictureFetcher, which fetches left and right camera pictures for a gap row in the
 * background. It hands them to a callback through a posting function, as the window's queue would.
 * The fixture points the options at two fake camera servers. A CallQueue stands in for the
 * window's queue, so each test runs the posted handover on its own thread with RunNext. The tests
 * cover refusing a second start while one is running, dropping results of a destroyed fetcher, and
 * recovering when the post itself throws.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "baselib/testing/logcapture.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/ridecontrol/imagesource.h"
#include "calclib/ridecontrol/testing/fakecameraserver.h"
#include "mv/core/picturefetcher.h"
#include "mv/core/ridelistrows.h"
#include "mv/core/testing/callqueue.h"

namespace picturefetcher_test {

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

class PictureFetcher : public ::testing::Test {
protected:
    PictureFetcher()
    {
        // Both fake servers are wired into calc, so each Options() call carries them.
        PointCamerasAt(calc, left, right);
        // The request made from this row carries counter 55. The callback checks it, and the left
        // picture's size matches DefaultCameraPicture(55).
        row.counter = 55;
        row.leftGap = 2;
        row.direction = 1;
        row.orientation = 1;
    }

    // Each Start gets its own immutable copy of the options.
    std::shared_ptr<const VCalcOptions> Options() const { return std::make_shared<const VCalcOptions>(calc); }

    ScopedOptions scoped;
    VCalcOptions calc;
    FakeCameraServer left, right;
    VZazorRow row;
    CallQueue queue;
};

// One fetch at a time; its sources reach the window's thread by the post,
// and a new fetch may start once they have.
TEST_F(PictureFetcher, OneFetchAtATimeHandedOverByThePost)
{
    int done = 0;
    VPictureSources got;
    VPictureFetcher fetcher(queue.Poster(), [&](const VPictureRequest& request, VPictureSources sources) {
        ++done;
        EXPECT_EQ(request.counter, 55);
        got = std::move(sources);
    });
    // A silent right camera leaves got.right null while the left picture still arrives.
    right.SetDefaultAnswer(CameraSilent());
    EXPECT_TRUE(fetcher.Start(MakeZazorPictureRequest(row), Options(), 300ms));
    EXPECT_TRUE(fetcher.IsRunning());
    // While a fetch runs, another Start is refused, and so is a start without options.
    EXPECT_FALSE(fetcher.Start(MakeZazorPictureRequest(row), Options(), 300ms));
    EXPECT_FALSE(fetcher.Start(MakeZazorPictureRequest(row), nullptr, 300ms));
    // The fetch counts as running until its posted call runs here; only then does the callback
    // fire and IsRunning turn false.
    ASSERT_TRUE(queue.RunNext());
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(fetcher.IsRunning());
    ASSERT_NE(got.left, nullptr);
    EXPECT_EQ(got.right, nullptr);
    EXPECT_EQ(got.left->GetSize(), DefaultCameraPicture(55).size());
    EXPECT_EQ(left.GetRequests().size(), 1u);

    // Once the first handover has run, a new fetch starts, and both cameras answer this time.
    right.SetDefaultAnswer(CameraPicture("r"));
    EXPECT_TRUE(fetcher.Start(MakeZazorPictureRequest(row), Options(), 300ms));
    ASSERT_TRUE(queue.RunNext());
    EXPECT_EQ(done, 2);
    EXPECT_NE(got.right, nullptr);
    EXPECT_EQ(left.GetRequests().size(), 2u);
}

// A fetcher gone before its result is handed over drops it.
TEST_F(PictureFetcher, ResultOfAFetcherGoneIsDropped)
{
    int done = 0;
    {
        // The fetcher is destroyed with its fetch still open; the post it leaves behind runs
        // afterwards but must not reach the callback.
        VPictureFetcher fetcher(queue.Poster(), [&](const VPictureRequest&, VPictureSources) { ++done; });
        left.SetDefaultAnswer(CameraSilent());
        EXPECT_TRUE(fetcher.Start(MakeZazorPictureRequest(row), Options(), 300ms));
    }
    ASSERT_TRUE(queue.RunNext());
    EXPECT_EQ(done, 0);
}

// A post that fails ends the fetch, logged: the next fetch runs and hands
// its result over.
TEST_F(PictureFetcher, AFailedPostLetsTheNextFetchRun)
{
    LogCapture log;
    int done = 0;
    auto refuse = std::make_shared<std::atomic<bool>>(true);
    VPictureFetcher fetcher(
        [refuse, post = queue.Poster()](std::function<void()> call) {
            // exchange makes only the first post throw; later posts go through to the queue.
            if (refuse->exchange(false))
                throw std::runtime_error("очередь окна закрыта");
            post(std::move(call));
        },
        [&](const VPictureRequest&, VPictureSources) { ++done; });
    ASSERT_TRUE(fetcher.Start(MakeZazorPictureRequest(row), Options(), 300ms));
    // A failed post reaches no queue, so the end of the fetch can only be seen by polling
    // IsRunning, with a 20 s cap.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (fetcher.IsRunning() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(fetcher.IsRunning());
    EXPECT_TRUE(log.Contains(L"очередь окна закрыта"));
    // After the failed post, the fetcher accepts a new fetch, and that one is handed over
    // normally.
    EXPECT_TRUE(fetcher.Start(MakeZazorPictureRequest(row), Options(), 300ms));
    ASSERT_TRUE(queue.RunNext());
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(fetcher.IsRunning());
}

}  // namespace

}  // namespace picturefetcher_test
