/*
 * Tests VDrawing and VLayer through their public calls: paint order across elements and layers,
 * layer lookup and duplicates, visibility, the errors raised by lookup, adding and painting, event
 * dispatch to handlers, and the device settings. Each test builds a SmallDrawing with two layers
 * and adds FillElement, BrokenElement or ScriptedHandler test doubles. Results are checked on
 * rendered pixels with ProbePixel or on the counters the doubles keep. Error texts are compared
 * through Message, which drops the source location that thrown messages end with.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "grlib/drawing.h"
#include "grlib/testing/pixelprobe.h"
#include "grlib/testing/testelements.h"

namespace drawing_test {

using testing_support::BrokenElement;
using testing_support::FillElement;
using testing_support::ScriptedHandler;

constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF, kWhite = 0xFFFFFFFF;

// The message without the source location.
std::string Message(const std::runtime_error& e)
{
    const std::string what = e.what();
    // Cuts at the last space, so "X file.cpp:12" gives "X"; a text with no space gives npos, and
    // substr(0, npos) keeps it whole.
    return what.substr(0, what.rfind(' '));
}

// Back is added before Front on a 20 by 10 page, and the tests rely on Front painting over Back.
class SmallDrawing : public VDrawing {
public:
    SmallDrawing()
    {
        AddLayer(L"Back");
        AddLayer(L"Front");
        SetSize(20, 10);
    }
};

TEST(VDrawing, TheFirstElementAddedEndsOnTop)
{
    SmallDrawing d;
    auto a = std::make_shared<FillElement>(kRed, 0, 0, 10, 10);
    auto b = std::make_shared<FillElement>(kBlue, 5, 0, 10, 10);
    d.FindLayer(L"Back")->AddElement(a);
    d.FindLayer(L"Back")->AddElement(b);
    const VRGBImage image = d.RenderImage();
    // Pixel 7 lies in both fills (x 0 to 10 and 5 to 15), so its colour shows which of the two was
    // painted last.
    EXPECT_EQ(testing_support::ProbePixel(image, 7, 5), kRed);    // both: A on top
    EXPECT_EQ(testing_support::ProbePixel(image, 12, 5), kBlue);  // B alone
    // Pixel 17 is past both fills, so it shows the value the render leaves where nothing is
    // painted.
    EXPECT_EQ(testing_support::ProbePixel(image, 17, 5), 0x000000FFu);
}

TEST(VDrawing, PaintOrderSortsStablyAndLaterLayersPaintOver)
{
    SmallDrawing d;
    // Keys 1 before 0: the element of key 0 is painted last, on top.
    d.FindLayer(L"Back")->AddElement(std::make_shared<FillElement>(kBlue, 0, 0, 20, 10, 0));
    // Both fills cover the whole page, so the colour at any pixel tells which key painted last.
    d.FindLayer(L"Back")->AddElement(std::make_shared<FillElement>(kRed, 0, 0, 20, 10, 1));
    EXPECT_EQ(testing_support::ProbePixel(d.RenderImage(), 3, 3), kBlue);
    d.FindLayer(L"Front")->AddElement(std::make_shared<FillElement>(kWhite, 0, 0, 5, 5));
    const VRGBImage image = d.RenderImage();
    EXPECT_EQ(testing_support::ProbePixel(image, 3, 3), kWhite);
    // Pixel 8,8 is outside the 5 by 5 front fill, so the back layer's top colour shows there.
    EXPECT_EQ(testing_support::ProbePixel(image, 8, 8), kBlue);
}

TEST(VDrawing, ALayerAddedTwiceStaysOneWithItsElements)
{
    SmallDrawing d;
    auto layer = d.FindLayer(L"Back");
    layer->AddElement(std::make_shared<FillElement>(kRed, 0, 0, 1, 1));
    d.AddLayer(L"Back");
    d.AddLayer(L"back");  // names are case-sensitive
    // Three layers are Back, Front and back; the second Back did not add one.
    EXPECT_EQ(d.GetLayerCount(), 3u);
    // The same layer object comes back, so pointers held before the duplicate add stay valid.
    EXPECT_EQ(d.FindLayer(L"Back"), layer);
    EXPECT_EQ(layer->GetElementCount(), 1u);
}

TEST(VDrawing, AHiddenLayerPaintsNothingAndKeepsItsElements)
{
    SmallDrawing d;
    auto fill = std::make_shared<FillElement>(kRed, 0, 0, 20, 10);
    d.FindLayer(L"Front")->AddElement(fill);
    d.FindLayer(L"Front")->SetVisible(false);
    EXPECT_FALSE(d.FindLayer(L"Front")->IsVisible());
    EXPECT_EQ(testing_support::ProbePixel(d.RenderImage(), 1, 1), 0x000000FFu);
    // The paint counter shows the hidden element was never asked to paint, not merely covered.
    EXPECT_EQ(fill->paints, 0);
    d.FindLayer(L"Front")->SetVisible(true);
    // Hiding keeps the element, which paints again once the layer is shown.
    EXPECT_EQ(testing_support::ProbePixel(d.RenderImage(), 1, 1), kRed);
}

TEST(VDrawing, MissingLayersAndNullElementsAreRefused)
{
    SmallDrawing d;
    try {
        d.FindLayer(L"Dynamic");
        // Reached only if FindLayer returns instead of throwing.
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(Message(e), "Слой не найден");
    }
    auto layer = d.FindLayer(L"Back");
    layer->AddElement(std::make_shared<FillElement>(kRed, 0, 0, 1, 1));
    try {
        layer->AddElement(nullptr);
        FAIL();
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // rfind with position 0 only tests that the text starts with the prefix, since the line
        // number after the colon varies.
        EXPECT_EQ(what.rfind("Null pointer layer.cpp:", 0), 0u) << what;
    }
    // The refused null leaves the one earlier element as the only one.
    EXPECT_EQ(layer->GetElementCount(), 1u);
}

TEST(VDrawing, AnElementInErrorAbortsThePaintWithCairosText)
{
    SmallDrawing d;
    auto broken = std::make_shared<BrokenElement>();
    auto before = std::make_shared<FillElement>(kRed, 0, 0, 5, 5);
    auto after = std::make_shared<FillElement>(kBlue, 0, 0, 5, 5);
    // Painted from the back: `before` first, then the broken one.
    d.FindLayer(L"Back")->AddElement(after);
    d.FindLayer(L"Back")->AddElement(broken);
    d.FindLayer(L"Back")->AddElement(before);
    try {
        d.RenderImage();
        FAIL();
    } catch (const std::runtime_error& e) {
        // The render throws the broken element's cairo error text, with the location removed.
        EXPECT_EQ(Message(e), "invalid value for a dash setting");
    }
    EXPECT_EQ(before->paints, 1);
    // The paint stops at the error: the broken element's ends counter stays at zero and the
    // element after it never paints.
    EXPECT_EQ(broken->ends, 0);
    EXPECT_EQ(after->paints, 0);
    // A failed render leaves the repaint flag set, so the next render still takes place.
    EXPECT_TRUE(d.NeedsRepaint());
}

TEST(VDrawing, EventsGoToTheHandlersOfTheirKindUntilOneStops)
{
    SmallDrawing d;
    VRGBImage image = d.RenderImage();
    // The render clears the flag, so any true result below comes from a handler.
    ASSERT_FALSE(d.NeedsRepaint());
    // The results below show that the first argument is what a call reports and the second stops
    // the chain after that handler.
    auto quiet = std::make_shared<ScriptedHandler>(false, false);
    auto stopper = std::make_shared<ScriptedHandler>(false, true);
    auto late = std::make_shared<ScriptedHandler>(true, false);
    d.AddEventHandler(7, quiet);
    d.AddEventHandler(7, stopper);
    d.AddEventHandler(7, late);
    // late is registered for two kinds; for kind 7 it is still never reached because stopper comes
    // before it.
    d.AddEventHandler(3, late);

    VDrawingEvent none(9);
    EXPECT_FALSE(d.ProcessEvent(none));  // no handlers: the flag unchanged

    VDrawingEvent move(7, 1, 1);
    // quiet and stopper both report false and stopper ends the chain, so the result is false and
    // late is not called.
    EXPECT_FALSE(d.ProcessEvent(move));
    EXPECT_EQ(quiet->calls, 1);
    EXPECT_EQ(stopper->calls, 1);
    EXPECT_EQ(late->calls, 0);

    VDrawingEvent other(3);
    // Only late handles kind 3, and its true result also sets the repaint flag.
    EXPECT_TRUE(d.ProcessEvent(other));
    EXPECT_TRUE(d.NeedsRepaint());
    VDrawingEvent again(9);
    EXPECT_TRUE(d.ProcessEvent(again));  // kept until a render
    image = d.RenderImage();
    EXPECT_FALSE(d.NeedsRepaint());
}

TEST(VLayer, ProcessEventAsksEveryElementUnlessInactive)
{
    class Answering : public FillElement {
    public:
        // Counts its calls and gives a fixed answer, so the test can see which elements a layer
        // asks.
        explicit Answering(bool answer) : FillElement(kRed, 0, 0, 1, 1), answer_(answer) {}
        bool ProcessEvent(VDrawingEvent&) override
        {
            ++calls;
            return answer_;
        }
        int calls = 0;

    private:
        bool answer_;
    };
    VLayer layer(L"L");
    auto yes = std::make_shared<Answering>(true), no = std::make_shared<Answering>(false);
    layer.AddElement(yes);
    layer.AddElement(no);
    VDrawingEvent e(7, 0, 0);
    // yes answers true, yet no is still asked: the layer does not stop at the first true.
    EXPECT_TRUE(layer.ProcessEvent(e));
    EXPECT_EQ(no->calls, 1);
    layer.SetActive(false);
    // An inactive layer asks no element, so yes keeps the single call from before.
    EXPECT_FALSE(layer.ProcessEvent(e));
    EXPECT_EQ(yes->calls, 1);
}

TEST(VDrawing, DeviceAndListsAsGiven)
{
    SmallDrawing d;
    d.SetResolution(300, 150);
    // Resolution is given in dots per inch and kept per centimetre: 300 / 2.54 is about 118.11.
    EXPECT_DOUBLE_EQ(d.GetDevice()->xResolution, 300 / 2.54);
    EXPECT_DOUBLE_EQ(d.GetDevice()->yResolution, 150 / 2.54);
    auto other = std::make_shared<VDrawingDevice>();
    other->zoom = 50;
    const auto own = d.GetDevice();
    d.SetDevice(other);
    EXPECT_EQ(d.GetDevice(), own);  // copied into its own device
    EXPECT_EQ(own->zoom, 50);
    // The copy also takes the other device's default resolution, so the 300 set above is replaced
    // by 96 / 2.54.
    EXPECT_DOUBLE_EQ(own->xResolution, 96 / 2.54);
    EXPECT_EQ(d.GetTrackedCount(), 0u);
    // With no tracked or aux items, index 0 is reported as out of range.
    EXPECT_THROW(d.GetTracked(0), std::out_of_range);
    EXPECT_THROW(d.GetAux(0), std::out_of_range);
    // A drawing has one page before any is added.
    EXPECT_EQ(d.GetPageCount(), 1u);
}

}  // namespace drawing_test
