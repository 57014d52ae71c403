// The bounded waits for the child processes of the tests: a child that does
// not end in time is killed and reaped, and the wait says so, instead of
// hanging the test program.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <string>
#include <thread>

#include "baselib/testing/childwait.h"

namespace childwait_test {

using namespace std::chrono_literals;
using namespace testing_support;

// A child that only exits or waits: nothing but async-signal-safe calls
// after the fork.
pid_t Child(int exitCode, bool hang)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (hang)
            for (;;)
                pause();
        _exit(exitCode);
    }
    return pid;
}

bool Reaped(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

TEST(ChildWait, EveryEndIsReportedAndTheChildReaped)
{
    const struct {
        int exitCode;
        bool hang;
        bool kill;
        bool ended;
        std::string failure;
    } cases[] = {
        {0, false, false, true, ""},
        {3, false, false, true, "the child ended with exit code 3"},
        {0, true, false, false, "the child did not end within 50 ms and was killed"},
        {0, true, true, true, "process "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        const pid_t pid = Child(c.exitCode, c.hang);
        ASSERT_GT(pid, 0);
        const VChildEnd end = c.kill ? KillChild(pid) : WaitForChild(pid, c.hang ? 50ms : kChildBound, "the child");
        EXPECT_EQ(end.ended, c.ended);
        EXPECT_EQ(end.failure.rfind(c.failure, 0), 0u) << end.failure;
        EXPECT_EQ(end.failure.empty(), c.failure.empty()) << end.failure;
        if (c.kill) {
            EXPECT_NE(end.failure.find("ended by signal " + std::to_string(SIGKILL)), std::string::npos) << end.failure;
        }
        EXPECT_TRUE(Reaped(pid));
    }
}

TEST(ChildWait, APipeIsReadableOnceWrittenOrClosed)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_FALSE(WaitReadable(fds[0], 20ms));
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_TRUE(WaitReadable(fds[0], 20ms));
    char c = 0;
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    EXPECT_FALSE(WaitReadable(fds[0], 0ms));
    close(fds[1]);
    EXPECT_TRUE(WaitReadable(fds[0], 20ms));
    close(fds[0]);
}

// The child sees the entries given in place of its parent's, not those
// dropped, and the rest as they are; a program that cannot start is said.
TEST(ChildWait, ASpawnedChildHasTheEnvironmentAsked)
{
    ASSERT_EQ(setenv("MV_SPAWN_KEPT", "kept", 1), 0);
    ASSERT_EQ(setenv("MV_SPAWN_DROPPED", "x", 1), 0);
    ASSERT_EQ(setenv("MV_SPAWN_SET", "old", 1), 0);
    std::string failure;
    const long pid = testing_support::SpawnChild(
        {"/bin/sh", "-c",
         "test \"$MV_SPAWN_SET\" = new && test \"$MV_SPAWN_KEPT\" = kept && test -z \"${MV_SPAWN_DROPPED+set}\""},
        {"MV_SPAWN_SET=new"}, {"MV_SPAWN_DROPPED="}, nullptr, failure);
    ASSERT_GT(pid, 0) << failure;
    EXPECT_EQ(testing_support::WaitForChild(pid, testing_support::kChildBound).failure, "");
    unsetenv("MV_SPAWN_KEPT");
    unsetenv("MV_SPAWN_DROPPED");
    unsetenv("MV_SPAWN_SET");

    EXPECT_EQ(testing_support::SpawnChild({"/nonexistent/program"}, {}, {}, nullptr, failure), -1);
    EXPECT_EQ(failure.rfind("/nonexistent/program could not be started: ", 0), 0u) << failure;
}

TEST(ChildWait, ThreadsAreCounted)
{
    const int before = ThreadsOfThisProcess();
    ASSERT_GE(before, 1);
    std::atomic<bool> counted{false};
    std::thread t([&counted] {
        while (!counted)
            std::this_thread::sleep_for(1ms);
    });
    const int during = ThreadsOfThisProcess();
    counted = true;
    t.join();
    EXPECT_EQ(during, before + 1);
}

}  // namespace childwait_test
