/*
 * Holds the process-wide penalty tables. InstallPenaltyTables sets them once under a mutex, and
 * GetPenaltyTables reads them without a lock through an atomic pointer published with release and
 * loaded with acquire, so a reader that sees the pointer sees fully built tables.
 */
#include "calclib/oversteps/penaltytables.h"

#include <atomic>
#include <mutex>

#include "baselib/exception.h"

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<const VPenaltyTables> owner;  // keeps the tables alive
    std::atomic<const VPenaltyTables*> tables{nullptr};
};

Installed& GetInstalled()
{
    static Installed installed;
    return installed;
}

}  // namespace

bool InstallPenaltyTables(std::shared_ptr<const VPenaltyTables> tables)
{
    if (!tables)
        return false;
    Installed& installed = GetInstalled();
    std::lock_guard<std::mutex> lock(installed.mutex);
    // The first installation wins, and later calls leave the tables unchanged.
    if (installed.owner)
        return false;
    installed.owner = std::move(tables);
    installed.tables.store(installed.owner.get(), std::memory_order_release);
    return true;
}

const VPenaltyTables& GetPenaltyTables()
{
    const VPenaltyTables* tables = GetInstalled().tables.load(std::memory_order_acquire);
    if (tables == nullptr)
        throw MakeRuntimeError("Object class VDetectTables is not initialaized.", __FILE__, __LINE__);
    return *tables;
}
