#pragma once

// The control-area list ("Контрольные участки"). It keeps the control
// areas it shows, each row naming its own; it never scrolls to a new row,
// so the operator reads the areas where he left them. It is not cleared at
// a ride's start: the areas of earlier rides stay above their separators.
//
// Errors: an area whose row cannot be made is logged and left out; nothing
// here throws into the caller.

#include <cstddef>
#include <memory>
#include <vector>

#include "mv/listctrl.h"

class VBasicOverstep;

class VMvCtrlAreaList : public VMvListCtrl {
public:
    VMvCtrlAreaList(wxWindow* parent, wxWindowID id);

    // Keeps and shows one control area; false when it could not.
    bool AddArea(const std::shared_ptr<VBasicOverstep>& area);
    void Clear() override;

    std::size_t GetAreaCount() const { return areas_.size(); }
    // The area behind the row; null for a separator and a row out of range.
    std::shared_ptr<VBasicOverstep> GetRowArea(long row) const;

private:
    std::vector<std::shared_ptr<VBasicOverstep>> areas_;
};
