#pragma once

// Reports of frames whose processing failed. Each report goes to the program
// log as an error; the operator is told through the notifier, which never
// waits for him, and at most once per text within the interval, so that a
// fault repeated frame after frame neither floods the window nor holds the
// ride.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

class VOperatorNotifier;

class VFrameErrorReporter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A null notifier tells nobody but the log.
    explicit VFrameErrorReporter(std::shared_ptr<VOperatorNotifier> notifier,
                                 std::chrono::steady_clock::duration interval = std::chrono::seconds(10),
                                 Clock clock = &std::chrono::steady_clock::now);

    // Caption "Ошибка". Throws nothing.
    void Report(const std::wstring& text) noexcept;

private:
    std::shared_ptr<VOperatorNotifier> notifier_;
    std::chrono::steady_clock::duration interval_;
    Clock clock_;
    // When each text last reached the operator.
    std::map<std::wstring, std::chrono::steady_clock::time_point> lastNotified_;
};
