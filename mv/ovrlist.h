#pragma once

// The deviation list: geometry or additional-parameter deviations, or
// their express assessment.

#include "mv/listctrl.h"

class VMvOvrList : public VMvListCtrl {
public:
    VMvOvrList(wxWindow* parent, wxWindowID id);
};
