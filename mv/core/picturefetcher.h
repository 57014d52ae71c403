#pragma once

// Fetches a list row's camera pictures on a worker thread, so that the
// window never waits for a camera: one fetch at a time (a request while one
// runs is refused), the sources handed to the window's thread when the
// fetch ends. The worker touches nothing of the window: it makes the
// sources from its own copies and posts one call; the call, on the window's
// thread, is dropped when the fetcher has gone meanwhile. A post that fails
// ends the fetch without a result.
//
// Errors: nothing leaves the worker; a failure there is logged and ends the
// fetch with what was made.
//
// Threads: made, asked and destroyed on the window's thread; the post
// function is called from the worker and must be safe to call from any
// thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "mv/core/ridepictures.h"

class VCalcOptions;

class VPictureFetcher {
public:
    // Queues a call to the window's thread.
    using Post = std::function<void(std::function<void()>)>;
    // The fetch's result, on the window's thread.
    using Done = std::function<void(const VPictureRequest& request, VPictureSources sources)>;

    VPictureFetcher(Post post, Done done);
    // Waits for a fetch that runs (at most its sources' time-outs); its
    // result is dropped.
    ~VPictureFetcher();
    VPictureFetcher(const VPictureFetcher&) = delete;
    VPictureFetcher& operator=(const VPictureFetcher&) = delete;

    // Starts the fetch with the options given (a copy the worker owns);
    // false, and nothing done, while a fetch runs.
    bool Start(VPictureRequest request, std::shared_ptr<const VCalcOptions> options,
               std::chrono::milliseconds timeout = kImageTimeout);
    // From Start until the result has been handed over.
    bool IsRunning() const { return running_; }

private:
    // Alive while the fetcher is; read and written on the window's thread
    // only.
    struct Token {
        bool alive = true;
    };

    Post post_;
    Done done_;
    std::shared_ptr<Token> token_ = std::make_shared<Token>();
    // Set by Start; cleared by the posted call, or by the worker when the
    // post itself failed.
    std::atomic<bool> running_{false};
    std::thread worker_;
};
