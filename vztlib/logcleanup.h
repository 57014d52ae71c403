#pragma once

// The start-up clean-up of the program's log folders.

#include <string>
#include <vector>

#include "baselib/filename.h"

// Deletes the logs "<prefix>*.log" of the folder last written more than 30
// days ago; returns the full paths of the deleted files.
std::vector<std::wstring> RemoveOldLogs(const VFileName& folder, const std::wstring& prefix);

// Moves the single log file of older program versions into the archive folder
// as "<name>.YYYYMMDD_hhmmss" (its last write time) and deletes the archives
// of it named for times more than about 30 days before it; returns the full
// paths of the deleted archives.
std::vector<std::wstring> ArchiveLegacyLog(const VFileName& archiveFolder, const VFileName& legacyLog);
