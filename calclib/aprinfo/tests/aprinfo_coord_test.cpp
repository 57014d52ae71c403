#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "baselib/exception.h"
#include "calclib/aprinfo/aprinfo.h"

namespace aprinfo_coord_test {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

VAprinfoKmRecord Km(int km, double base, double end, float len, float startM = 0.0f)
{
    VAprinfoKmRecord r;
    r.km = km;
    r.base = base;
    r.end = end;
    r.len = len;
    r.start_m = startM;
    return r;
}

VAprinfo Way(std::vector<VAprinfoKmRecord> kms, double absBase, double absEnd)
{
    VAprinfo a(1);
    for (auto& k : kms) {
        k.BuildPickets();
        a.kmList.Add(k);
    }
    a.absCoordBase = absBase;
    a.absCoordEnd = absEnd;
    return a;
}

// Kilometres 5 and 6 rising; the section from 5 km 300 m to 6 km 500 m.
VAprinfo Rising()
{
    return Way({Km(5, 5000, 6000, 1000), Km(6, 6000, 7000, 1000)}, 5300, 6500);
}

// Kilometres 10 and 9 falling along the way, metres against the coordinate.
VAprinfo Falling()
{
    return Way({Km(10, 0, 1000, -1000), Km(9, 1000, 2000, -1000)}, 0, 2000);
}

// Kilometre 1 from 0: extrapolation below crosses kilometre 0.
VAprinfo CrossingZero()
{
    return Way({Km(1, 0, 1000, 1000)}, 0, 1000);
}

VAprinfo Empty()
{
    return VAprinfo(1);
}

template <class F>
void ExpectOutOfRange(F call)
{
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDescription(), L"Выход за пределы массива");
    }
}

enum class Op { Real, AbsInside, AbsOutside };

struct Example {
    const char* name;
    VAprinfo (*way)();
    Op op;
    double x;          // absolute coordinate (Real) or the expected result (Abs*)
    int km;
    float m;
};

TEST(AprinfoCoord, ExamplesOfConversion)
{
    const Example examples[] = {
        {"rising, inside", Rising, Op::Real, 5250.0, 5, 250.0f},
        {"rising, boundary to the later km", Rising, Op::Real, 6000.0, 6, 0.0f},
        {"rising, beyond the section end", Rising, Op::Real, 7200.0, 7, 700.0f},
        {"rising, below the section", Rising, Op::Real, 4900.0, 4, 600.0f},
        {"rising, km beyond the list starts at its end", Rising, Op::AbsOutside, 7700.0, 7, 700.0f},
        {"rising, km beyond the list, clamped", Rising, Op::AbsInside, 7700.0, 7, 700.0f},
        {"empty list, positive", Empty, Op::Real, 12345.6, 12, static_cast<float>(12345.6 - 12000.0)},
        {"empty list, negative", Empty, Op::Real, -1500.0, -1, -500.0f},
        {"empty list, abs allowed outside", Empty, Op::AbsOutside, -1500.0, -1, -500.0f},
        {"empty list, abs held at the km end", Empty, Op::AbsInside, -1000.0, -1, -500.0f},
        {"falling, inside counted from the end", Falling, Op::Real, 200.0, 10, 800.0f},
        {"falling, above the list", Falling, Op::Real, 2500.0, 8, 500.0f},
        {"falling, below the list", Falling, Op::Real, -300.0, 11, 300.0f},
        {"falling, abs of a listed km", Falling, Op::AbsInside, 1800.0, 9, 200.0f},
        {"falling, abs of a km after the list", Falling, Op::AbsInside, 2700.0, 8, 300.0f},
        {"falling, abs of a km before the list", Falling, Op::AbsInside, -700.0, 11, 700.0f},
        {"crossing 0, kilometre 0", CrossingZero, Op::Real, -500.0, 0, 500.0f},
        {"crossing 0, kilometre -1 counted downwards", CrossingZero, Op::Real, -1500.0, -1, 500.0f},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(e.name);
        const VAprinfo a = e.way();
        if (e.op == Op::Real) {
            const VWayCoord wc = a.GetRealCoord(e.x);
            EXPECT_EQ(wc.km, e.km);
            EXPECT_FLOAT_EQ(wc.m, e.m);
        } else {
            EXPECT_DOUBLE_EQ(a.GetAbsCoord(VWayCoord(e.km, e.m), e.op == Op::AbsOutside), e.x);
        }
    }
}

TEST(AprinfoCoord, RecordUsedByTheConversion)
{
    const VAprinfo rising = Rising();
    VAprinfoKmRecord rec;
    rising.GetRealCoord(5250.0, &rec);
    EXPECT_EQ(rec.km, 5);
    EXPECT_EQ(rec.pk.size(), rising.kmList.At(0).pk.size());
    rising.GetRealCoord(7200.0, &rec);
    EXPECT_EQ(rec.km, 7);
    EXPECT_DOUBLE_EQ(rec.base, 6500.0);
    EXPECT_DOUBLE_EQ(rec.end, 7500.0);
    EXPECT_FLOAT_EQ(rec.len, 1000.0f);
    EXPECT_TRUE(rec.pk.empty());

    Falling().GetRealCoord(2500.0, &rec);
    EXPECT_EQ(rec.km, 8);
    EXPECT_FLOAT_EQ(rec.len, -1000.0f);

    rec.km = 99;
    Empty().GetRealCoord(500.0, &rec);
    EXPECT_EQ(rec.km, 0);
    EXPECT_EQ(rec.base, 0.0);
    EXPECT_EQ(rec.end, 0.0);
    EXPECT_EQ(rec.len, 0.0f);
}

TEST(AprinfoCoord, KilometreDirection)
{
    struct Case {
        int km;
        float len;
        int direction;
    };
    for (const Case& c : {Case{3, 1000, 1}, Case{3, -1000, -1}, Case{-3, -1000, 1}, Case{-3, 1000, -1}}) {
        const VAprinfo a = Way({Km(c.km, 0, 1000, c.len)}, 0, 1000);
        EXPECT_EQ(a.GetKmDirection(), c.direction) << c.km << " " << c.len;
    }
    EXPECT_EQ(Rising().GetKmDirection(), 1);
    EXPECT_EQ(Falling().GetKmDirection(), -1);
    EXPECT_EQ(Empty().GetKmDirection(), 0);
}

TEST(AprinfoCoord, KilometreNumbersRisingAndFalling)
{
    const VAprinfo rising = Way({Km(1, 0, 1000, 1000), Km(2, 1000, 2000, 1000), Km(3, 2000, 3000, 1000)}, 0, 3000);
    EXPECT_EQ(rising.FindKmIndex(2), 1u);
    EXPECT_EQ(rising.FindKmIndex(4), kNone);
    EXPECT_TRUE(rising.HasKm(2));
    EXPECT_FALSE(rising.HasKm(4));
    EXPECT_TRUE(rising.IsFirstKm(1));
    EXPECT_TRUE(rising.IsLastKm(3));
    EXPECT_FALSE(rising.IsLastKm(2));

    const VAprinfo empty = Empty();
    EXPECT_FALSE(empty.HasKm(0));
    EXPECT_EQ(empty.FindKmIndex(0), kNone);
    EXPECT_FALSE(empty.IsFirstKm(0));
    EXPECT_FALSE(empty.IsLastKm(0));
    for (int n : {-5, 0, 7})
        EXPECT_EQ(empty.GetKmLength(n), 0.0f);

    // 10, 9, 8, 7, 6 along the way: every number is found.
    std::vector<VAprinfoKmRecord> kms;
    for (int i = 0; i < 5; ++i)
        kms.push_back(Km(10 - i, 1000.0 * i, 1000.0 * (i + 1), -1000));
    const VAprinfo falling = Way(kms, 0, 5000);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(falling.FindKmIndex(10 - i), static_cast<size_t>(i));
        EXPECT_TRUE(falling.HasKm(10 - i));
        EXPECT_EQ(falling.GetKm(10 - i).base, 1000.0 * i);
        EXPECT_EQ(falling.GetKmLength(10 - i), -1000.0f);
        EXPECT_DOUBLE_EQ(falling.GetAbsCoord(VWayCoord(10 - i, 250.0f), false), 1000.0 * (i + 1) - 250.0);
    }
    EXPECT_TRUE(falling.IsFirstKm(10));
    EXPECT_TRUE(falling.IsLastKm(6));
    EXPECT_FALSE(falling.HasKm(11));
    EXPECT_FALSE(falling.HasKm(5));
    // Beyond the list the length follows the direction alone.
    EXPECT_EQ(falling.GetKmLength(11), -1000.0f);
    EXPECT_EQ(falling.GetKmLength(3), -1000.0f);
    // Kilometres placed beyond the list, both sides.
    const VAprinfoKmRecord after = falling.GetKm(4);
    EXPECT_DOUBLE_EQ(after.base, 6000.0);
    EXPECT_FLOAT_EQ(after.len, -1000.0f);
    EXPECT_TRUE(after.pk.empty());
    const VAprinfoKmRecord before = falling.GetKm(12);
    EXPECT_DOUBLE_EQ(before.base, -2000.0);
    EXPECT_DOUBLE_EQ(before.end, -1000.0);

    // Rising: below kilometre 0 the length changes sign, GetKmLength keeps +1000.
    EXPECT_FLOAT_EQ(CrossingZero().GetKm(-5).len, -1000.0f);
    EXPECT_EQ(CrossingZero().GetKmLength(-5), 1000.0f);
    // The list's record comes with its pickets.
    EXPECT_FALSE(Rising().GetKm(6).pk.empty());
}

TEST(AprinfoCoord, BoundedForEveryInput)
{
    // Non-finite input: a fixed answer, and the record is emptied.
    const VAprinfo rising = Rising();
    for (double x : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
        for (const VAprinfo* a : {&rising}) {
            VAprinfoKmRecord rec = a->kmList.At(0);
            const VWayCoord wc = a->GetRealCoord(x, &rec);
            EXPECT_EQ(wc.km, 0);
            EXPECT_EQ(wc.m, 0.0f);
            EXPECT_EQ(rec.km, 0);
            EXPECT_TRUE(rec.pk.empty());
        }
        EXPECT_EQ(Empty().GetRealCoord(x), VWayCoord(0, 0.0f));
        EXPECT_EQ(Falling().GetRealCoord(x), VWayCoord(0, 0.0f));
    }

    // Far away: the kilometre number is held at the ends of its 32-bit range.
    EXPECT_EQ(rising.GetRealCoord(1e300).km, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(rising.GetRealCoord(-1e300).km, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Falling().GetRealCoord(1e300).km, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Empty().GetRealCoord(1e300).km, std::numeric_limits<int32_t>::max());
    // The empty-list kilometre is 32-bit: 40000 km is not wrapped at 16 bits.
    EXPECT_EQ(Empty().GetRealCoord(40000500.0), VWayCoord(40000, 500.0f));
    EXPECT_EQ(rising.GetRealCoord(6500.0 + 1000.0 * 1e6 + 10.0), VWayCoord(7 + 1000000, 10.0f));

    // A gap in the list: the kilometre before it counts on.
    const VAprinfo gap = Way({Km(1, 0, 1000, 1000), Km(3, 2000, 3000, 1000)}, 0, 3000);
    EXPECT_EQ(gap.GetRealCoord(1500.0), VWayCoord(1, 1500.0f));
    EXPECT_EQ(gap.GetRealCoord(2000.0), VWayCoord(3, 0.0f));
    // A number the list skips has no length (asking for it is refused) and
    // sits where its neighbours meet.
    EXPECT_TRUE(gap.HasKm(2));
    EXPECT_EQ(gap.FindKmIndex(2), kNone);
    ExpectOutOfRange([&] { gap.GetKmLength(2); });
    EXPECT_DOUBLE_EQ(gap.GetAbsCoord(VWayCoord(2, 500.0f), false), 2000.0);
    EXPECT_DOUBLE_EQ(gap.GetKm(2).end, 2000.0);

    // Falling numbers with a gap: the kilometre after it, whose metres run
    // towards the gap, counts on.
    const VAprinfo fallingGap = Way({Km(10, 0, 1000, -1000), Km(8, 2000, 3000, -1000)}, 0, 3000);
    EXPECT_EQ(fallingGap.GetRealCoord(1500.0), VWayCoord(8, 1500.0f));
    ExpectOutOfRange([&] { fallingGap.GetKmLength(9); });
    EXPECT_DOUBLE_EQ(fallingGap.GetAbsCoord(VWayCoord(9, 100.0f), true), 2000.0 + 100.0);

    // Metres of both neighbours run away from the gap: the one before holds
    // its end.
    const VAprinfo awayGap = Way({Km(10, 0, 1000, -1000), Km(12, 2000, 3000, 1000)}, 0, 3000);
    VAprinfoKmRecord used;
    EXPECT_EQ(awayGap.GetRealCoord(1500.0, &used), VWayCoord(10, 0.0f));
    EXPECT_EQ(used.km, 10);

    // Section bounds beyond the list: the list's first and last kilometres
    // run on to the bounds, the kilometres beyond start at the bounds. (Before,
    // 7000 and 8000 gave 7 km 0 m and 6 km 0 m, and 3999 and 4999 both gave
    // 4 km 999 m.)
    const VAprinfo wide = Way({Km(5, 5000, 6000, 1000)}, 4000, 8000);
    EXPECT_EQ(wide.GetRealCoord(6500.0), VWayCoord(5, 1500.0f));
    EXPECT_EQ(wide.GetRealCoord(7000.0), VWayCoord(5, 2000.0f));
    EXPECT_EQ(wide.GetRealCoord(7999.0), VWayCoord(5, 2999.0f));
    EXPECT_EQ(wide.GetRealCoord(8000.0), VWayCoord(6, 0.0f));
    EXPECT_EQ(wide.GetRealCoord(4999.0), VWayCoord(5, -1.0f));
    EXPECT_EQ(wide.GetRealCoord(4500.0), VWayCoord(5, -500.0f));
    EXPECT_EQ(wide.GetRealCoord(3999.0), VWayCoord(4, 999.0f));
    VAprinfoKmRecord edge;
    wide.GetRealCoord(7500.0, &edge);
    EXPECT_EQ(edge.km, 5);
    EXPECT_DOUBLE_EQ(wide.GetAbsCoord(VWayCoord(5, 2000.0f), true), 7000.0);

    // Across the whole stretch, both directions: the railway coordinate moves
    // one way only, so no two places share it. (Below kilometre 0 the metres
    // turn round by design, so the sweeps stay above it.)
    struct Sweep {
        const char* name;
        VAprinfo way;
        int order;  // +1: rises along the way, -1: falls
        double from;
    };
    const Sweep sweeps[] = {
        {"rising", wide, 1, 500.0},
        {"falling", Way({Km(10, 0, 1000, -1000), Km(9, 1000, 2000, -1000)}, -1500, 3500), -1, -5000.0},
        {"rising with a start metre", Way({Km(3, 100, 900, 800, 200)}, -700, 2600), 1, -2000.0},
    };
    for (const auto& sw : sweeps) {
        SCOPED_TRACE(sw.name);
        VWayCoord last = sw.way.GetRealCoord(sw.from);
        for (double x = sw.from + 0.5; x < 6000.0; x += 0.5) {
            const VWayCoord wc = sw.way.GetRealCoord(x);
            const bool after = wc.km != last.km ? (wc.km - last.km) * sw.order > 0 : (wc.m - last.m) * sw.order > 0;
            ASSERT_TRUE(after) << x << ": " << last.km << " km " << last.m << " m, then " << wc.km << " km " << wc.m
                               << " m";
            last = wc;
        }
    }

    // Picket ranges in either order and over huge spans return.
    EXPECT_FALSE(rising.GetPkInfos(-1e12, 1e12, true).empty());
    EXPECT_TRUE(rising.GetPkInfos(6900.0, 5100.0, false).empty());
    EXPECT_TRUE(Empty().GetPkInfos(0.0, 5000.0, true).empty());
}

TEST(AprinfoCoord, Pickets)
{
    const VAprinfo a = Rising();
    const VAprinfoKmRecord& km5 = a.kmList.At(0);
    ASSERT_GE(km5.pk.size(), 2u);
    const double boundary = km5.pk[1].base;
    const VPkInfo pk = a.GetPk(boundary);
    EXPECT_EQ(pk.km, 5);
    EXPECT_EQ(pk.pk, km5.pk[1].pk);
    EXPECT_DOUBLE_EQ(pk.absBegin, boundary);

    const VPkInfo none = a.GetPk(7500.0);
    EXPECT_EQ(none.recSize, 0);
    EXPECT_EQ(none.km, 0);
    EXPECT_EQ(none.wayRange.recSize, 20);
    EXPECT_EQ(a.GetKmPkInfos(6).size(), a.kmList.At(1).GetPkInfos().size());
    EXPECT_TRUE(a.GetKmPkInfos(9).empty());

    // With clip: a picket cut at a, one that only touches a is left out.
    const double mid = (km5.pk[1].base + km5.pk[1].end) / 2;
    auto infos = a.GetPkInfos(mid, 6550.0, true);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.front().pk, km5.pk[1].pk);
    EXPECT_DOUBLE_EQ(infos.front().absBegin, mid);
    EXPECT_EQ(infos.front().wayRange.begin, a.GetRealCoord(mid));
    EXPECT_DOUBLE_EQ(infos.back().absEnd, 6550.0);
    EXPECT_EQ(infos.back().wayRange.end, a.GetRealCoord(6550.0));
    const auto touching = a.GetPkInfos(km5.pk[1].base, km5.pk[1].end, false);
    ASSERT_EQ(touching.size(), 1u);
    EXPECT_EQ(touching.front().pk, km5.pk[1].pk);
    // Pickets of both kilometres, in order, without clip.
    const auto whole = a.GetPkInfos(5000.0, 7000.0, false);
    EXPECT_EQ(whole.size(), km5.pk.size() + a.kmList.At(1).pk.size());
}

TEST(AprinfoCoord, RangesTextsAndSelections)
{
    const VAprinfo a = Rising();
    EXPECT_EQ(a.GetSectionRangeText(), L"5 км 300 м - 6 км 500 м");
    VAprinfoKmRecord rec;
    const VWayRange range = a.GetWayRange(5300.0, 6500.0, &rec);
    EXPECT_EQ(range.recSize, 20);
    EXPECT_EQ(range.begin, VWayCoord(5, 300.0f));
    EXPECT_EQ(range.end, VWayCoord(6, 500.0f));
    EXPECT_EQ(rec.km, 5);

    VAprinfo withNegative = Way({Km(5, 5000, 6000, 1000), Km(6, 6000, 6000, 0), Km(7, 6000, 7000, 1000)}, 5300, 6500);
    const auto kms = withNegative.SelectKms(5500.0, 6500.0, 1);
    ASSERT_EQ(kms.size(), 2u);
    EXPECT_DOUBLE_EQ(kms[0].base, 5500.0);
    EXPECT_DOUBLE_EQ(kms[1].end, 6500.0);
    const auto section = withNegative.GetSectionKms();
    ASSERT_EQ(section.size(), 2u);
    EXPECT_DOUBLE_EQ(section[0].base, 5000.0);
    EXPECT_EQ(a.GetDefaultKmLength(), a.defaultKmLength);
}

}  // namespace

}  // namespace aprinfo_coord_test
