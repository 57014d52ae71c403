#pragma once

// Saving a recorded ride: the stream files of a finished recording segment
// (riderecorder.h) are read back into a new ride data set, which gets its
// history, its options, its description and header add-on, and is saved as
// the ride's data file; the answer text for the registration system says
// where the file is and which way and section it covers.
//
// The same assembly serves the recovery at start-up of a segment left by a
// process that died while recording (riderecovery.h): given the folder, and
// with every per-frame stream cut to the frames all of them hold.
//
// The data file is written under a temporary name beside its planned one and
// renamed into place only once it reads back whole, under the planned name
// or the first free one after it (a file already there is never replaced).
// The segment folder keeps a mark of how far the save got (segmentfiles.h),
// so that a process killed during the save leaves nothing under the ride's
// name and the next start finishes or redoes the save, once.
//
// Errors: every stream that is missing or damaged is logged and left out;
// only a missing coordinate stream, a data file that can be created neither
// where planned nor in the fallback folder, a failed save and a file that
// does not read back give false. Nothing a segment folder holds makes it
// throw.
//
// Threads: the window thread, after the ride thread has ended.

#include <cstdint>
#include <memory>
#include <string>

#include "baselib/filename.h"

class VCalcOptions;
class VDetectOptions;
class VOperatorNotifier;

// What saving a segment needs besides its folder.
struct VRideFileContext {
    // The decoding modes the file is written with (VPS, CHIEF, the SAVE_*
    // switches, the option text stored in the file). Null: the defaults.
    std::shared_ptr<const VDetectOptions> options;
    // The calculation options the curve marking of the saved ride reads.
    // Null: the defaults.
    std::shared_ptr<const VCalcOptions> calcOptions;
    // Where the two message boxes of a failed creation go; null: the log.
    VOperatorNotifier* notifier = nullptr;
    // The WRITE_ZEROS setting: 1 or more keeps streams whose values are all
    // equal. Below 0: the process's setting.
    int writeZeros = -1;
    // The segment was left by a process that died while recording: the
    // per-frame streams are cut to the frames every one of them holds, and
    // the file's history says it was recovered.
    bool recovered = false;
};

// What saving a segment gave.
struct VRideFileResult {
    // The file was written, read back and put in place.
    bool written = false;
    // The segment holds no frame: there is no file to write, and nothing is
    // lost without one.
    bool empty = false;
    VFileName dataFile;      // where the file is (the fallback folder when moved there)
    uint32_t frameCount = 0;  // N
    std::wstring answer;      // the answer text; empty when nothing was written
};

// The segment of this process with the index, and a segment folder.
// outputFolder: the rides folder of the route section; fallbackFolder: where
// the file goes when it cannot be created there.
VRideFileResult WriteFile(uint64_t segmentIndex, const std::wstring& outputFolder, const std::wstring& fallbackFolder,
                          const VRideFileContext& context);
VRideFileResult WriteSegmentFolderFile(const std::wstring& segmentFolder, const std::wstring& outputFolder,
                                       const std::wstring& fallbackFolder, const VRideFileContext& context);

// The save of a closed part as the window and the replay make it: the data
// file of the finalized segment folder written, then the folder removed
// once the file is in place (or when the segment holds no frame). A folder
// whose save failed stays for the recovery at the next start.
VRideFileResult SaveSegmentFolder(const std::wstring& segmentFolder, const std::wstring& outputFolder,
                                  const std::wstring& fallbackFolder, const VRideFileContext& context);

// The temporary name of the data file while it is written: beside the
// planned one, so that putting it in place is a rename within one folder,
// and named after the segment, so that a save begun again after a crash
// writes over what the killed one left ("<planned>.<segment folder's
// name>.tmp").
std::wstring TemporaryDataFileName(const VFileName& planned, const std::wstring& segmentFolder);

// Renames the file written under its temporary name to the name, or, when
// something has that name, to the first free one of "<name>-2.vzt",
// "<name>-3.vzt", ... (a warning names it); the name then says where it
// went. A temporary name that is a second link of a file under one of those
// names already (a placing by links cut short) is only removed. False,
// logged, when the rename fails otherwise or no name is free.
bool PlaceDataFile(const std::wstring& temporary, VFileName& name);

// The answer text: {"system": "1", "vzt": "...", ...}, eleven pairs, every
// value JSON-escaped.
struct VRideAnswer {
    std::wstring path;
    std::wstring road;
    std::wstring directionCode;
    std::wstring trackCode;
    int32_t beginKm = 0;
    float beginM = 0;
    int32_t endKm = 0;
    float endM = 0;
    std::wstring guid;
    std::wstring fragment;
};
std::wstring MakeRideAnswerText(const VRideAnswer& answer);
