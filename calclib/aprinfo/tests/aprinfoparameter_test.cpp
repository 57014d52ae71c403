/*
 * Tests the VAprinfoParameter container. It covers FindIndex on touching and gapped records,
 * Select over a coordinate range with a predicate and optional clipping, and Select for point
 * labels. It also checks that Add clears the isDefault flag and that At and Last throw on bad
 * access. It ends with VInterval Contains and Intersects, where open or closed ends decide the
 * touching cases. Lists are built by the List helper, which adds records through Add in the order
 * given.
 */
#include <gtest/gtest.h>

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/aprinfoparameter.h"

namespace aprinfoparameter_test {

namespace {

// Builds a list of basic records from (base, end) pairs. They are added in the given order without
// sorting, so tests can feed unsorted or overlapping input.
VAprinfoParameter<VAprinfoBasicRecord> List(std::initializer_list<std::pair<double, double>> ranges)
{
    VAprinfoParameter<VAprinfoBasicRecord> list;
    for (auto [b, e] : ranges) {
        VAprinfoBasicRecord r;
        r.base = b;
        r.end = e;
        list.Add(r);
    }
    return list;
}

// The value FindIndex returns when no record holds the coordinate: -1 cast to size_t, the largest
// size_t.
constexpr size_t kNone = static_cast<size_t>(-1);

TEST(AprinfoParameter, FindIndexLaterRecordHoldsTheBoundary)
{
    struct Case {
        double x;
        size_t index;
    };
    // The records [0,100) and [100,200) touch at 100, and per the cases 100 belongs to the later
    // record. The end of the last record, 200, belongs to no record, and -1 lies before the first.
    const auto touching = List({{0, 100}, {100, 200}});
    for (const Case& c : {Case{0, 0}, Case{100, 1}, Case{199.5, 1}, Case{200, kNone}, Case{-1, kNone}})
        EXPECT_EQ(touching.FindIndex(c.x), c.index) << c.x;
    // A coordinate in the gap between 100 and 150 gives kNone, and so does any coordinate in an
    // empty list.
    EXPECT_EQ(List({{0, 100}, {150, 200}}).FindIndex(120), kNone);
    EXPECT_EQ(List({}).FindIndex(0), kNone);
}

TEST(AprinfoParameter, SelectRecordsAndLabels)
{
    // The records are not sorted by base. The range 100..200 touches the first record at its end
    // and the second at its base, but only the record spanning 50..150 overlaps its inside.
    const auto list = List({{0, 100}, {200, 300}, {50, 150}});
    auto all = [](const VAprinfoBasicRecord&) { return true; };
    auto taken = list.Select(100, 200, all, false);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].base, 50);
    // With clipping on, the returned copy is cut to the range, so 50..150 becomes 100..150.
    auto clipped = list.Select(100, 200, all, true);
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0].base, 100);
    EXPECT_EQ(clipped[0].end, 150);
    // A range of one point takes the records with base < x < end.
    EXPECT_EQ(list.Select(60, 60, all, false).size(), 2u);
    // The predicate filters after the range test: all three records overlap 0..1000, but only
    // bases 200 and 50 pass base > 10.
    EXPECT_EQ(list.Select(0, 1000, [](const VAprinfoBasicRecord& r) { return r.base > 10; }, false).size(), 2u);

    VAprinfoParameter<VAprinfoCrossing> labels;
    for (double c : {5.0, 10.0, 15.0, 20.0, 25.0}) {
        VAprinfoCrossing l;
        l.coord = c;
        labels.Add(l);
    }
    // For point labels the range is closed at both ends, so the labels at 10, 15 and 20 are all
    // taken.
    const auto inside = labels.Select(10, 20);
    ASSERT_EQ(inside.size(), 3u);
    EXPECT_EQ(inside.front().coord, 10);
    EXPECT_EQ(inside.back().coord, 20);

    // The two km records share one span and differ only in len; HasPositiveLength keeps the one
    // with len 10.
    VAprinfoParameter<VAprinfoKmRecord> kms;
    VAprinfoKmRecord k;
    k.base = 0;
    k.end = 10;
    k.len = -10;
    kms.Add(k);
    k.len = 10;
    kms.Add(k);
    EXPECT_EQ(kms.Select(0, 10, HasPositiveLength, false).size(), 1u);
    // The first joint record keeps its default value and the second has value 2; each of the two
    // predicates picks exactly one of them here.
    VAprinfoParameter<VAprinfoChamJointRecord> joints;
    VAprinfoChamJointRecord j;
    j.end = 10;
    joints.Add(j);
    j.value = 2;
    joints.Add(j);
    EXPECT_EQ(joints.Select(0, 10, IsValueSet, false).size(), 1u);
    EXPECT_EQ(joints.Select(0, 10, IsStructureOrApproach, false).size(), 1u);
}

TEST(AprinfoParameter, AccessFailuresAndTheDefaultFlag)
{
    auto list = List({{0, 1}});
    // Add on a list flagged as default clears the flag.
    list.isDefault = true;
    list.Add(VAprinfoBasicRecord());
    EXPECT_FALSE(list.isDefault);
    // At past the end throws a VException whose location names the header that holds the check.
    try {
        list.At(2);
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Выход за пределы массива");
        EXPECT_EQ(e.GetDetails(), L"");
        EXPECT_NE(e.GetLocation().find(L"aprinfoparameter.h:"), std::wstring::npos);
    }
    // The const overloads of At and Last throw as well, as VSimpleException.
    const auto& constList = list;
    EXPECT_THROW(constList.At(2), VSimpleException);
    VAprinfoParameter<VAprinfoBasicRecord> empty;
    try {
        empty.Last();
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Список пуст");
    }
    const auto& constEmpty = empty;
    EXPECT_THROW(constEmpty.Last(), VSimpleException);
    EXPECT_EQ(list.Size(), 2u);
}

TEST(AprinfoParameter, IntervalContainsAndIntersects)
{
    // A one-point interval holds its point only when both ends are closed. A reversed interval
    // such as (10, 0) holds nothing.
    EXPECT_TRUE(VInterval(5, 5, true, true).Contains(5));
    EXPECT_FALSE(VInterval(5, 5, false, true).Contains(5));
    EXPECT_FALSE(VInterval(5, 5, true, false).Contains(5));
    for (double x : {-1.0, 0.0, 5.0, 10.0})
        EXPECT_FALSE(VInterval(10, 0, true, true).Contains(x));
    // Intervals that touch at 10 intersect only when both include that point. An interval lying
    // inside another intersects it.
    EXPECT_TRUE(VInterval(0, 10, true, false).Intersects(VInterval(10, 20, true, true)));
    EXPECT_FALSE(VInterval(0, 10, true, false).Intersects(VInterval(10, 20, false, true)));
    EXPECT_FALSE(VInterval(0, 10, false, false).Intersects(VInterval(0, 10, false, false)));
    EXPECT_TRUE(VInterval(0, 10, false, false).Intersects(VInterval(2, 3, true, true)));
}

}  // namespace

}  // namespace aprinfoparameter_test
