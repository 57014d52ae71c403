/*
 * Per-kilometre helpers for the sheets of additional parameters: filling the header and the stage
 * text, and turning correction messages, rail types and switch and joint corrections into events.
 * An event is added only when its coordinate maps to the kilometre being drawn, and its first text
 * is the metre of that real coordinate. A factory for the sheets' constant lines sits here too.
 */
#include "sheetlib/kmevents.h"

#include <mutex>

#include "baselib/exception.h"
#include "baselib/textformat.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/situation/situation.h"
#include "grlib/graphelements.h"
#include "grlib/recordproviders.h"
#include "grlib/yconstantdata.h"
#include "sheetlib/headerprovider.h"

namespace {

// The metre of the coordinate as the event's first text.
std::wstring MetreText(const VSituation& situation, double x)
{
    // Rounded to whole metres with no decimals; a real coordinate at 347.6 m gives "348".
    return FormatText(L"%.0f", {double(situation.GetRealCoord(x).m)});
}

// Compares the kilometre of the real coordinate, not the kilometre record's range, so a point
// inside the record that maps to the next kilometre is dropped.
bool IsOnKm(const VSituation& situation, double x, int32_t km)
{
    return situation.GetRealCoord(x).km == km;
}

}  // namespace

void RequireSituation(const VSituation* situation)
{
    if (!situation)
        throw MakeRuntimeError(std::string("Object ") + VSituation::kClassName + " is not initialaized.", __FILE__,
                               __LINE__);
}

void FillKmHeader(VMVHeaderProvider& header, const std::wstring& instruction, const VMVKmData& km)
{
    header.instruction = instruction;
    header.kmDirection = km.GetKmDirection();
    header.frameDirection = km.GetDirection();
    header.comment = km.GetComment();
}

void FillStageText(VUserTextProvider& stage, const VMVKmData& km)
{
    // Only the first frame decides which of the two texts is added.
    if (km.GetFrame(0).sideway)
        stage.AddText(FormatText(L"%s [боковой путь]", {km.GetTitle()}));
    else
        stage.AddText(FormatText(L"%s Км: %d", {km.GetTitle(), km.GetKmNum()}));
}

void AddCorrectionMessages(VMVEventInfoData& events, const VCoordCorrectionAccess& access,
                           const VSituation& situation, int32_t km)
{
    if (!access.correction || !access.mutex)
        return;
    size_t count = 0;
    {
        std::lock_guard lock(*access.mutex);
        // The count is taken once, so messages appended later in this call are left for the next
        // kilometre.
        count = access.correction->GetMessageCount();
    }
    for (size_t i = 0; i < count; ++i) {
        std::pair<double, std::wstring> message;
        {
            std::lock_guard lock(*access.mutex);
            // The binder only appends, but a new ride's correction may have
            // been emptied meanwhile.
            if (i >= access.correction->GetMessageCount())
                break;
            message = access.correction->GetMessage(i);
        }
        // The kilometre test runs after the lock is released, on the copied message.
        if (IsOnKm(situation, message.first, km))
            events.AddEvent(message.first, MetreText(situation, message.first), message.second, 1);
    }
}

void AddRailTypeEvents(VMVEventInfoData& events, const VSituation& situation, const VAprinfoKmRecord& kmRecord,
                       int32_t km)
{
    // A record selected over the kilometre may begin or end elsewhere; each end is tested on its
    // own, so a record covering the whole kilometre gives no event.
    for (const VAprinfoRailRecord& record : situation.SelectRailTypes(kmRecord.base, kmRecord.end)) {
        const std::wstring text = FormatText(L"Тип рельсов: %s", {record.descr});
        if (IsOnKm(situation, record.base, km))
            events.AddEvent(record.base, MetreText(situation, record.base), text, 2);
        if (IsOnKm(situation, record.end, km))
            events.AddEvent(record.end, MetreText(situation, record.end), text, 0);
    }
}

void AddCorrectionEvents(VMVEventInfoData& events, const VSituation& situation, int32_t km)
{
    // Every correction of the situation is looked at, whatever its kilometre; only those on km
    // become events.
    for (size_t i = 0; i < situation.GetCorrectionCount(); ++i) {
        const VJointCorrectionEvent event = situation.GetCorrectionEvent(i);
        if (IsOnKm(situation, event.coord, km))
            events.AddEvent(event.coord, MetreText(situation, event.coord), event.text, 1);
    }
}

std::shared_ptr<VConstantLineYElement> MakeConstantLine(const std::shared_ptr<VAxes>& axes,
                                                        const VSheetConstantLine& line)
{
    constexpr uint32_t kBlue = 0x0000FFFF;
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    constexpr int kLabelRight = 2;
    // The data and the element are built on the same axes; the line's own fields supply the value,
    // label, dash and clip.
    auto data = std::make_shared<VYConstantData>(axes, line.value, line.label);
    return std::make_shared<VConstantLineYElement>(data, axes, line.dash, kBlue, kWhite, 0.0, line.clip, kLabelRight);
}
