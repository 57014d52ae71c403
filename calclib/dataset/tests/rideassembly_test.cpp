#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/childwait.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/logcapture.h"
#include "baselib/textescape.h"
#include "baselib/testing/recordingnotifier.h"
#include "baselib/testing/scopedenv.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/rideassembly.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/dataset/testing/recordingsetup.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/mvdebug.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/oversteps/testing/storeddeviations.h"
#include "platform/fileevents.h"
#include "vztlib/datablock.h"
#include "vztlib/paramtypes.h"

namespace rideassembly_test {

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

fs::path P(const std::wstring& w) { return fs::path(WStringToUtf8(w)); }

// Equal values, a NaN equal to a NaN.
bool SameCoordinates(const std::vector<double>& a, const std::vector<double>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); });
}

class Assembly : public RecordingSetup, public ::testing::Test {
protected:
    void SetUp() override
    {
        context_.notifier = &notifier_;
        out_ = dir_.wpath() + L"/rides";
        fallback_ = dir_.wpath() + L"/fallback";
        fs::create_directories(P(out_));
        fs::create_directories(P(fallback_));
    }

    // Segment 0 of the frames `count`, each shaped by `shape` (index i).
    void Record(int count, const std::function<void(int, VMvParameter&)>& shape)
    {
        VRideRecorder recorder;
        recorder.AddSegment(aprinfo_, start_);
        for (int i = 0; i < count; ++i) {
            VMvParameter f = MakeRecorderFrame(i, 100.0 + i, 0);
            shape(i, f);
            recorder.WriteFrame(f);
        }
        recorder.FinalizeAll();
    }

    // The data file written, open for reading.
    std::unique_ptr<VDataSet> Reopen(const VRideFileResult& r)
    {
        auto ds = std::make_unique<VDataSet>();
        EXPECT_TRUE(ds->Open(r.dataFile, VDataSet::OpenedForReading)) << WStringToUtf8(ds->GetLastMessage());
        return ds;
    }

    VRideFileResult Write() { return WriteFile(0, out_, fallback_, context_); }

    // A new segment 0 of a frame for each coordinate, in the order given, saved.
    VRideFileResult WriteCoordinates(const std::vector<double>& recorded)
    {
        RemoveSegmentFolders();
        Record(static_cast<int>(recorded.size()),
               [&](int i, VMvParameter& f) { f.correctedAbsCoord = recorded[static_cast<size_t>(i)]; });
        return Write();
    }

    // A new segment 0 of 400 frames whose zero lines give one curve, over
    // frames 100 to 300: ramps of 50 frames, curvature and cant on the
    // plateau between them; coordinate and path counter alike. The marking
    // of curves asked for, with the models.
    void RecordOneCurve()
    {
        SetDetectOption(L"SAVE_CURVE_MARKS", L"Да");
        SetDetectOption(L"SAVE_MODEL_CURVES", L"Да");
        context_.options = VSingleton<VDetectOptions>::Snapshot();
        const auto shape = [](int i) {
            const double up = std::clamp((i - 100) / 50.0, 0.0, 1.0);
            const double down = std::clamp((300 - i) / 50.0, 0.0, 1.0);
            return std::min(up, down);
        };
        RemoveSegmentFolders();
        Record(400, [&](int i, VMvParameter& f) {
            f.curv.value = static_cast<float>(20.0 * shape(i));
            f.level.value = static_cast<float>(60.0 * shape(i));
            f.dpp = static_cast<uint32_t>(100 + i);
        });
        const double lo = -std::numeric_limits<double>::max();
        const double hi = std::numeric_limits<double>::max();
        WriteStream(GetSegmentFolder(0), L"zeroLinePlan",
                    std::vector<double>{lo, 0, 200, 0, 250, 14.27, 350, 14.27, 400, 0, hi, 0});
        WriteStream(GetSegmentFolder(0), L"zeroLineLevel",
                    std::vector<double>{lo, 0, 200, 0, 250, 60, 350, 60, 400, 0, hi, 0});
    }

    TempDir dir_;
    RecordingNotifier notifier_;
    std::wstring out_;
    std::wstring fallback_;
};

// Counts the openings for reading of the temporary data files in `folder`
// and, at the one numbered `swapAt` (from 1; 0 for none), puts `bytes` in
// the file before it is read: the disk then gives back something else than
// what was written.
class ReadBackSwap : public platform::FileEventRecorder {
public:
    ReadBackSwap(const std::wstring& folder, size_t swapAt, std::string bytes)
        : folder_(WStringToUtf8(folder) + "/"), swapAt_(swapAt), bytes_(std::move(bytes))
    {
    }

    void Add(const platform::FileEventRecord& record) override
    {
        const std::string& path = record.path;
        if (record.event != platform::FileEvent::Open || record.offset != 0 || path.rfind(folder_, 0) != 0 ||
            path.size() < 4 || path.compare(path.size() - 4, 4, ".tmp") != 0)
            return;
        if (++reads_ == swapAt_)
            WriteBytes(path, bytes_);
    }

    size_t Reads() const { return reads_; }

private:
    std::string folder_;
    size_t swapAt_;
    std::string bytes_;
    size_t reads_ = 0;
};

}  // namespace

// A ride recorded while the coordinate fell comes out in rising order:
// values reversed, the gradient negated, marks and side tracks re-indexed.
TEST_F(Assembly, FallingRideIsStoredRising)
{
    const std::vector<int> sideway{0, 1, 1, 0, 0};
    Record(5, [&](int i, VMvParameter& f) {
        f.correctedAbsCoord = 500 - 100 * i;
        f.gradient.value = static_cast<float>(i + 1);
        f.level.value = static_cast<float>(i + 1);
        f.width.value = 1520.0f + i;
        f.sideway = sideway[static_cast<size_t>(i)] != 0;
        f.marks[1] = i == 0;
        f.rfidTag = i == 1 ? 55 : 0;
    });
    LogCapture log;
    const VRideFileResult r = Write();
    ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
    EXPECT_EQ(r.frameCount, 5u);
    EXPECT_EQ(r.dataFile.GetFolder(), out_ + L"/");
    auto ds = Reopen(r);
    ASSERT_TRUE(ds->Load(ABS_COORD));
    for (uint64_t i = 0; i < 5; ++i)
        EXPECT_EQ(ds->GetAbsCoord().GetItem(i), 100.0 + 100 * i);
    ASSERT_TRUE(ds->Load(GRADIENT));
    ASSERT_TRUE(ds->Load(LEVEL));
    ASSERT_TRUE(ds->Load(WIDTH));
    for (uint64_t i = 0; i < 5; ++i) {
        EXPECT_EQ(ds->GetParameter(GRADIENT).GetItem(i), -static_cast<float>(5 - i));
        EXPECT_EQ(ds->GetParameter(LEVEL).GetItem(i), static_cast<float>(5 - i));
        EXPECT_EQ(ds->GetParameter(WIDTH).GetItem(i), 1524.0f - i);
    }
    ASSERT_TRUE(ds->Load(SIDEWAYS));
    ASSERT_EQ(ds->GetSideways().GetCount(), 1u);
    EXPECT_EQ(ds->GetSideways().GetItem(0), (VSideway{2, 4, 3}));
    ASSERT_TRUE(ds->Load(OP_MARKS));
    ASSERT_EQ(ds->GetOpMarks().GetCount(), 1u);
    EXPECT_EQ(ds->GetOpMarks().GetItem(0).index, 4u);
    ASSERT_TRUE(ds->Load(RFID));
    ASSERT_EQ(ds->GetRfidMarks().GetCount(), 1u);
    EXPECT_EQ(ds->GetRfidMarks().GetItem(0).index, 3u);
    EXPECT_EQ(ds->GetRfidMarks().GetItem(0).value, 55);
    // The header: ids as the key table has them, the chief of the ride.
    const VHeaderAddon& h = ds->GetHeaderAddon();
    EXPECT_EQ(h.Get(h.SESSION_ID), L"guid-1");
    EXPECT_EQ(h.Get(h.RIDE_ID), L"frag-1");
    EXPECT_EQ(h.Get(h.MACHINE_ID), L"host");
    EXPECT_EQ(h.Get(h.CHIEF), L"A");
    EXPECT_EQ(h.Get(h.ACCOMPANIED), L"");
    EXPECT_EQ(ds->GetSignFactor(), -1);
    ASSERT_TRUE(ds->Load(HISTORY));
    bool created = false;
    for (uint64_t k = 0; k < ds->GetHistory().GetCount(); ++k)
        created = created || ds->GetHistory().GetItem(k).text.find(L"программой Мирвал версии") != std::wstring::npos;
    EXPECT_TRUE(created);
    // No frame came from the network reception: the neutral source text.
    EXPECT_FALSE(log.Contains(VLOG_ERROR, L""));
}

// The same ride recorded rising and falling (the frames in the other order,
// the gradient measured with the other sign) gives the same file contents.
TEST_F(Assembly, FallingRecordingGivesTheSameFileAsRising)
{
    constexpr int n = 40;
    auto shape = [](int i, VMvParameter& f) {
        f.correctedAbsCoord = 1000.0 + 0.25 * i;
        f.wayPassed = 0.25 * i;
        f.width.value = 1520.0f + static_cast<float>(i % 9);
        f.level.value = static_cast<float>(i % 4);
        f.gradient.value = static_cast<float>(i % 3) + 0.5f;
        f.sideway = i >= 10 && i < 15;
        f.marks[2] = i == 7;
        f.rfidTag = i == 20 ? 99 : 0;
        f.dpp = static_cast<uint32_t>(i);
    };
    std::vector<std::unique_ptr<VDataSet>> files;
    for (const bool falling : {false, true}) {
        RemoveSegmentFolders();
        Record(n, [&](int k, VMvParameter& f) {
            const int i = falling ? n - 1 - k : k;
            shape(i, f);
            if (falling) {
                f.gradient.value = -f.gradient.value;
                f.wayPassed = 0.25 * k;
            }
        });
        const VRideFileResult r = Write();
        ASSERT_TRUE(r.written);
        files.push_back(Reopen(r));
    }
    VDataSet& a = *files[0];
    VDataSet& b = *files[1];
    EXPECT_EQ(a.GetSignFactor(), 1);
    EXPECT_EQ(b.GetSignFactor(), -1);
    for (VDataSet* ds : {&a, &b})
        for (const int32_t code : {ABS_COORD, WIDTH, LEVEL, GRADIENT, DPP, SIDEWAYS, OP_MARKS, RFID})
            ASSERT_TRUE(ds->Load(code)) << code;
    EXPECT_EQ(a.GetAbsCoord().GetData(), b.GetAbsCoord().GetData());
    for (const int32_t code : {WIDTH, LEVEL, GRADIENT})
        EXPECT_EQ(a.GetParameter(code).GetData(), b.GetParameter(code).GetData()) << code;
    EXPECT_EQ(a.GetUlongParameter(DPP).GetData(), b.GetUlongParameter(DPP).GetData());
    EXPECT_EQ(a.GetSideways().GetItems(), b.GetSideways().GetItems());
    ASSERT_EQ(a.GetOpMarks().GetCount(), 1u);
    ASSERT_EQ(b.GetOpMarks().GetCount(), 1u);
    EXPECT_EQ(a.GetOpMarks().GetItem(0).index, 7u);
    EXPECT_EQ(b.GetOpMarks().GetItem(0).index, 7u);
    ASSERT_EQ(b.GetRfidMarks().GetCount(), 1u);
    EXPECT_EQ(a.GetRfidMarks().GetItem(0).index, 20u);
    EXPECT_EQ(b.GetRfidMarks().GetItem(0).index, 20u);
}

// Each segment is read from its own folder, whatever index its descriptor
// names: one without "rideIndex" reads as index 0 and must not send the
// assembly of segment 1 to segment 0's files.
TEST_F(Assembly, SegmentIsReadFromItsOwnFolder)
{
    {
        VRideRecorder recorder;
        recorder.AddSegment(aprinfo_, start_);
        for (int i = 0; i < 3; ++i)
            recorder.WriteFrame(MakeRecorderFrame(i, 100 + i, 5));
        recorder.AddSegment(aprinfo_, start_);
        for (int i = 3; i < 10; ++i)
            recorder.WriteFrame(MakeRecorderFrame(i, 100 + i, 5));
        recorder.FinalizeAll();
    }
    VRideDescriptor d = ReadRideDescriptor(1);
    ASSERT_EQ(d.rideIndex, 1);
    d.rideIndex = 0;
    ASSERT_TRUE(WriteRideDescriptor(1, d));
    const VRideFileResult first = WriteFile(0, out_, fallback_, context_);
    const VRideFileResult second = WriteFile(1, out_, fallback_, context_);
    EXPECT_EQ(first.frameCount, 10u);
    EXPECT_EQ(second.frameCount, 7u);
}

// Segments of one way begun within the same second have the same planned
// name: each one's file keeps its own ride, the first under the planned
// name, the later ones numbered, and the result and the answer text name the
// file actually written.
TEST_F(Assembly, SegmentsBegunInOneSecondKeepTheirOwnFiles)
{
    const int frames[] = {3, 7, 5};
    {
        VRideRecorder recorder;
        int at = 0;
        for (const int count : frames) {
            recorder.AddSegment(aprinfo_, start_);
            for (int i = 0; i < count; ++i, ++at)
                recorder.WriteFrame(MakeRecorderFrame(at, 100 + at, 0));
        }
        recorder.FinalizeAll();
    }
    const time64_t second = ReadRideDescriptor(0).fileTime;
    for (uint64_t k = 1; k < 3; ++k) {
        VRideDescriptor d = ReadRideDescriptor(k);
        d.fileTime = second;
        ASSERT_TRUE(WriteRideDescriptor(k, d));
    }
    const std::wstring planned =
        MakeDataFileName(out_, aprinfo_, second, VSingleton<VDetectOptions>::Instance()).GetPath();
    const std::wstring stem = planned.substr(0, planned.size() - 4);
    const std::wstring expected[] = {planned, stem + L"-2.vzt", stem + L"-3.vzt"};
    LogCapture log;
    uint32_t counts[3] = {};
    for (uint64_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const VRideFileResult r = WriteFile(k, out_, fallback_, context_);
        ASSERT_TRUE(r.written);
        counts[k] = r.frameCount;
        EXPECT_GE(r.frameCount, static_cast<uint32_t>(frames[k]));
        EXPECT_EQ(r.dataFile.GetPath(), expected[k]);
        boost::property_tree::ptree answer;
        std::istringstream text(WStringToUtf8(r.answer));
        boost::property_tree::read_json(text, answer);
        EXPECT_EQ(answer.get<std::string>("vzt"), WStringToUtf8(expected[k]));
    }
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Файл " + planned + L" уже существует, поездка записывается в файл " +
                                            expected[1]));
    EXPECT_TRUE(log.Contains(VLOG_WARN, expected[2]));
    int at = 0;
    for (uint64_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        VDataSet ds;
        ASSERT_TRUE(ds.Open(VFileName(expected[k]), VDataSet::OpenedForReading));
        ASSERT_EQ(ds.GetPointCount(), counts[k]);
        ASSERT_TRUE(ds.Load(ABS_COORD));
        EXPECT_DOUBLE_EQ(ds.GetAbsCoord().GetItem(0), 100 + at);
        at += frames[k];
    }
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(P(out_)))
        ++files;
    EXPECT_EQ(files, 3u);
}

// Anything already holding a name, a dangling link included, is passed over
// and left as it is.
TEST_F(Assembly, TakenNamesArePassedOver)
{
    Record(3, [](int, VMvParameter&) {});
    const std::wstring planned = MakeDataFileName(out_, aprinfo_, ReadRideDescriptor(0).fileTime,
                                                  VSingleton<VDetectOptions>::Instance())
                                     .GetPath();
    const std::wstring stem = planned.substr(0, planned.size() - 4);
    WriteBytes(WStringToUtf8(planned), "earlier ride");
    fs::create_symlink(P(dir_.wpath() + L"/nowhere"), P(stem + L"-2.vzt"));
    const VRideFileResult r = Write();
    ASSERT_TRUE(r.written);
    EXPECT_EQ(r.dataFile.GetPath(), stem + L"-3.vzt");
    EXPECT_EQ(ReadBytes(WStringToUtf8(planned)), "earlier ride");
    EXPECT_FALSE(fs::exists(P(dir_.wpath() + L"/nowhere")));
    Reopen(r);
}

// The temporary name is the planned path, the segment folder's own name
// (slashes at its end left out) and ".tmp".
TEST(TemporaryName, PlannedPathAndTheSegmentFoldersName)
{
    const VFileName planned(L"/rides/ride 1.vzt");
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/tmp/mv.12.3", L"/rides/ride 1.vzt.mv.12.3.tmp"},
        {L"/tmp/mv.12.3/", L"/rides/ride 1.vzt.mv.12.3.tmp"},
        {L"/tmp/mv.12.3//", L"/rides/ride 1.vzt.mv.12.3.tmp"},
        {L"mv.12.3", L"/rides/ride 1.vzt.mv.12.3.tmp"},
        {L"m/", L"/rides/ride 1.vzt.m.tmp"},
    };
    for (const auto& [folder, expected] : cases)
        EXPECT_EQ(TemporaryDataFileName(planned, folder), expected) << WStringToUtf8(folder);
}

// A temporary file that is not there: one failed rename, said with its
// cause, and no search through the numbered names.
TEST(PlaceDataFile, MissingTemporaryFailsAtOnce)
{
    TempDir dir;
    const std::wstring planned = dir.wpath() + L"/ride.vzt";
    VFileName name(planned);
    LogCapture log;
    EXPECT_FALSE(PlaceDataFile(planned + L".mv.1.0.tmp", name));
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Не удалось переименовать файл " + planned + L".mv.1.0.tmp в " + planned + L": "),
              1u);
    EXPECT_FALSE(log.Contains(L"Нет свободного имени"));
    EXPECT_EQ(name.GetPath(), planned);
}

// A placing by links cut short after the second link, at a numbered name:
// the temporary link goes, and the name is the numbered one the ride has.
TEST(PlaceDataFile, SecondLinkUnderANumberedName)
{
    TempDir dir;
    const std::wstring planned = dir.wpath() + L"/ride.vzt";
    const std::wstring numbered = dir.wpath() + L"/ride-2.vzt";
    const std::wstring temporary = planned + L".mv.1.0.tmp";
    WriteBytes(WStringToUtf8(planned), "earlier ride");
    WriteBytes(WStringToUtf8(temporary), "ride");
    fs::create_hard_link(P(temporary), P(numbered));
    VFileName name(planned);
    ASSERT_TRUE(PlaceDataFile(temporary, name));
    EXPECT_EQ(name.GetPath(), numbered);
    EXPECT_FALSE(fs::exists(P(temporary)));
    EXPECT_EQ(ReadBytes(WStringToUtf8(planned)), "earlier ride");
    EXPECT_EQ(ReadBytes(WStringToUtf8(numbered)), "ride");
}

// The numbered names end at -9999: the last of them takes a file; with it
// held too, the file stays under its temporary name and the save fails.
TEST(PlaceDataFile, NumberedNamesEndAt9999)
{
    TempDir dir;
    const std::wstring stem = dir.wpath() + L"/ride";
    WriteBytes(WStringToUtf8(stem + L".vzt"), "");
    for (int number = 2; number < 9999; ++number)
        WriteBytes(WStringToUtf8(stem + L"-" + std::to_wstring(number) + L".vzt"), "");
    const std::wstring temporary = stem + L".vzt.mv.1.0.tmp";
    LogCapture log;
    for (const bool lastFree : {true, false}) {
        SCOPED_TRACE(lastFree);
        WriteBytes(WStringToUtf8(temporary), "ride");
        VFileName name(stem + L".vzt");
        ASSERT_EQ(PlaceDataFile(temporary, name), lastFree);
        if (lastFree) {
            EXPECT_EQ(name.GetPath(), stem + L"-9999.vzt");
            EXPECT_FALSE(fs::exists(P(temporary)));
        } else {
            EXPECT_EQ(name.GetPath(), stem + L".vzt");
            EXPECT_EQ(ReadBytes(WStringToUtf8(temporary)), "ride");
            EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Нет свободного имени для файла " + stem + L".vzt"));
        }
    }
    EXPECT_FALSE(fs::exists(P(stem + L"-10000.vzt")));
}

// A file that opens whole but gives back another number of frames than
// the ride's when it is read back is no save: it is removed, never placed.
TEST_F(Assembly, FileReadBackWithOtherFramesIsNoSave)
{
    Record(3, [](int, VMvParameter&) {});
    const VRideFileResult shorter = Write();
    ASSERT_TRUE(shorter.written);
    const std::string otherRide = ReadBytes(WStringToUtf8(shorter.dataFile.GetPath()));
    RemoveSegmentFolders();
    Record(5, [](int, VMvParameter&) {});
    // The read back is the last reading of the temporary file.
    const std::wstring first = dir_.wpath() + L"/first";
    fs::create_directories(P(first));
    size_t reads = 0;
    {
        ReadBackSwap counter(first, 0, "");
        ASSERT_TRUE(WriteFile(0, first, fallback_, context_).written);
        reads = counter.Reads();
    }
    ASSERT_GT(reads, 0u);
    const std::wstring second = dir_.wpath() + L"/second";
    fs::create_directories(P(second));
    LogCapture log;
    ReadBackSwap swap(second, reads, otherRide);
    const VRideFileResult r = WriteFile(0, second, fallback_, context_);
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Записанный файл не читается: " + second + L"/"));
    EXPECT_TRUE(fs::is_empty(P(second)));
}

// A way without its track code gives a file that does not open as a ride's
// file: the save is not taken for done.
TEST_F(Assembly, FileThatDoesNotReadBackIsNoSave)
{
    aprinfo_.wayName = L"";
    Record(3, [](int, VMvParameter&) {});
    LogCapture log;
    const VRideFileResult r = SaveSegmentFolder(GetSegmentFolder(0), out_, fallback_, context_);
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Записанный файл не открывается как файл поездки: "));
    // Said once; no marking of curves is tried on such a file.
    EXPECT_FALSE(log.Contains(L"Записанный файл не читается"));
    EXPECT_FALSE(log.Contains(L"Отсутствуют кривые для записи в файл"));
    // Nothing of it under any name, and no mark of a save begun; the
    // recording stays for the recovery.
    EXPECT_TRUE(fs::is_empty(P(out_)));
    EXPECT_TRUE(fs::exists(P(GetStreamFileName(0, L"absCoord").GetPath())));
    EXPECT_TRUE(ReadSegmentSaveMark(GetSegmentFolder(0)).temporary.empty());
}

// A closed part saved: its file in place under its name, nothing else in
// the folder (the temporary name is gone), and its recording removed.
TEST_F(Assembly, SaveLeavesTheWholeFileAndRemovesTheRecording)
{
    Record(50, [](int, VMvParameter&) {});
    const VRideFileResult r = SaveSegmentFolder(GetSegmentFolder(0), out_, fallback_, context_);
    ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
    EXPECT_FALSE(r.empty);
    EXPECT_EQ(r.dataFile.GetFolder(), out_ + L"/");
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(P(out_)))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{P(r.dataFile.GetPath()).filename().string()});
    EXPECT_FALSE(fs::exists(P(GetSegmentFolder(0))));
    EXPECT_EQ(Reopen(r)->GetPointCount(), 50u);
}

// A part closed before any of its frames was recorded: nothing to save,
// nothing lost; its recording goes without an error.
TEST_F(Assembly, PartWithoutFramesIsRemovedWithNothingWritten)
{
    Record(0, [](int, VMvParameter&) {});
    LogCapture log;
    const VRideFileResult r = SaveSegmentFolder(GetSegmentFolder(0), out_, fallback_, context_);
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(r.empty);
    EXPECT_EQ(log.Count(VLOG_ERROR, L""), 0u);
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Запись " + GetSegmentFolder(0) + L" не содержит кадров, файл не записывается"));
    EXPECT_TRUE(fs::is_empty(P(out_)));
    EXPECT_FALSE(fs::exists(P(GetSegmentFolder(0))));
}

TEST_F(Assembly, SideTrackRunsBecomeSections)
{
    const std::vector<int> sideway{0, 0, 1, 1, 1, 0, 0, 1, 1};
    Record(9, [&](int i, VMvParameter& f) { f.sideway = sideway[static_cast<size_t>(i)] != 0; });
    const VRideFileResult r = Write();
    ASSERT_TRUE(r.written);
    auto ds = Reopen(r);
    ASSERT_TRUE(ds->Load(SIDEWAYS));
    ASSERT_EQ(ds->GetSideways().GetCount(), 2u);
    EXPECT_EQ(ds->GetSideways().GetItem(0), (VSideway{2, 5, 3}));
    EXPECT_EQ(ds->GetSideways().GetItem(1), (VSideway{7, 8, 3}));
}

TEST_F(Assembly, MissingCoordinatesWriteNothing)
{
    Record(3, [](int, VMvParameter&) {});
    fs::remove(P(GetStreamFileName(0, L"absCoord").GetPath()));
    LogCapture log;
    const VRideFileResult r = Write();
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.answer, L"Отсутствует абсолютная координата. Файл не может быть сохранён");
    EXPECT_TRUE(log.Contains(VLOG_ERROR, r.answer));
    EXPECT_TRUE(fs::is_empty(P(out_)));
}

// A fault stream one record short is left out with its warning, and the
// gap flags it would have given stay clear.
TEST_F(Assembly, ShortFaultStreamIsLeftOut)
{
    auto record = [this] {
        RemoveSegmentFolders();
        Record(4, [](int i, VMvParameter& f) {
            f.zazorLeft.value = i == 1 ? 9.0f : -1.0f;
            f.zazorLeft.corrupt = true;  // "handCorrupt" bit 20 on every frame
        });
    };
    // "corrupt" one record short: left out with its warning.
    record();
    const std::wstring corrupt = GetStreamFileName(0, L"corrupt").GetPath();
    fs::resize_file(P(corrupt), 3 * 4);
    LogCapture log;
    VRideFileResult r = Write();
    ASSERT_TRUE(r.written);
    EXPECT_TRUE(log.Has(L"Файл недоступен или поврежден (" + corrupt + L") - число кадров 3"));
    auto ds = Reopen(r);
    EXPECT_FALSE(ds->HasBlock(CORRUPT_BLOCK));
    EXPECT_TRUE(ds->HasBlock(HAND_CORRUPT_BLOCK));
    EXPECT_TRUE(ds->HasBlock(CORRUPT_EXT_BLOCK));

    // "handCorrupt" short, or whole: the gap's flag stays clear, or comes through.
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        record();
        if (!whole)
            fs::resize_file(P(GetStreamFileName(0, L"handCorrupt").GetPath()), 3 * 4);
        r = Write();
        ASSERT_TRUE(r.written);
        ds = Reopen(r);
        EXPECT_EQ(ds->HasBlock(HAND_CORRUPT_BLOCK), whole);
        ASSERT_TRUE(ds->Load(ZAZOR_LEFT)) << WStringToUtf8(ds->GetLastMessage());
        ASSERT_EQ(ds->GetZazorList(ZAZOR_LEFT).GetCount(), 1u);
        EXPECT_EQ(ds->GetZazorList(ZAZOR_LEFT).GetItem(0).corrupt, whole);
    }
}

// The sheets of the graph folder become the ride's pictures, ordered by kind
// and frame: the kind from the prefix (G, X, E), the sheet's number and frame
// from the name. A name of another prefix and a sheet that cannot be read are
// logged and left out; a file of another name is passed over.
TEST_F(Assembly, GraphSheetsBecomePictures)
{
    Record(3, [](int, VMvParameter&) {});
    const std::wstring graph = GetSegmentFolder(0) + L"/graph";
    const std::string folder = WStringToUtf8(graph);
    for (const char* name : {"X_1_5.png", "G_3_12.png", "E_2_7.png", "Q_1_1.png", "notes.txt"})
        WriteBytes(folder + "/" + name, name);
    // A name the program's encoding cannot give back: the sheet is found but
    // cannot be opened under the name it is given.
    WriteBytes(folder + "/G_4_1.\xff", "lost");
    LogCapture log;
    const VRideFileResult r = Write();
    ASSERT_TRUE(r.written);
    EXPECT_TRUE(log.Has(L"Файл " + graph + L"/Q_1_1.png: некорректный префикс типа ленты"));
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Не удалось загрузить изображение из файла " + graph + L"/G_4_1."));
    EXPECT_EQ(log.Count(VLOG_ERROR, L"notes"), 0u);
    auto ds = Reopen(r);
    ASSERT_TRUE(ds->Load(TRACKMEASURE));
    const VPictureList& pictures = ds->GetPictureList(TRACKMEASURE);
    struct Sheet {
        int32_t channel;
        int32_t number;
        int32_t frame;
        const char* bytes;
    };
    const Sheet expected[] = {{5, 2, 7, "E_2_7.png"}, {3, 3, 12, "G_3_12.png"}, {4, 1, 5, "X_1_5.png"}};
    ASSERT_EQ(pictures.GetCount(), std::size(expected));
    for (uint64_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(expected[k].bytes);
        const VPicture& p = pictures.GetItem(k);
        EXPECT_EQ(p.channel, expected[k].channel);
        EXPECT_EQ(p.number, expected[k].number);
        EXPECT_EQ(p.frameIndex, expected[k].frame);
        EXPECT_EQ(std::string(p.image.begin(), p.image.end()), expected[k].bytes);
    }
}

// The ride's data source: the one the recording was started with, else the
// network reception's when the first frame recorded came from it (the
// "hadrware" byte of the frame), else the other text; a missing stream tells
// of no network.
TEST_F(Assembly, DataSourceFromTheFirstFrame)
{
    const std::wstring network = L"сеть (мирвал)";
    const std::wstring other = L"не сетевой приём (мирвал)";
    struct Case {
        const char* what;
        std::vector<bool> fromNetwork;  // a frame each
        bool streamRemoved;
        const wchar_t* started;  // the recording's own source
        std::wstring expected;
    };
    const Case cases[] = {
        {"no frame from the network", {false, false, false}, false, L"", other},
        {"the first frame only", {true, false, false}, false, L"", network},
        {"a single frame", {true}, false, L"", network},
        {"all but the first", {false, true, true}, false, L"", other},
        {"no stream", {true, true}, true, L"", other},
        {"the recording's own", {true, true}, false, L"файл [ride 7.inm]", L"файл [ride 7.inm]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveSegmentFolders();
        start_.sourceText = c.started;
        Record(static_cast<int>(c.fromNetwork.size()),
               [&](int i, VMvParameter& f) { f.versionFlag = c.fromNetwork[static_cast<size_t>(i)]; });
        if (c.streamRemoved)
            fs::remove(P(GetStreamFileName(0, L"hadrware").GetPath()));
        const VRideFileResult r = Write();
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        EXPECT_EQ(Reopen(r)->GetDescription().GetText(VDescriptionField::DataSource), c.expected);
    }
}

// A sheet's name is taken whole or not at all: both numbers of every digit
// (several digits each), a number with anything after it leaves the file out;
// a folder of a sheet's name is looked into, not taken for a sheet.
TEST_F(Assembly, GraphSheetNamesAreReadWhole)
{
    Record(3, [](int, VMvParameter&) {});
    const std::string graph = WStringToUtf8(GetSegmentFolder(0) + L"/graph");
    WriteBytes(graph + "/G_10_12.png", "gpng");
    WriteBytes(graph + "/G_2x_5.png", "bad first");
    WriteBytes(graph + "/G_2_5x.png", "bad second");
    fs::create_directories(graph + "/X_7_8");
    WriteBytes(graph + "/X_7_8/E_4_9.png", "epng");
    LogCapture log;
    const VRideFileResult r = Write();
    ASSERT_TRUE(r.written);
    EXPECT_EQ(log.Count(VLOG_ERROR, Utf8ToWString(graph)), 0u);
    auto ds = Reopen(r);
    ASSERT_TRUE(ds->Load(TRACKMEASURE));
    const VPictureList& pictures = ds->GetPictureList(TRACKMEASURE);
    std::vector<std::tuple<int32_t, int32_t, int32_t>> got;  // channel, number, frame
    for (uint64_t i = 0; i < pictures.GetCount(); ++i)
        got.emplace_back(pictures.GetItem(i).channel, pictures.GetItem(i).number, pictures.GetItem(i).frameIndex);
    EXPECT_EQ(got, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{5, 4, 9}, {3, 10, 12}}));
}

// The working zero lines go to the file point for point under their own
// codes; a missing or empty point file leaves its block out.
TEST_F(Assembly, ZeroLinesFromTheirPointFiles)
{
    struct Case {
        const wchar_t* written;
        int32_t code;
        const wchar_t* empty;  // nullptr: no file
        int32_t emptyCode;
    };
    const Case cases[] = {{L"zeroLinePlan", ZEROLINE_PLAN, L"zeroLineLevel", ZEROLINE_LEVEL},
                          {L"zeroLineLevel", ZEROLINE_LEVEL, nullptr, ZEROLINE_PLAN}};
    const std::vector<double> values{0.0, 1.5, 250.0, -2.25};
    for (const Case& c : cases) {
        SCOPED_TRACE(WStringToUtf8(c.written));
        RemoveSegmentFolders();
        Record(3, [](int, VMvParameter&) {});
        WriteBytes(WStringToUtf8(GetStreamFileName(0, c.written).GetPath()),
                   std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double)));
        if (c.empty)
            WriteBytes(WStringToUtf8(GetStreamFileName(0, c.empty).GetPath()), "");
        LogCapture log;
        const VRideFileResult r = Write();
        ASSERT_TRUE(r.written);
        const std::wstring other = c.code == ZEROLINE_PLAN ? L"zeroLineLevel" : L"zeroLinePlan";
        EXPECT_TRUE(log.Has(std::wstring(L"Записывается параметр: ") + c.written));
        EXPECT_TRUE(log.Has(L"Записывается параметр: " + other));
        EXPECT_TRUE(log.Has(other + L" пуст"));
        EXPECT_FALSE(log.Has(std::wstring(c.written) + L" пуст"));
        auto ds = Reopen(r);
        EXPECT_FALSE(ds->HasBlock(c.emptyCode));
        ASSERT_TRUE(ds->Load(c.code));
        const VPointList& points = ds->GetZeroLine(c.code).GetBreakPoints();
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0].x, 0.0);
        EXPECT_EQ(points[0].y, 1.5);
        EXPECT_EQ(points[1].x, 250.0);
        EXPECT_EQ(points[1].y, -2.25);
    }
}

// The ride start: the first frame time after 2000 and before now, else the
// descriptor's ride time, else the segment's file time.
TEST_F(Assembly, RideStartFromTheFrameTimes)
{
    ScopedEnv tz("TZ", "Europe/Berlin");
    struct Case {
        std::vector<uint32_t> times;
        time64_t descriptorRide;
        time64_t expected;  // -1: the file time
    };
    const uint32_t y1999 = 946594800;  // 1999-12-31 00:00 local
    const uint32_t y2000 = 946681200;  // 2000-01-01 00:00 local: not after it
    const Case cases[] = {
        {{0, 0, 0}, 1700000000, 1700000000},
        {{0, y1999, 1690000000}, 1700000000, 1690000000},
        {{y2000, y2000 + 1, 1690000000}, 1700000000, y2000 + 1},
        {{1690000000, 1690000001, 1690000002}, 1700000000, 1690000000},
        {{0, 0, 0}, 0, -1},
        {{0, 0, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        RemoveSegmentFolders();
        start_.rideStart = c.descriptorRide > 0 ? LocalStandardTime(c.descriptorRide) : VTime::Zero();
        Record(3, [&](int i, VMvParameter& f) { f.rideTime = c.times[static_cast<size_t>(i)]; });
        const time64_t fileTime = ReadRideDescriptor(0).fileTime;
        const VRideFileResult r = Write();
        ASSERT_TRUE(r.written);
        auto ds = Reopen(r);
        EXPECT_EQ(ds->GetDescription().GetTime(VDescriptionField::RideTime).ToTimeT(),
                  c.expected < 0 ? fileTime : c.expected);
    }
    // The first good stamp far into the stream, past the first 16 384 the
    // reader takes at once.
    RemoveSegmentFolders();
    start_.rideStart = LocalStandardTime(1700000000);
    Record(20000, [](int i, VMvParameter& f) { f.rideTime = i < 19990 ? 0u : 1690000000u + static_cast<uint32_t>(i); });
    const VRideFileResult r = Write();
    ASSERT_TRUE(r.written);
    EXPECT_EQ(Reopen(r)->GetDescription().GetTime(VDescriptionField::RideTime).ToTimeT(), 1690019990);
}

TEST_F(Assembly, ChiefRoadAndAnswerText)
{
    SetDetectOption(L"CHIEF", L"Опция");
    SetDetectOption(L"ACCOMPANIED", L"Сопровождающий");
    context_.options = VSingleton<VDetectOptions>::Snapshot();
    start_.chief = L"";
    start_.roadText = L"";
    start_.rideId.guid = L"g\"1\\";
    Record(3, [](int, VMvParameter&) {});
    const VRideFileResult r = Write();
    ASSERT_TRUE(r.written);
    auto ds = Reopen(r);
    const VHeaderAddon& h = ds->GetHeaderAddon();
    EXPECT_EQ(h.Get(h.CHIEF), L"Опция");
    EXPECT_EQ(h.Get(h.ACCOMPANIED), L"Сопровождающий");
    EXPECT_EQ(h.Get(h.SESSION_ID), L"g\"1\\");
    EXPECT_NE(r.answer.find(L"\"siteid\": \"0\""), std::wstring::npos);
    std::istringstream json(WStringToUtf8(r.answer));
    boost::property_tree::ptree tree;
    ASSERT_NO_THROW(boost::property_tree::read_json(json, tree)) << WStringToUtf8(r.answer);
    EXPECT_EQ(tree.get<std::string>("guid"), "g\"1\\");
    EXPECT_EQ(tree.get<std::string>("vzt"), WStringToUtf8(r.dataFile.GetPath()));
    EXPECT_EQ(tree.get<std::string>("system"), "1");
}

// A recording cut short by a crash is cut to the frames that every
// per-frame stream holds, whatever the size of its records, a part of a
// record not counting; each stream then keeps exactly those frames, the
// last one included, in rising order. A missing stream or one recorded per
// event does not cut. A finished recording keeps the frames of its
// coordinate, and a stream short of them is left out.
TEST_F(Assembly, RecoveredRideKeepsTheFramesEveryStreamHolds)
{
    constexpr int kRecorded = 8;
    struct Cut {
        const wchar_t* stream;
        int bytes;  // -1: the file removed
    };
    struct Case {
        const char* what;
        bool recovered;
        bool falling;
        std::vector<Cut> cuts;
        uint32_t frames;
        bool widthKept;
    };
    const Case cases[] = {
        {"whole", true, false, {}, 8, true},
        {"width shortest", true, false, {{L"width", 6 * 4}, {L"level", 7 * 4}}, 6, true},
        {"a part of a record", true, false, {{L"width", 6 * 4 + 3}, {L"level", 7 * 4}}, 6, true},
        {"coordinate shortest", true, false, {{L"absCoord", 5 * 8 + 7}, {L"width", 6 * 4}}, 5, true},
        {"one-byte records", true, false, {{L"hadrware", 7}}, 7, true},
        {"eight-byte records", true, false, {{L"gpsLat", 7 * 8 - 1}}, 6, true},
        {"falling", true, true, {{L"width", 6 * 4}, {L"dpp", 7 * 4}}, 6, true},
        {"width missing", true, false, {{L"width", -1}}, 8, false},
        {"events and mark", true, false, {{L"oversteps", 0}, {L"rfid", 0}, {L"flag_finalized", 0}}, 8, true},
        {"finished, width short", false, false, {{L"width", 7 * 4}}, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveSegmentFolders();
        auto coord = [&](int i) { return c.falling ? 200.0 - i : 100.0 + i; };
        Record(kRecorded, [&](int i, VMvParameter& f) {
            f.correctedAbsCoord = coord(i);
            f.width.value = 1520.0f + static_cast<float>(i);
            f.level.value = static_cast<float>(i % 3) + 1.0f;
            f.dpp = 1000 + static_cast<uint32_t>(i);
        });
        for (const Cut& cut : c.cuts) {
            const std::string path = WStringToUtf8(GetStreamFileName(0, cut.stream).GetPath());
            if (cut.bytes < 0)
                fs::remove(path);
            else if (fs::exists(path))
                fs::resize_file(path, static_cast<uintmax_t>(cut.bytes));
            else
                WriteBytes(path, std::string(static_cast<size_t>(cut.bytes), '\0'));
        }
        context_.recovered = c.recovered;
        const VRideFileResult r = Write();
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        EXPECT_EQ(r.frameCount, c.frames);
        auto ds = Reopen(r);
        ASSERT_EQ(ds->GetPointCount(), c.frames);
        ASSERT_TRUE(ds->Load(ABS_COORD));
        ASSERT_TRUE(ds->Load(LEVEL));
        ASSERT_TRUE(ds->Load(DPP));
        ASSERT_EQ(ds->GetParameter(LEVEL).GetCount(), c.frames);
        ASSERT_EQ(ds->GetUlongParameter(DPP).GetCount(), c.frames);
        ASSERT_EQ(ds->HasBlock(WIDTH), c.widthKept);
        if (c.widthKept) {
            ASSERT_TRUE(ds->Load(WIDTH));
            ASSERT_EQ(ds->GetParameter(WIDTH).GetCount(), c.frames);
        }
        for (uint32_t j = 0; j < c.frames; ++j) {
            const int frame = static_cast<int>(c.falling ? c.frames - 1 - j : j);
            EXPECT_EQ(ds->GetAbsCoord().GetItem(j), coord(frame)) << j;
            EXPECT_EQ(ds->GetParameter(LEVEL).GetItem(j), static_cast<float>(frame % 3) + 1.0f) << j;
            EXPECT_EQ(ds->GetUlongParameter(DPP).GetItem(j), 1000u + static_cast<uint32_t>(frame)) << j;
            if (c.widthKept) {
                EXPECT_EQ(ds->GetParameter(WIDTH).GetItem(j), 1520.0f + static_cast<float>(frame)) << j;
            }
        }
    }
}

// The ride's direction: rising when its first coordinate is below its last,
// falling otherwise, equal ends included; a frame without a coordinate at
// either end says nothing of the direction, the nearest frame with one does.
TEST_F(Assembly, DirectionFromTheFirstAndLastCoordinates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double above = std::nextafter(100.0, 200.0);
    struct Case {
        std::vector<double> recorded;
        int direction;
    };
    const Case cases[] = {
        {{100, 101, 102}, 1},
        {{102, 101, 100}, -1},
        {{100, 101, 100}, -1},
        {{100, 99, above}, 1},
        {{above, 101, 100}, -1},
        {{nan, 101, 102}, 1},
        {{nan, nan, 101, 102}, 1},
        {{100, 101, nan}, 1},
        {{nan, 101, 100, nan}, -1},
        {{102, 101, nan, nan}, -1},
        {{nan, nan}, -1},
        {{100}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.recorded));
        const VRideFileResult r = WriteCoordinates(c.recorded);
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        auto ds = Reopen(r);
        EXPECT_EQ(ds->GetSignFactor(), c.direction);
        ASSERT_TRUE(ds->Load(ABS_COORD));
        std::vector<double> stored = c.recorded;
        if (c.direction < 0)
            std::reverse(stored.begin(), stored.end());
        EXPECT_TRUE(SameCoordinates(ds->GetAbsCoord().GetData(), stored))
            << ::testing::PrintToString(ds->GetAbsCoord().GetData());
    }
}

// The section the answer text gives runs from the smallest coordinate to the
// largest, wherever they lie in the ride, the road is the one at their
// middle, and the station span goes from the first coordinate to the last in
// the order recorded; frames without a coordinate count for none of them.
TEST_F(Assembly, SectionRoadAndSpanFromTheCoordinates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [from, to, road] : {std::tuple{0.0, 1500.0, 1}, std::tuple{1500.0, 3000.0, 2}}) {
        VAprinfoDistRecord pch;
        pch.base = from;
        pch.end = to;
        pch.roadCode = road;
        aprinfo_.pchList.Add(pch);
    }
    for (const auto& [from, name] : {std::pair{0.0, L"А"}, std::pair{1000.0, L"Б"}, std::pair{2000.0, L"В"}}) {
        VAprinfoPntRecord station;
        station.base = from;
        station.end = from + 1000.0;
        station.isThere = true;
        station.name = name;
        aprinfo_.pntList.Add(station);
    }
    struct Case {
        std::vector<double> recorded;
        const wchar_t* span;
        const wchar_t* road;
        const char* begin;  // km and m
        const char* end;
    };
    const Case cases[] = {
        {{nan, 1150, 900, 2300, 2100}, L"Б - В", L"2", "101 900", "103 300"},
        {{2100, 2300, 900, 1150, nan}, L"В - Б", L"2", "101 900", "103 300"},
        // No coordinate at all: the section is the way's point 0.
        {{nan, nan}, L"А - А", L"1", "101 0", "101 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.recorded));
        const VRideFileResult r = WriteCoordinates(c.recorded);
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        auto ds = Reopen(r);
        EXPECT_EQ(ds->GetDescription().GetText(VDescriptionField::RoadCode), c.road);
        EXPECT_EQ(ds->GetDescription().GetText(VDescriptionField::SectionText), c.span);
        boost::property_tree::ptree answer;
        std::istringstream json(WStringToUtf8(r.answer));
        ASSERT_NO_THROW(boost::property_tree::read_json(json, answer)) << WStringToUtf8(r.answer);
        EXPECT_EQ(answer.get<std::string>("beg_km") + " " + answer.get<std::string>("beg_m"), c.begin);
        EXPECT_EQ(answer.get<std::string>("end_km") + " " + answer.get<std::string>("end_m"), c.end);
    }
}

// Constant streams (a float value, the GPS status, the side-track flag) are
// kept when the ride's own WRITE_ZEROS is 1 or more and dropped when it is
// 0; without a value of its own the ride takes the process's setting. The
// process reads its setting once, from its settings file: each case saves
// its ride in a process of its own whose file gives the setting.
TEST_F(Assembly, ConstantStreamsFollowTheRidesWriteZeros)
{
    struct Case {
        int ride;
        int process;
        bool kept;
    };
    const Case cases[] = {{-1, 0, false}, {-1, 1, true}, {0, 1, false}, {0, 0, false}, {1, 0, true}, {2, 0, true}};
    const std::string settings = GetDebugFilePath(VDebugFile::Settings);
    enum : int { Width = 1, GpsStatus = 2, SideTrack = 4, NotWritten = 8, SettingReadBefore = 16 };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ride " << c.ride << ", process " << c.process);
        // No other thread runs here that could hold a lock across the fork.
        ASSERT_EQ(testing_support::ThreadsOfThisProcess(), 1);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            WriteBytes(settings, "WRITE_ZEROS = " + std::to_string(c.process) + "\n");
            const bool taken = WRITE_ZEROS::Instance().value == c.process;
            fs::remove(settings);
            if (!taken)
                _exit(SettingReadBefore);
            Record(4, [](int, VMvParameter& f) {
                f.width.value = 1520.0f;
                f.gpsStat = 3;
                f.sideway = true;
            });
            context_.writeZeros = c.ride;
            const VRideFileResult r = SaveSegmentFolder(GetSegmentFolder(0), out_, fallback_, context_);
            VDataSet ds;
            if (!r.written || !ds.Open(r.dataFile, VDataSet::OpenedForReading))
                _exit(NotWritten);
            int kept = 0;
            kept |= ds.HasBlock(WIDTH) ? Width : 0;
            kept |= ds.HasBlock(GPS_STATUS) ? GpsStatus : 0;
            if (ds.Load(SIDEWAYS) && ds.GetSideways().GetCount() == 1 && ds.GetSideways().GetItem(0) == VSideway{0, 3, 3})
                kept |= SideTrack;
            _exit(kept);
        }
        const testing_support::VChildEnd end = testing_support::WaitForChild(pid, testing_support::kChildBound);
        ASSERT_TRUE(end.ended && WIFEXITED(end.status)) << end.failure;
        const int status = end.status;
        ASSERT_NE(WEXITSTATUS(status), SettingReadBefore) << "the process read its WRITE_ZEROS before the test";
        EXPECT_EQ(WEXITSTATUS(status), c.kept ? Width | GpsStatus | SideTrack : 0);
    }
}

// The blocks of the ride's integer streams keep the tags of the file
// format: 1 for the four fault words and the measuring computer's codes, 0
// for the coordinate, the counters and the GPS status.
TEST_F(Assembly, StoredBlocksKeepTheirTags)
{
    Record(3, [](int i, VMvParameter& f) { f.gpsStat = static_cast<int16_t>(i); });
    const VRideFileResult r = Write();
    ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
    auto ds = Reopen(r);
    const std::pair<int32_t, int32_t> tags[] = {
        {ABS_COORD, 0},     {CORRUPT_BLOCK, 1}, {CORRUPT_EXT_BLOCK, 1}, {HAND_CORRUPT_BLOCK, 1},
        {HAND_CORRUPT_EXT_BLOCK, 1}, {PPR_FILE_CODE, 1}, {PPR_KADR_CODE, 1}, {PPR_DPP, 1},
        {DPP, 0},           {RA_SYSCOORD, 0},   {LOCAL_TIME, 0},        {RIDE_TIME, 0},
        {GPS_STATUS, 0},
    };
    for (const auto& [code, tag] : tags) {
        SCOPED_TRACE(code);
        VDataBlock block;
        ASSERT_TRUE(block.Load(ds->GetFile(), GetParameterBlockType(code), true)) << WStringToUtf8(block.GetStatus());
        EXPECT_EQ(block.GetTag(), tag);
    }
}

// The history says when and by what version the file was made, and only
// where it is so, that the ride was recovered or its corrected coordinate
// saved; the header names the ride's drawing where the recording gave one.
TEST_F(Assembly, HistoryAndHeaderTellHowTheFileWasMade)
{
    const std::wstring recovered = L"Файл восстановлен из записи прерванной поездки";
    const std::wstring corrected = L"В файл сохранена скорректированная координата";
    struct Case {
        bool recovered;
        const wchar_t* corrected;
        const wchar_t* dfx;
    };
    const Case cases[] = {{false, L"Нет", L"/rides/a.dfx"}, {true, L"Да", L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recovered);
        RemoveSegmentFolders();
        SetDetectOption(L"SAVE_CORRECTED_COORDINATE", c.corrected);
        context_.options = VSingleton<VDetectOptions>::Snapshot();
        context_.recovered = c.recovered;
        start_.dfxPath = c.dfx;
        Record(3, [](int, VMvParameter&) {});
        const VRideFileResult r = Write();
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        auto ds = Reopen(r);
        ASSERT_TRUE(ds->Load(HISTORY));
        const VHistory& history = ds->GetHistory();
        ASSERT_GT(history.GetCount(), 0u);
        EXPECT_EQ(history.GetItem(0).code, -1);
        // The moment to the second.
        const std::wregex created(L"Файл создан \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d "
                                  L"программой Мирвал версии .+");
        EXPECT_TRUE(std::regex_match(history.GetItem(0).text, created)) << WStringToUtf8(history.GetItem(0).text);
        std::vector<std::wstring> texts;
        for (uint64_t k = 0; k < history.GetCount(); ++k)
            texts.push_back(history.GetItem(k).text);
        const auto has = [&](const std::wstring& text) {
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        };
        EXPECT_EQ(has(recovered), c.recovered);
        EXPECT_EQ(has(corrected), c.recovered);
        EXPECT_FALSE(has(L"В файл сохранена разметка кривых и модельных кривых"));
        const VHeaderAddon& h = ds->GetHeaderAddon();
        EXPECT_EQ(h.Get(h.DFX_PATH), c.dfx);
    }
}

// A per-frame stream one record short of the ride is left out whole: the
// list or the block it would give is not stored, with the warning of its
// kind where the stream is one that must be there.
TEST_F(Assembly, ShortStreamsAreLeftOut)
{
    constexpr int kFrames = 4;
    struct Case {
        const wchar_t* stream;  // null: none cut
        int32_t code;
        const wchar_t* warning;  // the end of the warning; null: none
    };
    const Case cases[] = {
        {nullptr, 0, nullptr},
        {L"buttons", OP_MARKS, L"число записей 3"},
        {L"gpsStatus", GPS_STATUS, L"число записей 3"},
        {L"wayPassed", RFID, nullptr},
        {L"sideway", SIDEWAYS, nullptr},
        {L"pprFileCode", PPR_FILE_CODE, L"число кадров 3"},
        {L"dpp", DPP, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream ? WStringToUtf8(c.stream) : "none");
        RemoveSegmentFolders();
        Record(kFrames, [](int i, VMvParameter& f) {
            f.wayPassed = 0.25 * i;
            f.marks[2] = i == 1;
            f.gpsStat = static_cast<int16_t>(i);
            // A tag at the first frame too: a path cut short and filled
            // out with zeros would still place it.
            f.rfidTag = i <= 1 ? 7 : 0;
            f.sideway = i == 1 || i == 2;
            f.dpp = 10 + static_cast<uint32_t>(i);
        });
        std::wstring path;
        if (c.stream) {
            path = GetStreamFileName(0, c.stream).GetPath();
            fs::resize_file(P(path), fs::file_size(P(path)) / kFrames * (kFrames - 1));
        }
        LogCapture log;
        const VRideFileResult r = Write();
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        auto ds = Reopen(r);
        for (const int32_t code : {OP_MARKS, GPS_STATUS, RFID, SIDEWAYS, PPR_FILE_CODE, DPP})
            EXPECT_EQ(ds->HasBlock(code), code != c.code) << code;
        if (c.stream) {
            const std::wstring warning = L"Файл недоступен или поврежден (" + path + L") - ";
            if (c.warning)
                EXPECT_TRUE(log.Has(warning + c.warning));
            else
                EXPECT_FALSE(log.Contains(warning));
        }
    }
}

// The lists of events keep their first entry and an only one, and a ride
// without any stores none of their blocks: a mark at the first frame, one
// deviation or two, no side track but on the last frame (too short to be
// one), and no curves found. A missing deviation file is warned of; an
// empty one (a ride without deviations) is not.
TEST_F(Assembly, EventListsKeepTheirFirstAndOnlyEntries)
{
    SetDetectOption(L"SAVE_CURVE_MARKS", L"Да");
    SetDetectOption(L"SAVE_MODEL_CURVES", L"Да");
    context_.options = VSingleton<VDetectOptions>::Snapshot();
    context_.writeZeros = 1;
    for (const int deviations : {-1, 0, 1, 2}) {
        SCOPED_TRACE(deviations);
        RemoveSegmentFolders();
        {
            VRideRecorder recorder;
            recorder.AddSegment(aprinfo_, start_);
            for (int i = 0; i < 5; ++i) {
                VMvParameter f = MakeRecorderFrame(i, 100.0 + i, 0);
                // The button whose frame word is 1.
                f.marks[7] = i == 0 && deviations == 1;
                f.sideway = i == 4;
                recorder.WriteFrame(f);
            }
            for (int k = 0; k < deviations; ++k)
                recorder.WriteOverstep(*FullStoredDeviation(101.0 + k));
            recorder.FinalizeAll();
        }
        const std::wstring oversteps = GetStreamFileName(0, L"oversteps").GetPath();
        if (deviations < 0)
            fs::remove(P(oversteps));
        LogCapture log;
        const VRideFileResult r = Write();
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        auto ds = Reopen(r);
        // Missing, the file is warned of; empty, it is a ride without deviations.
        EXPECT_EQ(log.Has(L"Файл недоступен или поврежден (" + oversteps + L") - число записей 0"), deviations < 0);
        EXPECT_EQ(ds->HasBlock(OVRS3), deviations > 0);
        if (deviations > 0) {
            ASSERT_TRUE(ds->Load(OVRS3));
            EXPECT_EQ(ds->GetOverstepList().GetOversteps().size(), static_cast<size_t>(deviations));
        }
        EXPECT_EQ(ds->HasBlock(OP_MARKS), deviations == 1);
        if (deviations == 1) {
            ASSERT_TRUE(ds->Load(OP_MARKS));
            ASSERT_EQ(ds->GetOpMarks().GetCount(), 1u);
            EXPECT_EQ(ds->GetOpMarks().GetItem(0).index, 0u);
        }
        for (const int32_t code : {RFID, SIDEWAYS, CURVE_MARKS, MODEL_CURVES})
            EXPECT_FALSE(ds->HasBlock(code)) << code;
    }
}

// A sleeper tag read where the path passed lies outside the ride's path, or
// is not a number, marks no point; the others are stored in the order of
// their points, two at one point in the order read. A ride whose tags all
// lie off its path is saved without the list.
TEST_F(Assembly, SleeperTagsOffThePathAreDropped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<tmpSpalaIdStructure> tags;
        std::vector<std::pair<uint64_t, int32_t>> stored;  // index, value
    };
    const Case cases[] = {
        {"some on the path",
         {{9.0f, 5}, {nan, 6}, {0.5f, 7}, {-1.0f, 9}, {0.0f, 8}, {0.5f, 4}},
         {{0, 8}, {2, 7}, {2, 4}}},
        {"none on the path", {{9.0f, 5}, {nan, 6}, {-1.0f, 9}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveSegmentFolders();
        Record(4, [](int i, VMvParameter& f) { f.wayPassed = 0.25 * i; });
        WriteStream(GetSegmentFolder(0), L"rfid", c.tags);
        const VRideFileResult r = Write();
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        auto ds = Reopen(r);
        ASSERT_EQ(ds->HasBlock(RFID), !c.stored.empty());
        if (c.stored.empty())
            continue;
        ASSERT_TRUE(ds->Load(RFID));
        std::vector<std::pair<uint64_t, int32_t>> stored;
        for (const VSpalaMarker& m : ds->GetRfidMarks().GetItems())
            stored.emplace_back(m.index, m.value);
        EXPECT_EQ(stored, c.stored);
    }
}

// The ride's calculation options reach the marking done at the save: a ride
// that starts in a turn of the course gets its automatic side track at the
// start only where the turn is larger than the smallest curve angle of the
// options the ride was given.
TEST_F(Assembly, MarkingAtTheSaveFollowsTheRidesCalcOptions)
{
    // The course is computed with the program's own options, read at its start.
    VSingleton<VCalcOptions>::SetInitialized();
    SetDetectOption(L"SAVE_CURVE_MARKS", L"Да");
    context_.options = VSingleton<VDetectOptions>::Snapshot();
    struct Case {
        const wchar_t* minCurveAngle;  // minutes; null: the options not given
        bool sideTrack;
    };
    // The course turns by 0.1 rad (about 344 minutes) over the start.
    const Case cases[] = {{nullptr, true}, {L"300", true}, {L"400", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minCurveAngle ? WStringToUtf8(c.minCurveAngle) : "none");
        RemoveSegmentFolders();
        // The curvature of the turn keeps the span of the curves off the
        // start; the plan's zero line gives the marking a curve to look for.
        Record(400, [](int i, VMvParameter& f) {
            f.curv.value = i < 100 ? 50.0f : 0.0f;
            f.kurs.value = static_cast<float>(0.002 * std::min(i, 50));
            f.dpp = static_cast<uint32_t>(i);
        });
        WriteStream(GetSegmentFolder(0), L"zeroLinePlan", std::vector<double>{300, 0, 320, 30, 340, 30, 360, 0});
        context_.calcOptions = nullptr;
        if (c.minCurveAngle) {
            auto calc = std::make_shared<VCalcOptions>();
            SetOptionValue(*calc, L"MIN_CURVE_ANGLE", c.minCurveAngle);
            context_.calcOptions = calc;
        }
        const VRideFileResult r = Write();
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        auto ds = Reopen(r);
        bool atStart = false;
        if (ds->Load(SIDEWAYS))
            for (const VSideway& s : ds->GetSideways().GetItems())
                atStart = atStart || (s.kind == 2 && s.begin == 0);
        EXPECT_EQ(atStart, c.sideTrack);
    }
}

TEST(AnswerText, ExactLayoutAndEscapes)
{
    VRideAnswer a;
    a.path = L"/rides/ride 1.vzt";
    a.road = L"17";
    a.directionCode = L"27001";
    a.trackCode = L"1";
    a.beginKm = 101;
    a.beginM = 234.5f;
    a.endKm = 103;
    a.endM = 12.25f;
    a.guid = L"G";
    a.fragment = L"F";
    EXPECT_EQ(MakeRideAnswerText(a),
              L"{\"system\": \"1\", \"vzt\": \"/rides/ride 1.vzt\", \"siteid\": \"17\", \"upnom\": \"27001\", "
              L"\"putnom\": \"1\", \"beg_km\": \"101\", \"beg_m\": \"234.5\", \"end_km\": \"103\", \"end_m\": "
              L"\"12.25\", \"guid\": \"G\", \"fragid\": \"F\"}");
    EXPECT_EQ(EscapeJsonString(L"a\"b\\c\nd\x01"), L"a\\\"b\\\\c\\nd\\u0001");
}

// A planned folder that cannot hold the file: one warning, the file in the
// fallback folder; both failing: false, an error and no answer.
TEST_F(Assembly, FallbackFolder)
{
    Record(3, [](int, VMvParameter&) {});
    const std::wstring blocked = dir_.wpath() + L"/file";
    WriteBytes(WStringToUtf8(blocked), "not a folder");
    LogCapture log;
    VRideFileResult r = WriteFile(0, blocked + L"/sub", fallback_, context_);
    ASSERT_TRUE(r.written);
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Не удалось создать файл (" + blocked + L"/sub/"));
    EXPECT_EQ(r.dataFile.GetFolder(), fallback_ + L"/");
    ASSERT_EQ(notifier_.Messages().size(), 1u);
    EXPECT_EQ(notifier_.Messages()[0].caption, L"Предупреждение");
    EXPECT_NE(notifier_.Messages()[0].text.find(L"\nФайл будет сохранен в папку " + fallback_), std::wstring::npos);
    EXPECT_NE(r.answer.find(EscapeJsonString(r.dataFile.GetPath())), std::wstring::npos);

    r = WriteFile(0, blocked + L"/sub", blocked + L"/other", context_);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(r.answer, L"");
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"Не удалось создать файл (" + blocked + L"/other/"));
    ASSERT_EQ(notifier_.Messages().size(), 3u);
    EXPECT_EQ(notifier_.Messages()[2].caption, L"Ошибка");

    // Without a notifier the operator's messages go to the log.
    context_.notifier = nullptr;
    log.Restart();
    r = WriteFile(0, blocked + L"/sub", fallback_, context_);
    ASSERT_TRUE(r.written);
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Предупреждение: Не удалось создать файл (" + blocked + L"/sub/"));
    EXPECT_EQ(notifier_.Messages().size(), 3u);
}

// A ride whose zero lines give one curve keeps that curve, and its model,
// in the file, without a warning that there are none. A marking that fails
// (the calculation options not set up yet) is logged, and the ride is saved
// all the same.
TEST_F(Assembly, OneCurveOfTheZeroLinesIsSaved)
{
    // The calculation options are new and not set up when the test starts.
    for (const bool ready : {false, true}) {
        SCOPED_TRACE(ready);
        if (ready)
            SetCalcOption(L"USE_CONVERGENCE", L"Нет");
        RecordOneCurve();
        LogCapture log;
        const VRideFileResult r = Write();
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        EXPECT_FALSE(log.Contains(L"Отсутствуют кривые для записи в файл"));
        EXPECT_FALSE(log.Contains(L"Отсутствуют модельные кривые для записи в файл"));
        EXPECT_EQ(log.Contains(VLOG_ERROR, L"Разметка кривых по нулевым линиям не выполнена: "), !ready);
        auto ds = Reopen(r);
        if (!ready)
            continue;
        ASSERT_TRUE(ds->Load(CURVE_MARKS)) << WStringToUtf8(ds->GetLastMessage());
        ASSERT_TRUE(ds->Load(MODEL_CURVES)) << WStringToUtf8(ds->GetLastMessage());
        EXPECT_EQ(ds->GetCurveList(CURVE_MARKS).GetCount(), 1u);
        ASSERT_EQ(ds->GetCurveList(MODEL_CURVES).GetCount(), 1u);
        EXPECT_TRUE(ds->GetCurveList(MODEL_CURVES).GetItem(0).IsModel());
        // The history tells of the curves saved with the ride, once.
        ASSERT_TRUE(ds->Load(HISTORY));
        int told = 0;
        for (uint64_t k = 0; k < ds->GetHistory().GetCount(); ++k)
            told += ds->GetHistory().GetItem(k).text == L"В файл сохранена разметка кривых и модельных кривых";
        EXPECT_EQ(told, 1);
    }
}

// A disk that fills while the ride is saved. With room for the ride but not
// for its curves the ride stands as its first save left it, the failure of
// the curves logged; without room for the ride there is no save: the answer
// names what was not written, the log has it, no file is left under any
// name, and the recording stays for the next try.
TEST_F(Assembly, DiskThatFillsWhileSaving)
{
    SetCalcOption(L"USE_CONVERGENCE", L"Нет");
    RecordOneCurve();
    const VRideFileResult whole = Write();
    ASSERT_TRUE(whole.written) << WStringToUtf8(whole.answer);
    const uint64_t size = fs::file_size(P(whole.dataFile.GetPath()));
    ASSERT_TRUE(Reopen(whole)->HasBlock(MODEL_CURVES));
    const auto files = [&] { return std::distance(fs::directory_iterator(P(out_)), fs::directory_iterator()); };
    {
        RecordOneCurve();
        LogCapture log;
        VRideFileResult r;
        {
            FileSizeLimit limit(size - 300);
            r = Write();
        }
        ASSERT_TRUE(r.written) << WStringToUtf8(r.answer);
        EXPECT_TRUE(log.Contains(VLOG_ERROR,
                                 L"Разметка кривых не записана в файл: Следующие параметры не были записаны:"));
        EXPECT_EQ(Reopen(r)->GetPointCount(), 400u);
    }
    {
        RecordOneCurve();
        const auto before = files();
        LogCapture log;
        VRideFileResult r;
        {
            FileSizeLimit limit(size / 2);
            r = SaveSegmentFolder(GetSegmentFolder(0), out_, fallback_, context_);
        }
        EXPECT_FALSE(r.written);
        // A ride that is not saved gets no curve marking to save after it.
        EXPECT_FALSE(log.Contains(L"Разметка кривых не записана в файл"));
        // The answer in the log, a line a record.
        const std::wstring first = L"Следующие параметры не были записаны:";
        EXPECT_EQ(r.answer.substr(0, first.size() + 1), first + L"\n") << WStringToUtf8(r.answer);
        EXPECT_TRUE(log.Has(first));
        EXPECT_EQ(files(), before);
        EXPECT_TRUE(fs::exists(P(GetStreamFileName(0, L"absCoord").GetPath())));
        EXPECT_TRUE(ReadSegmentSaveMark(GetSegmentFolder(0)).temporary.empty());
    }
}

TEST_F(Assembly, ModelCurvesWithoutCurveMarksSaveOnce)
{
    SetDetectOption(L"SAVE_MODEL_CURVES", L"Да");
    SetDetectOption(L"SAVE_CURVE_MARKS", L"Нет");
    context_.options = VSingleton<VDetectOptions>::Snapshot();
    Record(3, [](int, VMvParameter&) {});
    LogCapture log;
    const VRideFileResult r = Write();
    ASSERT_TRUE(r.written);
    EXPECT_FALSE(log.Contains(L"Отсутствуют кривые для записи в файл"));
    auto ds = Reopen(r);
    EXPECT_FALSE(ds->HasBlock(CURVE_MARKS));
    EXPECT_FALSE(ds->HasBlock(MODEL_CURVES));

    SetDetectOption(L"SAVE_CURVE_MARKS", L"Да");
    context_.options = VSingleton<VDetectOptions>::Snapshot();
    log.Restart();
    ASSERT_TRUE(Write().written);
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Отсутствуют кривые для записи в файл"));
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Отсутствуют модельные кривые для записи в файл"));
}

}  // namespace rideassembly_test
