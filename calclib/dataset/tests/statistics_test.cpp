/*
 * Checks the track statistics: the quality index and the speed it allows, rail cant classes,
 * switch zones against VAprinfo::IsSwitch and VStatList. It also runs VStatistics::Load on a saved
 * and reopened generated ride, on flat series in memory and on missing inputs. As PlainPicket
 * recomputes it, a picket is stepped through in 20 m centres, and a centre counts as a window only
 * when points reach more than 49 m to each side. Picket and kilometre records hold means over
 * those windows. ComparedRide builds a random ride and recomputes every picket point by point, so
 * the fast running sums can be compared field by field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/sideways.h"
#include "calclib/dataset/statistics.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/geometry/planelements.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace statistics_test {

namespace {

TEST(Statistics, QualityIndexAndTheSpeedItAllows)
{
    // By the cases below, the index is (a/3 + b/2 + c/2.1 + d/2.1) / 4 of its four deviations, and
    // the experiment weighs the first as a/2: here 1/3 + 0.5 + 2/2.1 = 1.786, which over 4 is
    // 0.4464.
    const double index = GetSsspIndex(1, 1, 1, 1, false);
    EXPECT_NEAR(index, (0.5 + 1.0 / 3 + 2 / 2.1) / 4, 1e-12);
    EXPECT_NEAR(index, 0.4464, 1e-4);
    // The speed lies between the table's 0.44 → 220 and 0.51 → 200: 220 − 20 · 0.0064 / 0.07 ≈
    // 218.16, as a straight line between them gives.
    EXPECT_NEAR(GetSsspAllowedSpeed(index), 218.16, 0.01);
    // The experiment weighs the zero-line deviation by a half.
    EXPECT_NEAR(GetSsspIndex(1, 0, 0, 0, true), 0.125, 1e-12);
    EXPECT_NEAR(GetSsspIndex(1, 0, 0, 0, false), 1.0 / 12, 1e-12);
    EXPECT_NEAR(GetSsspIndex(0, 2, 2.1, 4.2, false), (1 + 1 + 2) / 4.0, 1e-12);

    struct Case {
        double index;
        double speed;
    };
    // Below 0.4 the speed is 250 and from 2.75 on it is 15; 2.5 lies halfway between 40 and 15,
    // and NaN gives 0.
    const Case table[] = {
        {-1, 250},    {0.4, 250},  {0.42, 235},   {0.44, 220}, {0.51, 200},   {0.59, 180}, {0.68, 160},
        {0.8, 140},   {0.9, 130},  {1.0, 120},    {1.28, 100}, {1.55, 80},    {1.85, 60},  {2.25, 40},
        {2.5, 27.5},  {2.75, 15},  {10, 15},      {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : table)
        EXPECT_NEAR(GetSsspAllowedSpeed(c.index), c.speed, 1e-9) << c.index;
}

TEST(Statistics, RailCantClassBounds)
{
    struct Case {
        double value;
        int cls;
    };
    const double e = 1e-9;
    // The bounds close on different sides: 100/61 and 100/31 already belong to the upper class,
    // while 100/15 and 100/11 still belong to the lower one.
    const Case table[] = {
        {0, 1},
        {100.0 / 61 - e, 1},
        {100.0 / 61, 2},
        {100.0 / 31 - e, 2},
        {100.0 / 31, 3},
        {100.0 / 15, 3},
        {100.0 / 15 + e, 4},
        {100.0 / 11, 4},
        {100.0 / 11 + e, 5},
    };
    for (const Case& c : table)
        EXPECT_EQ(GetRailCantClass(c.value), c.cls) << c.value;
}

// Records in any order, overlapping, empty, of either kind; points on
// their ends, stepping back, not a number.
TEST(Statistics, SwitchZonesAnswerAsIsSwitchAtEveryPoint)
{
    // A fixed seed keeps the 300 rounds the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grid(0, 40);
    std::uniform_int_distribution<int> step(-1, 3);
    std::bernoulli_distribution coin(0.5);
    for (int round = 0; round < 300; ++round) {
        VAprinfo aprinfo{1};
        // Zero to six records per round, so the empty list is checked too.
        const int records = round % 7;
        for (int k = 0; k < records; ++k) {
            VAprinfoSwitchRecord r;
            r.base = grid(random) * 2.5;
            // Ends lie on a 2.5 m grid at or after the base, so a record of length 0 is possible.
            r.end = r.base + grid(random) * 2.5;
            r.isThere = coin(random);
            aprinfo.switchList.Add(r);
        }
        if (round == 299)
            aprinfo.switchList.records.front().end = std::numeric_limits<double>::quiet_NaN();
        std::vector<double> xs;
        double x = -5;
        for (int i = 0; i < 150; ++i) {
            // Steps of −1..3 times 1.25 m let points repeat, step back and land on record ends,
            // which lie on the 2.5 m grid.
            x += step(random) * 1.25;
            xs.push_back(x);
        }
        xs[75] = std::numeric_limits<double>::quiet_NaN();
        const std::vector<uint8_t> zones = GetSwitchZones(aprinfo, xs);
        ASSERT_EQ(zones.size(), xs.size());
        for (size_t i = 0; i < xs.size(); ++i)
            ASSERT_EQ(zones[i] != 0, aprinfo.IsSwitch(xs[i])) << "round " << round << ", x " << xs[i];
    }
}

TEST(Statistics, ListRecordsInOrderAndRefusesPastTheEnd)
{
    VStatList list;
    EXPECT_FALSE(list.IsLoaded());
    VStatData first;
    first.km = 101;
    first.pk = 1;
    list.Add(first);
    // Adding the first record makes the list loaded; Clear both empties and unloads it.
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_EQ(list.GetItem(0).km, 101);
    EXPECT_THROW(list.GetItem(1), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(list.IsLoaded());
}

using namespace testing_support;

// The generated ride with every stored kind, saved and opened again.
class RideStatistics : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
    }
    std::unique_ptr<VDataSet> OpenRide(double km)
    {
        auto ride = MakeGeneratedDataSet(VGeneratedRide{km, 2, true});
        AddStoredKinds(*ride);
        // The ride is saved to a file in the test's temporary folder and opened again, so the
        // statistics run on what reading the file gives back.
        const std::wstring path = dir_.wfile(L"ride.vzt");
        EXPECT_TRUE(SaveGeneratedDataFile(*ride, path)) << ride->GetLastMessage();
        auto ds = std::make_unique<VDataSet>();
        EXPECT_TRUE(ds->Open(VFileName(path), 1)) << ds->GetLastMessage();
        return ds;
    }
    ScopedOptions scoped_;
    TempDir dir_;
};

TEST_F(RideStatistics, PicketsAndKilometresOfAStoredRide)
{
    auto ds = OpenRide(3);
    ASSERT_TRUE(ds->Load(STATISTICS)) << ds->GetLastMessage();
    const VStatistics& st = ds->GetStatistics();
    ASSERT_GT(st.GetKilometres().GetCount(), 0u);
    ASSERT_GT(st.GetPickets().GetCount(), 0u);
    EXPECT_TRUE(st.GetStatus().empty());
    // Kilometres of several pickets, so that the spread counts.
    EXPECT_GT(st.GetPickets().GetCount(), 2 * st.GetKilometres().GetCount());

    for (const VStatData& km : st.GetKilometres().GetItems()) {
        SCOPED_TRACE(km.km);
        std::vector<const VStatData*> pickets;
        uint64_t windows = 0;
        double speed = 0;
        for (const VStatData& pk : st.GetPickets().GetItems())
            if (pk.km == km.km) {
                pickets.push_back(&pk);
                // A kilometre's windows add up from its pickets, and its mean speed weighs each
                // picket by its windows.
                windows += pk.windows;
                speed += pk.ssspSpeed * static_cast<double>(pk.windows);
                // Every window of a picket is at most one of its 20 m steps.
                EXPECT_LE(pk.windows, pk.steps);
                EXPECT_GT(pk.windows, 0u);
                EXPECT_EQ(pk.sssp, pk.sssp2);
                EXPECT_EQ(pk.ssspSpeed, pk.ssspSpeed2);
                EXPECT_GE(pk.ssspSpeed, 15);
                EXPECT_LE(pk.ssspSpeed, 250);
                // A full 100 m picket has centres at 10, 30, 50, 70 and 90 m, five steps.
                if (std::fabs(pk.end - pk.begin - 100) < 1e-6) {
                    EXPECT_EQ(pk.steps, 5u);
                }
            }
        ASSERT_FALSE(pickets.empty());
        EXPECT_EQ(km.windows, windows);
        // The kilometre's allowed speed is the windows' mean less half the
        // spread of its pickets.
        const double m = speed / static_cast<double>(windows);
        double sq = 0;
        for (const VStatData* pk : pickets)
            sq += (pk->ssspSpeed - m) * (pk->ssspSpeed - m);
        // Sample spread, dividing by the pickets less one; a kilometre of one picket has none. For
        // example, speeds 200 and 220 with equal windows give m = 210, s = 14.14 and a kilometre
        // speed of about 202.93.
        const double s = pickets.size() > 1 ? std::sqrt(sq / static_cast<double>(pickets.size() - 1)) : 0;
        EXPECT_NEAR(km.ssspSpeed, m - s / 2, 1e-2);
    }

    // A second load leaves the records as they are; the unload empties them.
    const uint64_t count = st.GetPickets().GetCount();
    ASSERT_TRUE(ds->Load(STATISTICS));
    EXPECT_EQ(ds->GetStatistics().GetPickets().GetCount(), count);
    ds->Unload(STATISTICS);
    EXPECT_EQ(ds->GetStatistics().GetPickets().GetCount(), 0u);
    EXPECT_FALSE(ds->IsLoaded(STATISTICS));
}

// A small ride in memory with flat series: the index is 0 and allows 250
// km/h; the windows near the ride's start are not full; a ballast value of
// 400 or -400 is not valid.
TEST_F(RideStatistics, EdgeWindowsFlatSeriesAndBallastBounds)
{
    auto ds = MakeGeneratedDataSet(VGeneratedRide{1, 0, false});
    const uint64_t n = ds->GetPointCount();
    // fill creates a series of n points, writes f(i) into each, resets its caches after the writes
    // and returns a reference into the data set.
    const auto fill = [&](int32_t code, auto f) -> const VParameter& {
        VParameter& p = ds->GetParameter(code);
        p.Create(n, 0, 0.0f);
        for (uint64_t i = 0; i < n; ++i)
            p.GetItem(i) = static_cast<float>(f(i));
        p.ResetCaches();
        return p;
    };
    const VParameter& flat = fill(PIT_LEFT, [](uint64_t) { return 2.0; });
    const VParameter& zline = fill(LEVEL_ZLINE, [](uint64_t) { return 0.0; });
    const VParameter& level = fill(LEVEL, [](uint64_t) { return 0.0; });
    const VParameter& left = fill(BALLAST_ARM_LEFT, [](uint64_t i) { return i % 2 == 0 ? 400.0 : 399.0; });
    const VParameter& right = fill(BALLAST_ARM_RIGHT, [](uint64_t) { return -400.0; });
    VParameter none;
    ASSERT_TRUE(ds->Load(PLAN_ELEM_LIST)) << ds->GetLastMessage();
    VStatistics st;
    // Load takes level, zero line, the two pits, width, the two riches, the pod and nak rail
    // series, then both ballasts; here the flat series fills the pits, width and riches, and no
    // rail series is given.
    ASSERT_TRUE(st.Load(ds->GetAprinfo(), ds->GetAbsCoord(), level, zline, flat, flat, flat, flat, flat, none, none,
                        none, none, left, right, ds->GetPlanElemList(PLAN_ELEM_LIST), ds->GetSideways()));
    ASSERT_EQ(st.GetKilometres().GetCount(), 1u);
    ASSERT_GT(st.GetPickets().GetCount(), 2u);
    const VStatData& first = st.GetPickets().GetItem(0);
    EXPECT_DOUBLE_EQ(first.begin, 0);
    EXPECT_EQ(first.steps, 5u);
    EXPECT_EQ(first.windows, 3u);  // centres 10 and 30 m lack 49 m behind them
    EXPECT_EQ(first.hasPpr, 0);
    // A width of 2 everywhere gives mean 2 and no spread; flat series give index 0, which the
    // speed table maps to 250.
    EXPECT_FLOAT_EQ(first.widthMean, 2);
    EXPECT_FLOAT_EQ(first.widthSko, 0);
    EXPECT_FLOAT_EQ(first.sssp, 0);
    EXPECT_FLOAT_EQ(first.ssspSpeed, 250);
    // Of the alternating 400 and 399 only 399 counts, giving the minimum and about half the 100 m
    // picket, 50 m; the right side's −400 at every point leaves a length of 0.
    EXPECT_FLOAT_EQ(first.ballastLeftMin, 399);
    EXPECT_NEAR(first.ballastLeftLength, 50, 1);
    EXPECT_FLOAT_EQ(first.ballastRightMin, -400);
    EXPECT_FLOAT_EQ(first.ballastRightLength, 0);
    // No rail cant series was given, so every class share is 0.
    EXPECT_EQ(first.podLeftClasses, (std::array<float, 5>{}));
    const VStatData& km = st.GetKilometres().GetItem(0);
    EXPECT_FLOAT_EQ(km.ssspSpeed, 250);  // no spread among equal pickets
}

// ------------------------------------------------------------ the plain computation beside the fast one

// A parameter of random values with a few per cent of its points corrupt.
VParameter RandomParameter(std::mt19937& random, uint64_t n, double low, double high)
{
    std::uniform_real_distribution<double> value(low, high);
    // About 3 % of points are marked corrupt, independently of their values.
    std::bernoulli_distribution corrupt(0.03);
    VParameter p;
    p.Create(n, 0, 0.0f);
    for (uint64_t i = 0; i < n; ++i) {
        p.GetItem(i) = static_cast<float>(value(random));
        p.SetCorrupt(i, corrupt(random));
    }
    p.ResetCaches();
    return p;
}

struct PlainMoments {
    uint64_t count = 0;
    double mean = 0, sko = 0;
};

// Mean and deviation around it of the points s..r that accept takes, summed
// one point after the other.
template <class Value, class Accept>
PlainMoments Plain(uint64_t s, uint64_t r, Value value, Accept accept)
{
    // Two passes: the first sums and counts the accepted values, the second sums their squared
    // distances from the mean. The deviation divides by the count, not the count less one, and
    // with no accepted point both stay 0.
    PlainMoments m;
    double sum = 0;
    for (uint64_t i = s; i <= r; ++i)
        if (accept(i)) {
            sum += value(i);
            ++m.count;
        }
    if (m.count == 0)
        return m;
    m.mean = sum / static_cast<double>(m.count);
    double sq = 0;
    for (uint64_t i = s; i <= r; ++i)
        if (accept(i))
            sq += (value(i) - m.mean) * (value(i) - m.mean);
    m.sko = std::sqrt(sq / static_cast<double>(m.count));
    return m;
}

// The ride of the comparison: every input random, a few per cent of each
// corrupt, the cross level 0 (not defined) over its first and last metres,
// switch zones, rail cant over all five classes.
struct ComparedRide {
    VAprinfo aprinfo = MakeWay(1, 3, 0, 1000);
    VAbsCoordData abs;
    VParameter level, zline, pitLeft, pitRight, width, richLeft, richRight, podLeft, podRight, nakLeft, nakRight,
        ballastLeft, ballastRight;
    VPlanElemList elements;
    VSidewayList sideways;

    explicit ComparedRide(double first)
    {
        std::mt19937 random(20261213);
        // Points every 0.25 m from first to 2600 m: from 960.75 m that is 1639.25 / 0.25 + 1 =
        // 6558 points.
        const uint64_t n = static_cast<uint64_t>((2600 - first) / 0.25) + 1;
        abs.Create(n, 0, 0.0);
        for (uint64_t i = 0; i < n; ++i)
            abs.GetItem(i) = first + 0.25 * static_cast<double>(i);
        level = RandomParameter(random, n, 5, 25);
        // Level is 0 before 975 m and after 2590 m, so the windows and local means near both ends
        // meet cross level that is not defined.
        for (uint64_t i = 0; i < n; ++i)
            if (abs.GetItem(i) < 975 || abs.GetItem(i) > 2590)
                level.GetItem(i) = 0;
        level.ResetCaches();
        zline = RandomParameter(random, n, 10, 20);
        pitLeft = RandomParameter(random, n, -6, 6);
        pitRight = RandomParameter(random, n, -6, 6);
        width = RandomParameter(random, n, 1515, 1530);
        richLeft = RandomParameter(random, n, -8, 8);
        richRight = RandomParameter(random, n, -8, 8);
        podLeft = RandomParameter(random, n, 0, 12);
        podRight = RandomParameter(random, n, 0, 12);
        nakLeft = RandomParameter(random, n, 0, 12);
        nakRight = RandomParameter(random, n, 0, 12);
        ballastLeft = RandomParameter(random, n, -500, 500);
        ballastRight = RandomParameter(random, n, -500, 500);
        // Switch records as a file may give them: one starting on a point,
        // two overlapping, one that is no switch, one out of order.
        for (const auto& [base, end, there] :
             {std::tuple{1200.0, 1230.0, true}, std::tuple{1220.1, 1250.0, true}, std::tuple{1500.1, 1510.6, true},
              std::tuple{1700.0, 1800.0, false}, std::tuple{1100.0, 1110.5, true}, std::tuple{1005.0, 1012.0, true}}) {
            VAprinfoSwitchRecord sw;
            sw.base = base;
            sw.end = end;
            sw.isThere = there;
            aprinfo.switchList.Add(sw);
        }
        aprinfo.isLoaded = true;
        elements.SetLoaded(n);
    }

    bool Load(VStatistics& st) const
    {
        return st.Load(aprinfo, abs, level, zline, pitLeft, pitRight, width, richLeft, richRight, podLeft, podRight,
                       nakLeft, nakRight, ballastLeft, ballastRight, elements, sideways);
    }

    // The picket [K, E] as the plain computation gives it: the local mean
    // by VParameter::GetMean at every point, each window's moments summed
    // anew, the switch zones asked at every point.
    VStatData PlainPicket(double K, double E) const
    {
        const uint64_t n = abs.GetCount();
        const double base = 48;
        // Local mean of level over ±24 m around each point; it is 0 when either end has no index
        // or the range is empty.
        const auto localMean = [&](uint64_t i) {
            const uint64_t lo = abs.FindIndex(abs.GetItem(i) - base / 2, false);
            const uint64_t hi = abs.FindIndex(abs.GetItem(i) + base / 2, false);
            return lo != VAbsCoordData::npos && hi != VAbsCoordData::npos && lo < hi ? level.GetMean(lo, hi) : 0.0;
        };
        std::vector<double> a(n), b(n), g(n);
        for (uint64_t i = 0; i < n; ++i) {
            const double m = localMean(i);
            // a, b and g are rounded through float, the type the series store, before they enter
            // any sum.
            a[i] = static_cast<float>(level.GetItem(i) - zline.GetItem(i));
            b[i] = static_cast<float>(level.GetItem(i) - m);
            g[i] = static_cast<float>(m - zline.GetItem(i));
        }
        const auto good = [](const VParameter& p) { return [&p](uint64_t i) { return !p.GetCorrupt(i); }; };
        const auto offSwitch = [&](const VParameter& p) {
            return [&](uint64_t i) { return !p.GetCorrupt(i) && !aprinfo.IsSwitch(abs.GetItem(i)); };
        };
        const auto of = [](const VParameter& p) { return [&p](uint64_t i) { return double(p.GetItem(i)); }; };
        VStatData d;
        double sums[14]{}, ppr[8]{}, sssp = 0, speed = 0;
        for (double q = K + 10; q <= E; q += 20) {
            ++d.steps;
            // The window's first point is the one after what FindIndex gives for q − 50, unless
            // that is the last point. A centre counts only when more than 49 m of points lie on
            // both sides; otherwise it is a step without a window.
            uint64_t s = abs.FindIndex(q - 50, true);
            if (s + 1 < n)
                ++s;
            const uint64_t r = abs.FindIndex(q + 50, true);
            if (!(q - abs.GetItem(s) > 49 && abs.GetItem(r) - q > 49))
                continue;
            // Seven series per window: width, level less zero line, level less local mean, both
            // pits and both riches; a and b skip the points where level is corrupt.
            const PlainMoments m[7] = {Plain(s, r, of(width), good(width)),
                                       Plain(s, r, [&](uint64_t i) { return a[i]; }, good(level)),
                                       Plain(s, r, [&](uint64_t i) { return b[i]; }, good(level)),
                                       Plain(s, r, of(pitLeft), good(pitLeft)),
                                       Plain(s, r, of(pitRight), good(pitRight)),
                                       Plain(s, r, of(richLeft), good(richLeft)),
                                       Plain(s, r, of(richRight), good(richRight))};
            for (size_t k = 0; k < 7; ++k) {
                // Sums of the window means and deviations, divided by the window count once the
                // picket ends.
                sums[2 * k] += m[k].mean;
                sums[2 * k + 1] += m[k].sko;
            }
            const VParameter* rails[] = {&podLeft, &podRight, &nakLeft, &nakRight};
            for (size_t k = 0; k < 4; ++k) {
                const PlainMoments p = Plain(s, r, of(*rails[k]), offSwitch(*rails[k]));
                // Rail series also skip switch points; a window with no such point adds nothing
                // but still counts in the divisor.
                if (p.count != 0) {
                    ppr[2 * k] += p.mean;
                    ppr[2 * k + 1] += p.sko;
                }
            }
            // The index takes the deviations of a, b and both pits, without the experiment's
            // weight.
            const double index = GetSsspIndex(m[1].sko, m[2].sko, m[3].sko, m[4].sko, false);
            sssp += index;
            speed += GetSsspAllowedSpeed(index);
            ++d.windows;
        }
        const auto f = [&](double v) { return static_cast<float>(v / static_cast<double>(d.windows)); };
        float* fields[] = {&d.widthMean,     &d.widthSko,    &d.levelMean,    &d.levelSko,     &d.levelLocalMean,
                           &d.levelLocalSko, &d.pitLeftMean, &d.pitLeftSko,   &d.pitRightMean, &d.pitRightSko,
                           &d.richLeftMean,  &d.richLeftSko, &d.richRightMean, &d.richRightSko};
        for (size_t k = 0; k < 14; ++k)
            *fields[k] = f(sums[k]);
        float* rails[] = {&d.pprPodLeftMean, &d.pprPodLeftSko, &d.pprPodRightMean, &d.pprPodRightSko,
                          &d.pprNakLeftMean, &d.pprNakLeftSko, &d.pprNakRightMean, &d.pprNakRightSko};
        for (size_t k = 0; k < 8; ++k)
            *rails[k] = f(ppr[k]);
        d.sssp = f(sssp);
        d.ssspSpeed = f(speed);

        // Zero-line extremes and the length over 4 use the points from K up to, but not including,
        // E.
        const uint64_t from = abs.FindIndex(K, true), to = abs.FindIndex(E, true);
        uint64_t over4 = 0;
        for (uint64_t i = from; i < to; ++i) {
            d.zlineMax = std::max(d.zlineMax, static_cast<float>(g[i]));
            d.zlineMin = std::min(d.zlineMin, static_cast<float>(g[i]));
            over4 += std::fabs(g[i]) > 4;
        }
        // The count is scaled to metres: in a 100 m picket of 400 points, 12 points beyond 4 give
        // 12 · 100 / 400 = 3 m.
        d.zlineOver4 = static_cast<float>(static_cast<double>(over4) * (E - K) / static_cast<double>(to - from));
        for (const auto& [p, out] : {std::pair{&podLeft, &d.podLeftClasses}, std::pair{&podRight, &d.podRightClasses}}) {
            std::array<uint64_t, 5> counts{};
            uint64_t counted = 0;
            // Class shares take the points from K through E inclusive, leaving out corrupt and
            // switch points, as percentages of the points counted.
            for (uint64_t i = from; i <= to; ++i)
                if (!p->GetCorrupt(i) && !aprinfo.IsSwitch(abs.GetItem(i))) {
                    ++counts[static_cast<size_t>(GetRailCantClass(p->GetItem(i)) - 1)];
                    ++counted;
                }
            for (size_t k = 0; k < 5; ++k)
                (*out)[k] = static_cast<float>(100.0 * static_cast<double>(counts[k]) / static_cast<double>(counted));
        }
        return d;
    }
};

// The first point 39.25 m before the kilometre at 1000 m leaves the window
// of the centre 1010 m 49 m behind it, not full; 39.5 m before, 49.25 m,
// full. A ride from 1010 m has two full windows in its first picket, whose
// rail cant classes start at the first point.
TEST_F(RideStatistics, FastWindowsEqualThePlainComputation)
{
    const struct {
        double first;
        uint64_t windowsOfTheFirstPicket;
    } cases[] = {{1000 - 39.25, 4}, {1000 - 39.5, 5}, {1010, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const ComparedRide ride(c.first);
        VStatistics st;
        ASSERT_TRUE(ride.Load(st));
        ASSERT_GE(st.GetPickets().GetCount(), 15u);
        const VStatData& first = st.GetPickets().GetItem(0);
        // Each case starts its picket list at the kilometre at 1000 m, even when the ride starts
        // before it.
        EXPECT_DOUBLE_EQ(first.begin, 1000);
        EXPECT_EQ(first.windows, c.windowsOfTheFirstPicket);
        for (const VStatData& fast : st.GetPickets().GetItems()) {
            SCOPED_TRACE(fast.begin);
            const VStatData plain = ride.PlainPicket(fast.begin, fast.end);
            EXPECT_EQ(fast.steps, plain.steps);
            ASSERT_EQ(fast.windows, plain.windows);
            // What the local mean does not touch is the same to the bit.
            const float VStatData::*same[] = {
                &VStatData::widthMean,      &VStatData::widthSko,        &VStatData::levelMean,
                &VStatData::levelSko,       &VStatData::pitLeftMean,     &VStatData::pitLeftSko,
                &VStatData::pitRightMean,   &VStatData::pitRightSko,     &VStatData::richLeftMean,
                &VStatData::richLeftSko,    &VStatData::richRightMean,   &VStatData::richRightSko,
                &VStatData::pprPodLeftMean, &VStatData::pprPodLeftSko,   &VStatData::pprPodRightMean,
                &VStatData::pprPodRightSko, &VStatData::pprNakLeftMean,  &VStatData::pprNakLeftSko,
                &VStatData::pprNakRightMean, &VStatData::pprNakRightSko};
            for (const auto field : same)
                EXPECT_EQ(fast.*field, plain.*field);
            EXPECT_EQ(fast.podLeftClasses, plain.podLeftClasses);
            EXPECT_EQ(fast.podRightClasses, plain.podRightClasses);
            // The running sum of the local mean rounds apart from the plain
            // sums by far less than a float's step.
            const float VStatData::*rounded[] = {&VStatData::levelLocalMean, &VStatData::levelLocalSko,
                                              &VStatData::sssp,           &VStatData::ssspSpeed,
                                              &VStatData::zlineMax,       &VStatData::zlineMin};
            for (const auto field : rounded)
                EXPECT_NEAR(fast.*field, plain.*field, 1e-5 * std::max(1.0f, std::fabs(plain.*field)));
            EXPECT_NEAR(fast.zlineOver4, plain.zlineOver4, 0.3);
        }
    }
}

TEST_F(RideStatistics, RefusedWithoutARequiredInput)
{
    VStatistics st;
    VAprinfo aprinfo{1};
    VAbsCoordData abs;
    VParameter none;
    VPlanElemList elements;
    VSidewayList sideways;
    // With every series empty, Load refuses, reports the status and builds no pickets.
    EXPECT_FALSE(st.Load(aprinfo, abs, none, none, none, none, none, none, none, none, none, none, none, none, none,
                         elements, sideways));
    EXPECT_EQ(st.GetStatus(), L"Необходимый параметр не загружен");
    EXPECT_EQ(st.GetPickets().GetCount(), 0u);
}

}  // namespace

}  // namespace statistics_test
