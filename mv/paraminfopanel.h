#pragma once

// The measured-parameter panel ("Измеренные параметры"): the current
// values of some sixty measured quantities in the twenty-four value boxes
// of GetParamBoxes (mv/core/paraminfo.h), which decides every row's text.
// A row is written only when its text changed.
//
// Threads: the window's thread only.

#include <cstddef>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "mv/core/panelrows.h"
#include "mv/core/rideinfo.h"

class VScreenBox;

class VMvParamInfoPanel : public wxPanel {
public:
    explicit VMvParamInfoPanel(wxWindow* parent);

    // Writes every value row from the record.
    void Update(const VMvRideInfo& info);
    // Empties every box.
    void Clear();

    // The boxes in the order of GetParamBoxes.
    const std::vector<VScreenBox*>& GetBoxes() const { return boxes_; }
    // The box of that title (the first of GetParamBoxes' order); nullptr
    // when there is none.
    VScreenBox* FindBox(const std::wstring& title) const;

private:
    std::vector<VScreenBox*> boxes_;
    // The rows' texts, the boxes' rows in order.
    VPanelRows shown_;
    // The rows an update writes, kept between updates for their room.
    struct Change {
        std::size_t box;
        std::size_t row;
        std::wstring text;
    };
    std::vector<Change> changed_;
};
