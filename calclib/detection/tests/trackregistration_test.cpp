/*
 * Tests the registration stages that read measurement frames. The switch detector writes one
 * switch correction per frame, taken from the first mark table row that applies, and holds frames
 * until the newest is more than 60 m away. The joint detector writes one joint correction for each
 * side whose gap is usable. The sideway detector marks the frames of an S-shaped crossover over a
 * switch and holds frames for 100 m. A FakeRideSituation records the writes, MakeTestRideContext
 * builds each stage's context from it and an options spec, and every test checks that the same
 * frame pointers come out in arrival order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detection/trackregistration.h"

namespace trackregistration_test {

using testing_support::DrainAfterFlush;
using testing_support::FakeRideSituation;
using testing_support::MakeTestRideContext;
using testing_support::TakeReady;
using testing_support::VOptionsSpec;

using Frame = std::shared_ptr<VMvParameter>;
using Flags = VSwitchMarkFlags;

Frame FrameAt(double x)
{
    // Only the coordinate is set; marks, gaps, heading, curvature and the sideway flag keep their
    // defaults unless a test sets them.
    auto f = std::make_shared<VMvParameter>();
    f->absCoord = x;
    return f;
}

// ----------------------------------------------------------------- switches

// The writes one frame with the marks makes under the options.
std::vector<std::wstring> SwitchWrites(const std::vector<std::size_t>& marks, const VOptionsSpec& options = {})
{
    // A fresh situation and detector for each call, so writes never carry over; the one frame must
    // come back at Flush before situation.writes is read.
    FakeRideSituation situation;
    VSwitchDetector detector(MakeTestRideContext(situation, options));
    Frame f = FrameAt(105.25);
    for (std::size_t flag : marks)
        f->marks[flag] = true;
    detector.Put(f);
    EXPECT_EQ(DrainAfterFlush(detector).size(), 1u);
    return situation.writes;
}

TEST(SwitchDetector, TheMarkTableInItsOrder)
{
    const VSwitchMarkRow expected[] = {
        {Flags::kPointLeft, L"USE_SWITCHES_LEFT", 1, -1},
        {Flags::kPointRight, L"USE_SWITCHES_RIGHT", 1, 1},
        {Flags::kSwitch, nullptr, 1, 0},
        {Flags::kPointLeftPpr, L"USE_SWITCHES_LEFT_PPR", 1, -1},
        {Flags::kPointRightPpr, L"USE_SWITCHES_RIGHT_PPR", 1, 1},
        {Flags::kFrogLeftPpr, L"USE_SWITCHES_LEFT_PPR", 2, -1},
        {Flags::kFrogRightPpr, L"USE_SWITCHES_RIGHT_PPR", 2, 1},
    };
    const auto table = GetSwitchMarkTable();
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].flag, expected[i].flag) << i;
        EXPECT_EQ(table[i].option ? std::wstring(table[i].option) : L"", expected[i].option ? expected[i].option : L"")
            << i;
        EXPECT_EQ(table[i].part, expected[i].part) << i;
        EXPECT_EQ(table[i].side, expected[i].side) << i;
        // Each mark alone: an element with its mode on, none with it off.
        const std::wstring element = L"AddSwitchCorrection " + std::to_wstring(expected[i].part) + L" 105.25 " +
                                     std::to_wstring(expected[i].side);
        EXPECT_EQ(SwitchWrites({expected[i].flag}), std::vector<std::wstring>{element}) << i;
        // The kSwitch row has no option, so no setting silences it; every other row must write
        // nothing when its option is given the value L"Нет".
        if (expected[i].option) {
            EXPECT_TRUE(SwitchWrites({expected[i].flag}, {.values = {{expected[i].option, L"Нет"}}}).empty()) << i;
        }
    }
    // The mark flags are those the frame's marks word unpacks.
    EXPECT_EQ(Flags::kSwitch, 4u);
    EXPECT_EQ(Flags::kPointLeft, 7u);
    EXPECT_EQ(Flags::kFrogLeftPpr, 9u);
    EXPECT_EQ(Flags::kPointRightPpr, 12u);
}

TEST(SwitchDetector, TheFirstRowThatAppliesGivesTheOneElement)
{
    struct Case {
        std::vector<std::size_t> marks;
        VOptionsSpec options;
        std::vector<std::wstring> writes;
    };
    // With kPointLeft and kSwitch the first row gives side -1; with USE_SWITCHES_LEFT off the
    // kSwitch row applies and gives side 0. kPointRight with kFrogLeftPpr and USE_SWITCHES_RIGHT
    // off falls to the frog row, part 2, side -1. With both point marks set the left row wins
    // because it comes first.
    const Case cases[] = {
        {{Flags::kPointLeft, Flags::kSwitch}, {}, {L"AddSwitchCorrection 1 105.25 -1"}},
        {{Flags::kPointLeft, Flags::kSwitch},
         {.values = {{L"USE_SWITCHES_LEFT", L"Нет"}}},
         {L"AddSwitchCorrection 1 105.25 0"}},
        {{Flags::kFrogRightPpr}, {.values = {{L"USE_SWITCHES_RIGHT_PPR", L"Нет"}}}, {}},
        {{Flags::kFrogLeftPpr, Flags::kPointLeftPpr}, {}, {L"AddSwitchCorrection 1 105.25 -1"}},
        {{Flags::kPointRight, Flags::kPointLeft}, {}, {L"AddSwitchCorrection 1 105.25 -1"}},
        {{Flags::kPointRight, Flags::kFrogLeftPpr},
         {.values = {{L"USE_SWITCHES_RIGHT", L"Нет"}}},
         {L"AddSwitchCorrection 2 105.25 -1"}},
        {{}, {}, {}},
        // Marks that are no switch.
        {{1, 3, 5, 6, VMvParameter::kButtStrapLeftFlag}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwitchWrites(c.marks, c.options), c.writes) << c.marks.size();
}

TEST(SwitchDetector, HoldsEachFrameUntilTheNewestIsMoreThan60mAhead)
{
    FakeRideSituation situation;
    VSwitchDetector detector(MakeTestRideContext(situation));
    std::vector<Frame> frames;
    std::vector<Frame> out;
    // Coordinates fall by 0.25 m per frame, so the distance counts either way: frame i is released
    // from i = 241 (60.25 m) on, one per Put. After i = 260, 20 of 261 frames have left and 241
    // are held until Flush.
    for (int i = 0; i <= 260; ++i) {
        frames.push_back(FrameAt(1000 - 0.25 * i));  // against the coordinate
        detector.Put(frames.back());
        const auto ready = TakeReady(detector);
        const double span = 0.25 * i;
        EXPECT_EQ(ready.size(), span > 60 ? 1u : 0u) << span;
        out.insert(out.end(), ready.begin(), ready.end());
    }
    EXPECT_EQ(detector.GetHeldCount(), 241u);
    for (const Frame& f : DrainAfterFlush(detector))
        out.push_back(f);
    EXPECT_EQ(out, frames);
}

TEST(SwitchDetector, FramesTakenWhileTheCarStoodLeaveOnceItHasMovedOn)
{
    FakeRideSituation situation;
    VSwitchDetector detector(MakeTestRideContext(situation));
    for (int i = 0; i < 1000; ++i)
        detector.Put(FrameAt(500));
    EXPECT_FALSE(detector.Ready());
    detector.Put(FrameAt(560));
    EXPECT_FALSE(detector.Ready());
    detector.Put(FrameAt(560.25));
    // 560.25 releases all thousand at once, while the frames at 560 and 560.25 stay held.
    EXPECT_EQ(TakeReady(detector).size(), 1000u);
    EXPECT_EQ(detector.GetHeldCount(), 2u);
}

// ------------------------------------------------------------------- joints

TEST(JointDetector, ReportsEveryGapThatIsNotCorrupt)
{
    struct Case {
        float left;
        bool leftCorrupt;
        float right;
        bool rightCorrupt;
        std::vector<std::wstring> writes;
    };
    // A gap of 0 or more is written and a negative one is not; a corrupt side writes nothing, even
    // with a gap of 3, 4 or 8; when both sides write, the left one (-1) comes before the right one
    // (1).
    const Case cases[] = {
        {-1, false, 8, true, {}},
        {-1, false, 0, false, {L"CorrectJoint 310.5 1"}},
        {0, false, -1, false, {L"CorrectJoint 310.5 -1"}},
        {-0.5f, false, -1, false, {}},
        {0.5f, false, 3, false, {L"CorrectJoint 310.5 -1", L"CorrectJoint 310.5 1"}},
        {4, true, 3, true, {}},
    };
    for (const Case& c : cases) {
        FakeRideSituation situation;
        // A fresh situation for each case keeps one case's writes out of the next, and the frame
        // leaves at once.
        VJointDetector detector(MakeTestRideContext(situation));
        Frame f = FrameAt(310.5);
        f->zazorLeft.value = c.left;
        f->zazorLeft.corrupt = c.leftCorrupt;
        f->zazorRight.value = c.right;
        f->zazorRight.corrupt = c.rightCorrupt;
        detector.Put(f);
        EXPECT_EQ(TakeReady(detector).size(), 1u);
        EXPECT_EQ(situation.writes, c.writes) << c.left << ' ' << c.right;
    }
}

TEST(RegistrationStages, RefuseWhatIsMissingAndReportHeldFramesWhenDestroyed)
{
    FakeRideSituation situation;
    VRideContext context = MakeTestRideContext(situation);
    // Each copy clears one pointer: without a writer both detectors throw at construction, and
    // without detect options the switch detector throws.
    VRideContext noWriter = context;
    noWriter.situationWriter = nullptr;
    EXPECT_ANY_THROW(VSwitchDetector{noWriter});
    EXPECT_ANY_THROW(VJointDetector{noWriter});
    VRideContext noOptions = context;
    noOptions.detectOptions = nullptr;
    EXPECT_ANY_THROW(VSwitchDetector{noOptions});
    VSwitchDetector switches(context);
    VJointDetector joints(context);
    VSidewayDetector sideways;
    // All three stages throw on a null frame through the common VRegistrationStage interface.
    for (VRegistrationStage* stage : std::initializer_list<VRegistrationStage*>{&switches, &joints, &sideways})
        EXPECT_ANY_THROW(stage->Put(nullptr));

    testing_support::LogCapture log;
    {
        VSwitchDetector held(context);
        held.Put(FrameAt(0));
    }
    // A detector destroyed while it still holds a frame writes a level-1 line; for the sideway
    // detector only the shared text is checked.
    EXPECT_TRUE(log.Contains(1, L"VSwitchDetector: Необработанные данные..."));
    log.Restart();
    {
        VSidewayDetector held;
        held.Put(FrameAt(0));
    }
    EXPECT_TRUE(log.Contains(1, L"Необработанные данные..."));
}

// ----------------------------------------------------------------- sideways

struct Crossover {
    double turn = 6.0;           // degrees, up over [sAt, sAt + 50)
    double turnBack = 6.0;       // down again from sAt + 50 on
    double curvatureAt30 = 70.0;  // at sAt - 20
    double curvatureAt70 = -70.0; // at sAt + 20
    double switchAt = 40;        // a switch mark there (NaN: none)
    // Start of the first turn; the curvature peaks and the second turn are placed relative to it.
    double sAt = 50;
    // The ride runs from 0 to length inclusive, one frame per 0.25 m.
    double length = 200.0;
};

// The sideway mark of each frame of a crossover ride at 0.25 m.
std::vector<bool> Sideways(const Crossover& c)
{
    VSidewayDetector detector;
    std::vector<Frame> frames;
    std::vector<Frame> out;
    // Turns are given in degrees and converted to radians before they go into kurs.
    const float turn = static_cast<float>(c.turn * std::numbers::pi / 180.0);
    const float turnBack = static_cast<float>(c.turnBack * std::numbers::pi / 180.0);
    for (int i = 0; i * 0.25 <= c.length; ++i) {
        const double x = i * 0.25;
        Frame f = FrameAt(x);
        // kurs is 0 before sAt, turn over the next 50 m, and turn - turnBack after that, so equal
        // turns bring it back to 0, while turnBack -6 leaves it at 12 degrees.
        f->kurs.value = x < c.sAt ? 0.0f : x < c.sAt + 50 ? turn : turn - turnBack;
        // Only the two single frames exactly 20 m before and after sAt carry curvature; the exact
        // comparison matches because these multiples of 0.25 are exact doubles.
        f->curv.value =
            static_cast<float>(x == c.sAt - 20 ? c.curvatureAt30 : x == c.sAt + 20 ? c.curvatureAt70 : 0.0);
        // A NaN switchAt never compares equal, so no frame gets a switch mark.
        f->marks[Flags::kSwitch] = x == c.switchAt;
        frames.push_back(f);
        detector.Put(f);
        for (const Frame& g : TakeReady(detector))
            out.push_back(g);
    }
    for (const Frame& g : DrainAfterFlush(detector))
        out.push_back(g);
    // The detector only sets flags: every frame comes out, the same pointer, in the same order.
    EXPECT_EQ(out, frames);
    std::vector<bool> marks;
    for (const Frame& f : frames)
        marks.push_back(f->sideway);
    return marks;
}

// Counts marked frames whose coordinate i * 0.25 lies in [from, to], both ends included.
std::size_t CountMarked(const std::vector<bool>& marks, double from, double to)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i] && i * 0.25 >= from && i * 0.25 <= to)
            ++n;
    return n;
}

TEST(SidewayDetector, AnSTurnOverASwitchCurvingBothWaysMarksItsFrames)
{
    const auto marked = Sideways({});
    // 401 is every frame from 0 to 100 m, so the default crossover marks that whole stretch.
    EXPECT_EQ(CountMarked(marked, 0, 100), 401u);
    struct Case {
        const char* what;
        Crossover crossover;
    };
    // Together with the marked cases below, these set the bounds: turns of 4.99 degrees fail and
    // 5.01 pass, curvature peaks of 60 fail and 60.5 pass, the heading must come back, the
    // curvature must change sign, and the switch must be near the turn.
    const Case unmarked[] = {
        {"no switch", {.switchAt = NAN}},
        {"a switch gone from the 100 m", {.switchAt = 40, .sAt = 150, .length = 300}},
        {"the first turn 4.99 degrees", {.turn = 4.99, .turnBack = 6.0}},
        {"the second turn 4.99 degrees", {.turn = 6.0, .turnBack = 4.99}},
        {"turns both ways", {.turn = 6.0, .turnBack = -6.0}},
        {"turns of 4.99 degrees", {.turn = 4.99, .turnBack = 4.99}},
        {"curvature to 60 only", {.curvatureAt30 = 60.0, .curvatureAt70 = -70.0}},
        {"curvature to -60 only", {.curvatureAt30 = 70.0, .curvatureAt70 = -60.0}},
        {"one way only", {.curvatureAt30 = 70.0, .curvatureAt70 = 70.0}},
    };
    for (const Case& c : unmarked) {
        const auto none = Sideways(c.crossover);
        EXPECT_EQ(CountMarked(none, 0, 1e9), 0u) << c.what;
    }
    EXPECT_EQ(CountMarked(Sideways({.turn = 5.01, .turnBack = 5.01}), 0, 100), 401u);
    // Moving the turn to 150 and the switch to 140 moves the marked stretch to [100, 200].
    EXPECT_EQ(CountMarked(Sideways({.switchAt = 140, .sAt = 150, .length = 300}), 100, 200), 401u);
    EXPECT_EQ(CountMarked(Sideways({.curvatureAt30 = 60.5, .curvatureAt70 = -60.5}), 0, 100), 401u);
}

TEST(SidewayDetector, HoldsEachFrameUntilTheNewestIsMoreThan100mAhead)
{
    VSidewayDetector detector;
    for (int i = 0; i <= 402; ++i) {
        // Frames advance 0.25 m each, and from 100.25 m (i = 401) each Put releases one, so after
        // i = 402 two of 403 frames have left and 401 are held.
        detector.Put(FrameAt(0.25 * i));
        EXPECT_EQ(TakeReady(detector).size(), 0.25 * i > 100 ? 1u : 0u) << 0.25 * i;
    }
    EXPECT_EQ(detector.GetHeldCount(), 401u);
}

TEST(SidewayDetector, JudgesNothingAtTheEndOfTheData)
{
    // A crossover within the last 100 m is never judged.
    const auto marks = Sideways({.length = 100.0});
    // With only 100 m of ride the newest frame never gets more than 100 m past the first, so every
    // frame leaves at Flush and none is marked.
    EXPECT_EQ(CountMarked(marks, 0, 1e9), 0u);
    // A frame already marked keeps its mark.
    VSidewayDetector detector;
    Frame f = FrameAt(0);
    f->sideway = true;
    detector.Put(f);
    detector.Put(FrameAt(150));
    // The frame at 150 releases the frame at 0, and its preset sideway flag stays set: the
    // detector sets marks but does not clear them.
    EXPECT_EQ(TakeReady(detector).size(), 1u);
    EXPECT_TRUE(f->sideway);
}

}  // namespace trackregistration_test
