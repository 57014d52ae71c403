#pragma once

// The kilometre list ("Оценка км"). Its points column follows the decoding
// option INSTRUCTION as it is when the list is made.

#include "mv/listctrl.h"

class VMvKmList : public VMvListCtrl {
public:
    VMvKmList(wxWindow* parent, wxWindowID id);
};
