#include "mv/zazorlist.h"

VMvZazorList::VMvZazorList(wxWindow* parent, wxWindowID id)
    : VMvListCtrl(parent, id,
                  {{L"км", true, 50},
                   {L"м", true, 50},
                   {L"левый (мм)", true, 100},
                   {L"правый (мм)", true, 120},
                   {L"шаг (м)", true, 100},
                   {L"ДПП", true, 100}})
{
}
