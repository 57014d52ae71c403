#include "mv/ctrlarealist.h"

VMvCtrlAreaList::VMvCtrlAreaList(wxWindow* parent, wxWindowID id)
    : VMvListCtrl(parent, id,
                  {{L"км", true, 50},
                   {L"м", true, 50},
                   {L"тип", false, 200},
                   {L"разм", true, 90},
                   {L"норма", true, 90},
                   {L"дельта", true, 90},
                   {L"статус", false, 200}})
{
    SetMinSize(wxSize(800, -1));
}
