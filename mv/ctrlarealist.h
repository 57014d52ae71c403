#pragma once

// The control-area list ("Контрольные участки").

#include "mv/listctrl.h"

class VMvCtrlAreaList : public VMvListCtrl {
public:
    VMvCtrlAreaList(wxWindow* parent, wxWindowID id);
};
