/*
 * Drives VWorstOverstepSelector through its public queue. Deviations go in with Put, and selected
 * ones come out through the TakeReady, DrainAfterFlush and DrainAfterFinish helpers. CoordsOf
 * reduces the results to coordinates for comparison. Each test builds its own selector, so no
 * state passes between tests. The cases cover when a deviation joins the pending group, which ones
 * a resolution keeps, the output order along the travel, the hold-back of the newest selected
 * deviation, the disabled mode, the worse-than order per instruction, a record whose coordinate is
 * no number, the destructor's log lines and a context without options.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/testing/logcapture.h"
#include "calclib/detection/detectiontuning.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/detection/testing/fakeridesituation.h"
#include "calclib/detection/worstoverstepselector.h"

namespace worstoverstepselector_test {

using testing_support::CoordsOf;
using testing_support::FakeRideSituation;
using testing_support::MakeTestRideContext;
using testing_support::DrainAfterFinish;
using testing_support::DrainAfterFlush;
using testing_support::LogCapture;
using testing_support::MakeDetectOptions;
using testing_support::MakeOverstep;
using testing_support::MakeOverstepAt;
using testing_support::TakeReady;
using testing_support::VOverstepSpec;

const std::wstring kCdi = L"ЦДИ-436/р";
const std::wstring kCp = L"ЦП-617";

// Defaults: group 30 m, direction -1 (coordinates increase, so the output runs ascending),
// instruction kCp and default tuning.
std::unique_ptr<VWorstOverstepSelector> MakeSelector(double group = 30, int direction = -1,
                                                     const std::wstring& instruction = kCp, bool enabled = true)
{
    FakeRideSituation situation;
    const VRideContext context = MakeTestRideContext(situation, {.instruction = instruction});
    auto selector = std::make_unique<VWorstOverstepSelector>(group, enabled, context, VDetectionTuning{});
    selector->SetDirection(direction);
    return selector;
}

TEST(WorstOverstepSelector, NeighboursCloserThanTheGroupDistanceStayPending)
{
    auto selector = MakeSelector();
    for (double c : {100.0, 110.0, 120.0, 130.0})
        selector->Put(MakeOverstepAt(c, c));
    // Each deviation lies 10 m from the previous one, closer than 30 m, so every Put joins. Empty
    // is true because nothing has been selected yet.
    EXPECT_EQ(selector->GetPendingCount(), 4u);
    EXPECT_TRUE(selector->Empty());
    const VInterval range = selector->GetCoordRange();
    EXPECT_EQ(range.begin, 100);
    EXPECT_EQ(range.end, 130);
    EXPECT_TRUE(range.beginClosed && range.endClosed);
    // 30 m from the last one is not closer than 30 m: the group resolves,
    // keeping only the worst (the deviations are more than 4 m apart, so
    // all four leave).
    selector->Put(MakeOverstepAt(160, 1));
    EXPECT_EQ(selector->GetPendingCount(), 1u);
    // The values equal the coordinates, so 130 is picked first, then 120, 110 and 100, and they
    // are sorted ascending. TakeReady stops while 130 is the only one left, since Ready needs two.
    EXPECT_EQ(CoordsOf(TakeReady(*selector)), (std::vector<double>{100, 110, 120}));
    // Flush resolves the lone 160 behind the held 130; only the part from the head onward is
    // sorted.
    EXPECT_EQ(CoordsOf(DrainAfterFlush(*selector)), (std::vector<double>{130, 160}));
}

TEST(WorstOverstepSelector, GroupDistanceEdge)
{
    // Joining needs a distance strictly below 30 m. A gap of 29 joins, while 30 and 40 resolve the
    // first deviation alone and leave one pending.
    for (const auto& [gap, joins] : std::vector<std::pair<double, bool>>{{29, true}, {30, false}, {40, false}}) {
        auto selector = MakeSelector();
        selector->Put(MakeOverstepAt(100));
        selector->Put(MakeOverstepAt(100 + gap));
        EXPECT_EQ(selector->GetPendingCount(), joins ? 2u : 1u) << gap;
        DrainAfterFlush(*selector);
    }
}

// 0, 3 and 20 m, the one at 3 m worst: it drops the one at 0 m (within
// 4 m), then 20 m is chosen; the result runs along the travel.
TEST(WorstOverstepSelector, ResolveKeepsTheWorstAndDropsItsNearNeighbours)
{
    for (const int direction : {-1, 1}) {
        auto selector = MakeSelector(30, direction);
        selector->Put(MakeOverstepAt(0, 10, 2));
        selector->Put(MakeOverstepAt(3, 10, 3));
        selector->Put(MakeOverstepAt(20, 10, 1));
        const auto out = CoordsOf(DrainAfterFlush(*selector));
        // Sorting uses the coordinates times minus the direction. For +1 the keys are -3 and -20,
        // so 20 comes first.
        EXPECT_EQ(out, direction < 0 ? (std::vector<double>{3, 20}) : (std::vector<double>{20, 3}));
    }
}

TEST(WorstOverstepSelector, NearDistanceIsMeasuredBetweenEnds)
{
    auto selector = MakeSelector();
    VOverstepSpec worst{.coord = 50, .value = 5, .degree = 3, .halfWidth = 2};  // [48, 52]
    selector->Put(MakeOverstep(worst));
    // Distance is taken from the worst's ends, not its centre. 56 lies 6 m from the centre but 4 m
    // from the end at 52, and 4 ≤ 4 drops it.
    selector->Put(MakeOverstepAt(56, 9, 2));  // 4 m from the end: dropped
    selector->Put(MakeOverstepAt(43.9, 9, 2));  // 4.1 m from the begin: kept
    // CoordsOf reports 43.9 as 44.
    EXPECT_EQ(CoordsOf(DrainAfterFinish(*selector)), (std::vector<double>{44, 50}));
}

// The near distance is the ride's tuning value: a wider one drops more.
TEST(WorstOverstepSelector, NearDistanceFromTheRideTuning)
{
    VDetectionTuning tuning;
    for (const double near : {4.0, 6.0}) {
        // The selector is built inside the scope, so it sees the overridden waveSelectorDistance.
        testing_support::VScopedTuning scoped(tuning);
        scoped->waveSelectorDistance = near;
        FakeRideSituation situation;
        VWorstOverstepSelector selector(30, true, MakeTestRideContext(situation, {.instruction = kCp}), tuning);
        selector.SetDirection(-1);
        selector.Put(MakeOverstepAt(100, 1, 3));
        selector.Put(MakeOverstepAt(105, 1, 2));
        // The two deviations lie 5 m apart. With a near distance of 4 both survive (2 out); with 6
        // the worse one at 100 drops the one at 105 (1 out).
        EXPECT_EQ(DrainAfterFlush(selector).size(), near < 5 ? 2u : 1u);
    }
    // Once each scope ends, the tuning holds its default again.
    EXPECT_EQ(tuning.waveSelectorDistance, VDetectionTuning().waveSelectorDistance);
}

// Without a tuning file the ride's values are the defaults.
TEST(DetectionTuning, DefaultsWithoutATuningFile)
{
    const VDetectionTuning tuning = ResolveDetectionTuning();
    EXPECT_EQ(tuning.waveSelectorDistance, 4.0);
    EXPECT_FALSE(tuning.roundToLess);
    EXPECT_FALSE(tuning.testRunTotalRestrict);
}

TEST(WorstOverstepSelector, OneSelectedDeviationWaits)
{
    auto selector = MakeSelector();
    selector->Put(MakeOverstepAt(100));
    selector->Put(MakeOverstepAt(200));  // resolves the group of 100
    // One selected deviation is not Ready, which needs two, yet the selector is not Empty either.
    EXPECT_FALSE(selector->Ready());
    EXPECT_FALSE(selector->Empty());
    // 300 resolves 200, so the output holds 100 and 200, and the front one can be taken.
    selector->Put(MakeOverstepAt(300));
    EXPECT_EQ(CoordsOf(TakeReady(*selector)), std::vector<double>{100});
    EXPECT_EQ(CoordsOf(DrainAfterFlush(*selector)), (std::vector<double>{200, 300}));
}

TEST(WorstOverstepSelector, NotEnabledPassesEverything)
{
    auto selector = MakeSelector(30, -1, kCp, false);
    for (double c : {5.0, 6.0, 5.5})
        selector->Put(MakeOverstepAt(c));
    // When disabled, Put skips grouping: nothing is pending, and the output keeps the arrival
    // order unsorted, with 5.5 reported as 6.
    EXPECT_EQ(selector->GetPendingCount(), 0u);
    EXPECT_EQ(CoordsOf(DrainAfterFlush(*selector)), (std::vector<double>{5, 6, 6}));
}

// Which of two deviations 1 m apart the selector keeps, per instruction.
TEST(WorstOverstepSelector, WorseThanPerInstruction)
{
    const VSpeeds in = VSpeeds(120, 80);
    // Under kCdi an exact tie is broken by the larger coordinate. Under kCp an exact tie keeps the
    // earlier one.
    const struct {
        const char* name;
        std::wstring instruction;
        VOverstepSpec a, b;  // a at 100, b at 101
        bool keepsB;
    } cases[] = {
        {"cp: higher degree", kCp, {.value = 50, .degree = 2}, {.value = 10, .degree = 3}, true},
        {"cp: same degree, larger value", kCp, {.value = 10, .degree = 2}, {.value = 11, .degree = 2}, true},
        {"cp: equal keeps the earlier", kCp, {.value = 10, .degree = 2}, {.value = 10, .degree = 2}, false},
        {"cp: restriction does not count", kCp, {.value = 10, .degree = 3},
         {.value = 5, .degree = 2, .restricted = VSpeeds(60, 60)}, false},
        {"cdi: the restricting one", kCdi, {.value = 50, .degree = 4},
         {.value = 5, .degree = 2, .restricted = VSpeeds(60, 60)}, true},
        {"cdi: the lower restriction", kCdi, {.degree = 3, .restricted = VSpeeds(60, 60)},
         {.degree = 3, .restricted = VSpeeds(40, 60)}, true},
        {"cdi: more points", kCdi, {.value = 9, .penalty = 20}, {.value = 5, .penalty = 21}, true},
        {"cdi: larger value", kCdi, {.value = 9, .penalty = 20}, {.value = 10, .penalty = 20}, true},
        {"cdi: shorter", kCdi, {.value = 9, .length = 4}, {.value = 9, .length = 3}, true},
        {"cdi: longer", kCdi, {.value = 9, .length = 3}, {.value = 9, .length = 4}, false},
        {"cdi: same length, larger coordinate", kCdi, {.value = 9, .length = 3}, {.value = 9, .length = 3}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two deviations are 1 m apart, inside both the group distance and the near distance,
        // so exactly one of them survives.
        VOverstepSpec a = c.a, b = c.b;
        a.coord = 100;
        b.coord = 101;
        // Both get the same speeds, so only the fields listed per case decide.
        a.speeds = b.speeds = in;
        auto selector = MakeSelector(30, -1, c.instruction);
        selector->Put(MakeOverstep(a));
        selector->Put(MakeOverstep(b));
        EXPECT_EQ(CoordsOf(DrainAfterFlush(*selector)), std::vector<double>{c.keepsB ? 101.0 : 100.0});
    }
}

// A record whose ends are no numbers is near nothing; it must still leave
// the group once selected, or the resolution would never end.
TEST(WorstOverstepSelector, DamagedRecordDoesNotHangTheResolution)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto selector = MakeSelector();
    // The NaN record is below 30 m from nothing, so the next Put resolves it alone. It is the
    // worst (degree 4) and is erased from pending by identity.
    selector->Put(MakeOverstep({.coord = nan, .value = 99, .degree = 4}));
    selector->Put(MakeOverstepAt(10, 1, 1));
    // The 10 m record comes out too, because the NaN ends could not drop it.
    EXPECT_EQ(DrainAfterFlush(*selector).size(), 2u);
}

TEST(WorstOverstepSelector, DestructorReportsWhatEachBufferHolds)
{
    using Texts = std::vector<std::wstring>;
    const std::wstring input = L"VWorstOverstepSelector: input buffer is not empty";
    const std::wstring output = L"VWorstOverstepSelector: output buffer is not empty";
    // Returns the level-1 log texts written while a selector is filled and then destroyed at the
    // end of the inner block.
    const auto reported = [](const std::function<void(VWorstOverstepSelector&)>& fill) {
        LogCapture log;
        {
            auto selector = MakeSelector();
            fill(*selector);
        }
        return log.TextsAtLevel(1);
    };
    // 100 moves 0 into the output and stays pending itself, so both buffers are reported, input
    // first.
    EXPECT_EQ(reported([](VWorstOverstepSelector& s) {
                  s.Put(MakeOverstepAt(0));
                  s.Put(MakeOverstepAt(100));  // 0 selected, 100 pending
              }),
              (Texts{input, output}));
    EXPECT_EQ(reported([](VWorstOverstepSelector& s) { s.Put(MakeOverstepAt(0)); }), Texts{input});
    // Flush moves 0 into the output without it being taken, so only the output line is written.
    EXPECT_EQ(reported([](VWorstOverstepSelector& s) {
                  s.Put(MakeOverstepAt(0));
                  s.Flush();
              }),
              Texts{output});
    // After draining, both queues are empty and the log stays silent.
    EXPECT_EQ(reported([](VWorstOverstepSelector& s) {
                  s.Put(MakeOverstepAt(0));
                  DrainAfterFlush(s);
              }),
              Texts{});
}

TEST(WorstOverstepSelector, ContextWithoutOptionsIsRefused)
{
    // A default VRideContext carries no detect options, so the constructor throws while building
    // its comparer.
    EXPECT_ANY_THROW(VWorstOverstepSelector(30, true, VRideContext(), VDetectionTuning()));
}

}  // namespace worstoverstepselector_test
