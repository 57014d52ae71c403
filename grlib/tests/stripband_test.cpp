/*
 * Draws one band that holds every strip symbol, once with x running forward and once reversed, and
 * compares each PNG with its golden image. DrawBand stacks strips down a 480 × 620 canvas. Each
 * strip gets its own VArea and VAxes, and all of them share one drawing device. Each element is
 * painted through BeginPaint, Paint and EndPaint, in that order. Points turns rows of up to five
 * numbers into VDequeData, with any missing column taken as 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "grlib/cairocontext.h"
#include "grlib/colour.h"
#include "grlib/containerdata.h"
#include "grlib/stripelements.h"
#include "grlib/stripevents.h"
#include "grlib/testing/pixelprobe.h"
#include "grlib/testing/pngcompare.h"

namespace stripband_test {

// Colours are packed as 0xRRGGBBAA, with full alpha in the lowest byte.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kGreen = 0x00A000FF;

// Only the first column is required, and `at` throws on an empty row. The fifth column becomes the
// 64-bit code. Because a double holds every integer up to 2^53 exactly, a code such as 2^32 + 1
// comes through unchanged.
std::shared_ptr<VDequeData> Points(const std::vector<std::vector<double>>& points, const std::wstring& label = L"")
{
    auto data = std::make_shared<VDequeData>();
    for (const auto& p : points)
        data->AddPoint(p.at(0), p.size() > 1 ? p[1] : 0, p.size() > 2 ? p[2] : 0, p.size() > 3 ? p[3] : 0, label,
                       p.size() > 4 ? static_cast<uint64_t>(p[4]) : 0);
    return data;
}

// A band of strips 8 mm high over 400 m, 50 px to the cm (1 m a pixel),
// every symbol of the strip pages once, with or without texts.
void DrawBand(cairo_t* c, bool reversed, bool texts)
{
    auto device = std::make_shared<VDrawingDevice>();
    device->xResolution = device->yResolution = 50;
    const std::wstring label = texts ? L"12" : L"";
    double top = 10;
    // Each call puts a new area under the previous one and moves `top` down by the height plus a 6
    // px gap. For example, the first strip spans rows 10 to 50 and the second starts at 56. The
    // taller events strip is made with strip(220).
    const auto strip = [&](double height = 40) {
        auto area = std::make_shared<VArea>();
        area->SetPosition(20, top);
        area->SetSize(400, height);
        top += height + 6;
        auto axes = std::make_shared<VAxes>(area, device);
        axes->SetScaleX(50);
        axes->SetScaleY(50);
        axes->SetReversedX(reversed);
        return axes;
    };
    const auto paint = [&](VElement& e) {
        e.BeginPaint(c);
        e.Paint(c);
        e.EndPaint(c);
    };
    // Bit 32 of the code: the switches below cover codes 0 to 4 plus this bit alone and with 1, so
    // every shape variant appears.
    const uint64_t mark = uint64_t(1) << 32;
    auto a = strip();
    VKVLPSwitchesElement switches(
        Points({{30, 0, 0, 0, 0}, {80, 0, 0, 0, 1}, {130, 0, 0, 0, 2}, {180, 0, 0, 0, 3}, {230, 0, 0, 0, 4},
                {280, 0, 0, 0, 1 | mark}, {330, 0, 0, 0, mark}}),
        a, kRed, kBlue, 0.2, 15);
    paint(switches);
    a = strip();
    VKVLPSwitchSectionsElement sections(Points({{20, 60}, {120, 8}}, label), a, kBlue, kRed, 0.4, 15);
    VKVLPInsulatedJointsElement joints(Points({{200}, {240}}), a, kRed, kBlue, 0.2, 15);
    VKVLPRFIDElement rfid(Points({{300}, {340}}), a, kGreen, kBlue, 0.2, 15);
    paint(sections);
    paint(joints);
    paint(rfid);
    a = strip();
    VKVLPBridgeElement bridge(Points({{20, 40}}), a, 0x000000FF);
    VKVLPBridgeAreaElement bridgeArea(Points({{90, 40}}), a, kBlue);
    VKVLPTunnelElement tunnel(Points({{160, 60}}), a, 0x000000FF);
    VKVLPCrossingElement crossing(Points({{250, 10}}), a, kRed);
    VKVLPChamferedJointElement chamfered(Points({{300, 30}}), a, kGreen);
    paint(bridge);
    paint(bridgeArea);
    paint(tunnel);
    paint(crossing);
    paint(chamfered);
    a = strip();
    // 100 m on 1 cm: a kilometre post and its pickets, the one at the post
    // left out.
    a->SetScaleX(100);
    // The kilometre (code 0) and its picket with index 0 (code 2) both stand at 50. Pickets 1 to 7
    // follow every 100 units with their index in the bits from 32, and they carry digit labels
    // only when texts are drawn.
    auto posts = std::make_shared<VDequeData>();
    posts->AddPoint(50, 0, 0, 0, label, 0);
    posts->AddPoint(50, 0, 0, 0, label, 2);
    for (int k = 1; k < 8; ++k)
        posts->AddPoint(50 + k * 100, 0, 0, 0, texts ? std::to_wstring(k) : L"", 2 | (uint64_t(k) << 32));
    // The fourth argument is a boolean passed as false, both here and in the other tests.
    VKVLPCoordinatesElement coordinates(posts, a, false);
    paint(coordinates);
    a = strip();
    VKVLPOverstepElement oversteps(
        Points({{20, 30, 0, 1, 0}, {80, 30, 0, 2, 0}, {140, 30, 0, 3, 0}, {200, 30, 0, 4, 0}, {260, 30, 0, 3, 1},
                {320, 30, 0, 5, 0}}),
        a, kRed, kBlue, 0.2, 15);
    paint(oversteps);
    a = strip();
    VKVLPAnpElement anp(Points({{40, 20}}), a);
    VKVLPPsiElement psi(Points({{140}}), a);
    VKVLPTapElement tap(Points({{240}}), a);
    VKVLPOtvodWidthElement otvod(Points({{340}}), a);
    paint(anp);
    paint(psi);
    paint(tap);
    paint(otvod);
    a = strip();
    VKVLPPassportStatusElement passport(Points({{20, 0, 0, 0, 1}, {40, 0, 0, 0, 0}, {60, 0, 0, 0, 1}}), a, 15);
    VKVLPSpalaStatusElement spala(
        Points({{120, 0, 0, 0, 0}, {160, 0, 0, 0, 1}, {200, 0, 0, 0, 2}, {240, 0, 0, 0, 3}, {280, 0, 0, 0, 4}}), a, 15);
    VKVLPThreadStatusElement thread(
        Points({{320, 0, 0, 0, static_cast<double>(uint32_t(-1))}, {350, 0, 0, 0, 1}, {380, 0, 0, 0, 2}}), a, 15);
    paint(passport);
    paint(spala);
    paint(thread);
    a = strip();
    VKVLPSubgradeElement subgrade(Points({{20, 150, 0.2}}), a);
    VKVLPWobElement wob(Points({{200, 150, -0.2}}), a, false);
    paint(subgrade);
    paint(wob);
    a = strip(220);
    auto events = std::make_shared<VMVEventInfoData>(true);
    // Three events of kinds 0, 1 and 2 share x 60, so the element has to spread their columns
    // apart. The one at 250 stands alone.
    for (const auto& [x, kind] : std::vector<std::pair<double, uint64_t>>{{60, 0}, {60, 1}, {60, 2}, {250, 2}}) {
        VEventInfo& e = events->AddEvent(x, texts ? L"125" : L"", texts ? L"Пр.л" : L"", kind);
        if (texts) {
            e.text[2] = L"3";
            e.text[3] = L"25";
            e.text[4] = L"12";
            e.text[5] = L"40";
            e.text[6] = L"60/60";
        }
        // Only the kind 1 events are marked bold.
        e.bold = kind == 1;
    }
    // A faded event is added with empty texts.
    events->AddEvent(320, L"", L"", 1).faded = true;
    VKVLPEventElement eventColumns(events, a);
    paint(eventColumns);
    // The margin headings are pure text, so they are drawn only in the texts variant.
    if (texts) {
        VKVLPEventAreaName headings(a->GetArea(), device, 0.2, true);
        paint(headings);
    }
}

TEST(StripBand, EverySymbolMatchesItsGoldenImage)
{
    // Each orientation gets a fresh canvas and its own golden file, so a mirrored mistake cannot
    // pass against the forward image.
    for (const bool reversed : {false, true}) {
        testing_support::ImageCanvas canvas(480, 620);
        PrepareContext(canvas.context());
        SetSourceColour(canvas.context(), 0x000000FF);
        DrawBand(canvas.context(), reversed, false);
        testing_support::TempDir dir;
        const std::string file = dir.file("band.png");
        // ASSERT stops the loop if the write fails, so no missing or stale file is compared.
        ASSERT_EQ(cairo_surface_write_to_png(canvas.surface(), file.c_str()), CAIRO_STATUS_SUCCESS);
        const std::string golden = reversed ? "strip_band_reversed.png" : "strip_band.png";
        EXPECT_TRUE(testing_support::MatchesGolden(file, "grlib/tests/golden/" + golden));
    }
}

}  // namespace stripband_test
