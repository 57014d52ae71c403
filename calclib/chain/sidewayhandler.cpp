/*
 * Builds the operator's message for a move between the track and a turnout curve. The text takes
 * the frame's railway coordinate from the track situation, and the message goes through the
 * notifier. A missing situation or a failed lookup is only logged.
 */
#include "calclib/chain/sidewayhandler.h"

#include <exception>

#include "baselib/exception.h"
#include "baselib/log.h"

VDefaultSidewayHandler::VDefaultSidewayHandler(std::shared_ptr<VOperatorNotifier> notifier,
                                               const VSituationTexts* situation)
    : notifier_(std::move(notifier)), situation_(situation)
{
    // Checked once here so that OnSidewayChange can call the notifier without a test.
    if (!notifier_)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

void VDefaultSidewayHandler::OnSidewayChange(const VMvParameter& frame, bool onSideway) const
{
    if (situation_ == nullptr) {
        VLogStream(VLOG_ERROR) << L"VSidewayHandler: Object class VSituation is not initialaized.";
        return;
    }
    std::wstring text;
    // The lookup or formatting may throw. Any std::exception is logged and the message dropped,
    // while the Notify call below stays outside this try.
    try {
        const std::wstring place = FormatWayCoord(situation_->GetRealCoord(frame.absCoord));
        text = (onSideway ? L"Съезд с пути на переводную кривую " : L"Съезд с переводной кривой на путь ") + place;
    } catch (const std::exception& e) {
        VLogStream(VLOG_ERROR) << L"VSidewayHandler: " << std::string(e.what());
        return;
    }
    notifier_->Notify(L"Съезд", text, VNotifyKind::Information);
}
