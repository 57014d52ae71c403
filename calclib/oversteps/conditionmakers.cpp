/*
 * Holds the process-wide VConditionMakers. A shared owner keeps the object alive, while an atomic
 * raw pointer lets readers fetch it without taking the mutex. InstallConditionMakers sets both
 * once, the getters load only the pointer with acquire ordering, and the scoped guard swaps in
 * other makers for its life.
 */
#include "calclib/oversteps/conditionmakers.h"

#include <atomic>
#include <mutex>

#include "baselib/exception.h"

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<const VConditionMakers> owner;  // keeps the makers alive
    // Written only under the mutex with release ordering; readers take no lock.
    std::atomic<const VConditionMakers*> makers{nullptr};
};

Installed& GetInstalled()
{
    static Installed installed;
    return installed;
}

// Puts makers in place whatever was there; the one before is answered.
std::shared_ptr<const VConditionMakers> Exchange(std::shared_ptr<const VConditionMakers> makers)
{
    Installed& installed = GetInstalled();
    std::lock_guard<std::mutex> lock(installed.mutex);
    installed.makers.store(makers.get(), std::memory_order_release);
    installed.owner.swap(makers);
    return makers;
}

}  // namespace

bool InstallConditionMakers(std::shared_ptr<const VConditionMakers> makers)
{
    if (!makers)
        return false;
    Installed& installed = GetInstalled();
    std::lock_guard<std::mutex> lock(installed.mutex);
    // Refuses while any owner exists, even for the same object; once a guard restores null,
    // installation succeeds again.
    if (installed.owner)
        return false;
    installed.owner = std::move(makers);
    installed.makers.store(installed.owner.get(), std::memory_order_release);
    return true;
}

const VConditionMakers& GetConditionMakers()
{
    return RequireConditionMakers(GetInstalled().makers.load(std::memory_order_acquire));
}

const VConditionMakers& RequireConditionMakers(const VConditionMakers* makers)
{
    if (makers == nullptr)
        throw MakeRuntimeError("Object class VConditionMakers is not initialaized.", __FILE__, __LINE__);
    return *makers;
}

const VConditionMakers* FindConditionMakers()
{
    return GetInstalled().makers.load(std::memory_order_acquire);
}

VScopedConditionMakers::VScopedConditionMakers(std::shared_ptr<const VConditionMakers> makers)
    : saved_(Exchange(std::move(makers)))
{
}

VScopedConditionMakers::~VScopedConditionMakers()
{
    // Puts back the makers saved at construction, or null if there were none; the guard's own
    // makers are released with the returned pointer.
    Exchange(std::move(saved_));
}
