/*
 * Turns sheet pages into one-page printouts and prints them through a page sink. Put, on the ride
 * thread, hands over only pages with a usable image. PrintWaiting, on the window's thread, takes
 * every page waiting, reads the colour option once for the batch, and prints one job per page. A
 * NoPrinter outcome marks the hand-over and ends the batch, while a Failed one is reported and the
 * next page is tried.
 */
#include "mv/printqueue.h"

#include <wx/dc.h>
#include <wx/image.h>

#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"
#include "sheetlib/sheetimage.h"

namespace {

const VRGBImage* ImageOf(const VSheetPage* page)
{
    // Only a VSheetImage whose image is valid and non-empty counts; any other page type gives
    // null.
    const auto* sheet = dynamic_cast<const VSheetImage*>(page);
    return sheet && sheet->GetImage().IsValid() && sheet->GetImage().GetWidth() > 0 &&
                   sheet->GetImage().GetHeight() > 0
               ? &sheet->GetImage()
               : nullptr;
}

class VPrinterSink : public VPageSink {
public:
    // The landscape setting lives in data_, which each job copies into its dialog data.
    VPrinterSink() { data_.SetOrientation(wxLANDSCAPE); }

    VPrintOutcome Print(wxPrintout& printout) override
    {
        wxPrintDialogData dialogData(data_);
        wxPrinter printer(&dialogData);
        // Passing false for the prompt prints to the default printer without a dialog.
        if (printer.Print(nullptr, &printout, false))
            return VPrintOutcome::Printed;
        // Only wxPRINTER_ERROR counts as no printer; any other failure, such as a cancel, is
        // Failed.
        return wxPrinter::GetLastError() == wxPRINTER_ERROR ? VPrintOutcome::NoPrinter : VPrintOutcome::Failed;
    }

private:
    wxPrintData data_;
};

}  // namespace

VSheetPrintout::VSheetPrintout(const std::wstring& title, std::shared_ptr<const VSheetPage> page, bool keepColours)
    : wxPrintout(title), page_(std::move(page)), keepColours_(keepColours)
{
}

void VSheetPrintout::GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage)
{
    *minPage = *maxPage = *fromPage = *toPage = 1;
}

bool VSheetPrintout::OnPrintPage(int)
{
    wxDC* dc = GetDC();
    const VRGBImage* image = ImageOf(page_.get());
    if (!dc || !image)
        return false;
    const int width = static_cast<int>(image->GetWidth());
    const int height = static_cast<int>(image->GetHeight());
    // The page's pixels, not copied (the image is only read).
    wxImage picture(width, height, const_cast<unsigned char*>(image->GetData()), true);
    if (!keepColours_)
        picture = picture.ConvertToGreyscale();
    int pageWidth = 0;
    int pageHeight = 0;
    dc->GetSize(&pageWidth, &pageHeight);
    if (pageWidth <= 0 || pageHeight <= 0)
        return false;
    // Each axis is scaled separately: a 2000 by 1000 picture on a 4000 by 3000 page is stretched 2
    // times across and 3 times down.
    const wxBitmap bitmap(picture.Scale(pageWidth, pageHeight, wxIMAGE_QUALITY_NORMAL));
    dc->DrawBitmap(bitmap, 0, 0);
    return true;
}

std::unique_ptr<VPageSink> MakePrinterSink() { return std::make_unique<VPrinterSink>(); }

bool ReadKeepColours()
{
    // Before the options singleton exists, colours are kept.
    if (!VSingleton<VDetectOptions>::IsInitialized())
        return true;
    const std::shared_ptr<const VDetectOptions> options = VSingleton<VDetectOptions>::Snapshot();
    // Only the exact value "Да" turns printing grey; a null snapshot keeps colours.
    return !options || options->GetOption(L"FORCE_GREYSCALE_PRINTING").GetValue() != L"Да";
}

VPrintQueue::VPrintQueue(std::wstring documentName, std::unique_ptr<VPageSink> sink)
    : documentName_(std::move(documentName)), sink_(std::move(sink))
{
}

void VPrintQueue::Put(const VSheetPagePtr& page)
{
    // An empty page never waits.
    handOver_.Put(ImageOf(page.get()) ? page : nullptr);
}

void VPrintQueue::PrintWaiting()
{
    const std::vector<VSheetPagePtr> pages = handOver_.TakeAll();
    if (pages.empty())
        return;
    // Read once per batch, so a change of the option takes effect from the next batch.
    const bool keepColours = ReadKeepColours();
    for (const VSheetPagePtr& page : pages) {
        VSheetPrintout printout(documentName_, page, keepColours);
        // Without a sink, every page counts as having no printer.
        const VPrintOutcome outcome = sink_ ? sink_->Print(printout) : VPrintOutcome::NoPrinter;
        if (outcome == VPrintOutcome::NoPrinter) {
            handOver_.SetNoPrinter();
            // The pages left in this batch were already taken from the hand-over, so they are not
            // printed.
            return;
        }
        if (outcome == VPrintOutcome::Failed)
            handOver_.ReportFailure();
    }
}
