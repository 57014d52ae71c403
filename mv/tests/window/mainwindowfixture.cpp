/*
 * Builds the program's main window for window tests and gives the checks they read back. SetUp
 * needs the shared test frame, empties the configuration, log and spooler folders, and reopens the
 * log with no file. Setup fills a frame setup with loopback addresses on port 0 and a broadcast
 * that records the asked port but sends to the catcher. Open stores the window in frame_ and Close
 * deletes it, so the query methods need an open window. TearDown calls Close.
 */
#include "mv/tests/window/mainwindowfixture.h"

#include <filesystem>

#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/tempdir.h"
#include "calclib/ridecontrol/broadcast.h"
#include "uilib/testing/wxtestenv.h"

namespace mainwindowfixture {

namespace {

namespace fs = std::filesystem;

fs::path Folder(const VFileName& folder) { return fs::path(WStringToUtf8(folder.GetPath())); }

void Empty(const fs::path& folder)
{
    // The error code keeps a missing folder or an entry that cannot be removed from throwing. A
    // failed iterator simply ends the loop.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        fs::remove_all(entry.path(), ec);
}

// Depth-first in child order, so notebooks come out in the order they were added. The search does
// not go into a notebook's pages, so nested notebooks are not listed. It also skips top-level
// children such as dialogs.
void CollectNotebooks(wxWindow* window, std::vector<wxNotebook*>& found)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* notebook = dynamic_cast<wxNotebook*>(child))
            found.push_back(notebook);
        else if (!child->IsTopLevel())
            CollectNotebooks(child, found);
    }
}

}  // namespace

void MainWindowFixture::SetUp()
{
    ASSERT_NE(wxtestenv::Frame(), nullptr);
    const VAppFolders& folders = VAppFolders::Instance();
    for (const VFileName* folder : {&folders.GetConfigFolder(), &folders.GetLogFolder(), &folders.GetSpoolerFolder()})
        Empty(Folder(*folder));
    // As in a new process, the log has no file until the window opens one:
    // a record written before that reaches the new file, not one of an
    // earlier case.
    VLog::Instance().Open(L"", VLog::Instance().GetLevel());
}

void MainWindowFixture::TearDown() { Close(); }

VMvFrameSetup MainWindowFixture::Setup(int displayWidth, int displayHeight)
{
    VMvFrameSetup setup;
    setup.displayWidth = displayWidth;
    setup.displayHeight = displayHeight;
    VCoordServerSettings coord;
    coord.address = "127.0.0.1";
    // Port 0 lets the system pick a free port, so parallel cases do not collide.
    coord.port = 0;
    setup.rideControl.coordServer = coord;
    setup.controlReceiver.address = "127.0.0.1";
    setup.controlReceiver.port = 0;
    const uint16_t to = catcher_.Port();
    // The lambda holds its own share of the atomic, so the window can call it even after the
    // fixture's member is gone. It records the port the window asked for but always sends to the
    // catcher's port.
    setup.broadcast = [to, asked = announcedPort_](uint16_t port, const std::wstring& text) {
        asked->store(port);
        BroadcastUdpMessage(to, text, "127.0.0.1");
    };
    return setup;
}

VMvMainFrame* MainWindowFixture::Open(VMvFrameSetup setup)
{
    frame_ = new VMvMainFrame(std::move(setup), L"Мирвал");
    return frame_;
}

void MainWindowFixture::Close()
{
    // Deleting a null pointer does nothing, so a test that already closed the window is fine at
    // TearDown.
    delete frame_;
    frame_ = nullptr;
}

std::string MainWindowFixture::ConfigPath(const std::string& name)
{
    return (Folder(VAppFolders::Instance().GetConfigFolder()) / name).string();
}

void MainWindowFixture::WriteConfig(const std::string& name, const std::string& bytes)
{
    testing_support::WriteBytes(ConfigPath(name), bytes);
}

std::vector<std::string> MainWindowFixture::LogFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder(VAppFolders::Instance().GetLogFolder())))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so names are sorted for stable comparison.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::vector<std::wstring>> MainWindowFixture::PageTitles() const
{
    std::vector<wxNotebook*> notebooks;
    CollectNotebooks(frame_, notebooks);
    std::vector<std::vector<std::wstring>> titles;
    for (wxNotebook* notebook : notebooks) {
        titles.emplace_back();
        for (size_t i = 0; i < notebook->GetPageCount(); ++i)
            titles.back().push_back(notebook->GetPageText(i).ToStdWstring());
    }
    return titles;
}

bool MainWindowFixture::IsItemEnabled(int id) const { return frame_->GetMenuBar()->IsEnabled(id); }

std::wstring MainWindowFixture::StatusText(int field) const
{
    return frame_->GetStatusBar()->GetStatusText(field).ToStdWstring();
}

}  // namespace mainwindowfixture
