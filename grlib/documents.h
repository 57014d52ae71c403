#pragma once

#include <cstdio>
#include <string>

#include <cairo.h>

#include "grlib/cairoptr.h"

// Documents of many pages that the kilometre sheets write: a PDF file of
// recorded pages, a PNG file per sheet and the recorded page itself. Their
// contexts are prepared (antialiasing off); a context or surface that fails
// raises the runtime error with cairo's status text.

class VPDFDocument {
public:
    // Metadata keys, cairo's.
    enum Metadata : int {
        Title = 0, Author = 1, Subject = 2, Keywords = 3, Creator = 4, CreationDate = 5, ModificationDate = 6
    };

    // A page size in points. The file keeps to PDF 1.4: one plain page tree
    // and a plain cross-reference table, which the sheets' single PDF
    // reorders in place.
    VPDFDocument(const std::wstring& fileName, double width, double height);
    ~VPDFDocument();
    VPDFDocument(const VPDFDocument&) = delete;
    VPDFDocument& operator=(const VPDFDocument&) = delete;

    // One entry, keys 0 to 6; other keys are ignored. Dates in the form
    // "YYYY-MM-DDThh:mm:ss".
    void SetMetadata(int key, const std::wstring& text);
    // The kilometre sheets may turn it before adding pages.
    cairo_t* GetContext() const { return context_.get(); }
    // The surface painted over the whole page at (0, 0), then the page ends.
    void AddPage(cairo_surface_t* page);
    void ShowPage();
    // Completes the file and puts it in place of one of its name; a file
    // that cannot be written whole raises cairo's status text. Until then
    // the pages go to a temporary file beside it: a document that fails, or
    // is released without Finish, removes it and leaves a file of the name
    // as it was. Once: later calls do nothing.
    void Finish();

private:
    // False when the file's last bytes could not be written.
    bool CloseFile();
    // The temporary file closed and removed; the document takes nothing more.
    void Discard();

    std::string fileName_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool finished_ = false;
    VCairoSurfacePtr surface_;
    VCairoContextPtr context_;
};

// A sheet as a PNG file: painted through the context, then saved.
class VPNGDocument {
public:
    // The size rounded to whole pixels, halves away from zero.
    VPNGDocument(const std::wstring& fileName, double width, double height);
    cairo_t* GetContext() const { return context_.get(); }
    // A file that cannot be written raises cairo's status text; a file saved
    // earlier under the name is then left as it was.
    void Save();

private:
    std::wstring fileName_;
    VCairoSurfacePtr surface_;
    VCairoContextPtr context_;
};

// A page painted once and added to a PDF document later.
class VPageRecording {
public:
    VPageRecording(double width, double height);
    cairo_t* GetContext() const { return context_.get(); }
    cairo_surface_t* GetSurface() const { return surface_.get(); }
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }

private:
    double left_ = 0;
    double top_ = 0;
    double width_;
    double height_;
    VCairoSurfacePtr surface_;
    VCairoContextPtr context_;
};
