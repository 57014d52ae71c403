#pragma once

// Errors: by result (and errno where the system sets one); nothing here
// throws.

#include <string>

namespace platform {

// The identifier of the running process.
long ProcessId();

// The operating system's identifier of the calling thread.
long ThreadId();

// The full path of the running executable; empty when it cannot be read.
std::string ExecutablePath();

}  // namespace platform
