#pragma once

// The window's queue of calls as the tests play it: calls posted from any
// thread (the picture fetcher's worker), run on the test's thread when the
// test says so.

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace testing_support {

class CallQueue {
public:
    // What a worker is given to post with.
    std::function<void(std::function<void()>)> Poster()
    {
        return [this](std::function<void()> call) {
            std::lock_guard<std::mutex> lock(mutex_);
            calls_.push_back(std::move(call));
        };
    }
    // Waits (bounded) for a posted call and runs it; false when none came.
    bool RunNext(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!calls_.empty()) {
                    call = std::move(calls_.front());
                    calls_.pop_front();
                }
            }
            if (call) {
                call();
                return true;
            }
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Runs the calls posted so far; how many ran.
    int RunPosted()
    {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            calls.swap(calls_);
        }
        for (auto& call : calls)
            call();
        return static_cast<int>(calls.size());
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};

}  // namespace testing_support
