/*
 * Tests the free helpers that pick oversteps out of a queue. Finders take an iterator range and
 * return the first match or the range's end. Remove-style filters return a new end to pass to
 * erase and keep the order of what remains. Smaller checks cover RoundedExtent, speed text and
 * streaming, integer intervals and the parameter point list. Make builds each record with the
 * incoming speeds kIn; only records flagged as restricting get kRestricted, and the rest get a
 * default VSpeeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "calclib/detection/overstepselection.h"
#include "calclib/detection/testing/detectiontesting.h"
#include "calclib/norms/penaltytables.h"
#include "calclib/oversteps/overstep_types.h"

namespace overstepselection_test {

using testing_support::MakeOverstep;
using testing_support::VOverstepSpec;

const VSpeeds kIn = VSpeeds(120, 80);
const VSpeeds kRestricted = VSpeeds(60, 60);

VOverstepPtr Make(double coord, uint32_t type, bool restricts, double value = 0, int64_t degree = 0,
                  double length = 0)
{
    return MakeOverstep({.coord = coord, .value = value, .length = length, .degree = degree, .type = type,
                         .speeds = kIn, .restricted = restricts ? kRestricted : VSpeeds()});
}

// Turns an iterator into a position, so that expectations read as indices; the range's end maps to
// the queue's size.
std::size_t IndexOf(const std::deque<VOverstepPtr>& q, std::deque<VOverstepPtr>::const_iterator it)
{
    return static_cast<std::size_t>(it - q.begin());
}

TEST(OverstepSelection, RestrictingInHalfOpenInterval)
{
    const std::unordered_set<uint32_t> types{5, 6};
    const VInterval interval(100, 200, true, false);
    const std::deque<VOverstepPtr> q = {
        Make(200, 5, true),     // upper end: out
        Make(150, 9, true),     // type not listed
        Make(150, 6, false),    // restricts nothing
        Make(99.4, 5, true),    // rounds to 99: out
        Make(99.5, 6, true),    // rounds to 100: in
        Make(120, 5, true),
    };
    // The coordinate is rounded to a whole metre before the half-open [100, 200) check: 99.5
    // becomes 100 and is in, 99.4 becomes 99 and 200 are out. The first match is index 4, ahead of
    // the one at 120.
    auto it = FindRestrictingInRange(q.begin(), q.end(), types, interval);
    EXPECT_EQ(IndexOf(q, it), 4u);
    // Walking on from the next position finds the following match.
    it = FindRestrictingInRange(std::next(it), q.end(), types, interval);
    EXPECT_EQ(IndexOf(q, it), 5u);
    EXPECT_EQ(FindRestrictingInRange(std::next(it), q.end(), types, interval), q.end());
}

TEST(OverstepSelection, UnrestrictedAccelerationByMetre)
{
    const std::set<uint32_t> types{20100, 20101, 56};
    const VInterval interval(0, 500, true, true);
    std::deque<VOverstepPtr> q = {
        Make(300, 56, false),     // listed but no acceleration type
        Make(300, 20100, true),   // restricts
        Make(1700, 20101, false), // metre 700: out
        Make(1300, 20101, false), // metre 300: in
    };
    for (auto& o : q) {
        VOverstepData d = o->GetData();
        // The way coordinate gets unit (coord / 1000) + 1 and offset coord mod 1000, and the
        // interval is tested against that offset: 1700 gives 700 and is out, 1300 gives 300 and is
        // in. Each record is rebuilt from a copy of its data and replaces its pointer in the
        // queue.
        d.wayCoord = VWayCoord(static_cast<int32_t>(d.coord / 1000) + 1, static_cast<float>(std::fmod(d.coord, 1000)));
        o = std::make_shared<VBasicOverstep>(d);
    }
    EXPECT_EQ(IndexOf(q, FindUnrestrictedAccelerationInRange(q.cbegin(), q.cend(), types, interval)), 3u);
}

TEST(OverstepSelection, CountedPitOfDegree2)
{
    const uint32_t variant = 33554437u;  // type 5, variant 2
    auto excluded = Make(1, variant, false, 0, 2);
    excluded->Exclude(L"x");
    const std::deque<VOverstepPtr> q = {
        excluded,
        Make(2, 5, false, 0, 2),           // no variant
        Make(3, variant, false, 0, 3),     // degree 3
        Make(4, variant, true, 0, 2),      // restricts
        Make(5, 50331654u, false, 0, 2),   // type 6, variant 3: counted
    };
    // Only the last record passes: the others are excluded, lack a variant, are of degree 3, or
    // restrict. With only type 5 listed, the last one no longer counts and the search returns end.
    EXPECT_EQ(IndexOf(q, FindCountedPitDegree2(q.begin(), q.end(), PitTypes)), 4u);
    const std::unordered_set<uint32_t> onlyLeft{5};
    EXPECT_EQ(FindCountedPitDegree2(q.begin(), q.end(), onlyLeft), q.end());
}

TEST(OverstepSelection, MarkedProfileDeviation)
{
    const std::set<uint32_t> types{90};
    auto marked = Make(1, 90, false);
    // The mark must match exactly. otherMark's comment differs only in letter case and does not
    // count, nor does a marked record whose type is not listed or that has been excluded.
    marked->AddComment(L"П");
    auto otherMark = Make(2, 90, false);
    otherMark->AddComment(L"п");
    std::deque<VOverstepPtr> q = {otherMark, Make(3, 13, false)};
    EXPECT_FALSE(HasMarkedProfileDeviation(q.begin(), q.end(), types));
    q.push_back(marked);
    EXPECT_TRUE(HasMarkedProfileDeviation(q.begin(), q.end(), types));
    EXPECT_FALSE(HasMarkedProfileDeviation(q.begin(), q.end(), std::set<uint32_t>{13}));
    marked->Exclude(L"x");
    EXPECT_FALSE(HasMarkedProfileDeviation(q.begin(), q.end(), types));
}

TEST(OverstepSelection, LargestValueFirstOfEquals)
{
    const uint32_t variant = 50331653u;
    const std::deque<VOverstepPtr> pits = {
        Make(1, variant, false, 12, 2), Make(2, variant, false, 15, 2), Make(3, variant, false, 15, 2),
        Make(4, variant, false, 40, 3), Make(5, 5, false, 50, 2),
    };
    // Of the two equal largest values, the first, index 1, wins. The degree-3 record with 40 and
    // the plain type with 50 are not candidates.
    EXPECT_EQ(IndexOf(pits, FindLargestPitVariant(pits.begin(), pits.end())), 1u);
    auto excluded = Make(1, 10083, false, 99);
    excluded->Exclude(L"x");
    const std::deque<VOverstepPtr> anp = {excluded, Make(2, 10083, false, 0.5), Make(3, 10083, false, 0.7),
                                          Make(4, 56, false, 5), Make(5, 10083, false, 0.7)};
    // The excluded 99 and the other type's 5 are skipped, and the first 0.7 wins over the later
    // equal one.
    EXPECT_EQ(IndexOf(anp, FindLargestAdditionalAnp(anp.begin(), anp.end())), 2u);
    const std::deque<VOverstepPtr> none = {Make(1, 5, false, 10, 2)};
    EXPECT_EQ(FindLargestPitVariant(none.begin(), none.end()), none.end());
}

TEST(OverstepSelection, ShortFiltersKeepTheOrderAndFiveMetres)
{
    std::deque<VOverstepPtr> q = {
        Make(1, 5, true, 0, 0, 4.99), Make(2, 5, true, 0, 0, 5), Make(3, 5, false, 0, 0, 1),
        Make(4, 5, true, 0, 0, 0),    Make(5, 5, false, 0, 0, 5),
    };
    auto r = q;
    // Restricting records shorter than 5 m (4.99 and 0) go, exactly 5 m stays, and unrestricted
    // records stay whatever their length.
    r.erase(RemoveShortRestricting(r.begin(), r.end()), r.end());
    std::vector<double> kept;
    for (const auto& o : r)
        kept.push_back(o->GetCoord());
    EXPECT_EQ(kept, (std::vector<double>{2, 3, 5}));
    // The mirror filter removes only the unrestricted record of 1 m, keeping the 5 m one and every
    // restricting record.
    q.erase(RemoveShortUnrestricted(q.begin(), q.end()), q.end());
    kept.clear();
    for (const auto& o : q)
        kept.push_back(o->GetCoord());
    EXPECT_EQ(kept, (std::vector<double>{1, 2, 4, 5}));
}

TEST(OverstepSelection, RoundedExtent)
{
    // The order of the ends does not matter, and an extent of zero or 0.3 still counts as 1. 2.5
    // gives 3 and 2.4 gives 2.
    EXPECT_EQ(RoundedExtent(10.0, 10.3), 1);
    EXPECT_EQ(RoundedExtent(10.0, 12.5), 3);
    EXPECT_EQ(RoundedExtent(12.4, 10.0), 2);
    EXPECT_EQ(RoundedExtent(5, 5), 1);
}

TEST(OverstepSelection, SpeedsTextByInstruction)
{
    VSpeeds s(120, 80);
    // The instruction flag chooses between the short and the compact speed text.
    EXPECT_EQ(GetSpeedsTextByInstruction(s, true), s.ToShortString());
    EXPECT_EQ(GetSpeedsTextByInstruction(s, false), s.ToCompactString());
}

TEST(OverstepSelection, SpeedInAFormattedText)
{
    std::wostringstream wide;
    // A default VSpeed streams as -1, and the operator works on both wide and narrow streams.
    wide << VSpeed(60) << L"/" << VSpeed();
    EXPECT_EQ(wide.str(), L"60/-1");
    std::ostringstream narrow;
    narrow << VSpeed(0);
    EXPECT_EQ(narrow.str(), "0");
}

TEST(OverstepSelection, IntegerIntervalOfTwoNumbersIsClosed)
{
    // Two numbers give a closed interval: both 3 and 7 are inside, and 2 and 8 are not.
    const VInt32Interval band(3, 7);
    EXPECT_FALSE(band.Contains(2));
    EXPECT_TRUE(band.Contains(3));
    EXPECT_TRUE(band.Contains(7));
    EXPECT_FALSE(band.Contains(8));
}

TEST(OverstepSelection, ParameterPointList)
{
    // The codes are fixed at construction. Clear empties the points but leaves the codes.
    VParameterPointList list(7, 8, 9);
    EXPECT_EQ(list.codes, (std::array<int32_t, 3>{7, 8, 9}));
    list.Add(VPoint());
    list.Add(VPoint());
    EXPECT_EQ(list.points.size(), 2u);
    list.Clear();
    EXPECT_TRUE(list.points.empty());
    EXPECT_EQ(list.codes[2], 9);
}

}  // namespace overstepselection_test
