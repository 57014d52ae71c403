#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/dataset/testing/recordingsetup.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/testing/storeddeviations.h"
#include "platform/folderlock.h"

namespace riderecorder_test {

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

fs::path P(const std::wstring& w) { return fs::path(WStringToUtf8(w)); }

int64_t Records(uint64_t segment, VRecordStream s)
{
    const VRecordStreamInfo& info = kRecordStreams[static_cast<size_t>(s)];
    return CountRecords(GetStreamFileName(segment, info.name).GetPath(), info.recordSize);
}

std::string Bytes(uint64_t segment, const std::wstring& name)
{
    return ReadBytes(WStringToUtf8(GetStreamFileName(segment, name).GetPath()));
}

// Every per-frame stream of the segment holds `count` records.
void ExpectFrames(uint64_t segment, int64_t count)
{
    size_t perFrame = 0;
    for (size_t i = 0; i < kRecordStreamCount; ++i) {
        if (!kRecordStreams[i].perFrame)
            continue;
        ++perFrame;
        EXPECT_EQ(Records(segment, static_cast<VRecordStream>(i)), count) << WStringToUtf8(kRecordStreams[i].name);
    }
    EXPECT_EQ(perFrame, 95u);
}

class Recorder : public RecordingSetup, public ::testing::Test {
protected:
    void SetUp() override
    {
        start_.sourceText = L"Сеть";
        start_.chief = L"Петров";
    }
};

// Folders that the system refuses to rename, even for root (the immutable
// attribute), for the life of the object.
class ImmutableFolders {
public:
    ImmutableFolders() = default;
    ~ImmutableFolders()
    {
        for (const fs::path& p : folders_)
            SetImmutable(p, false);
    }
    ImmutableFolders(const ImmutableFolders&) = delete;
    ImmutableFolders& operator=(const ImmutableFolders&) = delete;

    // False when the file system or the process's rights do not allow it.
    bool Add(const fs::path& folder)
    {
        if (!SetImmutable(folder, true))
            return false;
        folders_.push_back(folder);
        return true;
    }

private:
    static bool SetImmutable(const fs::path& folder, bool on)
    {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return ok;
    }

    std::vector<fs::path> folders_;
};

}  // namespace

TEST(RecorderStreams, TableHoldsTheNamesAsRecorded)
{
    EXPECT_EQ(kRecordStreamCount, 97u);
    std::vector<std::wstring> names;
    uint32_t perFrameBytes = 0;
    for (size_t i = 0; i < kRecordStreamCount; ++i) {
        names.push_back(kRecordStreams[i].name);
        if (kRecordStreams[i].perFrame)
            perFrameBytes += kRecordStreams[i].recordSize;
    }
    EXPECT_EQ(perFrameBytes, 397u);
    EXPECT_EQ(names.front(), L"absCoord");
    EXPECT_EQ(names.back(), L"bkRight");
    for (const wchar_t* spelt : {L"usrHor", L"hadrware", L"zalvirTime", L"pprDPP", L"gyroLat"})
        EXPECT_NE(std::find(names.begin(), names.end(), spelt), names.end()) << WStringToUtf8(spelt);
    EXPECT_EQ(kRecordStreams[static_cast<size_t>(VRecordStream::FlagFinalized)].name, std::wstring(L"flag_finalized"));
}

// The fault words: each case clears nothing but one flag of one slot of a
// frame whose flags are all set, and the words lose exactly the bits given.
TEST(RecorderStreams, FaultWordsFollowTheBitTables)
{
    const VMvParameter all;  // a new frame: every flag set
    const VFrameFaultWords full = MakeFrameFaultWords(all);
    EXPECT_EQ(full.corrupt, 0xC0367DE6u);
    EXPECT_EQ(full.handCorrupt, 0xC0367DE6u);
    EXPECT_EQ(full.corruptExt, 0x7FFu);
    EXPECT_EQ(full.handCorruptExt, 0x1FFF9FFFu);

    struct Case {
        const char* name;
        void (*clear)(VMvParameter&);
        VFrameFaultWords lost;
    };
    const Case cases[] = {
        {"width fault", [](VMvParameter& f) { f.width.corruptIn = false; }, {2, 0, 0, 0}},
        {"magZazorRight hand", [](VMvParameter& f) { f.magZazorRight.corrupt = false; }, {0, 0, 1u << 31, 0}},
        {"pprImpulseLeft hand", [](VMvParameter& f) { f.ppr.impulseLeft.corrupt = false; },
         {0, 0, 0, (1u << 19) | (1u << 21) | (1u << 23)}},
        {"pprImpulseRight hand", [](VMvParameter& f) { f.ppr.impulseRight.corrupt = false; },
         {0, 0, 0, (1u << 20) | (1u << 22) | (1u << 24)}},
        {"pprWearVertLeft fault", [](VMvParameter& f) { f.pprIznVertLeft.corruptIn = false; }, {0, 0, 0, 0}},
        {"pprWearVertLeft hand", [](VMvParameter& f) { f.pprIznVertLeft.corrupt = false; }, {0, 0, 0, 1u << 11}},
        {"pprWidth fault", [](VMvParameter& f) { f.ppr.width.corruptIn = false; }, {0, 1, 0, 0}},
        {"pprWearExtRight both", [](VMvParameter& f) { f.ppr.iznExtRight.corrupt = f.ppr.iznExtRight.corruptIn = false; },
         {0, 1u << 10, 0, 1u << 10}},
        {"sleeperBoxRight hand", [](VMvParameter& f) { f.ppr.sleeperBoxRight.corrupt = false; }, {0, 0, 0, 1u << 28}},
        {"gradient both", [](VMvParameter& f) { f.gradient.corrupt = f.gradient.corruptIn = false; },
         {1u << 5, 0, 1u << 5, 0}},
        {"speed-less slot uskVert", [](VMvParameter& f) { f.uskVert.corrupt = f.uskVert.corruptIn = false; },
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VMvParameter f;
        c.clear(f);
        const VFrameFaultWords w = MakeFrameFaultWords(f);
        EXPECT_EQ(full.corrupt ^ w.corrupt, c.lost.corrupt);
        EXPECT_EQ(full.corruptExt ^ w.corruptExt, c.lost.corruptExt);
        EXPECT_EQ(full.handCorrupt ^ w.handCorrupt, c.lost.handCorrupt);
        EXPECT_EQ(full.handCorruptExt ^ w.handCorruptExt, c.lost.handCorruptExt);
    }
}

TEST_F(Recorder, OneSegmentRecordsFramesEventsAndFlushesEveryHundredFrames)
{
    VRideRecorder recorder;
    const VTime started = recorder.AddSegment(aprinfo_, start_);
    EXPECT_FALSE(started.IsEmpty());
    EXPECT_EQ(recorder.GetStartTime(0), started);
    EXPECT_THROW(recorder.GetStartTime(1), std::out_of_range);
    const std::wstring folder = recorder.GetLastSegmentFolder();
    EXPECT_EQ(folder, GetSegmentFolder(0));
    EXPECT_TRUE(fs::is_directory(P(folder + L"/graph")));
    EXPECT_TRUE(fs::exists(P(folder + L"/aprInfo.tmp")));
    // The mark of a finished recording comes only with its end.
    EXPECT_TRUE(fs::exists(P(folder + L"/bkRight.tmp")));
    EXPECT_FALSE(fs::exists(P(folder + L"/flag_finalized.tmp")));
    const VRideDescriptor d = ReadRideDescriptor(0);
    EXPECT_EQ(d.rideTime, 1700000000);
    EXPECT_EQ(d.chief, L"Петров");
    EXPECT_EQ(d.road, L"17");
    EXPECT_EQ(d.source, L"Сеть");
    EXPECT_EQ(d.dfxPath, L"/rides/a.dfx");
    EXPECT_EQ(d.typeOfTrail, 1);
    EXPECT_EQ(d.directionType, aprinfo_.dirType);
    EXPECT_EQ(d.fileTime, started.ToTimeT());
    EXPECT_EQ(ReadRideIdFile(0).guid, L"guid-1");

    const uint32_t codes[] = {0, 77, 0, 99};
    for (int i = 0; i < 250; ++i) {
        VMvParameter f = MakeRecorderFrame(i, 1000.0 + i * 0.25, 0);
        // The measuring computer counts on an axis of its own.
        f.absCoord = 7.0 + i;
        f.rfidTag = i < 4 ? codes[i] : 0;
        f.speed = static_cast<float>(i);
        recorder.WriteFrame(f);
        // Every stream, the first as the last, reaches its file with the
        // hundredth frame.
        if (i == 98)
            ExpectFrames(0, 0);
        if (i == 99)
            ExpectFrames(0, 100);
    }
    const auto deviations = GeneratedDeviations(3, 5);
    for (const auto& d3 : deviations)
        recorder.WriteOverstep(*d3);
    ExpectFrames(0, 200);
    EXPECT_EQ(Records(0, VRecordStream::Rfid), 2);

    VHostInfo later;
    later.hostId = L"host";
    later.guid = L"guid-2";
    later.fragment = L"frag-2";
    recorder.WriteRideId(later);
    EXPECT_EQ(ReadRideIdFile(0).guid, L"guid-2");

    recorder.FinalizeAll();
    ExpectFrames(0, 250);
    EXPECT_TRUE(fs::exists(P(folder + L"/flag_finalized.tmp")));
    EXPECT_EQ(fs::file_size(P(folder + L"/flag_finalized.tmp")), 0u);

    // The coordinates the ride placed the frames by, not the computer's.
    const std::string abs = Bytes(0, L"absCoord");
    ASSERT_EQ(abs.size(), 250u * 8);
    double a249 = 0;
    std::memcpy(&a249, abs.data() + 249 * 8, 8);
    EXPECT_EQ(a249, 1000.0 + 249 * 0.25);
    // The speed records in order, as floats.
    const std::string speed = Bytes(0, L"speed");
    float s249 = 0;
    std::memcpy(&s249, speed.data() + 249 * 4, 4);
    EXPECT_EQ(s249, 249.0f);
    // The RFID records: the path passed as a float, then the code.
    const std::string rfid = Bytes(0, L"rfid");
    ASSERT_EQ(rfid.size(), 16u);
    tmpSpalaIdStructure r[2];
    std::memcpy(r, rfid.data(), 16);
    EXPECT_EQ(r[0].wayPassed, 0.25f);
    EXPECT_EQ(r[0].code, 77);
    EXPECT_EQ(r[1].wayPassed, 0.75f);
    EXPECT_EQ(r[1].code, 99);
    // The deviations read back equal.
    const std::string ovr = Bytes(0, L"oversteps");
    ASSERT_EQ(ovr.size(), 6144u);
    for (size_t k = 0; k < 3; ++k) {
        VOverstepAnalysis back;
        ASSERT_TRUE(back.FromRecord(reinterpret_cast<const unsigned char*>(ovr.data()) + k * 2048));
        EXPECT_EQ(back.GetCoord(), deviations[k]->GetCoord());
        EXPECT_EQ(back.GetType(), deviations[k]->GetType());
        EXPECT_EQ(back.GetHash(), deviations[k]->GetHash());
    }

    // Closed: a frame reaches nothing and logs nothing; the identity stays.
    LogCapture log;
    recorder.WriteFrame(MakeRecorderFrame(250, 2000, 0));
    recorder.WriteOverstep(*deviations[0]);
    recorder.WriteRideId(start_.rideId);
    recorder.FinalizeAll();
    EXPECT_TRUE(log.Records().empty());
    ExpectFrames(0, 250);
    EXPECT_EQ(ReadRideIdFile(0).guid, L"guid-2");
    // A frame handed to the closed segment itself is refused with a warning.
    recorder.GetSegment(0).WriteFrame(MakeRecorderFrame(251, 2000, 0));
    recorder.GetSegment(0).WriteOverstep(*deviations[0]);
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Попытка пост-записи кадра параметров"));
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Попытка пост-записи кадра отступления"));
    EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());  // refused before any stream is tried
    ExpectFrames(0, 250);
}

TEST_F(Recorder, OlderSegmentClosesAtTheFirstFrameOutsideACurve)
{
    VRideRecorder recorder;
    recorder.AddSegment(aprinfo_, start_);
    recorder.WriteFrame(MakeRecorderFrame(10, 100, 0));
    recorder.AddSegment(aprinfo_, start_);
    EXPECT_EQ(recorder.GetLastSegmentFolder(), GetSegmentFolder(1));
    LogCapture log;
    const int curves[] = {5, 5, 0, 7};
    for (int i = 0; i < 4; ++i)
        recorder.WriteFrame(MakeRecorderFrame(11 + i, 101 + i, curves[i]));
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Закрытие участка номер"), 1u);
    EXPECT_TRUE(log.Has(L"Закрытие участка номер 0 в кадре номер 13"));
    EXPECT_FALSE(recorder.GetSegment(0).IsOpen());
    EXPECT_TRUE(fs::exists(P(GetSegmentFolder(0) + L"/flag_finalized.tmp")));
    ExpectFrames(0, 4);
    recorder.FinalizeAll();
    ExpectFrames(1, 4);
}

TEST_F(Recorder, DestructionClosesOpenSegments)
{
    {
        VRideRecorder recorder;
        recorder.AddSegment(aprinfo_, start_);
        for (int i = 0; i < 30; ++i)
            recorder.WriteFrame(MakeRecorderFrame(i, i, 0));
    }
    ExpectFrames(0, 30);
    EXPECT_EQ(ListSegments(true), (std::vector<uint64_t>{0}));
}

// A folder of the new segment's name that is there already (an earlier
// process with the same identifier) is moved aside whole, never overwritten,
// to the first free of a thousand names of this second's stamp; when all are
// taken it stays whole, the start says so, and the new segment takes the
// next folder.
TEST_F(Recorder, OldFolderOfTheSameNameIsMovedAside)
{
    struct Case {
        const char* what;
        int taken;   // of the names "<folder>.<stamp>", "<folder>.<stamp>_1" ... "_999"
        int target;  // the name it goes to; -1: it stays
    };
    const Case cases[] = {
        {"no name taken", 0, 0},
        {"all but the last taken", 999, 999},
        {"all taken", 1000, -1},
    };
    const std::wstring folder = GetSegmentFolder(0);
    const auto aside = [&folder](long long stamp, int k) {
        return P(folder + L"." + std::to_wstring(stamp) + (k ? L"_" + std::to_wstring(k) : std::wstring()));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveSegmentFolders();
        fs::create_directories(P(folder + L"/graph"));
        WriteStreamBytes(folder, L"absCoord", std::string(16, 'x'));
        // The names of every second's stamp from now until a second after
        // the last one made, taken by empty files: the clock may tick while
        // they are made (under load more than once) and before the start.
        const long long first = static_cast<long long>(std::time(nullptr));
        long long end = first;  // the first stamp whose names are free
        while (end < static_cast<long long>(std::time(nullptr)) + 2) {
            for (int k = 0; k < c.taken; ++k)
                std::ofstream(aside(end, k));
            ++end;
        }
        LogCapture log;
        VRideRecorder recorder;
        recorder.AddSegment(aprinfo_, start_);
        const std::wstring used = c.target >= 0 ? folder : GetSegmentFolder(1);
        EXPECT_EQ(recorder.GetSegment(0).GetFolder(), used);
        EXPECT_EQ(fs::file_size(P(used + L"/absCoord.tmp")), 0u);
        if (c.target < 0) {
            EXPECT_EQ(fs::file_size(P(folder + L"/absCoord.tmp")), 16u) << "the earlier recording was overwritten";
        }
        bool found = false;
        for (long long stamp = first; stamp < end && c.target >= 0; ++stamp) {
            if (fs::exists(aside(stamp, c.target) / "absCoord.tmp")) {
                found = true;
                EXPECT_EQ(fs::file_size(aside(stamp, c.target) / "absCoord.tmp"), 16u);
            }
        }
        EXPECT_EQ(found, c.target >= 0);
        EXPECT_EQ(log.Contains(VLOG_WARN, L"перенесена"), c.target >= 0);
        EXPECT_EQ(log.Contains(VLOG_ERROR, L"не может быть перенесена"), c.target < 0);
    }
}

// A second ride of the process while the first one's recording is still
// there (its save failed): the new segments pass over its folder, which
// stays as it was and is not moved aside; a folder of the process that was
// removed meanwhile is used again. Segments begun within one second get
// starts, and so names, of their own.
TEST_F(Recorder, SecondRidePassesOverTheFirstRidesFolders)
{
    auto first = std::make_unique<VRideRecorder>();
    first->AddSegment(aprinfo_, start_);
    first->AddSegment(aprinfo_, start_);
    const time64_t clockAfter = static_cast<time64_t>(std::time(nullptr));
    first->WriteFrame(MakeRecorderFrame(0, 100, 0));
    first->FinalizeAll();
    const VTime firstStart = first->GetStartTime(0);
    const VTime secondStart = first->GetStartTime(1);
    // One second after the first, unless the clock has passed that.
    EXPECT_GE(secondStart.ToTimeT(), firstStart.ToTimeT() + 1);
    EXPECT_LE(secondStart.ToTimeT(), std::max(firstStart.ToTimeT() + 1, clockAfter));
    first.reset();
    DeleteSegmentFiles(0);  // saved; its folder removed

    LogCapture log;
    VRideRecorder second;
    second.AddSegment(aprinfo_, start_);
    second.AddSegment(aprinfo_, start_);
    EXPECT_EQ(second.GetSegment(0).GetFolder(), GetSegmentFolder(0));
    EXPECT_EQ(second.GetSegment(1).GetFolder(), GetSegmentFolder(2));
    EXPECT_GT(second.GetStartTime(0).ToTimeT(), secondStart.ToTimeT());
    EXPECT_GT(second.GetStartTime(1).ToTimeT(), second.GetStartTime(0).ToTimeT());
    EXPECT_FALSE(log.Contains(L"перенесена"));
    ExpectFrames(1, 1);
    EXPECT_TRUE(fs::exists(P(GetSegmentFolder(1) + L"/flag_finalized.tmp")));
}

// A stream whose file cannot be opened is reported once; the others record.
TEST_F(Recorder, StreamThatCannotBeOpenedIsReportedOnce)
{
    VRideRecorder recorder;
    recorder.AddSegment(aprinfo_, start_);
    VRecordSegment& segment = recorder.GetSegment(0);
    const std::wstring speed = GetStreamFileName(0, L"speed").GetPath();
    fs::remove(P(speed));
    fs::create_directory(P(speed));
    LogCapture log;
    segment.OpenStream(VRecordStream::Speed);
    for (int i = 0; i < 150; ++i)
        recorder.WriteFrame(MakeRecorderFrame(i, i, 0));
    recorder.FinalizeAll();
    EXPECT_EQ(log.Count(VLOG_ERROR, speed), 1u);
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Не удалось открыть файл " + speed));
    EXPECT_EQ(Records(0, VRecordStream::Width), 150);

    log.Restart();
    segment.Write(L"noSuchStream", "abcd", 4);
    EXPECT_TRUE(log.Has(L"Отсутствует буфер временного хранения для параметра noSuchStream"));
}

// A file that takes no bytes (a full disk): its first failed write is
// reported, the later ones are not; the other streams record.
TEST_F(Recorder, StreamThatCannotBeWrittenIsReportedOnce)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    VRideRecorder recorder;
    recorder.AddSegment(aprinfo_, start_);
    const std::wstring level = GetStreamFileName(0, L"level").GetPath();
    fs::remove(P(level));
    fs::create_symlink("/dev/full", P(level));
    recorder.GetSegment(0).OpenStream(VRecordStream::Level);
    // A stream written past its buffer in one write goes to its file at once.
    const std::wstring kurs = GetStreamFileName(0, L"kurs").GetPath();
    fs::remove(P(kurs));
    fs::create_symlink("/dev/full", P(kurs));
    recorder.GetSegment(0).OpenStream(VRecordStream::Kurs);
    LogCapture log;
    const std::vector<float> run(250, 1.0f);
    recorder.GetSegment(0).Write(L"kurs", run.data(), run.size() * sizeof(float));
    EXPECT_EQ(log.Count(VLOG_ERROR, kurs), 1u);
    for (int i = 0; i < 350; ++i)
        recorder.WriteFrame(MakeRecorderFrame(i, i, 0));
    recorder.FinalizeAll();
    EXPECT_EQ(log.Count(VLOG_ERROR, level), 1u);
    EXPECT_EQ(log.Count(VLOG_ERROR, kurs), 1u);
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Не удалось записать в файл " + level));
    EXPECT_EQ(Records(0, VRecordStream::Width), 350);
}

// A segment dropped without its finalization (its recorder failing half
// way) still hands every record it was given to its files, in each stream.
TEST_F(Recorder, ASegmentDroppedUnfinishedKeepsItsBufferedRecords)
{
    {
        VTime startTime = VTime::Zero();
        VRecordSegment segment(0, GetSegmentFolder(0), aprinfo_, start_, startTime);
        for (int i = 0; i < 50; ++i)
            segment.WriteFrame(MakeRecorderFrame(i, i, 0));
        ExpectFrames(0, 0);  // still in the buffers: fewer frames than a flush
    }
    ExpectFrames(0, 50);
}

// Deviations are few and large: a segment keeps eight of them and writes the
// eight out at once when a ninth comes, so that a power cut loses at most
// eight however long the ride.
TEST_F(Recorder, DeviationsReachTheirFileEightAtATime)
{
    VRideRecorder recorder;
    recorder.AddSegment(aprinfo_, start_);
    const auto deviations = GeneratedDeviations(17, 3);
    const std::pair<size_t, int64_t> onDisk[] = {{1, 0}, {8, 0}, {9, 8}, {16, 8}, {17, 16}};
    size_t written = 0;
    for (const auto& [given, records] : onDisk) {
        for (; written < given; ++written)
            recorder.WriteOverstep(*deviations[written]);
        EXPECT_EQ(Records(0, VRecordStream::Oversteps), records) << given << " deviations given";
    }
    recorder.FinalizeAll();
    EXPECT_EQ(Records(0, VRecordStream::Oversteps), 17);
}

// The frame's flags are recorded as the assembly reads them back: the
// hardware version as one byte, the side track as a 32-bit word, 1 or 0.
TEST_F(Recorder, FrameFlagsAreRecordedAsOnesAndZeros)
{
    {
        VRideRecorder recorder;
        recorder.AddSegment(aprinfo_, start_);
        for (int i = 0; i < 3; ++i) {
            VMvParameter f = MakeRecorderFrame(i, i, 0);
            f.versionFlag = i == 1;
            f.sideway = i != 1;
            recorder.WriteFrame(f);
        }
        recorder.FinalizeAll();
    }
    EXPECT_EQ(Bytes(0, L"hadrware"), std::string("\0\1\0", 3));
    const std::string sideway = Bytes(0, L"sideway");
    ASSERT_EQ(sideway.size(), 12u);
    uint32_t words[3];
    std::memcpy(words, sideway.data(), sizeof(words));
    EXPECT_EQ(std::vector<uint32_t>(words, words + 3), (std::vector<uint32_t>{1, 0, 1}));
}

// Records given by name reach their stream in the order given, whether a
// run of them overfills the stream's buffer record by record or one write
// is longer than the whole buffer (a hundred frames of a 4-byte stream).
TEST_F(Recorder, WritesBeyondTheBufferKeepTheirBytesInOrder)
{
    struct Case {
        const char* what;
        std::size_t writes;  // writes of `each` values between two frames
        std::size_t each;
    };
    const Case cases[] = {
        {"one at a time past the buffer", 150, 1},
        {"one write the size of the buffer", 1, 100},
        {"one write longer than the buffer", 1, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveSegmentFolders();
        LogCapture log;
        std::vector<float> expected;
        {
            VRideRecorder recorder;
            recorder.AddSegment(aprinfo_, start_);
            recorder.WriteFrame(MakeRecorderFrame(0, 0, 0));
            expected.push_back(60.0f);
            float next = 1000.0f;
            for (std::size_t w = 0; w < c.writes; ++w) {
                std::vector<float> values;
                for (std::size_t i = 0; i < c.each; ++i)
                    values.push_back(next++);
                recorder.GetSegment(0).Write(L"speed", values.data(), values.size() * sizeof(float));
                expected.insert(expected.end(), values.begin(), values.end());
            }
            recorder.WriteFrame(MakeRecorderFrame(1, 1, 0));
            expected.push_back(60.0f);
            recorder.FinalizeAll();
        }
        const std::string bytes = Bytes(0, L"speed");
        ASSERT_EQ(bytes.size(), expected.size() * sizeof(float));
        EXPECT_EQ(std::memcmp(bytes.data(), expected.data(), bytes.size()), 0);
        EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
    }
}

// Folders of the segments' names that cannot be moved aside (the system
// refuses to rename them) are passed over, but not without end: the
// hundredth such folder stops the start, as something is wrong with the
// rides folder itself.
TEST_F(Recorder, AHundredFoldersThatStayStopTheStart)
{
    struct Case {
        const char* what;
        int staying;
        bool starts;
    };
    const Case cases[] = {
        {"99 folders stay", 99, true},
        {"100 folders stay", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveSegmentFolders();
        ImmutableFolders staying;
        for (int i = 0; i < c.staying; ++i) {
            fs::create_directory(P(GetSegmentFolder(i)));
            if (!staying.Add(P(GetSegmentFolder(i))))
                GTEST_SKIP() << "the file system keeps no immutable folders";
        }
        LogCapture log;
        VRideRecorder recorder;
        if (c.starts) {
            recorder.AddSegment(aprinfo_, start_);
            EXPECT_EQ(recorder.GetLastSegmentFolder(), GetSegmentFolder(c.staying));
        } else {
            EXPECT_THROW(recorder.AddSegment(aprinfo_, start_), fs::filesystem_error);
            EXPECT_EQ(recorder.GetSegmentCount(), 0u);
            EXPECT_FALSE(fs::exists(P(GetSegmentFolder(c.staying))));
        }
        EXPECT_EQ(log.Count(VLOG_ERROR, L"не может быть перенесена"), static_cast<size_t>(c.staying));
    }
}

// Every stream, the first as the last, takes records given by its name.
TEST_F(Recorder, EveryStreamTakesRecordsByItsName)
{
    LogCapture log;
    {
        VRideRecorder recorder;
        recorder.AddSegment(aprinfo_, start_);
        for (size_t i = 0; i < kRecordStreamCount; ++i) {
            const std::string record(kRecordStreams[i].recordSize, static_cast<char>(i));
            recorder.GetSegment(0).Write(kRecordStreams[i].name, record.data(), record.size());
        }
        recorder.FinalizeAll();
    }
    for (size_t i = 0; i < kRecordStreamCount; ++i) {
        EXPECT_EQ(Bytes(0, kRecordStreams[i].name), std::string(kRecordStreams[i].recordSize, static_cast<char>(i)))
            << WStringToUtf8(kRecordStreams[i].name);
    }
    EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
}

// A segment saved and its folder removed: asked to finish again it makes
// nothing and logs nothing, and the recorder's next segment takes the next
// index, not the free folder (a recorder's indices only grow).
TEST_F(Recorder, SavedSegmentIsNotFinishedAgainNorItsIndexTaken)
{
    VRideRecorder recorder;
    recorder.AddSegment(aprinfo_, start_);
    recorder.WriteFrame(MakeRecorderFrame(0, 100, 0));
    recorder.FinalizeAll();
    DeleteSegmentFiles(0);
    LogCapture log;
    recorder.GetSegment(0).Finalize();
    EXPECT_FALSE(fs::exists(P(GetSegmentFolder(0))));
    EXPECT_TRUE(log.Records().empty());
    recorder.AddSegment(aprinfo_, start_);
    EXPECT_EQ(recorder.GetSegment(1).GetIndex(), 1u);
    EXPECT_EQ(recorder.GetLastSegmentFolder(), GetSegmentFolder(1));
}

// The gauge deviations (types 53 to 55) are logged with their place as they
// are recorded; the types beside them are not.
TEST_F(Recorder, GaugeDeviationsAreLoggedWithTheirPlace)
{
    VRideRecorder recorder;
    recorder.AddSegment(aprinfo_, start_);
    for (uint32_t type = 52; type <= 56; ++type) {
        SCOPED_TRACE(type);
        VOverstepData d;
        d.type = type;
        d.coord = d.begin = d.end = 101250.5;
        d.wayCoord = VWayCoord(101, 250.5f);
        LogCapture log;
        recorder.WriteOverstep(*StoredDeviation(std::move(d)));
        const bool logged = type >= 53 && type <= 55;
        EXPECT_EQ(log.Has(std::to_wstring(type) + L"@101km250.50m"), logged);
        EXPECT_EQ(log.Records().size(), logged ? 1u : 0u);
    }
    recorder.FinalizeAll();
    EXPECT_EQ(Records(0, VRecordStream::Oversteps), 5);
}

// A segment whose folder or "graph" folder cannot be made throws with the
// path that failed, before any stream is opened.
TEST_F(Recorder, SegmentWhoseFolderCannotBeMadeThrows)
{
    const std::wstring taken = GetSegmentFolder(0);
    struct Case {
        const char* what;
        std::wstring folder;       // the segment's
        std::wstring file;         // a plain file made first
        std::wstring failingPath;  // the path the error names
    };
    const Case cases[] = {
        {"the folder's path runs through a file", taken + L"/inner", taken, taken + L"/inner"},
        {"the graph folder's name is a file", taken, taken + L"/graph", taken + L"/graph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveSegmentFolders();
        fs::create_directories(P(c.file).parent_path());
        std::ofstream(P(c.file)) << "x";
        VTime startTime = VTime::Zero();
        try {
            VRecordSegment segment(0, c.folder, aprinfo_, start_, startTime);
            ADD_FAILURE() << "no error";
        } catch (const fs::filesystem_error& e) {
            EXPECT_EQ(e.path1(), P(c.failingPath));
        }
        EXPECT_FALSE(fs::exists(P(c.folder + L"/absCoord.tmp")));
        ReleaseSegmentFolderLock(c.folder);
    }
}

// What a segment's start cannot do in its folder but record is logged, and
// its streams record: an a-priori file whose name is taken by a folder, a
// folder whose lock another holder has.
TEST_F(Recorder, SegmentStartsThoughItsFolderIsNotAllItsOwn)
{
    const std::wstring folder = GetSegmentFolder(0);
    struct Case {
        const char* what;
        bool aprinfoTaken;
        bool locked;
        int level;
        std::wstring line;
    };
    const Case cases[] = {
        {"the a-priori file's name is a folder", true, false, VLOG_ERROR,
         L"Не удалось записать файл " + GetSegmentFileName(folder, L"aprInfo").GetPath()},
        {"the folder is locked elsewhere", false, true, VLOG_WARN, L"Папка " + folder + L" занята другим процессом"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveSegmentFolders();
        fs::create_directory(P(folder));
        if (c.aprinfoTaken)
            fs::create_directory(P(GetSegmentFileName(folder, L"aprInfo").GetPath()));
        int error = 0;
        const int lock = c.locked ? platform::LockFolder(WStringToUtf8(folder), error) : -1;
        ASSERT_EQ(lock >= 0, c.locked) << error;
        LogCapture log;
        {
            VTime startTime = VTime::Zero();
            VRecordSegment segment(0, folder, aprinfo_, start_, startTime);
            segment.WriteFrame(MakeRecorderFrame(0, 100, 0));
            segment.Finalize();
        }
        platform::UnlockFolder(lock);
        EXPECT_TRUE(log.Contains(c.level, c.line));
        ExpectFrames(0, 1);
        ReleaseSegmentFolderLock(folder);
    }
}

// A stream whose write failed takes no more records, even when its file
// could take them again: what follows would land after a torn record.
TEST_F(Recorder, StreamTakesNothingAfterAFailedWrite)
{
    VRideRecorder recorder;
    recorder.AddSegment(aprinfo_, start_);
    const std::wstring abs = GetStreamFileName(0, L"absCoord").GetPath();
    LogCapture log;
    for (int i = 0; i < 200; ++i) {
        if (i == 99) {
            // The hundredth frame hands the 8-byte streams' 800 bytes to
            // their files, which take 604 of them; the 4-byte streams' 400
            // go whole.
            FileSizeLimit limit(604);
            if (!limit.IsSet())
                GTEST_SKIP() << "no file size limit";
            recorder.WriteFrame(MakeRecorderFrame(i, i, 0));
            continue;
        }
        recorder.WriteFrame(MakeRecorderFrame(i, i, 0));
    }
    recorder.FinalizeAll();
    EXPECT_EQ(fs::file_size(P(abs)), 604u);
    EXPECT_EQ(log.Count(VLOG_ERROR, abs), 1u);
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Не удалось записать в файл " + abs));
    EXPECT_EQ(Records(0, VRecordStream::Width), 200);
}

}  // namespace riderecorder_test
