#pragma once

// The update's script loop on a worker thread, so that the window never
// freezes during an update and the operator can stop it. The GUI thread
// shows the progress window (Cancel enabled, its question through the
// operator seam), fed from the worker through a VGuiThreadProgress, and
// answers events until the worker ends. Cancel (or the window gone: the
// program closing) raises the loop's stop flag and, from then on until the
// worker ends, cancels whatever statement is under way, so the script under
// way is either committed whole or rolled back whole, and no further script
// starts; the worker is always waited for. While it runs the worker alone
// uses the connection; the GUI thread only cancels.
//
// Called on the GUI thread; the update dialog's request carries it as its
// runner (VUpdateDBRequest::runScripts).

#include <string>

#include "dblib/dbupdate.h"

class VIBDatabase;

VUpdateScriptsOutcome RunUpdateScriptsOnWorker(VIBDatabase& db, const std::wstring& title,
                                               const VUpdateScriptsLoop& loop);
