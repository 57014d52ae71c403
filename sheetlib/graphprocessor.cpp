/*
 * Draws each kilometre passed to Put on every present sheet, page after page, then moves the print
 * images those pages produce into the output queue the chain reads through Ready, Front and Pop.
 * DrawSheet prepares the kilometre's targets: an optional PDF under the sheet's output folder and
 * an optional page-image folder under its temp folder. It records them in a VKmDrawing guard and
 * steps DrawPage along the kilometre until the next page would start at or past the kilometre's
 * end. Events left over then get pages of their own. The sheets share one raster set, linked in
 * Start, and are drawn strictly one after another. The destructor writes each sheet's single PDF.
 */
#include "sheetlib/graphprocessor.h"

#include <utility>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "baselib/textformat.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/situation.h"
#include "grlib/cairocontext.h"
#include "grlib/documents.h"
#include "grlib/pngwriter.h"
#include "grlib/recordproviders.h"
#include "sheetlib/headerprovider.h"
#include "sheetlib/pagestore.h"
#include "sheetlib/sheetimage.h"

namespace {

// Frames further than this before their kilometre's begin are a binding
// fault; the pages start here instead, m.
constexpr double kMaxLeadIn = 1000;

// Writes the text as an error record to the shared log instance; every failure caught in this file
// is reported here, and the drawing goes on.
void LogError(const std::wstring& text)
{
    VLog::Instance().Write(VLogRecord(text, VLOG_ERROR));
}

// The per-kilometre files of one sheet and kilometre, and what is left to do
// on every way out of drawing it: the providers and texts emptied (so that a
// sheet that failed starts the next kilometre empty), the hidden layers
// shown, the kilometre's PDF completed and put into place.
class VKmDrawing {
public:
    // Keeps a reference to the sheet's kmPdfDocument member itself, not a copy, so the destructor
    // sees the document that DrawSheet opens after this guard is built.
    VKmDrawing(VMVGraph& sheet, std::shared_ptr<VPDFDocument>& pdf) : sheet_(sheet), pdf_(pdf) {}
    // Runs on a normal return and during unwinding alike; the data clearing, the layer restoring
    // and the PDF completion each catch their own exceptions, so one failing step neither skips
    // the later ones nor lets an exception leave the destructor.
    ~VKmDrawing()
    {
        try {
            sheet_.ClearData();
        } catch (const std::exception& e) {
            LogError(Utf8ToWString(e.what()));
        }
        sheet_.ClearTexts();
        sheet_.GetEvents().Clear();
        // Shows again the two layers that the event-only pages in DrawSheet hide; a sheet left
        // with them hidden by an exception would draw the next kilometre without frames and
        // graphs. A lookup that throws is ignored.
        for (const wchar_t* name : {L"Frames", L"Graphs"})
            try {
                sheet_.FindLayer(name)->SetVisible(true);
            } catch (const std::exception&) {
            }
        // Only when DrawSheet opened a per-kilometre PDF: it was opened on pdfTemporary, and only
        // after Finish succeeds is it moved to pdfPath, so the final name is never given to a
        // document that failed to finish.
        if (pdf_) {
            try {
                pdf_->Finish();
                MoveIntoPlace(pdfTemporary, pdfPath);
            } catch (const std::exception& e) {
                LogError(Utf8ToWString(e.what()));
            }
        }
        // Drops the sheet's own document through the reference even when finishing failed, so no
        // page of a later kilometre is added to this one's PDF.
        pdf_.reset();
    }
    VKmDrawing(const VKmDrawing&) = delete;
    VKmDrawing& operator=(const VKmDrawing&) = delete;

    // Final and temporary names of the kilometre's PDF; both stay empty when no PDF was opened,
    // and pdf_ is then null.
    std::wstring pdfPath;
    std::wstring pdfTemporary;
    // The page images: their folder (empty: none) and turn.
    std::wstring imageFolder;
    bool turnImages = false;
    // Whether every page's raster is also queued as a print image; set after DrawKm.
    bool print = false;
    // The kilometre number as text, part of each page image's file name.
    std::wstring kmText;

private:
    VMVGraph& sheet_;
    std::shared_ptr<VPDFDocument>& pdf_;
};

}  // namespace

// Takes ready-made sheets and rejects a null entry here, whereas the environment constructor
// accepts the gaps MakeRideSheets may leave, which Start and the drawing loops pass over.
VMVGraphProcessor::VMVGraphProcessor(const VSheetStart& start, Sheets sheets)
    : situation_(start.situation), sheets_(std::move(sheets))
{
    for (const auto& sheet : sheets_)
        if (!sheet)
            throw MakeNullPointerError(__FILE__, __LINE__);
    Start(start);
}

// The situation and options are checked before MakeRideSheets runs, so no sheets are built for a
// start that Start would reject anyway.
VMVGraphProcessor::VMVGraphProcessor(const VSheetStart& start, const VSheetEnvironment& environment)
    : situation_(start.situation)
{
    if (!situation_ || !start.context || !start.context->detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    sheets_ = MakeRideSheets(start, environment);
    Start(start);
}

// Called last by both constructors, once sheets_ is final; it checks the start again because the
// first constructor has not done so.
void VMVGraphProcessor::Start(const VSheetStart& start)
{
    if (!situation_ || !start.context || !start.context->detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // The sheets are drawn one after the other: one page raster serves them
    // all.
    const VMVGraph* first = nullptr;
    // The first present sheet keeps its rasters and every later one calls ShareRasters on it;
    // because the rasters are shared, the sheets are drawn in turn and never at once.
    for (const auto& sheet : sheets_) {
        if (!sheet)
            continue;
        if (first)
            sheet->ShareRasters(*first);
        else
            first = sheet.get();
    }
    // The CHIEF option is read once and written into the header of each present sheet.
    const std::wstring chief = start.context->detectOptions->GetOption(L"CHIEF").GetValue();
    for (const auto& sheet : sheets_) {
        if (!sheet)
            continue;
        VMVHeaderProvider& header = sheet->GetHeader();
        header.vehicleName = start.vps;
        header.vehicleMaker = start.vpsVendor;
        header.vehicleModel = start.vpsModel;
        header.chief = chief;
        header.rideTime = start.rideStart;
        sheet->sourceText = start.sourceText;
        header.source = start.sourceText;
        header.aprinfoDate = start.aprinfoVersion;
        header.rideKind = start.rideKind;
    }
}

// Each sheet's single PDF is written under its own guard, so one sheet's failure neither stops the
// others nor escapes the destructor.
VMVGraphProcessor::~VMVGraphProcessor()
{
    for (const auto& sheet : sheets_) {
        if (!sheet)
            continue;
        try {
            sheet->WriteSinglePdf();
        } catch (const std::exception& e) {
            LogError(Utf8ToWString(e.what()));
        }
    }
}

// A null kilometre throws; otherwise it is drawn on all sheets, and any print images it produced
// are moved into output_ before Put returns.
void VMVGraphProcessor::Put(const std::shared_ptr<VMVKmData>& km)
{
    if (!km)
        throw MakeNullPointerError(__FILE__, __LINE__);
    DrawSheets(*km);
    CollectPrintImages();
}

void VMVGraphProcessor::DrawSheets(const VMVKmData& km)
{
    // A kilometre without frames produces no pages at all, on any sheet.
    if (km.GetFrameCount() == 0)
        return;
    for (const auto& sheet : sheets_) {
        if (!sheet)
            continue;
        // Each sheet is guarded on its own: a failure is logged, the guard inside DrawSheet has
        // already emptied that sheet, and the remaining sheets are still drawn.
        try {
            DrawSheet(*sheet, km);
        } catch (const std::exception& e) {
            LogError(Utf8ToWString(e.what()));
        }
    }
}

void VMVGraphProcessor::CollectPrintImages()
{
    for (const auto& sheet : sheets_) {
        if (!sheet)
            continue;
        // Moves the queued images in order, sheet by sheet in the order of sheets_, into output_,
        // leaving each sheet's printImages_ empty.
        while (sheet->HasPrintImages()) {
            output_.push_back(std::make_shared<const VSheetImage>(std::move(sheet->printImages_.front())));
            sheet->printImages_.pop_front();
        }
    }
}

void VMVGraphProcessor::DrawSheet(VMVGraph& sheet, const VMVKmData& km)
{
    const VSituation& situation = *situation_;
    // Whatever happens below, the kilometre's document goes with it.
    sheet.kmPdfDocument.reset();
    // Built before anything below can throw, so on every way out the sheet is emptied, its layers
    // shown and the kilometre's PDF finished or dropped.
    VKmDrawing drawing(sheet, sheet.kmPdfDocument);

    // Header time and both directions are set for the kilometre before DrawKm and the pages paint
    // with them.
    sheet.GetHeader().kmTime = km.GetTime(situation);
    sheet.kmDirection = km.GetKmDirection();
    sheet.frameDirection = km.GetDirection();
    const double W = sheet.GetWidth(), H = sheet.GetHeight();

    // The per-kilometre PDF name combines the running kmPdfCount with the kilometre's admin
    // postfix; the count goes up even if opening then fails. The document is opened on a temporary
    // name kept in drawing, for the guard to move later.
    if (sheet.IsSaveRequired(km)) {
        const bool portrait = sheet.IsYes(L"PORTRAIT_ORIENTATION_SPLITTED_PDF");
        const std::wstring folder = sheet.outputFolder + GetPathSeparator() + L"Графики";
        CreateFolderPath(folder);
        drawing.pdfPath = VFileName(folder, sheet.GetKmPdfName(sheet.kmPdfCount, km.GetAdminPostfix())).GetPath();
        ++sheet.kmPdfCount;
        drawing.pdfTemporary = GetTemporaryName(drawing.pdfPath);
        sheet.kmPdfDocument =
            OpenSheetPdf(VSinglePdfSpec{drawing.pdfPath, W, H, portrait, sheet.GetPointsPerPixel()}, drawing.pdfTemporary);
        sheet.ApplyMetadata(*sheet.kmPdfDocument);
    }

    // Page images are written whenever the situation has repair-project speeds, or when the VZT
    // save policy is on and a temp folder is set; with repair-project speeds they are always
    // turned.
    const bool repairProject = situation.HasRepairProjectSpeeds();
    if (repairProject || (sheet.IsYes(L"SAVE_POLICY_VZT") && !sheet.tempFolder.empty())) {
        drawing.turnImages = repairProject || sheet.IsYes(L"PORTRAIT_ORIENTATION_TMP");
        drawing.imageFolder = sheet.tempFolder + GetPathSeparator() + L"graph";
        CreateFolderPath(drawing.imageFolder);
    }
    drawing.kmText = std::to_wstring(km.GetKmNum());

    sheet.DrawKm(km, situation);
    // Printing needs both the per-sheet switch set through SetPrint and the sheet's own test for
    // this kilometre.
    drawing.print = sheet.printEnabled && sheet.IsPrintRequired(km);

    const VAprinfoKmRecord kmRecord = situation.GetKm(km.GetKmNum());
    // The first page starts at the earlier of the first frame and the kilometre's begin, but at
    // most kMaxLeadIn before the begin. Example: base 5000, frames from 3500: x is 3500, which is
    // 1500 m early, so this is logged and x becomes 4000.
    double x = std::min(km.GetFramesMinCoord(), kmRecord.base);
    if (x < kmRecord.base - kMaxLeadIn) {
        LogError(FormatText(L"Км %1%: кадры начинаются за %2% м до начала километра; листы начинаются за %3% м",
                            {km.GetKmNum(), kmRecord.base - x, kMaxLeadIn}));
        x = kmRecord.base - kMaxLeadIn;
    }
    // Each DrawPage returns where the next page starts, and pages go on until that reaches the
    // kilometre's end. A next x that does not exceed x, including NaN because the test is written
    // as !(next > x), ends the loop instead of redrawing the same page forever.
    while (true) {
        const double next = DrawPage(sheet, km, x, drawing.imageFolder, drawing.turnImages, drawing.print, drawing.kmText);
        // Events placed on the page just drawn are removed, so the ones left afterwards are those
        // that fit on no page.
        sheet.GetEvents().RemoveDrawn();
        if (!(next > x)) {
            LogError(FormatText(L"Км %1%: листы не продвигаются дальше %2%", {km.GetKmNum(), x}));
            break;
        }
        x = next;
        if (!(x < kmRecord.end))
            break;
    }
    // Frame and graph data are dropped before the event-only pages, which are drawn with those
    // layers hidden.
    sheet.ClearData();

    // The events that did not fit: pages of the event strips alone.
    while (sheet.GetEvents().GetCount() > 0) {
        // Each pass draws a page at the first remaining event. If the count did not fall, the rest
        // can never be placed, so they are logged and cleared, which ends the loop. Example: 3
        // events before and 3 after: "3" is reported and all are dropped.
        const uint64_t before = sheet.GetEvents().GetCount();
        for (const wchar_t* name : {L"Frames", L"Graphs"})
            sheet.FindLayer(name)->SetVisible(false);
        DrawPage(sheet, km, sheet.GetEvents().GetX(0), drawing.imageFolder, drawing.turnImages, drawing.print,
                 drawing.kmText);
        sheet.ClearData();
        for (const wchar_t* name : {L"Frames", L"Graphs"})
            sheet.FindLayer(name)->SetVisible(true);
        const uint64_t after = sheet.GetEvents().GetCount();
        if (after >= before) {
            LogError(FormatText(L"Км %1%: %2% событий не поместились на листы", {km.GetKmNum(), after}));
            sheet.GetEvents().Clear();
        }
    }
}

double VMVGraphProcessor::DrawPage(VMVGraph& sheet, const VMVKmData& km, double x, const std::wstring& imageFolder,
                                   bool turnImages, bool print, const std::wstring& kmText)
{
    // Every axes of the sheet takes x as its origin before painting.
    for (const auto& axes : sheet.axesList)
        axes->SetOriginX(x);
    // pageCount runs over all kilometres of this sheet and is written through pageNumber before
    // Paint.
    ++sheet.pageCount;
    *sheet.pageNumber = sheet.pageCount;
    const double W = sheet.GetWidth(), H = sheet.GetHeight();
    // The page is painted into a recording of the sheet's size; this recording is added to the
    // kilometre's PDF and then handed over to the page store.
    auto page = std::make_unique<VPageRecording>(W, H);
    VMVHeaderProvider& header = sheet.GetHeader();
    // The duplicate mark goes only into the recording, which is painted first; it is switched off
    // before any raster is rendered, so page images and print images never carry it.
    header.duplicate = sheet.IsYes(L"MARK_AS_DUPLICATE");
    sheet.Paint(page->GetContext());

    // The page image and the print image are the same pixels: one raster
    // serves both, written turned for a portrait image rather than painted
    // again.
    cairo_surface_t* raster = nullptr;
    if (!imageFolder.empty() || print) {
        header.duplicate = false;
        raster = sheet.RenderReusedSurface();
    }
    if (!imageFolder.empty()) {
        // The image name uses the running tmpCount and the kilometre text. The PNG, turned or not,
        // is written under a temporary name and only then moved into place; a Cairo error throws,
        // leaving the cleanup to the guard in DrawSheet.
        const std::wstring path = VFileName(imageFolder, sheet.GetTmpName(sheet.tmpCount, kmText)).GetPath();
        ++sheet.tmpCount;
        const std::wstring temporary = GetTemporaryName(path);
        const std::string file = WStringToUtf8(temporary);
        if (const cairo_status_t status =
                turnImages ? WriteTurnedSurfacePNG(raster, file) : WriteSurfacePNG(raster, file);
            status != CAIRO_STATUS_SUCCESS)
            ThrowCairoError(status, __FILE__, __LINE__);
        MoveIntoPlace(temporary, path);
    }
    if (sheet.kmPdfDocument)
        sheet.kmPdfDocument->AddPage(page->GetSurface());
    // The print image is taken from the shared raster now, before another page or sheet renders
    // into it.
    if (print)
        sheet.printImages_.push_back(ImageFromSurface(raster));
    sheet.GetPageStore().Add(std::move(page));
    const VAxes& strip = *sheet.kmAxes1;
    // The next page starts one strip further: the first km axes' area width, turned into cm by its
    // device and multiplied by its X scale. Example: width 20 cm at scale 50 gives next = x +
    // 1000.
    return x + strip.GetScaleX() * strip.GetDevice()->ToCmX(strip.GetArea()->GetWidth());
}

// Each call of the returned maker builds an environment from the start's context and situation
// with the captured settings and clock, and hands the factory's sheets to a new processor.
VSheetMaker MakeSheetMaker(VSheetFactory factory, VSheetSettings settings, std::function<VTime()> clock)
{
    return [factory = std::move(factory), settings = std::move(settings),
            clock = std::move(clock)](const VSheetStart& start) -> std::shared_ptr<VSheetProcessorAccess> {
        const VSheetEnvironment environment{start.context, settings, clock, start.situation};
        return std::make_shared<VMVGraphProcessor>(start, factory(start, environment));
    };
}

// The same, except that the environment constructor makes the sheets through MakeRideSheets.
VSheetMaker MakeSheetMaker(VSheetSettings settings, std::function<VTime()> clock)
{
    return [settings = std::move(settings),
            clock = std::move(clock)](const VSheetStart& start) -> std::shared_ptr<VSheetProcessorAccess> {
        const VSheetEnvironment environment{start.context, settings, clock, start.situation};
        return std::make_shared<VMVGraphProcessor>(start, environment);
    };
}
