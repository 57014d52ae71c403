#include "platform/termination.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace platform {

namespace {

// The pipe's two ends, made once and kept for the process: a handler may
// still run while the handlers are being removed.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[2];
bool g_installed = false;
const int kSignals[2] = {SIGTERM, SIGINT};

extern "C" void NoteTermination(int signal)
{
    const int saved = errno;
    // The signal's number (both fit a byte) tells which one came.
    const char byte = static_cast<char>(signal);
    // A full pipe already holds a request: the byte lost changes nothing.
    [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

bool InstallTerminationHandlers()
{
    if (g_installed)
        return true;
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = NoteTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) {
        if (sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            for (int j = 0; j < i; ++j)
                sigaction(kSignals[j], &g_previous[j], nullptr);
            return false;
        }
    }
    g_installed = true;
    return true;
}

void RemoveTerminationHandlers()
{
    if (!g_installed)
        return;
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
    TakeTerminationRequest();
}

bool TakeTerminationRequest() { return TakeTerminationSignal() != 0; }

int TakeTerminationSignal()
{
    if (g_pipe[0] < 0)
        return 0;
    int first = 0;
    char bytes[64];
    for (;;) {
        const ssize_t n = read(g_pipe[0], bytes, sizeof bytes);
        if (n > 0) {
            if (first == 0)
                first = static_cast<unsigned char>(bytes[0]);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return first;
    }
}

}  // namespace platform
