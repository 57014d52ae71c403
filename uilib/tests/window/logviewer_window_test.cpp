// The log page over the program log: its columns, the lines it follows, the
// debug switch of its menu and the archives it writes, driven by the events
// the window gets and read from what the list shows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/times.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "dblib/testing/scriptedprompter.h"
#include "uilib/logviewer.h"
#include "uilib/testing/wxtestenv.h"

namespace logviewer_window_test {

namespace {

namespace fs = std::filesystem;
using testing_support::FileSizeLimit;
using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::ScriptedPrompter;
using testing_support::TempDir;
using testing_support::WriteBytes;

// A viewer on a panel of the given width, destroyed with the panel.
struct Page {
    // The panel is declared before the viewer, so the initializer list builds it first and the
    // viewer's constructor always gets an existing parent; swapping the two members would pass an
    // unset pointer.
    wxPanel* panel;
    VLogViewer* viewer;
    explicit Page(int width = 800)
        : panel(new wxPanel(wxtestenv::Frame(), wxID_ANY, wxDefaultPosition, wxSize(width, 300))),
          viewer(new VLogViewer(panel, wxID_ANY))
    {
        // The viewer is placed at the panel's origin with the same width and the 300-pixel height
        // the panel was made with.
        viewer->SetSize(0, 0, width, 300);
    }
    // Only the panel is destroyed; the viewer goes with it as its child, so it is never deleted on
    // its own.
    ~Page() { panel->Destroy(); }
    // Copying is removed so two Pages never destroy the same panel.
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // These read what the virtual list shows, not the log itself; the tests compare them with
    // VLog's own count.
    long Count() const { return viewer->GetItemCount(); }
    wxString Text(long item, long column) const { return viewer->GetItemText(item, column); }
    // Column 2 holds the message text; this needs at least one row, since with none the item index
    // would be -1.
    wxString LastText() const { return Text(Count() - 1, 2); }
    // Only the selected bit of the item state is tested, so focus or other state bits do not
    // count.
    bool Selected(long item) const { return viewer->GetItemState(item, wxLIST_STATE_SELECTED) != 0; }
};

// Writes one record to the program-wide log, at info level unless told otherwise; the tests only
// see it in the list after an Update or an update-UI event.
void Write(const std::wstring& text, int level = VLOG_INFO) { VLog::Instance().Write(VLogRecord(text, level)); }

// The history limit of the program log for the time, put back after.
class HistoryLimit {
public:
    explicit HistoryLimit(std::size_t limit) { VLog::Instance().SetHistoryLimit(limit); }
    // The destructor sets kLogHistoryLimit itself, not the limit that was in force before
    // construction.
    ~HistoryLimit() { VLog::Instance().SetHistoryLimit(kLogHistoryLimit); }
    HistoryLimit(const HistoryLimit&) = delete;
    HistoryLimit& operator=(const HistoryLimit&) = delete;
};

TEST(LogViewerWindowTest, ColumnsAndTheMessageWidthFollowingTheParent)
{
    // Each pair is a parent width and the message column width expected for it: above 400 the
    // message column gets the width minus 400 (1000 gives 600, 500 gives 100, 401 gives 1), while
    // 300 gives 400.
    const int cases[][2] = {{1000, 600}, {300, 400}, {500, 100}, {401, 1}};
    for (const auto& c : cases) {
        Page page(c[0]);
        // The panel is resized after construction and the width is read only after Update, so the
        // check covers the viewer following a later parent size.
        page.panel->SetSize(c[0], 300);
        page.viewer->Update();
        // Streaming the parent width names the failing case in the report.
        EXPECT_EQ(page.viewer->GetColumnWidth(2), c[1]) << c[0];
    }
    Page page;
    wxListItem column;
    // Expected captions in column order; the third is the message column that LastText and
    // Text(..., 2) read.
    const wchar_t* captions[] = {L"Время", L"Уровень", L"Сообщение"};
    ASSERT_EQ(page.viewer->GetColumnCount(), 3);
    for (int i = 0; i < 3; ++i) {
        page.viewer->GetColumn(i, column);
        EXPECT_EQ(column.GetText(), captions[i]);
    }
    wxScreenDC dc;
    dc.SetFont(page.viewer->GetFont());
    // The two fixed columns are measured in widths of the digit "0" in the viewer's own font, so
    // the checks hold for any font: 25 of them for the time column, 12 for the level column.
    const int zero = dc.GetTextExtent("0").GetWidth();
    EXPECT_EQ(page.viewer->GetColumnWidth(0), 25 * zero);
    EXPECT_EQ(page.viewer->GetColumnWidth(1), 12 * zero);
    // Being virtual, the list asks the viewer for each row's text and attributes, which is why
    // OnGetItemAttr can be called directly in a later test.
    EXPECT_TRUE(page.viewer->HasFlag(wxLC_VIRTUAL));
}

TEST(LogViewerWindowTest, FollowsTheEndWhileTheLastLineIsSelected)
{
    LogCapture capture(VLOG_INFO);
    Write(L"first");
    Page page;
    page.viewer->Update();
    // The count is compared with the whole log, not with 1, because lines written before this test
    // may still be in the log.
    EXPECT_EQ(page.Count(), static_cast<long>(VLog::Instance().GetCount()));
    EXPECT_EQ(page.LastText(), L"first");
    // A new viewer starts with the last line selected, which is what makes it follow the end.
    EXPECT_TRUE(page.Selected(page.Count() - 1));

    for (int i = 0; i < 3; ++i)
        Write(L"new " + std::to_wstring(i));
    page.viewer->Update();
    EXPECT_EQ(page.Count(), static_cast<long>(VLog::Instance().GetCount()));
    EXPECT_EQ(page.LastText(), L"new 2");
    EXPECT_TRUE(page.Selected(page.Count() - 1));
    // The selection moves to the new last line rather than growing.
    EXPECT_FALSE(page.Selected(page.Count() - 2)) << "one line selected at a time";

    // The operator picks a line in the middle: new lines no longer move it.
    const long middle = page.Count() - 2;
    // The last line is unselected before the middle one is selected, so following the end stops.
    page.viewer->SetItemState(page.Count() - 1, 0, wxLIST_STATE_SELECTED);
    page.viewer->SetItemState(middle, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // The top row is kept to check that the 40 new lines do not scroll the view.
    const long top = page.viewer->GetTopItem();
    for (int i = 0; i < 40; ++i)
        Write(L"more " + std::to_wstring(i));
    page.viewer->Update();
    EXPECT_EQ(page.Count(), static_cast<long>(VLog::Instance().GetCount()));
    EXPECT_TRUE(page.Selected(middle));
    EXPECT_FALSE(page.Selected(page.Count() - 1));
    EXPECT_EQ(page.viewer->GetTopItem(), top);

    // The update-UI event brings the list up to date as well.
    Write(L"by the event");
    // An update-UI event addressed to the viewer, processed directly instead of calling Update,
    // checks that its handler refreshes the list too.
    wxUpdateUIEvent event(page.viewer->GetId());
    event.SetEventObject(page.viewer);
    page.viewer->ProcessWindowEvent(event);
    EXPECT_EQ(page.LastText(), L"by the event");
}

TEST(LogViewerWindowTest, KeepsMovingOnceTheLogHoldsItsMostLines)
{
    LogCapture capture(VLOG_INFO);
    const HistoryLimit limit(100);
    Page page;
    for (int i = 0; i < 150; ++i)
        Write(L"line " + std::to_wstring(i));
    page.viewer->Update();
    EXPECT_EQ(page.Count(), 100);
    EXPECT_EQ(page.LastText(), L"line 149");
    EXPECT_EQ(page.Text(0, 2), L"line 50");
    for (int i = 150; i < 155; ++i)
        Write(L"line " + std::to_wstring(i));
    page.viewer->Update();
    EXPECT_EQ(page.Count(), 100);
    EXPECT_EQ(page.LastText(), L"line 154");
    EXPECT_EQ(page.Text(0, 2), L"line 55");
    // The count did not change, yet the selection is still on the last row, row 99, so the viewer
    // follows new content even at a fixed count.
    EXPECT_TRUE(page.Selected(99));

    // The operator scrolls up, the last line still selected: with nothing
    // new the view stays; new lines at the same count bring the end back.
    page.viewer->EnsureVisible(0);
    // The view is at the top while the last line stays selected.
    ASSERT_EQ(page.viewer->GetTopItem(), 0);
    page.viewer->Update();
    // With no new lines, Update leaves the scrolled view where it is.
    EXPECT_EQ(page.viewer->GetTopItem(), 0);
    Write(L"line 155");
    page.viewer->Update();
    EXPECT_EQ(page.Count(), 100);
    // The top row plus the rows per page passing 99 means row 99, the last, is on the page again.
    EXPECT_GT(page.viewer->GetTopItem() + page.viewer->GetCountPerPage(), 99);
    EXPECT_EQ(page.LastText(), L"line 155");
}

TEST(LogViewerWindowTest, LineTextsAndLevelColours)
{
    LogCapture capture;  // every level shown
    // A fixed time lets the time column be compared whole: day, month, year, then hours, minutes,
    // seconds and milliseconds padded to three digits.
    const VTime t = testing_support::MakeTime(2024, 3, 5, 7, 8, 9, 10);
    for (int level : {1, 2, 3, 4, 7})
        VLog::Instance().Write(VLogRecord(L"level " + std::to_wstring(level), level, t, false));
    Page page;
    page.viewer->Update();
    // The five lines written here are the last five rows, levels 1, 2, 3, 4 and 7 in that order.
    const long first = page.Count() - 5;
    EXPECT_EQ(page.Text(first + 2, 0), L"05.03.2024 07:08:09:010");
    EXPECT_EQ(page.Text(first + 2, 1), L"info");
    EXPECT_EQ(page.Text(first + 2, 2), L"level 3");
    // Level 7 gets an empty level text and a null attribute, so the list draws it with its
    // defaults.
    EXPECT_EQ(page.Text(first + 4, 1), L"");
    EXPECT_EQ(page.viewer->OnGetItemAttr(first + 4), nullptr);

    // Levels 1 to 4 in order: dark red, blue, the viewer's own foreground for level 3, then grey.
    const wxColour expected[] = {wxColour(192, 0, 0), wxColour(0, 0, 255), page.viewer->GetForegroundColour(),
                                 wxColour(128, 128, 128)};
    for (int i = 0; i < 4; ++i) {
        const wxItemAttr* attr = page.viewer->OnGetItemAttr(first + i);
        ASSERT_NE(attr, nullptr) << i;
        EXPECT_EQ(attr->GetTextColour(), expected[i]) << i;
        // Only the text colour is set; no level changes the background.
        EXPECT_FALSE(attr->HasBackgroundColour());
    }
}

TEST(LogViewerWindowTest, DebugSwitchOfTheMenu)
{
    // The log starts below debug level, so the debug item of the menu is unchecked at first.
    LogCapture capture(VLOG_WARN);
    for (int level : {1, 2, 3, 4})
        Write(L"switch " + std::to_wstring(level), level);
    Page page;
    page.viewer->Update();
    // The check mark is recomputed from the log level on each call, so the menu is fetched again
    // after each toggle.
    wxMenu& menu = page.viewer->PrepareContextMenu();
    const wxString labels[] = {L"Выводить в журнал отладочные сообщения", L"Архивировать журналы (за сутки)",
                               L"Архивировать журналы (за неделю)", L"Архивировать журналы (все)"};
    for (int id = 0; id < 4; ++id)
        EXPECT_EQ(menu.GetLabelText(id), labels[id]) << id;
    EXPECT_TRUE(menu.FindItem(0)->IsCheckable());
    EXPECT_FALSE(menu.IsChecked(0));

    // The same command sent twice toggles debug output on, then off.
    wxCommandEvent toggle(wxEVT_MENU, VLogViewer::ID_DEBUG);
    page.viewer->ProcessWindowEvent(toggle);
    EXPECT_EQ(VLog::Instance().GetLevel(), 4);
    // The list is refreshed inside the command handler with no Update call, and the debug line
    // written before the switch is now the last row.
    EXPECT_EQ(page.Count(), static_cast<long>(VLog::Instance().GetCount()));
    EXPECT_EQ(page.LastText(), L"switch 4");
    EXPECT_TRUE(page.viewer->PrepareContextMenu().IsChecked(0));

    page.viewer->ProcessWindowEvent(toggle);
    // Turning debug off sets level 3, not the warning level the capture started with.
    EXPECT_EQ(VLog::Instance().GetLevel(), 3);
    EXPECT_FALSE(page.viewer->PrepareContextMenu().IsChecked(0));
    EXPECT_EQ(page.Count(), static_cast<long>(VLog::Instance().GetCount()));
    // No row keeps the "debug" level text once debug output is off.
    for (long i = 0; i < page.Count(); ++i)
        EXPECT_NE(page.Text(i, 1), L"debug") << i;
    EXPECT_EQ(page.LastText(), L"switch 3");
}

// The program's log and configuration folders (under the test's HOME),
// emptied before and after.
class ProgramFolders {
public:
    // The member initializers of log and config run before this body, so Clear already sees both
    // paths.
    ProgramFolders() { Clear(); }
    ~ProgramFolders() { Clear(); }
    ProgramFolders(const ProgramFolders&) = delete;
    ProgramFolders& operator=(const ProgramFolders&) = delete;

    std::string log = WStringToUtf8(VAppFolders::Instance().GetLogFolder().GetPath());
    std::string config = WStringToUtf8(VAppFolders::Instance().GetConfigFolder().GetPath());

private:
    void Clear()
    {
        // Each folder is removed with all its content, then made again, so it exists and is empty.
        for (const std::string& folder : {log, config}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
    }
};

TEST(LogViewerWindowTest, ArchiveCommandsWriteOnAWorkerWhileTheWindowGoesOn)
{
    ProgramFolders folders;
    // A 3,000,000-byte log file and a config file; every archive below must contain both.
    WriteBytes(folders.log + "/today.log", std::string(3000000, 'l'));
    WriteBytes(folders.config + "/.debug", "DEBUG_DARK_THEME=0\n");
    TempDir dir;
    ScriptedPrompter prompter;
    // While the scope lives, file dialogs and message boxes go to the prompter, which records them
    // and answers from its fields.
    const ScriptedPrompter::Scope scope(prompter);
    Page page;

    // Cancelled: nothing happens.
    wxCommandEvent day(wxEVT_MENU, VLogViewer::ID_ARCHIVE_DAY);
    // No chosen file is set yet, so the save dialog comes back empty and no archive starts.
    page.viewer->ProcessWindowEvent(day);
    EXPECT_FALSE(page.viewer->IsArchiving());
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    EXPECT_EQ(prompter.fileDialogs[0].title, L"Сохранить как...");
    EXPECT_EQ(prompter.fileDialogs[0].folder, VAppFolders::Instance().GetDataRoot().GetPath());
    // rfind at position 0 equal to 0 is a starts-with test on the proposed file name.
    EXPECT_EQ(prompter.fileDialogs[0].name.rfind(L"velbra[", 0), 0u);
    EXPECT_TRUE(prompter.fileDialogs[0].name.ends_with(L"].zip"));
    EXPECT_EQ(prompter.fileDialogs[0].filter, L"Файлы zip(*.zip)|*.zip");

    for (int id : {VLogViewer::ID_ARCHIVE_DAY, VLogViewer::ID_ARCHIVE_WEEK, VLogViewer::ID_ARCHIVE_ALL}) {
        // A separate zip for each command id, so one archive never hides a failure of the next.
        const std::string zip = dir.file("a" + std::to_string(id) + ".zip");
        prompter.chosenFile = Utf8ToWString(zip);
        wxCommandEvent command(wxEVT_MENU, id);
        page.viewer->ProcessWindowEvent(command);
        // The command returned at once; the archive is done when the window's
        // events are pumped.
        EXPECT_TRUE(page.viewer->IsArchiving());
        // Events are pumped for up to 30 seconds until archiving ends; the archive is read only
        // after that.
        EXPECT_TRUE(wxtestenv::PumpUntil([&] { return !page.viewer->IsArchiving(); }, std::chrono::seconds(30)));
        const std::string bytes = ReadBytes(zip);
        // "PK" opens a zip file; the entry names are found in the raw bytes under the log/ and
        // config/ prefixes.
        EXPECT_EQ(bytes.substr(0, 2), "PK") << id;
        EXPECT_NE(bytes.find("log/today.log"), std::string::npos) << id;
        EXPECT_NE(bytes.find("config/.debug"), std::string::npos) << id;
    }
    // No command produced a message box.
    EXPECT_TRUE(prompter.messages.empty());
}

TEST(LogViewerWindowTest, AnArchiveThatFailsIsShownAndLeavesNothing)
{
    ProgramFolders folders;
    WriteBytes(folders.config + "/.debug", "x\n");
    TempDir dir;
    ScriptedPrompter prompter;
    const ScriptedPrompter::Scope scope(prompter);
    LogCapture log;
    // The "missing" subfolder is never created, so the zip cannot be written there.
    const std::string zip = dir.file("missing/a.zip");
    {
        // The page lives only inside this block, so the checks below run after its viewer is gone.
        Page page;
        prompter.chosenFile = Utf8ToWString(zip);
        wxCommandEvent command(wxEVT_MENU, VLogViewer::ID_ARCHIVE_ALL);
        page.viewer->ProcessWindowEvent(command);
        EXPECT_TRUE(wxtestenv::PumpUntil([&] { return !page.viewer->IsArchiving(); }, std::chrono::seconds(30)));
    }
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].defaultCaption);
    EXPECT_EQ(prompter.messages[0].text, L"Не удалось создать ZIP-файл!");
    // Exactly one error is logged, starting with the failure text and the zip path.
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Не удалось создать ZIP-файл " + Utf8ToWString(zip) + L": "), 1u);
    // No partial zip is left behind.
    EXPECT_FALSE(fs::exists(zip));

    // The same through the function itself, and with a disk that fills up
    // while the archive is written.
    ArchiveLogs(nullptr, Utf8ToWString(zip), 1);
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[1].text, L"Не удалось создать ZIP-файл!");
    EXPECT_FALSE(fs::exists(zip));
    // 50,000 random bytes from a fixed seed barely compress, so the archive must outgrow the
    // 1000-byte limit.
    std::string noise(50000, '\0');
    std::mt19937 random(5);
    for (char& c : noise)
        c = static_cast<char>(random());  // what does not compress
    WriteBytes(folders.log + "/big.log", noise);
    const std::string full = dir.file("full.zip");
    {
        FileSizeLimit limit(1000);
        // The limit must really be in force, or the failure below would not come from a full disk.
        ASSERT_TRUE(limit.IsSet());
        ArchiveLogs(nullptr, Utf8ToWString(full), 1);
    }
    ASSERT_EQ(prompter.messages.size(), 3u);
    EXPECT_TRUE(prompter.messages[2].defaultCaption);
    EXPECT_EQ(prompter.messages[2].text, L"Не удалось создать ZIP-файл!");
    // The zip cut short by the size limit is removed, and the same box is shown as for the missing
    // folder.
    EXPECT_FALSE(fs::exists(full));
}

TEST(LogViewerWindowTest, AListingThatFailsIsShownAsAnError)
{
    TempDir dir;
    ScriptedPrompter prompter;
    const ScriptedPrompter::Scope scope(prompter);
    VLogArchiveResult result;
    try {
        // A 300-character name in the path to list makes the listing throw; the exception is kept
        // in the result just as a failed archive would carry it.
        CollectLogArchiveFiles(dir.wpath() + L"/" + std::wstring(300, L'x'), dir.wpath(), 1);
    } catch (const std::exception&) {
        result.error = std::current_exception();
    }
    ASSERT_TRUE(result.error);
    // The capture starts only now, so only what ShowLogArchiveResult logs is counted.
    LogCapture log;
    ShowLogArchiveResult(result, nullptr);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter.messages[0].icon, VPromptIcon::Error);
    // The box text is checked for "status" and printed whole if it fails.
    EXPECT_NE(prompter.messages[0].text.find(L"status"), std::wstring::npos) << prompter.messages[0].text;
    // The exact box text is also logged once at error level.
    EXPECT_EQ(log.Count(VLOG_ERROR, prompter.messages[0].text), 1u);
}

TEST(LogViewerWindowTest, ArchiveLogsOfTheProgramFolders)
{
    ProgramFolders folders;
    WriteBytes(folders.log + "/a.log", "a\n");
    WriteBytes(folders.log + "/old.log", "old\n");
    // old.log is made three days old, so with 1 as the last argument it stays out while a.log,
    // just written, goes in.
    fs::last_write_time(folders.log + "/old.log", fs::file_time_type::clock::now() - std::chrono::hours(24 * 3));
    WriteBytes(folders.config + "/.detectoptions", "X=1\n");
    // The Cyrillic name is looked for in the bytes in the same encoding as the narrow literal
    // below.
    WriteBytes(folders.config + "/Настройки.ini", "[a]\n");
    TempDir dir;
    ScriptedPrompter prompter;
    const ScriptedPrompter::Scope scope(prompter);
    const std::string zip = dir.file("a.zip");
    ArchiveLogs(nullptr, Utf8ToWString(zip), 1);
    EXPECT_TRUE(prompter.messages.empty());
    const std::string bytes = ReadBytes(zip);
    EXPECT_NE(bytes.find("log/a.log"), std::string::npos);
    EXPECT_EQ(bytes.find("log/old.log"), std::string::npos);
    EXPECT_NE(bytes.find("config/.detectoptions"), std::string::npos);
    EXPECT_NE(bytes.find("config/Настройки.ini"), std::string::npos);
}

}  // namespace

}  // namespace logviewer_window_test
