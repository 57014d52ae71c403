/*
 * Sets up the process, opens the main window, and routes any exception that escapes an event
 * handler. The constructor installs a window prompter as the process-wide operator before anything
 * can show a message. OnInit then redirects the toolkit's log, sets the locale and termination
 * handlers, and builds the frame from MakeProgramFrameSetup through OpenMainWindow. A null frame
 * makes OnInit return false, which ends the program. OnEventLoopEnter starts the frame's option
 * watcher once the main loop runs, and OnExceptionInMainLoop relies on ReportEventLoopException to
 * decide whether the loop survives.
 */
#include "mv/mvapp.h"

#include <exception>

#include <wx/debug.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include "baselib/appfolders.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "dblib/ibdatabase.h"
#include "dblib/maintenanceprompter.h"
#include "mv/core/appearance.h"
#include "mv/core/loopexception.h"
#include "mv/core/screensize.h"
#include "mv/wxlogtarget.h"
#include "platform/gui/appearance.h"
#include "platform/locale.h"
#include "platform/termination.h"
#include "uilib/errorreport.h"
#include "uilib/windowprompter.h"

VMvMainFrame* OpenMainWindow(int displayWidth, int displayHeight, const std::function<VMvMainFrame*()>& make)
{
    // CheckScreenSize yields an optional refusal text; when it is present, only that message is
    // shown and make is never called.
    if (const auto refusal = CheckScreenSize(displayWidth, displayHeight)) {
        GetOperatorPrompter().ShowMessage(kScreenSizeCaption, *refusal, VPromptIcon::Information);
        return nullptr;
    }
    try {
        // Before the first window; what the desktop does with it is its own.
        const int appearance = ReadAppearance(VAppFolders::Instance().GetConfigFolder().GetPath());
        platform::gui::SetAppearance(static_cast<platform::gui::Appearance>(appearance));
        VMvMainFrame* frame = make();
        // When wxTheApp is null the frame is still shown and returned, just not registered as top
        // window.
        if (wxTheApp)
            wxTheApp->SetTopWindow(frame);
        frame->Show();
        return frame;
    } catch (const VException& e) {
        ReportException(e);
    } catch (const std::exception& e) {
        ReportStdException(e);
    }
    return nullptr;
}

bool ReportEventLoopException()
{
    const std::exception_ptr error = std::current_exception();
    // ChooseLoopExceptionBox decides from the live exception whether the loop goes on and what
    // text to show for an exception of unknown type.
    const VLoopExceptionBox box = ChooseLoopExceptionBox(error);
    // Nothing is reported on this path; the caller is expected to rethrow.
    if (!box.loopGoesOn)
        return false;
    try {
        // Rethrowing sorts the exception by type: known types go to the usual reporters, and
        // anything else is logged and boxed with box.text.
        std::rethrow_exception(error);
    } catch (const VException& e) {
        ReportException(e);
    } catch (const std::exception& e) {
        ReportStdException(e);
    } catch (...) {
        VLog::Instance().Write(VLogRecord(box.text, VLOG_ERROR));
        GetOperatorPrompter().ShowMessage(kErrorCaption, box.text, VPromptIcon::Error);
    }
    return true;
}

VMvApp::VMvApp()
    : prompter_(std::make_unique<VWindowPrompter>(nullptr)),
      prompterScope_(std::make_unique<VOperatorPrompterScope>(*prompter_))
{
    // A null handler turns the toolkit's assertion reporting off.
    wxSetAssertHandler(nullptr);
    // Toolkit messages more detailed than information, such as debug and trace, are dropped.
    wxLog::SetLogLevel(wxLOG_Info);
}

VMvApp::~VMvApp() { platform::RemoveTerminationHandlers(); }

bool VMvApp::OnInit()
{
    // SetActiveTarget returns the previous target, which is deleted here; the new target stays
    // with the toolkit.
    delete wxLog::SetActiveTarget(new VWxLogTarget);
    platform::SetupProcessLocale();
    if (!platform::InstallTerminationHandlers())
        VLogStream(VLOG_ERROR) << L"Обработчики сигналов завершения не установлены";
    // The window closes the bases when a signal ends the program; the
    // database client must not end them first.
    if (!KeepConnectionsOnSignals())
        VLogStream(VLOG_ERROR) << L"Клиент базы данных сам закрывает соединения по сигналам завершения";
    // Turns off the toolkit's own catching of fatal exceptions.
    wxHandleFatalExceptions(false);
    // Width and height are copied out first because the lambda moves setup into the frame, after
    // which its fields are not to be read.
    VMvFrameSetup setup = MakeProgramFrameSetup();
    const int width = setup.displayWidth;
    const int height = setup.displayHeight;
    frame_ = OpenMainWindow(width, height,
                            [&setup] { return new VMvMainFrame(std::move(setup), wxGetTranslation(L"Мирвал")); });
    return frame_ != nullptr;
}

void VMvApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    wxApp::OnEventLoopEnter(loop);
    // Modal dialogs run nested loops that also enter here; the IsMain check confines the watcher
    // to the main loop and to a frame that was made.
    if (loop && loop->IsMain() && frame_)
        frame_->StartOptionsWatcher();
}

void VMvApp::OnFatalException() { ReportFatalException(GetOperatorPrompter()); }

void VMvApp::OnUnhandledException() { ReportUnhandledException(GetOperatorPrompter()); }

bool VMvApp::OnExceptionInMainLoop()
{
    // The bare throw rethrows the exception currently being handled, so a false answer lets it end
    // the program.
    if (!ReportEventLoopException())
        throw;
    return true;
}
