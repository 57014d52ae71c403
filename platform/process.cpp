/*
 * Answers process identity queries and starts child programs. StartProcess reads one atomic
 * pointer that the innermost live ProcessStarterScope set to its own stored starter, and falls
 * back to SpawnProcess, which runs posix_spawnp and leaves the child to a detached thread that
 * waits for it. Each scope's destructor puts back the pointer it replaced.
 */
#include "platform/process.h"

#include <errno.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {

long ProcessId() { return static_cast<long>(getpid()); }

long ThreadId() { return static_cast<long>(gettid()); }

std::string ExecutablePath()
{
    std::vector<char> buf(4096);
    // readlink adds no terminator and cuts long results off, so a result filling the buffer is
    // retried with twice the space.
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return std::string();
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

namespace {

std::atomic<const ProcessStarter*> g_starter{nullptr};

}  // namespace

long SpawnProcess(const std::vector<std::string>& args)
{
    if (args.empty() || args[0].empty()) {
        errno = EINVAL;
        return 0;
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // glibc's posix_spawnp reports a program that cannot be executed as its
    // result, so a failed start is never mistaken for a started child.
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        errno = rc;
        return 0;
    }
    // Only an interrupted waitpid is retried; any other failure ends the thread.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return static_cast<long>(pid);
}

long StartProcess(const std::vector<std::string>& args)
{
    if (const ProcessStarter* starter = g_starter.load(std::memory_order_acquire))
        return (*starter)(args);
    return SpawnProcess(args);
}

// starter_ is declared first, so it holds the starter before its address is exchanged into
// g_starter.
ProcessStarterScope::ProcessStarterScope(ProcessStarter starter)
    : starter_(std::move(starter)), previous_(g_starter.exchange(&starter_, std::memory_order_acq_rel))
{
}

ProcessStarterScope::~ProcessStarterScope() { g_starter.store(previous_, std::memory_order_release); }

}  // namespace platform
