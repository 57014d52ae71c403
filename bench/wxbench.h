#pragma once

// What the window benchmarks share: the toolkit started for one benchmark
// program under a display (run under xvfb-run -a), a frame to put the
// windows under measure in, and their cleanup. Each benchmark keeps its own
// measurements, figures and targets.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxFrame;

namespace wxbench {

// What a benchmark's start makes besides the toolkit.
struct Start {
    // A new temporary folder made the process's HOME (the settings, the
    // logs and the bases of the run go there), removed with all it holds at
    // the end.
    bool home = false;
    // The process-wide operator answers every box and question itself, so
    // that no modal window waits for a keyboard nobody uses.
    bool headless = false;
    // An event loop active for the whole run, as the program's main loop
    // would be while the windows work.
    bool eventLoop = false;
};

// The toolkit started for one benchmark program, cleaned up by End or when
// the session goes.
class Session {
public:
    // `name` is the program's: the toolkit's program name, the temporary
    // home's prefix, the frame's title and the head of the line printed when
    // the start fails.
    explicit Session(const char* name, Start start = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // False when the start failed (said on stderr: most often no display);
    // the benchmark then ends with its error status.
    bool Ready() const;
    // The temporary home; empty without one.
    const std::string& Home() const;
    // A frame shown as the application's top window, for the windows under
    // measure; made once, destroyed by End. -1: the toolkit's default size.
    wxFrame* ShowFrame(int width = -1, int height = -1);
    // Destroys the frame and lets the toolkit delete what was destroyed,
    // ends the loop and the operator, cleans the toolkit up and removes the
    // temporary home. The destructor does it where it is not done.
    void End();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A benchmark that works in a folder and a frame: the folder is the first
// argument, else <temp>/<name>, emptied first and removed after; the frame
// 800 x 600. Returns the exit status: 1 when the toolkit did not start or
// `work` threw (its text printed on stderr), else 0.
int RunInFrame(const char* name, int argc, char** argv,
               const std::function<void(wxFrame* frame, const std::filesystem::path& folder)>& work);

// The value that the fraction p (0 to 1) of the values do not pass:
// p = 0.5 the median, 1 the largest. The values must not be empty.
double Percentile(std::vector<double> values, double p);

}  // namespace wxbench
