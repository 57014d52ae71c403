#pragma once

// Messages for the operator from threads that must not wait for him.
//
// A worker (the ride thread above all) that has something to tell the
// operator hands it to a notifier and goes on at once: a modal box raised
// there would hold the ride while the frames pile up. The window's notifier
// posts the message to the GUI thread; the headless one below writes it to
// the program log. Stages take the notifier they use as an argument.
//
// Errors: Notify throws nothing; a message that cannot be delivered is lost,
// never the ride.

#include <memory>
#include <mutex>
#include <string>

enum class VNotifyKind { Information, Warning, Error };

class VOperatorNotifier {
public:
    virtual ~VOperatorNotifier() = default;
    // Hands one message over and returns without waiting for the operator.
    virtual void Notify(const std::wstring& caption, const std::wstring& text, VNotifyKind kind) noexcept = 0;
};

// The log level of a kind: error, warning, information.
int GetNotifyLogLevel(VNotifyKind kind);

// Without a window: "caption: text" in the program log, at the kind's level.
class VLogNotifier : public VOperatorNotifier {
public:
    void Notify(const std::wstring& caption, const std::wstring& text, VNotifyKind kind) noexcept override;
};

// Passes a message on only when it differs (caption, text or kind) from the
// one passed last, so that a report raised frame after frame reaches the
// operator once per change. Safe to share between threads.
class VChangeNotifier : public VOperatorNotifier {
public:
    // A null target throws "Null pointer".
    explicit VChangeNotifier(std::shared_ptr<VOperatorNotifier> target);

    void Notify(const std::wstring& caption, const std::wstring& text, VNotifyKind kind) noexcept override;
    // Forgets the last message: the next one is passed on whatever it is.
    void Reset();

private:
    std::shared_ptr<VOperatorNotifier> target_;
    std::mutex mutex_;
    bool any_ = false;
    std::wstring caption_;
    std::wstring text_;
    VNotifyKind kind_ = VNotifyKind::Information;
};
