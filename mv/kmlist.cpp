#include "mv/kmlist.h"

#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"

namespace {

bool InstructionCP617()
{
    return VSingleton<VDetectOptions>::IsInitialized() && VSingleton<VDetectOptions>::Instance().IsInstructionCP617();
}

}  // namespace

VMvKmList::VMvKmList(wxWindow* parent, wxWindowID id)
    : VMvListCtrl(parent, id,
                  {{L"км", true, 100},
                   {L"2 ст", true, 50},
                   {L"3 ст", true, 50},
                   {L"4 ст", true, 50},
                   {L"# огр", true, 50},
                   InstructionCP617() ? VListColumn{L"баллы", true, 100} : VListColumn{L"баллы (грк/крв/доп)", true, 250},
                   {L"огр", true, 200},
                   {L"оценка", true, 50},
                   {L"примечания", false, 100},
                   {L"дист/пчу (длина)", false, 200}})
{
    SetMinSize(wxSize(1000, -1));
}
