// The operator's shared window tools on one core, under a virtual display
// (xvfb-run -a build/bench/bench/uifoundation_bench):
// - the log page over a program log written 1 000 000 records (four levels,
//   60 to 120 characters), of which the log keeps the newest its memory
//   bound holds (about 160 000): the viewer made, its first update and the
//   last line shown (target 1 s); the debug switch (200 ms); an update with
//   nothing new (5 µs) and with 1 000 new records (2 ms); one screen of 50
//   rows of texts and attributes (1 ms);
// - a log archive of 100 MB of generated logs with the configuration files,
//   written by the log page's command while the window's events go on: MB of
//   logs a second (target 25) and the longest the window's thread waited
//   between two of its events meanwhile (50 ms);
// - the options dialog over the largest option set: made and shown (300 ms),
//   Apply (50 ms);
// - the colour theme of a window of 1 000 controls (100 ms).
// Each figure is the best of a few runs by the wall clock (the window's
// thread does the work; a shared machine stretches the wall clock, never
// shortens it).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "bench/affinity.h"
#include "bench/wxbench.h"
#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/options/reportoptions.h"
#include "dblib/maintenanceprompter.h"
#include "platform/locale.h"
#include "uilib/colourtheme.h"
#include "uilib/logviewer.h"
#include "uilib/optionsdialog.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

template <class Work>
double Best(int runs, Work work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        best = std::min(best, Seconds(start));
    }
    return best;
}

void Print(const char* what, double value, const char* unit, double target, bool atMost = true)
{
    const bool met = atMost ? value <= target : value >= target;
    std::printf("%-58s %10.3f %-5s (target %s %g %s) %s\n", what, value, unit, atMost ? "<=" : ">=", target, unit,
                met ? "" : "  MISSED");
}

// Runs the window thread's events until the condition holds; returns the
// longest the thread went without getting to its events. A condition that
// still does not hold after ten minutes (a worker that never ends) ends the
// benchmark with its error status.
double PumpUntil(const std::function<bool()>& done)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    double longest = 0;
    const Clock::time_point limit = Clock::now() + std::chrono::minutes(10);
    Clock::time_point last = Clock::now();
    while (!done()) {
        if (last > limit) {
            std::fprintf(stderr, "uifoundation_bench: still waiting after 10 min; stopped\n");
            std::fflush(nullptr);
            // A worker may still run: no destructor is waited for.
            std::_Exit(1);
        }
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
        wxMilliSleep(1);
    }
    return longest;
}

// The operator of the benchmark: the archive goes where it says; boxes are
// counted (none is expected); what else is asked gets the headless answer.
class BenchPrompter : public VHeadlessPrompter {
public:
    std::wstring file;
    int boxes = 0;
    bool AskYesNo(const std::wstring&, const std::wstring&, bool) override { return false; }
    void ShowMessage(const std::wstring&, const std::wstring& text, VPromptIcon) override
    {
        ++boxes;
        std::printf("box: %s\n", WStringToUtf8(text).c_str());
    }
    void ShowDefaultMessage(const std::wstring& text) override { ShowMessage(L"", text, VPromptIcon::None); }
    bool ChooseSaveFile(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                        std::wstring& chosen) override
    {
        chosen = file;
        return !file.empty();
    }
    bool ChooseOpenFile(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                        std::wstring&) override
    {
        return false;
    }
    bool ChooseFolder(const std::wstring&, const std::wstring&, std::wstring&) override { return false; }
    std::unique_ptr<VProgressInterface> CreateProgress(int, const std::wstring&, bool) override
    {
        return std::make_unique<VLogProgress>();
    }
};

std::wstring RecordText(std::mt19937& random, size_t n)
{
    std::uniform_int_distribution<int> length(60, 120);
    std::wstring text = L"Запись " + std::to_wstring(n) + L": ";
    const int target = length(random);
    while (static_cast<int>(text.size()) < target)
        text += L"километр 123 пикет 4 отступление ";
    text.resize(static_cast<size_t>(target));
    return text;
}

void LogViewerFigures(wxFrame* frame)
{
    constexpr size_t kRecords = 1000000;
    VLog& log = VLog::Instance();
    log.SetHistoryLimit(kRecords);
    log.SetLevel(VLOG_DEBUG);
    std::mt19937 random(7);
    for (size_t i = 0; i < kRecords; ++i)
        log.Write(VLogRecord(RecordText(random, i), static_cast<int>(1 + i % 4)));

    auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(1200, 800));
    VLogViewer* viewer = nullptr;
    const double first = Best(1, [&] {
        viewer = new VLogViewer(panel, wxID_ANY);
        viewer->SetSize(0, 0, 1200, 800);
        viewer->Update();
        PumpUntil([&] { return true; });
    });
    Print("log page: made, first update, last line shown", first, "s", 1.0);
    // The log keeps the newest records within its bytes, not all written.
    const long kept = static_cast<long>(log.GetCount());
    std::printf("  (%zu records written, %ld kept by the log, %d lines shown)\n", kRecords, kept,
                viewer->GetItemCount());
    if (kept == 0 || viewer->GetItemCount() != kept || viewer->GetItemState(kept - 1, wxLIST_STATE_SELECTED) == 0)
        std::printf("  (the last line is not shown: %d lines)\n", viewer->GetItemCount());

    wxCommandEvent toggle(wxEVT_MENU, VLogViewer::ID_DEBUG);
    const double debug = Best(3, [&] { viewer->ProcessWindowEvent(toggle); });
    Print("log page: debug switch", debug * 1e3, "ms", 200);
    if (log.GetLevel() != VLOG_DEBUG)
        viewer->ProcessWindowEvent(toggle);

    constexpr int kIdle = 100000;
    const double idle = Best(3, [&] {
        for (int i = 0; i < kIdle; ++i)
            viewer->Update();
    });
    Print("log page: update with nothing new", idle / kIdle * 1e6, "us", 5);

    double added = 1e300;
    for (int run = 0; run < 5; ++run) {
        for (int i = 0; i < 1000; ++i)
            log.Write(VLogRecord(RecordText(random, i), 1 + i % 4));
        const Clock::time_point start = Clock::now();
        viewer->Update();
        added = std::min(added, Seconds(start));
    }
    Print("log page: update with 1 000 new records (at the limit)", added * 1e3, "ms", 2);

    const long top = viewer->GetItemCount() - 50;
    size_t characters = 0;
    const double screen = Best(5, [&] {
        for (long item = top; item < top + 50; ++item) {
            for (long column = 0; column < 3; ++column)
                characters += viewer->OnGetItemText(item, column).size();
            characters += viewer->OnGetItemAttr(item) != nullptr;
        }
    });
    Print("log page: one screen of 50 rows, texts and attributes", screen * 1e3, "ms", 1);
    if (characters == 0)
        std::printf("  (no text)\n");
    panel->Destroy();
    log.SetHistoryLimit(1000);
}

void ArchiveFigures(wxFrame* frame, BenchPrompter& prompter, const std::string& home)
{
    const std::string logFolder = WStringToUtf8(VAppFolders::Instance().GetLogFolder().GetPath());
    const std::string configFolder = WStringToUtf8(VAppFolders::Instance().GetConfigFolder().GetPath());
    std::filesystem::create_directories(logFolder);
    std::filesystem::create_directories(configFolder);
    // 100 MB of logs in 20 files of the program's line format.
    constexpr size_t kFileBytes = 5 * 1000 * 1000;
    std::mt19937 random(11);
    size_t logBytes = 0;
    for (int f = 0; f < 20; ++f) {
        std::ofstream out(logFolder + "/mirval[202403" + std::to_string(10 + f) + "].log", std::ios::binary);
        std::string text;
        size_t n = 0;
        while (text.size() < kFileBytes) {
            text += "2024-03-05 07:08:09.010 [  3| info]  " + WStringToUtf8(RecordText(random, n++)) + "\r\n";
        }
        out << text;
        logBytes += text.size();
    }
    VCalcOptions().SaveAs(Utf8ToWString(configFolder + "/.calcoptions"));
    VDetectOptions().SaveAs(Utf8ToWString(configFolder + "/.detectoptions"));
    VBuildReportOptions().SaveAs(Utf8ToWString(configFolder + "/.reportoptions"));
    VExportOptions().SaveAs(Utf8ToWString(configFolder + "/.exportoptions"));
    std::ofstream(configFolder + "/.debug") << "DEBUG_DARK_THEME=0\n";

    auto* viewer = new VLogViewer(frame, wxID_ANY);
    double best = 1e300;
    double stall = 0;
    for (int run = 0; run < 3; ++run) {
        prompter.file = Utf8ToWString(home + "/archive" + std::to_string(run) + ".zip");
        wxCommandEvent all(wxEVT_MENU, VLogViewer::ID_ARCHIVE_ALL);
        const Clock::time_point start = Clock::now();
        viewer->ProcessWindowEvent(all);
        const double longest = PumpUntil([&] { return !viewer->IsArchiving(); });
        const double seconds = Seconds(start);
        if (seconds < best) {
            best = seconds;
            stall = longest;
        }
    }
    viewer->Destroy();
    Print("log archive: logs packed", static_cast<double>(logBytes) / 1e6 / best, "MB/s", 25, false);
    Print("log archive: longest wait of the window's events", stall * 1e3, "ms", 50);
    std::printf("  (%.0f MB of logs; archive %.1f MB)\n", static_cast<double>(logBytes) / 1e6,
                static_cast<double>(std::filesystem::file_size(WStringToUtf8(prompter.file))) / 1e6);
}

void OptionsDialogFigures(wxFrame* frame, const std::string& home)
{
    // The largest of the program's option sets.
    VCalcOptions calc(Utf8ToWString(home + "/.calcoptions"));
    VDetectOptions detect(Utf8ToWString(home + "/.detectoptions"));
    VOptionSet* set = calc.GetOptionCount() >= detect.GetOptionCount() ? static_cast<VOptionSet*>(&calc) : &detect;
    VOptionsDialog* dialog = nullptr;
    const double shown = Best(3, [&] {
        if (dialog)
            dialog->Destroy();
        dialog = new VOptionsDialog(frame, L"Настройка", set, [] {});
        dialog->Show();
        PumpUntil([&] { return true; });
    });
    Print("options dialog: made and shown", shown * 1e3, "ms", 300);
    std::printf("  (%zu options)\n", set->GetOptionCount());
    bool applied = true;
    const double apply = Best(5, [&] { applied = applied && dialog->Apply(); });
    Print("options dialog: Apply", apply * 1e3, "ms", 50);
    if (!applied)
        std::printf("  (an apply failed)\n");
    dialog->Destroy();
}

void ColourThemeFigures(wxFrame* frame)
{
    // 1 000 controls of four kinds on 40 panels, as a settings window holds them.
    auto* window = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(1200, 800));
    int controls = 0;
    for (int p = 0; p < 40; ++p) {
        auto* panel = new wxPanel(window, wxID_ANY, wxPoint(p % 8 * 150, p / 8 * 160), wxSize(150, 160));
        ++controls;
        for (int c = 0; controls < 1000 && c < 24; ++c, ++controls) {
            const wxPoint at(c % 2 * 75, c / 2 * 13);
            switch (c % 4) {
            case 0:
                new wxStaticText(panel, wxID_ANY, "Метка", at);
                break;
            case 1:
                new wxTextCtrl(panel, wxID_ANY, "1548.0", at, wxSize(70, -1));
                break;
            case 2:
                new wxCheckBox(panel, wxID_ANY, "Да", at);
                break;
            default:
                new wxButton(panel, wxID_ANY, "Кнопка", at);
                break;
            }
        }
    }
    ++controls;
    PumpUntil([&] { return true; });
    const VDarkThemeOverride on(true);
    const double recolour = Best(3, [&] { RecolourWindowTree(*window); });
    Print("colour theme: RecolourWindowTree of 1 000 controls", recolour * 1e3, "ms", 100);
    std::printf("  (%d windows)\n", controls);
    window->Destroy();
}

}  // namespace

int main()
{
    PinToStartedCore(0);
    platform::SetupProcessLocale();
    wxbench::Session session("uifoundation_bench", {.home = true});
    if (!session.Ready())
        return 1;
    wxFrame* frame = session.ShowFrame(1280, 900);
    BenchPrompter prompter;
    const VOperatorPrompterScope scope(prompter);
    LogViewerFigures(frame);
    ArchiveFigures(frame, prompter, session.Home());
    OptionsDialogFigures(frame, session.Home());
    ColourThemeFigures(frame);
    if (prompter.boxes)
        std::printf("(%d boxes shown)\n", prompter.boxes);
    return 0;
}
