#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/testing/scopedenv.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/testing/recordedsegment.h"

namespace recordedsegment_test {

namespace {

using namespace testing_support;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the process has ended and been reaped by this one: nothing is left
// of it to wait for.
bool Reaped(long pid)
{
    int status = 0;
    return waitpid(static_cast<pid_t>(pid), &status, WNOHANG) < 0 && errno == ECHILD;
}

std::string Profile()
{
    return fs::path(WStringToUtf8(VFileName(VAppFolders::Instance().GetDataRoot(), L"x").GetFolder()))
        .parent_path()
        .parent_path()
        .string();
}

// A child that runs on in this process's image, as a fork's child does,
// meets whatever another thread held at the fork. While this is set, such a
// child ends at once with 99 instead, so a recording made that way fails
// where it would have hung.
std::atomic<bool> g_forkedChildrenFail{false};

void FailForkedChild()
{
    if (g_forkedChildrenFail.load())
        _exit(99);
}

class RecordedSegmentTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveSegmentFolders(); }
    void TearDown() override
    {
        g_forkedChildrenFail = false;
        RemoveSegmentFolders();
    }
};

// What a recording that was killed leaves: the way, the descriptor, the
// frames up to the last flush of every hundredth, and no end marker; in the
// temporary folder of this process's profile even when HOME now names
// another.
TEST_F(RecordedSegmentTest, TheDeadProcessLeavesAnOpenSegmentOfTheFlushedFrames)
{
    static const int registered = pthread_atfork(nullptr, nullptr, FailForkedChild);
    ASSERT_EQ(registered, 0);
    g_forkedChildrenFail = true;
    TempDir elsewhere;
    const ScopedEnv home("HOME", elsewhere.path().c_str());
    VAprinfo way = MakeWay(101, 3);
    way.dirCode = L"15201";
    way.wayName = L"1";
    way.dirType = 2;

    const long pid = RecordInDeadProcess(way, 250);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Reaped(pid));
    const std::wstring folder = VFileName(VAppFolders::Instance().GetTempFolder(), GetSegmentFolderName(pid, 0)).GetPath();
    ASSERT_TRUE(fs::is_directory(WStringToUtf8(folder)));
    VAprinfo stored(1);
    ASSERT_TRUE(stored.LoadFromFile(GetSegmentFileName(folder, L"aprInfo")));
    EXPECT_EQ(stored.dirCode, L"15201");
    EXPECT_EQ(stored.wayName, L"1");
    EXPECT_EQ(stored.kmList.Size(), 3u);
    const VRideDescriptor descriptor = ReadRideDescriptor(folder);
    EXPECT_EQ(descriptor.rideTime, 1700000000);
    EXPECT_EQ(descriptor.directionType, 2);
    EXPECT_EQ(ReadRideIdFile(folder).guid, L"g");
    for (const VRecordStream s : {VRecordStream::AbsCoord, VRecordStream::Width}) {
        const VRecordStreamInfo& info = kRecordStreams[static_cast<size_t>(s)];
        EXPECT_EQ(CountRecords(GetSegmentFileName(folder, info.name).GetPath(), info.recordSize), 200) << info.name;
    }
    EXPECT_FALSE(fs::exists(WStringToUtf8(GetSegmentFileName(folder, L"flag_finalized").GetPath())));
    EXPECT_TRUE(fs::is_empty(fs::path(elsewhere.path())));
}

// Every way a helper program ends, as the report names it; one still
// running at the bound is killed and reaped, and the wait for it ends there.
TEST_F(RecordedSegmentTest, AHelperProgramIsReportedByHowItEnded)
{
    const std::string profile = Profile();
    const struct {
        std::vector<std::string> args;
        std::chrono::milliseconds bound;
        bool started;
        bool succeeded;
        std::string failure;
    } cases[] = {
        {{"/bin/sh", "-c", "test \"$HOME\" = '" + profile + "' && test \"$USERPROFILE\" = '" + profile + "'"},
         kDeadRecordingBound, true, true, ""},
        {{"/bin/sh", "-c", "exit 3"}, kDeadRecordingBound, true, false, "ended with exit code 3"},
        {{"/bin/sh", "-c", "kill -ABRT $$"}, kDeadRecordingBound, true, false, "ended by signal 6"},
        {{"/bin/sleep", "600"}, 50ms, true, false, "did not end within 50 ms and was killed"},
        {{"/nonexistent/recorder"}, kDeadRecordingBound, false, false,
         "/nonexistent/recorder could not be started: No such file or directory"},
        {{}, kDeadRecordingBound, false, false, "no program to run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.back());
        const VHelperRun run = RunHelperProgram(c.args, c.bound);
        EXPECT_EQ(run.succeeded, c.succeeded);
        EXPECT_NE(run.failure.find(c.failure), std::string::npos) << run.failure;
        EXPECT_EQ(run.failure.empty(), c.succeeded) << run.failure;
        if (!c.started) {
            EXPECT_EQ(run.pid, -1);
            continue;
        }
        ASSERT_GT(run.pid, 0);
        EXPECT_TRUE(Reaped(run.pid));
        if (!c.succeeded) {
            EXPECT_NE(run.failure.find("(process " + std::to_string(run.pid) + ")"), std::string::npos)
                << run.failure;
        }
    }
}

}  // namespace

}  // namespace recordedsegment_test
