#include "mv/ovrlist.h"

VMvOvrList::VMvOvrList(wxWindow* parent, wxWindowID id)
    : VMvListCtrl(parent, id,
                  {{L"км", true, 50},
                   {L"м", true, 50},
                   {L"тип", false, 80},
                   {L"разм", true, 50},
                   {L"длина", true, 65},
                   {L"ст", true, 35},
                   {L"баллы", true, 50},
                   {L"приказ", true, 105},
                   {L"огр", true, 105},
                   {L"примечания", false, 150}})
{
    SetMinSize(wxSize(790, -1));
}
