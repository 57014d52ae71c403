#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/testing/childwait.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/riderecovery.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "platform/process.h"
#include "vztlib/paramtypes.h"

namespace riderecovery_test {

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

fs::path P(const std::wstring& w) { return fs::path(WStringToUtf8(w)); }

VAprinfo Way()
{
    VAprinfo way = MakeWay(101, 3);
    way.dirCode = L"15201";
    way.wayName = L"1";
    way.dirName = L"Москва - Тверь";
    return way;
}

// A recording process: it records `frames` frames (without end when
// negative) into segment 0 of its own, tells the parent how many frames it
// had written at each hundred through the pipe, and waits to be killed. A
// fork of this program, which runs no other thread (were one to run, the
// child could inherit a lock it held and hang).
pid_t StartRecorder(int frames, int& readEnd)
{
    if (const int threads = ThreadsOfThisProcess(); threads != 1) {
        ADD_FAILURE() << "the recorder is not forked from a process of " << threads << " threads";
        return -1;
    }
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        close(fds[1]);
        readEnd = fds[0];
        return pid;
    }
    // The recorder ends with this program: one that crashes in the middle of
    // a test must not leave it waiting for ever.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(1);
    close(fds[0]);
    {
        VRecordingStart start;
        start.rideStart.Assign(1700000000);
        start.rideId.guid = L"g";
        VRideRecorder recorder;
        recorder.AddSegment(Way(), start);
        for (int i = 0; frames < 0 || i < frames; ++i) {
            VMvParameter f = MakeRecorderFrame(i, 100.0 + i * 0.25, 0);
            f.width.value = 1520.0f + static_cast<float>(i % 7);
            f.level.value = static_cast<float>(i % 5);
            f.speed = static_cast<float>(1 + i % 60);
            f.dpp = static_cast<uint32_t>(i);
            recorder.WriteFrame(f);
            if ((i + 1) % 100 == 0 || i + 1 == frames) {
                const int32_t done = i + 1;
                if (write(fds[1], &done, sizeof done) != sizeof done)
                    _exit(1);
            }
        }
        const int32_t end = -1;
        if (write(fds[1], &end, sizeof end) != sizeof end)
            _exit(1);
        pause();
    }
    _exit(0);
}

// Reads the progress reports until `until` frames are reported (or the end).
int32_t WaitFor(int fd, int32_t until)
{
    int32_t last = 0;
    for (;;) {
        if (!WaitReadable(fd)) {
            ADD_FAILURE() << "the recorder reported nothing more after " << last << " frames within "
                          << kChildBound.count() << " s";
            return last;
        }
        int32_t value = 0;
        if (read(fd, &value, sizeof value) != sizeof value || value < 0)
            return last;
        last = value;
        if (value >= until)
            return last;
    }
}

void Kill(pid_t pid)
{
    const VChildEnd end = KillChild(pid);
    EXPECT_TRUE(end.ended) << end.failure;
}

// A segment recorded by this process and let go, as the recording of a
// process that died: `frames` frames, finalized.
std::wstring RecordOrphan(int frames)
{
    VRecordingStart start;
    start.rideStart.Assign(1700000000);
    start.rideId.guid = L"g";
    VRideRecorder recorder;
    recorder.AddSegment(Way(), start);
    for (int i = 0; i < frames; ++i) {
        VMvParameter f = MakeRecorderFrame(i, 100.0 + i * 0.25, 0);
        f.width.value = 1520.0f + static_cast<float>(i % 7);
        f.speed = 60.0f;
        recorder.WriteFrame(f);
    }
    recorder.FinalizeAll();
    const std::wstring folder = recorder.GetLastSegmentFolder();
    ReleaseSegmentFolderLock(folder);
    return folder;
}

// The data files of the folder, by name.
std::vector<std::string> DataFiles(const std::wstring& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(P(folder)))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

uint64_t PointsOf(const std::wstring& path)
{
    VDataSet ds;
    return ds.Open(VFileName(path), VDataSet::OpenedForReading) ? ds.GetPointCount() : 0;
}

class Recovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        VAppFolders::Instance();
        RemoveSegmentFolders();
        out_ = dir_.wpath() + L"/rides";
        fallback_ = dir_.wpath() + L"/fallback";
        fs::create_directories(P(out_));
        fs::create_directories(P(fallback_));
        context_.writeZeros = 0;
    }
    void TearDown() override
    {
        RemoveSegmentFolders();
        fs::remove_all(P(GetUnrecoverableFolder()));
    }

    std::vector<fs::path> SegmentFolders() const
    {
        std::vector<fs::path> found;
        const fs::path temp = P(GetSegmentFolder(0)).parent_path();
        for (const auto& e : fs::directory_iterator(temp))
            if (e.path().filename().string().rfind("mv.", 0) == 0)
                found.push_back(e.path());
        return found;
    }

    TempDir dir_;
    std::wstring out_;
    std::wstring fallback_;
    VRideFileContext context_;
};

}  // namespace

TEST(RecoveryNames, SegmentFolderNames)
{
    long pid = 0;
    uint64_t index = 0;
    bool aside = false;
    EXPECT_TRUE(ParseSegmentFolderName(L"mv.4712.3", pid, index, aside));
    EXPECT_EQ(pid, 4712);
    EXPECT_EQ(index, 3u);
    EXPECT_FALSE(aside);
    EXPECT_TRUE(ParseSegmentFolderName(L"mv.4712.0.1700000000", pid, index, aside));
    EXPECT_TRUE(aside);
    for (const wchar_t* bad : {L"mv.4712", L"mv..3", L"mv.a.3", L"mx.1.2", L"mv.1.2.", L"mv.1.-2"})
        EXPECT_FALSE(ParseSegmentFolderName(bad, pid, index, aside)) << WStringToUtf8(bad);
}

// A recording process killed at moments spread over its ride: the next start
// writes a data file of at least the frames flushed before the kill, every
// per-frame parameter of the same length, and removes the folder.
TEST_F(Recovery, KilledRecordingIsRecovered)
{
    for (const int32_t killAfter : {100, 250, 730, 1000}) {
        SCOPED_TRACE(killAfter);
        RemoveSegmentFolders();
        int fd = -1;
        const pid_t pid = StartRecorder(-1, fd);
        ASSERT_GT(pid, 0);
        const int32_t flushed = WaitFor(fd, killAfter) / 100 * 100;
        Kill(pid);
        close(fd);
        LogCapture log;
        const auto recovered = RecoverOrphanedSegments(out_, fallback_, context_);
        ASSERT_EQ(recovered.size(), 1u);
        ASSERT_TRUE(recovered[0].written);
        EXPECT_GE(recovered[0].frameCount, static_cast<uint32_t>(flushed));
        EXPECT_TRUE(log.Contains(VLOG_INFO, L"Восстановлен файл поездки: " + recovered[0].dataFile.GetPath()));
        EXPECT_TRUE(SegmentFolders().empty());

        VDataSet ds;
        ASSERT_TRUE(ds.Open(recovered[0].dataFile, VDataSet::OpenedForReading));
        const uint64_t n = ds.GetPointCount();
        EXPECT_EQ(n, recovered[0].frameCount);
        for (const int32_t code : {WIDTH, LEVEL, SPEED}) {
            ASSERT_TRUE(ds.Load(code)) << code;
            EXPECT_EQ(ds.GetParameter(code).GetCount(), n) << code;
        }
        ASSERT_TRUE(ds.Load(DPP));
        EXPECT_EQ(ds.GetUlongParameter(DPP).GetCount(), n);
        EXPECT_EQ(ds.GetUlongParameter(DPP).GetItem(n - 1), n - 1);
        ASSERT_TRUE(ds.Load(HISTORY));
        bool said = false;
        for (uint64_t k = 0; k < ds.GetHistory().GetCount(); ++k)
            said = said || ds.GetHistory().GetItem(k).text.find(L"прерванной поездки") != std::wstring::npos;
        EXPECT_TRUE(said);
    }
}

// A recovered ride whose planned name an earlier file already has (a ride
// saved in the same second, a recovery that did not read back) goes under
// the next free name; the earlier file stays as it was.
TEST_F(Recovery, RecoveredRideNeverOverwritesAFile)
{
    int fd = -1;
    const pid_t pid = StartRecorder(200, fd);
    ASSERT_GT(pid, 0);
    WaitFor(fd, 200);
    Kill(pid);
    close(fd);
    const std::wstring folder = P(GetSegmentFolder(0)).parent_path().wstring() + L"/" + GetSegmentFolderName(pid, 0);
    const std::wstring planned =
        MakeDataFileName(out_, Way(), ReadRideDescriptor(folder).fileTime, VDetectOptions()).GetPath();
    WriteBytes(WStringToUtf8(planned), "earlier ride");

    const auto recovered = RecoverOrphanedSegments(out_, fallback_, context_);
    ASSERT_EQ(recovered.size(), 1u);
    ASSERT_TRUE(recovered[0].written);
    EXPECT_EQ(recovered[0].dataFile.GetPath(), planned.substr(0, planned.size() - 4) + L"-2.vzt");
    EXPECT_EQ(ReadBytes(WStringToUtf8(planned)), "earlier ride");
    VDataSet ds;
    ASSERT_TRUE(ds.Open(recovered[0].dataFile, VDataSet::OpenedForReading));
    EXPECT_EQ(ds.GetPointCount(), 200u);
}

// A save cut short at each of its stages: the next start finishes it or
// does it again, so that the ride ends up in one file, whole, under its
// name, and its recording is gone.
TEST_F(Recovery, SaveCutShortIsFinishedOnce)
{
    enum Stage { Placed, FolderHalfRemoved, FolderEmptied, WrittenWhole, Linked, HalfWritten, DamagedAfterReadBack };
    for (const Stage stage :
         {Placed, FolderHalfRemoved, FolderEmptied, WrittenWhole, Linked, HalfWritten, DamagedAfterReadBack}) {
        SCOPED_TRACE(stage);
        RemoveSegmentFolders();
        fs::remove_all(P(out_));
        fs::create_directories(P(out_));
        const std::wstring folder = RecordOrphan(300);
        // The save as far as the rename; the folder left.
        const VRideFileResult saved = WriteSegmentFolderFile(folder, out_, fallback_, context_);
        ASSERT_TRUE(saved.written);
        const VSegmentSaveMark mark = ReadSegmentSaveMark(folder);
        EXPECT_TRUE(mark.written);
        EXPECT_EQ(mark.planned, saved.dataFile.GetPath());
        EXPECT_FALSE(FileExists(VFileName(mark.temporary)));
        if (stage == FolderHalfRemoved) {
            // Killed while the folder was being removed, which takes the
            // save mark last: the recording is a piece, the mark whole.
            for (const auto& e : fs::directory_iterator(P(folder)))
                if (e.is_regular_file() && e.path().filename() != "saving.tmp" && e.path().filename() < "m")
                    fs::remove(e.path());
        } else if (stage == FolderEmptied) {
            // Killed after the last file, the mark, went: an empty folder
            // in it left.
            fs::create_directories(P(folder + L"/graph"));
            for (const auto& e : fs::directory_iterator(P(folder)))
                if (e.is_regular_file())
                    fs::remove(e.path());
        } else if (stage == WrittenWhole) {
            // Killed before the rename.
            fs::rename(P(saved.dataFile.GetPath()), P(mark.temporary));
        } else if (stage == Linked) {
            // Killed between the two steps of a placing by links: the file
            // under both names.
            fs::create_hard_link(P(saved.dataFile.GetPath()), P(mark.temporary));
        } else if (stage == HalfWritten) {
            // Killed while writing: the mark says so, the file is a piece.
            fs::remove(P(saved.dataFile.GetPath()));
            WriteSegmentSaveMark(folder, VSegmentSaveMark{mark.temporary, mark.planned, false});
            WriteBytes(WStringToUtf8(mark.temporary), std::string(5000, 'x'));
        } else if (stage == DamagedAfterReadBack) {
            // Read back whole before the kill, but what the disk holds under
            // the temporary name no longer opens: the recording is whole.
            fs::remove(P(saved.dataFile.GetPath()));
            WriteBytes(WStringToUtf8(mark.temporary), std::string(5000, 'x'));
        }
        LogCapture log;
        const auto recovered = RecoverOrphanedSegments(out_, fallback_, context_);
        EXPECT_EQ(recovered.size(), stage == Placed || stage == FolderHalfRemoved || stage == FolderEmptied ? 0u : 1u);
        EXPECT_EQ(log.Count(VLOG_WARN, L"уже существует"), 0u);
        for (const VRecoveredSegment& r : recovered) {
            EXPECT_TRUE(r.written);
            EXPECT_EQ(r.dataFile.GetPath(), saved.dataFile.GetPath());
        }
        EXPECT_EQ(DataFiles(out_), std::vector<std::string>{P(saved.dataFile.GetPath()).filename().string()});
        EXPECT_EQ(PointsOf(saved.dataFile.GetPath()), 300u);
        EXPECT_TRUE(SegmentFolders().empty());
        EXPECT_EQ(log.Count(VLOG_ERROR, L""), 0u);
        EXPECT_TRUE(RecoverOrphanedSegments(out_, fallback_, context_).empty());
        // Nothing set aside as unrecoverable.
        std::error_code ec;
        EXPECT_TRUE(!fs::exists(P(GetUnrecoverableFolder()), ec) || fs::is_empty(P(GetUnrecoverableFolder())));
    }
}

// A damaged mark naming a file that is not its save's: the file is left
// alone, whatever the mark says of it, and the recording is assembled.
TEST_F(Recovery, MarkNamingAnotherFileIsNotFollowed)
{
    const std::wstring other = dir_.wpath() + L"/other.vzt";
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written);
        RemoveSegmentFolders();
        fs::remove_all(P(out_));
        fs::create_directories(P(out_));
        WriteBytes(WStringToUtf8(other), "another program's file");
        const std::wstring folder = RecordOrphan(300);
        const std::wstring planned = out_ + L"/ride.vzt";
        ASSERT_TRUE(WriteSegmentSaveMark(folder, VSegmentSaveMark{other, planned, written}));
        LogCapture log;
        const auto recovered = RecoverOrphanedSegments(out_, fallback_, context_);
        EXPECT_EQ(ReadBytes(WStringToUtf8(other)), "another program's file");
        EXPECT_FALSE(fs::exists(P(planned)));
        ASSERT_EQ(recovered.size(), 1u);
        EXPECT_TRUE(recovered[0].written);
        EXPECT_EQ(PointsOf(recovered[0].dataFile.GetPath()), 300u);
        EXPECT_EQ(log.Count(VLOG_WARN, L"повреждена"), 1u);
        EXPECT_TRUE(SegmentFolders().empty());
    }
}

// A process killed at any moment of a save: no piece of the ride is ever
// under its name, and the next start leaves exactly one file of it, whole.
TEST_F(Recovery, KilledSaveLeavesNoPieceUnderTheRidesName)
{
    constexpr int kFrames = 10000;
    std::mt19937 rng(std::random_device{}());
    double saveSeconds = 0.0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        RemoveSegmentFolders();
        fs::remove_all(P(out_));
        fs::create_directories(P(out_));
        const std::wstring folder = RecordOrphan(kFrames);
        const auto begin = std::chrono::steady_clock::now();
        ASSERT_EQ(ThreadsOfThisProcess(), 1) << "the saver would be forked from a process with other threads";
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            const VRideFileResult r = SaveSegmentFolder(folder, out_, fallback_, context_);
            _exit(r.written ? 0 : 1);
        }
        if (round == 0) {
            // The first save runs whole: how long a save takes here.
            const VChildEnd end = WaitForChild(saver, kChildBound, "the saver");
            ASSERT_TRUE(end.ended && end.failure.empty()) << end.failure;
            saveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        } else {
            std::uniform_real_distribution<double> at(0.0, saveSeconds * 1.1);
            std::this_thread::sleep_for(std::chrono::duration<double>(at(rng)));
            Kill(saver);
        }
        // Under the ride's name only a whole file, if anything.
        for (const std::string& name : DataFiles(out_)) {
            if (name.size() > 4 && name.substr(name.size() - 4) == ".vzt") {
                EXPECT_EQ(PointsOf(out_ + L"/" + Utf8ToWString(name)), static_cast<uint64_t>(kFrames)) << name;
            }
        }
        RecoverOrphanedSegments(out_, fallback_, context_);
        const std::vector<std::string> files = DataFiles(out_);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].substr(files[0].size() - 4), ".vzt");
        EXPECT_EQ(files[0].find("-2"), std::string::npos);
        EXPECT_EQ(PointsOf(out_ + L"/" + Utf8ToWString(files[0])), static_cast<uint64_t>(kFrames));
        EXPECT_TRUE(SegmentFolders().empty());
    }
}

// The folders a recording of this process holds and those of a process
// still recording are left alone. One that cannot be assembled is moved once
// into the folder of unrecoverable recordings, its error naming it, and
// never tried again nor written under a further number.
TEST_F(Recovery, LiveAndOwnFoldersStayUnassembledOnesAreSetAside)
{
    int fd = -1;
    const pid_t live = StartRecorder(150, fd);
    ASSERT_GT(live, 0);
    WaitFor(fd, 150);  // recorded and waiting, its segment still open

    const std::wstring own = GetSegmentFolder(7);
    fs::create_directories(P(own));
    WriteStream(own, L"absCoord", std::vector<double>{1, 2, 3});
    ASSERT_TRUE(HoldSegmentFolderLock(own));

    // A dead process's folder without coordinates.
    const std::wstring broken = P(own).parent_path().wstring() + L"/" + GetSegmentFolderName(999999999, 0);
    fs::create_directories(P(broken));
    WriteStream(broken, L"speed", std::vector<float>{1, 2});

    LogCapture log;
    const auto recovered = RecoverOrphanedSegments(out_, fallback_, context_);
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_FALSE(recovered[0].written);
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Не удалось восстановить запись поездки из папки "), 1u);
    EXPECT_TRUE(log.Has(L"Не удалось восстановить запись поездки из папки " + broken + L"; папка перенесена в " +
                        GetUnrecoverableFolder()));
    EXPECT_FALSE(fs::exists(P(broken)));
    EXPECT_TRUE(fs::exists(P(GetUnrecoverableFolder()) / P(broken).filename() / "speed.tmp"));
    EXPECT_TRUE(fs::exists(P(own)));
    EXPECT_TRUE(fs::exists(P(own).parent_path() / WStringToUtf8(GetSegmentFolderName(live, 0))));
    EXPECT_TRUE(fs::is_empty(P(out_)));
    Kill(live);
    close(fd);

    // Dead now: its recording comes back as far as it was flushed; the
    // folder set aside is not tried again.
    log.Restart();
    const auto later = RecoverOrphanedSegments(out_, fallback_, context_);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_TRUE(later[0].written);
    EXPECT_EQ(later[0].frameCount, 100u);
    EXPECT_EQ(log.Count(VLOG_ERROR, L""), 0u);
    EXPECT_TRUE(fs::exists(P(own)));
    EXPECT_TRUE(RecoverOrphanedSegments(out_, fallback_, context_).empty());
    // Once the recording of this process lets its folder go, it is an
    // orphan like any other.
    ReleaseSegmentFolderLock(own);
    const auto orphan = RecoverOrphanedSegments(out_, fallback_, context_);
    ASSERT_EQ(orphan.size(), 1u);
    EXPECT_EQ(orphan[0].folder, own);
    EXPECT_FALSE(fs::exists(P(own)));
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(P(out_)))
        ++files;
    EXPECT_EQ(files, 1u + (orphan[0].written ? 1u : 0u));
}

}  // namespace riderecovery_test
