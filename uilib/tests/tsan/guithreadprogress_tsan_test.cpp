/*
 * Checks that VGuiThreadProgress, driven from worker threads, passes nothing to the wrapped window
 * until the GUI thread runs what was posted. Queue plays the part of the GUI thread's event queue:
 * its Poster is handed to the progress, and the test's own thread later calls Drain to run the
 * posted functions as the GUI thread would. Each worker is joined before Drain, so only the test's
 * thread touches the window. The progress treats that thread as the GUI thread, so calls made on
 * it go straight through.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "baselib/testing/recordingprogress.h"
#include "uilib/guithreadprogress.h"

namespace guithreadprogress_tsan_test {

namespace {

// The GUI thread's event queue: the test's own thread drains it.
class Queue {
public:
    VGuiThreadProgress::Poster Poster()
    {
        return [this](std::function<void()> f) {
            std::lock_guard<std::mutex> lock(mutex_);
            items_.push_back(std::move(f));
            // Records the largest size the queue reached. Most reads it without the lock, which
            // works only because the workers are joined first.
            most_ = std::max(most_, items_.size());
        };
    }
    void Drain()
    {
        for (;;) {
            std::function<void()> f;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (items_.empty())
                    return;
                f = std::move(items_.front());
                items_.pop_front();
            }
            // Runs outside the lock, so a delivery that posts again cannot deadlock on mutex_.
            // Anything it posts is picked up by the next turn of the loop.
            f();
        }
    }
    std::size_t Most() const { return most_; }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> items_;
    std::size_t most_ = 0;
};

class CancellingWindow : public testing_support::RecordingProgress {
public:
    bool IsCancelled() override { return cancelled; }
    bool cancelled = false;
};

TEST(GuiThreadProgress, WorkerCallsReachTheWindowOnlyOnTheGuiThread)
{
    CancellingWindow window;
    Queue queue;
    VGuiThreadProgress progress(&window, queue.Poster());

    std::thread worker([&] {
        progress.SetTitle(L"Загрузка");
        progress.SetRange(0, 1000);
        for (int i = 0; i < 1000; ++i)
            progress.Step(0);
        progress.SetText(0, L"готово");
        progress.Step(7);  // no such gauge
        progress.Update();
    });
    worker.join();
    // Nothing reached the window from the worker, and one delivery waits.
    EXPECT_TRUE(window.calls.empty());
    // No delivery is drained before this point, so a most of 1 means that every one of the 1004
    // calls after the first joined the one queued delivery instead of posting its own.
    EXPECT_EQ(queue.Most(), 1u);

    queue.Drain();
    EXPECT_EQ(window.CallsStartingWith(L"SetTitle"), std::vector<std::wstring>{L"SetTitle Загрузка"});
    EXPECT_EQ(window.CallsStartingWith(L"SetRange"), std::vector<std::wstring>{L"SetRange 0 1000"});
    EXPECT_EQ(window.CallsStartingWith(L"Step 0").size(), 1000u);
    EXPECT_TRUE(window.CallsStartingWith(L"Step 7").empty());
    EXPECT_EQ(window.calls.back(), L"Update");

    // The worker learns of a cancel at the next delivery.
    window.cancelled = true;
    // On a worker, IsCancelled answers from the state last brought back from the window, so it is
    // still false here. Update posts a delivery, and running that delivery in Drain reads the
    // window's flag.
    std::thread asker([&] { EXPECT_FALSE(progress.IsCancelled()); progress.Update(); });
    asker.join();
    queue.Drain();
    std::thread again([&] { EXPECT_TRUE(progress.IsCancelled()); });
    again.join();
}

TEST(GuiThreadProgress, PositionReplacesEarlierStepsAndDetachDropsDeliveries)
{
    testing_support::RecordingProgress window;
    Queue queue;
    VGuiThreadProgress progress(&window, queue.Poster());
    std::thread([&] {
        progress.Step(0);
        progress.Step(0);
        progress.SetPosition(0, 40);
        progress.Step(0);
    }).join();
    queue.Drain();
    // The two Steps before SetPosition 0 40 are dropped in favour of the position. The Step made
    // after it is kept, giving 40 and then one step.
    EXPECT_EQ(window.calls, (std::vector<std::wstring>{L"SetPosition 0 40", L"Step 0"}));

    // Calls on the GUI thread go straight through.
    progress.SetText(1, L"строка");
    EXPECT_EQ(window.calls.back(), L"SetText 1 строка");

    std::thread([&] { progress.SetText(0, L"после"); }).join();
    // The worker posted SetText 0 before this call. After Detach, running that delivery in Drain
    // no longer reaches the window.
    progress.Detach();
    queue.Drain();
    EXPECT_EQ(window.calls.back(), L"SetText 1 строка");
}

}  // namespace

}  // namespace guithreadprogress_tsan_test
