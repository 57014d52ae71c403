#include "mv/mvapp.h"

#include <wx/display.h>
#include <wx/gdicmn.h>

#include "mv/core/screensize.h"
#include "mv/mainframe.h"
#include "platform/locale.h"
#include "uilib/windowprompter.h"

bool VMvApp::OnInit()
{
    platform::SetupProcessLocale();
    int w = 0;
    int h = 0;
    wxDisplaySize(&w, &h);
    if (const auto refusal = CheckScreenSize(w, h)) {
        VWindowPrompter(nullptr).ShowMessage(kScreenSizeCaption, *refusal, VPromptIcon::Information);
        return false;
    }
    frame_ = new VMvMainFrame(nullptr);
    SetTopWindow(frame_);
    frame_->Show();
    return true;
}
