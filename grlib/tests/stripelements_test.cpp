/*
 * Tests strip elements pixel by pixel. Page sets up a 300 × 300 canvas with axes over a 200 × 200
 * area, and its X and Y turn axis values into page pixels, so the tests can probe exact positions.
 * AllElements lists a maker for each element kind. The generic tests use it to check three things
 * for every kind: Paint with nothing visible leaves the cairo state unchanged, Paint after drawing
 * leaves it unchanged, and null collaborators make construction throw. The other tests draw one
 * element, then check shapes, extents, thresholds and labels through single-pixel probes and
 * bounding boxes of one colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grlib/cairocontext.h"
#include "grlib/colour.h"
#include "grlib/containerdata.h"
#include "grlib/elementfonts.h"
#include "grlib/fontface.h"
#include "grlib/stripelements.h"
#include "grlib/testing/inkbox.h"
#include "grlib/testing/pixelprobe.h"

namespace stripelements_test {

using testing_support::FindColour;
using testing_support::ImageCanvas;

constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A 300 × 300 page with an area of 200 × 200 at (50, 50); 50 pixels to the
// centimetre (1 mm = 5 px); x one unit a pixel (or `xScale` units a cm), y 0
// in the middle.
struct Page {
    // `xScale` is axis units per centimetre. At 50 px to the centimetre, the default of 50 makes
    // one unit one pixel. Posts passes 1000 / cmPerKm instead.
    explicit Page(bool reversed = false, double xScale = 50) : canvas(300, 300)
    {
        auto area = std::make_shared<VArea>();
        area->SetPosition(50, 50);
        area->SetSize(200, 200);
        auto device = std::make_shared<VDrawingDevice>();
        device->xResolution = device->yResolution = 50;
        axes = std::make_shared<VAxes>(area, device);
        axes->SetScaleX(xScale);
        axes->SetScaleY(50);
        axes->SetReversedX(reversed);
        PrepareContext(canvas.context());
        SetSourceColour(canvas.context(), kBlack);
    }
    void Paint(VElement& element)
    {
        element.BeginPaint(canvas.context());
        element.Paint(canvas.context());
        element.EndPaint(canvas.context());
    }
    // Page pixel of a value.
    double X(double v) const { return 50 + axes->ValueToX(v); }
    // Adds the area's top offset of 50, so Y(0) is the page row of value 0 inside the area.
    double Y(double v) const { return 50 + axes->ValueToY(v); }
    // Flooring picks the pixel that contains a fractional position. For example, (152.7, 149.2)
    // probes pixel (152, 149).
    uint32_t Probe(double x, double y) const
    {
        return canvas.Probe(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    }
    // Whether the colour is within a pixel of (x, y): a line of one pixel
    // lands on either side of its exact place.
    bool Near(double x, double y, uint32_t colour) const
    {
        // Looks at the 3 × 3 block around the point, 9 pixels in all, and answers true at the
        // first match.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (Probe(x + dx, y + dy) == colour)
                    return true;
        return false;
    }
    // The bounding box of the colour over the whole page. `found` is false when no pixel has it.
    testing_support::InkBox Colour(uint32_t colour) const { return FindColour(canvas.surface(), colour, 0, 0, 299, 299); }

    ImageCanvas canvas;
    std::shared_ptr<VAxes> axes;
};

// Same row layout as in the band test, but with empty labels.
std::shared_ptr<VDequeData> Points(const std::vector<std::vector<double>>& points)
{
    auto data = std::make_shared<VDequeData>();
    for (const auto& p : points)
        data->AddPoint(p.at(0), p.size() > 1 ? p[1] : 0, p.size() > 2 ? p[2] : 0, p.size() > 3 ? p[3] : 0, L"",
                       p.size() > 4 ? static_cast<uint64_t>(p[4]) : 0);
    return data;
}

// Points that are never visible.
class HiddenPoints : public VDequeData {
public:
    // One point with a non-zero extent and a degree of 2, but GetVisibleRange reports none. An
    // element that draws only what is in range must therefore draw nothing.
    HiddenPoints() { AddPoint(100, 10, 0, 2, L"", 0); }
    void GetVisibleRange(std::vector<uint64_t>& range, double, double, double, double) const override
    {
        // The range is emptied whatever the bounds are.
        range.clear();
    }
};

// A snapshot of everything Paint could leave changed: the transform, the clip extents, the line
// width and the error status. memcmp compares the matrix bit for bit.
struct ContextState {
    cairo_matrix_t matrix;
    double clip[4];
    double width;
    cairo_status_t status;
    bool operator==(const ContextState& o) const
    {
        // Exact comparisons, so any leftover change in the transform, clip or width counts as a
        // failure.
        return std::memcmp(&matrix, &o.matrix, sizeof matrix) == 0 && clip[0] == o.clip[0] &&
               clip[1] == o.clip[1] && clip[2] == o.clip[2] && clip[3] == o.clip[3] && width == o.width &&
               status == o.status;
    }
};

ContextState State(cairo_t* c)
{
    ContextState s{};
    cairo_get_matrix(c, &s.matrix);
    cairo_clip_extents(c, &s.clip[0], &s.clip[1], &s.clip[2], &s.clip[3]);
    s.width = cairo_get_line_width(c);
    s.status = cairo_status(c);
    return s;
}

using Maker = std::function<std::shared_ptr<VElement>(std::shared_ptr<VDataProvider>, std::shared_ptr<VAxes>)>;

// Each maker builds its element from a provider and axes. The name tags failure messages. The
// colours and numbers are the same for every test.
std::vector<std::pair<const char*, Maker>> AllElements()
{
    using P = std::shared_ptr<VDataProvider>;
    using A = std::shared_ptr<VAxes>;
    return {
        {"switches", [](P p, A a) { return std::make_shared<VKVLPSwitchesElement>(p, a, kRed, kBlue, 0.4, 15); }},
        {"sections", [](P p, A a) { return std::make_shared<VKVLPSwitchSectionsElement>(p, a, kRed, kBlue, 0.4, 15); }},
        {"joints", [](P p, A a) { return std::make_shared<VKVLPInsulatedJointsElement>(p, a, kRed, kBlue, 0.4, 15); }},
        {"rfid", [](P p, A a) { return std::make_shared<VKVLPRFIDElement>(p, a, kRed, kBlue, 0.4, 15); }},
        {"bridge", [](P p, A a) { return std::make_shared<VKVLPBridgeElement>(p, a, kRed); }},
        {"bridgearea", [](P p, A a) { return std::make_shared<VKVLPBridgeAreaElement>(p, a, kRed); }},
        {"tunnel", [](P p, A a) { return std::make_shared<VKVLPTunnelElement>(p, a, kRed); }},
        {"crossing", [](P p, A a) { return std::make_shared<VKVLPCrossingElement>(p, a, kRed); }},
        {"chamfered", [](P p, A a) { return std::make_shared<VKVLPChamferedJointElement>(p, a, kRed); }},
        {"coordinates", [](P p, A a) { return std::make_shared<VKVLPCoordinatesElement>(p, a, false); }},
        {"overstep", [](P p, A a) { return std::make_shared<VKVLPOverstepElement>(p, a, kRed, kBlue, 0.4, 15); }},
        {"anp", [](P p, A a) { return std::make_shared<VKVLPAnpElement>(p, a); }},
        {"psi", [](P p, A a) { return std::make_shared<VKVLPPsiElement>(p, a); }},
        {"tap", [](P p, A a) { return std::make_shared<VKVLPTapElement>(p, a); }},
        {"otvod", [](P p, A a) { return std::make_shared<VKVLPOtvodWidthElement>(p, a); }},
        {"passport", [](P p, A a) { return std::make_shared<VKVLPPassportStatusElement>(p, a, 15); }},
        {"spala", [](P p, A a) { return std::make_shared<VKVLPSpalaStatusElement>(p, a, 15); }},
        {"thread", [](P p, A a) { return std::make_shared<VKVLPThreadStatusElement>(p, a, 15); }},
        {"subgrade", [](P p, A a) { return std::make_shared<VKVLPSubgradeElement>(p, a); }},
        {"wob", [](P p, A a) { return std::make_shared<VKVLPWobElement>(p, a, false); }},
    };
}

TEST(StripElements, NothingVisibleLeavesTheContextAsItWas)
{
    for (const auto& [name, make] : AllElements()) {
        // Each element is tried with an empty provider and with HiddenPoints, which has a point
        // that is never in range.
        for (const bool empty : {true, false}) {
            Page page;
            std::shared_ptr<VDataProvider> provider =
                empty ? std::shared_ptr<VDataProvider>(std::make_shared<VDequeData>())
                      : std::shared_ptr<VDataProvider>(std::make_shared<HiddenPoints>());
            auto element = make(provider, page.axes);
            cairo_t* c = page.canvas.context();
            // A width of 3 set beforehand shows whether an element changes the width and leaves it
            // that way.
            cairo_set_line_width(c, 3);
            const ContextState before = State(c);
            element->Paint(c);  // without the layer's save and restore
            EXPECT_TRUE(State(c) == before) << name << (empty ? " empty" : " hidden");
            // Spala is left out of the ink check because it draws its rails even with no points
            // (see SleeperTiesByCode).
            if (std::string(name) != "spala") {
                EXPECT_FALSE(page.Colour(kBlack).found || page.Colour(kRed).found || page.Colour(kBlue).found)
                    << name;
            }
        }
    }
}

TEST(StripElements, ElementsThatDrewLeaveTheContextAsItWas)
{
    for (const auto& [name, make] : AllElements()) {
        Page page;
        // One point at x 100 with y 20 and degree 2, so every kind has something in range to draw.
        auto element = make(Points({{100, 20, 0, 2, 1}}), page.axes);
        cairo_t* c = page.canvas.context();
        const ContextState before = State(c);
        element->Paint(c);
        EXPECT_TRUE(State(c) == before) << name;
    }
}

TEST(StripElements, NullCollaboratorsAreRefused)
{
    Page page;
    for (const auto& [name, make] : AllElements()) {
        // Each kind must throw with a null provider and with null axes.
        EXPECT_THROW(make(nullptr, page.axes), std::exception) << name;
        EXPECT_THROW(make(Points({}), nullptr), std::exception) << name;
    }
}

// Switch at x 100: page x 150, middle line 150; a = 2.5 px, b = 10 px.
TEST(SwitchesElement, ShapeByCode)
{
    struct Case {
        uint64_t flags;
        // Which parts of the switch each code must draw.
        bool upperTip, lowerTip, branchUpLeft, branchDownRight, diamond;
    };
    const uint64_t mark = uint64_t(1) << 32;
    // Code 0 draws both tips. Code 2 drops the upper tip and adds a branch up and to the left.
    // Code 1 drops the lower tip and adds a branch down and to the right. Bit 32 adds the diamond
    // to whichever shape it joins.
    for (const Case& c : std::vector<Case>{{0, true, true, false, false, false},
                                           {2, false, true, true, false, false},
                                           {1, true, false, false, true, false},
                                           {2 | mark, false, true, true, false, true},
                                           {mark, true, true, false, false, true}}) {
        Page page;
        auto data = std::make_shared<VDequeData>();
        data->AddPoint(100, 0, 0, 0, L"", c.flags);
        VKVLPSwitchesElement element(data, page.axes, kRed, kBlue, 0.4, 15);
        page.Paint(element);
        const double x = page.X(100), y0 = page.Y(0);
        // With one unit a pixel, x 100 lands at 50 + 100 = 150.
        ASSERT_EQ(x, 150);
        EXPECT_TRUE(page.Near(x, y0 - 8, kRed)) << c.flags;  // the stem
        // Tip arms reach 2.5 px aside 5 px inside each end.
        EXPECT_EQ(page.Probe(x - 3, y0 - 6) == kRed, c.upperTip) << c.flags;
        EXPECT_EQ(page.Probe(x + 2, y0 + 5) == kRed, c.lowerTip) << c.flags;
        // The branch runs 7.5 px aside and 5 px beyond the end.
        EXPECT_EQ(page.Colour(kRed).left < x - 5 && page.Colour(kRed).top < y0 - 12, c.branchUpLeft) << c.flags;
        EXPECT_EQ(page.Colour(kRed).right > x + 5 && page.Colour(kRed).bottom > y0 + 12, c.branchDownRight)
            << c.flags;
        EXPECT_EQ(page.Probe(x - 3, y0) == kRed, c.diamond) << c.flags;
    }
}

TEST(ExtentElements, ReversedBridgeSpansItsExtentWithEndsOutside)
{
    // Reversed axes: the far end, 100 + 24 = 124, is drawn left of the start.
    Page page(true);
    VKVLPBridgeElement element(Points({{100, 24}}), page.axes, kRed);
    page.Paint(element);
    const double l = page.X(124), r = page.X(100);
    ASSERT_LT(l, r);
    const auto ink = page.Colour(kRed);
    ASSERT_TRUE(ink.found);
    // Turned ends reach 0.5 mm (2.5 px) beyond both ends.
    EXPECT_LE(ink.left, l - 2);
    EXPECT_GE(ink.right, r + 1);
    EXPECT_LE(ink.right, r + 4);
    const double y0 = page.Y(0);
    EXPECT_TRUE(page.Near((l + r) / 2, y0 - 7.5, kRed));
    EXPECT_TRUE(page.Near((l + r) / 2, y0 + 7.5, kRed));
    // White midway between the two lines at ±7.5 px shows the bridge is drawn as an outline, not
    // filled.
    EXPECT_EQ(page.Probe((l + r) / 2, y0), kWhite);
}

TEST(ExtentElements, CrossingHasThreeLinesAndEndBars)
{
    Page page;
    VKVLPCrossingElement element(Points({{100, 10}}), page.axes, kRed);
    page.Paint(element);
    const double y0 = page.Y(0);
    // Middle of the extent 100 to 110, page x 155: three lines at -7.5, 0 and 7.5 px, with white
    // at +4 between them.
    for (const double dy : {-7.5, 0.0, 7.5})
        EXPECT_TRUE(page.Near(155, y0 + dy, kRed)) << dy;
    EXPECT_EQ(page.Probe(155, y0 + 4), kWhite);
    // The end bars show at the start corner (150, y0 + 10) and the end corner (160, y0 - 10), but
    // not in the middle at y0 + 10.
    EXPECT_TRUE(page.Near(150, y0 + 10, kRed));
    EXPECT_TRUE(page.Near(160, y0 - 10, kRed));
    EXPECT_FALSE(page.Near(155, y0 + 10, kRed));
}

TEST(StripElements, ThinLinesAreOnePixel)
{
    // 0.1 mm at 96 dpi is 0.378 px.
    auto area = std::make_shared<VArea>();
    area->SetSize(100, 100);
    auto device = std::make_shared<VDrawingDevice>();
    // 96 / 2.54 is about 37.8 px to the centimetre, so a width of 0.1 mm is under half a pixel.
    // The test expects exactly one row of ink.
    device->xResolution = device->yResolution = 96 / 2.54;
    auto axes = std::make_shared<VAxes>(area, device);
    axes->SetScaleX(100);
    axes->SetScaleY(1);
    ImageCanvas canvas(100, 100);
    PrepareContext(canvas.context());
    // Save and restore stand in for BeginPaint and EndPaint, so the width the element sets itself
    // is the one its strokes use.
    cairo_save(canvas.context());
    // The width the frame sets is what a stroke would use after the points.
    VKVLPSwitchSectionsElement section(Points({{10, 20}}), axes, kRed, kBlue, 0.1, 15);
    section.Paint(canvas.context());
    cairo_restore(canvas.context());
    const auto ink = FindColour(canvas.surface(), kRed, 0, 0, 99, 99);
    ASSERT_TRUE(ink.found);
    // A height of 0 means top and bottom share one row: the line is one pixel thick.
    EXPECT_EQ(ink.bottom - ink.top, 0);
}

TEST(SwitchSectionsElement, WideLabelStaysCentred)
{
    for (const bool reversed : {false, true}) {
        Page page(reversed);
        auto data = std::make_shared<VDequeData>();
        // A section 4 px wide with a six-digit label much wider than the section.
        data->AddPoint(100, 4, 0, 0, L"123456", 0);
        VKVLPSwitchSectionsElement element(data, page.axes, kRed, kBlue, 0.2, 0);
        page.Paint(element);
        // The label stands along the top edge, over the middle of the section.
        const auto ink = FindColour(page.canvas.surface(), kRed, 0, 40, 299, 100);
        ASSERT_TRUE(ink.found) << reversed;
        // The forward middle is (150 + 154) / 2 = 152. Reversed, the two ends swap but the middle
        // stays 152. The label must be centred within 2 px of it either way.
        const double middle = (page.X(100) + page.X(104)) / 2;
        EXPECT_GT(ink.right - ink.left, 10) << reversed;
        EXPECT_NEAR((ink.left + ink.right) / 2.0, middle, 2) << reversed;
    }
}

// Kilometres with code 0, pickets code 2 with their place in the high bits;
// `cmPerKm` centimetres to the kilometre.
struct Posts {
    // A kilometre labelled "1" at 40, and pickets with index 0 at 90 and index 1 at 140, all drawn
    // once when Posts is built.
    explicit Posts(double cmPerKm, bool reversed = false) : page(reversed, 1000 / cmPerKm)
    {
        data = std::make_shared<VDequeData>();
        data->AddPoint(40, 0, 0, 0, L"1", 0);
        data->AddPoint(90, 0, 0, 0, L"0", 2);
        data->AddPoint(140, 0, 0, 0, L"1", 2 | (uint64_t(1) << 32));
        VKVLPCoordinatesElement element(data, page.axes, false);
        page.Paint(element);
    }
    bool TickAt(double value, int mm) const
    {
        // The bottom edge of the area is row 250. A tick mm millimetres tall reaches row 250 -
        // 5·mm, and the probe is 2 px inside that top. For example, mm 3 checks row 237.
        return page.Near(page.X(value), 250 - mm * 5 + 2, kBlack);
    }
    Page page;
    std::shared_ptr<VDequeData> data;
};

// Both thresholds are strict: exactly 1 cm per km or exactly 5 mm per 100 m draws nothing, and
// anything just above that draws.
TEST(CoordinatesElement, PostsByScale)
{
    // 1 km on exactly 1 cm: no post; on 1.01 cm every one.
    EXPECT_FALSE(Posts(1.0).TickAt(40, 3));
    EXPECT_TRUE(Posts(1.01).TickAt(40, 3));
    // Pickets: 100 m on exactly 5 mm none, above that those not at the post.
    EXPECT_FALSE(Posts(5.0).TickAt(140, 2));
    Posts dense(5.05);
    EXPECT_TRUE(dense.TickAt(140, 2));
    // The picket with index 0 gets no tick, while index 1 at 140 does.
    EXPECT_FALSE(dense.TickAt(90, 2));
}

TEST(CoordinatesElement, LabelBesideTheTickOnTheGrowingSide)
{
    for (const bool reversed : {false, true}) {
        Posts posts(2.0, reversed);
        const double x = posts.page.X(40);
        // Windows on each side of the tick, 3 px clear of it, in the lowest 50 rows of the area.
        // For example, with x = 170 the left window ends at 167 and the right one starts at 173.
        const auto left = FindColour(posts.page.canvas.surface(), kBlack, 0, 200, static_cast<int>(x) - 3, 249);
        const auto right = FindColour(posts.page.canvas.surface(), kBlack, static_cast<int>(x) + 3, 200, 299, 249);
        if (reversed) {
            ASSERT_TRUE(left.found) << x;
            // The label ends 1 mm (5 px) left of the tick.
            EXPECT_NEAR(left.right, x - 5, 2);
        } else {
            ASSERT_TRUE(right.found) << x;
            EXPECT_NEAR(right.left, x + 5, 2);
        }
    }
}

TEST(OverstepElement, BarsByDegree)
{
    // Points at 20, 60, 100, 140 of degrees 2.9, 5, 0, 4 and one excluded.
    Page page;
    // Each bar spans from its x to x + 10, so the probes at x + 5 (25, 65, 105, 145) sit mid-bar.
    auto data = Points({{20, 10, 0, 2.9, 0}, {60, 10, 0, 5, 0}, {100, 10, 0, 0, 0}, {140, 10, 0, 3, 1}});
    VKVLPOverstepElement element(data, page.axes, kRed, kBlue, 0.2, 15);
    page.Paint(element);
    const double y0 = page.Y(0);
    // Degree 2: 0.5 mm half height, filled blue inside, red edge.
    EXPECT_EQ(page.Probe(page.X(25), y0), kBlue);
    EXPECT_TRUE(page.Near(page.X(25), y0 - 2.5, kRed));
    // 4 px above the middle is past the 2.5 px half height, so the pixel is white.
    EXPECT_EQ(page.Probe(page.X(25), y0 - 4), kWhite);
    // Degrees 5 and 0 leave the middle of their extents white.
    EXPECT_EQ(page.Probe(page.X(65), y0), kWhite);
    EXPECT_EQ(page.Probe(page.X(105), y0), kWhite);
    // Excluded degree 3: outline only, in the fill colour.
    EXPECT_EQ(page.Probe(page.X(145), y0), kWhite);
    EXPECT_TRUE(page.Near(page.X(145), y0 - 5, kBlue));
    EXPECT_FALSE(page.Near(page.X(145), y0 - 5, kRed));
}

TEST(OverstepElement, ReversedBarCoversItsExtent)
{
    Page page(true);
    // Degree 4: blue fill to 10 px from the middle, a red edge at 12.5 px, white at 15.
    VKVLPOverstepElement element(Points({{20, 10, 0, 4, 0}}), page.axes, kRed, kBlue, 0.2, 15);
    page.Paint(element);
    const double y0 = page.Y(0);
    EXPECT_EQ(page.Probe(page.X(25), y0), kBlue);
    EXPECT_EQ(page.Probe(page.X(25), y0 + 10), kBlue);
    EXPECT_EQ(page.Probe(page.X(25), y0 + 15), kWhite);
    EXPECT_TRUE(page.Near(page.X(25), y0 + 12.5, kRed));
}

TEST(StatusElements, SleeperTiesByCode)
{
    // Ties 2.5 px apart: count the black columns crossing the rails' middle.
    struct Case {
        uint64_t code;
        int ties;
    };
    // Expected tie counts for codes 0 to 4. Code 4 draws no ties.
    for (const Case& c : std::vector<Case>{{0, 2}, {1, 3}, {2, 1}, {3, 3}, {4, 0}}) {
        Page page;
        VKVLPSpalaStatusElement element(Points({{100, 0, 0, 0, static_cast<double>(c.code)}}), page.axes, 15);
        page.Paint(element);
        const double y0 = page.Y(0);
        int ties = 0;
        bool inside = false;
        // Scans the middle row from 140 to 169 around the point at page x 150. A tie is counted at
        // each switch from white to black, so a tie several pixels wide counts once.
        for (int x = 140; x < 170; ++x) {
            const bool ink = page.Probe(x, y0) == kBlack;
            ties += ink && !inside;
            inside = ink;
        }
        EXPECT_EQ(ties, c.ties) << c.code;
        // The rails at x 60, well away from the point, are drawn for every code.
        EXPECT_EQ(page.Probe(60, y0 - 3), kBlack) << c.code;  // the rails
    }
    Page empty;
    // HiddenPoints has no visible point, but the rails must still be drawn.
    VKVLPSpalaStatusElement rails(std::make_shared<HiddenPoints>(), empty.axes, 15);
    empty.Paint(rails);
    EXPECT_EQ(empty.Probe(60, empty.Y(0) + 3), kBlack);
}

TEST(StatusElements, ThreadAndPassportTicks)
{
    Page page;
    VKVLPThreadStatusElement thread(Points({{40, 0, 0, 0, -1}, {80, 0, 0, 0, 1}, {120, 0, 0, 0, 2}}), page.axes, 15);
    page.Paint(thread);
    const double y0 = page.Y(0);
    // Code -1 draws its tick above the middle line only, and code 1 draws its tick below.
    EXPECT_TRUE(page.Near(page.X(40), y0 - 4.5, kBlack));
    EXPECT_FALSE(page.Near(page.X(40), y0 + 4.5, kBlack));
    EXPECT_TRUE(page.Near(page.X(80), y0 + 4.5, kBlack));
    // The code 2 point at page x 170 leaves no black anywhere right of x 160.
    EXPECT_FALSE(FindColour(page.canvas.surface(), kBlack, static_cast<int>(page.X(110)), 0, 299, 299).found);

    Page passport;
    VKVLPPassportStatusElement status(Points({{40, 0, 0, 0, 0}, {80, 0, 0, 0, 1}}), passport.axes, 15);
    passport.Paint(status);
    // Code 1 ticks at row 51, just inside the area's top edge at 50. Code 0 draws none.
    EXPECT_TRUE(passport.Near(passport.X(80), 51, kBlack));
    EXPECT_FALSE(passport.Near(passport.X(40), 51, kBlack));
}

TEST(MarkElements, MarksAtTheBottomEdge)
{
    Page page;
    VKVLPAnpElement anp(Points({{100, 20}}), page.axes);
    page.Paint(anp);
    // Pennant in the middle of the extent, 2 mm high from 1 mm above the bottom.
    EXPECT_EQ(page.Probe(page.X(110) + 1, 250 - 5 - 8), kBlack);
    EXPECT_EQ(page.Probe(page.X(110) - 2, 250 - 5 - 8), kWhite);
}

TEST(SegmentElements, ColouredStretch)
{
    Page page;
    VKVLPWobElement wob(Points({{50, 40, 0.5}}), page.axes, false);
    page.Paint(wob);
    // The stretch from 50 to 90 at height 0.5 is filled mid-grey. At 95, past its end, the page is
    // white.
    EXPECT_EQ(page.Probe(page.X(70), page.Y(0.5)), 0x808080FFu);
    EXPECT_EQ(page.Probe(page.X(95), page.Y(0.5)), kWhite);
}

}  // namespace stripelements_test
