/*
 * Checks how report documents are opened and where they are saved. RunOpenCommand splits a command
 * template into arguments, puts the document path in place of %f and starts the result through the
 * platform::ProcessStarterScope seam; when that start fails it tries xdg-open with the path.
 * ChooseSaveFolder picks a folder from the SAVE_MODE option and opens a folder dialog in only one
 * mode. Starts replaces the seam for one test and records every argument list. The SaveFolder
 * fixture sends dialogs to a ScriptedPrompter.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "calclib/options/reportoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "dblib/testing/scriptedprompter.h"
#include "platform/process.h"
#include "uilib/reportdocuments.h"

namespace reportdocuments_test {

using testing_support::LogCapture;
using testing_support::ScriptedPrompter;

namespace {

using Args = std::vector<std::string>;

// Processes started through the seam: recorded, and started unless their
// program is among those that fail.
struct Starts {
    // Programs, matched on the first argument, whose start returns 0. RunOpenCommand treats that
    // as a failed start, as the fallback cases show.
    std::set<std::string> failing;
    std::vector<Args> runs;
    // Stays installed for as long as this object lives, and the lambda writes into this object's
    // runs. Results other than 0, such as 4711 here and 1 in MissingProgramFallsBackToTheDefault,
    // count as started.
    platform::ProcessStarterScope scope{[this](const Args& args) {
        runs.push_back(args);
        // at(0) throws std::out_of_range on an empty argument list instead of reading past it.
        return failing.count(args.at(0)) ? 0L : 4711L;
    }};
};

// The space, apostrophe, semicolon and $(...) would split or change the path if it went through
// word splitting or a shell, yet every expected run keeps it as one argument.
const std::wstring kPath = L"/home/op/Отчёты/a b'c;$(rm x).html";
const std::string kPathUtf8 = WStringToUtf8(kPath);

TEST(RunOpenCommand, CommandsRunWithThePathAsOneArgument)
{
    struct Case {
        const wchar_t* commandTemplate;
        std::set<std::string> failing;
        std::vector<Args> runs;
    };
    // A template that begins with cmd /C start, in any letter case, becomes xdg-open with the
    // path, whatever follows. Near misses run as written, and the path is never added when %f is
    // absent. Words split on any run of whitespace. Double quotes group words and can give an
    // empty argument, while single quotes stay literal. An empty template, or an empty program
    // name, goes straight to the default.
    const Case cases[] = {
        // The other system's desktop commands open the file with the desktop's opener.
        {L"cmd /C start winword /p\"%f\" \"%f\"", {}, {{"xdg-open", kPathUtf8}}},
        {L"cmd /C start msedge  --allow-file-access-from-files \"%f\"", {}, {{"xdg-open", kPathUtf8}}},
        {L"CMD /c START explorer", {}, {{"xdg-open", kPathUtf8}}},
        {L"cmd /C start", {}, {{"xdg-open", kPathUtf8}}},
        {L"xmd /C start viewer", {}, {{"xmd", "/C", "start", "viewer"}}},
        {L"cmx /C start viewer", {}, {{"cmx", "/C", "start", "viewer"}}},
        {L"cmd /K start viewer", {}, {{"cmd", "/K", "start", "viewer"}}},
        {L"cmd /C started viewer", {}, {{"cmd", "/C", "started", "viewer"}}},
        // Any other runs as written, "%f" replaced inside its arguments.
        {L"viewer --page 1 %f", {}, {{"viewer", "--page", "1", kPathUtf8}}},
        {L"cmp %f --against=%f.bak", {}, {{"cmp", kPathUtf8, "--against=" + kPathUtf8 + ".bak"}}},
        {L"viewer --pair=%f,%f;", {}, {{"viewer", "--pair=" + kPathUtf8 + "," + kPathUtf8 + ";"}}},
        {L"viewer\t--page\r\n%f  ", {}, {{"viewer", "--page", kPathUtf8}}},
        {L"  viewer   --page  %f", {}, {{"viewer", "--page", kPathUtf8}}},
        {L"\"my viewer\" \"\" '%f'", {}, {{"my viewer", "", "'" + kPathUtf8 + "'"}}},
        {L"viewer --list", {}, {{"viewer", "--list"}}},
        {L"%f", {}, {{kPathUtf8}}},
        {L"cmd /C", {}, {{"cmd", "/C"}}},
        // A command that does not start: the default opener.
        {L"viewer %f", {"viewer"}, {{"viewer", kPathUtf8}, {"xdg-open", kPathUtf8}}},
        {L"", {}, {{"xdg-open", kPathUtf8}}},
        {L"  \"\" %f", {}, {{"xdg-open", kPathUtf8}}},
    };
    // A fresh Starts for each case, so runs holds only that template's starts.
    for (const Case& c : cases) {
        Starts starts;
        starts.failing = c.failing;
        EXPECT_NO_THROW(RunOpenCommand(c.commandTemplate, kPath)) << c.commandTemplate;
        EXPECT_EQ(starts.runs, c.runs) << c.commandTemplate;
    }
}

// Exactly two debug lines come out. One is the command that started, with %f replaced and its
// quotes kept. The other is a single failure-and-retry line for the failing command. No execution
// line is written for the failed attempt or for the xdg-open start that follows it.
TEST(RunOpenCommand, DebugLinesOfStartAndRetry)
{
    Starts starts;
    starts.failing = {"viewer"};
    LogCapture log;
    RunOpenCommand(L"other \"%f\"", L"/tmp/r.html");
    RunOpenCommand(L"viewer \"%f\"", L"/tmp/r.html");
    EXPECT_EQ(log.TextsAtLevel(VLOG_DEBUG),
              (std::vector<std::wstring>{
                  L"Выполнение команды: other \"/tmp/r.html\"",
                  L"Не удалось выполнить команду \"viewer \"/tmp/r.html\"\". Попытка открыть отчетную форму "
                  L"командой по умолчанию...",
              }));
}

// When xdg-open fails too, the error starts with a fixed text and the default command with the
// quoted path, and then carries a source location.
TEST(RunOpenCommand, DefaultFailingTooThrows)
{
    Starts starts;
    starts.failing = {"viewer", "xdg-open"};
    try {
        RunOpenCommand(L"viewer %f", L"/tmp/Отчёт 1.html");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        const std::string start = "Не удалось выполнить команду по умолчанию. xdg-open \"/tmp/Отчёт 1.html\" ";
        EXPECT_EQ(text.substr(0, start.size()), start) << text;
        EXPECT_NE(text.find("reportdocuments.cpp:"), std::string::npos) << text;
    }
    // Only two starts are tried: the command and the default, with no further retry.
    EXPECT_EQ(starts.runs.size(), 2u);
}

// The real start: a program that is not there is a failure, and the
// default opener is tried with the path.
TEST(RunOpenCommand, MissingProgramFallsBackToTheDefault)
{
    std::vector<Args> seen;
    // The real SpawnProcess runs every program except xdg-open, which is reported started so the
    // test opens nothing. A program that does not exist must come back as a failed start for the
    // second run to happen.
    const platform::ProcessStarterScope scope([&seen](const Args& args) {
        seen.push_back(args);
        if (args[0] == "xdg-open")
            return 1L;
        return platform::SpawnProcess(args);
    });
    RunOpenCommand(L"no-such-viewer-of-the-test %f", L"/tmp/r.html");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (Args{"xdg-open", "/tmp/r.html"}));
}

class SaveFolder : public ::testing::Test {
protected:
    // Without SetInitialized, ChooseSaveFolder throws, as OptionsNotLoaded shows, so this runs
    // before each call under test.
    void SetMode(const std::wstring& mode)
    {
        VBuildReportOptions& options = VSingleton<VBuildReportOptions>::Instance();
        options.GetOption(L"SAVE_MODE").SetValue(mode);
        options.GetOption(L"SAVE_FOLDER").SetValue(L"/data/reports");
        VSingleton<VBuildReportOptions>::SetInitialized();
    }

    testing_support::ScopedOptions options_;
    ScriptedPrompter prompter_;
    // Built from prompter_, which must be declared before it because members are constructed in
    // declaration order.
    ScriptedPrompter::Scope scope_{prompter_};
};

// In the asking mode each call opens a dialog that starts at SAVE_FOLDER and returns chosenFolder,
// which is empty while unset. The other two modes open no dialog, so the count stays at two.
TEST_F(SaveFolder, AskedOnlyInTheAskingMode)
{
    SetMode(L"Спрашивать при сохранении");
    EXPECT_EQ(ChooseSaveFolder(nullptr), L"");
    prompter_.chosenFolder = L"/home/op/out";
    EXPECT_EQ(ChooseSaveFolder(nullptr), L"/home/op/out");
    ASSERT_EQ(prompter_.folderDialogs.size(), 2u);
    EXPECT_EQ(prompter_.folderDialogs[0].message, L"Укажите папку для сохранения документов...");
    EXPECT_EQ(prompter_.folderDialogs[0].folder, L"/data/reports");

    SetMode(L"В произвольную папку");
    EXPECT_EQ(ChooseSaveFolder(nullptr), L"/data/reports");
    SetMode(L"В пользовательскую папку");
    EXPECT_EQ(ChooseSaveFolder(nullptr), VSingleton<VBuildReportOptions>::Instance().GetSaveFolder());
    EXPECT_NE(ChooseSaveFolder(nullptr), L"/data/reports");
    EXPECT_EQ(prompter_.folderDialogs.size(), 2u);
}

// With the options never marked initialized, the singleton's error reaches the caller before any
// dialog opens.
TEST_F(SaveFolder, OptionsNotLoaded)
{
    try {
        ChooseSaveFolder(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Object class VBuildReportOptions is not initialaized."),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(prompter_.folderDialogs.empty());
}

}  // namespace

}  // namespace reportdocuments_test
