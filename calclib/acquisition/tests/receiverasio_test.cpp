#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/receiverasio.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "baselib/encoding.h"
#include "baselib/strlib.h"
#include "calclib/intake/inmcsv.h"
#include "calclib/intake/testing/framebuilder.h"
#include "calclib/intake/testing/ridemaker.h"

namespace receiverasio_test {

namespace {

using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::VFakeSensor;
using testing_support::WaitFor;

VReceiverSettings Settings(uint16_t port, int dump = 0)
{
    VReceiverSettings s;
    s.port = port;
    s.dumpInm = dump;
    s.reconnectPauseMs = 20;
    s.reconnectPauseMaxMs = 40;
    s.hasDecodeContext = true;
    return s;
}

std::string Bytes(const std::vector<VMeasurementFrame>& frames)
{
    std::string out;
    for (const VMeasurementFrame& f : frames)
        out.append(reinterpret_cast<const char*>(f.Data()), VMeasurementFrame::kSize);
    return out;
}

// The queued records, taken out.
std::vector<VMvImportedParameter> Take(VMvReceiverASIO& rx)
{
    std::vector<VMvImportedParameter> out;
    std::lock_guard<std::mutex> lock(rx.GetQueue().mutex);
    for (; !rx.GetQueue().frames.empty(); rx.GetQueue().frames.pop_front())
        out.push_back(rx.GetQueue().frames.front());
    return out;
}

const VMvRideDescr kNetworkRide;

// Three whole frames, then 1000 bytes, then the peer closes: four frames,
// the 488 bytes of the fifth dropped; the receiver connects again and the
// next connection starts on a frame boundary.
TEST(NetworkReceiver, ConnectionClosedInsideAFrame)
{
    VFakeSensor sensor;
    LogCapture log;
    VMvReceiverASIO rx(Settings(sensor.Port()));
    ASSERT_TRUE(rx.Start(kNetworkRide, L"127.0.0.1"));
    ASSERT_TRUE(sensor.Accept());
    const testing_support::VRideMaker maker;
    const std::string first = Bytes(maker.Frames(5));
    ASSERT_TRUE(sensor.Send(first.data(), 3 * 512));
    ASSERT_TRUE(sensor.Send(first.data() + 3 * 512, 1000));
    sensor.Close();
    ASSERT_TRUE(WaitFor([&] { return log.Contains(VLOG_INFO, L"NetworkReceiver: соединение прекращено"); }));
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"NetworkReceiver: соединение установлено"));
    EXPECT_EQ(rx.GetQueue().Size(), 4u);

    ASSERT_TRUE(sensor.Accept());
    const std::string next = Bytes(maker.Frames(2, 10));
    ASSERT_TRUE(sensor.Send(next.data(), next.size()));
    ASSERT_TRUE(WaitFor([&] { return rx.GetQueue().Size() == 6; }));
    rx.Stop();
    const std::vector<VMvImportedParameter> got = Take(rx);
    ASSERT_EQ(got.size(), 6u);
    const double expected[] = {maker.Coord(0), maker.Coord(1), maker.Coord(2), maker.Coord(3), maker.Coord(10), maker.Coord(11)};
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_DOUBLE_EQ(got[i].absCoord, expected[i]) << i;
}

// Frames cut into 100-byte pieces come out whole: the raw dump holds the
// bytes sent, and the records are those of the frames.
TEST(NetworkReceiver, FramesInPiecesComeOutByteForByte)
{
    TempDir dir;
    VFakeSensor sensor;
    VMvReceiverASIO rx(Settings(sensor.Port(), 2));
    rx.SetDumpFolder(dir.wpath());
    ASSERT_TRUE(rx.Start(kNetworkRide, L"127.0.0.1"));
    ASSERT_TRUE(sensor.Accept());
    const testing_support::VRideMaker maker;
    const std::vector<VMeasurementFrame> frames = maker.Frames(20);
    const std::string bytes = Bytes(frames);
    for (size_t at = 0; at < bytes.size(); at += 100) {
        ASSERT_TRUE(sensor.Send(bytes.data() + at, std::min<size_t>(100, bytes.size() - at)));
        if (at < 4000)
            SleepMs(1);
    }
    ASSERT_TRUE(WaitFor([&] { return rx.GetQueue().Size() == frames.size(); }));
    rx.Stop();
    EXPECT_EQ(ReadBytes(dir.file("inmdump.inm")), bytes);
    const std::vector<VMvImportedParameter> got = Take(rx);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].absCoord, frames[i].absCoord());
        EXPECT_EQ(got[i].dpp, frames[i].dpp());
    }
}

// The stream origin: 0 before the first frame, then by bit 15 of the
// version word for versions above 3; the side-track flag goes into every
// frame.
TEST(NetworkReceiver, StreamOriginAndSideTrack)
{
    VFakeSensor sensor;
    VMvReceiverASIO rx(Settings(sensor.Port()));
    EXPECT_EQ(rx.GetStreamOrigin(), kStreamNone);
    ASSERT_TRUE(rx.Start(kNetworkRide, L"127.0.0.1"));
    ASSERT_TRUE(sensor.Accept());
    EXPECT_EQ(rx.GetStreamOrigin(), kStreamNone);
    struct Case {
        int version;
        bool flag;
        int32_t origin;
        bool sideTrack;
    };
    const Case cases[] = {
        {4, true, kStreamOriginal, false}, {4, false, kStreamDuplicate, true},
        {3, true, kStreamDuplicate, false}, {9, true, kStreamOriginal, true},
    };
    const testing_support::VRideMaker maker;
    size_t sent = 0;
    for (const Case& c : cases) {
        GetSideTrackFlag() = c.sideTrack;
        testing_support::VFrameBuilder b(maker.Frame(sent));
        b.Version(c.version, c.flag);
        ASSERT_TRUE(sensor.Send(b.Frame().Data(), VMeasurementFrame::kSize));
        ++sent;
        ASSERT_TRUE(WaitFor([&] { return rx.GetQueue().Size() == sent; }));
        EXPECT_EQ(rx.GetStreamOrigin(), c.origin) << c.version << " " << c.flag;
        std::lock_guard<std::mutex> lock(rx.GetQueue().mutex);
        EXPECT_EQ(rx.GetQueue().frames.back().sideway, c.sideTrack);
    }
    GetSideTrackFlag() = false;
    rx.Stop();
    EXPECT_EQ(rx.GetQueue().Size(), sent);
}

// DUMP_INM 2 with the folder set after the second frame: the raw dump holds
// the frames from the third on; the text dump all lines, in order, after a
// byte-order mark and one header.
TEST(NetworkReceiver, DumpsWhenTheFolderComesLate)
{
    TempDir dir;
    VFakeSensor sensor;
    VMvReceiverASIO rx(Settings(sensor.Port(), 2));
    ASSERT_TRUE(rx.Start(kNetworkRide, L"127.0.0.1"));
    ASSERT_TRUE(sensor.Accept());
    const testing_support::VRideMaker maker;
    const std::vector<VMeasurementFrame> frames = maker.Frames(6);
    const std::string bytes = Bytes(frames);
    ASSERT_TRUE(sensor.Send(bytes.data(), 2 * 512));
    ASSERT_TRUE(WaitFor([&] { return rx.GetQueue().Size() == 2; }));
    rx.SetDumpFolder(dir.wpath());
    ASSERT_TRUE(sensor.Send(bytes.data() + 2 * 512, bytes.size() - 2 * 512));
    ASSERT_TRUE(WaitFor([&] { return rx.GetQueue().Size() == 6; }));
    rx.Stop();
    EXPECT_EQ(ReadBytes(dir.file("inmdump.inm")), bytes.substr(2 * 512));
    const std::string text = ReadBytes(dir.file("inm.csv"));
    ASSERT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
    std::string expected = "\xEF\xBB\xBF" + WStringToUtf8(FormatInmCsvHeader(9));
    for (const VMeasurementFrame& f : frames)
        expected += WStringToUtf8(FormatInmCsvLine(f, 0));
    EXPECT_EQ(text, ToTextMode(expected));
}

// Nobody listens: Start returns at once, the failure is logged once while
// the receiver keeps trying, and Stop returns promptly.
TEST(NetworkReceiver, NothingListeningAndNoSuchHost)
{
    struct Case {
        const wchar_t* host;
        const wchar_t* text;
    };
    for (const Case c : {Case{L"127.0.0.1", L"NetworkReceiver: нет соединения с 127.0.0.1:"},
                         Case{L"no-such-host.invalid", L"NetworkReceiver: не удалось найти адрес no-such-host.invalid"}}) {
        VFakeSensor sensor;
        sensor.StopListening();
        LogCapture log;
        VMvReceiverASIO rx(Settings(sensor.Port()));
        ASSERT_TRUE(rx.Start(kNetworkRide, c.host));
        ASSERT_TRUE(WaitFor([&] { return log.Contains(VLOG_ERROR, c.text); }));
        SleepMs(200);  // several more attempts, 20 to 40 ms apart
        const auto before = std::chrono::steady_clock::now();
        rx.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << c.host;
        size_t lines = 0;
        for (const std::wstring& t : log.TextsAtLevel(VLOG_ERROR))
            lines += t.find(c.text) != std::wstring::npos;
        EXPECT_EQ(lines, 1u) << c.host;
        EXPECT_FALSE(log.Contains(L"соединение установлено"));
        EXPECT_EQ(rx.GetQueue().Size(), 0u);
    }
}

// A ride thread that does not drain: the queue stops at its mark, one error
// line for the episode, and a line when it has room again.
TEST(NetworkReceiver, QueueStopsAtItsMark)
{
    VFakeSensor sensor;
    LogCapture log;
    VReceiverSettings s = Settings(sensor.Port());
    s.queueMark = 10;
    VMvReceiverASIO rx(s);
    ASSERT_TRUE(rx.Start(kNetworkRide, L"127.0.0.1"));
    ASSERT_TRUE(sensor.Accept());
    const testing_support::VRideMaker maker;
    const std::string bytes = Bytes(maker.Frames(40));
    ASSERT_TRUE(sensor.Send(bytes.data(), 25 * 512));
    ASSERT_TRUE(WaitFor([&] { return log.Contains(VLOG_ERROR, L"очередь кадров заполнена"); }));
    SleepMs(50);
    EXPECT_EQ(rx.GetQueue().Size(), 10u);
    EXPECT_EQ(Take(rx).back().absCoord, maker.Coord(9));
    ASSERT_TRUE(sensor.Send(bytes.data() + 25 * 512, 512));
    ASSERT_TRUE(WaitFor([&] { return rx.GetQueue().Size() == 1; }));
    EXPECT_EQ(Take(rx).front().absCoord, maker.Coord(25));
    rx.Stop();
    EXPECT_TRUE(log.Contains(VLOG_ERROR, L"очередь кадров освободилась, отброшено кадров: 15"));
    size_t full = 0;
    for (const std::wstring& t : log.TextsAtLevel(VLOG_ERROR))
        full += t.find(L"заполнена") != std::wstring::npos;
    EXPECT_EQ(full, 1u);
}

// A queue still full when the receiver stops: the episode is reported open
// with its count, never as freed.
TEST(NetworkReceiver, EpisodeOpenAtStopIsReportedOpen)
{
    VFakeSensor sensor;
    LogCapture log;
    VReceiverSettings s = Settings(sensor.Port());
    s.queueMark = 10;
    VMvReceiverASIO rx(s);
    ASSERT_TRUE(rx.Start(kNetworkRide, L"127.0.0.1"));
    ASSERT_TRUE(sensor.Accept());
    const testing_support::VRideMaker maker;
    const std::string bytes = Bytes(maker.Frames(25));
    ASSERT_TRUE(sensor.Send(bytes.data(), bytes.size()));
    ASSERT_TRUE(WaitFor([&] { return log.Contains(VLOG_ERROR, L"очередь кадров заполнена"); }));
    SleepMs(100);  // the rest of the frames, dropped
    EXPECT_EQ(rx.GetQueue().Size(), 10u);
    rx.Stop();
    size_t open = 0;
    for (const std::wstring& t : log.TextsAtLevel(VLOG_ERROR))
        open += t.find(L"остановлен при заполненной очереди кадров, отброшено кадров: 15") != std::wstring::npos;
    EXPECT_EQ(open, 1u);
    EXPECT_FALSE(log.Contains(L"освободилась"));
}

// With a mark of one frame an episode still ends once the queue is empty.
TEST(NetworkReceiver, EpisodeEndsWithAMarkOfOne)
{
    VFakeSensor sensor;
    LogCapture log;
    VReceiverSettings s = Settings(sensor.Port());
    s.queueMark = 1;
    VMvReceiverASIO rx(s);
    ASSERT_TRUE(rx.Start(kNetworkRide, L"127.0.0.1"));
    ASSERT_TRUE(sensor.Accept());
    const testing_support::VRideMaker maker;
    const std::string bytes = Bytes(maker.Frames(4));
    ASSERT_TRUE(sensor.Send(bytes.data(), 3 * 512));
    ASSERT_TRUE(WaitFor([&] { return log.Contains(VLOG_ERROR, L"очередь кадров заполнена"); }));
    SleepMs(50);
    EXPECT_EQ(Take(rx).front().absCoord, maker.Coord(0));
    ASSERT_TRUE(sensor.Send(bytes.data() + 3 * 512, 512));
    ASSERT_TRUE(WaitFor([&] { return rx.GetQueue().Size() == 1; }));
    // Ended while the receiver runs, not only at its stop.
    EXPECT_TRUE(WaitFor([&] { return log.Contains(VLOG_ERROR, L"очередь кадров освободилась, отброшено кадров: 2"); }));
    rx.Stop();
    EXPECT_FALSE(log.Contains(L"остановлен при заполненной"));
}

// Stopped and started again, the receiver connects anew; the settings of
// the process give the debug line of DUMP_INM.
TEST(NetworkReceiver, StartsAgainAfterStop)
{
    LogCapture log;
    VFakeSensor sensor;
    VReceiverSettings s = Settings(sensor.Port());
    VMvReceiverASIO rx(s);
    EXPECT_TRUE(log.Contains(VLOG_DEBUG, L"Отладочная опция DUMP_INM = 0"));
    const testing_support::VRideMaker maker;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(rx.Start(kNetworkRide, L"127.0.0.1"));
        ASSERT_TRUE(sensor.Accept());
        const std::string bytes = Bytes(maker.Frames(3, 3 * round));
        ASSERT_TRUE(sensor.Send(bytes.data(), bytes.size()));
        ASSERT_TRUE(WaitFor([&] { return rx.GetQueue().Size() == 3u * (round + 1); }));
        rx.Stop();
    }
    EXPECT_EQ(Take(rx).back().absCoord, maker.Coord(5));
}

}  // namespace

}  // namespace receiverasio_test
