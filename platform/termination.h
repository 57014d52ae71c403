#pragma once

// The operator's or the system's request to end the program (SIGTERM, or
// SIGINT from a terminal): the signal handler only notes it with one write
// to a pipe, the one thing a handler may safely do; the window's thread
// asks for it on its timer and closes the program as the close box does.
//
// Errors: by result (and errno where the system sets one); nothing here
// throws.
//
// Threads: the handler may run on any thread at any time; the other
// functions are for one thread.

namespace platform {

// Installs the handlers of SIGTERM and SIGINT; false when the pipe or a
// handler cannot be made (the signals then keep what they had).
bool InstallTerminationHandlers();
// Puts back the handlers found when they were installed; the requests not
// yet taken are dropped.
void RemoveTerminationHandlers();
// True when a request came since the last call (several count as one).
bool TakeTerminationRequest();
// The signal of the first request since the last call (SIGTERM or SIGINT;
// several count as one), 0 when none came: a command-line tool ends with
// the code of the signal that ended it.
int TakeTerminationSignal();

}  // namespace platform
