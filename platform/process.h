#pragma once

// Errors: by result (and errno where the system sets one); nothing here
// throws.

#include <functional>
#include <string>
#include <vector>

namespace platform {

// The identifier of the running process.
long ProcessId();

// The operating system's identifier of the calling thread.
long ThreadId();

// The full path of the running executable; empty when it cannot be read.
std::string ExecutablePath();

// Starts a program and does not wait for it, through the starter a
// ProcessStarterScope installed, if any, else by SpawnProcess.
long StartProcess(const std::vector<std::string>& args);

// Starts a program and does not wait for it: args[0] is the program (looked
// up in PATH when it holds no "/"), the rest its arguments, each handed over
// as it is (no shell runs, so blanks, quotes, ";" or "$(...)" are just
// text). The child gets this process's environment and working folder; a
// thread of its own reaps it when it ends, so it never lingers as a zombie.
// The child's process identifier, or 0 with errno set when it cannot be
// started (no such program, not executable, no arguments).
long SpawnProcess(const std::vector<std::string>& args);

// What StartProcess does: the process identifier, or 0 for a failure.
using ProcessStarter = std::function<long(const std::vector<std::string>& args)>;

// Replaces the real start of processes for its lifetime (tests record the
// arguments and answer themselves) and restores the one before it on
// destruction. Scopes end in the reverse order of their start.
class ProcessStarterScope {
public:
    explicit ProcessStarterScope(ProcessStarter starter);
    ~ProcessStarterScope();
    ProcessStarterScope(const ProcessStarterScope&) = delete;
    ProcessStarterScope& operator=(const ProcessStarterScope&) = delete;

private:
    ProcessStarter starter_;
    const ProcessStarter* previous_;
};

}  // namespace platform
