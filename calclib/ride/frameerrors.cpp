/*
 * Logs each failed frame's text as an error, then tells the operator of it at most once per text
 * within the interval, using a bounded map of when each text last went out and the injected clock
 * for the time.
 */
#include "calclib/ride/frameerrors.h"

#include "baselib/log.h"
#include "baselib/operatornotifier.h"

namespace {

// Texts remembered at most; older ones are forgotten first.
constexpr std::size_t kMaxRemembered = 64;

}  // namespace

VFrameErrorReporter::VFrameErrorReporter(std::shared_ptr<VOperatorNotifier> notifier,
                                         std::chrono::steady_clock::duration interval, Clock clock)
    : notifier_(std::move(notifier)), interval_(interval), clock_(std::move(clock))
{
}

void VFrameErrorReporter::Report(const std::wstring& text) noexcept
{
    try {
        VLog::Instance().Write(VLogRecord(text, VLOG_ERROR));
        if (!notifier_)
            return;
        const auto now = clock_();
        const auto found = lastNotified_.find(text);
        // A text told less than the interval ago goes to the log only. With 10 s, a repeat after 4
        // s is held back; one after 10 s goes out.
        if (found != lastNotified_.end() && now - found->second < interval_)
            return;
        // When 64 texts are remembered, those whose interval has passed are dropped. If all are
        // still fresh, the whole map is forgotten, so those texts may be told again early.
        if (lastNotified_.size() >= kMaxRemembered) {
            for (auto it = lastNotified_.begin(); it != lastNotified_.end();)
                it = now - it->second >= interval_ ? lastNotified_.erase(it) : std::next(it);
            if (lastNotified_.size() >= kMaxRemembered)
                lastNotified_.clear();
        }
        // The stamp is set before Notify, so a notifier that throws still holds back repeats.
        lastNotified_[text] = now;
        notifier_->Notify(L"Ошибка", text, VNotifyKind::Error);
    } catch (...) {
        // A report that cannot be made must not stop the ride.
    }
}
