#include "uilib/errorreport.h"

#include <string>

#include <wx/app.h>
#include <wx/thread.h>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "dblib/maintenanceprompter.h"

namespace {

// A reporter runs in catch blocks and in posted calls: it throws nothing.
void ShowErrorBox(const std::wstring& text)
{
    try {
        GetOperatorPrompter().ShowMessage(L"Ошибка", text, VPromptIcon::Error);
    } catch (...) {
    }
}

// The parent is not handed to the seam: a box there is modal over the
// window the operator is working in, which is where the handler that caught
// the exception runs; from another thread the parent may be gone when the
// box comes.
void ReportError(const std::wstring& logText, const std::wstring& boxText)
{
    try {
        VLog::Instance().Write(VLogRecord(logText, VLOG_ERROR));
        if (!wxTheApp)
            return;
        if (wxIsMainThread())
            ShowErrorBox(boxText);
        else
            wxTheApp->CallAfter([boxText] { ShowErrorBox(boxText); });
    } catch (...) {
    }
}

}  // namespace

void ReportException(const VException& error, wxWindow*) { ReportError(error.FormatFull(), error.Format()); }

void ReportStdException(const std::exception& error, wxWindow*)
{
    const std::wstring text = CStringToWString(error.what());
    ReportError(text, text);
}

bool RunReportingErrors(const std::function<void()>& work, wxWindow* parent)
{
    try {
        work();
        return true;
    } catch (const VException& e) {
        ReportException(e, parent);
    } catch (const std::exception& e) {
        ReportStdException(e, parent);
    }
    return false;
}
