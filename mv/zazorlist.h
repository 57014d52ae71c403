#pragma once

// The rail-gap list ("Зазоры").

#include "mv/listctrl.h"

class VMvZazorList : public VMvListCtrl {
public:
    VMvZazorList(wxWindow* parent, wxWindowID id);
};
