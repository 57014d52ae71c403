// The main window on a real display (a virtual X server under CTest): the
// start-up and shutdown in a fresh profile, the layouts, the window's size,
// the list layouts kept between runs, and the close by a signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/window.h>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/iniconfig.h"
#include "baselib/log.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/testing/recordedsegment.h"
#include "calclib/ridecontrol/testing/controlpackets.h"
#include "calclib/ridecontrol/testing/fakecontrolsink.h"
#include "dblib/ibdatabase.h"
#include "dblib/testing/fbtest.h"
#include "mv/core/commands.h"
#include "mv/kmlist.h"
#include "uilib/logviewer.h"
#include "mv/mainframe.h"
#include "mv/ovrlist.h"
#include "mv/rideinfopanel.h"
#include "mv/tests/window/mainwindowfixture.h"
#include "platform/termination.h"
#include "uilib/testing/wxtestenv.h"

namespace mainframe_window_test {

namespace {

using namespace std::chrono_literals;
using mainwindowfixture::MainWindowFixture;
using testing_support::ReadBytes;
using Titles = std::vector<std::vector<std::wstring>>;
namespace fs = std::filesystem;

class MainFrameTest : public MainWindowFixture {};

// This is a plain substring search for "key=" in the raw bytes. A key that ends another key, such
// as "Main_0" inside "OvrMain_0", also counts as present.
bool HasKey(const std::string& file, const std::string& key) { return ReadBytes(file).find(key + "=") != std::string::npos; }

// A first start in an empty profile: no configuration, no base.
TEST_F(MainFrameTest, FirstStartInAnEmptyProfile)
{
    // Both rounds run in one test, so SetUp is called by hand to start each round in a fresh
    // profile. Only the second round turns control messages on, and so only it expects a control
    // receiver.
    for (bool controlMessages : {false, true}) {
        SCOPED_TRACE(controlMessages);
        SetUp();
        if (controlMessages)
            WriteConfig(".mirval", "ControlMessages=1\r\n");
        // The log is restarted and the datagram count is taken here, so the counts and indices
        // below refer to this round only.
        log_.Restart();
        const size_t before = catcher_.Datagrams().size();
        Open();

        for (const wchar_t* line : {L"Начало работы (Мирвал: ", L"Компьютер: ", L"Локальный сервер: ", L"Клиент: "})
            EXPECT_EQ(log_.Count(VLOG_INFO, line), 1u) << WStringToUtf8(line);
        EXPECT_TRUE(log_.Contains(VLOG_ERROR, L"Не удалось подключиться к текущей базе: текущая база не выбрана"));
        EXPECT_EQ(frame_->GetTitle(), L"Мирвал []");
        EXPECT_EQ(StatusText(0), L"Останов");
        EXPECT_EQ(frame_->GetStatusBar()->GetFieldsCount(), 6);
        // The ride's commands wait for a ride; the windows other work adds
        // are not there yet.
        for (int id : {kIdStopRide, kIdPause, kIdRestart, kIdChangeNow, kIdCancelChange, kIdNotifications,
                       kIdStartRide, kIdSetup, kIdDetectOptions, kIdCalcOptions, kIdExportOptions,
                       kIdConnectDatabase, kIdAbout})
            EXPECT_FALSE(IsItemEnabled(id)) << id;
        for (int id : {kIdExit, kIdExport, kIdDeviationsDialog, kIdExpressDialog})
            EXPECT_TRUE(IsItemEnabled(id)) << id;
        EXPECT_FALSE(frame_->GetRideInfoPanel()->AreChecksEnabled());
        EXPECT_EQ(frame_->HasControlReceiver(), controlMessages);
        for (const char* name : {".calcoptions", ".detectoptions", ".reportoptions", ".exportoptions"})
            EXPECT_TRUE(fs::exists(ConfigPath(name))) << name;

        // The start-up notice: code 0 with the system section, to the
        // registration system's port, whether control messages are on or not.
        const std::vector<std::string> got = catcher_.WaitFor(before + 3, 5s);
        ASSERT_GE(got.size(), before + 3);
        EXPECT_NE(got[before].find("\"code\": \"0\""), std::string::npos) << got[before];
        EXPECT_NE(got[before].find("\"livetra\": {\"system\": \"1\"}"), std::string::npos) << got[before];
        EXPECT_EQ(announcedPort_->load(), 2423);

        // Close is what writes the settings and list layouts checked below.
        Close();
        // Shutdown: the settings and the list layouts of every list but the
        // fourth deviation list.
        EXPECT_TRUE(HasKey(ConfigPath(".mirval"), "WindowWidth"));
        const std::string layout = ConfigPath(".mvgeometry");
        for (const char* list : {"OvrMain", "OvrAdd", "OvrExpress", "KmList", "CtrlAreas", "ZazorList", "AprObjs", "OpMarks"})
            EXPECT_TRUE(HasKey(layout, std::string(list) + "_0")) << list;
        // The fourth deviation list leaves nothing at all in the layout file, not even a key with
        // another suffix.
        EXPECT_EQ(ReadBytes(layout).find("OvrExpressAdd"), std::string::npos);
        EXPECT_FALSE(HasKey(layout, "OvrMain_10"));
    }
}

// A stop of the registration system reaches the window's ride control: the
// idle state again, the connection back on the current base.
TEST_F(MainFrameTest, ControlPacketsReachTheWindow)
{
    WriteConfig(".mirval", "ControlMessages=1\r\n");
    Open();
    ASSERT_TRUE(frame_->HasControlReceiver());
    // The status is put to a ride first, so that "Останов" afterwards can only come from the stop
    // packet.
    frame_->SetStatusText(std::wstring(L"Поездка"));
    testing_support::JsonPacket stop;
    stop.regStatus = L"0";
    testing_support::ControlDatagramSender sender(frame_->GetControlReceiverPort());
    sender.Send(WStringToUtf8(testing_support::MakeJsonPacket(stop)));
    // In this profile no base is chosen, so the reconnection fails; its failure line in the log is
    // the sign that the packet was handled.
    ASSERT_TRUE(wxtestenv::PumpUntil([this] { return log_.Contains(L"Не удалось подключиться к базе: "); }, 5s));
    EXPECT_EQ(StatusText(0), L"Останов");
}

TEST_F(MainFrameTest, LayoutByDisplayWidthAndSettings)
{
    // Each case gives a display width, extra settings, the layout expected and the page titles of
    // each notebook in order.
    struct Case {
        int width;
        const char* settings;
        VMainLayout layout;
        Titles titles;
    };
    // A width of 1279 gives Compact with no settings. A width of 1919 with ExpandedMode=1 still
    // gives only Standard, and 1920 with the same setting gives Expanded.
    const Case cases[] = {
        {1279, "",
         VMainLayout::Compact,
         {{L"Информация о поездке", L"События", L"Контрольные участки", L"Измеренные параметры"},
          {L"Отступления ГРК", L"Отступления доп.", L"Экспресс-оценка ГРК", L"Экспресс-оценка доп.", L"Оценка км",
           L"Зазоры", L"Журнал"}}},
        {1919, "ExpandedMode=1\r\n",
         VMainLayout::Standard,
         {{L"Информация о поездке"},
          {L"События", L"Измеренные параметры", L"Контрольные участки"},
          {L"Отступления", L"Экспресс-оценка", L"Зазоры", L"Журнал"},
          {L"Оценка км"}}},
        {1920, "ExpandedMode=1\r\n",
         VMainLayout::Expanded,
         {{L"Информация о поездке"},
          {L"Отступления", L"Экспресс-оценка", L"Контрольные участки", L"Оценка км", L"Зазоры",
           L"Измеренные параметры", L"События", L"Журнал"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SetUp();
        // Maximized=0 keeps the window from filling the screen, so its size follows the display
        // the case sets up.
        WriteConfig(".mirval", std::string("Maximized=0\r\n") + c.settings);
        Open(Setup(c.width, 1080));
        EXPECT_EQ(frame_->GetLayout(), c.layout);
        EXPECT_EQ(PageTitles(), c.titles);
        // Every list of the layout is there with its id, the fourth
        // deviation list too.
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(frame_->GetOvrList(i), nullptr) << i;
            EXPECT_EQ(frame_->GetOvrList(i)->GetId(), kIdOvrMain + i);
        }
        EXPECT_EQ(frame_->GetKmList()->GetId(), kIdKmList);
        ASSERT_NE(frame_->GetLogPage(), nullptr);
        EXPECT_EQ(frame_->GetLogPage()->GetId(), kIdLog);
        // The ride information panel follows the layout: Compact gives mode 0, Standard mode 1 and
        // Expanded mode 2.
        EXPECT_EQ(frame_->GetRideInfoPanel()->GetMode(),
                  c.layout == VMainLayout::Compact ? 0 : c.layout == VMainLayout::Standard ? 1 : 2);
        Close();
    }
    // Both warnings are gathered over all three cases, since the log is not restarted between
    // them.
    EXPECT_TRUE(log_.Contains(VLOG_WARN, L"Ширина экрана менее 1280 точек"));
    EXPECT_TRUE(log_.Contains(VLOG_WARN, L"Ширина экрана менее 1920 точек"));
}

TEST_F(MainFrameTest, StoredHeightFitsTheDisplayAndIsSaved)
{
    WriteConfig(".mirval", "Maximized=0\r\nWindowHeight=1000\r\n");
    // The stored height of 1000 does not fit a display 1024 high. It comes back as 974, both in
    // the settings and on the window, and 974 is what is saved.
    Open(Setup(1280, 1024));
    EXPECT_EQ(static_cast<int32_t>(VSingleton<VMvConfig>::Instance().WindowHeight), 974);
    EXPECT_EQ(frame_->GetSize().GetHeight(), 974);
    Close();
    EXPECT_NE(ReadBytes(ConfigPath(".mirval")).find("WindowHeight=974\r\n"), std::string::npos);
}

TEST_F(MainFrameTest, ListLayoutsComeBackAtTheNextStart)
{
    // KmList_0=10 comes back as 25. AprObjs_0 has no list change in this test and must still be
    // saved unchanged.
    WriteConfig(".mvgeometry", "KmList_0=10\r\nOvrMain_0=120\r\nOvrMain_1=77\r\nAprObjs_0=300\r\n");
    Open();
    EXPECT_EQ(frame_->GetKmList()->GetColumnWidth(0), 25);
    EXPECT_EQ(frame_->GetKmList()->GetColumnWidth(1), 50);  // no key: its default
    EXPECT_EQ(frame_->GetOvrList(0)->GetColumnWidth(1), 77);
    // The fourth deviation list keeps its default width, since no key is ever written for it.
    EXPECT_EQ(frame_->GetOvrList(3)->GetColumnWidth(0), 50);
    // A width changed during the run is saved under the list's own key, OvrExpress for list 2.
    frame_->GetOvrList(2)->SetColumnWidth(9, 333);
    Close();
    const std::string layout = ReadBytes(ConfigPath(".mvgeometry"));
    EXPECT_NE(layout.find("OvrExpress_9=333\r\n"), std::string::npos);
    EXPECT_NE(layout.find("KmList_0=25\r\n"), std::string::npos);
    EXPECT_NE(layout.find("AprObjs_0=300\r\n"), std::string::npos);
    // A second start in the same profile, with no SetUp in between, reads the saved layouts back.
    Open();
    EXPECT_EQ(frame_->GetOvrList(2)->GetColumnWidth(9), 333);
    EXPECT_EQ(frame_->GetOvrList(0)->GetColumnWidth(0), 120);
}

// What is logged before the log file opens (a damaged ".mirval") reaches
// the file, and the clean-up of old logs is logged.
TEST_F(MainFrameTest, NoStartLineIsLost)
{
    // The section header has no closing bracket, so the import error is logged before the log file
    // exists.
    WriteConfig(".mirval", "[Main\r\nCompactMode=1\r\n");
    const fs::path logs(WStringToUtf8(VAppFolders::Instance().GetLogFolder().GetPath()));
    testing_support::WriteBytes((logs / "mv_old.log").string(), "old");
    // The file is dated 40 days back, so the clean-up at start removes it and logs the removal.
    const time_t old = std::time(nullptr) - 40 * 24 * 3600;
    const utimbuf times{old, old};
    ASSERT_EQ(utime((logs / "mv_old.log").c_str(), &times), 0);

    Open();
    const std::vector<std::string> files = LogFiles();
    // Only one file is left in the log folder: the old log is gone and only the new one remains.
    ASSERT_EQ(files.size(), 1u);
    const std::string text = ReadBytes((logs / files[0]).string());
    EXPECT_NE(text.find("Ошибка импорта файла"), std::string::npos);
    EXPECT_NE(text.find("Удален устаревший журнал: " + (logs / "mv_old.log").string()), std::string::npos);
    // Lines held back until the log file opened keep their order: the import error comes before
    // the start line.
    EXPECT_LT(text.find("Ошибка импорта файла"), text.find("Начало работы"));
}

TEST_F(MainFrameTest, CurrentBaseConnectsAndNamesTheWindow)
{
    testing_support::TempDir dir;
    const std::string base = dir.file("base.fdb");
    testing_support::CopyScriptDatabase({"create_base.sql"}, base);
    // The copied base is registered as the current base named "Опытная"; the window title and the
    // connection both come from this entry.
    WriteConfig(".databases", "Database=Опытная;;" + base + ";" + dir.path() + ";-1;-1\r\n");
    Open();
    EXPECT_EQ(frame_->GetTitle(), L"Мирвал [Опытная]");
    EXPECT_TRUE(frame_->GetDatabase()->IsConnected());
    EXPECT_FALSE(log_.Contains(L"Не удалось подключиться"));
    Close();
}

// A ride a dead process was recording is saved at the next start into the
// current base's rides folder.
TEST_F(MainFrameTest, RideOfADeadProcessIsRecoveredAtStart)
{
    // The recorded segment folders are removed before and after, so no other test's segments are
    // recovered here.
    testing_support::RemoveSegmentFolders();
    testing_support::TempDir dir;
    WriteConfig(".databases", "Database=Б;;" + dir.file("none.fdb") + ";" + dir.path() + ";-1;-1\r\n");
    VAprinfo way = testing_support::MakeWay(101, 3);
    way.dirCode = L"15201";
    way.wayName = L"1";
    ASSERT_GT(testing_support::RecordInDeadProcess(way, 200), 0);
    Open();
    // The recovered file must lie in the folder given for the current base in ".databases".
    EXPECT_TRUE(log_.Contains(VLOG_INFO, L"Восстановлен файл поездки: " + Utf8ToWString(dir.path()) + L"/"));
    Close();
    testing_support::RemoveSegmentFolders();
}

// Whether the window has been destroyed; pumps the window thread's events
// and its idle time, when a closed window is deleted.
class Destruction {
public:
    explicit Destruction(VMvMainFrame* frame) : frame_(frame)
    {
        // The lambda keeps its own copy of the shared flag, so the handler never touches freed
        // memory. The sender is checked because destroy events of child windows also reach the
        // frame; Skip lets other handlers run.
        frame->Bind(wxEVT_DESTROY, [frame, done = done_](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == frame)
                *done = true;
            e.Skip();
        });
    }
    bool Wait()
    {
        return wxtestenv::PumpUntil(
            [this] {
                // Idle processing is where wxWidgets deletes the top-level windows that were
                // closed.
                wxTheApp->ProcessIdle();
                return *done_;
            },
            5s);
    }

private:
    VMvMainFrame* frame_;
    std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
};

TEST_F(MainFrameTest, CloseBoxClosesAnIdleWindow)
{
    Open();
    Destruction destruction(frame_);
    // A close that is not forced may be vetoed; an idle window must accept it.
    EXPECT_TRUE(frame_->Close(false));
    ASSERT_TRUE(destruction.Wait());
    // The window is gone, so it is cleared here and the fixture does not close it a second time.
    frame_ = nullptr;
    // No question is put to the operator when an idle window closes.
    EXPECT_TRUE(prompter_.messages.empty());
}

// SIGTERM: the handler only notes it; the window's timer closes the window.
TEST_F(MainFrameTest, TerminationSignalClosesTheWindow)
{
    ASSERT_TRUE(platform::InstallTerminationHandlers());
    ASSERT_TRUE(KeepConnectionsOnSignals());
    Open();
    Destruction destruction(frame_);
    // Sends the signal to this test process itself.
    ASSERT_EQ(raise(SIGTERM), 0);
    const bool closed = destruction.Wait();
    // The handlers are removed before the assert, so a failed wait does not leave them installed
    // for later tests.
    platform::RemoveTerminationHandlers();
    ASSERT_TRUE(closed);
    frame_ = nullptr;
    EXPECT_TRUE(log_.Contains(VLOG_INFO, L"Получен сигнал завершения программы"));
}

}  // namespace

}  // namespace mainframe_window_test
