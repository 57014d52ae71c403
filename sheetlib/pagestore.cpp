/*
 * Writes a sheet's pages into one PDF. VDiskPageStore opens a temporary PDF beside the final path
 * when it takes its first page, and paints each page it takes into that file. On Write it adds the
 * metadata, finishes and closes the file, reverses the page order when asked, and renames the file
 * into place. OpenSheetPdf sizes and turns the pages, and MoveIntoPlace does the rename.
 */
#include "sheetlib/pagestore.h"

#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <system_error>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/log.h"
#include "grlib/documents.h"
#include "sheetlib/pdfpagetree.h"

std::unique_ptr<VPDFDocument> OpenSheetPdf(const VSinglePdfSpec& spec, const std::wstring& path)
{
    const double s = spec.pointsPerPixel;
    // A 3508 × 2480 pixel page at 0.24 points a pixel becomes 841.92 × 595.2 points, A4 landscape.
    const double width = spec.width * s, height = spec.height * s;
    auto document = spec.portrait ? std::make_unique<VPDFDocument>(path, height, width)
                                  : std::make_unique<VPDFDocument>(path, width, height);
    cairo_t* context = document->GetContext();
    if (spec.portrait) {
        // The landscape page's top edge along the portrait page's right edge.
        cairo_translate(context, height, 0);
        cairo_rotate(context, std::numbers::pi / 2);
    }
    // Scaling after the turn keeps drawing coordinates in pixels of the landscape page.
    cairo_scale(context, s, s);
    return document;
}

std::wstring GetTemporaryName(const std::wstring& path)
{
    return path + L".part";
}

void MoveIntoPlace(const std::wstring& temporary, const std::wstring& path)
{
    const std::filesystem::path from(WStringToUtf8(temporary));
    const std::filesystem::path to(WStringToUtf8(path));
    std::error_code error;
    // The error_code overloads keep exists from raising; only a failed rename throws.
    if (std::filesystem::exists(to, error))
        VLog::Instance().Write(VLogRecord(path, VLOG_ERROR));
    std::filesystem::rename(from, to, error);
    if (error)
        throw std::runtime_error("Не удалось переименовать " + from.string() + " в " + to.string() + ": " +
                                 error.message());
}

VDiskPageStore::VDiskPageStore(VSinglePdfSpec spec) : spec_(std::move(spec)), temporary_(GetTemporaryName(spec_.path))
{
}

VDiskPageStore::~VDiskPageStore() = default;

void VDiskPageStore::Open()
{
    const VFileName name(spec_.path);
    CreateFolderPath(name.GetFolder());
    document_ = OpenSheetPdf(spec_, temporary_);
}

void VDiskPageStore::Add(std::unique_ptr<VPageRecording> page)
{
    if (written_)
        throw std::logic_error("the single PDF is written");
    // Opening waits for the first page, so a ride with no pages creates no file until Write.
    if (!document_)
        Open();
    document_->AddPage(page->GetSurface());
    ++count_;
}

void VDiskPageStore::Write(const VPdfMetadata& metadata, bool reversed)
{
    if (written_)
        return;
    // Set before any work, so a Write that raises partway is not retried.
    written_ = true;
    if (!document_)
        Open();
    for (const auto& [key, text] : metadata)
        document_->SetMetadata(key, text);
    document_->Finish();
    // The document is finished and released first so the file is complete and closed before it is
    // reordered and moved; a single page needs no reordering.
    document_.reset();
    if (reversed && count_ > 1)
        ReversePdfPageOrder(temporary_);
    MoveIntoPlace(temporary_, spec_.path);
}
