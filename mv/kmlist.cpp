/*
 * Fills the kilometre list with one striped row per kilometre made from its texts; the points
 * column's title and width are chosen once, at construction.
 */
#include "mv/kmlist.h"

#include <exception>

#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "mv/core/ridelistrows.h"

namespace {

bool InstructionCP617()
{
    // False when the options were never initialized, which gives the wide three-part points
    // column.
    return VSingleton<VDetectOptions>::IsInitialized() && VSingleton<VDetectOptions>::Instance().IsInstructionCP617();
}

}  // namespace

// Reads the option once for the delegated constructor, which also keeps it for the cells.
VMvKmList::VMvKmList(wxWindow* parent, wxWindowID id) : VMvKmList(parent, id, InstructionCP617()) {}

VMvKmList::VMvKmList(wxWindow* parent, wxWindowID id, bool instructionCP617)
    : VMvListCtrl(parent, id,
                  {{L"км", true, 100},
                   {L"2 ст", true, 50},
                   {L"3 ст", true, 50},
                   {L"4 ст", true, 50},
                   {L"# огр", true, 50},
                   instructionCP617 ? VListColumn{L"баллы", true, 100} : VListColumn{L"баллы (грк/крв/доп)", true, 250},
                   {L"огр", true, 200},
                   {L"оценка", true, 50},
                   {L"примечания", false, 100},
                   {L"дист/пчу (длина)", false, 200}}),
      instructionCP617_(instructionCP617)
{
    SetMinSize(wxSize(1000, -1));
}

bool VMvKmList::AddKm(const VMVKmData& km)
{
    // Both a throw and a refused row end with row at kNoRow, so they share the one log line below.
    std::size_t row = kNoRow;
    int textKind = kRowTextNormal;
    try {
        const VKmTexts texts = MakeKmTexts(km);
        textKind = KmTextKind(km.GetMark());
        row = AddStripedRow(MakeKmCells(texts, instructionCP617_),
                            static_cast<int64_t>(KmItemValue(texts.pchText, texts.pchuText)));
    } catch (const std::exception&) {
        row = kNoRow;
    }
    if (row == kNoRow) {
        VLog::Instance().Write(VLogRecord(MakeKmRowFailedText(km.GetKmNum()), VLOG_ERROR));
        return false;
    }
    SetRowTextKind(row, textKind);
    // Unlike the control-area list, a new kilometre row asks to be scrolled to; the scroll is
    // deferred and may be declined.
    ScrollToNew(row);
    return true;
}
