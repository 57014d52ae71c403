#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "platform/process.h"

namespace process_test {

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Polls for up to five seconds.
template <class Condition>
bool Eventually(Condition done)
{
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// A name full of what a shell would act on reaches the program as one
// argument, unchanged, and nothing in it runs.
TEST(StartProcess, ArgumentsReachTheProgramWhole)
{
    testing_support::TempDir dir;
    const std::string source = dir.file("a b'c;$(touch ran)\";touch ran.html");
    std::ofstream(source) << "report";
    const std::string target = dir.file("copy");

    const long pid = platform::StartProcess({"cp", source, target});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Eventually([&] { return Exists(target); }));
    // Once the child has ended it is reaped: no zombie is left behind.
    EXPECT_TRUE(Eventually([&] { return !Exists("/proc/" + std::to_string(pid)); }));
    EXPECT_FALSE(Exists(dir.file("ran")));
    EXPECT_FALSE(Exists("ran"));
    std::string copied;
    std::ifstream(target) >> copied;
    EXPECT_EQ(copied, "report");
}

// A program that cannot start is the caller's failure, with the reason.
TEST(StartProcess, FailureToStartIsSeen)
{
    testing_support::TempDir dir;
    const std::string notExecutable = dir.file("script.sh");
    std::ofstream(notExecutable) << "#!/bin/sh\n";
    struct Case {
        std::vector<std::string> args;
        int error;
    };
    const Case cases[] = {
        {{"no-such-program-of-the-test"}, ENOENT},
        {{dir.file("missing")}, ENOENT},
        {{notExecutable}, EACCES},
        {{}, EINVAL},
        {{""}, EINVAL},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(platform::StartProcess(c.args), 0) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(errno, c.error) << (c.args.empty() ? "" : c.args[0]);
    }
}

// Scopes replace the start and restore what was there.
TEST(StartProcess, ScopeReplacesTheStart)
{
    std::vector<std::vector<std::string>> outer;
    std::vector<std::vector<std::string>> inner;
    {
        const platform::ProcessStarterScope outerScope([&outer](const std::vector<std::string>& args) {
            outer.push_back(args);
            return 0L;
        });
        {
            const platform::ProcessStarterScope innerScope([&inner](const std::vector<std::string>& args) {
                inner.push_back(args);
                return 42L;
            });
            EXPECT_EQ(platform::StartProcess({"viewer", "x"}), 42);
        }
        EXPECT_EQ(platform::StartProcess({"other"}), 0);
    }
    EXPECT_EQ(inner, (std::vector<std::vector<std::string>>{{"viewer", "x"}}));
    EXPECT_EQ(outer, (std::vector<std::vector<std::string>>{{"other"}}));
    errno = 0;
    EXPECT_EQ(platform::StartProcess({"no-such-program-of-the-test"}), 0);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace

}  // namespace process_test
