#pragma once

// The folders in which a ride is recorded while it runs, one per recording
// segment, under the program's temporary folder: "mv.<process>.<index>".
// Each holds the stream files "<name>.tmp" of the recorder, the descriptor
// "descr.tmp" and the identity "ids.tmp" (single-tree files), the a-priori
// file "aprInfo.tmp", the marker "flag_finalized.tmp" of a closed segment,
// while its data file is saved the save's mark "saving.tmp", and the
// subfolders "graph" and "ppr". Paths are joined with "/".
//
// Every operation comes in two forms: by the segment index of this process,
// and by the folder path, which the recovery of a folder left by an earlier
// process uses.
//
// Errors: reading a missing or damaged descriptor or identity gives the
// defaults; failures of deletion are logged and never thrown; writing a
// descriptor or an identity that cannot be written is logged.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/filename.h"
#include "baselib/vtime.h"
#include "calclib/aprinfo/hostinfo.h"

// The highest index ListSegments looks for is one below this.
inline constexpr uint64_t kSegmentIndexLimit = 1000;

// "mv.<process id>.<index>" under the temporary folder.
std::wstring GetSegmentFolderName(long processId, uint64_t index);
std::wstring GetSegmentFolder(uint64_t index);
// The segment file "<name>.tmp" of the folder or of the index.
VFileName GetSegmentFileName(const std::wstring& folder, const std::wstring& name);
VFileName GetStreamFileName(uint64_t index, const std::wstring& name);

// The indices 0 to 999 whose folder exists (and, when asked, holds the
// "flag_finalized" marker), ascending.
std::vector<uint64_t> ListSegments(bool finalizedOnly);

// Removes every file of the folder and its subfolders (hidden ones too),
// the subfolders ("graph", "ppr" among them) and the folder. Each failure is
// logged as an error ("Ошибка чтения списка файлов в папке ", "Ошибка
// удаления файла ", "Ошибка удаления папки " and the path), the file
// system's own texts once more as one error record, and the next item is
// tried. The lock this process holds on the folder is dropped first.
void DeleteSegmentFiles(uint64_t index);
void DeleteSegmentFolder(const std::wstring& folder);

// The descriptor of a segment.
struct VRideDescriptor {
    time64_t fileTime = 0;  // when the segment was made; below 1 when unknown
    time64_t rideTime = 0;  // when the ride started; below 1 when unknown
    std::wstring source;    // the ride's data source
    std::wstring dfxPath;   // the ride description's file
    std::wstring chief;
    std::wstring road;
    int32_t directionType = 0;
    int32_t typeOfTrail = 0;
    int64_t rideIndex = 0;  // the segment's index
};

// Writes the descriptor as "descr.tmp" (times as local standard times).
// False, logged, when it cannot be written.
bool WriteRideDescriptor(const std::wstring& folder, const VRideDescriptor& descriptor);
bool WriteRideDescriptor(uint64_t index, const VRideDescriptor& descriptor);
// A missing file or key gives the default of the field.
VRideDescriptor ReadRideDescriptor(const std::wstring& folder);
VRideDescriptor ReadRideDescriptor(uint64_t index);

// Writes "ids.tmp" (machine, guid, fragment) and logs at level debug
// "Сохранён ID: machine : guid : fragment; ride_index = N".
bool WriteRideIdFile(const std::wstring& folder, const VHostInfo& ids, uint64_t index);
bool WriteRideIdFile(const VHostInfo& ids, uint64_t index);
// Missing parts are empty (the host identifier too).
VHostInfo ReadRideIdFile(const std::wstring& folder);
VHostInfo ReadRideIdFile(uint64_t index);
// "machine : guid : fragment".
std::wstring RideIdText(const VHostInfo& ids);

// The local time of a count of seconds without daylight saving, so that
// VTime::ToTimeT gives the count back in any time zone; the all-zero time
// for a count that cannot be converted.
VTime LocalStandardTime(time64_t seconds);
// The count of a local standard time; 0 for the all-zero time.
time64_t LocalStandardSeconds(const VTime& time);

// The lock on segment folders this process writes in: taken when a segment
// is made and held until its folder is deleted or the process ends, so that
// no other start takes the folder for one left by a dead process. False when
// another holder has it.
bool HoldSegmentFolderLock(const std::wstring& folder);
void ReleaseSegmentFolderLock(const std::wstring& folder);
// Whether this process holds the lock on the folder: a recording of its own
// made it, and it was neither deleted nor moved aside since.
bool HoldsSegmentFolderLock(const std::wstring& folder);

// How far the save of a segment's data file got, kept in the segment folder
// so that a start after a crash finishes or redoes that save instead of
// assembling the ride a second time. The file is written under a temporary
// name beside its planned one and put in place only once it reads back.
struct VSegmentSaveMark {
    std::wstring temporary;  // the file being written; empty: no save begun
    std::wstring planned;    // the name it goes under (or the first free one after it)
    bool written = false;    // the temporary file reads back whole: only its rename is left
};
// Written whole and on the disk before it counts. False, logged, when it
// cannot be written.
bool WriteSegmentSaveMark(const std::wstring& folder, const VSegmentSaveMark& mark);
// No mark, or one that cannot be read: no save begun.
VSegmentSaveMark ReadSegmentSaveMark(const std::wstring& folder);
// A save that failed leaves the folder as it was before.
void RemoveSegmentSaveMark(const std::wstring& folder);
