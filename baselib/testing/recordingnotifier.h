#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "baselib/operatornotifier.h"

namespace testing_support {

// A notifier that keeps every message it is handed, in order, for a test to
// read; safe to use from several threads.
class RecordingNotifier : public VOperatorNotifier {
public:
    struct Message {
        std::wstring caption;
        std::wstring text;
        VNotifyKind kind = VNotifyKind::Information;

        bool operator==(const Message&) const = default;
    };

    void Notify(const std::wstring& caption, const std::wstring& text, VNotifyKind kind) noexcept override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back({caption, text, kind});
    }

    std::vector<Message> Messages() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
};

}  // namespace testing_support
