/*
 * Maps notification kinds to log levels and defines two notifiers: one logs each message, the
 * other drops repeats under a mutex before handing on to its target.
 */
#include "baselib/operatornotifier.h"

#include "baselib/exception.h"
#include "baselib/log.h"

int GetNotifyLogLevel(VNotifyKind kind)
{
    switch (kind) {
    case VNotifyKind::Error:
        return VLOG_ERROR;
    case VNotifyKind::Warning:
        return VLOG_WARN;
    case VNotifyKind::Information:
        // Information, and any value outside the enum, reach the information level after the
        // switch.
        break;
    }
    return VLOG_INFO;
}

void VLogNotifier::Notify(const std::wstring& caption, const std::wstring& text, VNotifyKind kind) noexcept
{
    // Any exception from building the string or logging is swallowed, since one leaving a noexcept
    // function would call std::terminate.
    try {
        VLog::Instance().Write(VLogRecord(caption + L": " + text, GetNotifyLogLevel(kind)));
    } catch (...) {
        // Nothing is left to tell the operator with; the ride goes on.
    }
}

VChangeNotifier::VChangeNotifier(std::shared_ptr<VOperatorNotifier> target) : target_(std::move(target))
{
    if (!target_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VChangeNotifier::Notify(const std::wstring& caption, const std::wstring& text, VNotifyKind kind) noexcept
{
    {
        // Comparison and update happen under one lock, so threads raising the same message pass it
        // on once.
        std::lock_guard<std::mutex> lock(mutex_);
        if (any_ && kind == kind_ && caption == caption_ && text == text_)
            return;
        try {
            caption_ = caption;
            text_ = text;
            kind_ = kind;
            any_ = true;
        } catch (...) {
            // Out of memory: pass it on without remembering it.
            any_ = false;
        }
    }
    // The target is called outside the lock, so a slow target does not block other threads'
    // comparisons.
    target_->Notify(caption, text, kind);
}

void VChangeNotifier::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the flag is cleared; the stored texts stay but are not compared again.
    any_ = false;
}
