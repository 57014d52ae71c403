#pragma once

// Segment folders for the tests, the benchmark and the fuzz seeds: stream
// files written record by record as the recorder leaves them, and frames for
// the recorder with every fault flag clear.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "calclib/dataset/testing/recorderframe.h"

class VAprinfo;

namespace testing_support {

// Writes the records into "<name>.tmp" of the folder (replacing it).
void WriteStreamBytes(const std::wstring& folder, const std::wstring& name, const std::string& bytes);
template <class T>
void WriteStream(const std::wstring& folder, const std::wstring& name, const std::vector<T>& records)
{
    std::string bytes(records.size() * sizeof(T), '\0');
    if (!records.empty())
        std::memcpy(bytes.data(), records.data(), bytes.size());
    WriteStreamBytes(folder, name, bytes);
}

// A recording that a process left when it died: a program of its own, the
// dead recorder, records the frames into a segment of the way and ends
// without closing it. A fresh program and not a fork of this one: a fork of a
// test program with threads of its own may inherit a lock another thread
// held (the sanitizer's allocator among them) and wait on it for ever. It
// sees this process's profile folder as its own. Returns the dead process's
// identifier, or -1 when it could not be made, the reason on the standard
// error stream; a program that has not ended within kDeadRecordingBound is
// killed. The segment folder stays in the program's temporary folder (every
// hundredth frame flushed) for the recovery to find.
long RecordInDeadProcess(const VAprinfo& way, int frames);

// Generous: the recorder takes well under a second, but under the
// sanitizers on a loaded machine much longer.
inline constexpr std::chrono::seconds kDeadRecordingBound{120};

// How a helper program's run ended.
struct VHelperRun {
    long pid = -1;           // the process, once started
    bool succeeded = false;  // it ended with exit code 0 within the bound
    std::string failure;     // otherwise why not, for a test's report
};

// Runs the program (args[0], a path) with the arguments and this process's
// environment, HOME and USERPROFILE naming the profile folder of this
// process's working folders, and waits for its end at most `bound`; one that
// is still running then is killed and reaped.
VHelperRun RunHelperProgram(const std::vector<std::string>& args, std::chrono::milliseconds bound);

// Starts the program as RunHelperProgram does and leaves it running: its
// standard input read from `in` and its standard output written to `out`
// unless they are -1 (descriptors this process should open close-on-exec,
// so that the program holds no other end of their pipes). Returns the
// process, for WaitForChild or KillChild, or -1 with the reason in failure.
long StartHelperProgram(const std::vector<std::string>& args, std::string& failure, int in = -1, int out = -1);

// Removes every folder "mv.*" of the program's temporary folder.
void RemoveSegmentFolders();

// The number of whole records of the size in the file; -1 when it is missing.
int64_t CountRecords(const std::wstring& path, uint32_t recordSize);

}  // namespace testing_support
