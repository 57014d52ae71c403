#include "calclib/ridecontrol/broadcast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/testing/fakesensor.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ridecontrol/controlmessages.h"
#include "calclib/ridecontrol/ridecontrol.h"
#include "calclib/ridecontrol/testing/fakerideoutput.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"
#include "calclib/ridecontrol/testing/udpcatcher.h"

namespace registration_test {

using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::UdpCatcher;

TEST(BroadcastUdpMessage, ThreeDatagramsTwoHundredMillisecondsApart)
{
    for (const std::wstring& text : {std::wstring(L"Останов"), std::wstring()}) {
        UdpCatcher catcher("127.0.0.1");
        LogCapture log;
        const auto begin = std::chrono::steady_clock::now();
        BroadcastUdpMessage(catcher.Port(), text, "127.0.0.1");
        EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(400));
        const std::vector<std::string> got = catcher.WaitFor(3, std::chrono::seconds(5));
        ASSERT_EQ(got.size(), 3u);
        for (const std::string& d : got)
            EXPECT_EQ(d, WStringToUtf8(text));
        if (!text.empty()) {
            EXPECT_EQ(got[0].size(), 14u);
        }
        const auto times = catcher.Times();
        ASSERT_EQ(times.size(), 3u);
        // The sender waits 200 ms between the sends: the system stamps each
        // arrival as the datagram reaches the socket (on this host, within
        // the send), so however late the catcher reads them the gaps are
        // at least the waits. A burst of three would be microseconds apart.
        EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(190));
        EXPECT_GE(times[2] - times[1], std::chrono::milliseconds(190));
        EXPECT_EQ(log.TextsAtLevel(VLOG_DEBUG), std::vector<std::wstring>{L"Broadcast sent 3 times: " + text});
        EXPECT_EQ(log.Count(VLOG_ERROR, L""), 0u);
    }
}

TEST(BroadcastUdpMessage, SendErrorsAreLoggedPerTryAndNeverThrown)
{
    UdpCatcher catcher("127.0.0.1");
    LogCapture log;
    // Too long for one datagram: every send fails.
    const std::wstring text(70000, L'x');
    EXPECT_NO_THROW(BroadcastUdpMessage(catcher.Port(), text, "127.0.0.1"));
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Broadcast send_to: "), 3u);
    EXPECT_TRUE(log.Has(L"Broadcast sent 3 times: " + text));
    EXPECT_TRUE(catcher.WaitFor(1, std::chrono::milliseconds(100)).empty());

    // A destination that is no address: one line, nothing sent, no throw.
    log.Restart();
    EXPECT_NO_THROW(BroadcastUdpMessage(catcher.Port(), L"x", "not-an-address"));
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Broadcast address: "), 1u);
    EXPECT_TRUE(log.Has(L"Broadcast sent 3 times: x"));
}

// A path with what XML and JSON must escape.
const std::wstring kFolder = L"C:\\rides\\a&b";

struct Sent {
    std::uint16_t port;
    std::wstring text;
};

class RegistrationRide : public ::testing::Test {
protected:
    RegistrationRide() : ride_(testing_support::MakeDefectRideSpec()), process_(ride_)
    {
        frameFile_ = dir_.file("ride.inm");
        EXPECT_TRUE(ride_.WriteFrameFile(frameFile_));
    }

    // Starts a replay with the protocol, stops it once some frames have gone
    // through, and gives what was sent.
    std::vector<Sent> Ride(const std::wstring& protocol, const std::function<void(VMvRideDescr&)>& edit = {},
                           const std::function<void(VMvRideControl&)>& during = {})
    {
        VTime start = VTime::Zero();
        start.year = 2026;
        start.month = 3;
        start.day = 13;
        std::filesystem::create_directories(dir_.file("work"));
        VRideControlSetup setup = testing_support::MakeTestRideSetup(dir_.wfile(L"work"));
        if (gate_)
            setup.receiver->clock = gate_;
        if (clock_)
            setup.clock = clock_;
        setup.makeOutputs = [] { return std::make_shared<testing_support::FakeRideOutput>(); };
        auto sent = std::make_shared<std::vector<Sent>>();
        auto mutex = std::make_shared<std::mutex>();
        setup.broadcast = [sent, mutex](std::uint16_t port, const std::wstring& text) {
            std::lock_guard<std::mutex> lock(*mutex);
            sent->push_back({port, text});
        };
        VMvRideControl control(std::move(setup));
        descr_ = testing_support::DescribeGeneratedRide(ride_, frameFile_, start);
        descr_->formText = protocol;
        descr_->dataFolder = kFolder;
        // Held by the gate between two blocks when the test says.
        if (gate_)
            descr_->dataSource = kDataSourceInmRide;
        if (edit)
            edit(*descr_);
        EXPECT_TRUE(control.Start(descr_));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (control.frameCount.get() < 20 && !control.failed_flag.get() && !control.finished.get() &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (during)
            during(control);
        control.RequestStop();
        while (!control.finished.get() && !control.failed_flag.get() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(control.finished.get());
        rideId_ = control.rideId.get();
        lastFrame_ = control.lastFrame.get();
        for (VMvMessageData& m : control.TakeMessages())
            messages_.push_back(std::move(m));
        control.Stop();
        closed_ = control.TakeClosedRecordings();
        std::lock_guard<std::mutex> lock(*mutex);
        return *sent;
    }

    TempDir dir_;
    testing_support::VGeneratedRide ride_;
    testing_support::VRideProcessScope process_;
    std::string frameFile_;
    std::shared_ptr<VMvRideDescr> descr_;
    // The replay's clock when the test holds the replay; none: a fast one.
    std::shared_ptr<testing_support::VGateClock> gate_;
    // The ride thread's clock; none: the computer's.
    std::function<time64_t()> clock_;
    VHostInfo rideId_;
    VMvParameter lastFrame_;
    std::vector<VMvMessageData> messages_;
    // The recordings the ride closed, as the window takes them.
    std::vector<VMvClosedRecording> closed_;
};

// Sets the request and waits (bounded) until the ride thread cleared it,
// polling the messages as the window does.
void Request(VMvRideControl& control, threads::safe_flag& flag, std::vector<VMvMessageData>& messages)
{
    flag.set();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (flag.get() && !control.failed_flag.get() && std::chrono::steady_clock::now() < limit) {
        for (VMvMessageData& m : control.TakeMessages())
            messages.push_back(std::move(m));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(flag.get());
}

// Waits (bounded) until the ride thread has opened the next part; whether
// it has.
bool WaitForPartFinished(VMvRideControl& control)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!control.partFinished.get() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return control.partFinished.get();
}

// Waits (bounded) until the ride thread has positioned the frames, polling
// the messages as the window does.
void WaitForFrames(VMvRideControl& control, int64_t frames, std::vector<VMvMessageData>& messages)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (control.frameCount.get() < frames && !control.failed_flag.get() && !control.finished.get() &&
           std::chrono::steady_clock::now() < limit) {
        for (VMvMessageData& m : control.TakeMessages())
            messages.push_back(std::move(m));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(control.frameCount.get(), frames);
}

// The frame that lies at the absolute coordinate (the generated frames are
// a quarter of a metre apart from 0).
int64_t FrameAt(double x)
{
    return static_cast<int64_t>(x / testing_support::VGeneratedRide::kFrameStep);
}

using testing_support::MakeRoutePart;

const std::wstring kNoticeAhead = L"RideControl: 1000 м до смены направления";

std::vector<VMvMessageData> NoticesAhead(const std::vector<VMvMessageData>& messages)
{
    std::vector<VMvMessageData> found;
    for (const VMvMessageData& m : messages)
        if (m.kind == kMessageNotice && m.text == kNoticeAhead)
            found.push_back(m);
    return found;
}

TEST_F(RegistrationRide, ProtocolChoosesTheNotices)
{
    {
        LogCapture log;
        EXPECT_TRUE(Ride(L"").empty());
        EXPECT_EQ(log.Count(VLOG_INFO, L"ID участка поездки: "), 1u);
    }
    for (const wchar_t* other : {L"XML", L"abc"})
        EXPECT_TRUE(Ride(other).empty()) << WStringToUtf8(other);

    // XML: the data file's notice at the start, escaped so that it parses.
    const std::vector<Sent> xml = Ride(L"xml");
    ASSERT_EQ(xml.size(), 1u);
    EXPECT_EQ(xml[0].port, kRegistrationPort);
    ASSERT_EQ(xml[0].text.rfind(L"<?xml version='1.0' encoding='UTF-8'?>\n<registrationInfo><vzt>", 0), 0u);
    EXPECT_NE(xml[0].text.find(L"a&amp;b"), std::wstring::npos);
    {
        std::istringstream in(WStringToUtf8(xml[0].text));
        boost::property_tree::ptree tree;
        boost::property_tree::read_xml(in, tree);
        const std::string path = tree.get<std::string>("registrationInfo.vzt");
        EXPECT_NE(path.find("a&b"), std::string::npos) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".vzt");
    }

    // JSON: one notice, code 1, the fragment of the ride identifier, values
    // given back whole by a JSON reader.
    const std::vector<Sent> json = Ride(L"json", [](VMvRideDescr& d) {
        auto way = std::make_shared<VDirWay>(*d.route.front().dirWay);
        way->wayCode = L"1\"б";
        d.route.front().dirWay = way;
    });
    ASSERT_EQ(json.size(), 1u);
    std::istringstream in(WStringToUtf8(json[0].text));
    boost::property_tree::ptree tree;
    ASSERT_NO_THROW(boost::property_tree::read_json(in, tree)) << WStringToUtf8(json[0].text);
    EXPECT_EQ(tree.get<std::string>("common.code"), "1");
    const boost::property_tree::ptree& section = tree.get_child("common.livetra");
    EXPECT_EQ(Utf8ToWString(section.get<std::string>("fragid")), rideId_.fragment);
    EXPECT_EQ(section.get<std::string>("putnom"), "1\"б");
    EXPECT_NE(section.get<std::string>("vzt").find("rides/a&b/"), std::string::npos) << section.get<std::string>("vzt");
    EXPECT_FALSE(section.get<std::string>("beg_km").empty());
}

TEST_F(RegistrationRide, GivenPartTextIsKeptAndOnlyTheFragmentMade)
{
    const std::vector<Sent> json = Ride(L"json", [](VMvRideDescr& d) { d.route.front().host.guid = L"given"; });
    EXPECT_EQ(rideId_.guid, L"given");
    EXPECT_FALSE(rideId_.fragment.empty());
    EXPECT_EQ(json.size(), 1u);
    EXPECT_EQ(descr_->route.front().host.fragment, rideId_.fragment);
}

// A JSON ride tells of its part only with a way to name and a whole ride
// identifier: a route item without a way sends no notice (and never reads
// the way it lacks), and one that brings a fragment without its session
// announces nothing; the ride runs on either way.
TEST_F(RegistrationRide, NoNoticeWithoutAWayOrAWholeIdentifier)
{
    struct Case {
        const char* name;
        std::function<void(VMvRideDescr&)> edit;
        std::size_t announced;  // "ID участка поездки: "
    };
    const Case cases[] = {
        {"no way", [](VMvRideDescr& d) { d.route.front().dirWay = nullptr; }, 1},
        {"fragment alone",
         [](VMvRideDescr& d) {
             d.route.front().host.guid.clear();
             d.route.front().host.fragment = L"given";
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_TRUE(Ride(L"json", c.edit).empty());
        EXPECT_EQ(log.Count(VLOG_INFO, L"ID участка поездки: "), c.announced);
    }
    // With no identifier given the ride makes the whole of it, and tells.
    LogCapture log;
    const std::vector<Sent> sent = Ride(L"json", [](VMvRideDescr& d) { d.route.front().host = VHostInfo(); });
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(rideId_.guid.empty());
    EXPECT_FALSE(rideId_.fragment.empty());
    EXPECT_EQ(log.Count(VLOG_INFO, L"ID участка поездки: "), 1u);
}

// The fragment a JSON notice names.
std::wstring FragmentOf(const Sent& sent)
{
    std::istringstream in(WStringToUtf8(sent.text));
    boost::property_tree::ptree tree;
    boost::property_tree::read_json(in, tree);
    return Utf8ToWString(tree.get<std::string>("common.livetra.fragid"));
}

// The texts of the log lines that begin with the prefix.
std::vector<std::wstring> LinesBeginning(const LogCapture& log, const std::wstring& prefix)
{
    std::vector<std::wstring> found;
    for (const std::wstring& t : log.Texts())
        if (t.rfind(prefix, 0) == 0)
            found.push_back(t);
    return found;
}

TEST_F(RegistrationRide, RestartContinuesOnACopyOfTheCurrentItemInsertedAfterIt)
{
    LogCapture log;
    std::vector<VMvMessageData> seen;
    bool finishedPart = false;
    // A clock that stands still: the restart opens its part within the
    // same second as the first, and still gets a fragment of its own.
    clock_ = [] { return time64_t{1773400000}; };
    const std::vector<Sent> sent = Ride(
        L"json",
        [](VMvRideDescr& d) {
            d.route.push_back(d.route.front());
            d.route.push_back(d.route.front());
            d.route[1].dirWay = std::make_shared<VDirWay>(*d.route[1].dirWay);
            d.route[1].dirWay->wayCode = L"second";
        },
        [&](VMvRideControl& control) {
            Request(control, control.restartRequest, seen);
            // The request is cleared as the restart begins; the part is
            // finished once the next is open.
            finishedPart = WaitForPartFinished(control);
        });
    EXPECT_TRUE(finishedPart);
    ASSERT_EQ(descr_->route.size(), 4u);
    EXPECT_NE(descr_->route[1].dirWay->wayCode, L"second");
    EXPECT_EQ(descr_->route[2].dirWay->wayCode, L"second");
    EXPECT_TRUE(log.Has(L"RideControl: Перезапуск регистрации"));
    EXPECT_EQ(log.Count(VLOG_INFO, L"Продолжение координаты: "), 1u);
    EXPECT_EQ(log.Count(VLOG_INFO, L"RideControl: Поездка "), 2u);
    // One JSON notice per part: code 1, then 2, each part under a fragment
    // of its own, kept in its route item.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].text.find(L"\"code\": \"1\""), std::wstring::npos);
    EXPECT_NE(sent[1].text.find(L"\"code\": \"2\""), std::wstring::npos);
    const std::wstring first = FragmentOf(sent[0]);
    const std::wstring second = FragmentOf(sent[1]);
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(rideId_.fragment, second);
    EXPECT_EQ(descr_->route[0].host.fragment, first);
    EXPECT_EQ(descr_->route[1].host.fragment, second);
    // The new part's start is logged with the way and the date of its
    // passport data as the ride's start was.
    for (const wchar_t* prefix : {L"RideControl: Поездка ", L"RideControl: Дата корректировки паспортных данных: "}) {
        const std::vector<std::wstring> lines = LinesBeginning(log, prefix);
        ASSERT_EQ(lines.size(), 2u) << WStringToUtf8(prefix);
        EXPECT_EQ(lines[0], lines[1]);
    }
    // The boundary after every message of the first part: a kind-5 message
    // comes once, and the messages before it were all made before it.
    seen.insert(seen.end(), messages_.begin(), messages_.end());
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const VMvMessageData& m) { return m.kind == kMessagePartBoundary; }),
              1);
}

TEST_F(RegistrationRide, PreparationsCancellationAndARefusedChange)
{
    LogCapture log;
    std::vector<VMvMessageData> seen;
    std::size_t routeAfterEmergency = 0;
    std::size_t routeAfterCancel = 0;
    Ride(
        L"",
        [](VMvRideDescr& d) {
            d.config.ExtraChrouteKeepGoing = false;
            d.route.push_back(d.route.front());
            d.route.push_back(d.route.front());
        },
        [&](VMvRideControl& control) {
            auto target = std::make_shared<VRouteItem>(descr_->route.front());
            target->dirWay = std::make_shared<VDirWay>(*target->dirWay);
            target->dirWay->wayCode = L"target";
            control.emergencyTarget.set(target);
            Request(control, control.emergencyChangeRequest, seen);
            EXPECT_TRUE(control.changePrepared.get());
            EXPECT_TRUE(control.emergencyMarker.get());
            routeAfterEmergency = descr_->route.size();
            EXPECT_EQ(descr_->route.back().dirWay->wayCode, L"target");
            Request(control, control.cancelChangeRequest, seen);
            EXPECT_FALSE(control.changePrepared.get());
            routeAfterCancel = descr_->route.size();
            // A change with no next item: refused, the ride goes on. The
            // request is cleared before the preparation is.
            control.changePrepared.set();
            Request(control, control.changeNowRequest, seen);
            EXPECT_TRUE(testing_support::WaitFor([&] { return !control.changePrepared.get(); }, 30000));
            EXPECT_FALSE(control.failed_flag.get());
        });
    EXPECT_EQ(routeAfterEmergency, 2u);
    EXPECT_EQ(routeAfterCancel, 1u);
    EXPECT_TRUE(log.Has(L"RideControl: Подготовка к внеочередной смене направления-пути (Привязка к точке)"));
    EXPECT_TRUE(log.Has(L"RideControl: Произведена отмена съезда"));
    EXPECT_EQ(log.Count(VLOG_ERROR, L"RideControl: Смена направления невозможна"), 1u);
    EXPECT_FALSE(log.Contains(L"RideControl: Выполняется смена направления-пути"));
    seen.insert(seen.end(), messages_.begin(), messages_.end());
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const VMvMessageData& m) {
                                return m.kind == kMessageNotice &&
                                       m.text.find(L"Подготовка к внеочередной") != std::wstring::npos;
                            }),
              1);
}

// A change to a point waits for the next kilometre post. The frames bound
// but not yet handed out are bound anew by the change, so a post among them
// binds the new part at once: the change is asked for once the replay, held
// by the gate, has handed out the frames past the first post, and the state
// is read while the replay is held short of the second one. (Asked for at
// whatever frame the replay had reached, and read whenever the test woke,
// it was at times the state of a part bound already.)
TEST_F(RegistrationRide, ChangeToAPointWaitsForItsStart)
{
    LogCapture log;
    std::vector<VMvMessageData> seen;
    int state = -1;
    int stateWhileHeld = -1;
    VWayCoord point;
    VWayCoord boundWhileHeld;
    double boundCoordWhileHeld = 0.0;
    // The first part binds at the kilometre post of frame 4000; the replay
    // is let on some way past it.
    gate_ = std::make_shared<testing_support::VGateClock>();
    gate_->Let(70);
    constexpr int64_t kPastThePost = 4100;
    Ride(
        L"",
        [&](VMvRideDescr& d) {
            d.route.push_back(d.route.front());
            auto start = std::make_shared<VWayPoint>(*d.route[1].startPoint);
            start->coord.m = 345.6f;
            d.route[1].startPoint = start;
            point = start->coord;
        },
        [&](VMvRideControl& control) {
            WaitForFrames(control, kPastThePost, seen);
            control.changePrepared.set();
            control.changeNowRequest.set();
            // A frame to carry the change out on.
            gate_->Let(1);
            Request(control, control.changeNowRequest, seen);
            WaitForPartFinished(control);
            state = control.rideState.get();
            // Every frame let on has come; none was positioned on the new
            // part.
            EXPECT_TRUE(testing_support::WaitFor([&] { return gate_->Holding(72); }, 30000));
            stateWhileHeld = control.rideState.get();
            // What the window shows of the point it waits for.
            boundWhileHeld = control.startValues.boundPoint.get();
            boundCoordWhileHeld = control.startValues.boundCoord.get();
        });
    EXPECT_TRUE(log.Has(L"RideControl: Выполняется смена направления-пути"));
    EXPECT_EQ(log.Count(VLOG_INFO, L"Съезд на точку: " + std::to_wstring(point.km) + L" км 346 м ("), 1u);
    // Nothing positioned on the new part yet: the ride waits for its start.
    EXPECT_EQ(state, kRideWaitingStart);
    EXPECT_EQ(stateWhileHeld, kRideWaitingStart);
    EXPECT_EQ(boundWhileHeld, point);
    EXPECT_DOUBLE_EQ(boundCoordWhileHeld, descr_->route[1].aprinfo->GetAbsCoord(point, true));
    seen.insert(seen.end(), messages_.begin(), messages_.end());
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const VMvMessageData& m) { return m.kind == kMessagePartBoundary; }),
              1);
}


// The notice ahead of a part's end comes once, on the first frame at or past
// the change-of-track point (the point itself lies on the far side), and
// prepares the change without carrying it out; it has no log line.
TEST_F(RegistrationRide, NoticeAheadOnceOnTheFrameAtThePoint)
{
    struct Case {
        double point;
        double frame;
    };
    const Case cases[] = {{300.0, 300.0}, {299.99, 300.0}, {300.01, 300.25}, {300.25, 300.25}};
    for (const Case& c : cases) {
        messages_.clear();
        LogCapture log;
        bool prepared = false;
        Ride(
            L"",
            [&](VMvRideDescr& d) {
                const VRouteItem first = d.route.front();
                d.route = {MakeRoutePart(first, c.point, 0.0, 3000.0), MakeRoutePart(first, std::nullopt, 3000.0, 3010.0)};
            },
            [&](VMvRideControl& control) {
                std::vector<VMvMessageData> seen;
                WaitForFrames(control, FrameAt(c.point) + 400, seen);
                prepared = control.changePrepared.get();
                messages_.insert(messages_.end(), seen.begin(), seen.end());
            });
        const std::vector<VMvMessageData> notices = NoticesAhead(messages_);
        ASSERT_EQ(notices.size(), 1u) << c.point;
        const VWayCoord expected = ride_.Way().GetRealCoord(c.frame);
        EXPECT_EQ(notices[0].wayCoord.km, expected.km) << c.point;
        EXPECT_NEAR(notices[0].wayCoord.m, expected.m, 1e-3) << c.point;
        EXPECT_TRUE(prepared) << c.point;
        EXPECT_EQ(descr_->route.size(), 2u) << c.point;
        EXPECT_FALSE(log.Contains(L"RideControl: Выполняется смена направления-пути")) << c.point;
        EXPECT_FALSE(log.Contains(kNoticeAhead)) << c.point;
    }
}

// A prepared change is carried out on the frame that asks for it: with the
// immediate choice the notice's own frame, otherwise the frame with the
// change mark (here the kilometre post's). The next part starts at the
// place of the frame after it, so its frames keep their places only when
// the change came on that very frame. With no next route item the change
// is refused and the part goes on.
TEST_F(RegistrationRide, PreparedChangeOnTheFrameThatAsksForIt)
{
    constexpr double kStep = testing_support::VGeneratedRide::kFrameStep;
    struct Case {
        bool immediate;
        int changeMark;
        double at;
        bool nextItem;
    };
    const Case cases[] = {
        {true, 1, 300.0, true},
        {false, 0, 1000.0, true},
        {true, 1, 300.0, false},
    };
    for (const Case& c : cases) {
        messages_.clear();
        LogCapture log;
        bool finishedPart = false;
        Ride(
            L"",
            [&](VMvRideDescr& d) {
                d.config.ImmediateChroute = c.immediate;
                d.config.ChrouteButton = c.changeMark;
                const VRouteItem first = d.route.front();
                d.route = {MakeRoutePart(first, 300.0, 0.0, 3000.0)};
                if (c.nextItem)
                    d.route.push_back(MakeRoutePart(first, std::nullopt, c.at + kStep, c.at + kStep + 10.0));
            },
            [&](VMvRideControl& control) {
                std::vector<VMvMessageData> seen;
                WaitForFrames(control, FrameAt(c.at) + 200, seen);
                finishedPart = control.partFinished.get();
                messages_.insert(messages_.end(), seen.begin(), seen.end());
            });
        EXPECT_EQ(NoticesAhead(messages_).size(), 1u) << c.at;
        const auto boundaries = std::count_if(messages_.begin(), messages_.end(),
                                              [](const VMvMessageData& m) { return m.kind == kMessagePartBoundary; });
        // The place of every frame is its true one in both parts.
        EXPECT_NEAR(lastFrame_.correctedAbsCoord, lastFrame_.absCoord, 0.01) << c.at;
        if (c.nextItem) {
            EXPECT_EQ(log.Count(VLOG_INFO, L"RideControl: Выполняется смена направления-пути"), 1u) << c.at;
            EXPECT_TRUE(finishedPart) << c.at;
            EXPECT_EQ(boundaries, 1) << c.at;
            EXPECT_EQ(lastFrame_.section, 1) << c.at;
        } else {
            EXPECT_EQ(log.Count(VLOG_ERROR, L"RideControl: Смена направления невозможна"), 1u);
            EXPECT_FALSE(log.Contains(L"RideControl: Выполняется смена направления-пути"));
            EXPECT_FALSE(finishedPart);
            EXPECT_EQ(boundaries, 0);
            EXPECT_EQ(lastFrame_.section, 0);
        }
    }
}

// An emergency request while a change is prepared replaces the route's
// tail again: the route keeps the current item and the latest target.
TEST_F(RegistrationRide, SecondEmergencyRequestReplacesTheTailAgain)
{
    LogCapture log;
    std::vector<VMvMessageData> seen;
    std::vector<std::size_t> sizes;
    Ride(
        L"",
        [](VMvRideDescr& d) {
            d.config.ExtraChrouteKeepGoing = true;
            d.route.push_back(d.route.front());
            d.route.push_back(d.route.front());
        },
        [&](VMvRideControl& control) {
            for (const wchar_t* code : {L"first", L"second"}) {
                auto target = std::make_shared<VRouteItem>(descr_->route.front());
                target->dirWay = std::make_shared<VDirWay>(*target->dirWay);
                target->dirWay->wayCode = code;
                control.emergencyTarget.set(target);
                Request(control, control.emergencyChangeRequest, seen);
                EXPECT_TRUE(control.changePrepared.get());
                sizes.push_back(descr_->route.size());
            }
        });
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 2}));
    ASSERT_EQ(descr_->route.size(), 2u);
    EXPECT_EQ(descr_->route.back().dirWay->wayCode, L"second");
    EXPECT_EQ(log.Count(VLOG_INFO,
                        L"RideControl: Подготовка к внеочередной смене направления-пути (Продолжение координаты)"),
              2u);
    EXPECT_FALSE(log.Contains(L"Немедленный съезд"));
    EXPECT_FALSE(log.Contains(L"RideControl: Выполняется смена направления-пути"));
}

// A cancel request with nothing prepared stays set, and cancels the next
// preparation in the step that makes it.
TEST_F(RegistrationRide, CancelWithoutAPreparedChangeCancelsTheNextPreparation)
{
    LogCapture log;
    std::vector<VMvMessageData> seen;
    bool keptWhileNothingPrepared = false;
    bool cleared = false;
    bool prepared = true;
    Ride(
        L"", [](VMvRideDescr& d) { d.route.push_back(d.route.front()); },
        [&](VMvRideControl& control) {
            control.cancelChangeRequest.set();
            WaitForFrames(control, control.frameCount.get() + 100, seen);
            keptWhileNothingPrepared = control.cancelChangeRequest.get();
            EXPECT_FALSE(log.Contains(L"RideControl: Произведена отмена съезда"));
            control.emergencyTarget.set(std::make_shared<VRouteItem>(descr_->route.front()));
            Request(control, control.emergencyChangeRequest, seen);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (control.cancelChangeRequest.get() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            cleared = !control.cancelChangeRequest.get();
            prepared = control.changePrepared.get() || control.emergencyMarker.get();
        });
    EXPECT_TRUE(keptWhileNothingPrepared);
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(prepared);
    EXPECT_EQ(descr_->route.size(), 1u);
    EXPECT_EQ(log.Count(VLOG_INFO, L"RideControl: Подготовка к внеочередной смене направления-пути"), 1u);
    EXPECT_EQ(log.Count(VLOG_INFO, L"RideControl: Произведена отмена съезда"), 1u);
}

// A restart in the last part goes on over a copy of it, the coordinate
// continued from the frame of the restart: the frames after it keep their
// places.
TEST_F(RegistrationRide, RestartInTheLastPartContinuesOnACopyOfIt)
{
    LogCapture log;
    std::vector<VMvMessageData> seen;
    bool finishedPart = false;
    Ride(L"", {}, [&](VMvRideControl& control) {
        Request(control, control.restartRequest, seen);
        finishedPart = WaitForPartFinished(control);
        WaitForFrames(control, control.frameCount.get() + 200, seen);
    });
    EXPECT_TRUE(finishedPart);
    // The part the restart closed is saved while the ride goes on; the one
    // the ride's end closed is marked for the ride's own save.
    ASSERT_EQ(closed_.size(), 2u);
    EXPECT_NE(closed_[0].folder, closed_[1].folder);
    EXPECT_FALSE(closed_[0].rideEnded);
    EXPECT_TRUE(closed_[1].rideEnded);
    ASSERT_EQ(descr_->route.size(), 2u);
    EXPECT_EQ(descr_->route[1].aprinfo, descr_->route[0].aprinfo);
    EXPECT_EQ(descr_->route[1].startPoint->coord, descr_->route[0].startPoint->coord);
    EXPECT_EQ(descr_->route[1].endPoint->coord, descr_->route[0].endPoint->coord);
    EXPECT_TRUE(log.Has(L"RideControl: Перезапуск регистрации"));
    EXPECT_EQ(log.Count(VLOG_INFO, L"Продолжение координаты: "), 1u);
    EXPECT_EQ(lastFrame_.section, 1);
    EXPECT_NEAR(lastFrame_.correctedAbsCoord, lastFrame_.absCoord, 0.01);
    seen.insert(seen.end(), messages_.begin(), messages_.end());
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const VMvMessageData& m) { return m.kind == kMessagePartBoundary; }),
              1);
}


// An emergency change that continues the coordinate, carried out at once:
// the target becomes the next part and its frames keep their places. The
// target is a copy of the first part's item, identity and all: without a
// registration protocol the new part still gets a fragment of its own.
TEST_F(RegistrationRide, ImmediateEmergencyChangeContinuesTheCoordinate)
{
    LogCapture log;
    std::vector<VMvMessageData> seen;
    bool finishedPart = false;
    VHostInfo before;
    Ride(
        L"",
        [](VMvRideDescr& d) {
            d.config.ImmediateChroute = true;
            d.config.ExtraChrouteKeepGoing = true;
        },
        [&](VMvRideControl& control) {
            before = control.rideId.get();
            control.emergencyTarget.set(std::make_shared<VRouteItem>(descr_->route.front()));
            Request(control, control.emergencyChangeRequest, seen);
            finishedPart = WaitForPartFinished(control);
            WaitForFrames(control, control.frameCount.get() + 200, seen);
        });
    EXPECT_TRUE(finishedPart);
    EXPECT_EQ(descr_->route.size(), 2u);
    EXPECT_TRUE(log.Has(L"Немедленный съезд"));
    EXPECT_TRUE(log.Has(L"RideControl: Выполняется смена направления-пути"));
    EXPECT_EQ(log.Count(VLOG_INFO, L"Продолжение координаты: "), 1u);
    EXPECT_FALSE(log.Contains(L"съезд на точку") || log.Contains(L"Съезд на точку"));
    EXPECT_EQ(lastFrame_.section, 1);
    EXPECT_NEAR(lastFrame_.correctedAbsCoord, lastFrame_.absCoord, 0.01);
    EXPECT_FALSE(before.fragment.empty());
    EXPECT_EQ(descr_->route.front().host.fragment, before.fragment);
    EXPECT_FALSE(rideId_.fragment.empty());
    EXPECT_NE(rideId_.fragment, before.fragment);
    EXPECT_EQ(descr_->route[1].host.fragment, rideId_.fragment);
}

// An emergency change with no target leaves no next part: it is refused
// like any change with nowhere to go, and nothing of it stays prepared or
// marked for a later change to take up.
TEST_F(RegistrationRide, EmergencyChangeWithNowhereToGoIsRefusedAndLeavesNothingMarked)
{
    LogCapture log;
    std::vector<VMvMessageData> seen;
    bool cleared = false;
    Ride(
        L"",
        [](VMvRideDescr& d) {
            d.config.ImmediateChroute = true;
            d.config.ExtraChrouteKeepGoing = false;
        },
        [&](VMvRideControl& control) {
            Request(control, control.emergencyChangeRequest, seen);
            cleared = testing_support::WaitFor(
                [&] {
                    return !control.changePrepared.get() && !control.emergencyMarker.get() &&
                           !control.changeNowRequest.get();
                },
                30000);
            WaitForFrames(control, control.frameCount.get() + 100, seen);
        });
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(log.Has(L"Немедленный съезд"));
    EXPECT_EQ(log.Count(VLOG_ERROR, L"RideControl: Смена направления невозможна"), 1u);
    EXPECT_FALSE(log.Contains(L"RideControl: Выполняется смена направления-пути"));
    EXPECT_EQ(descr_->route.size(), 1u);
    EXPECT_EQ(lastFrame_.section, 0);
}

// The start of the part that a JSON notice names is where the ride placed
// its first frame: bound at 1 km 500 m while the measuring computer counts
// from 0.
TEST_F(RegistrationRide, SectionStartIsWhereTheRidePlacedItsFirstFrame)
{
    const std::vector<Sent> json =
        Ride(L"json", [](VMvRideDescr& d) { testing_support::SetStartPoint(d, VWayCoord(1, 500.0f)); });
    ASSERT_EQ(json.size(), 1u);
    std::istringstream in(WStringToUtf8(json[0].text));
    boost::property_tree::ptree tree;
    ASSERT_NO_THROW(boost::property_tree::read_json(in, tree)) << WStringToUtf8(json[0].text);
    EXPECT_EQ(tree.get<std::string>("common.livetra.beg_km"), "1");
    EXPECT_EQ(tree.get<std::string>("common.livetra.beg_m"), "500");
    EXPECT_NEAR(lastFrame_.correctedAbsCoord - lastFrame_.absCoord, 500.0, 0.01);
}

}  // namespace registration_test
