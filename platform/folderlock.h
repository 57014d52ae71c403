#pragma once

// An advisory lock on a folder, held by whoever writes in it. A recording
// holds the lock on its segment folder for as long as the folder is its own,
// so that a later start can tell a folder whose writer has died (the lock is
// free: the system drops it with the dead process) from one that a running
// process still uses, whatever process identifiers the system has reused
// meanwhile.
//
// Errors: by result and an errno value; nothing here throws.

#include <string>

namespace platform {

// Takes the exclusive lock on the folder without waiting. Returns a handle
// (>= 0) that holds the lock until UnlockFolder, or -1 with the error:
// EWOULDBLOCK when another holder (another process, or another handle of
// this one) has it. The handle is not inherited by programs started later.
int LockFolder(const std::string& path, int& error);
// Drops the lock and the handle; -1 is ignored.
void UnlockFolder(int handle);
// Whether the handle's lock is on the folder now found at the path: false
// once that folder was removed or replaced by another of the same name.
bool IsLockOnFolder(int handle, const std::string& path);

}  // namespace platform
