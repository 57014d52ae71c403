#include "platform/process.h"

#include <unistd.h>

#include <vector>

namespace platform {

long ProcessId() { return static_cast<long>(getpid()); }

long ThreadId() { return static_cast<long>(gettid()); }

std::string ExecutablePath()
{
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return std::string();
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

}  // namespace platform
