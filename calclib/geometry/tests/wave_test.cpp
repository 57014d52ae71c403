#include "calclib/geometry/wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "calclib/geometry/constantfilter.h"
#include "calclib/geometry/extremumfinder.h"
#include "calclib/geometry/testing/pointstreams.h"
#include "calclib/geometry/wavefilter.h"
#include "calclib/geometry/wavefinder.h"

namespace wave_test {

using testing_support::Feed;
using testing_support::TakeReady;

namespace {

// Samples every 0.25 m from 'from' to 'to', value = coordinate.
std::vector<VPoint> Ramp(double from, double to)
{
    std::vector<VPoint> points;
    const double step = from <= to ? 0.25 : -0.25;
    for (double x = from; step > 0 ? x <= to : x >= to; x += step)
        points.emplace_back(x, x);
    return points;
}

VExtremumPtr Extreme(double x, double v, int kind, const std::vector<VPoint>& window = {})
{
    return std::make_shared<VExtremum>(VPoint(x, v), kind, window.begin(), window.end());
}

struct End {
    double x1;
    double y1;
    double x2;
    double y2;
    bool operator==(const End&) const = default;
};

std::ostream& operator<<(std::ostream& os, const End& e)
{
    return os << "(" << e.x1 << ", " << e.y1 << " - " << e.x2 << ", " << e.y2 << ")";
}

}  // namespace

}  // namespace wave_test

// Found by argument-dependent lookup, so in the global namespace of VWave.
std::ostream& operator<<(std::ostream& os, const VWave& w)
{
    return os << "(" << w.GetFirst().coord << ", " << w.GetFirst().value << " - " << w.GetSecond().coord << ", "
              << w.GetSecond().value << ")";
}

namespace wave_test {

namespace {

std::vector<End> Ends(const std::vector<VWavePtr>& waves)
{
    std::vector<End> ends;
    for (const VWavePtr& w : waves)
        ends.push_back({w->GetFirst().coord, w->GetFirst().value, w->GetSecond().coord, w->GetSecond().value});
    return ends;
}

std::vector<VWavePtr> PutAll(VFindWave& finder, const std::vector<VExtremumPtr>& extremes)
{
    return Feed<VExtremumPtr, VWavePtr>(finder, extremes);
}

TEST(Wave, SamplesAroundTheEndsFromTheNewerExtremum)
{
    const auto older = Extreme(5, 1, 1, Ramp(0, 8));
    const auto newer = Extreme(8, -2, -1, Ramp(2, 12));
    const VWave w(*older, *newer);
    const auto points = w.GetPoints();
    ASSERT_EQ(points.size(), 21u);  // 4 m to 9 m of the newer window
    EXPECT_EQ(points.front().coord, 4);
    EXPECT_EQ(points.back().coord, 9);

    // A run that turns back keeps only the samples in range, in their order.
    std::vector<VPoint> turning = Ramp(0, 3);
    for (const VPoint& p : Ramp(20, 30))
        turning.push_back(p);
    for (const VPoint& p : Ramp(4, 0))
        turning.push_back(p);
    const VWave back(VPoint(1, 0), VPoint(2, 0), turning);
    std::vector<double> coords;
    for (const VPoint& p : back.GetPoints())
        coords.push_back(p.coord);
    std::vector<double> expected;
    for (double x = 0; x <= 3; x += 0.25)
        expected.push_back(x);
    for (double x = 3; x >= 0; x -= 0.25)
        expected.push_back(x);
    EXPECT_EQ(coords, expected);
}

TEST(Wave, Queries)
{
    const VWave w(VPoint(10, 2), VPoint(14, -6), Ramp(8, 16));
    EXPECT_EQ(w.GetLength(), 4);
    EXPECT_EQ(w.GetAmplitude(), 8);
    EXPECT_EQ(w.GetMiddle(), 12);
    EXPECT_EQ(w.GetMiddlePoint().coord, 12);
    EXPECT_EQ(w.GetSlope(), -2);
    EXPECT_EQ(w.GetRange().begin, 10);
    EXPECT_EQ(w.GetRange().end, 14);
    // Lines y = x and y = 1: the first line for the second extreme.
    const line_t rising(point_t(0, 0), point_t(1, 1));
    const line_t flat(1.0);
    EXPECT_DOUBLE_EQ(w.GetRelativeSlope(rising, flat), ((-6 - 14) - (2 - 1)) / 4.0);
    EXPECT_DOUBLE_EQ(w.GetRelativeAmplitude(rising, flat), std::fabs((2 - 10) - (-6 - 1)));
    EXPECT_DOUBLE_EQ(w.GetRelativeAmplitude(rising), std::fabs((2 - 10) - (-6 - 14)));
    EXPECT_TRUE(w.IsValid());
    EXPECT_TRUE(w.LiesWithinPoints());
    EXPECT_FALSE(VWave(VPoint(10, 2), VPoint(14, -6), Ramp(11, 16)).LiesWithinPoints());
    // Values equal coordinates: 1 m around the middle varies by 1.
    EXPECT_TRUE(w.IsFlatAtMiddle(1, 1.01));
    EXPECT_FALSE(w.IsFlatAtMiddle(1, 1));
    // Falling values: the least near the middle comes last.
    std::vector<VPoint> falling;
    for (double x = 10; x <= 14; x += 0.25)
        falling.emplace_back(x, -x);
    const VWave down(VPoint(10, -10), VPoint(14, -14), falling);
    EXPECT_TRUE(down.IsFlatAtMiddle(1, 1.01));
    EXPECT_FALSE(down.IsFlatAtMiddle(1, 1));

    const VWave point(VPoint(3, 1), VPoint(3, 5), Ramp(0, 6));
    EXPECT_EQ(point.GetSlope(), 0);
    EXPECT_EQ(point.GetRelativeSlope(flat, flat), 0);

    auto flagged = Ramp(8, 16);
    flagged[8].sideTrack = true;  // at 10 m
    EXPECT_FALSE(VWave(VPoint(10, 2), VPoint(14, -6), flagged).IsValid());

    const VWave empty(VPoint(0, 0), VPoint(4, 1), std::vector<VPoint>{});
    EXPECT_TRUE(empty.IsValid());
    EXPECT_FALSE(empty.LiesWithinPoints());
    EXPECT_FALSE(empty.IsFlatAtMiddle(1, 1));
    // Samples, none near the middle: flat for any positive limit.
    const VWave gap(VPoint(0, 0), VPoint(10, 1), std::vector<VPoint>{VPoint(0, 0), VPoint(10, 100)});
    EXPECT_TRUE(gap.IsFlatAtMiddle(2, 1e-9));
}

namespace {

// The spread of the values near the middle the plain way: every sample the
// wave shows, tested for its distance.
double SpreadNearMiddle(const VWave& w, double length)
{
    bool any = false;
    double low = 0;
    double high = 0;
    for (const VPoint& q : w.GetPoints()) {
        if (!(std::fabs(q.coord - w.GetMiddle()) <= length / 2))
            continue;
        if (!any) {
            low = high = q.value;
            any = true;
        } else if (q.value < low) {
            low = q.value;
        } else if (q.value > high) {
            high = q.value;
        }
    }
    return high - low;
}

}  // namespace

// On a run in either order the samples near the middle are found by halving;
// a sample exactly half the length from the middle counts, the 1 m margins
// beyond the ends still bound the samples, and a NaN value first near the
// middle leaves nothing flat. The values rise along the run, so that the
// outermost samples taken make the spread; each answer must be the plain
// one, just at and just above the spread.
TEST(Wave, FlatAtMiddleAgreesWithLookingAtEverySample)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> level(0, 9);
    std::vector<VPoint> rising;
    for (int i = 0; i <= 160; ++i)
        rising.emplace_back(0.25 * i, i == 70 ? std::nan("") : i + 0.1 * level(rng));
    std::vector<VPoint> falling(rising.rbegin(), rising.rend());
    std::vector<VPoint> shuffled = rising;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    const std::vector<VPoint>* runs[] = {&rising, &falling, &shuffled};
    const double lengths[] = {0, 0.5, 1.5, 2.5, 8, 13, 60, std::nan("")};
    for (const auto* run : runs) {
        const auto store = std::make_shared<const std::vector<VPoint>>(*run);
        for (const double x1 : {4.0, 17.5, 17.75, 35.0}) {
            for (const double x2 : {5.0, 12.25, 20.0, 39.0}) {
                const VWave w(VPoint(x1, 0), VPoint(x2, 0), store);
                for (const double length : lengths) {
                    SCOPED_TRACE(::testing::Message() << x1 << " - " << x2 << " length " << length);
                    const double spread = SpreadNearMiddle(w, length);
                    EXPECT_EQ(w.IsFlatAtMiddle(length, spread), false);
                    const double above = std::nextafter(spread, 1e9);
                    EXPECT_EQ(w.IsFlatAtMiddle(length, above), above > spread);
                }
            }
        }
    }
}

TEST(Wave, SplitInBothDirections)
{
    const VWave up(VPoint(0, 0), VPoint(30, 30), Ramp(0, 30));
    auto [head, tail] = up.Split(6);
    EXPECT_EQ(head->GetFirst().coord, 0);
    EXPECT_EQ(head->GetSecond().coord, 6);
    EXPECT_EQ(tail->GetFirst().coord, 24);
    EXPECT_EQ(tail->GetSecond().coord, 30);
    EXPECT_EQ(head->GetPoints().front().coord, 0);
    EXPECT_EQ(head->GetPoints().back().coord, 7);
    EXPECT_EQ(tail->GetPoints().front().coord, 23);

    const VWave down(VPoint(30, 30), VPoint(0, 0), Ramp(30, 0));
    auto [dhead, dtail] = down.Split(6);
    EXPECT_EQ(dhead->GetFirst().coord, 30);
    EXPECT_EQ(dhead->GetSecond().coord, 24);
    EXPECT_EQ(dtail->GetFirst().coord, 6);
    EXPECT_EQ(dtail->GetSecond().coord, 0);
    EXPECT_EQ(dtail->GetPoints().front().coord, 7) << "samples keep the run's order";
}

TEST(FindWave, FirstExtremumGivesItselfOnly)
{
    VFindWave finder(30, 0, 1);
    const auto waves = PutAll(finder, {Extreme(3, 7, 1)});
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0]->GetLength(), 0);
    EXPECT_EQ(waves[0]->GetAmplitude(), 0);
}

TEST(FindWave, WorkedExamplesAndTheCheckBit)
{
    {
        VFindWave finder(30, 0, 1);
        PutAll(finder, {Extreme(0, -5, -1), Extreme(1, 10, 1)});
        EXPECT_EQ(Ends(PutAll(finder, {Extreme(2, -3, -1)})),
                  (std::vector<End>{{2, -3, 2, -3}, {1, 10, 2, -3}, {0, -5, 2, -3}}));
    }
    {
        VFindWave finder(30, 0, 1);
        PutAll(finder, {Extreme(1, 10, 1), Extreme(1.5, 12, 1)});
        EXPECT_EQ(Ends(PutAll(finder, {Extreme(2, -3, -1)})),
                  (std::vector<End>{{2, -3, 2, -3}, {1.5, 12, 2, -3}}))
            << "12 lies outside -3 to 10: the pair (10, -3) is withheld";
    }
    {
        VFindWave finder(30, 0, 0);
        PutAll(finder, {Extreme(1, 10, 1), Extreme(1.5, 12, 1)});
        EXPECT_EQ(Ends(PutAll(finder, {Extreme(2, -3, -1)})),
                  (std::vector<End>{{2, -3, 2, -3}, {1.5, 12, 2, -3}, {1, 10, 2, -3}}));
    }
    {
        // Below the minimum amplitude the pair is not checked: it is emitted.
        VFindWave finder(30, 14, 1);
        PutAll(finder, {Extreme(1, 10, 1), Extreme(1.5, 12, 1)});
        EXPECT_EQ(PutAll(finder, {Extreme(2, -3, -1)}).size(), 3u);
    }
}

// Each condition of withholding a pair, just inside and just outside its
// bound: K is the first extremum, E the last, the others lie between them.
TEST(FindWave, WithholdingAtItsBounds)
{
    struct X {
        double x, v;
        int kind;
    };
    struct Case {
        const char* name;
        double maxLength;
        double minAmplitude;
        uint32_t flags;
        std::vector<X> extremes;
        bool withheld;
    };
    const Case cases[] = {
        {"maximum before a minimum, one between above both", 30, 0, 1, {{100, 10, 1}, {100.5, 12, 1}, {101, -3, -1}}, true},
        {"minimum before a maximum, one between below both", 30, 0, 1, {{100, -3, -1}, {100.5, -5, -1}, {101, 10, 1}}, true},
        {"the one between at the value of an end", 30, 0, 1, {{100, 10, 1}, {100.5, 10, 1}, {101, -3, -1}}, false},
        {"the one between at the value of the other end", 30, 0, 1, {{100, -3, -1}, {100.5, 10, 1}, {101, 10, 1}}, false},
        {"half a unit apart", 30, 0, 1, {{100, 10, 1}, {100.5, 12, 1}, {101, 9.5, -1}}, true},
        {"two maxima", 30, 0, 1, {{100, 10, 1}, {100.5, 12, 1}, {101, 5, 1}}, false},
        {"two minima", 30, 0, 1, {{100, -3, -1}, {100.5, -5, -1}, {101, 5, -1}}, false},
        {"a maximum at the value of the later minimum", 30, 0, 1, {{100, 10, 1}, {100.5, 12, 1}, {101, 10, -1}}, false},
        {"a minimum at the value of the later maximum", 30, 0, 1, {{100, -3, -1}, {100.5, -5, -1}, {101, -3, 1}}, false},
        {"a maximum below the later minimum", 30, 0, 1, {{100, -3, 1}, {100.5, -5, -1}, {101, 10, -1}}, false},
        {"a minimum above the later maximum", 30, 0, 1, {{100, 10, -1}, {100.5, 12, 1}, {101, -3, 1}}, false},
        {"exactly the maximum length apart", 30, 0, 1, {{100, 10, 1}, {100.5, 12, 1}, {130, -3, -1}}, true},
        {"just beyond the maximum length", 30, 0, 1, {{100, 10, 1}, {100.5, 12, 1}, {130.25, -3, -1}}, false},
        {"exactly the minimum amplitude", 30, 13, 1, {{100, 10, 1}, {100.5, 12, 1}, {101, -3, -1}}, true},
        {"just below the minimum amplitude", 30, 13.5, 1, {{100, 10, 1}, {100.5, 12, 1}, {101, -3, -1}}, false},
        {"check bit clear", 30, 0, 0, {{100, 10, 1}, {100.5, 12, 1}, {101, -3, -1}}, false},
        {"only another bit set", 30, 0, 2, {{100, 10, 1}, {100.5, 12, 1}, {101, -3, -1}}, false},
        {"the check bit among others", 30, 0, 3, {{100, 10, 1}, {100.5, 12, 1}, {101, -3, -1}}, true},
        {"a value that is no number between keeps the greatest",
         30,
         0,
         1,
         {{100, 10, 1}, {100.25, std::nan(""), 1}, {100.5, 12, 1}, {101, -3, -1}},
         true},
        {"a value that is no number between keeps the least",
         30,
         0,
         1,
         {{100, -3, -1}, {100.25, std::nan(""), -1}, {100.5, -5, -1}, {101, 10, 1}},
         true},
    };
    for (const Case& c : cases) {
        VFindWave finder(c.maxLength, c.minAmplitude, c.flags);
        std::vector<VExtremumPtr> extremes;
        for (const X& e : c.extremes)
            extremes.push_back(Extreme(e.x, e.v, e.kind));
        const VExtremumPtr last = extremes.back();
        extremes.pop_back();
        PutAll(finder, extremes);
        const auto ends = Ends(PutAll(finder, {last}));
        const X& k = c.extremes.front();
        const X& e = c.extremes.back();
        const bool emitted = std::find(ends.begin(), ends.end(), End{k.x, k.v, e.x, e.v}) != ends.end();
        EXPECT_EQ(emitted, !c.withheld) << c.name;
        EXPECT_EQ(ends.size(), c.extremes.size() - (c.withheld ? 1 : 0)) << c.name << ": every other pair leaves";
        finder.Finish();
    }
}

// An extremum exactly the maximum length behind the newest stays held for
// the next; one farther goes.
TEST(FindWave, HeldUpToTheMaximumLength)
{
    for (const double second : {130.0, 130.25}) {
        VFindWave finder(30, 0, 1);
        PutAll(finder, {Extreme(100, 10, 1), Extreme(second, -3, -1)});
        const auto ends = Ends(PutAll(finder, {Extreme(131, 5, 1)}));
        const bool paired = std::find(ends.begin(), ends.end(), End{100, 10, 131, 5}) != ends.end();
        EXPECT_EQ(paired, second == 130.0) << second;
        finder.Finish();
    }
}

TEST(FindWave, ExtremaBeyondTheMaximumLengthPairOnceThenGo)
{
    VFindWave finder(30, 0, 1);
    PutAll(finder, {Extreme(0, 10, 1)});
    EXPECT_EQ(Ends(PutAll(finder, {Extreme(40, -3, -1)})), (std::vector<End>{{40, -3, 40, -3}, {0, 10, 40, -3}}));
    EXPECT_EQ(Ends(PutAll(finder, {Extreme(41, 5, 1)})), (std::vector<End>{{41, 5, 41, 5}, {40, -3, 41, 5}}));

    const std::size_t mark = VLog::Instance().GetCount();
    finder.Finish();
    EXPECT_TRUE(finder.Empty()) << "Finish emits nothing";
    {
        VFindWave held(30, 0, 1);
        PutAll(held, {Extreme(0, 10, 1)});
        held.Put(Extreme(1, 3, -1));
    }
    const auto records = testing_support::LogRecordsSince(mark);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].GetText(), L"VFindWave: input buffer is not empty");
    EXPECT_EQ(records[1].GetText(), L"VFindWave: output buffer is not empty");
    EXPECT_EQ(records[1].GetLevel(), 1);
}

VWavePtr Wave(double x1, double y1, double x2, double y2)
{
    return std::make_shared<VWave>(VPoint(x1, y1), VPoint(x2, y2), std::vector<VPoint>{});
}

std::vector<VWavePtr> Filter(VWaveFilter& filter, const std::vector<VWavePtr>& waves)
{
    auto out = Feed<VWavePtr, VWavePtr>(filter, waves);
    filter.Finish();
    for (const VWavePtr& w : TakeReady<VWavePtr>(filter))
        out.push_back(w);
    return out;
}

TEST(WaveFilter, InnerOppositeWaveDropsByLengthOrAmplitude)
{
    struct Case {
        VWavePtr inner;
        bool kept;
    };
    // Outer wave rising over 0..10 m; min length 2 m, min amplitude 5.
    const Case cases[] = {
        {Wave(4, 6, 6, 5), false},    // falling, 2 m long
        {Wave(4, 9, 5, 1), false},    // falling, short but of amplitude 8
        {Wave(4, 6, 5, 5), true},     // falling, short and small
        {Wave(4, 1, 6, 5), true},     // rising like the outer wave
        {Wave(0, 6, 6, 1), true},     // not strictly inside: shares an end
        {Wave(5, 6, 5, 6), true},     // one coordinate: rising by convention
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << *c.inner);
        VWaveFilter filter(true, 5, 2);
        const VWavePtr outer = Wave(0, 0, 10, 10);
        const auto out = Filter(filter, {outer, c.inner});
        const bool kept = std::find(out.begin(), out.end(), outer) != out.end();
        EXPECT_EQ(kept, c.kept);
        EXPECT_NE(std::find(out.begin(), out.end(), c.inner), out.end()) << "the inner wave itself passes";
    }
}

TEST(WaveFilter, ClustersReleaseOnAWaveThatOverlapsNone)
{
    VWaveFilter filter(true, 5, 2);
    filter.Put(Wave(0, 0, 10, 10));
    filter.Put(Wave(5, 0, 15, 1));
    EXPECT_FALSE(filter.Ready());
    filter.Put(Wave(12, 0, 12, 1));  // strictly inside 5..15: joins
    EXPECT_FALSE(filter.Ready());
    filter.Put(Wave(15, 0, 15, 0));  // on an end only: releases
    EXPECT_EQ(TakeReady<VWavePtr>(filter).size(), 3u);
    filter.Put(Wave(20, 0, 30, 1));
    EXPECT_EQ(TakeReady<VWavePtr>(filter).size(), 1u);
    filter.Put(Wave(20, 5, 30, 6));  // an equal span does not intersect
    EXPECT_EQ(TakeReady<VWavePtr>(filter).size(), 1u);

    const std::size_t mark = VLog::Instance().GetCount();
    {
        VWaveFilter held(true, 5, 2);
        held.Put(Wave(0, 0, 1, 1));
        held.Put(Wave(2, 0, 3, 1));
    }
    const auto records = testing_support::LogRecordsSince(mark);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].GetText(), L"VWaveFilter: input buffer is not empty");
    EXPECT_EQ(records[1].GetText(), L"VWaveFilter: output buffer is not empty");
}

TEST(WaveFilter, HistoryReachesBackOneHundredMetres)
{
    // A falling wave at 50 m contradicts a rising wave around it while it is
    // in the history; 110 m on it has gone.
    for (const double farther : {40.0, 110.0}) {
        SCOPED_TRACE(farther);
        VWaveFilter filter(true, 5, 2);
        Filter(filter, {Wave(50, 10, 53, 0)});
        filter.Put(Wave(50 + farther, 0, 50 + farther, 0));
        TakeReady<VWavePtr>(filter);
        const auto outer = Wave(45, 0, 60, 10);
        const auto out = Filter(filter, {Wave(50 + farther, 0, 52 + farther, 0), outer});
        EXPECT_EQ(std::find(out.begin(), out.end(), outer) != out.end(), farther > 100);
    }
}

TEST(WaveFilter, AWaveThatLeftTheHistoryNoLongerBoundsTheLaterOnes)
{
    // Falling waves at 50..51 m and 45..155 m; the rising wave over 40..56 m
    // holds the first and is dropped. Once a wave at 150..160 m has pushed
    // the first out of the history, the rising wave over 47..195 m holds
    // only the second, which starts below it: it passes. The points at 30
    // and 190 m release the clusters in between.
    const VWavePtr inner = Wave(50, 10, 51, 0);
    const VWavePtr longer = Wave(45, 10, 155, 0);
    const VWavePtr first = Wave(40, 0, 56, 10);
    const VWavePtr last = Wave(47, 0, 195, 10);
    const std::vector<VWavePtr> waves{inner,   longer, first, Wave(30, 0, 30, 0), Wave(150, 0, 160, 10),
                                      Wave(190, 0, 190, 0), last};
    VWaveFilter filter(true, 3, 5);
    const auto out = Filter(filter, waves);
    EXPECT_EQ(std::find(out.begin(), out.end(), first), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), last), out.end());
    EXPECT_EQ(out.size(), waves.size() - 1);
}

TEST(WaveFilter, OffPassesEverything)
{
    VWaveFilter filter(false, 5, 2);
    const std::vector<VWavePtr> waves{Wave(0, 0, 10, 10), Wave(4, 6, 6, 5), Wave(4, 6, 6, 5)};
    const auto out = Feed<VWavePtr, VWavePtr>(filter, waves);
    EXPECT_EQ(out, waves);
}

namespace {

// The wave filter as its rules read, looking at every wave of the history
// for every released wave: what the filter's own index must agree with.
class ReferenceFilter {
public:
    ReferenceFilter(double minAmplitude, double minLength) : minAmplitude_(minAmplitude), minLength_(minLength) {}

    void Put(const VWavePtr& w, std::vector<VWavePtr>& out)
    {
        const bool joins = std::any_of(pending_.begin(), pending_.end(), [&](const VWavePtr& p) {
            return OpenSpan(*w).Intersects(OpenSpan(*p));
        });
        if (!joins)
            Flush(out);
        pending_.push_back(w);
        history_.push_back(w);
    }
    void Flush(std::vector<VWavePtr>& out)
    {
        for (const VWavePtr& w : pending_)
            if (std::none_of(history_.begin(), history_.end(), [&](const VWavePtr& h) { return Contradicts(*h, *w); }))
                out.push_back(w);
        pending_.clear();
        while (!history_.empty() && std::fabs(history_.front()->GetMiddle() - history_.back()->GetMiddle()) > 100)
            history_.erase(history_.begin());
    }

private:
    static VInterval OpenSpan(const VWave& w)
    {
        return VInterval(std::min(w.GetFirst().coord, w.GetSecond().coord),
                         std::max(w.GetFirst().coord, w.GetSecond().coord), false, false);
    }
    static int Sign(const VWave& w)
    {
        const double dx = w.GetSecond().coord - w.GetFirst().coord;
        return dx == 0 || (w.GetSecond().value - w.GetFirst().value) / dx >= 0 ? 1 : -1;
    }
    bool Contradicts(const VWave& h, const VWave& w) const
    {
        const bool significant = h.GetLength() >= minLength_ || h.GetAmplitude() >= minAmplitude_;
        const VInterval hs = OpenSpan(h);
        const VInterval ws = OpenSpan(w);
        return significant && Sign(h) != Sign(w) && ws.begin < hs.begin && hs.end < ws.end;
    }

    double minAmplitude_;
    double minLength_;
    std::vector<VWavePtr> pending_;
    std::vector<VWavePtr> history_;
};

}  // namespace

// On the waves of noisy signals, running forward and back over a few
// hundred metres, the filter lets through exactly the waves the rules let
// through, in the same order.
TEST(WaveFilter, AgreesWithTheRulesOnNoisySignals)
{
    std::mt19937 rng(43);
    std::normal_distribution<double> noise(0, 1.5);
    for (const double direction : {1.0, -1.0}) {
        VFindExtremum extremes(1, 10);
        VFindWave finder(30, 0, 1);
        VWaveFilter filter(true, 3, 5);
        ReferenceFilter reference(3, 5);
        std::vector<VWavePtr> got, expected;
        auto moveWaves = [&] {
            for (; extremes.Ready(); extremes.Pop()) {
                finder.Put(extremes.Front());
                for (; finder.Ready(); finder.Pop()) {
                    filter.Put(finder.Front());
                    reference.Put(finder.Front(), expected);
                    for (; filter.Ready(); filter.Pop())
                        got.push_back(filter.Front());
                }
            }
        };
        for (int i = 0; i < 2500; ++i) {
            const double x = direction * 0.25 * i;
            extremes.Put(VPoint(x, 6 * std::sin(x / 9) + noise(rng)));
            moveWaves();
        }
        extremes.Finish();
        moveWaves();
        finder.Finish();
        filter.Finish();
        reference.Flush(expected);
        for (; filter.Ready(); filter.Pop())
            got.push_back(filter.Front());
        ASSERT_GT(expected.size(), 500u);
        ASSERT_EQ(got.size(), expected.size()) << direction;
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i].get(), expected[i].get()) << direction << " wave " << i;
    }
}

namespace {

// The waves from each new extreme back to the six before it, as the wave
// finder makes them, the extremes going 'step' a time on a 0.5 m grid.
std::vector<VWavePtr> Clusters(std::mt19937& rng, double start, double step, int count)
{
    std::uniform_int_distribution<int> gap(1, 4);
    std::uniform_real_distribution<double> value(0, 8);
    std::vector<VPoint> extremes;
    std::vector<VWavePtr> waves;
    double x = start;
    for (int i = 0; i < count; ++i) {
        x += step * 0.5 * gap(rng);
        extremes.emplace_back(x, value(rng));
        const std::size_t from = extremes.size() > 7 ? extremes.size() - 7 : 0;
        for (std::size_t k = extremes.size(); k-- > from;)
            waves.push_back(Wave(extremes[k].coord, extremes[k].value, x, extremes.back().value));
    }
    return waves;
}

std::vector<VWavePtr> Scattered(std::mt19937& rng, int count)
{
    std::uniform_int_distribution<int> at(0, 120);
    std::uniform_int_distribution<int> length(-20, 20);
    std::uniform_real_distribution<double> value(0, 8);
    std::vector<VWavePtr> waves;
    for (int i = 0; i < count; ++i) {
        const double x = 0.5 * at(rng);
        waves.push_back(Wave(x, value(rng), x + 0.5 * length(rng), value(rng)));
    }
    return waves;
}

}  // namespace

// The filter answers a cluster at once when the history's spans came in the
// order of a ride going forward (larger ends never falling) or back (smaller
// ends never rising), and looks at each span otherwise. Each order, on a
// 0.5 m grid so that ends coincide, must let through what the rules do.
TEST(WaveFilter, AgreesWithTheRulesInEveryOrderOfSpans)
{
    struct Case {
        const char* name;
        std::vector<VWavePtr> (*make)(std::mt19937&);
    };
    const Case cases[] = {
        {"forward", [](std::mt19937& rng) { return Clusters(rng, 0, 1, 300); }},
        {"back", [](std::mt19937& rng) { return Clusters(rng, 0, -1, 300); }},
        {"turning back",
         [](std::mt19937& rng) {
             auto waves = Clusters(rng, 0, 1, 60);
             const auto back = Clusters(rng, waves.back()->GetSecond().coord, -1, 60);
             waves.insert(waves.end(), back.begin(), back.end());
             return waves;
         }},
        {"no order", [](std::mt19937& rng) { return Scattered(rng, 1500); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        const std::vector<VWavePtr> waves = c.make(rng);
        VWaveFilter filter(true, 3, 5);
        ReferenceFilter reference(3, 5);
        std::vector<VWavePtr> got, expected;
        for (const VWavePtr& w : waves) {
            filter.Put(w);
            reference.Put(w, expected);
            for (; filter.Ready(); filter.Pop())
                got.push_back(filter.Front());
        }
        filter.Finish();
        reference.Flush(expected);
        for (; filter.Ready(); filter.Pop())
            got.push_back(filter.Front());
        // Some waves are dropped and most pass, so both answers are tried.
        ASSERT_LT(expected.size(), waves.size());
        ASSERT_GT(expected.size(), waves.size() / 4);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i].get(), expected[i].get()) << "wave " << i << " " << *got[i];
    }
}

TEST(WaveChain, SineGivesEachAdjacentPairAsAWave)
{
    VConstantFilter constant(30, true);
    VFindExtremum extremes(1, 4);
    VFindWave finder(30, 0, 1);
    VWaveFilter filter(true, 2, 2);
    std::vector<VWavePtr> waves;
    auto pump = [&] {
        MoveReady<VPoint>(constant, extremes);
        MoveReady<VExtremumPtr>(extremes, finder);
        MoveReady<VWavePtr>(finder, filter);
        for (const VWavePtr& w : TakeReady<VWavePtr>(filter))
            waves.push_back(w);
    };
    for (const VPoint& p : testing_support::SinePoints(0, 200, 0.25, 10, 8)) {
        constant.Put(p);
        pump();
    }
    FlushInto<VPoint>(constant, extremes);
    extremes.Finish();
    pump();
    finder.Finish();
    filter.Finish();
    pump();

    for (const VWavePtr& w : waves)
        EXPECT_LE(w->GetAmplitude(), 20.1) << *w;
    // Extremes at 2, 6, 10, ... 194 m.
    for (double x = 2; x + 4 <= 194; x += 4) {
        SCOPED_TRACE(x);
        const bool found = std::any_of(waves.begin(), waves.end(), [&](const VWavePtr& w) {
            return std::fabs(w->GetFirst().coord - x) < 0.01 && std::fabs(w->GetAmplitude() - 20) <= 0.1 &&
                   std::fabs(w->GetLength() - 4) <= 0.25;
        });
        EXPECT_TRUE(found);
    }
}

}  // namespace

}  // namespace wave_test
