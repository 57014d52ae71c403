// A ride from the main window: prepared from a description as the
// start-of-ride dialog hands it back, followed by the window's 25 ms timer
// to its end, its recordings saved into the rides folder of the current
// base; and the ways a ride is refused, cut short or ended by a close.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/acquisition/mvconfig.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "vztlib/paramtypes.h"
#include "calclib/dataset/riderecorder.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/dataset/segmentfiles.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/ride/testing/generatedride.h"
#include "calclib/ride/testing/generatedridedb.h"
#include "calclib/ridecontrol/testing/generatedriderun.h"
#include "dblib/ibdatabase.h"
#include "dblib/maintenanceprompter.h"
#include "dblib/testing/fbtest.h"
#include "uilib/screenbox.h"
#include "mv/core/commands.h"
#include "mv/core/rideevents.h"
#include "mv/core/rideinfo.h"
#include "mv/core/ridestart.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/ridecontrol/ridemessages.h"
#include "mv/aprinfopanel.h"
#include "mv/ctrlarealist.h"
#include "mv/kmlist.h"
#include "mv/mainframe.h"
#include "mv/ovrlist.h"
#include "mv/ovrsdialog.h"
#include "mv/startpointdialog.h"
#include "mv/core/startpoint.h"
#include "uilib/screenbox.h"
#include "mv/paraminfopanel.h"
#include "mv/rideinfopanel.h"
#include "mv/tests/window/mainwindowfixture.h"
#include "uilib/testing/wxtestenv.h"

namespace rideflow_window_test {

namespace {

using namespace std::chrono_literals;
using mainwindowfixture::MainWindowFixture;
namespace fs = std::filesystem;

VTime RideTime()
{
    VTime t = VTime::Zero();
    t.year = 2026;
    t.month = 3;
    t.day = 13;
    t.hour = 11;
    t.minute = 59;
    return t;
}

std::vector<fs::path> DataFiles(const std::string& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".vzt")
            files.push_back(entry.path());
    return files;
}

std::size_t RowsBesidesSeparators(const VMvListCtrl& list)
{
    std::size_t rows = 0;
    for (std::size_t i = 0; i < list.GetRowCount(); ++i)
        rows += list.GetRow(i).at(0) != L"-----";
    return rows;
}

// The generated way in a track database that is the window's current base,
// its frame file, and the rides folder of the base.
class RideFlowTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new testing_support::TempDir();
        ride_ = new testing_support::VGeneratedRide(testing_support::MakeLongRideSpec(5));
        ASSERT_TRUE(ride_->WriteFrameFile(dir_->file("ride.inm")));
        const std::string sql = fs::path(testing_support::SqlScriptPath("create_base.sql")).parent_path();
        testing_support::WriteGeneratedRideDatabase(*ride_, dir_->file("ride.fdb"), sql);
    }
    static void TearDownTestSuite()
    {
        delete ride_;
        delete dir_;
        ride_ = nullptr;
        dir_ = nullptr;
    }

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        testing_support::RemoveSegmentFolders();
        process_ = std::make_unique<testing_support::VRideProcessScope>(*ride_);
        rides_ = std::make_unique<testing_support::TempDir>();
        WriteConfig(".databases", "Database=Путь;;" + dir_->file("ride.fdb") + ";" + rides_->path() + ";2147483647;2147483647\r\n");
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        process_.reset();
        testing_support::RemoveSegmentFolders();
    }

    VMvMainFrame* OpenForRides(std::function<int(VMvStartPointConfirmDialog&)> showStartPoint = {})
    {
        VMvFrameSetup setup = Setup();
        setup.showStartPoint = std::move(showStartPoint);
        fs::create_directories(rides_->file("work"));
        const VBroadcastSender send = setup.broadcast;
        setup.rideControl = testing_support::MakeTestRideSetup(Utf8ToWString(rides_->file("work")));
        setup.rideControl.broadcast = send;
        return Open(std::move(setup));
    }

    // The ride as the start-of-ride dialog hands it back: a fast replay of
    // the frame file over the whole way of the current base, its a-priori
    // slots empty.
    std::shared_ptr<VMvRideDescr> Describe()
    {
        testing_support::VReplayRequest request;
        request.frameFile = dir_->file("ride.inm");
        request.database = dir_->file("ride.fdb");
        request.way = testing_support::GetGeneratedWayKey(*ride_);
        request.time = RideTime();
        std::wstring error;
        std::shared_ptr<VMvRideDescr> descr = testing_support::DescribeReplay(request, error);
        EXPECT_TRUE(descr) << WStringToUtf8(error);
        if (!descr)
            return descr;
        for (VRouteItem& item : descr->route) {
            item.aprinfo.reset();
            item.dirWay = std::make_shared<VDirWay>(*item.dirWay);
            item.dirWay->range = request.way.stretch;
            item.baseEntry.name = L"Путь";
            item.baseEntry.database = Utf8ToWString(dir_->file("ride.fdb"));
            item.baseEntry.ridesFolder = Utf8ToWString(rides_->path());
        }
        return descr;
    }

    bool WaitForIdle(std::chrono::milliseconds limit = 120s)
    {
        return wxtestenv::PumpUntil([this] { return !frame_->IsRideRunning(); }, limit);
    }

    static testing_support::TempDir* dir_;
    static testing_support::VGeneratedRide* ride_;
    std::unique_ptr<testing_support::VRideProcessScope> process_;
    std::unique_ptr<testing_support::TempDir> rides_;
};

// A deviation of a group, restricting or not, whose row cannot be made
// when asked to fail.
class Deviation : public VBasicOverstep {
public:
    Deviation(int group, bool restricting, bool fails = false)
        : group_(group), restricting_(restricting), fails_(fails)
    {
    }
    int GetGroup() const override { return group_; }
    bool RestrictsSpeed() const override { return restricting_; }
    std::wstring GetCommentText() const override
    {
        if (fails_)
            throw std::runtime_error("row failed");
        return L"dev" + std::to_wstring(group_);
    }

private:
    int group_;
    bool restricting_;
    bool fails_;
};

VMvMessageData DeviationMessage(int group, bool restricting, bool fails = false)
{
    VMvMessageData message(kMessageDeviation, L"", VWayCoord(3, 100));
    message.deviation = std::make_shared<Deviation>(group, restricting, fails);
    return message;
}


// Counts the runs of the window's timer.
std::shared_ptr<int> CountTicks(VMvMainFrame& frame)
{
    auto ticks = std::make_shared<int>(0);
    frame.Bind(wxEVT_TIMER, [ticks](wxTimerEvent& event) {
        ++*ticks;
        event.Skip();
    });
    return ticks;
}

testing_support::TempDir* RideFlowTest::dir_ = nullptr;
testing_support::VGeneratedRide* RideFlowTest::ride_ = nullptr;

}  // namespace

TEST_F(RideFlowTest, ReplayedRideIsFollowedOnScreenAndSavedIntoTheRidesFolder)
{
    OpenForRides();
    ASSERT_TRUE(frame_->IsDatabaseConnected());
    // Deviations of every degree shown.
    VSingleton<VMvConfig>::Instance().IndicateOvrs = 5;
    // The start point, if asked, and the save question.
    prompter_.answers = {true, true};
    std::shared_ptr<VMvRideDescr> descr = Describe();
    ASSERT_TRUE(descr);
    // What an earlier ride left in a deviation dialog goes at the start.
    ASSERT_TRUE(frame_->GetOvrsDialog(1)->GetList(1)->AddOverstep(std::make_shared<Deviation>(6, false), 5));
    const bool started = frame_->PrepareRide(descr);
    if (!started)
        for (const std::wstring& t : log_.Texts())
            std::cerr << WStringToUtf8(t) << "\n";
    ASSERT_TRUE(started);
    EXPECT_EQ(frame_->GetOvrsDialog(1)->GetList(1)->GetRowCount(), 0u);
    EXPECT_TRUE(frame_->IsRideRunning());
    EXPECT_FALSE(IsItemEnabled(kIdExit));
    EXPECT_TRUE(IsItemEnabled(kIdStopRide));
    EXPECT_TRUE(IsItemEnabled(kIdPause));
    EXPECT_FALSE(IsItemEnabled(kIdSetup));
    // A second start while the ride runs changes nothing.
    EXPECT_FALSE(frame_->PrepareRide(Describe()));
    bool sourceShown = false;
    bool idShown = false;
    ASSERT_TRUE(wxtestenv::PumpUntil(
        [&] {
            const std::wstring source = StatusText(2);
            sourceShown = sourceShown || (source.rfind(L"ride.inm [", 0) == 0 && source.back() == L']' &&
                                          source.find(L"%]") != std::wstring::npos);
            idShown = idShown || StatusText(5).rfind(L"GUID: ", 0) == 0;
            return !frame_->IsRideRunning();
        },
        180s));
    EXPECT_TRUE(sourceShown);
    EXPECT_TRUE(idShown);
    EXPECT_EQ(StatusText(0), L"Останов");
    EXPECT_EQ(StatusText(3).rfind(L"Пройдено: ", 0), 0u) << WStringToUtf8(StatusText(3));
    EXPECT_EQ(StatusText(4).rfind(L"Дата поездки: ", 0), 0u) << WStringToUtf8(StatusText(4));
    EXPECT_TRUE(IsItemEnabled(kIdExit));
    bool asked = false;
    for (const auto& q : prompter_.questions)
        asked = asked || q.text == L"Сохранить результаты измерений?";
    EXPECT_TRUE(asked);

    const std::vector<fs::path> files = DataFiles(rides_->path());
    if (files.size() != 1)
        for (const std::wstring& t : log_.Texts())
            if (t.find(L"транзакц") == std::wstring::npos && t.find(L"sec.]") == std::wstring::npos)
                std::cerr << WStringToUtf8(t).substr(0, 300) << "\n";
    ASSERT_EQ(files.size(), 1u);
    VDataSet data;
    ASSERT_TRUE(data.Open(VFileName(Utf8ToWString(files[0].string())), VDataSet::OpenedForReading));
    EXPECT_TRUE(ListSegments(false).empty());
    // The file holds a coordinate for each frame the controller took (its
    // count is the index of the last one), the last one the last frame's.
    ASSERT_TRUE(data.Load(ABS_COORD));
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VMvRideControl& control = frame_->GetRideControl();
    ASSERT_GT(coords.GetCount(), 0u);
    EXPECT_EQ(static_cast<int64_t>(coords.GetCount()), control.frameCount.get() + 1);
    EXPECT_NEAR(coords.GetItem(coords.GetCount() - 1), control.lastFrame.get().correctedAbsCoord, 0.01);
    // The panels keep what the timer showed last: the last frame, unless
    // the ride published one more after the timer's last look.
    const VMvRideInfoPanel& rideInfo = *frame_->GetRideInfoPanel();
    const VMvParamInfoPanel& params = *frame_->GetParamInfoPanel();
    EXPECT_EQ(rideInfo.GetPositionBox()->GetText(0).rfind(L"27001-", 0), 0u)
        << WStringToUtf8(rideInfo.GetPositionBox()->GetText(0));
    EXPECT_FALSE(params.FindBox(L"ДПП")->GetText(0).empty());
    if (!control.frameUpdated.get()) {
        const VMvRideInfo last = MakeRideInfo(control.lastFrame.get());
        const VRideInfoTexts texts = MakeRideInfoTexts(last);
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_EQ(rideInfo.GetCoordinateBox()->GetText(row), texts.coordinate[row]) << row;
            EXPECT_EQ(rideInfo.GetSpeedsBox()->GetText(row), texts.speeds[row]) << row;
        }
        EXPECT_EQ(params.FindBox(L"ДПП")->GetText(0), std::to_wstring(last.dpp));
    }
    // Its deviations are the ones the timer put into the lists, row by row.
    ASSERT_TRUE(data.Load(OVRS3));
    VMvOvrList* rows = new VMvOvrList(wxtestenv::Frame(), wxID_ANY);
    VMvCtrlAreaList* areaRows = new VMvCtrlAreaList(wxtestenv::Frame(), wxID_ANY);
    for (const VOverstepAnalysisPtr& overstep : data.GetOverstepList().GetOversteps()) {
        const VDeviationRoute route = RouteDeviation(overstep->GetGroup(), overstep->RestrictsSpeed(), false, false);
        if (route.list >= 0)
            rows->AddOverstep(overstep, 5);
        if (route.controlArea)
            areaRows->AddArea(overstep);
    }
    // A deviation read back keeps no count of its elements: the length
    // column, which shows it, is left out of the comparison.
    const auto comparable = [](std::vector<std::wstring> row) {
        if (row.size() == 10)
            row.erase(row.begin() + 4);
        return row;
    };
    std::multiset<std::vector<std::wstring>> stored;
    for (const VMvListCtrl* list : {static_cast<VMvListCtrl*>(rows), static_cast<VMvListCtrl*>(areaRows)})
        for (std::size_t i = 0; i < list->GetRowCount(); ++i)
            stored.insert(comparable(list->GetRow(i)));
    rows->Destroy();
    areaRows->Destroy();
    std::multiset<std::vector<std::wstring>> shown;
    std::vector<const VMvListCtrl*> lists = {frame_->GetCtrlAreaList()};
    for (int i = 0; i < 4; ++i)
        lists.push_back(frame_->GetOvrList(i));
    for (const VMvListCtrl* list : lists) {
        ASSERT_NE(list, nullptr);
        for (std::size_t i = 0; i < list->GetRowCount(); ++i)
            if (list->GetRow(i).at(0) != L"-----")
                shown.insert(comparable(list->GetRow(i)));
    }
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, stored);
    // One kilometre row per kilometre passed, and the planted defects.
    ASSERT_NE(frame_->GetKmList(), nullptr);
    const std::size_t kilometres = RowsBesidesSeparators(*frame_->GetKmList());
    EXPECT_GE(kilometres, 4u);
    EXPECT_LE(kilometres, 6u);
    std::size_t deviations = 0;
    for (int i = 0; i < 4; ++i)
        if (frame_->GetOvrList(i))
            deviations += RowsBesidesSeparators(*frame_->GetOvrList(i));
    EXPECT_GT(deviations, 0u);
}

TEST_F(RideFlowTest, CloseThatCannotBeRefusedSavesTheRideWithoutAQuestion)
{
    OpenForRides();
    prompter_.answers = {true};
    ASSERT_TRUE(frame_->PrepareRide(Describe()));
    // A close that may be refused is refused, and the ride goes on.
    EXPECT_FALSE(frame_->Close(false));
    ASSERT_FALSE(prompter_.messages.empty());
    EXPECT_EQ(prompter_.messages.back().text, kCloseRefusedText);
    EXPECT_TRUE(frame_->IsRideRunning());
    ASSERT_TRUE(wxtestenv::PumpUntil([&] { return frame_->GetRideControl().frameCount.get() > 500; }, 60s));
    const std::size_t questions = prompter_.questions.size();
    bool destroyed = false;
    frame_->Bind(wxEVT_DESTROY, [&destroyed, frame = frame_](wxWindowDestroyEvent& e) {
        destroyed = destroyed || e.GetEventObject() == frame;
        e.Skip();
    });
    EXPECT_TRUE(frame_->Close(true));
    ASSERT_TRUE(wxtestenv::PumpUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return destroyed;
        },
        10s));
    frame_ = nullptr;
    EXPECT_EQ(prompter_.questions.size(), questions);
    const std::vector<fs::path> files = DataFiles(rides_->path());
    ASSERT_EQ(files.size(), 1u);
    VDataSet data;
    EXPECT_TRUE(data.Open(VFileName(Utf8ToWString(files[0].string())), VDataSet::OpenedForReading));
    EXPECT_TRUE(ListSegments(false).empty());
}

TEST_F(RideFlowTest, NoRideOverASectionWithoutAKilometreGrid)
{
    OpenForRides();
    // The first section on a way the base does not hold: no ride.
    std::shared_ptr<VMvRideDescr> descr = Describe();
    ASSERT_TRUE(descr);
    VRouteItem unknown = descr->route.front();
    unknown.dirWay = std::make_shared<VDirWay>(*unknown.dirWay);
    unknown.dirWay->wayCode = L"99";
    descr->route.insert(descr->route.begin(), unknown);
    log_.Restart();
    EXPECT_FALSE(frame_->PrepareRide(descr));
    EXPECT_FALSE(frame_->IsRideRunning());
    EXPECT_EQ(StatusText(0), kRideCancelledText);
    EXPECT_TRUE(log_.Contains(VLOG_ERROR, L"недоступна километровая сетка"));

    // A later one: the ride runs over the sections before it.
    descr = Describe();
    descr->route.push_back(unknown);
    prompter_.answers = {true, true};
    log_.Restart();
    ASSERT_TRUE(frame_->PrepareRide(descr));
    EXPECT_EQ(descr->route.size(), 1u);
    EXPECT_TRUE(log_.Contains(VLOG_ERROR, L"не будут проезжены: " + unknown.dirWay->GetShortText()));
    ASSERT_TRUE(descr->route.front().aprinfo);
    // The one section left is the last: no exit point.
    EXPECT_EQ(descr->route.front().aprinfo->chrouteList.Size(), 0u);
    frame_->RequestStop();
    ASSERT_TRUE(WaitForIdle());
}

// A way whose base holds no order speeds: a ride of the registration
// system in its JSON form is told so before it starts (the base of the
// section is connected for it), one in its XML form is not. The check
// boxes of the ride information panel are open while a ride runs.
TEST_F(RideFlowTest, MissingOrderSpeedsAreAnnouncedToAJsonRideOnly)
{
    const std::string bare = rides_->file("bare.fdb");
    fs::copy_file(dir_->file("ride.fdb"), bare);
    {
        VIBDatabase db;
        db.Connect("", bare.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
        ASSERT_TRUE(db.IsConnected());
        VIBTransaction tr;
        db.StartTransaction(tr);
        VIBDataHandler none;
        db.ExecuteStatementW(tr, L"delete from apr_speed_section", none, VIBParameters());
        db.CommitTransaction(tr);
        db.Disconnect();
    }
    OpenForRides();
    ASSERT_NE(frame_->GetRideInfoPanel(), nullptr);
    EXPECT_FALSE(frame_->GetRideInfoPanel()->AreChecksEnabled());
    // Each datagram arrives three times; the time and the packet number
    // differ from run to run.
    auto announced = [this] {
        std::vector<std::string> found;
        for (std::string datagram : catcher_.Datagrams()) {
            if (datagram.find("\"code\": \"-1\"") == std::string::npos)
                continue;
            datagram = std::regex_replace(datagram, std::regex("\"timeStamp\": \"[^\"]*\""), "\"timeStamp\": \"T\"");
            datagram = std::regex_replace(datagram, std::regex("\"NumPac\": \"[0-9]+\""), "\"NumPac\": \"N\"");
            if (std::find(found.begin(), found.end(), datagram) == found.end())
                found.push_back(datagram);
        }
        return found;
    };
    const std::string golden = "{\n"
                               "  \"meta\": {\n"
                               "    \"protocolVersion\": \"1.0\",\n"
                               "   \"softwareVersion\": \"1.0\",\n"
                               "   \"timeStamp\": \"T\"\n"
                               "  },\n"
                               "  \"common\": {\n"
                               "    \"code\": \"-1\",\n"
                               "    \"comment\": \"Отсутствуют скорости по приказу на участке:\\n1 км 1 м - 6 км 0 м\\n\\n\",\n"
                               "    \"livetra\": {\"system\": \"1\", \"siteid\": \"17\", \"upnom\": \"27001\", \"putnom\": \"1\"}, \n"
                               "    \"NumPac\": \"N\"\n"
                               "  }\n"
                               "}\n";
    for (const wchar_t* form : {L"xml", L"json"}) {
        SCOPED_TRACE(WStringToUtf8(form));
        const bool json = std::wstring(form) == L"json";
        std::shared_ptr<VMvRideDescr> descr = Describe();
        ASSERT_TRUE(descr);
        descr->formText = form;
        for (VRouteItem& item : descr->route)
            item.baseEntry.database = Utf8ToWString(bare);
        // What the packet and the automatic start set in the ride's copy of
        // the settings stays for the ride.
        VSingleton<VMvConfig>::Instance().ChrouteButton = 1;
        descr->config.ChrouteButton = 4;
        descr->config.AutoStart = true;
        prompter_.answers = {false};
        ASSERT_TRUE(frame_->PrepareRide(descr));
        EXPECT_EQ(descr->config.ChrouteButton.value, 4);
        EXPECT_TRUE(descr->config.AutoStart.value);
        EXPECT_TRUE(frame_->GetRideInfoPanel()->AreChecksEnabled());
        // Sent before the start, on the way to the registration system.
        if (json)
            wxtestenv::PumpUntil([&] { return !announced().empty(); }, 5s);
        EXPECT_EQ(announced(), json ? std::vector<std::string>{golden} : std::vector<std::string>{});
        frame_->RequestStop();
        ASSERT_TRUE(WaitForIdle());
        EXPECT_FALSE(frame_->GetRideInfoPanel()->AreChecksEnabled());
    }
}

TEST_F(RideFlowTest, WithoutABaseThePreparationThrowsAndShowsNothing)
{
    WriteConfig(".databases", "");
    Open();
    ASSERT_FALSE(frame_->IsDatabaseConnected());
    const std::wstring before = StatusText(0);
    try {
        frame_->PrepareRide(std::make_shared<VMvRideDescr>());
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(WStringToUtf8(kNoDatabaseText)), std::string::npos) << e.what();
    }
    EXPECT_EQ(StatusText(0), before);
    EXPECT_TRUE(prompter_.progressTitles.empty());
}

TEST_F(RideFlowTest, FinishWithoutARideOnlySetsTheIdleState)
{
    OpenForRides();
    testing_support::RemoveSegmentFolders();
    frame_->SetStatusText(std::wstring(L"x"));
    frame_->FinishRide(true);
    EXPECT_EQ(StatusText(0), L"Останов");
    EXPECT_TRUE(prompter_.questions.empty());
    EXPECT_FALSE(log_.Contains(L"Отсутствует информация для записи в файл"));
    EXPECT_TRUE(IsItemEnabled(kIdExit));
}

// With no ride the timer's run touches nothing of the controller (not its
// failure, its end or a closed recording) and only runs again.
TEST_F(RideFlowTest, WithoutARideTheTimerOnlyRunsAgain)
{
    OpenForRides();
    const std::shared_ptr<int> ticks = CountTicks(*frame_);
    frame_->SetStatusText(std::wstring(L"x"));
    VMvRideControl& control = frame_->GetRideControl();
    control.failed_flag.set();
    control.finished.set();
    control.closedPartFolder.set(Utf8ToWString(rides_->file("part")));
    control.partFinished.set(true);
    ASSERT_TRUE(wxtestenv::PumpUntil([&] { return *ticks >= 5; }, 10s));
    EXPECT_EQ(StatusText(0), L"x");
    EXPECT_TRUE(control.failed_flag.get());
    EXPECT_TRUE(control.finished.get());
    EXPECT_TRUE(control.partFinished.get());
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_TRUE(prompter_.questions.empty());
    EXPECT_TRUE(DataFiles(rides_->path()).empty());
}

// A stop of the registration system handled while the start-point
// dialog is open ends the ride under it; the run that asked ends quietly
// and the timer goes on.
TEST_F(RideFlowTest, StopWhileTheStartPointQuestionIsOpenKeepsTheTimerRunning)
{
    int stops = 0;
    OpenForRides([&](VMvStartPointConfirmDialog&) {
        if (frame_->IsRideRunning()) {
            ++stops;
            frame_->FinishRide(false);
        }
        return static_cast<int>(wxID_OK);
    });
    ASSERT_TRUE(frame_->PrepareRide(Describe()));
    const std::shared_ptr<int> ticks = CountTicks(*frame_);
    VMvRideControl& control = frame_->GetRideControl();
    // Asked again until the ride has its a-priori data to propose a point.
    ASSERT_TRUE(wxtestenv::PumpUntil(
        [&] {
            if (stops == 0 && frame_->IsRideRunning() && !control.startPoint.request.get())
                control.startPoint.request.set();
            return stops > 0;
        },
        60s));
    ASSERT_TRUE(WaitForIdle(60s));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(StatusText(0), L"Останов");
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_TRUE(prompter_.questions.empty());
    const int after = *ticks;
    EXPECT_TRUE(wxtestenv::PumpUntil([&] { return *ticks >= after + 5; }, 10s));
    // The ride was saved without a question.
    EXPECT_EQ(DataFiles(rides_->path()).size(), 1u);
    EXPECT_TRUE(ListSegments(false).empty());
}

// The ride's start-point question is the confirmation dialog over the main
// window, showing the ride's bound coordinate: Отмена refuses the point, an
// edited point confirmed with OK becomes the ride's bound coordinate.
TEST_F(RideFlowTest, StartPointDialogAnswersTheRide)
{
    struct Shown {
        wxWindow* parent;
        std::wstring absText;
        VWayCoord point;
    };
    std::vector<Shown> shown;
    std::wstring expectedAbs;
    VMvRideControl* control = nullptr;
    OpenForRides([&](VMvStartPointConfirmDialog& dialog) {
        shown.push_back({dialog.GetParent(), dialog.GetInfoBox()->GetText(1), dialog.GetStartPoint()});
        expectedAbs = FormatWholeMetres(control->startValues.boundCoord.get());
        if (shown.size() == 1) {
            // An edit refused with Отмена.
            dynamic_cast<wxTextCtrl*>(dialog.FindWindow(VMvStartPointConfirmDialog::ID_KM))->SetValue(L"1");
            return static_cast<int>(wxID_CANCEL);
        }
        dynamic_cast<wxTextCtrl*>(dialog.FindWindow(VMvStartPointConfirmDialog::ID_KM))->SetValue(L"3a");
        EXPECT_FALSE(dialog.GetOkButton()->IsEnabled());
        dynamic_cast<wxTextCtrl*>(dialog.FindWindow(VMvStartPointConfirmDialog::ID_KM))->SetValue(L"3");
        dynamic_cast<wxTextCtrl*>(dialog.FindWindow(VMvStartPointConfirmDialog::ID_M))->SetValue(L"250");
        EXPECT_TRUE(dialog.GetOkButton()->IsEnabled());
        return static_cast<int>(wxID_OK);
    });
    control = &frame_->GetRideControl();
    ASSERT_TRUE(frame_->PrepareRide(Describe()));
    const auto ask = [&](std::size_t times) {
        return wxtestenv::PumpUntil(
            [&] {
                if (shown.size() < times && frame_->IsRideRunning() && !control->startPoint.request.get()) {
                    control->startPoint.reject.reset();
                    control->startPoint.request.set();
                }
                return shown.size() == times;
            },
            60s);
    };
    ASSERT_TRUE(ask(1));
    EXPECT_EQ(shown[0].parent, frame_);
    EXPECT_EQ(shown[0].absText, expectedAbs);
    EXPECT_TRUE(control->startPoint.reject.get());
    EXPECT_FALSE(control->startPoint.accept.get());

    control->startPoint.reject.reset();
    ASSERT_TRUE(ask(2));
    EXPECT_TRUE(control->startPoint.accept.get());
    EXPECT_FALSE(control->startPoint.reject.get());
    // The point as edited, back as an absolute coordinate on the way that
    // lays kilometre k from k × 1000 m.
    EXPECT_NEAR(control->startValues.boundCoord.get(), 3250.0, 1.0);
    frame_->FinishRide(false);
    EXPECT_FALSE(frame_->IsRideRunning());
}

TEST_F(RideFlowTest, RideMessagesReachTheirListsAndAFailingOneIsDroppedAlone)
{
    Open();
    // Deviations of every degree listed, by the settings of the window's
    // ride.
    frame_->GetCurrentRide()->config.IndicateOvrs = 5;
    std::deque<VMvMessageData> messages;
    messages.push_back(DeviationMessage(1, false));
    messages.push_back(DeviationMessage(2, false));
    messages.push_back(DeviationMessage(5, false));
    messages.push_back(DeviationMessage(6, false));
    messages.push_back(DeviationMessage(8, false));
    messages.push_back(DeviationMessage(0, false));
    messages.push_back(VMvMessageData(kMessageMark, L"метка", VWayCoord(3, 200)));
    messages.push_back(VMvMessageData(kMessageNotice, L"мост", VWayCoord(3, 300)));
    messages.push_back(VMvMessageData(std::wstring(L"/rides/out")));
    messages.push_back(VMvMessageData(kMessagePartBoundary, L"", VWayCoord()));
    frame_->ProcessRideEvents(messages);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(frame_->GetOvrList(i), nullptr);
        ASSERT_EQ(frame_->GetOvrList(i)->GetRowCount(), 2u) << i;
        EXPECT_EQ(frame_->GetOvrList(i)->GetRow(0).at(9), std::wstring(L"dev") + L"1256"[i]) << i;
        EXPECT_EQ(frame_->GetOvrList(i)->GetRow(1).at(0), L"-----");
    }
    ASSERT_NE(frame_->GetCtrlAreaList(), nullptr);
    EXPECT_EQ(frame_->GetCtrlAreaList()->GetRowCount(), 2u);
    EXPECT_EQ(frame_->GetCtrlAreaList()->GetRow(0).at(6), L"dev8");
    ASSERT_NE(frame_->GetAprInfoPanel(), nullptr);
    EXPECT_EQ(frame_->GetAprInfoPanel()->GetMarkList()->GetRow(0),
              (std::vector<std::wstring>{L"метка", L"3", L"200"}));
    EXPECT_EQ(frame_->GetAprInfoPanel()->GetObjectList()->GetRow(0).at(0), L"мост");
    EXPECT_EQ(frame_->GetAprInfoPanel()->GetMarkList()->GetRowCount(), 2u);
    EXPECT_EQ(frame_->GetKmList()->GetRowCount(), 1u);
    EXPECT_EQ(frame_->GetSaveFolder(), L"/rides/out");

    // A deviation whose row cannot be made, and messages without their
    // records: each logged and left out, nothing thrown into the timer; the
    // messages after them are applied in the same run.
    messages.clear();
    messages.push_back(DeviationMessage(1, false, true));
    messages.push_back(VMvMessageData(kMessageDeviation, L"", VWayCoord(4, 0)));
    messages.push_back(VMvMessageData(kMessageKilometre, L"", VWayCoord(4, 0)));
    messages.push_back(VMvMessageData(kMessageMark, L"после", VWayCoord(4, 0)));
    EXPECT_NO_THROW(frame_->ProcessRideEvents(messages));
    ASSERT_EQ(frame_->GetAprInfoPanel()->GetMarkList()->GetRowCount(), 3u);
    EXPECT_EQ(frame_->GetAprInfoPanel()->GetMarkList()->GetRow(2).at(0), L"после");
    EXPECT_EQ(frame_->GetOvrList(0)->GetRowCount(), 2u);
    EXPECT_EQ(frame_->GetKmList()->GetRowCount(), 1u);
    EXPECT_TRUE(log_.Contains(VLOG_ERROR, L"Не удалось добавить отступление в список: row failed"));
    EXPECT_TRUE(log_.Contains(VLOG_ERROR, L"Сообщение об отступлении без отступления пропущено"));
    EXPECT_TRUE(log_.Contains(VLOG_ERROR, L"Сообщение о километре без километра пропущено"));
}

// A failure of the ride thread and its end seen in one run: the failure is
// shown once and the ride ended once, with the save question; declined, it
// leaves no data file and no recording.
TEST_F(RideFlowTest, FailureAndEndInOneRunEndTheRideOnceAndADeclinedSaveDeletesAll)
{
    OpenForRides();
    ASSERT_TRUE(frame_->PrepareRide(Describe()));
    VMvRideControl& control = frame_->GetRideControl();
    control.failed_flag.set();
    control.finished.set();
    prompter_.answers = {false};
    ASSERT_TRUE(WaitForIdle());
    int shown = 0;
    for (const auto& m : prompter_.messages)
        shown += m.text == L"Ошибка в процессе поездки";
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(prompter_.questions.size(), 1u);
    EXPECT_EQ(prompter_.questions[0].text, L"Сохранить результаты измерений?");
    EXPECT_EQ(prompter_.questions[0].caption, L"ВОПРОС");
    EXPECT_TRUE(DataFiles(rides_->path()).empty());
    EXPECT_TRUE(ListSegments(false).empty());
    EXPECT_EQ(StatusText(0), L"Останов");
}

// The recordings of a registration ride saved in their order, each
// answered; one that cannot be written is answered with its failure and
// kept.
TEST_F(RideFlowTest, RecordingsAreSavedInOrderAndAFailedOneIsKept)
{
    std::vector<std::wstring> sent;
    VMvFrameSetup setup = Setup();
    setup.rideControl.broadcast = [&sent](uint16_t, const std::wstring& text) { sent.push_back(text); };
    Open(std::move(setup));
    log_.Restart();
    EXPECT_TRUE(frame_->SaveRide(true));
    EXPECT_TRUE(log_.Has(L"Отсутствует информация для записи в файл"));
    EXPECT_TRUE(prompter_.questions.empty());

    std::shared_ptr<VMvRideDescr> ride = Describe();
    ride->formText = L"json";
    frame_->SetCurrentRide(ride);
    VAprinfo way = testing_support::MakeWay(101, 3);
    way.dirCode = L"15201";
    way.wayName = L"1";
    VRecordingStart start;
    start.rideStart.Assign(1700000000);
    VRideRecorder recorder;
    std::vector<std::wstring> folders;
    for (int part = 0; part < 3; ++part) {
        recorder.AddSegment(way, start);
        for (int i = 0; i < 20; ++i)
            recorder.WriteFrame(testing_support::MakeRecorderFrame(part * 20 + i, 100.0 + part * 20 + i));
        recorder.FinalizeAll();
        folders.push_back(recorder.GetLastSegmentFolder());
    }
    fs::remove(WStringToUtf8(GetSegmentFileName(folders[1], L"absCoord").GetPath()));
    prompter_.answers = {true};
    EXPECT_FALSE(frame_->SaveRide(true));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_NE(sent[0].find(L"\"code\": \"3\""), std::wstring::npos);
    EXPECT_NE(sent[1].find(L"\"code\": \"-1\""), std::wstring::npos);
    EXPECT_NE(sent[1].find(L"Сбой при записи файла: "), std::wstring::npos);
    EXPECT_NE(sent[2].find(L"\"code\": \"3\""), std::wstring::npos);
    const std::vector<fs::path> files = DataFiles(rides_->path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_FALSE(fs::exists(WStringToUtf8(folders[0])));
    EXPECT_TRUE(fs::exists(WStringToUtf8(folders[1])));
    EXPECT_FALSE(fs::exists(WStringToUtf8(folders[2])));
}

TEST_F(RideFlowTest, PassportErrorsAskAndARefusalKeepsWhatWasLoaded)
{
    OpenForRides();
    VSingleton<VMvConfig>::Instance().ErrorMsgbox = true;
    std::shared_ptr<VMvRideDescr> descr = Describe();
    VRouteItem unknown = descr->route.front();
    unknown.dirWay = std::make_shared<VDirWay>(*unknown.dirWay);
    unknown.dirWay->wayCode = L"99";
    descr->route.push_back(unknown);
    prompter_.answers = {false};
    EXPECT_FALSE(frame_->PrepareRide(descr));
    ASSERT_EQ(prompter_.questions.size(), 1u);
    EXPECT_EQ(prompter_.questions[0].caption, L"Внимание!");
    EXPECT_EQ(prompter_.questions[0].text.rfind(L"Паспортные данные содержат ошибки.\nОценка участка может быть "
                                                L"некорректной.",
                                                0),
              0u);
    EXPECT_NE(prompter_.questions[0].text.find(L"Направление/путь отсутствуют в базе"), std::wstring::npos);
    EXPECT_EQ(StatusText(0), kRideCancelledText);
    EXPECT_FALSE(frame_->IsRideRunning());
    ASSERT_EQ(descr->route.size(), 2u);
    EXPECT_TRUE(descr->route[0].aprinfo);
    EXPECT_FALSE(descr->route[1].aprinfo);
}

// A frame file that is not there: the decoder's failure is reported,
// whether the controller refuses the start or its thread fails at once,
// and the window is idle again.
TEST_F(RideFlowTest, MissingFrameFileIsReportedAndLeavesTheWindowIdle)
{
    OpenForRides();
    std::shared_ptr<VMvRideDescr> descr = Describe();
    descr->inm.fileName = VFileName(Utf8ToWString(rides_->file("missing.inm")));
    prompter_.answers = {false};
    log_.Restart();
    if (frame_->PrepareRide(descr)) {
        ASSERT_TRUE(WaitForIdle(30s));
        ASSERT_FALSE(prompter_.messages.empty());
        EXPECT_EQ(prompter_.messages.front().text, L"Ошибка в процессе поездки");
        EXPECT_EQ(StatusText(0), L"Останов");
    } else {
        EXPECT_EQ(StatusText(0), kDecoderFailedText);
        EXPECT_TRUE(log_.Contains(VLOG_ERROR, kDecoderFailedText));
        ASSERT_FALSE(prompter_.messages.empty());
        EXPECT_EQ(prompter_.messages.back().text, L"Не удалось запустить поездку");
    }
    EXPECT_FALSE(frame_->IsRideRunning());
    EXPECT_TRUE(IsItemEnabled(kIdExit));
    EXPECT_TRUE(DataFiles(rides_->path()).empty());
}

// A restart of the registration closes the first part: it is saved on the
// worker while the second runs, and the second at the end.
TEST_F(RideFlowTest, PartClosedDuringTheRideIsSavedWhileTheRideGoesOn)
{
    OpenForRides();
    prompter_.answers = {true, true};
    ASSERT_TRUE(frame_->PrepareRide(Describe()));
    VMvRideControl& control = frame_->GetRideControl();
    ASSERT_TRUE(wxtestenv::PumpUntil([&] { return control.frameCount.get() > 2000; }, 60s));
    frame_->RequestRestart();
    bool savedDuringRide = false;
    ASSERT_TRUE(wxtestenv::PumpUntil(
        [&] {
            savedDuringRide = savedDuringRide || (frame_->IsRideRunning() && DataFiles(rides_->path()).size() == 1);
            return !frame_->IsRideRunning();
        },
        180s));
    EXPECT_TRUE(savedDuringRide);
    EXPECT_EQ(DataFiles(rides_->path()).size(), 2u);
    EXPECT_TRUE(ListSegments(false).empty());
    // The part boundary reached every list.
    EXPECT_GT(frame_->GetKmList()->GetRowCount(), RowsBesidesSeparators(*frame_->GetKmList()));
}

// Two restarts of the registration close two parts while the window's timer
// does not run: its next run saves both on the worker while the ride goes
// on; the part the ride's end closes waits for the ride's save and its
// question.
TEST_F(RideFlowTest, PartsClosedBetweenTwoTimerRunsAreEachSavedWhileTheRideGoesOn)
{
    OpenForRides();
    prompter_.answers = {true, true};
    ASSERT_TRUE(frame_->PrepareRide(Describe()));
    VMvRideControl& control = frame_->GetRideControl();
    ASSERT_TRUE(wxtestenv::PumpUntil([&] { return control.frameCount.get() > 2000; }, 60s));
    // No event is handled from here on until both parts have closed.
    const auto closePart = [&] {
        control.partFinished.set(false);
        frame_->RequestRestart();
        const auto limit = std::chrono::steady_clock::now() + 60s;
        while (!control.partFinished.get() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(5ms);
        const int64_t from = control.frameCount.get();
        while (control.frameCount.get() < from + 500 && !control.finished.get() &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(5ms);
        return control.partFinished.get() && !control.finished.get();
    };
    ASSERT_TRUE(closePart());
    ASSERT_TRUE(closePart());
    EXPECT_TRUE(DataFiles(rides_->path()).empty());
    bool bothSavedDuringRide = false;
    ASSERT_TRUE(wxtestenv::PumpUntil(
        [&] {
            bothSavedDuringRide =
                bothSavedDuringRide || (frame_->IsRideRunning() && DataFiles(rides_->path()).size() == 2);
            return !frame_->IsRideRunning();
        },
        180s));
    EXPECT_TRUE(bothSavedDuringRide);
    EXPECT_EQ(DataFiles(rides_->path()).size(), 3u);
    EXPECT_TRUE(ListSegments(false).empty());
    ASSERT_FALSE(prompter_.questions.empty());
    EXPECT_EQ(prompter_.questions.back().text, L"Сохранить результаты измерений?");
}

}  // namespace rideflow_window_test
