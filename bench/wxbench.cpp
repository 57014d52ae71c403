/*
 * Starts the GUI toolkit for one benchmark process and tears it down again. A Session keeps every
 * piece it makes in a State behind a pointer. The constructor builds them in order: temporary
 * home, application instance, toolkit, headless operator, event loop. It marks the session ready
 * only when all of them succeed. End undoes them in reverse and clears each flag, so the
 * destructor's call after an explicit End finds nothing left to do. RunInFrame wraps a Session
 * with a scratch folder and turns the outcome into an exit status.
 */
#include "bench/wxbench.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "dblib/maintenanceprompter.h"

namespace wxbench {

namespace fs = std::filesystem;

struct Session::State {
    std::string name;
    // The toolkit keeps the arguments it was started with.
    std::vector<char> argument;
    // argv[1] stays null, ending the argument list as the toolkit expects.
    char* argv[2] = {nullptr, nullptr};
    bool ready = false;
    bool toolkit = false;
    std::string home;
    wxFrame* frame = nullptr;
    std::optional<VHeadlessPrompter> headless;
    std::optional<VOperatorPrompterScope> operatorScope;
    std::unique_ptr<wxGUIEventLoop> loop;
    std::unique_ptr<wxEventLoopActivator> active;
};

Session::Session(const char* name, Start start) : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.name = name;
    if (start.home) {
        std::string folder = "/tmp/" + s.name + "_XXXXXX";
        // mkdtemp rewrites the trailing XXXXXX in place; on failure ready stays false and nothing
        // of the toolkit is started.
        if (!mkdtemp(folder.data())) {
            std::fprintf(stderr, "%s: no temporary home folder (%s)\n", name, std::strerror(errno));
            return;
        }
        s.home = folder;
        setenv("HOME", s.home.c_str(), 1);
        unsetenv("USERPROFILE");
    }
    wxApp::SetInstance(new wxApp);
    s.argument.assign(s.name.begin(), s.name.end());
    s.argument.push_back('\0');
    s.argv[0] = s.argument.data();
    int argc = 1;
    // Kept apart from ready so that End still calls wxEntryCleanup when wxEntryStart succeeded but
    // CallOnInit failed.
    s.toolkit = wxEntryStart(argc, s.argv);
    if (!s.toolkit || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "%s: no display (run under xvfb-run -a)\n", name);
        return;
    }
    if (start.headless) {
        s.headless.emplace();
        // The scope refers to the prompter, so the prompter is made first and End resets the scope
        // before it.
        s.operatorScope.emplace(*s.headless);
    }
    if (start.eventLoop) {
        s.loop = std::make_unique<wxGUIEventLoop>();
        s.active = std::make_unique<wxEventLoopActivator>(s.loop.get());
    }
    s.ready = true;
}

Session::~Session() { End(); }

bool Session::Ready() const { return state_->ready; }

const std::string& Session::Home() const { return state_->home; }

wxFrame* Session::ShowFrame(int width, int height)
{
    State& s = *state_;
    if (!s.frame) {
        s.frame = new wxFrame(nullptr, wxID_ANY, s.name, wxDefaultPosition, wxSize(width, height));
        wxTheApp->SetTopWindow(s.frame);
        s.frame->Show();
    }
    return s.frame;
}

void Session::End()
{
    State& s = *state_;
    if (s.frame) {
        // Destroy only schedules deletion; the idle pass lets the toolkit delete the frame before
        // wxEntryCleanup runs.
        s.frame->Destroy();
        wxTheApp->ProcessIdle();
        s.frame = nullptr;
    }
    s.active.reset();
    s.loop.reset();
    s.operatorScope.reset();
    s.headless.reset();
    if (s.toolkit) {
        wxEntryCleanup();
        s.toolkit = false;
    }
    s.ready = false;
    if (!s.home.empty()) {
        std::error_code ec;
        // The error_code overload reports failure in ec instead of throwing, and ec is not
        // checked, so a folder that cannot be removed stays behind silently.
        fs::remove_all(s.home, ec);
        s.home.clear();
    }
}

int RunInFrame(const char* name, int argc, char** argv,
               const std::function<void(wxFrame* frame, const fs::path& folder)>& work)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    int status = 1;
    {
        // The session's scope ends before the folder is removed, so the frame and toolkit are gone
        // first.
        Session session(name);
        if (session.Ready()) {
            try {
                work(session.ShowFrame(800, 600), folder);
                status = 0;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
        }
    }
    fs::remove_all(folder);
    return status;
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // Index is floor(p·n) capped at n−1: with 5 values, p = 0.5 gives index 2, the median; p = 1
    // gives 5, capped to 4, the largest.
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

}  // namespace wxbench
