#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "calclib/detection/mergedegrees.h"

namespace mergedegrees_test {

// A record as the passes see it: a degree and the [begin, end] of its run.
struct Rec {
    long degree;
    double begin;
    double end;
    int joins = 0;
};
using Ptr = std::shared_ptr<Rec>;

auto DegreeOf = [](const Ptr& r) { return r->degree; };
auto LengthOf = [](const Ptr& r) { return r->end - r->begin; };
auto Join = [](Ptr& a, const Ptr& b) {
    a->begin = std::min(a->begin, b->begin);
    a->end = std::max(a->end, b->end);
    ++a->joins;
};

std::deque<Ptr> Queue(std::initializer_list<Rec> recs)
{
    std::deque<Ptr> q;
    for (const Rec& r : recs)
        q.push_back(std::make_shared<Rec>(r));
    return q;
}

std::vector<std::vector<double>> Shape(const std::deque<Ptr>& q)
{
    std::vector<std::vector<double>> out;
    for (const Ptr& r : q)
        out.push_back({double(r->degree), r->begin, r->end});
    return out;
}

TEST(RemoveShortOfDegree, DropsOnlyTheNamedDegreeBelowTheBound)
{
    auto q = Queue({{2, 0, 1.99}, {3, 5, 5.5}, {2, 10, 12}, {2, 20, 21}});
    RemoveShortOfDegree(q, 2, 2.0, DegreeOf, LengthOf);
    // Exactly the bound stays; the other degree is untouched; order kept.
    EXPECT_EQ(Shape(q), (std::vector<std::vector<double>>{{3, 5, 5.5}, {2, 10, 12}}));
}

TEST(MergeDegrees, ShortHigherDegreeInsideALowerRunJoinsItsPieces)
{
    // Degree 2 from 0 to 9, a 1 m degree-3 record, degree 2 again to 20.
    auto q = Queue({{2, 0, 9}, {3, 9, 10}, {2, 10, 20}});
    MergeDegrees(q, 3, 2, 2.0, 2.0, DegreeOf, LengthOf, Join);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(Shape(q), (std::vector<std::vector<double>>{{2, 0, 20}}));
    EXPECT_EQ(q.front()->joins, 1);
}

TEST(MergeDegrees, LongHigherDegreeSeparatesItsNeighbours)
{
    auto q = Queue({{2, 0, 9}, {3, 9, 12}, {2, 12, 20}});
    MergeDegrees(q, 3, 2, 2.0, 2.0, DegreeOf, LengthOf, Join);
    EXPECT_EQ(q.size(), 3u);
}

TEST(MergeDegrees, ARunOfSeveralNeighboursBecomesOneAndLaterPairsStaySeparate)
{
    auto q = Queue({{1, 0, 1}, {1, 1, 2}, {1, 2, 3}, {4, 3, 3.5}, {1, 4, 30}, {0, 30, 31}, {1, 31, 40}});
    MergeDegrees(q, 2, 1, 20.0, 20.0, DegreeOf, LengthOf, Join);
    // The first three join into 3 m, then fall below 20 m; degree 4 and 0
    // separate and are never removed.
    EXPECT_EQ(Shape(q),
              (std::vector<std::vector<double>>{{4, 3, 3.5}, {1, 4, 30}, {0, 30, 31}}));
}

TEST(MergeDegrees, TheLowerBoundIsCheckedAfterTheJoin)
{
    // Each piece alone is below 10 m, joined they are 12 m.
    auto q = Queue({{3, 0, 6}, {4, 6, 7}, {3, 7, 12}});
    MergeDegrees(q, 4, 3, 10.0, 10.0, DegreeOf, LengthOf, Join);
    EXPECT_EQ(Shape(q), (std::vector<std::vector<double>>{{3, 0, 12}}));
}

TEST(MergeDegrees, WorksOnAVector)
{
    std::vector<Ptr> q;
    for (const Rec& r : {Rec{2, 0, 5}, Rec{2, 5, 6}})
        q.push_back(std::make_shared<Rec>(r));
    MergeDegrees(q, 3, 2, 0.0, 2.0, DegreeOf, LengthOf, Join);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_DOUBLE_EQ(LengthOf(q.front()), 6.0);
}

} // namespace mergedegrees_test
