/*
 * Turns a deviation or gap row into a picture request and starts a fetcher with it and a snapshot
 * of the calculation options. When the fetcher reports the sources, Open builds a VPictureView
 * from them. The fetcher is given two callbacks: one that puts a call on the application's queue,
 * and one that calls Open. Only one fetch runs at a time, and a show request made while one runs
 * returns false. Open passes the view to opener_, which is OpenPictureViewer unless replaced, and
 * logs any standard exception it throws.
 */
#include "mv/ridepictures.h"

#include <exception>

#include <wx/app.h>
#include <wx/toplevel.h>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/options/calcoptions.h"
#include "dblib/maintenanceprompter.h"
#include "mv/core/picturefetcher.h"
#include "mv/imageviewer.h"

void OpenPictureViewer(const VPictureView& view)
{
    // The single viewer gets only the left source; the dual one also gets both sides' text lines.
    if (view.dual) {
        VDualImageViewDialog dialog(view.parent, view.sources.left, view.sources.right, view.leftLines,
                                    view.rightLines, view.title);
        dialog.ShowModal();
    } else {
        VImageViewDialog dialog(view.parent, view.sources.left, false, false, view.title);
        dialog.ShowModal();
    }
}

VRidePictures::VRidePictures(wxWindow& parent)
    : parent_(parent),
      fetcher_(std::make_unique<VPictureFetcher>(
          [](std::function<void()> call) {
              // The application outlives every window, and its queue takes
              // calls from any thread.
              if (wxTheApp)
                  wxTheApp->CallAfter(std::move(call));
          },
          [this](const VPictureRequest& request, VPictureSources sources) { Open(request, std::move(sources)); }))
{
}

VRidePictures::~VRidePictures() = default;

bool VRidePictures::IsFetching() const { return fetcher_->IsRunning(); }

bool VRidePictures::ShowOverstep(std::shared_ptr<const VBasicOverstep> overstep, int mode)
{
    // The null test comes before IsFetching, so a bad row is reported even while a fetch runs.
    if (!overstep) {
        GetOperatorPrompter().ShowMessage(L"Отступление", L"Неверный индекс отступления", VPromptIcon::None);
        return false;
    }
    if (IsFetching())
        return false;
    return Start(MakeOverstepPictureRequest(std::move(overstep), mode));
}

bool VRidePictures::ShowZazor(const VZazorRow* row)
{
    if (!row) {
        GetOperatorPrompter().ShowMessage(L"Отступление", L"Неверный индекс зазора", VPromptIcon::None);
        return false;
    }
    if (IsFetching())
        return false;
    return Start(MakeZazorPictureRequest(*row));
}

bool VRidePictures::Start(VPictureRequest request)
{
    // The options as they are now, copied here: the worker never reads the
    // set the options dialog changes.
    auto options = std::make_shared<const VCalcOptions>(VSingleton<VCalcOptions>::Instance());
    return fetcher_->Start(std::move(request), std::move(options), timeout_);
}

void VRidePictures::Open(const VPictureRequest& request, VPictureSources sources)
{
    VPictureView view;
    // Only the under-car kind opens the two pictures side by side.
    view.dual = request.kind == VPictureKind::UnderCar;
    // A gap's viewer opens over the main window, a deviation's over its list.
    view.parent = request.overstep ? &parent_ : wxGetTopLevelParent(&parent_);
    view.sources = std::move(sources);
    view.leftLines = request.leftLines;
    view.rightLines = request.rightLines;
    view.title = request.title;
    try {
        // An error while opening is logged here and not passed back to the fetcher.
        opener_(view);
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(StringToWString(e.what()), VLOG_ERROR));
    }
}
