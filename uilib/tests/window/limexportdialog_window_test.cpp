// The speed-restriction export window on a real display: its list, and an
// export command against loopback servers while the window keeps answering.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <glib.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "baselib/encoding.h"
#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/overstep.h"
#include "reportlib/testing/fakeftpserver.h"
#include "reportlib/testing/fakehttpserver.h"
#include "uilib/limexportdialog.h"
#include "uilib/wxexporttransport.h"
#include "uilib/testing/wxtestenv.h"

namespace limexportdialog_window_test {

using wxtestenv::PumpUntil;

// How many times a thread other than the main one handed a descriptor to the
// main loop. The toolkit registers a socket's descriptor there whenever the
// socket is, even for a moment, not blocking; the main thread then handles
// readiness of a socket a worker reads at the same time.
std::atomic<int> g_watchesFromOtherThreads{0};
// Set during static initialization, which runs on the thread that starts the program, so it names
// the thread of the tests and of the wx main loop.
const std::thread::id g_mainThread = std::this_thread::get_id();

}  // namespace limexportdialog_window_test

// The toolkit's main loop takes socket descriptors through this function of
// the GTK main loop library; this program's definition counts the calls and
// passes them on to the library's own.
extern "C" guint g_io_add_watch(GIOChannel* channel, GIOCondition condition, GIOFunc function, gpointer data)
{
    using AddWatch = guint (*)(GIOChannel*, GIOCondition, GIOFunc, gpointer);
    // RTLD_NEXT finds the next definition after this program's, the library's own. It is looked up
    // once, on the first call.
    static const auto next = reinterpret_cast<AddWatch>(dlsym(RTLD_NEXT, "g_io_add_watch"));
    // Only calls from threads other than the main one are counted; the call always goes on to the
    // library.
    if (std::this_thread::get_id() != limexportdialog_window_test::g_mainThread)
        ++limexportdialog_window_test::g_watchesFromOtherThreads;
    return next(channel, condition, function, data);
}

namespace limexportdialog_window_test {

namespace {

using testing_support::FakeFtpServer;
using testing_support::FakeHttpServer;
using testing_support::HttpScript;

// The transport's time-out per transfer in seconds; the waits and time limits below are multiples
// of it.
constexpr int kTimeoutSeconds = 1;

// Every incident has the same way, overstep and times; only the kilometre and the position vary.
VEkasuiIncident MakeIncident(int km, const VEkasuiPosition& position)
{
    VOverstepData d;
    d.wayCoord = VWayCoord(km, 250.0f);
    d.type = 1;
    d.degree = 4;
    d.value = 31;
    d.norm = 26;
    d.length = 12;
    return VEkasuiIncident(VEkasuiWay{L"Север", L"", L"1", L"17", L"", L"900"}, std::make_shared<VBasicOverstep>(d),
                           testing_support::MakeTime(2026, 3, 4), position, 1, 0, 1,
                           testing_support::MakeTime(2026, 3, 5, 14, 7, 9, 12));
}

std::wstring Cell(wxListCtrl& list, long row, int column) { return list.GetItemText(row, column).ToStdWstring(); }

class LimExportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(wxtestenv::Frame(), nullptr);
        ASSERT_TRUE(VWxExportTransport::InitializeSockets());
        // Sockets are set up before the first transport is built; the dialog owns the transport it
        // is given.
        dialog_ = new VMvLimExportDialog(wxtestenv::Frame(), std::make_unique<VWxExportTransport>(kTimeoutSeconds));
    }
    void TearDown() override
    {
        // Destroy only schedules the window's deletion; running idle processing deletes it before
        // the next test starts.
        dialog_->Destroy();
        wxTheApp->ProcessIdle();
    }

    VMvLimExportDialog* dialog_ = nullptr;
};

TEST_F(LimExportDialog, BuiltWithTheSixColumnsAndTheButton)
{
    EXPECT_EQ(dialog_->GetTitle(), L"Экспорт ограничений скорости");
    EXPECT_EQ(dialog_->GetExportButton()->GetId(), 501);
    EXPECT_EQ(dialog_->GetExportButton()->GetLabel(), L"Экспорт");
    wxListCtrl& list = *dialog_->GetList();
    EXPECT_TRUE(list.InReportView());
    EXPECT_FALSE(list.HasFlag(wxLC_SINGLE_SEL));
    const struct {
        const wchar_t* title;
        int width;
    } columns[] = {{L"путь", 100},    {L"описание", 400}, {L"время", 200},
                   {L"широта", 100}, {L"долгота", 100},  {L"статус", 200}};
    ASSERT_EQ(list.GetColumnCount(), 6);
    for (int i = 0; i < 6; ++i) {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(list.GetColumn(i, column));
        EXPECT_EQ(column.GetText(), columns[i].title) << i;
        EXPECT_EQ(list.GetColumnWidth(i), columns[i].width) << i;
    }
    EXPECT_GE(list.GetSize().GetWidth(), 1150);
    EXPECT_GE(list.GetSize().GetHeight(), 750);
}

TEST_F(LimExportDialog, ARowPerIncidentAndClearEmptiesThem)
{
    // Traced: the position {0.5, -1.0, ...} shows as latitude 28.647890 and longitude -57.295780,
    // which are 0.5 and -1.0 radians in degrees. The way label joins "Север" and "1" with a dash,
    // and the time column shows the second MakeTime value to the second, without its last field.
    dialog_->AddIncident(MakeIncident(101, {0.5, -1.0, 0, 1, 1}));
    dialog_->AddIncident(MakeIncident(102, {0, 0, 0, 0, 0}));
    wxListCtrl& list = *dialog_->GetList();
    ASSERT_EQ(list.GetItemCount(), 2);
    ASSERT_EQ(dialog_->GetCount(), 2u);
    const VEkasuiIncident& first = dialog_->GetIncident(0);
    EXPECT_EQ(Cell(list, 0, 0), first.GetWayLabel());
    EXPECT_EQ(Cell(list, 0, 0), L"Север-1");
    EXPECT_EQ(Cell(list, 0, 1), first.GetOverstep()->GetDebugString());
    EXPECT_EQ(Cell(list, 0, 2), L"2026-03-05 14:07:09");
    EXPECT_EQ(Cell(list, 0, 3), L"28.647890");
    EXPECT_EQ(Cell(list, 0, 4), L"-57.295780");
    EXPECT_EQ(Cell(list, 0, 5), L"Не экспортировалось");
    EXPECT_EQ(Cell(list, 1, 3), L"0.000000");
    EXPECT_NE(Cell(list, 1, 1), Cell(list, 0, 1));

    // Clear empties both the list and the incidents behind it, and rows can be added again
    // afterwards.
    dialog_->Clear();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(dialog_->GetCount(), 0u);
    dialog_->AddIncident(MakeIncident(103, {}));
    EXPECT_EQ(list.GetItemCount(), 1);
}

class LimExportDialogExport : public LimExportDialog {
protected:
    // The options point the web service at the loopback HTTP fake and the upload at the FTP fake,
    // with a password the fake is set to accept. The export folder and the ride start are set on
    // the dialog.
    void SetUp() override
    {
        LimExportDialog::SetUp();
        // The incident documents take the published decoding modes.
        testing_support::SetDetectOption(L"VPS_VENDOR", L"ВЕЛБРА");
        SetOption(L"MIRVAL_HTTP_ADDRESS", L"127.0.0.1:" + std::to_wstring(http_.Port()) + L"/incident");
        SetOption(L"HTTP_SERVER", L"ЕК АСУИ");
        SetOption(L"MIRVAL_FTP_ADDRESS", Utf8ToWString(ftp_.Address()));
        SetOption(L"MIRVAL_FTP_DIRECTORY", L"in");
        SetOption(L"MIRVAL_FTP_USER", L"car");
        SetOption(L"MIRVAL_FTP_PASSWORD", L"secret");
        ftp_.SetPassword("secret");
        dialog_->SetFolder(dir_.wpath());
        dialog_->SetRideStart(testing_support::MakeTime(2026, 3, 4));
    }

    static void SetOption(const std::wstring& name, const std::wstring& value)
    {
        // Marks the export options as set up after each write.
        VSingleton<VExportOptions>::Instance().GetOption(name).SetValue(value);
        VSingleton<VExportOptions>::SetInitialized();
    }

    void ClickExport()
    {
        // Sent to the button; as a command event it travels up to the dialog's handler for
        // ID_EXPORT.
        wxCommandEvent click(wxEVT_BUTTON, VMvLimExportDialog::ID_EXPORT);
        click.SetEventObject(dialog_->GetExportButton());
        dialog_->GetExportButton()->ProcessWindowEvent(click);
    }

    testing_support::ScopedOptions options_;
    testing_support::TempDir dir_;
    FakeHttpServer http_;
    FakeFtpServer ftp_;
};

TEST_F(LimExportDialogExport, TheWindowAnswersWhileASilentServerHoldsTheWorker)
{
    // The silent HTTP server holds the worker until the transport's time-out; only rows 0 and 2
    // are selected.
    http_.SetScript(HttpScript::Silence);
    dialog_->AddIncident(MakeIncident(101, {}));
    dialog_->AddIncident(MakeIncident(102, {}));
    dialog_->AddIncident(MakeIncident(103, {}));
    wxListCtrl& list = *dialog_->GetList();
    list.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list.SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);

    const auto start = std::chrono::steady_clock::now();
    ClickExport();
    // The click returns at once; the transfers run elsewhere.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(dialog_->IsExporting());
    EXPECT_FALSE(dialog_->GetExportButton()->IsEnabled());
    // A second click while it runs starts nothing.
    ClickExport();

    // The timer can fire only if the main loop keeps handling events while the worker waits.
    bool ticked = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ticked = true; });
    timer.StartOnce(50);
    ASSERT_TRUE(PumpUntil([&] { return ticked; }, std::chrono::seconds(5)));
    // The worker is still waiting for the silent server.
    EXPECT_TRUE(dialog_->IsExporting());
    EXPECT_EQ(Cell(list, 0, 5), L"Экспортируется");
    EXPECT_EQ(dialog_->GetIncident(0).GetStatus(), EXPORT_RUNNING);

    // After the HTTP time-out each selected incident goes out over FTP; the unselected row 1 keeps
    // its first status.
    ASSERT_TRUE(PumpUntil([&] { return !dialog_->IsExporting(); }, std::chrono::seconds(10 * kTimeoutSeconds)));
    EXPECT_TRUE(dialog_->GetExportButton()->IsEnabled());
    EXPECT_EQ(Cell(list, 0, 5), L"Экспортировано (ftp)");
    EXPECT_EQ(Cell(list, 1, 5), L"Не экспортировалось");
    EXPECT_EQ(Cell(list, 2, 5), L"Экспортировано (ftp)");
    EXPECT_EQ(dialog_->GetIncident(2).GetStatus(), EXPORT_FTP);
    EXPECT_EQ(ftp_.Uploads().size(), 2u);
}

// Both transfers, the web service's refusal and the FTP upload with its
// replies, run in the worker while the main loop runs; none of the worker's
// sockets is ever in the main loop's hands.
TEST_F(LimExportDialogExport, TheWorkerSocketsNeverReachTheMainLoop)
{
    // The web service answers with a refusal, so all three incidents go on to the FTP upload.
    http_.SetScript(HttpScript::Answer, "<r><code>5</code><description>нет пути</description></r>");
    for (int km = 101; km <= 103; ++km)
        dialog_->AddIncident(MakeIncident(km, {}));
    for (long row = 0; row < 3; ++row)
        dialog_->GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Reset just before the click, so only calls made during this export are counted.
    g_watchesFromOtherThreads = 0;

    ClickExport();
    ASSERT_TRUE(PumpUntil([&] { return !dialog_->IsExporting(); }, std::chrono::seconds(10 * kTimeoutSeconds)));

    EXPECT_FALSE(http_.Requests().empty());
    EXPECT_EQ(ftp_.Uploads().size(), 3u);
    EXPECT_EQ(dialog_->GetIncident(2).GetStatus(), EXPORT_FTP);
    // No worker thread handed a socket descriptor to the main loop.
    EXPECT_EQ(g_watchesFromOtherThreads.load(), 0);
}

TEST_F(LimExportDialogExport, DestroyingTheWindowEndsTheWorkerWithinTheTimeout)
{
    http_.SetScript(HttpScript::Silence);
    for (int km = 101; km <= 105; ++km)
        dialog_->AddIncident(MakeIncident(km, {}));
    for (long row = 0; row < 5; ++row)
        dialog_->GetList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ClickExport();
    ASSERT_TRUE(dialog_->IsExporting());
    // The first request is in the silent server's hands.
    ASSERT_TRUE(PumpUntil([&] { return !http_.Requests().empty(); }, std::chrono::seconds(5)));

    const auto start = std::chrono::steady_clock::now();
    // Deleting the window while it exports ends the worker; a fresh dialog is made so that
    // TearDown has one to destroy.
    delete dialog_;
    dialog_ = new VMvLimExportDialog(wxtestenv::Frame(), std::make_unique<VWxExportTransport>(kTimeoutSeconds));
    // One transfer's time-out at most, not one per incident.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3 * kTimeoutSeconds));
    // No upload and a single HTTP connection: after the delete, none of the remaining four
    // incidents is tried.
    EXPECT_EQ(ftp_.Uploads().size(), 0u);
    EXPECT_EQ(http_.Connections(), 1);
}

TEST_F(LimExportDialogExport, StatusesOfAClearedListAreNotShownOnTheNewRows)
{
    http_.SetScript(HttpScript::Silence);
    dialog_->AddIncident(MakeIncident(101, {}));
    dialog_->GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ClickExport();
    ASSERT_TRUE(dialog_->IsExporting());
    // The list is cleared while the export of the old row runs.
    dialog_->Clear();
    dialog_->AddIncident(MakeIncident(201, {}));

    ASSERT_TRUE(PumpUntil([&] { return !dialog_->IsExporting(); }, std::chrono::seconds(10 * kTimeoutSeconds)));
    // The finished export's status lands on none of the new rows, and the new incident keeps
    // EXPORT_NONE.
    EXPECT_EQ(Cell(*dialog_->GetList(), 0, 5), L"Не экспортировалось");
    EXPECT_EQ(dialog_->GetIncident(0).GetStatus(), EXPORT_NONE);
    EXPECT_TRUE(dialog_->GetExportButton()->IsEnabled());
}

TEST_F(LimExportDialogExport, NoSelectedRowExportsNothing)
{
    dialog_->AddIncident(MakeIncident(101, {}));
    // With no row selected, the click starts no worker and opens no connection.
    ClickExport();
    EXPECT_FALSE(dialog_->IsExporting());
    EXPECT_TRUE(dialog_->GetExportButton()->IsEnabled());
    EXPECT_EQ(http_.Connections(), 0);
}

}  // namespace

}  // namespace limexportdialog_window_test
