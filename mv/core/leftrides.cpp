/*
 * Recovers interrupted rides at start by passing the published detection and calculation option
 * snapshots and the chosen rides folder to RecoverOrphanedSegments.
 */
#include "mv/core/leftrides.h"

#include "baselib/singleton.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "dblib/baselist.h"

namespace {

template <class T>
std::shared_ptr<const T> PublishedOrNull()
{
    // A set not yet initialised gives null rather than a snapshot.
    return VSingleton<T>::IsInitialized() ? VSingleton<T>::Snapshot() : nullptr;
}

}  // namespace

std::vector<VRecoveredSegment> RecoverLeftRides(const VBaseListEntry* currentBase, const std::wstring& spoolerFolder)
{
    VRideFileContext context;
    context.options = PublishedOrNull<VDetectOptions>();
    context.calcOptions = PublishedOrNull<VCalcOptions>();
    // Falls back to the spooler folder when there is no current base or the base names no rides
    // folder.
    const std::wstring rides =
        currentBase && !currentBase->ridesFolder.empty() ? currentBase->ridesFolder : spoolerFolder;
    return RecoverOrphanedSegments(rides, spoolerFolder, context);
}
