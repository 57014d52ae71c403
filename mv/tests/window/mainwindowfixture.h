#pragma once

// The main window made as the program makes it, in the test's temporary
// HOME: the configuration, log and spooler folders emptied first, the
// process-wide settings and option sets put aside and back, a scripted
// operator, the coordinate server on a free loopback port and the start-up
// notice sent to a catcher on 127.0.0.1 instead of broadcast.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/ridecontrol/testing/udpcatcher.h"
#include "dblib/testing/scriptedprompter.h"
#include "mv/mainframe.h"

class wxNotebook;

namespace mainwindowfixture {

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Deletes a window the test left open.
    void TearDown() override;

    VMvFrameSetup Setup(int displayWidth = 1920, int displayHeight = 1080);
    VMvMainFrame* Open(VMvFrameSetup setup);
    VMvMainFrame* Open() { return Open(Setup()); }
    // Deletes the window: its shutdown runs at once.
    void Close();

    // A file of the configuration folder.
    static std::string ConfigPath(const std::string& name);
    // Writes a file of the configuration folder.
    static void WriteConfig(const std::string& name, const std::string& bytes);
    // The logs of the log folder, by name.
    static std::vector<std::string> LogFiles();

    // The window's notebooks in the order they were made, and their pages'
    // titles.
    std::vector<std::vector<std::wstring>> PageTitles() const;
    bool IsItemEnabled(int id) const;
    std::wstring StatusText(int field) const;

    testing_support::ScopedOptions options_;
    VSingleton<VMvConfig>::VScopedOverride config_;
    testing_support::ScriptedPrompter prompter_;
    testing_support::ScriptedPrompter::Scope prompterScope_{prompter_};
    testing_support::UdpCatcher catcher_;
    testing_support::LogCapture log_;
    // The port the window asked to send to.
    std::shared_ptr<std::atomic<int>> announcedPort_ = std::make_shared<std::atomic<int>>(0);
    VMvMainFrame* frame_ = nullptr;
};

}  // namespace mainwindowfixture
