#pragma once

// Waiting for a child process of a test with a bound. A child that never
// ends (one forked from a program with other threads may wait for ever on a
// lock one of them held at the fork, the sanitizer's allocator among them)
// would otherwise hang the whole test program; bounded, it fails its test
// with a clear message, killed and reaped.

#include <spawn.h>

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

// Generous: children of the tests take seconds at most, but under the
// sanitizers on a loaded machine much longer.
inline constexpr std::chrono::seconds kChildBound{120};

// How a child's wait ended.
struct VChildEnd {
    bool ended = false;  // it ended within the bound (reaped; status holds how)
    int status = 0;      // as waitpid reports it
    std::string failure; // unless it ended with exit code 0: why, for a test's report
};

// Starts `args` (the program's path first) as a child: with this process's
// environment, the entries of `environment` ("NAME=value") in place of
// those of their names and the names in `dropped` ("NAME=") left out, and
// the file actions given (null: none). posix_spawn runs nothing of this
// process in the child before the program starts, and reports a program
// that cannot start. The child's pid, or -1 with `failure` saying why.
long SpawnChild(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                const std::vector<std::string>& dropped, const posix_spawn_file_actions_t* actions,
                std::string& failure);

// Waits for the child `pid` to end, at most `bound`; one still running then
// is killed (SIGKILL) and reaped. `name` names it in the failure ("process
// <pid>" when empty).
VChildEnd WaitForChild(long pid, std::chrono::milliseconds bound, const std::string& name = std::string());

// Kills the child (SIGKILL) and reaps it, waiting at most `bound` (a killed
// process normally ends at once).
VChildEnd KillChild(long pid, std::chrono::milliseconds bound = kChildBound);

// Waits until `fd` has something to read or its writing end is closed, at
// most `bound`: a read that follows does not block.
bool WaitReadable(int fd, std::chrono::milliseconds bound = kChildBound);

// The threads this process runs now, this one included (0 when unknown). A
// test that forks checks it is 1, so that the child cannot inherit a lock
// another thread held.
int ThreadsOfThisProcess();

}  // namespace testing_support
