#pragma once

// The print queue of the ride's kilometre sheets: the last stage of the
// sheets' branch of the ride's chain. The ride thread only hands each page
// over (its shared pointer; the pixels are neither copied nor wrapped in a
// window object there, which the toolkit forbids off its thread); the
// window's timer prints the pages waiting, one job per page named by the
// document name, landscape, the page stretched over the printable area and
// turned grey when the published decoding modes say FORCE_GREYSCALE_PRINTING
// "Да".
//
// The printer sits behind a sink: the program's prints on the default
// printer without a dialog, a test's renders the printout on a bitmap.
//
// Errors: an empty page, a page beyond the hand-over's room and a failed
// print are logged "Ошибка печати" and the page is dropped; without a
// printer every page is dropped at once, logged once per ride.
//
// Threads: Put on the ride thread; the rest on the window's thread.

#include <memory>
#include <string>

#include <wx/print.h>

#include "calclib/ride/sheetaccess.h"
#include "mv/core/printhandover.h"

class VRGBImage;

inline constexpr const wchar_t* kSheetDocumentName = L"Путеизмерительная лента";

// One page of a sheet as a printout: the picture stretched over the whole
// page (its aspect not kept), grey unless colours are kept.
class VSheetPrintout : public wxPrintout {
public:
    VSheetPrintout(const std::wstring& title, std::shared_ptr<const VSheetPage> page, bool keepColours);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage) override;

private:
    std::shared_ptr<const VSheetPage> page_;
    bool keepColours_;
};

enum class VPrintOutcome { Printed, Failed, NoPrinter };

class VPageSink {
public:
    virtual ~VPageSink() = default;
    virtual VPrintOutcome Print(wxPrintout& printout) = 0;
};

// The default printer, landscape, without a dialog.
std::unique_ptr<VPageSink> MakePrinterSink();

// Whether the published decoding modes keep the sheets' colours.
bool ReadKeepColours();

class VPrintQueue : public VPrintQueueAccess {
public:
    VPrintQueue(std::wstring documentName, std::unique_ptr<VPageSink> sink);

    // The ride thread: hands the page over.
    void Put(const VSheetPagePtr& page) override;
    // The window's thread: prints the pages waiting.
    void PrintWaiting();
    // A new ride tries the printer again.
    void NewRide() { handOver_.NewRide(); }
    const VPrintHandOver& GetHandOver() const { return handOver_; }

private:
    std::wstring documentName_;
    std::unique_ptr<VPageSink> sink_;
    VPrintHandOver handOver_;
};
