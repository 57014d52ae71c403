/*
 * Draws the event column of the kilometre sheets and the labels in the margin to the right of an
 * area. PlaceEventColumns spreads the events' pixel x apart so their upward texts do not overlap.
 * VKVLPEventElement::Paint uses that result to draw each placed event's frame, arrow and up to
 * seven texts, at the heights of the headings VKVLPEventAreaName writes beside the area. The area
 * name, the stretch text and the summary each add single texts. Each constructor throws on a null
 * pointer, and each Paint that draws restores the cairo state on its way out.
 */
#include "grlib/stripevents.h"

#include <algorithm>
#include <cmath>

#include "baselib/exception.h"
#include "grlib/cairocontext.h"
#include "grlib/colour.h"
#include "grlib/elementfonts.h"
#include "grlib/fontface.h"

namespace {

constexpr uint32_t kEventBlack = 0x000000FF;
constexpr uint32_t kFaded = 0x00000050;
// The name's column: from 7 mm to the degree's heading at 15 mm, less a gap.
constexpr double kNameColumn = 7.5;

// Restores the drawing state saved before it when the scope ends, on every
// path out of a painting.
class RestoreAtEnd {
public:
    explicit RestoreAtEnd(cairo_t* context) : context_(context) {}
    ~RestoreAtEnd() { cairo_restore(context_); }
    // Not copyable, so one scope issues exactly one cairo_restore.
    RestoreAtEnd(const RestoreAtEnd&) = delete;
    RestoreAtEnd& operator=(const RestoreAtEnd&) = delete;

private:
    cairo_t* context_;
};

// Throws the null-pointer error if any argument tests false; all are checked together, so the
// error does not say which one.
template <class... T>
void Require(const T&... pointers)
{
    if ((!pointers || ...))
        throw MakeNullPointerError(__FILE__, __LINE__);
}

// The thin frame 8 mm right of the area, 4 mm wide, 0.5 mm inside its top
// and bottom.
void MarginFrame(cairo_t* context, const VArea& area, const VDrawingDevice& device)
{
    // ToPixels takes centimetres (the header's Dx divides mm by 10), so 0.05 is 0.5 mm and the
    // frame is 1 mm shorter than the area.
    const double dy = device.ToPixelsY(0.05);
    cairo_rectangle(context, area.GetLeft() + area.GetWidth() + device.ToPixelsX(0.8), area.GetTop() + dy,
                    device.ToPixelsX(0.4), area.GetHeight() - 2 * dy);
    cairo_stroke(context);
}

}  // namespace

// Places greedily from the left, or from the right when reversed: each x moves to at least the
// next free pixel, which then moves one step on. An x whose place falls outside 0..width gets an
// empty entry and leaves the free pixel where it was. Example: width 100, step 5, xs 10, 12, 40
// give 10, 15, 40; reversed, xs 90, 88 give 90, 85. There is one entry per x, in the same order.
std::vector<std::optional<double>> PlaceEventColumns(const std::vector<double>& xs, double width, double step,
                                                     bool reversed)
{
    std::vector<std::optional<double>> columns;
    columns.reserve(xs.size());
    double free = reversed ? width : 0;
    for (const double x : xs) {
        const double e = reversed ? std::min(free, x) : std::max(free, x);
        if (e < 0 || e > width) {
            columns.emplace_back();
            continue;
        }
        columns.emplace_back(e);
        free = reversed ? e - step : e + step;
    }
    return columns;
}

VKVLPEventElement::VKVLPEventElement(std::shared_ptr<VMVEventInfoData> events, std::shared_ptr<VAxes> axes)
    : axes_(std::move(axes)), events_(std::move(events))
{
    Require(axes_, events_);
}

void VKVLPEventElement::Paint(cairo_t* context)
{
    const VAxes& ax = *axes_;
    VMVEventInfoData& events = *events_;
    events.GetVisibleRange(range_, ax.GetMinX(), ax.GetMaxY(), ax.GetMaxX(), ax.GetMinY());
    // Fewer than two entries, or a first index after the last, means no visible event; the area is
    // then not entered.
    if (range_.size() < 2 || range_.front() > range_.back())
        return;
    const VArea& area = *ax.GetArea();
    area.Clip(context, 0);
    // Created right after entering the area, so its cairo_restore runs on every exit, also when a
    // provider call throws.
    const RestoreAtEnd restore(context);
    const double fs = ax.GetBaseFontSize(), wa = area.GetWidth(), ha = area.GetHeight();
    const bool reversed = ax.IsReversedX();
    xs_.clear();
    for (uint64_t i = range_.front(); i <= range_.back(); ++i)
        xs_.push_back(ax.ValueToX(events.GetX(i)));
    // The step is one font size plus 1 mm, the width of an event's frame, so neighbouring frames
    // touch but do not overlap.
    const auto columns = PlaceEventColumns(xs_, wa, fs + ax.ToPixelsX(0.1), reversed);
    const auto dy = [&](double mm) { return ax.ToPixelsY(mm / 10); };
    for (uint64_t n = 0; n < columns.size(); ++n) {
        if (!columns[n])
            continue;
        const uint64_t i = range_.front() + n;
        const double e = *columns[n];
        // Only events that got a column are marked drawn; skipped ones stay unmarked.
        events.MarkDrawn(i);
        SetSourceColour(context, events.IsFaded(i) ? kFaded : kEventBlack);
        // f is the baseline 1 mm above the area's bottom, from which all text heights below are
        // measured.
        const double f = ha - dy(1);
        if (events.HasFrame(i)) {
            const double b = ax.ToPixelsX(0.1) + fs;
            cairo_rectangle(context, e - b / 2, 0, b, ha);
            cairo_stroke(context);
            const uint64_t kind = events.GetFlags(i);
            const double u = fs / 2, v = dy(7);
            // Kind 2 points toward the growing coordinate, kind 0 against it.
            double side = 0;
            if ((reversed && kind == 0) || (!reversed && kind == 2))
                side = 1;
            else if ((reversed && kind == 2) || (!reversed && kind == 0))
                side = -1;
            // The arrow sits 7 mm up: a filled triangle u wide with its point toward side, and a
            // tail of length u back from its middle. Kind 2 on an unreversed axis points right.
            if (side != 0) {
                cairo_move_to(context, e, f - v);
                cairo_line_to(context, e + side * u, f - v + u / 2);
                cairo_line_to(context, e, f - v + u);
                cairo_close_path(context);
                cairo_fill(context);
                cairo_move_to(context, e, f - v + u / 2);
                cairo_line_to(context, e - side * u, f - v + u / 2);
                cairo_stroke(context);
            }
        }
        SetFont(context, events.IsBold(i) ? GetFontArialNarrowBold() : GetFontArialNarrow(), fs);
        const uint64_t kind = events.GetFlags(i);
        // A deviation's name ends where its degree's column begins.
        bool columnsAfterName = false;
        // Any text in columns 3 to 7 limits the name to 7.5 mm; without them the name may run on.
        for (int k = 3; k <= 7; ++k)
            columnsAfterName = columnsAfterName || !events.GetText(i, k).empty();
        for (int k = 1; k <= 7; ++k) {
            // Column 1 is left out for kinds above 2.
            if (k == 1 && kind > 2)
                continue;
            const std::wstring& full = events.GetText(i, k);
            const std::wstring text = k == 2 && columnsAfterName ? FitTextWidth(context, full, dy(kNameColumn)) : full;
            const cairo_text_extents_t m = MeasureText(context, text);
            double y = f;
            switch (k) {
            case 2: y = f - dy(7); break;
            // Text runs upward from y, so columns 3 to 6 end 1 mm below the next heading. Example:
            // a 3 mm text in column 3 gets y = f - 15 mm and spans 15 to 18 mm above f.
            case 3: y = f - dy(19) + m.width + dy(1); break;
            case 4: y = f - dy(26) + m.width + dy(1); break;
            case 5: y = f - dy(31) + m.width + dy(1); break;
            case 6: y = f - dy(38) + m.width + dy(1); break;
            case 7: y = f - dy(38); break;
            default: break;
            }
            // x is moved by half the text height so the upward line lies across the column's x.
            ShowTextUpward(context, e + m.height / 2, y, text);
        }
    }
}

VKVLPEventAreaName::VKVLPEventAreaName(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                       double width, bool instructionCP617)
    : area_(std::move(area)), device_(std::move(device)), width_(width), cp617_(instructionCP617)
{
    Require(area_, device_);
}

void VKVLPEventAreaName::Paint(cairo_t* context)
{
    const VArea& a = *area_;
    const VDrawingDevice& d = *device_;
    cairo_save(context);
    SetFont(context, GetFontArialNarrow(), d.GetBaseFontSize());
    // width_ is in mm and sets the frame's line width.
    SetLineWidth(context, d.ToPixelsX(width_ / 10));
    MarginFrame(context, a, d);
    // Headings start 11 mm right of the area, inside the margin frame that spans 8 to 12 mm, each
    // at its mm above a baseline 1 mm over the area's bottom.
    const double o = a.GetLeft() + a.GetWidth() + d.ToPixelsX(1.1);
    const double u = a.GetTop() + a.GetHeight() - d.ToPixelsY(0.1);
    // The heading at 31 mm depends on the instruction flag.
    const std::pair<double, const wchar_t*> headings[] = {
        {0, L"м"},   {7, L"Отст"}, {15, L"Ст"}, {19, L"Откл"}, {26, L"Дл."}, {31, cp617_ ? L"Кол" : L"Балл"},
        {38, L"Огр.ск."}};
    for (const auto& [mm, text] : headings)
        ShowTextUpward(context, o, u - d.ToPixelsY(mm / 10), text);
    cairo_restore(context);
}

VKVLPAreaNameElement::VKVLPAreaNameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                           const std::wstring& name, double width)
    : area_(std::move(area)), name_(name), device_(std::move(device)), width_(width)
{
    Require(area_, device_);
}

void VKVLPAreaNameElement::Paint(cairo_t* context)
{
    const VArea& a = *area_;
    const VDrawingDevice& d = *device_;
    cairo_save(context);
    SetFont(context, GetFontArial(), d.GetBaseFontSize());
    const double w = MeasureText(context, name_).width;
    SetLineWidth(context, d.ToPixelsX(width_ / 10));
    MarginFrame(context, a, d);
    // The text starts half its width below the middle, so it is centred on the area's height.
    ShowTextUpward(context, a.GetLeft() + a.GetWidth() + d.ToPixelsX(1.1), a.GetTop() + a.GetHeight() / 2 + w / 2, name_);
    cairo_restore(context);
}

VKVLPPeregonElement::VKVLPPeregonElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                         std::shared_ptr<VTextProvider> texts)
    : area_(std::move(area)), device_(std::move(device)), texts_(std::move(texts))
{
    Require(area_, device_, texts_);
}

void VKVLPPeregonElement::Paint(cairo_t* context)
{
    if (texts_->GetCount() == 0)
        return;
    const VArea& a = *area_;
    const VDrawingDevice& d = *device_;
    cairo_save(context);
    SetFont(context, GetFontArial(), d.GetBaseFontSize());
    const std::wstring text = texts_->GetText(0);
    const double w = MeasureText(context, text).width;
    // The first text starts 1 mm plus its width below the top, so its end sits 1 mm under the top.
    // A text longer than the area starts 1 mm above the bottom instead. Example: in a 50 mm area a
    // 20 mm text starts 21 mm down, a 60 mm text 49 mm down.
    ShowTextUpward(context, a.GetLeft() + a.GetWidth() + d.ToPixelsX(0.7),
               a.GetTop() + std::min(d.ToPixelsY(0.1) + w, a.GetHeight() - d.ToPixelsY(0.1)), text);
    cairo_restore(context);
}

VKVLPSummaryElement::VKVLPSummaryElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                         std::shared_ptr<VTextProvider> texts)
    : area_(std::move(area)), device_(std::move(device)), texts_(std::move(texts))
{
    Require(area_, device_, texts_);
}

void VKVLPSummaryElement::Paint(cairo_t* context)
{
    // Needs two texts; with fewer nothing is drawn and the area is not entered.
    if (texts_->GetCount() < 2)
        return;
    const VArea& a = *area_;
    const VDrawingDevice& d = *device_;
    a.Clip(context, VArea::ClipAll);
    const RestoreAtEnd restore(context);
    SetSourceColour(context, kEventBlack);
    SetFont(context, GetFontArial(), d.GetBaseFontSize());
    const std::wstring first = texts_->GetText(0), second = texts_->GetText(1);
    const cairo_text_extents_t m0 = MeasureText(context, first), m1 = MeasureText(context, second);
    const double dx = d.ToPixelsX(0.1), dy = d.ToPixelsY(0.1);
    // The second text lies 1 mm inside the right edge, the first its own height and another 1 mm
    // further left; both end 2 mm below the top.
    ShowTextUpward(context, a.GetWidth() - 2 * dx - m0.height, 2 * dy + m0.width, first);
    ShowTextUpward(context, a.GetWidth() - dx, 2 * dy + m1.width, second);
}
