#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "grlib/activeobject.h"
#include "grlib/cairoptr.h"
#include "grlib/drawingdevice.h"
#include "grlib/layer.h"
#include "grlib/rgbimage.h"

class VDataProvider;

// A page of fixed pixel size made of named layers of elements, painted in
// layer order onto any cairo context: the screen, PNG, SVG and PDF files,
// streams and RGB images. Derived drawings (the kilometre sheets, the
// parameter drawing, the report chart) build their layers, areas, axes,
// providers and elements in their constructors and re-place the areas in
// Layout. A drawing and everything in it is used by one thread at a time.
class VDrawing {
public:
    // Output types of SaveAs.
    enum SaveType : int { SaveTypeSVG = 1, SaveTypePDF = 2, SaveTypePNG = 3 };

    VDrawing();
    virtual ~VDrawing();
    VDrawing(const VDrawing&) = delete;
    VDrawing& operator=(const VDrawing&) = delete;

    // Every visible layer in order; an element that leaves the context in
    // error ends the paint with a runtime error.
    virtual void Paint(cairo_t* context);
    // Single-page files, renamed into place once written whole; a file that
    // cannot be written raises the runtime error with cairo's status text
    // and leaves a file saved earlier under the name as it was. SVG and PNG
    // take the size rounded to whole units (halves away from zero), PDF
    // takes it unrounded, in points.
    virtual void SaveSVG(const std::string& fileName);
    virtual void SavePNG(const std::string& fileName);
    virtual void SavePDF(const std::string& fileName);

    virtual void SetName(const std::wstring& name) { name_ = name; }
    virtual std::wstring GetName() const { return name_; }
    // Copies the argument's three values into the drawing's own device.
    virtual void SetDevice(std::shared_ptr<VDrawingDevice> device);
    // Both resolutions from dots per inch.
    virtual void SetResolution(double dpiX, double dpiY);
    virtual void Layout() {}
    // The page in memory: the stored size rounded as for PNG, antialiasing
    // off. Clears the needs-repaint flag when it succeeds.
    virtual VRGBImage RenderImage();
    // The same page as RenderImage paints, left as the image surface, so that
    // one painting can serve a file, a turned file and the image; clears the
    // needs-repaint flag as RenderImage does.
    VCairoSurfacePtr RenderSurface();
    // The same painting into an image surface the drawing keeps (SavePNG
    // paints into it too) and paints over again on the next call, cleared first exactly as a fresh surface
    // starts: a page-sized surface made anew for every page costs more in
    // allocation and first-touch faults than its painting. The surface is
    // valid until the next call, a change of size or the drawing's end.
    cairo_surface_t* RenderReusedSurface();
    // From now on this drawing keeps its reused surface in the other's place:
    // drawings of one size painted one after the other (the sheets of one
    // kilometre) need one page raster between them, not one each. The
    // surface is then valid until the next call on any of them.
    void ShareReusedSurface(const VDrawing& other);
    virtual void AutoScale() {}
    // Types 1 SVG, 2 PDF, 3 PNG; any other type writes nothing.
    virtual void SaveAs(const std::string& fileName, int type);
    virtual void SaveAllPages(const std::string& fileName, int type) {}
    // PNG and SVG into a byte stream; a stream that fails raises cairo's
    // write error.
    virtual void WritePNG(std::ostream& stream);
    virtual void WriteSVG(std::ostream& stream);
    virtual uint64_t GetPageCount() const { return 1; }
    virtual double GetPageLength() const { return 0.0; }
    virtual void SetPage(uint64_t page) {}
    // Stores the size and lays the areas out again.
    virtual void SetSize(double width, double height);
    virtual double GetWidth() const { return width_; }
    virtual double GetHeight() const { return height_; }
    virtual bool IsModified() const { return false; }
    virtual void UpdateTracking() {}
    // After every handler of the same kind.
    virtual void AddEventHandler(uint32_t kind, std::shared_ptr<VEventHandler> handler);
    // The handlers of the event's kind in registration order, until the
    // event says stop; the answer is the needs-repaint flag, which only a
    // successful RenderImage clears.
    virtual bool ProcessEvent(VDrawingEvent& event);
    virtual void SaveData() {}
    virtual double GetPosition() const { return 0.0; }
    virtual double GetMinPosition() const { return 0.0; }
    virtual double GetMaxPosition() const { return 0.0; }
    virtual void SetPosition(double x) {}
    virtual size_t GetTrackedCount() const { return tracked_.size(); }
    // Past the end: std::out_of_range.
    virtual std::shared_ptr<VDataProvider> GetTracked(size_t index) const { return tracked_.at(index); }
    virtual size_t GetAuxCount() const { return aux_.size(); }
    virtual std::shared_ptr<VDataProvider> GetAux(size_t index) const { return aux_.at(index); }

    // A new layer, active, visible and empty, at the end; nothing when one
    // of that name (case-sensitive) is there.
    void AddLayer(const std::wstring& name);
    // The first layer of that name; "Слой не найден" when there is none.
    std::shared_ptr<VLayer> FindLayer(const std::wstring& name) const;
    size_t GetLayerCount() const { return layers_.size(); }
    const std::shared_ptr<VDrawingDevice>& GetDevice() const { return device_; }
    bool NeedsRepaint() const { return needsRepaint_; }

protected:
    std::wstring name_;
    // Of the image surfaces PNG output and image renders make.
    cairo_format_t imageFormat_ = CAIRO_FORMAT_RGB24;
    std::shared_ptr<VDrawingDevice> device_;
    double width_ = 0;
    double height_ = 0;
    bool needsRepaint_ = true;
    std::vector<std::shared_ptr<VLayer>> layers_;
    // The kept surface of RenderReusedSurface and SavePNG, all zero as a
    // fresh one, of the page's present size.
    cairo_surface_t* ClearedReusedSurface();
    std::shared_ptr<VCairoSurfacePtr> reusedRaster_ = std::make_shared<VCairoSurfacePtr>();
    std::multimap<uint32_t, std::shared_ptr<VEventHandler>> handlers_;
    std::vector<std::shared_ptr<VDataProvider>> alwaysTracked_;
    std::vector<std::shared_ptr<VDataProvider>> tracked_;
    std::vector<std::shared_ptr<VDataProvider>> aux_;
};
