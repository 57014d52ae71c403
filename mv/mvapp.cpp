#include "mv/mvapp.h"

#include <exception>

#include <wx/debug.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include "baselib/appfolders.h"
#include "baselib/log.h"
#include "dblib/maintenanceprompter.h"
#include "mv/core/appearance.h"
#include "mv/core/loopexception.h"
#include "mv/core/screensize.h"
#include "mv/wxlogtarget.h"
#include "platform/locale.h"
#include "platform/termination.h"
#include "uilib/windowprompter.h"

VMvMainFrame* OpenMainWindow(int displayWidth, int displayHeight, const std::function<VMvMainFrame*()>& make,
                             VMaintenancePrompter& prompter)
{
    if (const auto refusal = CheckScreenSize(displayWidth, displayHeight)) {
        prompter.ShowMessage(kScreenSizeCaption, *refusal, VPromptIcon::Information);
        return nullptr;
    }
    try {
        // The toolkit of this version has no appearance switch: the choice
        // is only logged.
        const int appearance = ReadAppearance(VAppFolders::Instance().GetConfigFolder().GetPath());
        VLogStream(VLOG_DEBUG) << L"Оформление окон: " << appearance;
        VMvMainFrame* frame = make();
        if (wxTheApp)
            wxTheApp->SetTopWindow(frame);
        frame->Show();
        return frame;
    } catch (const std::exception& e) {
        ReportMaintenanceError(prompter, e);
    }
    return nullptr;
}

VMvApp::VMvApp() : prompter_(std::make_unique<VWindowPrompter>(nullptr))
{
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
}

VMvApp::~VMvApp() { platform::RemoveTerminationHandlers(); }

bool VMvApp::OnInit()
{
    delete wxLog::SetActiveTarget(new VWxLogTarget);
    platform::SetupProcessLocale();
    if (!platform::InstallTerminationHandlers())
        VLogStream(VLOG_ERROR) << L"Обработчики сигналов завершения не установлены";
    wxHandleFatalExceptions(false);
    VMvFrameSetup setup = MakeProgramFrameSetup();
    setup.prompter = prompter_.get();
    const int width = setup.displayWidth;
    const int height = setup.displayHeight;
    frame_ = OpenMainWindow(width, height,
                            [&setup] { return new VMvMainFrame(std::move(setup), wxGetTranslation(L"Мирвал")); },
                            *prompter_);
    return frame_ != nullptr;
}

void VMvApp::OnEventLoopEnter(wxEventLoopBase* loop)
{
    wxApp::OnEventLoopEnter(loop);
    if (loop && loop->IsMain() && frame_)
        frame_->StartOptionsWatcher();
}

void VMvApp::OnFatalException() { ReportFatalException(*prompter_); }

void VMvApp::OnUnhandledException() { ReportUnhandledException(*prompter_); }

bool VMvApp::OnExceptionInMainLoop()
{
    if (!ReportLoopException(std::current_exception(), *prompter_))
        throw;
    return true;
}
