#pragma once

// The recovery at start-up of rides whose recording a crash or a power cut
// interrupted: the segment folders left in the temporary folder by a
// process that no longer runs are assembled into data files, as the ride's
// saving would have done, and removed once their file is written and reads
// back. A folder whose writer still runs (its lock is held, whatever its
// process identifier says) and a folder a recording of this process holds
// are left alone. A folder whose save had begun is finished from where it
// got: a file already put in place is not written again, one written whole
// is renamed into place, a half-written one (or one written whole that no
// longer opens) is removed and the ride assembled anew. A folder that cannot be assembled is moved once into the
// folder of unrecoverable recordings, its error in the log, and never tried
// again.
//
// Threads: the program's start, before any ride records.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/filename.h"
#include "calclib/dataset/rideassembly.h"

struct VRecoveredSegment {
    std::wstring folder;   // the segment folder
    bool written = false;  // its data file was written, read back and the folder removed
    VFileName dataFile;
    uint32_t frameCount = 0;
};

// Every recoverable segment folder of the temporary folder, in the order of
// their process and index, into the rides folder (the fallback folder when
// a file cannot be created there). Logs one info line per file written
// ("Восстановлен файл поездки: <path> [N кадров]") and one error line per
// folder that could not be assembled and was set aside ("Не удалось
// восстановить запись поездки из папки <folder>; папка перенесена в
// <folder of unrecoverable recordings>"). A folder already saved or holding
// no frame is removed and not listed.
std::vector<VRecoveredSegment> RecoverOrphanedSegments(const std::wstring& ridesFolder,
                                                        const std::wstring& fallbackFolder,
                                                        const VRideFileContext& context);

// Where the recordings that cannot be recovered are kept: "unrecoverable"
// in the temporary folder.
std::wstring GetUnrecoverableFolder();

// The process identifier and index of a segment folder's name
// ("mv.<process>.<index>", or the same with a further ".<suffix>" for a
// folder moved aside); false for any other name.
bool ParseSegmentFolderName(const std::wstring& name, long& processId, uint64_t& index, bool& movedAside);
