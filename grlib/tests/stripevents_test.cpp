#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grlib/cairocontext.h"
#include "grlib/colour.h"
#include "grlib/elementfonts.h"
#include "grlib/fontface.h"
#include "grlib/stripevents.h"
#include "grlib/testing/inkbox.h"
#include "grlib/testing/pixelprobe.h"

namespace stripevents_test {

using testing_support::FindColour;
using testing_support::FindInk;
using testing_support::ImageCanvas;
using Columns = std::vector<std::optional<double>>;

TEST(EventColumns, PlacementTable)
{
    struct Case {
        std::vector<double> xs;
        bool reversed;
        Columns columns;
    };
    const std::optional<double> skip;
    // Width 100, step 10.
    const std::vector<Case> cases = {
        {{50, 50, 50}, false, {50, 60, 70}},
        {{50, 50, 50}, true, {50, 40, 30}},
        {{-5, 0}, false, {0, 10}},
        {{95, 95, 20}, false, {95, skip, skip}},
        {{95, 100, 120}, false, {95, skip, skip}},
        {{5, 5, 120}, true, {5, skip, skip}},
        {{100, 100}, false, {100, skip}},
        {{150, 90}, true, {100, 90}},
        {{30, 80}, false, {30, 80}},
    };
    for (size_t n = 0; n < cases.size(); ++n)
        EXPECT_EQ(PlaceEventColumns(cases[n].xs, 100, 10, cases[n].reversed), cases[n].columns) << n;
}

// An event strip 200 × 200 at (50, 50) on a 300 × 300 page, 50 px to the cm
// (1 mm = 5 px), x one unit a pixel.
struct Strip {
    explicit Strip(bool reversed = false) : canvas(300, 300)
    {
        auto area = std::make_shared<VArea>();
        area->SetPosition(50, 50);
        area->SetSize(200, 200);
        auto device = std::make_shared<VDrawingDevice>();
        device->xResolution = device->yResolution = 50;
        axes = std::make_shared<VAxes>(area, device);
        axes->SetScaleX(50);
        axes->SetReversedX(reversed);
        events = std::make_shared<VMVEventInfoData>(true);
        PrepareContext(canvas.context());
        SetSourceColour(canvas.context(), 0x000000FF);
    }
    void Paint()
    {
        VKVLPEventElement element(events, axes);
        element.BeginPaint(canvas.context());
        element.Paint(canvas.context());
        element.EndPaint(canvas.context());
    }
    ImageCanvas canvas;
    std::shared_ptr<VAxes> axes;
    std::shared_ptr<VMVEventInfoData> events;
};

TEST(EventElement, SkippedEventsStayUnmarked)
{
    Strip strip;
    const double fs = strip.axes->GetBaseFontSize();
    strip.events->AddEvent(-30, L"1", L"a", 1);
    strip.events->AddEvent(195, L"2", L"b", 1);
    strip.events->AddEvent(195, L"3", L"c", 1);  // pushed beyond the edge
    strip.Paint();
    ASSERT_GT(200 - 195, 0);
    ASSERT_GT(195 + fs + 5, 200);
    EXPECT_TRUE(strip.events->IsDrawn(0));
    EXPECT_TRUE(strip.events->IsDrawn(1));
    EXPECT_FALSE(strip.events->IsDrawn(2));
    strip.events->RemoveDrawn();
    ASSERT_EQ(strip.events->GetCount(), 1u);
    EXPECT_EQ(strip.events->GetText(0, 1), L"3");
    // The event left of the area stands at its left edge: a frame from x 50.
    const auto ink = FindInk(strip.canvas.surface(), 0, 0, 299, 299);
    EXPECT_LE(ink.left, 50);
    EXPECT_GE(ink.left, 50 - (fs + 5) / 2 - 2);
}

TEST(EventElement, FadedEventIsDrawnAtAlpha80)
{
    // ARGB page so the alpha shows.
    Strip strip;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 300);
    cairo_t* c = cairo_create(surface);
    PrepareContext(c);
    VEventInfo& e = strip.events->AddEvent(100, L"1", L"a", 2);
    e.faded = true;
    VKVLPEventElement element(strip.events, strip.axes);
    element.BeginPaint(c);
    element.Paint(c);
    element.EndPaint(c);
    // The frame's left line and the arrow's head are black at alpha 80.
    const auto faded = FindColour(surface, 0x00000050, 0, 0, 299, 299);
    EXPECT_TRUE(faded.found);
    EXPECT_FALSE(FindColour(surface, 0x000000FF, 0, 0, 299, 299).found);
    cairo_destroy(c);
    cairo_surface_destroy(surface);
}

// The ink of one event of the kind, with or without a frame, in the band of
// the arrow (7 mm above the bottom line, f = 245) and beside the texts.
struct Drawn {
    bool frame;
    bool arrowRight;
    bool arrowLeft;
    bool text1;
};

Drawn DrawEvent(uint64_t kind, bool frame, bool reversed = false)
{
    Strip strip(reversed);
    VEventInfo& e = strip.events->AddEvent(100, L"8", L"", kind);
    e.frame = frame;
    strip.Paint();
    cairo_surface_t* s = strip.canvas.surface();
    const double fs = strip.axes->GetBaseFontSize();
    const double x = 50 + strip.axes->ValueToX(100), f = 50 + 195, v = 35, u = fs / 2;
    const int top = static_cast<int>(f - v), bottom = static_cast<int>(f - v + u);
    Drawn d{};
    // Frame lines at x ± (fs + 5) / 2, at mid height.
    const int half = static_cast<int>((fs + 5) / 2);
    d.frame = FindInk(s, static_cast<int>(x) - half - 1, 120, static_cast<int>(x) - half + 1, 130).found;
    d.arrowRight = FindInk(s, static_cast<int>(x + u / 2), top, static_cast<int>(x + u), bottom).found;
    d.arrowLeft = FindInk(s, static_cast<int>(x - u), top, static_cast<int>(x - u / 2), bottom).found;
    // Text 1 stands over the bottom line, from 0 to 7 mm up.
    d.text1 = FindInk(s, static_cast<int>(x - fs), static_cast<int>(f - 30), static_cast<int>(x + fs),
                      static_cast<int>(f))
                  .found;
    return d;
}

TEST(EventElement, FrameArrowAndTextsByKind)
{
    const Drawn framedKind1 = DrawEvent(1, true);
    EXPECT_TRUE(framedKind1.frame);
    EXPECT_FALSE(framedKind1.arrowRight || framedKind1.arrowLeft);
    const Drawn unframedKind2 = DrawEvent(2, false);
    EXPECT_FALSE(unframedKind2.frame || unframedKind2.arrowRight || unframedKind2.arrowLeft);
    // Kind 2 points toward the growing coordinate, kind 0 against it.
    const Drawn kind2 = DrawEvent(2, true);
    EXPECT_TRUE(kind2.arrowRight);
    const Drawn kind0 = DrawEvent(0, true);
    EXPECT_TRUE(kind0.arrowLeft);
    const Drawn kind2Reversed = DrawEvent(2, true, true);
    EXPECT_TRUE(kind2Reversed.arrowLeft);
    EXPECT_TRUE(kind0.text1);
    EXPECT_FALSE(DrawEvent(3, false).text1);
}

// A deviation's long name ends where the degree's column begins (7.5 mm
// from its start at 7 mm, cut with "…"); the name of an event with nothing
// after it runs on.
TEST(EventElement, ALongDeviationNameIsCutToItsColumn)
{
    const std::wstring name = L"Отступление по ширине колеи на длине";
    for (const bool deviation : {true, false}) {
        SCOPED_TRACE(deviation);
        Strip strip;
        VEventInfo& event = strip.events->AddEvent(100, L"400", name, 1);
        event.frame = false;
        if (deviation)
            event.text[6] = L"40";
        strip.Paint();
        // 1 mm = 5 px; the texts' column at x 150 of the page, the first
        // line 1 mm above the area's bottom (page row 245): the name from
        // 7 mm, its column up to 14.5 mm, the seventh text from 38 mm.
        const double fs = strip.axes->GetBaseFontSize();
        const int left = int(150 - fs / 2) + 1, right = int(150 + fs / 2) - 1;
        const auto ink = [&](double fromMm, double toMm) {
            return FindInk(strip.canvas.surface(), left, int(245 - toMm * 5), right, int(245 - fromMm * 5)).found;
        };
        EXPECT_TRUE(ink(8, 14));
        EXPECT_EQ(ink(15, 37), !deviation);
    }
}

struct Margin {
    Margin() : canvas(400, 300)
    {
        area = std::make_shared<VArea>();
        area->SetPosition(50, 50);
        area->SetSize(200, 200);
        device = std::make_shared<VDrawingDevice>();
        device->xResolution = device->yResolution = 50;
        PrepareContext(canvas.context());
        SetSourceColour(canvas.context(), 0x000000FF);
    }
    void Paint(VElement& element)
    {
        element.BeginPaint(canvas.context());
        element.Paint(canvas.context());
        element.EndPaint(canvas.context());
    }
    double TextWidth(const std::wstring& text, cairo_font_face_t* face) const
    {
        ImageCanvas scratch(1, 1);
        PrepareContext(scratch.context());
        SetFont(scratch.context(), face, device->GetBaseFontSize());
        return MeasureText(scratch.context(), text).width;
    }
    ImageCanvas canvas;
    std::shared_ptr<VArea> area;
    std::shared_ptr<VDrawingDevice> device;
};

TEST(MarginElements, SixthHeadingByTheGivenInstruction)
{
    for (const bool cp617 : {true, false}) {
        Margin m;
        VKVLPEventAreaName headings(m.area, m.device, 0.2, cp617);
        m.Paint(headings);
        // The sixth heading runs up from 31 mm above the bottom line (245), left
        // of x 305 inside the frame (x 290 to 310).
        const int start = 245 - 155;
        const auto ink = FindInk(m.canvas.surface(), 293, start - 30, 307, start + 2);
        ASSERT_TRUE(ink.found);
        const double expected = m.TextWidth(cp617 ? L"Кол" : L"Балл", GetFontArialNarrow());
        EXPECT_NEAR(start - ink.top, expected, 3) << cp617;
    }
}

TEST(MarginElements, SummaryNeedsTwoLines)
{
    Margin one;
    auto texts = std::make_shared<VUserTextProvider>();
    texts->AddText(L"Итого");
    VKVLPSummaryElement summary(one.area, one.device, texts);
    one.Paint(summary);
    EXPECT_FALSE(FindInk(one.canvas.surface(), 0, 0, 399, 299).found);
    texts->AddText(L"Оценка");
    texts->AddText(L"Третья");
    Margin three;
    three.Paint(summary);
    const auto ink = FindInk(three.canvas.surface(), 0, 0, 399, 299);
    ASSERT_TRUE(ink.found);
    EXPECT_GT(ink.left, 200);
    EXPECT_LE(ink.right, 250);
}

TEST(MarginElements, LongTitleStartsAboveTheBottom)
{
    Margin m;
    auto texts = std::make_shared<VUserTextProvider>();
    std::wstring title;
    for (int i = 0; i < 12; ++i)
        title += L"Перегон ";
    texts->AddText(title);
    ASSERT_GT(m.TextWidth(title, GetFontArial()), 200);
    VKVLPPeregonElement element(m.area, m.device, texts);
    m.Paint(element);
    const auto ink = FindInk(m.canvas.surface(), 250, 0, 399, 299);
    ASSERT_TRUE(ink.found);
    EXPECT_NEAR(ink.bottom, 250 - 5, 2);
}

TEST(MarginElements, NameFrameOfWidthZeroIsOnePixel)
{
    Margin m;
    VKVLPAreaNameElement name(m.area, m.device, L"", 0);
    m.Paint(name);
    // The frame's left side at 8 mm right of the area (x 290).
    const auto ink = FindInk(m.canvas.surface(), 285, 150, 295, 150);
    ASSERT_TRUE(ink.found);
    EXPECT_EQ(ink.right - ink.left, 0);
}

TEST(MarginElements, NullCollaboratorsAreRefused)
{
    auto area = std::make_shared<VArea>();
    auto device = std::make_shared<VDrawingDevice>();
    auto texts = std::make_shared<VUserTextProvider>();
    EXPECT_THROW(VKVLPEventAreaName(nullptr, device, 0.2, true), std::exception);
    EXPECT_THROW(VKVLPAreaNameElement(area, nullptr, L"", 0.2), std::exception);
    EXPECT_THROW(VKVLPPeregonElement(area, device, nullptr), std::exception);
    EXPECT_THROW(VKVLPSummaryElement(nullptr, device, texts), std::exception);
    EXPECT_THROW(VKVLPEventElement(nullptr, std::make_shared<VAxes>(area, device)), std::exception);
}

}  // namespace stripevents_test
