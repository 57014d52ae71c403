/*
 * Builds the drawing of measured parameters from a graph description: it lays the areas out
 * between the page margins, finds the x range, splits that range into pages and moves every axes
 * together, saves edited data and the database transaction, and writes the drawing as one wide SVG
 * or a paged PDF. The x range comes from the track info, optionally narrowed to a section, or from
 * the first and last absolute coordinates of the data sets, widened by kRangeMargin at each end.
 * The page length is the x span of the first axes' area, so page count, SetPage and the PDF loop
 * depend on the axes being sized by Layout first. Writes change layer visibility, size and origin,
 * and scoped objects put these back when the write ends, including when it throws. An open
 * transaction is committed by SaveData and again on destruction.
 */
#include "grlib/parameterdrawing.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "grlib/cairocontext.h"
#include "grlib/cairoptr.h"

namespace {

// Subtracted from the lower end and added to the upper end of the range in both of its modes.
constexpr double kRangeMargin = 100.0;  // metres before and after the track

// Hides a layer for the time of a write and puts its visibility back.
class HiddenLayer {
public:
    // The visibility is read before the layer is hidden, so the destructor restores what was
    // there; as a local in the save methods it also restores it when the write throws.
    HiddenLayer(const VDrawing& drawing, const wchar_t* name) : layer_(drawing.FindLayer(name)), visible_(layer_->IsVisible())
    {
        layer_->SetVisible(false);
    }
    ~HiddenLayer() { layer_->SetVisible(visible_); }
    // Not copyable, so the layer's visibility is put back exactly once.
    HiddenLayer(const HiddenLayer&) = delete;
    HiddenLayer& operator=(const HiddenLayer&) = delete;

private:
    std::shared_ptr<VLayer> layer_;
    bool visible_;
};

// Checks each parameter code from 0 below kAllParameterCodes and stops at the first changed one.
bool HasChanges(const VDataSet& dataSet)
{
    for (int32_t code = 0; code < kAllParameterCodes; ++code) {
        if (dataSet.IsChanged(code)) {
            return true;
        }
    }
    return false;
}

// cairo keeps the first error on the context or surface, so one check after Paint catches a
// failure anywhere in the painting; the context is checked before the surface.
void ThrowIfDrawingFailed(cairo_t* context, cairo_surface_t* surface)
{
    if (const cairo_status_t status = cairo_status(context); status != CAIRO_STATUS_SUCCESS) {
        ThrowCairoError(status, __FILE__, __LINE__);
    }
    if (const cairo_status_t status = cairo_surface_status(surface); status != CAIRO_STATUS_SUCCESS) {
        ThrowCairoError(status, __FILE__, __LINE__);
    }
}

}  // namespace

// The transaction starts without a handle; a handle of 0 means none is open, as the destructor,
// IsModified and SaveData check. The page number stays 0 until SetPage stores a 1-based number.
VParameterDrawing::VParameterDrawing()
    : pageNumber(std::make_shared<uint64_t>(0)), transaction(std::make_shared<VIBTransaction>())
{
}

// The exception is caught and logged because one escaping a destructor would end the program.
VParameterDrawing::~VParameterDrawing()
{
    if (database && transaction && transaction->GetHandle() != 0) {
        try {
            database->CommitTransaction(*transaction);
        } catch (const std::exception& e) {
            VLog::Instance().Write(VLogRecord(std::string("Parameter drawing: commit failed: ") + e.what(), VLOG_ERROR));
        } catch (...) {
            VLog::Instance().Write(VLogRecord(std::string("Parameter drawing: commit failed"), VLOG_ERROR));
        }
    }
}

// The path is kept even when reading fails.
bool VParameterDrawing::Load(const std::wstring& path, std::wstring* error)
{
    filePath_ = path;
    return ReadGraphDescription(description_, path, error);
}

std::wstring VParameterDrawing::GetGroup() const
{
    return description_.group.empty() ? std::wstring(kOtherGraphsGroup) : description_.group;
}

void VParameterDrawing::Layout()
{
    // The description's margins are divided by 10 before they reach the sizers and the device,
    // e.g. a leftMargin of 150 gives 15.
    const double left = description_.leftMargin / 10;
    const double top = description_.topMargin / 10;
    const double right = description_.rightMargin / 10;
    const double bottom = description_.bottomMargin / 10;
    // Sizers are applied before the header and footer are placed.
    for (const VAreaSizer& sizer : sizers) {
        sizer.Apply(top, left, bottom, right, GetWidth(), GetHeight(), *device_);
    }
    const double leftPx = device_->ToPixelsX(left);
    const double rightPx = device_->ToPixelsX(right);
    if (headerArea) {
        headerArea->SetPosition(leftPx, 0);
        // The header spans the width between the side margins, with the top margin as its height;
        // e.g. width 1000 px with margins 50 px and 30 px gives 920 px.
        headerArea->SetSize(GetWidth() - leftPx - rightPx, device_->ToPixelsY(top));
    }
    if (footerArea) {
        const double bottomPx = device_->ToPixelsY(bottom);
        footerArea->SetPosition(leftPx, GetHeight() - bottomPx);
        footerArea->SetSize(GetWidth() - leftPx - rightPx, bottomPx);
    }
}

void VParameterDrawing::AutoScale()
{
    for (const auto& a : axes) {
        // Axes without a y range keep their current scale.
        if (a->HasRangeY()) {
            a->FitScaleYToRange();
        }
    }
}

void VParameterDrawing::SaveAs(const std::string& fileName, int type)
{
    HiddenLayer dynamic(*this, L"Dynamic");
    VDrawing::SaveAs(fileName, type);
}

void VParameterDrawing::SaveAllPages(const std::string& fileName, int type)
{
    HiddenLayer dynamic(*this, L"Dynamic");
    if (type == SaveTypeSVG) {
        SaveWholeSVG(fileName);
    } else if (type == SaveTypePDF) {
        SaveMultiPagePDF(fileName);
    }
}

uint64_t VParameterDrawing::GetPageCount() const
{
    const double length = GetPageLength();
    // E.g. a range from 900 to 2100 with a page length of 500 gives ceil(2.4) = 3 pages.
    const double pages = std::ceil((GetMaxPosition() - GetMinPosition()) / length);
    // No axes or an area without width gives no page length: one page then,
    // so that paging through the drawing ends.
    if (!(length > 0) || !std::isfinite(pages) || pages < 1) {
        return 1;
    }
    return static_cast<uint64_t>(pages);
}

double VParameterDrawing::GetPageLength() const
{
    if (axes.empty()) {
        return 0.0;
    }
    const VAxes& first = *axes.front();
    // Measured on the first axes only: the x value at the right edge of its area minus the value
    // at its left edge.
    return first.XToValue(first.GetArea()->GetWidth()) - first.XToValue(0);
}

void VParameterDrawing::SetPage(uint64_t page)
{
    // Pages count from 0, while the stored page number counts from 1; e.g. min 900, length 500,
    // page 2 moves to 1900. SetPosition ignores a start beyond the maximum, so the origin then
    // stays where it was.
    SetPosition(GetMinPosition() + GetPageLength() * static_cast<double>(page));
    *pageNumber = page + 1;
}

bool VParameterDrawing::IsModified() const
{
    for (const auto& dataSet : dataSets) {
        if (HasChanges(*dataSet)) {
            return true;
        }
    }
    // An open transaction counts as a modification even when no data set has changed.
    return transaction && transaction->GetHandle() != 0;
}

void VParameterDrawing::UpdateTracking()
{
    // Rebuilt from scratch: the always-tracked providers, then those of each active axes in axes
    // order; axes missing from the map add nothing.
    tracked_ = alwaysTracked_;
    for (const auto& a : axes) {
        if (!a->IsActive()) {
            continue;
        }
        if (auto found = trackedByAxes.find(a); found != trackedByAxes.end()) {
            tracked_.insert(tracked_.end(), found->second.begin(), found->second.end());
        }
    }
}

void VParameterDrawing::SaveData()
{
    for (const auto& dataSet : dataSets) {
        if (HasChanges(*dataSet)) {
            const std::wstring path = dataSet->GetFileName().GetPath();
            // The loop stops at the first failed save; data sets saved before it stay saved.
            if (!dataSet->Save(path)) {
                V_THROW_RUNTIME(WStringToUtf8(path));
            }
        }
    }
    if (database && transaction && transaction->GetHandle() != 0) {
        database->CommitTransaction(*transaction);
        // A new transaction is started right after the commit, so later edits again have one open.
        database->StartTransaction(*transaction);
    }
}

double VParameterDrawing::GetPosition() const
{
    // The first axes' origin; 0 when there are no axes.
    return axes.empty() ? 0.0 : axes.front()->GetOriginX();
}

double VParameterDrawing::GetMinPosition() const
{
    // Descriptions with abscoordMargins 1, or drawings without data, take the range from the track
    // info, narrowed to the section when a section text is set.
    if (description_.abscoordMargins == 1 || dataSets.empty()) {
        if (!aprinfo) {
            return 0.0;
        }
        if (sectionText.empty()) {
            return aprinfo->absCoordBase - kRangeMargin;
        }
        return aprinfo->GetAbsCoord(sectionBegin, true) - kRangeMargin;
    }
    double lowest = INFINITY;
    for (const auto& dataSet : dataSets) {
        const VAbsCoordData& abs = dataSet->GetAbsCoord();
        if (abs.GetCount() > 0) {
            // Each set's first item is taken as its lowest coordinate; empty sets are skipped, and
            // with all sets empty the result is 0.
            lowest = std::min(lowest, abs.GetItem(0));
        }
    }
    return std::isfinite(lowest) ? lowest - kRangeMargin : 0.0;
}

double VParameterDrawing::GetMaxPosition() const
{
    if (description_.abscoordMargins == 1 || dataSets.empty()) {
        if (!aprinfo) {
            return 0.0;
        }
        if (sectionText.empty()) {
            return aprinfo->absCoordEnd + kRangeMargin;
        }
        return aprinfo->GetAbsCoord(sectionEnd, true) + kRangeMargin;
    }
    double highest = -INFINITY;
    for (const auto& dataSet : dataSets) {
        const VAbsCoordData& abs = dataSet->GetAbsCoord();
        if (abs.GetCount() > 0) {
            // Each set's last item is taken as its highest coordinate.
            highest = std::max(highest, abs.GetItem(abs.GetCount() - 1));
        }
    }
    return std::isfinite(highest) ? highest + kRangeMargin : 0.0;
}

void VParameterDrawing::SetOriginX(double x)
{
    // Moves every axes with no range check and no repaint request; the save methods use this to
    // step outside SetPosition's rules.
    for (const auto& a : axes) {
        a->SetOriginX(x);
    }
}

void VParameterDrawing::SetPosition(double x)
{
    // Both ends of the range are accepted.
    if (GetMinPosition() <= x && x <= GetMaxPosition()) {
        SetOriginX(x);
        needsRepaint_ = true;
    } else {
        needsRepaint_ = false;
    }
}

void VParameterDrawing::SaveWholeSVG(const std::string& fileName)
{
    const double width = GetWidth();
    const double height = GetHeight();
    const double origin = GetPosition();
    const double length = GetPageLength();
    const double pages = (GetMaxPosition() - GetMinPosition()) / length;
    // The surface is widened to hold the whole range; e.g. width 1000, range 1200 and page length
    // 500 give 2.4 pages, so 2400.
    const double wide = length > 0 && std::isfinite(pages) && pages > 0 ? width * pages : width;
    SetSize(wide, height);
    SetOriginX(GetMinPosition());
    struct Restore {
        VParameterDrawing& drawing;
        double width, height, origin;
        ~Restore()
        {
            drawing.SetSize(width, height);
            drawing.SetOriginX(origin);
            drawing.Layout();
        }
    } restore{*this, width, height, origin};
    VCairoSurfacePtr surface(cairo_svg_surface_create(fileName.c_str(), wide, height));
    VCairoContextPtr context(cairo_create(surface.get()));
    // Laid out again because the size has just changed.
    Layout();
    Paint(context.get());
    ThrowIfDrawingFailed(context.get(), surface.get());
    // The context is released and the surface finished before the last check, so errors from
    // flushing to the file are caught too.
    context.reset();
    cairo_surface_finish(surface.get());
    if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
        ThrowCairoError(status, __FILE__, __LINE__);
    }
}

void VParameterDrawing::SaveMultiPagePDF(const std::string& fileName)
{
    const std::shared_ptr<VLayer> numbers = FindLayer(L"PageNumbers");
    const double origin = GetPosition();
    struct Restore {
        VParameterDrawing& drawing;
        VLayer& numbers;
        double origin;
        ~Restore()
        {
            numbers.SetVisible(false);
            drawing.SetOriginX(origin);
        }
    } restore{*this, *numbers, origin};
    // Each PDF page has the drawing's current size.
    VCairoSurfacePtr surface(cairo_pdf_surface_create(fileName.c_str(), GetWidth(), GetHeight()));
    VCairoContextPtr context(cairo_create(surface.get()));
    SetOriginX(GetMinPosition());
    numbers->SetVisible(true);
    // The page count is computed again on each pass, and each page is painted, emitted and checked
    // in turn.
    for (uint64_t i = 0; i < GetPageCount(); ++i) {
        SetPage(i);
        Paint(context.get());
        cairo_show_page(context.get());
        ThrowIfDrawingFailed(context.get(), surface.get());
    }
    context.reset();
    cairo_surface_finish(surface.get());
    if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
        ThrowCairoError(status, __FILE__, __LINE__);
    }
}
