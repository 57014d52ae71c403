// The watcher of the configuration folder with the system's real file
// events: any change there reads the calculation, decoding and export
// options again, never the report options, and nothing while an option
// dialog is open; a ride keeps the options it started with.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include <wx/evtloop.h>

#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/mvconfig.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/reportoptions.h"
#include "calclib/situation/ridestart.h"
#include "mv/core/commands.h"
#include "mv/tests/window/mainwindowfixture.h"
#include "uilib/testing/wxtestenv.h"

namespace optionswatcher_window_test {

namespace {

using namespace std::chrono_literals;
using mainwindowfixture::MainWindowFixture;

std::wstring Calc() { return VSingleton<VCalcOptions>::Instance().GetOption(L"MIN_CURVE_LENGTH").GetValue(); }
std::wstring Detect() { return VSingleton<VDetectOptions>::Instance().GetOption(L"VPS").GetValue(); }
std::wstring Export() { return VSingleton<VExportOptions>::Instance().GetOption(L"FTP_USER").GetValue(); }
std::wstring Report()
{
    return VSingleton<VBuildReportOptions>::Instance().GetOption(L"REPORT_FILE_FORMAT").GetValue();
}

class OptionsWatcherTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        VMvFrameSetup setup = Setup();
        setup.optionsDialog = [this](wxWindow&, const VOptionsCommand&) {
            // The dialog writes the files of every set; the window must not
            // read them while it is open.
            WriteOptionFiles("60", "Вагон 2", "dialog", "XML");
            dialogSawReload_ = wxtestenv::PumpUntil([] { return Calc() == L"60"; }, 700ms);
        };
        Open(std::move(setup));
        // The watcher needs a running event loop, as the program's main
        // loop gives it.
        frame_->StartOptionsWatcher();
        frame_->StartOptionsWatcher();  // a second call keeps the first
        ASSERT_TRUE(frame_->HasOptionsWatcher());
    }

    static void WriteOptionFiles(const char* calc, const char* vps, const char* ftpUser, const char* report)
    {
        WriteConfig(".calcoptions", std::string("MIN_CURVE_LENGTH=") + calc + "\r\n");
        WriteConfig(".detectoptions", std::string("VPS=") + vps + "\r\n");
        WriteConfig(".exportoptions", std::string("FTP_USER=") + ftpUser + "\r\n");
        WriteConfig(".reportoptions", std::string("REPORT_FILE_FORMAT=") + report + "\r\n");
    }

    // The same files written beside the folder and moved in: a move is no
    // modification, so the watcher reports none of them.
    static void MoveOptionFilesIn(const char* calc, const char* vps, const char* ftpUser)
    {
        namespace fs = std::filesystem;
        const fs::path config = fs::path(ConfigPath(".calcoptions")).parent_path();
        const fs::path staging = config.parent_path() / "staging";
        fs::create_directories(staging);
        const std::pair<const char*, std::string> files[] = {
            {".calcoptions", std::string("MIN_CURVE_LENGTH=") + calc + "\r\n"},
            {".detectoptions", std::string("VPS=") + vps + "\r\n"},
            {".exportoptions", std::string("FTP_USER=") + ftpUser + "\r\n"}};
        for (const auto& [name, text] : files) {
            testing_support::WriteBytes((staging / name).string(), text);
            fs::rename(staging / name, config / name);
        }
    }

    wxGUIEventLoop loop_;
    wxEventLoopActivator active_{&loop_};
    bool dialogSawReload_ = false;
};

TEST_F(OptionsWatcherTest, ForeignFileReloadsThreeSetsAndARideKeepsItsOwn)
{
    const std::wstring report = Report();
    VRideContext ride = MakeProcessRideContext();
    const std::wstring rideCalc = ride.calcOptions->GetOption(L"MIN_CURVE_LENGTH").GetValue();

    WriteOptionFiles("40", "Вагон 1", "u", "XML");
    // Any change in the folder reloads all three: here a file of no set.
    WriteConfig("foreign.txt", "x");
    ASSERT_TRUE(wxtestenv::PumpUntil([] { return Calc() == L"40" && Detect() == L"Вагон 1" && Export() == L"u"; }, 5s));
    EXPECT_EQ(Report(), report);
    EXPECT_EQ(VSingleton<VCalcOptions>::Snapshot()->GetOption(L"MIN_CURVE_LENGTH").GetValue(), L"40");
    EXPECT_EQ(ride.calcOptions->GetOption(L"MIN_CURVE_LENGTH").GetValue(), rideCalc);
    EXPECT_TRUE(log_.Contains(VLOG_DEBUG, L"foreign.txt"));
}

TEST_F(OptionsWatcherTest, SavedSettingsReloadTheSets)
{
    MoveOptionFilesIn("50", "Вагон 4", "t");
    EXPECT_FALSE(wxtestenv::PumpUntil([] { return Calc() == L"50"; }, 300ms));
    // The settings dialog saves ".mirval" and nothing else: that alone reads
    // the three sets again.
    VSingleton<VMvConfig>::Instance().Save();
    ASSERT_TRUE(wxtestenv::PumpUntil([] { return Calc() == L"50" && Detect() == L"Вагон 4" && Export() == L"t"; }, 5s));
}

TEST_F(OptionsWatcherTest, NothingIsReadWhileAnOptionDialogIsOpen)
{
    frame_->GetCommands().OpenOptions(kIdCalcOptions);
    EXPECT_FALSE(dialogSawReload_);
    EXPECT_NE(Calc(), L"60");
    // Once it is closed, the next change is read again.
    WriteConfig("foreign.txt", "y");
    EXPECT_TRUE(wxtestenv::PumpUntil([] { return Calc() == L"60"; }, 5s));
}

}  // namespace

}  // namespace optionswatcher_window_test
