#pragma once

// The camera pictures of a ride list's rows: a deviation's rail-profile
// picture or its two under-car pictures (commands 150 and 151 of a
// deviation list's context menu), and the two under-car pictures of a rail
// gap (activating its row). The sources are made on a worker thread
// (mv/core/picturefetcher.h) with a copy of the calculation options taken
// here, so the window and its 25 ms timer go on while the cameras answer;
// the viewer opens on the window's thread when they have.
//
// Errors: a row without a record is told to the operator ("Неверный индекс
// отступления", "Неверный индекс зазора"); a camera that fails is logged
// and its side of the viewer shows its missing-picture text.
//
// Threads: the window's thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calclib/ridecontrol/imagetransfer.h"
#include "mv/core/ridepictures.h"

class VBasicOverstep;
class VPictureFetcher;
class wxWindow;

// What a viewer is opened with.
struct VPictureView {
    wxWindow* parent = nullptr;
    // Two pictures side by side, or the rail-profile picture alone (left).
    bool dual = false;
    VPictureSources sources;
    std::vector<std::wstring> leftLines;
    std::vector<std::wstring> rightLines;
    std::wstring title;
};

// Opens the viewer; tests put in one that records what would be shown.
using VPictureOpener = std::function<void(const VPictureView& view)>;

// The program's opener: the single or dual viewer, modal.
void OpenPictureViewer(const VPictureView& view);

// One list's pictures: the fetch of its rows, one at a time.
class VRidePictures {
public:
    // The viewers open over the parent.
    explicit VRidePictures(wxWindow& parent);
    // A fetch that runs is waited for and its pictures are not shown.
    ~VRidePictures();
    VRidePictures(const VRidePictures&) = delete;
    VRidePictures& operator=(const VRidePictures&) = delete;

    // Mode 1 the rail-profile picture, 0 the under-car pictures of the
    // deviation; a null one (a separator's row, a row out of range) is told
    // "Неверный индекс отступления". False when no fetch was started (that
    // too, or a fetch running).
    bool ShowOverstep(std::shared_ptr<const VBasicOverstep> overstep, int mode);
    // The under-car pictures of the rail gap; a null one is told
    // "Неверный индекс зазора".
    bool ShowZazor(const VZazorRow* row);

    bool IsFetching() const;
    void SetOpener(VPictureOpener opener) { opener_ = std::move(opener); }
    // How long each camera is waited for.
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

private:
    bool Start(VPictureRequest request);
    void Open(const VPictureRequest& request, VPictureSources sources);

    wxWindow& parent_;
    VPictureOpener opener_ = OpenPictureViewer;
    std::chrono::milliseconds timeout_ = kImageTimeout;
    std::unique_ptr<VPictureFetcher> fetcher_;
};
