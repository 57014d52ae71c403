#pragma once

// Errors: by result (and errno where the system sets one); nothing here
// throws.

#include <cstdint>
#include <string>

namespace platform {

struct FileStat {
    bool regular = false;
    std::int64_t size = -1;
    std::int64_t lastWrite = -1;  // seconds since 1970 UTC
    std::int64_t creation = 0;    // 0 when the file system keeps no birth time
};

// The status of a path (links followed). False when it is missing or its
// status cannot be read.
bool StatFile(const std::string& path, FileStat& out);

}  // namespace platform
