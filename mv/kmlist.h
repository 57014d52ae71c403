#pragma once

// The kilometre list ("Оценка км"). Its points column follows the decoding
// option INSTRUCTION as it is when the list is made. A kilometre row keeps
// its texts only, never the kilometre record with its frames, so that a
// day of rows stays small.
//
// Errors: a kilometre whose row cannot be made is logged ("Не удалось
// добавить запись для км N") and left out; nothing here throws into the
// caller.

#include "mv/listctrl.h"

class VMVKmData;

class VMvKmList : public VMvListCtrl {
public:
    VMvKmList(wxWindow* parent, wxWindowID id);

    // Appends the kilometre's row; false when it could not be made.
    bool AddKm(const VMVKmData& km);
    // The points column shows the ЦП-617 score.
    bool IsInstructionCP617() const { return instructionCP617_; }

private:
    VMvKmList(wxWindow* parent, wxWindowID id, bool instructionCP617);

    bool instructionCP617_;
};
