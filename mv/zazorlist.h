#pragma once

// The rail-gap list ("Зазоры"): the gaps of both rails paired into one row
// when they lie within a metre of each other. A gap waits for the next one
// before it is shown; the rows keep their rail-gap row, each list row
// naming its own, so that a row below a separator leads to its own gap.
//
// Errors: nothing here throws into the caller; a row that cannot be made
// is logged and left out.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "mv/core/ridelistrows.h"
#include "mv/listctrl.h"

class VRidePictures;
class wxListEvent;
struct VZazorRecord;

class VMvZazorList : public VMvListCtrl {
public:
    VMvZazorList(wxWindow* parent, wxWindowID id);
    ~VMvZazorList() override;

    // Pairs the gap with the pending one and shows the rows it finishes;
    // a record of neither side is ignored.
    void AddGap(const VZazorRecord& record);
    // Appends the list row of the rail-gap row of that index.
    void ShowRow(std::size_t index);
    // A gap still waiting for its pair belongs to the part before the
    // separator: it is shown first.
    void AddSeparator() override;
    // The rows, the rail-gap rows and the pending gap.
    void Clear() override;

    const std::vector<VZazorRow>& GetZazorRows() const { return zazorRows_; }
    const std::optional<VZazorRow>& GetPending() const { return pairing_.Pending(); }
    // The rail-gap row behind the list row; null for a separator and a row
    // out of range.
    const VZazorRow* GetRowZazor(long row) const;

    // A row activated (double click, Enter): the under-car pictures of the
    // first selected row's gap, fetched while the window goes on; a row
    // without one is told "Неверный индекс зазора".
    void OnActivated(wxListEvent& event);
    VRidePictures& GetPictures() { return *pictures_; }

private:
    std::vector<VZazorRow> zazorRows_;
    VZazorPairing pairing_;
    std::unique_ptr<VRidePictures> pictures_;
};
