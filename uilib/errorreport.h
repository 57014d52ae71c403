#pragma once

// The one way the program shows a caught exception: its full text goes to
// the log as an error record, then its text appears in a box "Ошибка"
// through the operator seam (GetOperatorPrompter). Callable from any
// thread: on the GUI thread the box is shown at once and the call returns
// when the operator closes it; from another thread the record is written at
// once and the box is posted to the GUI thread, and the caller goes on
// without waiting; without an application object there is only the log
// record. Nothing is thrown.

#include <exception>
#include <functional>

class VException;
class wxWindow;

// The record holds FormatFull, the box Format.
void ReportException(const VException& error, wxWindow* parent = nullptr);
// Record and box hold what() converted through the process's locale.
void ReportStdException(const std::exception& error, wxWindow* parent = nullptr);
// Runs an event handler's work and reports what it throws by the two above,
// so that no exception leaves a handler unshown. False when it threw.
bool RunReportingErrors(const std::function<void()>& work, wxWindow* parent = nullptr);
