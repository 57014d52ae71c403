#include "grlib/documents.h"

#include <cmath>
#include <sstream>

#include <cairo-pdf.h>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/strlib.h"
#include "grlib/cairocontext.h"
#include "grlib/pngwriter.h"

namespace {

// A context error first, otherwise a surface error.
void ThrowIfDocumentFailed(cairo_t* context, cairo_surface_t* surface, const char* file, int line)
{
    if (const cairo_status_t status = cairo_status(context); status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, file, line);
    if (const cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, file, line);
}

VCairoContextPtr PreparedContext(cairo_surface_t* surface)
{
    VCairoContextPtr context(cairo_create(surface));
    PrepareContext(context.get());
    ThrowIfDocumentFailed(context.get(), surface, __FILE__, __LINE__);
    return context;
}

}  // namespace

VPDFDocument::VPDFDocument(const std::wstring& fileName, double width, double height)
    : surface_(cairo_pdf_surface_create(WStringToUtf8(fileName).c_str(), width, height)),
      context_(PreparedContext(surface_.get()))
{
    cairo_pdf_surface_restrict_to_version(surface_.get(), CAIRO_PDF_VERSION_1_4);
}

VPDFDocument::~VPDFDocument()
{
    context_.reset();
}

void VPDFDocument::SetMetadata(int key, const std::wstring& text)
{
    if (key < Title || key > ModificationDate)
        return;
    cairo_pdf_surface_set_metadata(surface_.get(), static_cast<cairo_pdf_metadata_t>(key),
                                   WStringToUtf8(text).c_str());
}

void VPDFDocument::AddPage(cairo_surface_t* page)
{
    if (page == nullptr)
        throw MakeNullPointerError(__FILE__, __LINE__);
    cairo_set_source_surface(context_.get(), page, 0, 0);
    cairo_paint(context_.get());
    ShowPage();
}

void VPDFDocument::Finish()
{
    cairo_surface_finish(surface_.get());
    if (const cairo_status_t status = cairo_surface_status(surface_.get()); status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, __FILE__, __LINE__);
}

void VPDFDocument::ShowPage()
{
    cairo_show_page(context_.get());
    ThrowIfDocumentFailed(context_.get(), surface_.get(), __FILE__, __LINE__);
}

VPNGDocument::VPNGDocument(const std::wstring& fileName, double width, double height)
    : fileName_(fileName),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, RoundPageSize(width), RoundPageSize(height))),
      context_(PreparedContext(surface_.get()))
{
}

void VPNGDocument::Save()
{
    // Encoded whole first and renamed into place: a sheet saved earlier under
    // the name outlives a write that cannot complete.
    std::ostringstream output;
    if (const cairo_status_t status = WriteSurfacePNG(surface_.get(), output); status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, __FILE__, __LINE__);
    if (!WriteFileReplacing(fileName_, std::move(output).str()))
        ThrowCairoError(CAIRO_STATUS_WRITE_ERROR, __FILE__, __LINE__);
}

VPageRecording::VPageRecording(double width, double height) : width_(width), height_(height)
{
    const cairo_rectangle_t extents{left_, top_, width_, height_};
    surface_.reset(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
    context_ = PreparedContext(surface_.get());
}
