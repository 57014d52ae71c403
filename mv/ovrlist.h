#pragma once

// The deviation list: geometry or additional-parameter deviations, or
// their express assessment. It keeps the deviations it shows; each row
// names its own, so that the camera pictures of a row below a separator are
// those of that row's deviation. Activating a row does nothing: pictures
// are asked for through the list's context menu.
//
// Errors: a deviation whose row cannot be made is logged and left out;
// nothing here throws into the caller.

#include <cstddef>
#include <memory>
#include <vector>

#include "mv/listctrl.h"

class VBasicOverstep;
class VRidePictures;

class VMvOvrList : public VMvListCtrl {
public:
    VMvOvrList(wxWindow* parent, wxWindowID id);
    ~VMvOvrList() override;

    // Keeps and shows the deviation when its rank is listed with the
    // setting IndicateOvrs; true when it was. A null deviation is logged and
    // left out.
    bool AddOverstep(const std::shared_ptr<VBasicOverstep>& overstep, int indicateOvrs);
    // The rows and the kept deviations.
    void Clear() override;


    std::size_t GetOverstepCount() const { return oversteps_.size(); }
    // The deviation behind the row; null for a separator and a row out of
    // range.
    std::shared_ptr<VBasicOverstep> GetRowOverstep(long row) const;

    // Commands 150 (mode 0, the under-car cameras) and 151 (mode 1, the
    // rail profile) on the row: its deviation's pictures, fetched while the
    // window goes on. False for a row without a deviation ("Неверный индекс
    // отступления") and while a fetch runs.
    bool ShowImages(int mode, long row);
    VRidePictures& GetPictures() { return *pictures_; }

private:
    std::vector<std::shared_ptr<VBasicOverstep>> oversteps_;
    std::unique_ptr<VRidePictures> pictures_;
};
