#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/oversteps/overstepfilterview.h"

namespace overstepfilterview_test {

namespace {

using Queue = VOverstepFilterView::Queue;

struct Dev {
    uint32_t word = 1;
    double coord = 100;
    int64_t degree = 2;
    double value = 25;
    bool restricts = false;
    bool excluded = false;
    VSpeeds speeds = VSpeeds(120, 80);
};

std::shared_ptr<VBasicOverstep> Make(const Dev& d)
{
    VOverstepData data;
    data.type = d.word;
    data.begin = data.end = data.coord = d.coord;
    data.degree = d.degree;
    data.value = d.value;
    data.length = 4;
    data.prkSpeeds = d.speeds;
    if (d.restricts)
        data.restrictedSpeeds = VSpeeds(40, 40);
    auto o = std::make_shared<VOverstepAnalysis>(data, 1, 1, 0);
    if (d.excluded)
        o->Exclude(L"Не оценивается");
    return o;
}

// The places, counted from the front, that the view walks.
std::vector<size_t> Walk(const VOverstepFilterView& view)
{
    std::vector<size_t> places;
    for (auto it = view.begin(); it != view.end(); ++it)
        places.push_back(it.GetIndex());
    return places;
}

}  // namespace

TEST(OverstepFilterView, WalksTheAcceptedInQueueOrder)
{
    const Queue queue = {Make({.word = 76}), Make({.word = 76, .excluded = true}), Make({.word = 21}),
                         Make({.word = 76}), Make({.word = 21, .restricts = true}), Make({.word = 22})};
    EXPECT_EQ(Walk(MakePrUView(queue)), (std::vector<size_t>{0, 3}));
    EXPECT_EQ(Walk(MakeLeftGapView(queue)), (std::vector<size_t>{2}));
    const VOverstepFilterView none = MakeExtraAnpView(queue);
    EXPECT_TRUE(none.begin() == none.end());
    EXPECT_EQ(none.begin().GetIndex(), queue.size());
    EXPECT_TRUE(Walk(MakeExtraAnpView(Queue())).empty());
}

// The first begin fixes the place: a deviation added in front afterwards
// does not move it, nor does one that the predicate would accept earlier.
TEST(OverstepFilterView, TheFirstBeginFixesThePlace)
{
    Queue queue = {Make({.word = 1}), Make({.word = 76}), Make({.word = 76})};
    const VOverstepFilterView view = MakePrUView(queue);
    EXPECT_EQ(view.begin().GetIndex(), 1u);
    queue.push_front(Make({.word = 76}));
    EXPECT_EQ(view.begin().GetIndex(), 1u);
    EXPECT_EQ(Walk(view), (std::vector<size_t>{1, 2, 3}));
    // A fresh view looks again.
    EXPECT_EQ(MakePrUView(queue).begin().GetIndex(), 0u);
    // A queue grown shorter than the place ends the walk instead of reading past it.
    queue.clear();
    EXPECT_TRUE(view.begin() == view.end());
}

TEST(OverstepFilterView, QualifiedPitsOfDegreeTwo)
{
    const uint32_t F1 = OVERSTEP_FLAG1, F2 = OVERSTEP_FLAG2;
    const Queue queue = {Make({.word = F1 | F2 | 6}), Make({.word = 6}), Make({.word = F2 | 5, .degree = 3}),
                         Make({.word = F2 | 5}), Make({.word = F1 | 5})};
    EXPECT_EQ(Walk(MakeQualifiedPitView(queue)), (std::vector<size_t>{0, 3}));
    EXPECT_TRUE(IsPitOverstep(queue[0]));
    EXPECT_TRUE(IsPitOverstepOnSide(queue[0], 1));
    EXPECT_TRUE(IsPitOverstepOnSide(queue[1], 1));
}

// Restricting deviations of the asked types whose rounded coordinate lies in
// the picket, its begin included and its end not.
TEST(OverstepFilterView, PicketRestrictions)
{
    const Queue queue = {Make({.word = 1, .coord = 99.4, .restricts = true}),
                         Make({.word = 1, .coord = 99.5, .restricts = true}),
                         Make({.word = 1, .coord = 150}),
                         Make({.word = 4, .coord = 150, .restricts = true}),
                         Make({.word = 2, .coord = 199.4, .restricts = true}),
                         Make({.word = 2, .coord = 199.5, .restricts = true})};
    const uint32_t types[] = {1, 2};
    EXPECT_EQ(Walk(MakePicketRestrictionView(queue, VOverstepTypeSet(types), VInterval(100, 200, true, false))),
              (std::vector<size_t>{1, 4}));
}

// Profile irregularities that the degree-2 condition of their speeds holds
// (the test condition of degree 2: values from 20 up to 30, speeds set).
TEST(OverstepFilterView, ProfileIrregularitiesOfDegreeTwo)
{
    const Queue queue = {Make({.word = 90, .value = 19.9}), Make({.word = 90, .value = 20}),
                         Make({.word = 90, .value = 29.9}), Make({.word = 90, .value = 30}),
                         Make({.word = 90, .value = 25, .speeds = VSpeeds()}), Make({.word = 83, .value = 25})};
    EXPECT_EQ(Walk(MakeJaggyProfileView(queue)), (std::vector<size_t>{1, 2}));
}

}  // namespace overstepfilterview_test
