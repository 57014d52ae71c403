/*
 * Writes documents through cairo. VPDFDocument streams pages through a write callback into a
 * temporary file beside the target, and Finish closes it and renames it into place. Any failure,
 * or destruction without Finish, calls Discard, which removes the temporary file. VPNGDocument
 * paints into an RGB24 image surface, and Save encodes it in memory before replacing the file.
 * VPageRecording keeps a page on a recording surface whose extents start at the origin, so AddPage
 * can replay it at (0, 0). Every context comes from PreparedContext, which checks status at once.
 */
#include "grlib/documents.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

#include <cairo-pdf.h>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/strlib.h"
#include "baselib/tempname.h"
#include "grlib/cairocontext.h"
#include "grlib/pngwriter.h"

namespace {

// A context error first, otherwise a surface error.
void ThrowIfDocumentFailed(cairo_t* context, cairo_surface_t* surface, const char* file, int line)
{
    // The context is checked first, so its error wins when both the context and the surface have
    // failed.
    if (const cairo_status_t status = cairo_status(context); status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, file, line);
    if (const cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS)
        ThrowCairoError(status, file, line);
}

VCairoContextPtr PreparedContext(cairo_surface_t* surface)
{
    VCairoContextPtr context(cairo_create(surface));
    PrepareContext(context.get());
    // A surface that failed to be created gives a context in error, so creation failures surface
    // here as an exception.
    ThrowIfDocumentFailed(context.get(), surface, __FILE__, __LINE__);
    return context;
}

cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length)
{
    // A short write returns cairo's write error, which cairo keeps on the surface for the status
    // checks to report.
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                                     : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

VPDFDocument::VPDFDocument(const std::wstring& fileName, double width, double height)
    : fileName_(WStringToUtf8(fileName)),
      temporary_(TempNameBeside(fileName_)),
      file_(std::fopen(temporary_.c_str(), "wb"))
{
    // Nothing has been opened yet, so there is nothing to clean up before throwing.
    if (file_ == nullptr)
        ThrowCairoError(CAIRO_STATUS_WRITE_ERROR, __FILE__, __LINE__);
    // A throwing constructor never runs the destructor, so the catch must call Discard itself to
    // close and remove the temporary file.
    try {
        surface_.reset(cairo_pdf_surface_create_for_stream(WriteToFile, file_, width, height));
        context_ = PreparedContext(surface_.get());
    } catch (...) {
        Discard();
        throw;
    }
    // Set right after creation, before any page is drawn.
    cairo_pdf_surface_restrict_to_version(surface_.get(), CAIRO_PDF_VERSION_1_4);
}

VPDFDocument::~VPDFDocument()
{
    // Without Finish, the temporary file goes and any file of the target name stays as it was.
    if (!finished_)
        Discard();
}

bool VPDFDocument::CloseFile()
{
    // Exchanging with null makes a second call a no-op that reports success instead of closing the
    // file twice.
    std::FILE* file = std::exchange(file_, nullptr);
    return file == nullptr || std::fclose(file) == 0;
}

void VPDFDocument::Discard()
{
    // Finished, the surface writes nothing more and takes nothing more: a
    // later call raises cairo's error.
    if (surface_)
        cairo_surface_finish(surface_.get());
    CloseFile();
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
    finished_ = true;
}

void VPDFDocument::SetMetadata(int key, const std::wstring& text)
{
    // Keys outside 0 to 6 would not be valid cairo metadata values.
    if (key < Title || key > ModificationDate)
        return;
    cairo_pdf_surface_set_metadata(surface_.get(), static_cast<cairo_pdf_metadata_t>(key),
                                   WStringToUtf8(text).c_str());
}

void VPDFDocument::AddPage(cairo_surface_t* page)
{
    if (page == nullptr)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // The page is painted at the origin over the whole page; ShowPage then ends it and checks for
    // errors.
    cairo_set_source_surface(context_.get(), page, 0, 0);
    cairo_paint(context_.get());
    ShowPage();
}

void VPDFDocument::Finish()
{
    if (finished_)
        return;
    // Finishing writes the rest of the PDF, including its trailer, through WriteToFile.
    cairo_surface_finish(surface_.get());
    cairo_status_t status = cairo_surface_status(surface_.get());
    // What the stream kept in its buffer reaches the disk only here.
    if (!CloseFile() && status == CAIRO_STATUS_SUCCESS)
        status = CAIRO_STATUS_WRITE_ERROR;
    // The temporary file is removed before throwing, so no partial file is left.
    if (status != CAIRO_STATUS_SUCCESS) {
        Discard();
        ThrowCairoError(status, __FILE__, __LINE__);
    }
    std::error_code error;
    // Only a complete, closed file is renamed over the target.
    std::filesystem::rename(temporary_, fileName_, error);
    if (error) {
        Discard();
        ThrowCairoError(CAIRO_STATUS_WRITE_ERROR, __FILE__, __LINE__);
    }
    // Marks the document done, so the destructor and later calls of Finish leave the renamed file
    // alone.
    finished_ = true;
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
    // left_ and top_ are already 0 from their initialisers when the body runs.
    const cairo_rectangle_t extents{left_, top_, width_, height_};
    surface_.reset(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
    context_ = PreparedContext(surface_.get());
}
