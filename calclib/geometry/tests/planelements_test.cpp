/*
 * Drives VPlanElemList::Build over a fixed ride of 1000 frames, one metre apart, fed by hand-made
 * curve, straight-mark and sideway sources, and compares the resulting elements by kind and frame
 * range. The fixture's SetUp fills the coordinates, the way description and an empty loaded curve
 * list. Each test then adds curves, marks or sections and calls Build, which either loads the list
 * or leaves it unloaded with a status message. Later tests check the point look-ups against a
 * plain first-match scan, and check that Load asks a fake data set for its inputs once, in a fixed
 * order.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/geometry/curve.h"
#include "calclib/geometry/planelements.h"
#include "calclib/geometry/testing/fakedataset.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace planelements_test {

namespace {

// Serves straight marks from a plain vector; GetMarkIndex uses at(), so an index past the list
// throws std::out_of_range.
struct Marks : VStraightMarkSource {
    std::vector<uint64_t> frames;
    bool loaded = true;
    bool IsMarkListLoaded() const override { return loaded; }
    uint64_t GetMarkCount() const override { return frames.size(); }
    uint64_t GetMarkIndex(uint64_t i) const override { return frames.at(i); }
};

struct Sideway {
    uint64_t begin, end;
    int32_t kind;
};

// Serves sideway sections as (begin, end, kind) triples from a vector; the list always reports
// itself loaded, and an index past the vector throws from at().
struct Sideways : VSidewaySource {
    std::vector<Sideway> sections;
    bool IsSidewayListLoaded() const override { return true; }
    uint64_t GetSidewayCount() const override { return sections.size(); }
    void GetSideway(uint64_t i, uint64_t& begin, uint64_t& end, int32_t& kind) const override
    {
        begin = sections.at(i).begin;
        end = sections.at(i).end;
        kind = sections.at(i).kind;
    }
};

// (kind, begin frame, end frame) of every element.
using Shape = std::vector<std::tuple<int32_t, uint32_t, uint32_t>>;

// Reduces a list to (kind, begin frame, end frame) triples so a whole result is compared with one
// EXPECT_EQ.
Shape ShapeOf(const VPlanElemList& list)
{
    Shape shape;
    for (const VPlanElement& e : list.GetItems())
        shape.emplace_back(e.kind, e.beginIndex, e.endIndex);
    return shape;
}

// A ride of 1000 frames one metre apart on km 101 and 102 (or, with falling
// kilometres, km 110 and 109 run against the coordinate).
class PlanElemList : public ::testing::Test {
protected:
    // Frame i gets coordinate i metres, so element begin and end coordinates equal their frame
    // numbers; the table test calls SetUp again between cases to reset this state.
    void SetUp() override
    {
        testing_support::SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        abs.Create(1000, 0, 0.0);
        for (uint64_t i = 0; i < 1000; ++i)
            abs.GetItem(i) = static_cast<double>(i);
        // A two-kilometre way starting at km 101, marked loaded by hand after MakeWay.
        aprinfo = testing_support::MakeWay(101, 2);
        aprinfo.isLoaded = true;
        // Cleared and marked loaded so that Build finds a loaded, empty curve list when a test
        // adds no curve.
        curves.Clear();
        curves.SetLoaded(L"");
    }

    // Each frame becomes a plan mark of value 10; an empty vector gives a curve with no marks,
    // which yields no element but still takes a curve number.
    void AddCurve(const std::vector<uint64_t>& frames)
    {
        VCurve curve;
        for (const uint64_t f : frames)
            curve.AddPlanMark(f, 10);
        curves.Add(curve);
    }

    // Defaults: not detailed, split at marks; both flags pass straight through to
    // VPlanElemList::Build.
    bool Build(bool detailed = false, bool split = true)
    {
        return list.Build(curves, marks, sideways, aprinfo, abs, detailed, split);
    }

    testing_support::ScopedOptions options_;
    VAbsCoordData abs;
    VAprinfo aprinfo{1};
    VCurveList curves;
    Marks marks;
    Sideways sideways;
    VPlanElemList list;
};

}  // namespace

TEST_F(PlanElemList, StraightsAreSplitOnlyAtMarksStrictlyInside)
{
    struct Case {
        std::vector<uint64_t> curve;
        std::vector<uint64_t> marks;
        bool split;
        Shape expected;
    };
    // With split on, a straight is cut at each mark strictly inside it; marks at 0 and 999 are its
    // own ends, so {0, 400, 999} cuts once, at 400. With split off, a straight holding a mark
    // strictly inside stays whole but is reported as kind 2; the straight 0..100 of the last case
    // has its mark only at its end and keeps kind 0.
    const std::vector<Case> cases = {
        {{}, {}, true, {{0, 0, 999}}},
        {{}, {0, 400, 999}, true, {{0, 0, 400}, {0, 400, 999}}},
        {{}, {400, 600}, false, {{2, 0, 999}}},
        {{}, {400}, false, {{2, 0, 999}}},
        {{}, {400}, true, {{0, 0, 400}, {0, 400, 999}}},
        // A mark at the curve's first frame is not inside the straight before it.
        {{100, 150, 250, 300}, {100, 500}, true, {{0, 0, 100}, {3, 100, 300}, {0, 300, 500}, {0, 500, 999}}},
        {{100, 150, 250, 300}, {100, 500}, false, {{0, 0, 100}, {3, 100, 300}, {2, 300, 999}}},
    };
    for (const Case& c : cases) {
        // Resets the fixture and the list so no element or curve from the previous case survives;
        // the marks are then replaced wholesale.
        SetUp();
        list = VPlanElemList();
        if (!c.curve.empty())
            AddCurve(c.curve);
        marks.frames = c.marks;
        ASSERT_TRUE(Build(false, c.split));
        EXPECT_TRUE(list.IsLoaded());
        EXPECT_EQ(list.GetStatus(), L"");
        EXPECT_EQ(ShapeOf(list), c.expected) << c.marks.size() << " marks, split " << c.split;
        // With one curve in the list, the curve element carries number 0 and each straight -1.
        for (const VPlanElement& e : list.GetItems())
            EXPECT_EQ(e.curveNumber, e.kind == PLAN_ELEM_CURVE ? 0 : -1);
    }
    // Ends the wrong way round: nothing.
    VPlanElemList straights;
    // Begin 5 lies after end 3, so AddStraights adds nothing rather than a reversed element.
    straights.AddStraights(5, 3, true, marks, aprinfo, abs);
    EXPECT_EQ(straights.GetCount(), 0u);
}

TEST_F(PlanElemList, ElementsCarryCoordinatesSectionsAndCurveNumbers)
{
    AddCurve({});  // no plan marks: no element, but it keeps its number
    AddCurve({100, 150, 250, 300});
    AddCurve({300, 350, 450, 500});  // shares its first frame with the last of the first
    sideways.sections = {{700, 800, 2}, {850, 900, 3}};
    ASSERT_TRUE(Build());
    // Curve 2 begins at frame 300, where curve 1 ends, so a zero-length straight 300..300 sits
    // between them; the kind-2 sideway 700..800 becomes a kind-4 element.
    const Shape expected = {{0, 0, 100}, {3, 100, 300}, {0, 300, 300}, {3, 300, 500}, {0, 500, 700}, {4, 700, 800},
                            {0, 800, 999}};
    EXPECT_EQ(ShapeOf(list), expected);  // the kind-3 section is absent
    // Index 3 is the second curve: straight, curve, straight, curve.
    const VPlanElement& second = list.GetItem(3);
    EXPECT_EQ(second.curveNumber, 2);
    EXPECT_EQ(list.GetItem(1).curveNumber, 1);
    EXPECT_EQ(list.GetItem(0).curveNumber, -1);
    EXPECT_DOUBLE_EQ(second.begin, 300);
    EXPECT_DOUBLE_EQ(second.end, 500);
    EXPECT_EQ(second.section.size, 20u);
    // With one metre per frame on km 101, frame 300 is metre 300 and the last frame, 999, is metre
    // 999.
    EXPECT_EQ(second.section.start, VWayCoord(101, 300));
    EXPECT_EQ(list.GetItem(6).section.end, VWayCoord(101, 999));
    EXPECT_EQ(list.GetItem(5).curveNumber, -1);  // the side track
}

TEST_F(PlanElemList, DetailedCurvesAlternateTransitionAndCircularParts)
{
    AddCurve({100, 150, 250, 300});
    ASSERT_TRUE(Build(true));
    // Neighbours sharing a frame get a straight of no length between them.
    const Shape expected = {{0, 0, 100},   {7, 100, 150}, {0, 150, 150}, {6, 150, 250},
                            {0, 250, 250}, {7, 250, 300}, {0, 300, 999}};
    EXPECT_EQ(ShapeOf(list), expected);
    EXPECT_EQ(list.GetItem(3).curveNumber, 0);
}

TEST_F(PlanElemList, OverlapsAndElementsPastTheRideFail)
{
    AddCurve({100, 150, 250, 300});
    sideways.sections = {{250, 400, 1}};
    // Curve 100..300 and sideway 250..400 overlap, so Build fails, leaves the list unloaded and
    // names the curve's end and the sideway's begin in km and m.
    EXPECT_FALSE(Build());
    EXPECT_FALSE(list.IsLoaded());
    EXPECT_EQ(list.GetStatus(),
              L"Элементы плана пересекаются: кривая (конец 101 км 300 м) и боковой путь (начало 101 км 250 м)");

    list = VPlanElemList();
    // Frame 1000 is one past the last frame, 999, so a sideway ending there runs off the ride.
    sideways.sections = {{900, 1000, 1}};
    EXPECT_FALSE(Build());
    EXPECT_EQ(list.GetStatus(), L"Элемент плана пересекается с концом пути");

    list = VPlanElemList();
    // A section lying wholly past the ride gets the same end-of-way message, not an overlap
    // message.
    sideways.sections = {{1000, 1001, 1}};
    EXPECT_FALSE(Build());
    EXPECT_EQ(list.GetStatus(), L"Элемент плана пересекается с концом пути");

    // A ride of no points has no elements.
    list = VPlanElemList();
    sideways.sections.clear();
    curves.Clear();
    abs.Create(0, 0, 0.0);
    EXPECT_TRUE(Build());
    EXPECT_EQ(list.GetCount(), 0u);

    list = VPlanElemList();
    // Without loaded coordinates, Build fails with the not-loaded status.
    abs.Unload();
    EXPECT_FALSE(Build());
    EXPECT_EQ(list.GetStatus(), L"Необходимый параметр не загружен");
}

TEST_F(PlanElemList, FallingKilometresKeepTheirElementsAndCoordinatesInMessages)
{
    // A way beginning at km 110 with falling kilometres, as the fixture's note describes.
    aprinfo = testing_support::MakeWay(110, 2, 0.0, -1000.0f);
    aprinfo.isLoaded = true;
    AddCurve({100, 150, 250, 300});
    AddCurve({600, 650, 750, 800});
    sideways.sections = {{900, 950, 1}};
    ASSERT_TRUE(Build()) << list.GetStatus();
    // Straight, curve, straight, curve, straight, sideway, straight: seven elements, as with
    // rising kilometres.
    EXPECT_EQ(ShapeOf(list).size(), 7u);
    EXPECT_EQ(list.GetItem(1).section.start.km, 110);

    list = VPlanElemList();
    // Sideway 700..950 overlaps curve 600..800; the message's curve end is given on km 110.
    sideways.sections = {{700, 950, 1}};
    EXPECT_FALSE(Build());
    EXPECT_EQ(list.GetStatus().rfind(L"Элементы плана пересекаются: кривая (конец 110 км ", 0), 0u)
        << list.GetStatus();
}

TEST_F(PlanElemList, LookUpsTakeTheFirstElementHoldingThePoint)
{
    AddCurve({100, 150, 250, 300});
    sideways.sections = {{500, 600, 1}};
    ASSERT_TRUE(Build());
    EXPECT_FALSE(list.IsCurveAt(100));  // the straight before it comes first
    // Any point strictly inside 100..300 reaches the curve; 300.5 already lies in the next
    // straight.
    EXPECT_TRUE(list.IsCurveAt(100.5));
    EXPECT_TRUE(list.IsCurveAt(200));
    EXPECT_FALSE(list.IsCurveAt(300.5));
    EXPECT_FALSE(list.HasElementAt(500));  // the straight before it comes first
    EXPECT_TRUE(list.HasElementAt(500.5));
    // Points outside 0..999 lie in no element: both -1 and 1000 give false.
    EXPECT_FALSE(list.IsCurveAt(-1));
    EXPECT_FALSE(list.HasElementAt(1000));
    // The interval closed at 300 touches the curve's end frame and counts; starting at 300.5 it
    // misses the curve.
    EXPECT_TRUE(list.HasCurveIn(VInterval(300, 400, true, false)));
    EXPECT_FALSE(list.HasCurveIn(VInterval(300.5, 400, true, false)));
    EXPECT_TRUE(list.HasSidewayIn(VInterval(550, 560, true, true)));
}

TEST_F(PlanElemList, SearchAgreesWithAScanInAnyOrder)
{
    // Twenty curves at frames 20+48k..40+48k; the detailed build cuts each into three parts with
    // zero-length straights between them, so many element ends are shared.
    for (uint64_t k = 0; k < 20; ++k)
        AddCurve({20 + k * 48, 25 + k * 48, 35 + k * 48, 40 + k * 48});
    ASSERT_TRUE(Build(true));
    // Reference: the first element in list order whose closed range holds x, or null.
    const auto scan = [&](double x) -> const VPlanElement* {
        for (const VPlanElement& e : list.GetItems())
            if (e.begin <= x && x <= e.end)
                return &e;
        return nullptr;
    };
    const VPlanElemList& view = list;
    // Rising in quarter steps from -2 to 1001.75, covering points before, between, on and after
    // all elements.
    for (double x = -2; x < 1002; x += 0.25)
        ASSERT_EQ(view.FindElementAt(x), scan(x)) << x;
    // Downwards over every frame: each shared end is asked for right after
    // the element that begins there was found.
    for (double x = 1001; x > -2; x -= 1)
        ASSERT_EQ(view.FindElementAt(x), scan(x)) << x;
    // Every end of an element after a point inside each other element.
    for (const VPlanElement& from : list.GetItems())
        for (const VPlanElement& e : list.GetItems()) {
            // Each element's begin and end is asked right after a point in the middle of 'from',
            // so every ordered pair of elements comes before some end query.
            ASSERT_EQ(view.FindElementAt((from.begin + from.end) / 2), scan((from.begin + from.end) / 2));
            ASSERT_EQ(view.FindElementAt(e.begin), scan(e.begin)) << e.begin;
            ASSERT_EQ(view.FindElementAt((from.begin + from.end) / 2), scan((from.begin + from.end) / 2));
            ASSERT_EQ(view.FindElementAt(e.end), scan(e.end)) << e.end;
        }
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(-5, 1005);
    for (int i = 0; i < 5000; ++i) {
        // Every third draw is floored to a whole frame, so shared element ends are hit often
        // rather than by chance.
        const double x = i % 3 == 0 ? std::floor(at(random)) : at(random);
        ASSERT_EQ(view.FindElementAt(x), scan(x)) << x;
    }
    // An unordered list is scanned.
    VPlanElemList unordered;
    VPlanElement a, b;
    a.begin = 10, a.end = 20, a.kind = PLAN_ELEM_CURVE;
    b.begin = 0, b.end = 30;
    // a (10..20, a curve) is added before b (0..30), so the begins do not rise; 15 is held first
    // by a, and 25 only by b.
    unordered.Add(a);
    unordered.Add(b);
    EXPECT_TRUE(unordered.IsCurveAt(15));
    EXPECT_FALSE(unordered.IsCurveAt(25));
    EXPECT_EQ(unordered.FindElementAt(25), &unordered.GetItems()[1]);
    // Ends rising, begins not: only a scan finds the long element at 15.
    VPlanElemList nested;
    VPlanElement c, d, f;
    c.begin = 0, c.end = 10;
    d.begin = 20, d.end = 30;
    f.begin = 5, f.end = 40, f.kind = PLAN_ELEM_SIDEWAY;
    nested.Add(c);
    nested.Add(d);
    nested.Add(f);
    // 15 is held only by f; 25 is held first by d, whose kind is left at its default, so
    // HasElementAt gives false.
    EXPECT_TRUE(nested.HasElementAt(15));
    EXPECT_FALSE(nested.HasElementAt(25));
}

TEST_F(PlanElemList, LoadAsksTheDataSetForItsInputsInOrder)
{
    testing_support::VFakeDataSet ds;
    ds.SetCoordinates(1000, 1.0);
    ds.EditAprinfo() = aprinfo;
    VPlanElemList loaded;
    ASSERT_TRUE(loaded.Load(ds, true, false, true));
    // Coordinates, way description, sideways, curves, then line marks: each is requested once, in
    // this order.
    EXPECT_EQ(ds.LoadCalls(), (std::vector<int32_t>{ABS_COORD, APRINFO, SIDEWAYS, MODEL_CURVES, LINE_MARKS}));
    EXPECT_EQ(ShapeOf(loaded), (Shape{{0, 0, 999}}));
    // Loaded: nothing asked again.
    ASSERT_TRUE(loaded.Load(ds, true, false, true));
    // The count stays at five: a list that is already loaded returns true with no further load
    // calls.
    EXPECT_EQ(ds.LoadCalls().size(), 5u);
}

}  // namespace planelements_test
