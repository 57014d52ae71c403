#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/strlib.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/receiverasio.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/intake/inmcsv.h"
#include "calclib/intake/testing/framebuilder.h"
#include "calclib/intake/testing/framefile.h"
#include "calclib/intake/testing/ridemaker.h"

namespace replay_test {

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::VRecordingClock;
using testing_support::WaitFor;

struct Replay {
    std::shared_ptr<VRecordingClock> clock = std::make_shared<VRecordingClock>();
    VMvRideDescr ride;

    VReceiverSettings Settings(int dump = 0) const
    {
        VReceiverSettings s;
        s.dumpInm = dump;
        s.hasDecodeContext = true;
        s.clock = clock;
        return s;
    }
    void File(const std::string& path, int32_t source, uint64_t first, uint64_t last)
    {
        ride.dataSource = source;
        ride.inm.fileName = VFileName(std::wstring(path.begin(), path.end()));
        ride.inm.firstFrame = first;
        ride.inm.lastFrame = last;
        ride.inm.lastWriteTime = 0x1'6000'0005LL;  // low 32 bits: 0x60000005
    }
};

size_t IndexOf(const std::vector<std::wstring>& texts, const std::wstring& text)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == text)
            return i;
    }
    return texts.size();
}

std::vector<VMvImportedParameter> Take(VMvReceiverASIO& rx, size_t most = SIZE_MAX)
{
    std::vector<VMvImportedParameter> out;
    std::lock_guard<std::mutex> lock(rx.GetQueue().mutex);
    for (; !rx.GetQueue().frames.empty() && out.size() < most; rx.GetQueue().frames.pop_front())
        out.push_back(rx.GetQueue().frames.front());
    return out;
}

// A fast replay of 100 frames from frame 5: all queued in order with the
// stream flag cleared and the side-track flag copied, a zero time replaced
// by the file's, the end of the file raised and logged, and the text dump
// written.
TEST(FileReceiver, FastReplayOfARange)
{
    TempDir dir;
    const testing_support::VRideMaker maker({}, [](size_t i, testing_support::VFrameBuilder& b) {
        b.Version(9, true);
        if (i == 50)
            b.Set(L"timeLow", 0).Set(L"timeHigh", 0);
    });
    const std::string path = dir.file("ride.inm");
    ASSERT_TRUE(testing_support::WriteFrameFile(path, maker, 120));
    Replay r;
    r.File(path, kDataSourceInmFast, 5, 104);
    LogCapture log;
    VMvReceiverASIO rx(r.Settings(1));
    rx.SetDumpFolder(dir.wpath());
    GetSideTrackFlag() = true;
    ASSERT_TRUE(rx.Start(r.ride, L""));
    ASSERT_TRUE(WaitFor([&] { return log.Contains(VLOG_INFO, L"FileReceiver: завершение работы"); }));
    GetSideTrackFlag() = false;
    EXPECT_TRUE(rx.endOfFile.get());
    const std::vector<std::wstring> texts = log.Texts();
    EXPECT_LT(IndexOf(texts, L"FileReceiver: конец файла"), IndexOf(texts, L"FileReceiver: завершение работы"));
    const std::vector<VMvImportedParameter> got = Take(rx);
    ASSERT_EQ(got.size(), 100u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].absCoord, maker.Coord(5 + i));
        EXPECT_FALSE(got[i].versionFlag);
        EXPECT_TRUE(got[i].sideway);
    }
    EXPECT_EQ(got[45].rideTime, 0x60000005u);
    EXPECT_EQ(got[44].rideTime, maker.Frame(49).timeHigh() * 65536u + maker.Frame(49).timeLow());
    EXPECT_TRUE(r.clock->Pacing().empty());

    std::string expected = "\xEF\xBB\xBF" + WStringToUtf8(FormatInmCsvHeader(9));
    for (size_t i = 5; i < 105; ++i)
        expected += WStringToUtf8(FormatInmCsvLine(maker.Frame(i), 0));
    EXPECT_EQ(testing_support::ReadBytes(dir.file("inm.csv")), ToTextMode(expected));
    rx.Stop();
    EXPECT_FALSE(rx.endOfFile.get());
}

// A consumer that never drains: two blocks go in (the bound is looked at
// after a block), then the replay waits, pauses and goes on as toggled, and
// stops without reaching the end.
TEST(FileReceiver, BoundPauseAndStop)
{
    TempDir dir;
    const testing_support::VRideMaker maker;
    const std::string path = dir.file("ride.inm");
    ASSERT_TRUE(testing_support::WriteFrameFile(path, maker, 4000));
    Replay r;
    r.File(path, kDataSourceInmFast, 0, 3999);
    LogCapture log;
    VMvReceiverASIO rx(r.Settings());
    ASSERT_TRUE(rx.Start(r.ride, L""));
    ASSERT_TRUE(WaitFor([&] { return r.clock->BoundWaits() > 2; }));
    EXPECT_EQ(rx.GetQueue().Size(), 2048u);

    rx.pauseToggle.set();
    ASSERT_TRUE(WaitFor([&] { return log.Contains(VLOG_DEBUG, L"FileReceiver: пауза"); }));
    // While paused nothing comes, however much room there is.
    EXPECT_EQ(Take(rx, 2000).size(), 2000u);
    SleepMs(150);
    EXPECT_EQ(rx.GetQueue().Size(), 48u);
    rx.pauseToggle.set();
    ASSERT_TRUE(WaitFor([&] { return log.Contains(VLOG_DEBUG, L"FileReceiver: продолжение поездки"); }));
    ASSERT_TRUE(WaitFor([&] { return rx.GetQueue().Size() == 48u + 1024u; }));

    rx.pauseToggle.set();
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::wstring> texts = log.Texts();
        return std::count(texts.begin(), texts.end(), L"FileReceiver: пауза") == 2;
    }));
    rx.Stop();
    EXPECT_FALSE(rx.endOfFile.get());
    EXPECT_FALSE(log.Contains(L"FileReceiver: конец файла"));
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"FileReceiver: завершение работы"));
    EXPECT_EQ(rx.GetQueue().Size(), 1072u);
}

// The pause of a simulated ride after a block: the path at the block's mean
// speed, 1 ms a millimetre at 1 m/s or less, a falling path taken whole.
TEST(FileReceiver, PacingOfASimulatedRide)
{
    struct Case {
        double step;   // m, first to last frame
        float speed;   // km/h
        uint64_t ms;
    };
    const Case cases[] = {
        {20.0, 36.0f, 2000},     {20.0, 2.0f, 20000},   {800.0, 36.0f, 80000},  {-2.0, 3.6f, 2000},
        {-2.0, 36.0f, 200},      {20.0, -36.0f, 2000},  {20.0, 3.6f, 20000},    {20.0, 3.61f, 19944},
        {0.0, 36.0f, 0},
    };
    auto block = [](const Case& c, size_t n) {
        std::vector<VMeasurementFrame> frames;
        for (size_t i = 0; i < n; ++i) {
            testing_support::VFrameBuilder b;
            b.Set(L"wayPassed", 1000.0 + c.step * static_cast<double>(i) / static_cast<double>(n - 1));
            b.Set(L"speed", c.speed);
            b.Version(9);
            frames.push_back(b.Frame());
        }
        return frames;
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeReplayPacing(block(c, 64).data(), 64), c.ms) << c.step << " m at " << c.speed;
    EXPECT_EQ(ComputeReplayPacing(nullptr, 0), 0u);

    // The same blocks in a file, replayed as a simulated ride.
    TempDir dir;
    std::vector<VMeasurementFrame> all;
    for (size_t k = 0; k < 4; ++k) {
        const std::vector<VMeasurementFrame> b = block(cases[k], 64);
        all.insert(all.end(), b.begin(), b.end());
    }
    all.push_back(all.back());
    const std::string path = dir.file("ride.inm");
    ASSERT_TRUE(testing_support::WriteFrameFile(path, all));
    Replay r;
    r.File(path, kDataSourceInmRide, 0, all.size() - 1);
    LogCapture log;
    VMvReceiverASIO rx(r.Settings());
    ASSERT_TRUE(rx.Start(r.ride, L""));
    ASSERT_TRUE(WaitFor([&] { return rx.endOfFile.get(); }));
    rx.Stop();
    EXPECT_EQ(r.clock->Pacing(), (std::vector<uint64_t>{2000, 20000, 60000, 2000}));
    EXPECT_TRUE(log.Contains(VLOG_WARN, L"Имитация поездки: коррекция таймера ожидания 80000 -> 60000"));
    EXPECT_TRUE(log.Contains(VLOG_DEBUG, L"Имитация поездки: step: 20.00; avgSpeed: 10.00; sleepTimer: 2000"));
    EXPECT_EQ(rx.GetQueue().Size(), all.size());
}

// A file shorter than its range: only the whole frames read are queued (a
// cut last frame is no frame), then the end of the file. A missing file
// does not start.
TEST(FileReceiver, ShortFileAndMissingFile)
{
    TempDir dir;
    const testing_support::VRideMaker maker;
    const std::string path = dir.file("ride.inm");
    ASSERT_TRUE(testing_support::WriteFrameFile(path, maker, 10));
    {
        std::string bytes = testing_support::ReadBytes(path);
        bytes += bytes.substr(0, 100);
        testing_support::WriteBytes(path, bytes);
    }
    for (int32_t source : {kDataSourceInmFast, kDataSourceInmRide}) {
        Replay r;
        r.File(path, source, 2, 49);
        LogCapture log;
        VMvReceiverASIO rx(r.Settings());
        ASSERT_TRUE(rx.Start(r.ride, L""));
        ASSERT_TRUE(WaitFor([&] { return rx.endOfFile.get(); }));
        rx.Stop();
        const std::vector<VMvImportedParameter> got = Take(rx);
        ASSERT_EQ(got.size(), 8u) << source;
        EXPECT_DOUBLE_EQ(got.back().absCoord, maker.Coord(9));
        EXPECT_TRUE(log.Contains(VLOG_WARN, L"короче заданного диапазона")) << source;
    }
    Replay r;
    r.File(dir.file("missing.inm"), kDataSourceInmFast, 0, 9);
    VMvReceiverASIO rx(r.Settings());
    EXPECT_FALSE(rx.Start(r.ride, L""));
    EXPECT_EQ(rx.GetQueue().Size(), 0u);
}

}  // namespace

}  // namespace replay_test
