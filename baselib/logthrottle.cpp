#include "baselib/logthrottle.h"

#include <algorithm>
#include <utility>

#include "baselib/log.h"

VLogThrottle::VLogThrottle(std::wstring countText, int level, VLogThrottleSettings settings, Clock clock)
    : countText_(std::move(countText)),
      level_(level),
      clock_(std::move(clock)),
      interval_(std::chrono::nanoseconds(std::chrono::seconds(1)) / std::max(1, settings.perSecond)),
      ahead_(interval_ * (std::max(1, settings.burst) - 1)),
      usedUntil_(Now())
{
}

VLogThrottle::~VLogThrottle()
{
    try {
        Flush();
    } catch (...) {
        // A count is never worth ending the program for.
    }
}

std::chrono::steady_clock::time_point VLogThrottle::Now() const
{
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

// Each line passed uses up one interval of time; a line passes while the
// time used up reaches no further than the burst's intervals ahead of now.
bool VLogThrottle::Admit()
{
    const auto now = Now();
    usedUntil_ = std::max(usedUntil_, now);
    if (usedUntil_ - now > ahead_) {
        ++leftOut_;
        return false;
    }
    usedUntil_ += interval_;
    Flush();
    return true;
}

void VLogThrottle::Flush()
{
    if (leftOut_ == 0)
        return;
    const uint64_t count = std::exchange(leftOut_, 0);
    VLog::Instance().Write(VLogRecord(countText_ + std::to_wstring(count), level_));
}
