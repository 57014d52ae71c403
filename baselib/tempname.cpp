/*
 * Builds a temporary name from the path, this process's id and a per-process counter.
 */
#include "baselib/tempname.h"

#include <atomic>

#include "platform/process.h"

std::string TempNameBeside(const std::string& native)
{
    static std::atomic<unsigned> counter{0};
    return native + ".tmp" + std::to_string(platform::ProcessId()) + "." + std::to_string(counter++);
}
