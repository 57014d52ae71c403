/*
 * Starts, waits for and kills child processes of tests, and waits on descriptors, always within a
 * time bound. SpawnChild builds the child's environment from the given entries plus the inherited
 * ones that are neither replaced nor dropped, then calls posix_spawn. WaitForChild polls waitpid
 * without blocking until the child ends or the deadline passes, then kills and reaps it, and turns
 * its status into a failure text. KillChild sends SIGKILL first and then waits the same way.
 */
#include "baselib/testing/childwait.h"

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

// POSIX asks a program that reads environ to declare it itself.
extern char** environ;

namespace testing_support {

namespace {

std::string EndText(int status)
{
    if (WIFEXITED(status))
        return "ended with exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    return "ended with status " + std::to_string(status);
}

}  // namespace

long SpawnChild(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                const std::vector<std::string>& dropped, const posix_spawn_file_actions_t* actions,
                std::string& failure)
{
    if (args.empty()) {
        failure = "no program to run";
        return -1;
    }
    std::vector<std::string> env = environment;
    const auto named = [](const std::string& entry, const std::vector<std::string>& list) {
        return std::any_of(list.begin(), list.end(), [&entry](const std::string& e) {
            // The name is matched with its '=', so "PATH=" matches "PATH=..." but not
            // "PATHEXT=...".
            const std::string name = e.substr(0, e.find('=') + 1);
            return entry.rfind(name, 0) == 0;
        });
    };
    // The given entries come first, followed by the inherited entries that are neither replaced
    // nor dropped.
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!named(entry, environment) && !named(entry, dropped))
            env.push_back(entry);
    }
    // Copies are taken because posix_spawn wants non-const char pointers; argp and envp point into
    // argv and env, which must outlive the call.
    std::vector<std::string> argv = args;
    std::vector<char*> argp, envp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno; argp[0] is used as a path,
    // with no PATH search.
    const int rc = posix_spawn(&pid, argp[0], actions, nullptr, argp.data(), envp.data());
    if (rc != 0) {
        failure = args[0] + " could not be started: " + std::strerror(rc);
        return -1;
    }
    return static_cast<long>(pid);
}

VChildEnd WaitForChild(long pid, std::chrono::milliseconds bound, const std::string& name)
{
    VChildEnd end;
    const std::string who = name.empty() ? "process " + std::to_string(pid) : name;
    const auto child = static_cast<pid_t>(pid);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // With WNOHANG, 0 means the child still runs; an EINTR simply leads to another try.
        const pid_t ended = waitpid(child, &end.status, WNOHANG);
        if (ended == child)
            break;
        if (ended < 0 && errno != EINTR) {
            end.failure = who + " could not be waited for: " + std::strerror(errno);
            return end;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            // A blocking wait reaps the killed child, retried on EINTR; `ended` stays false.
            while (waitpid(child, &end.status, 0) < 0 && errno == EINTR) {
            }
            end.failure = who + " did not end within " + std::to_string(bound.count()) + " ms and was killed";
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    end.ended = true;
    // A child that ended still gets a failure text when it exited non-zero or died from a signal.
    if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != 0)
        end.failure = who + " " + EndText(end.status);
    return end;
}

VChildEnd KillChild(long pid, std::chrono::milliseconds bound)
{
    kill(static_cast<pid_t>(pid), SIGKILL);
    return WaitForChild(pid, bound);
}

bool WaitReadable(int fd, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // The time left is worked out again on each pass, so retries after EINTR do not stretch
        // the bound; a deadline already past polls with 0.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int n = poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

int ThreadsOfThisProcess()
{
    std::error_code ec;
    int n = 0;
    // Each entry of /proc/self/task is one thread; any error while listing gives 0.
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec))
        ++n;
    return ec ? 0 : n;
}

}  // namespace testing_support
