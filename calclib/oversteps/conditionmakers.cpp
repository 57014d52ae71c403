#include "calclib/oversteps/conditionmakers.h"

#include <atomic>
#include <mutex>

#include "baselib/exception.h"

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<const VConditionMakers> owner;  // keeps the makers alive
    std::atomic<const VConditionMakers*> makers{nullptr};
};

Installed& GetInstalled()
{
    static Installed installed;
    return installed;
}

}  // namespace

bool InstallConditionMakers(std::shared_ptr<const VConditionMakers> makers)
{
    if (!makers)
        return false;
    Installed& installed = GetInstalled();
    std::lock_guard<std::mutex> lock(installed.mutex);
    if (installed.owner)
        return false;
    installed.owner = std::move(makers);
    installed.makers.store(installed.owner.get(), std::memory_order_release);
    return true;
}

const VConditionMakers& GetConditionMakers()
{
    const VConditionMakers* makers = GetInstalled().makers.load(std::memory_order_acquire);
    if (makers == nullptr)
        throw MakeRuntimeError("Object class VConditionMakers is not initialaized.", __FILE__, __LINE__);
    return *makers;
}
