/*
 * Checks the sliding-window slope finders VFindLSQ and VFindOtvod and the symmetric calculator
 * policies. Points go in through Put. A window closes once a new point lies farther than the
 * length from the window's first point. Its result is placed at the window's middle point and read
 * with TakeReady. The tests cover when windows close, slopes against a two-pass least-squares
 * reference and hand-worked chords, which flags a result inherits, zero-distance windows, and the
 * log records of finders destroyed with unread output. The calculator policies are called directly
 * around one centre with forward and backward iterators.
 */
#include "calclib/geometry/slopefinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "calclib/geometry/symmetriccalculators.h"
#include "calclib/geometry/testing/pointstreams.h"

namespace slopefinder_test {

using testing_support::TakeReady;

namespace {

// One finder of each type with the same window length, so each test runs both through the
// VWindowSlopeFinder interface.
std::vector<std::unique_ptr<VWindowSlopeFinder>> BothFinders(double length)
{
    std::vector<std::unique_ptr<VWindowSlopeFinder>> finders;
    finders.push_back(std::make_unique<VFindLSQ>(length));
    finders.push_back(std::make_unique<VFindOtvod>(length));
    return finders;
}

TEST(SlopeFinders, RampOfTwoPerMetre)
{
    for (auto& finder : BothFinders(10)) {
        // Eleven points from 0 to 10 span exactly 10 m, not more, so no window is closed yet.
        for (int x = 0; x <= 10; ++x)
            finder->Put(VPoint(x, 2.0 * x));
        EXPECT_FALSE(finder->Ready());
        // Point 11 lies 11 m from point 0, closing the window 0..10, whose middle is point 5 and
        // whose slope is 2.
        finder->Put(VPoint(11, 22));
        auto out = TakeReady<VPoint>(*finder);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].coord, 5);
        EXPECT_NEAR(out[0].value, 2, 1e-12);
        EXPECT_FALSE(out[0].corrupt);
        // Each further point closes one more window: points 12..30 give 19 results.
        for (int x = 12; x <= 30; ++x)
            finder->Put(VPoint(x, 2.0 * x));
        out = TakeReady<VPoint>(*finder);
        ASSERT_EQ(out.size(), 19u);
        for (const VPoint& p : out)
            EXPECT_NEAR(p.value, 2, 1e-12);
        // Finish and Flush do not release the window whose first point never saw a point more than
        // the length away.
        finder->Finish();
        finder->Flush();
        EXPECT_FALSE(finder->Ready()) << "the last window stays";
    }
}

TEST(SlopeFinders, LeastSquaresMatchesAReferenceFarFromZero)
{
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 3);
    std::vector<VPoint> points;
    const double origin = 3456789.0;  // a coordinate of a long way, metres
    for (int i = 0; i < 400; ++i) {
        const double x = origin + 0.25 * i;
        // Slope 0.7 plus noise with a standard deviation of 3, measured from the origin.
        points.emplace_back(x, 0.7 * (x - origin) + noise(rng));
    }
    const double length = 20;
    VFindLSQ finder(length);
    std::vector<VPoint> out;
    std::vector<double> expected;
    std::size_t first = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The same closing rule as the finder: while point i lies farther than length from the
        // window's first point, emit the window [first, i) and drop its first point.
        while (first < i && std::fabs(points[first].coord - points[i].coord) > length) {
            // Two-pass regression over the window [first, i).
            double mx = 0, my = 0;
            // Coordinates are taken relative to origin before averaging, so the large absolute
            // values do not swamp the 0.25 m steps.
            for (std::size_t j = first; j < i; ++j) {
                mx += points[j].coord - origin;
                my += points[j].value;
            }
            const double n = static_cast<double>(i - first);
            mx /= n;
            my /= n;
            double sxy = 0, sxx = 0;
            for (std::size_t j = first; j < i; ++j) {
                const double dx = points[j].coord - origin - mx;
                sxy += dx * (points[j].value - my);
                sxx += dx * dx;
            }
            expected.push_back(sxy / sxx);
            ++first;
        }
        finder.Put(points[i]);
    }
    out = TakeReady<VPoint>(finder);
    ASSERT_EQ(out.size(), expected.size());
    // Windows close when i - first exceeds 80 (more than 20 m at 0.25 m steps), so points 0..399
    // close windows for first = 0..318: 319 results.
    ASSERT_GT(out.size(), 300u);
    for (std::size_t k = 0; k < out.size(); ++k)
        EXPECT_NEAR(out[k].value, expected[k], 1e-9) << k;
}

TEST(SlopeFinders, FarJumpEvaluatesOneWindowPerHeldPoint)
{
    for (auto& finder : BothFinders(10)) {
        for (int x = 0; x <= 10; ++x) {
            VPoint p(x, x * x);
            p.counter = 100 + x;
            finder->Put(p);
        }
        // Point 100 is far from every held point, so each held point in turn starts a window that
        // closes at once: 11 windows, the last holding only point 10.
        finder->Put(VPoint(100, 0));
        const auto out = TakeReady<VPoint>(*finder);
        ASSERT_EQ(out.size(), 11u);
        for (std::size_t k = 0; k < out.size(); ++k) {
            // The window k..10 of n points, middle index n / 2.
            const int n = 11 - static_cast<int>(k);
            // Worked examples: k = 0 gives n = 11 and middle 5; k = 3 gives n = 8 and middle 7; k
            // = 10 gives n = 1 and middle 10.
            const int middle = static_cast<int>(k) + n / 2;
            EXPECT_EQ(out[k].coord, middle);
            EXPECT_EQ(out[k].counter, 100 + middle) << "frame data of the middle point";
        }
        EXPECT_EQ(out.back().value, 0) << "a window of one point";
    }
}

TEST(SlopeFinders, FlagsComeOnlyFromTheWindowsThatHoldThePoint)
{
    // A window length of 4 at 1 m steps puts five points in each window.
    for (auto& finder : BothFinders(4)) {
        for (int x = 0; x <= 20; ++x) {
            VPoint p(x, x);
            p.corrupt = x == 8;
            p.sideTrack = x == 15;
            finder->Put(p);
        }
        for (const VPoint& p : TakeReady<VPoint>(*finder)) {
            // The window of middle m holds m - 2 .. m + 2.
            const double m = p.coord;
            EXPECT_EQ(p.corrupt, m - 2 <= 8 && 8 <= m + 2) << m;
            EXPECT_EQ(p.sideTrack, m - 2 <= 15 && 15 <= m + 2) << m;
        }
    }
}

TEST(SlopeFinders, StandingCarGivesACorruptZeroNotInfinity)
{
    // Three points at coordinate 5 make windows of zero length; point 20 closes them.
    VFindOtvod otvod(10);
    VFindLSQ lsq(10);
    for (VWindowSlopeFinder* finder : {static_cast<VWindowSlopeFinder*>(&otvod), static_cast<VWindowSlopeFinder*>(&lsq)}) {
        finder->Put(VPoint(5, 1));
        finder->Put(VPoint(5, 3));
        finder->Put(VPoint(5, 4));
        finder->Put(VPoint(20, 9));
    }
    auto chord = TakeReady<VPoint>(otvod);
    ASSERT_EQ(chord.size(), 3u);
    // The chord finder reports 0 and flags it corrupt for each of the three windows.
    for (const VPoint& p : chord) {
        EXPECT_EQ(p.value, 0);
        EXPECT_TRUE(p.corrupt);
    }
    // The least-squares finder also reports 0 but leaves it unflagged.
    for (const VPoint& p : TakeReady<VPoint>(lsq)) {
        EXPECT_EQ(p.value, 0);
        EXPECT_FALSE(p.corrupt);
    }
}

TEST(SlopeFinders, DestructorRecords)
{
    // Remembers the current record count so only records logged inside the block are checked.
    const std::size_t mark = VLog::Instance().GetCount();
    {
        VFindLSQ lsq(1);
        VFindOtvod otvod(1);
        // Only drained has its output read by TakeReady, so only lsq and otvod leave records.
        VFindOtvod drained(1);
        for (int x = 0; x < 4; ++x) {
            lsq.Put(VPoint(x, x));
            otvod.Put(VPoint(x, x));
            drained.Put(VPoint(x, x));
        }
        TakeReady<VPoint>(drained);
    }
    const auto records = testing_support::LogRecordsSince(mark);
    ASSERT_EQ(records.size(), 2u);
    // Locals are destroyed in reverse order of declaration, so otvod's record comes before lsq's.
    EXPECT_EQ(records[0].GetText(), L"VFindOtvod: output buffer is not empty");
    EXPECT_EQ(records[1].GetText(), L"VFindLSQ: output buffer is not empty");
    EXPECT_EQ(records[0].GetLevel(), 1);
}

// One call of a policy around the centre at index c of the points, as the
// symmetric stage makes it.
template <class Policy>
VPoint CalculateAt(const std::vector<VPoint>& points, std::size_t c, double length)
{
    // forward runs from the centre to the end; backward holds the points up to and including the
    // centre and is walked in reverse, so both ranges start at the centre and move outward.
    const std::deque<VPoint> forward(points.begin() + static_cast<std::ptrdiff_t>(c), points.end());
    const std::deque<VPoint> backward(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(c) + 1);
    std::deque<VPoint> out;
    Policy::Calculate(length, forward.begin(), forward.end(), backward.rbegin(), backward.rend(), out);
    // Each policy call is expected to append exactly one result.
    EXPECT_EQ(out.size(), 1u);
    return out.back();
}

std::vector<VPoint> Random(double step, int count)
{
    // A fixed seed keeps the values repeatable; counter holds the index so a result's source point
    // can be checked.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> value(-10, 10);
    std::vector<VPoint> points;
    for (int i = 0; i < count; ++i) {
        VPoint p(step * i, value(rng));
        p.counter = i;
        points.push_back(p);
    }
    return points;
}

TEST(SymmetricCalculators, ReachPoints)
{
    // Every 1 m: the reaches lie 5 m away.
    const auto metre = Random(1, 21);
    const VPoint a = CalculateAt<VOtvodCalculator>(metre, 10, 10);
    EXPECT_DOUBLE_EQ(a.value, (metre[15].value - metre[5].value) / 10);
    // The result keeps the centre point's coordinate and counter.
    EXPECT_EQ(a.coord, 10);
    EXPECT_EQ(a.counter, 10);
    // Every 2 m: 4 m and 6 m are equally near half the window; 4 m is taken.
    const auto two = Random(2, 11);
    // Centre index 5 lies at 10 m; indices 3 and 7 lie 4 m away on each side, so the chord spans 8
    // m.
    EXPECT_DOUBLE_EQ(CalculateAt<VOtvodCalculator>(two, 5, 10).value, (two[7].value - two[3].value) / 8);

    std::vector<VPoint> rising;
    for (int i = 0; i <= 20; ++i)
        rising.emplace_back(i, 3.0 * i);
    // On a line of slope 3, every centre with a full reach on both sides gives exactly 3.
    for (std::size_t c = 5; c <= 15; ++c)
        EXPECT_DOUBLE_EQ(CalculateAt<VOtvodCalculator>(rising, c, 10).value, 3);
}

TEST(SymmetricCalculators, AbsMinSignAndFlags)
{
    struct Case {
        double behind;
        double ahead;
        double expected;
    };
    // With length 4, the reaches are indices 3 and 7. The value of smaller magnitude wins with its
    // own sign. On a tie the ahead value is taken: -1 against 1 gives 1, and 1 against -1 gives
    // -1.
    const Case cases[] = {{-1, 1, 1}, {-0.5, 1, -0.5}, {1, -1, -1}, {0.5, -2, 0.5}, {-3, -3, -3}};
    for (const Case& c : cases) {
        std::vector<VPoint> points;
        for (int i = 0; i <= 10; ++i)
            points.emplace_back(i, 5 + i);
        points[3].value = c.behind;
        points[7].value = c.ahead;
        EXPECT_EQ(CalculateAt<VAbsMinCalculator>(points, 5, 4).value, c.expected);
    }

    // A corrupt forward reach: AbsMin is corrupt, Otvod is not.
    std::vector<VPoint> points;
    for (int i = 0; i <= 10; ++i)
        points.emplace_back(i, 5 + i);
    points[7].corrupt = true;
    points[3].sideTrack = true;
    // AbsMin takes the corrupt flag of the ahead reach and the side-track flag of the behind
    // reach; Otvod's result takes neither.
    const VPoint absMin = CalculateAt<VAbsMinCalculator>(points, 5, 4);
    EXPECT_TRUE(absMin.corrupt);
    EXPECT_TRUE(absMin.sideTrack);
    const VPoint otvod = CalculateAt<VOtvodCalculator>(points, 5, 4);
    EXPECT_FALSE(otvod.corrupt);
    EXPECT_FALSE(otvod.sideTrack);
    // A corrupt point between the centre and a reach does make the chord result corrupt.
    points[6].corrupt = true;
    EXPECT_TRUE(CalculateAt<VOtvodCalculator>(points, 5, 4).corrupt);
    points[8].corrupt = true;  // beyond the reach
    points[6].corrupt = false;
    points[7].corrupt = false;
    EXPECT_FALSE(CalculateAt<VAbsMinCalculator>(points, 5, 4).corrupt);
}

TEST(SymmetricCalculators, StandingCarGivesACorruptZero)
{
    std::vector<VPoint> points;
    // Nine points all at coordinate 100 leave no distance for a chord.
    for (int i = 0; i < 9; ++i)
        points.emplace_back(100, i);
    const VPoint out = CalculateAt<VOtvodCalculator>(points, 4, 10);
    EXPECT_EQ(out.value, 0);
    EXPECT_TRUE(out.corrupt);
}

}  // namespace

}  // namespace slopefinder_test
