#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <limits>
#include <memory>
#include <queue>
#include <stdexcept>
#include <vector>

#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_order.h"
#include "calclib/oversteps/testing/fakes.h"

namespace overstep_order_test {

namespace {

// A deviation with the facts the severity order reads; the penalty is kept
// as a stored number.
struct Dev {
    double coord = 1000;
    int64_t degree = 2;
    double value = 10;
    double length = 5;
    int penalty = 0;
    VSpeeds restricted = VSpeeds();  // below the permitted 120/80 restricts
};

VOverstepPtr Make(const Dev& d)
{
    VOverstepData data;
    data.begin = data.end = data.coord = d.coord;
    data.degree = d.degree;
    data.value = d.value;
    data.length = d.length;
    data.prkSpeeds = VSpeeds(120, 80);
    data.restrictedSpeeds = d.restricted;
    return std::make_shared<VOverstepAnalysis>(data, 1, 1, d.penalty);
}

VDetectOptions Instruction(const wchar_t* value)
{
    VDetectOptions options;
    options.GetOption(L"INSTRUCTION").SetValue(value);
    return options;
}

VOverstepPtr At(double coord)
{
    Dev d;
    d.coord = coord;
    return Make(d);
}

}  // namespace

// Each row: whether a is less severe than b, and b than a, under
// "ЦДИ-436/р" and under "ЦП-617".
TEST(OverstepSeverity, ExamplesUnderBothInstructions)
{
    const VSpeed x = VSpeed::NotSet;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        Dev a, b;
        bool cdiAB, cdiBA, cpAB, cpBA;
    } cases[] = {
        {"restricting degree 2 beats non-restricting degree 4",
         {.degree = 4, .value = 50}, {.degree = 2, .restricted = VSpeeds(60, x)}, true, false, false, true},
        {"lower restricted speed beats points and value",
         {.value = 30, .penalty = 150, .restricted = VSpeeds(60, x)}, {.value = 10, .penalty = 100,
                                                                      .restricted = VSpeeds(40, x)},
         true, false, false, true},
        {"more points", {.value = 30, .penalty = 40}, {.value = 10, .penalty = 100}, true, false, false, true},
        {"equal values: the shorter", {.value = 25, .length = 10}, {.value = 25, .length = 6}, true, false, false,
         false},
        {"all equal but the place", {.coord = 1000}, {.coord = 1001}, true, false, false, false},
        {"degree 3 of value 10 beats degree 2 of value 40 but by the value", {.degree = 2, .value = 40},
         {.degree = 3, .value = 10}, false, true, true, false},
        {"value no number", {.value = nan}, {.value = 10, .length = 1}, false, false, false, false},
        // Each restricted set lower than the other in one category: both
        // ways less severe.
        {"crossed restrictions", {.restricted = VSpeeds(60, 40)}, {.restricted = VSpeeds(40, 60)}, true, true,
         false, false},
    };
    const VDetectOptions cdi = Instruction(L"ЦДИ-436/р");
    const VDetectOptions cp = Instruction(L"ЦП-617");
    const OverstepSeverityLess cdiLess(cdi);
    const OverstepSeverityLess cpLess(cp);
    for (const auto& c : cases) {
        const VOverstepPtr a = Make(c.a);
        const VOverstepPtr b = Make(c.b);
        EXPECT_EQ(cdiLess(a, b), c.cdiAB) << c.name;
        EXPECT_EQ(cdiLess(b, a), c.cdiBA) << c.name;
        EXPECT_EQ(cpLess(a, b), c.cpAB) << c.name;
        EXPECT_EQ(cpLess(b, a), c.cpBA) << c.name;
    }
}

// The comparator asks the options at each comparison.
TEST(OverstepSeverity, FollowsTheOptionsItWasGiven)
{
    VDetectOptions options = Instruction(L"ЦДИ-436/р");
    const OverstepSeverityLess less(options);
    const VOverstepPtr restricting = Make({.degree = 2, .restricted = VSpeeds(60, VSpeed::NotSet)});
    const VOverstepPtr severe = Make({.degree = 4});
    EXPECT_TRUE(less(severe, restricting));
    options.GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    EXPECT_FALSE(less(severe, restricting));
}

TEST(OverstepSeverity, WorstIsTheFirstOfTheMostSevere)
{
    const VDetectOptions cp = Instruction(L"ЦП-617");
    const OverstepSeverityLess less(cp);
    std::vector<VOverstepPtr> three = {At(300), At(100), At(200)};
    EXPECT_EQ(FindWorstOverstep(three.begin(), three.end(), less), three.begin());

    std::vector<VOverstepPtr> mixed = {Make({.degree = 2, .value = 40}), Make({.degree = 3, .value = 10}),
                                       Make({.degree = 3, .value = 12}), Make({.degree = 3, .value = 12}),
                                       Make({.degree = 1, .value = 90})};
    EXPECT_EQ(FindWorstOverstep(mixed, less), mixed.begin() + 2);

    std::vector<VOverstepPtr> empty;
    EXPECT_EQ(FindWorstOverstep(empty, less), empty.end());

    // Under "ЦДИ-436/р" the greater rounded coordinate decides a tie, in
    // either order of the sequence.
    const VDetectOptions cdi = Instruction(L"ЦДИ-436/р");
    const OverstepSeverityLess cdiLess(cdi);
    std::vector<VOverstepPtr> pair = {At(1000.4), At(1001)};
    EXPECT_EQ((*FindWorstOverstep(pair, cdiLess))->GetCoord(), 1001);
    std::swap(pair[0], pair[1]);
    EXPECT_EQ((*FindWorstOverstep(pair, cdiLess))->GetCoord(), 1001);
}

// The queue form answers one of the queue's own elements; an empty queue
// has none and says so (the range form gives the end instead).
TEST(OverstepSeverity, WorstOfAQueue)
{
    const VDetectOptions cp = Instruction(L"ЦП-617");
    const std::deque<VOverstepPtr> equal = {At(300), At(100)};
    EXPECT_EQ(&FindWorstOverstep(equal, cp), &equal.front());
    const std::deque<VOverstepPtr> mixed = {Make({.degree = 2}), Make({.degree = 4}), Make({.degree = 3})};
    EXPECT_EQ(&FindWorstOverstep(mixed, cp), &mixed[1]);

    const std::deque<VOverstepPtr> empty;
    try {
        FindWorstOverstep(empty, cp);
        ADD_FAILURE() << "no error for an empty queue";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Item not found overstep_order.cpp:", 0), 0u) << e.what();
    }
}

// Side-wear deviations order by division, then kilometre, as unsigned
// numbers: a place outside every kilometre goes last.
TEST(WearOverstepOrder, ByDivisionThenKilometreUnknownLast)
{
    testing_support::FakeTrackSituation situation;
    const uint64_t division2 = uint64_t{2} << 32;
    situation.SetStretches(&VTrackSituation::GetKmDivisionIndex, {{0, division2 | 7}, {1000, division2 | 8}, {2000, (uint64_t{1} << 32) | 9}});
    const WearOverstepKmLess less(situation);
    const VOverstepPtr outside = At(-10), km7 = At(500), km8 = At(1500), division1 = At(2500);
    EXPECT_TRUE(less(km7, km8));
    EXPECT_FALSE(less(km8, km7));
    EXPECT_TRUE(less(division1, km7));
    EXPECT_TRUE(less(km8, outside));
    EXPECT_FALSE(less(outside, km8));
    EXPECT_FALSE(less(km7, At(999.4)));
    // The rounded coordinate decides: 999.5 rounds up into kilometre 8.
    EXPECT_TRUE(less(km7, At(999.5)));
}

// The comparator judges by the options it is given, whatever the
// process-wide decoding modes say (or whether they are loaded at all).
TEST(OverstepSeverity, JudgesByTheRideOptionsNotThePublished)
{
    const VSingleton<VDetectOptions>::VScopedOverride unloaded;
    const VOverstepPtr restricting = Make({.degree = 2, .restricted = VSpeeds(60, VSpeed::NotSet)});
    const VOverstepPtr severe = Make({.degree = 4});
    const VDetectOptions cdi = Instruction(L"ЦДИ-436/р");
    const VDetectOptions cp = Instruction(L"ЦП-617");
    EXPECT_TRUE(OverstepSeverityLess(cdi)(severe, restricting));
    EXPECT_FALSE(OverstepSeverityLess(cp)(severe, restricting));
    VSingleton<VDetectOptions>::Instance().GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    VSingleton<VDetectOptions>::SetInitialized();
    EXPECT_TRUE(OverstepSeverityLess(cdi)(severe, restricting));
    VSingleton<VDetectOptions>::Instance().GetOption(L"INSTRUCTION").SetValue(L"ЦДИ-436/р");
    VSingleton<VDetectOptions>::Publish();
    EXPECT_FALSE(OverstepSeverityLess(cp)(severe, restricting));
}

TEST(OverstepPlaceOrder, HeapsOrderByRoundedCoordinate)
{
    std::priority_queue<VOverstepPtr, std::vector<VOverstepPtr>, OverstepPlaceGreater> ascending;
    std::priority_queue<VOverstepPtr, std::vector<VOverstepPtr>, OverstepPlaceLess> descending;
    // Made in an order that their addresses would not give.
    for (double coord : {300.0, 100.0, 200.0}) {
        ascending.push(At(coord));
        descending.push(At(coord));
    }
    for (double coord : {100.0, 200.0, 300.0}) {
        EXPECT_EQ(ascending.top()->GetCoord(), coord);
        ascending.pop();
    }
    for (double coord : {300.0, 200.0, 100.0}) {
        EXPECT_EQ(descending.top()->GetCoord(), coord);
        descending.pop();
    }

    // Rounded coordinates: 99.6 and 100.4 are one place.
    EXPECT_FALSE(OverstepPlaceLess()(At(99.6), At(100.4)));
    EXPECT_FALSE(OverstepPlaceLess()(At(100.4), At(99.6)));
    EXPECT_TRUE(OverstepPlaceLess()(At(99.4), At(100.4)));

    // A coordinate that is no number keeps its place after the others.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<VOverstepPtr> withNan = {At(nan), At(5), At(nan), At(1), At(3)};
    std::sort(withNan.begin(), withNan.end(), OverstepPlaceLess());
    EXPECT_EQ(withNan[0]->GetCoord(), 1);
    EXPECT_EQ(withNan[2]->GetCoord(), 5);
    EXPECT_TRUE(std::isnan(withNan[3]->GetCoord()) && std::isnan(withNan[4]->GetCoord()));
}

}  // namespace overstep_order_test
