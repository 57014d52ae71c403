#include "calclib/chain/sidewayhandler.h"

#include <exception>

#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/situation/situation.h"

VDefaultSidewayHandler::VDefaultSidewayHandler(std::shared_ptr<VOperatorNotifier> notifier)
    : notifier_(std::move(notifier))
{
    if (!notifier_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VDefaultSidewayHandler::OnSidewayChange(const VMvParameter& frame, bool onSideway) const
{
    std::wstring text;
    try {
        const VSituation& situation = VSingleton<VSituation>::CheckInitialized();
        const std::wstring place = FormatWayCoord(situation.GetRealCoord(frame.absCoord));
        text = (onSideway ? L"Съезд с пути на переводную кривую " : L"Съезд с переводной кривой на путь ") + place;
    } catch (const std::exception& e) {
        VLogStream(VLOG_ERROR) << L"VSidewayHandler: " << std::string(e.what());
        return;
    }
    notifier_->Notify(L"Съезд", text, VNotifyKind::Information);
}
