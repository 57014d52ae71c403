// The three sources of passport curves, each called on its own for way 99
// over five kilometres of 1000 m from absolute coordinate 1.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "baselib/mathlib.h"
#include "calclib/aprload/curvesources.h"
#include "calclib/aprload/tests/aprtestdb.h"
#include "dblib/testing/fbtest.h"

namespace curvesources_test {

namespace {

using Marks = std::vector<std::pair<double, float>>;

// Flattens a curve's labels into (coordinate, value) pairs in their stored order, ready for
// ExpectMarks.
template <class Curve>
Marks MarksOf(const Curve& curve)
{
    Marks marks;
    for (const auto& label : curve.labels)
        marks.emplace_back(label.coord, label.value);
    return marks;
}

// Keeps only the records with isThere set, dropping the absent stretches a loader puts around
// curves (one curve gives a list Size of 3 in the EKASUI test).
template <class Curve>
std::vector<Curve> Present(const VAprinfoParameter<Curve>& list)
{
    std::vector<Curve> present;
    for (const auto& curve : list.records)
        if (curve.isThere)
            present.push_back(curve);
    return present;
}

// Sizes must match exactly. Coordinates are compared to 1e-6 and float values to 1e-3, and each
// failure is tagged with its index.
void ExpectMarks(const Marks& got, const Marks& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-6) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-3) << i;
    }
}

class CurveSourcesTest : public aprtestdb::SectionsFixture {
protected:
    // Kilometres 0 to 4 rising (sign 1) or 4 to 0 falling (sign -1); the
    // section is [1, 5001] either way. Curve ids of the tests start at 91.
    static VAprinfo FiveKm(int sign = 1)
    {
        VAprinfo apr(1);
        for (int i = 0; i < 5; ++i) {
            VAprinfoKmRecord km;
            // Each km record starts at metre 1 and spans 1000 units of absolute coordinate from 1
            // + 1000 i. A falling way only reverses the km numbers and makes len negative, so the
            // section stays [1, 5001].
            km.km = sign > 0 ? i : 4 - i;
            km.start_m = 1.0f;
            km.base = 1.0 + 1000.0 * i;
            km.end = km.base + 1000.0;
            km.len = static_cast<float>(sign * 1000.0);
            apr.kmList.Add(km);
        }
        apr.absCoordBase = 1.0;
        apr.absCoordEnd = 5001.0;
        apr.message.clear();
        return apr;
    }

    template <class Load>
    VAprinfoCurveSet Run(VAprinfo& apr, Load load)
    {
        VAprinfoCurveSet set;
        // A fixed value that each loader is expected to overwrite, so the checks on dataSource
        // show the name that source sets.
        set.dataSource = L"старое";
        VIBTransaction tr;
        db_->StartTransaction(tr);
        load(apr, set, *db_, tr);
        db_->CommitTransaction(tr);
        return set;
    }
    VAprinfoCurveSet Passport(VAprinfo& apr)
    {
        // Each lambda fixes way 99 (kWay). The passport and DI loaders also get the same load day
        // as LoadSections, while the EKASUI loader takes no day.
        return Run(apr, [](VAprinfo& a, VAprinfoCurveSet& s, VIBDatabase& db, VIBTransaction& tr) {
            LoadPassportCurves(a, s, db, tr, kWay, aprtestdb::Day(2024, 5, 1));
        });
    }
    VAprinfoCurveSet Di(VAprinfo& apr)
    {
        return Run(apr, [](VAprinfo& a, VAprinfoCurveSet& s, VIBDatabase& db, VIBTransaction& tr) {
            LoadDiCurves(a, s, db, tr, kWay, aprtestdb::Day(2024, 5, 1));
        });
    }
    VAprinfoCurveSet Ekasui(VAprinfo& apr)
    {
        return Run(apr, [](VAprinfo& a, VAprinfoCurveSet& s, VIBDatabase& db, VIBTransaction& tr) {
            LoadEkasuiCurves(a, s, db, tr, kWay);
        });
    }

    // A passport curve over [x1, x2] (plan and level alike) with its side and
    // stored angle; elements as (radius, cant, start, length).
    void AddPassportCurve(int id, double x1, double x2, int side, double angle,
                          const std::vector<std::tuple<double, double, double, double>>& elements)
    {
        // Stored ids are 90 + id, so curve 1 becomes 91, and every curve joins period 10, the id
        // AddPeriod must be given. Plan and level bounds are both KmM of x1 and x2.
        Exec(L"insert into apr_curve (id, apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, "
             L"lvl_start_km, lvl_start_m, crv_end_km, crv_end_m, lvl_end_km, lvl_end_m) values (" +
             std::to_wstring(90 + id) + L", 10, " + std::to_wstring(side) + L", " + std::to_wstring(angle) + L", " +
             KmM(x1) + L", " + KmM(x1) + L", " + KmM(x2) + L", " + KmM(x2) + L")");
        // Each element becomes one apr_elcurve row with width 1524 and wear 2, and plan and level
        // share its start and length.
        for (const auto& [radius, cant, start, length] : elements)
            Exec(L"insert into apr_elcurve (apr_curve_id, radius, lvl, width, wear, crv_start_km, crv_start_m, "
                 L"crv_len, lvl_start_km, lvl_start_m, lvl_len) values (" +
                 std::to_wstring(90 + id) + L", " + std::to_wstring(radius) + L", " + std::to_wstring(cant) +
                 L", 1524, 2, " + KmM(start) + L", " + std::to_wstring(length) + L", " + KmM(start) + L", " +
                 std::to_wstring(length) + L")");
    }
    // A zero-line plan row [x1, x2] with its transitions.
    void AddPlanRow(double x1, double x2, double l1, double l2, double radius, double width, int side)
    {
        // Rows join zline period 10 with wear 1. As the ZeroLineCurves marks show, l1 is the entry
        // transition length and l2 the exit one.
        Exec(L"insert into apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, "
             L"crv_len_1, crv_len_2, radius, width, wear, enu_side_id) values (10, " +
             KmM(x1) + L", " + KmM(x2) + L", " + std::to_wstring(l1) + L", " + std::to_wstring(l2) + L", " +
             std::to_wstring(radius) + L", " + std::to_wstring(width) + L", 1, " + std::to_wstring(side) + L")");
    }
    void AddLevelRow(double x1, double x2, double l1, double l2, double cant)
    {
        Exec(L"insert into apr_zline_level (apr_zline_period_id, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m, "
             L"lvl_len_1, lvl_len_2, lvl) values (10, " +
             KmM(x1) + L", " + KmM(x2) + L", " + std::to_wstring(l1) + L", " + std::to_wstring(l2) + L", " +
             std::to_wstring(cant) + L")");
    }
    // EKASUI points: plan (riht, shab, izn) or level (urov).
    void AddPlanPoint(const std::wstring& kmM, double riht, double shab = 1520, double izn = 0)
    {
        // Plan points have ptype 0 and take km and metre as ready text, so the falling-way test
        // can pass its own; level points use ptype 1.
        Exec(L"insert into apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) values (99, 0, " + kmM + L", " +
             std::to_wstring(riht) + L", " + std::to_wstring(shab) + L", " + std::to_wstring(izn) + L")");
    }
    void AddLevelPoint(double x, double urov)
    {
        Exec(L"insert into apr_crv_points (adm_way_id, ptype, km, m, urov) values (99, 1, " + KmM(x) + L", " +
             std::to_wstring(urov) + L")");
    }
};

TEST_F(CurveSourcesTest, PassportMarksFromTheElements)
{
    // Period id 10 matches the apr_curve_period_id used by every AddPassportCurve row.
    AddPeriod(L"apr_curve", 10);
    // Two elements (a = 100, b = 62.5), side +1, angle to be computed.
    AddPassportCurve(1, 1000, 1600, 1, 0, {{500, 40, 1100, 100}, {800, 60, 1300, 200}});
    // Side -1, radius 500, a stored angle.
    AddPassportCurve(2, 2000, 2400, -1, 17.5, {{500, 30, 2100, 100}});
    // No elements.
    AddPassportCurve(3, 3000, 3200, 1, 0, {});
    // Starts 1 m before the end of the curve before: left out.
    AddPassportCurve(4, 3199, 3300, 1, 0, {});
    // Captures the loader's log, which is checked for the overlap message at the end.
    testing_support::LogCapture log;
    VAprinfo apr = FiveKm();
    const VAprinfoCurveSet set = Passport(apr);
    EXPECT_EQ(set.dataSource, L"кривые ЗАЛВИР");
    EXPECT_FALSE(apr.error) << apr.message;

    const auto plan = Present(set.curvePlanList);
    const auto level = Present(set.curveLevelList);
    // Curve 4 overlaps curve 3, so three of the four curves remain in each list.
    ASSERT_EQ(plan.size(), 3u);
    ASSERT_EQ(level.size(), 3u);
    // Plan marks are 50000 / radius, so 500 gives 100 and 800 gives 62.5. Each value is held from
    // its element's start over its length (1100 to 1200, 1300 to 1500), with 0 at the curve's
    // ends.
    ExpectMarks(MarksOf(plan[0]), {{1000, 0}, {1100, 100}, {1200, 100}, {1300, 62.5}, {1500, 62.5}, {1600, 0}});
    // Level marks carry each element's cant over the same stretches.
    ExpectMarks(MarksOf(level[0]), {{1000, 0}, {1100, 40}, {1200, 40}, {1300, 60}, {1500, 60}, {1600, 0}});
    EXPECT_EQ(plan[0].radius.size(), 2u);
    EXPECT_DOUBLE_EQ(plan[0].radius[1].width, 1524.0);
    // A stored angle of 0 is replaced by a computed one, while curve 2's stored 17.5 is kept.
    EXPECT_NE(plan[0].angle, 0.0);
    EXPECT_EQ(plan[0].id, 91);
    EXPECT_EQ(level[0].id, 91);

    // Side -1 negates both the plan and the level marks.
    EXPECT_EQ(plan[1].orientation, -1);
    ExpectMarks(MarksOf(plan[1]), {{2000, 0}, {2100, -100}, {2200, -100}, {2400, 0}});
    ExpectMarks(MarksOf(level[1]), {{2000, 0}, {2100, -30}, {2200, -30}, {2400, 0}});
    EXPECT_DOUBLE_EQ(plan[1].angle, 17.5);

    // A curve without elements keeps only its two end marks of 0 and has no radii.
    ExpectMarks(MarksOf(plan[2]), {{3000, 0}, {3200, 0}});
    EXPECT_TRUE(plan[2].radius.empty());
    EXPECT_TRUE(level[2].radius.empty());
    // 3199 is printed the way KmM gives it: floor(3198 / 1000) = 3, metre 199.
    EXPECT_TRUE(log.Contains(2, L"Кривая на плане (паспорт) 3 км 199 м пересекается с предыдущей (пропущена)"));
}

TEST_F(CurveSourcesTest, PassportElementOfSmallRadiusKeepsThePlanValue)
{
    AddPeriod(L"apr_curve", 10);
    // A small first element, then a regular one, then a small one again: no
    // cant ever reaches the plan marks.
    AddPassportCurve(1, 1000, 1800, 1, 0, {{80, 40, 1100, 100}, {500, 50, 1300, 100}, {90, 60, 1500, 100}});
    VAprinfo apr = FiveKm();
    const auto plan = Present(Passport(apr).curvePlanList);
    ASSERT_EQ(plan.size(), 1u);
    // Radii 80 and 90 leave the plan value as it was: 0 over 1100 to 1200, before the 500 m
    // element, and that element's 100 carried on over 1500 to 1600.
    ExpectMarks(MarksOf(plan[0]),
                {{1000, 0}, {1100, 0}, {1200, 0}, {1300, 100}, {1400, 100}, {1500, 100}, {1600, 100}, {1800, 0}});
}

TEST_F(CurveSourcesTest, PassportWithoutRowsOrWithAFailedStatement)
{
    VAprinfo apr = FiveKm();
    // With no period row nothing is loaded, yet the source name is still set and no message is
    // left.
    const VAprinfoCurveSet none = Passport(apr);
    EXPECT_TRUE(none.curvePlanList.records.empty());
    EXPECT_EQ(none.dataSource, L"кривые ЗАЛВИР");
    EXPECT_TRUE(apr.message.empty()) << apr.message;

    // Dropping the element table makes the element select fail after the curve rows are read.
    Exec(L"drop table apr_elcurve");
    AddPeriod(L"apr_curve", 10);
    AddPassportCurve(1, 1000, 1600, 1, 0, {});
    const auto plan = Present(Passport(apr).curvePlanList);
    ASSERT_EQ(plan.size(), 1u);
    // The curve keeps only its end marks. The error message starts with the failed select, since
    // rfind at position 0 tests for a prefix.
    EXPECT_EQ(plan[0].labels.size(), 2u);
    EXPECT_TRUE(apr.error);
    EXPECT_EQ(apr.message.rfind(L"Ошибка БД: select radius, lvl, width, wear, ", 0), 0u) << apr.message;
}

TEST_F(CurveSourcesTest, ZeroLineCurves)
{
    AddPeriod(L"apr_zline", 10);
    AddPlanRow(500, 600, 10, 10, 0.5, 1520, 1);      // radius below 1 m: skipped
    AddPlanRow(1000, 1300, 20, 30, 600, 0, 1);       // a whole curve; width 0 means 1520
    AddPlanRow(2000, 2200, 20, 0, 500, 1530, -1);     // continued by the next row 5 m on
    AddPlanRow(2205, 2400, 0, 0, 1000, 1530, -1);    // then closed by a gap of 15 m
    AddPlanRow(2415, 2600, 10, -5, 800, 1530, 1);    // still open after the last row
    AddLevelRow(1000, 1300, 20, 30, 80);
    AddLevelRow(2000, 2200, 20, 0, 60);  // open after the last row
    VAprinfo apr = FiveKm();
    const VAprinfoCurveSet set = Di(apr);
    EXPECT_EQ(set.dataSource, L"кривые ДИ");
    const auto plan = Present(set.curvePlanList);
    ASSERT_EQ(plan.size(), 3u);
    // 600 m gives 50000 / 600 = 83.333, reached 20 m after the start and left 30 m before the end.
    ExpectMarks(MarksOf(plan[0]), {{1000, 0}, {1020, 83.333f}, {1270, 83.333f}, {1300, 0}});
    ASSERT_EQ(plan[0].radius.size(), 1u);
    EXPECT_DOUBLE_EQ(plan[0].radius[0].width, 1520.0);
    EXPECT_EQ(plan[0].orientation, 1);
    EXPECT_NE(plan[0].angle, 0.0);

    // The 5 m gap joins two rows into one curve with two radii (500 gives 100, 1000 gives 50). The
    // 15 m gap before 2415 starts a new curve.
    EXPECT_EQ(plan[1].radius.size(), 2u);
    EXPECT_EQ(plan[1].orientation, -1);
    ExpectMarks(MarksOf(plan[1]), {{2000, 0}, {2020, -100}, {2200, -100}, {2205, -50}, {2400, -50}, {2410, 0}});
    // With an exit length of 0, the joined curve closes 10 m after its last mark, at 2410.
    EXPECT_DOUBLE_EQ(plan[1].end, 2410.0);

    // A negative exit length counts as 0; the open curve closes 10 m after
    // its last mark.
    ExpectMarks(MarksOf(plan[2]), {{2415, 0}, {2425, 62.5}, {2600, 62.5}, {2610, 0}});

    const auto level = Present(set.curveLevelList);
    ASSERT_EQ(level.size(), 2u);
    ExpectMarks(MarksOf(level[0]), {{1000, 0}, {1020, 80}, {1270, 80}, {1300, 0}});
    // The open level row closes 10 m past its last mark at 2200, like the plan curves.
    ExpectMarks(MarksOf(level[1]), {{2000, 0}, {2020, 60}, {2200, 60}, {2210, 0}});
    EXPECT_DOUBLE_EQ(level[1].end, 2210.0);
}

TEST_F(CurveSourcesTest, EkasuiPlanValuesAndOneCurve)
{
    // Points 0, 40, 40, 0 as radii: 1250 m is a curvature of 40; 3.5 is
    // taken as a curvature.
    AddPlanPoint(KmM(1000), 0, 1520, 0);
    // Width 1524 and wear 2 of the circular part equal the means of this point's and the next
    // point's shab (1522, 1526) and izn (1, 3).
    AddPlanPoint(KmM(1100), 1250, 1522, 1);
    AddPlanPoint(KmM(1500), 1250, 1526, 3);
    AddPlanPoint(KmM(1600), 0, 1520, 0);
    // 3.5 is read as a curvature rather than a radius, and these two points form no curve of their
    // own.
    AddPlanPoint(KmM(3000), 3.5);
    AddPlanPoint(KmM(3100), 3.5);
    VAprinfo apr = FiveKm();
    const VAprinfoCurveSet set = Ekasui(apr);
    EXPECT_EQ(set.dataSource, L"кривые ЕКАСУИ");
    EXPECT_FALSE(apr.error) << apr.message;

    const auto plan = Present(set.curvePlanList);
    ASSERT_EQ(plan.size(), 1u);
    ExpectMarks(MarksOf(plan[0]), {{1000, 0}, {1100, 40}, {1500, 40}, {1600, 0}});
    EXPECT_DOUBLE_EQ(plan[0].base, 1000.0);
    EXPECT_DOUBLE_EQ(plan[0].end, 1600.0);
    EXPECT_EQ(plan[0].orientation, 1);
    ASSERT_EQ(plan[0].radius.size(), 1u);
    EXPECT_NEAR(plan[0].radius[0].radius, 1250.0, 1e-6);
    EXPECT_NEAR(plan[0].radius[0].width, 1524.0, 1e-6);
    EXPECT_NEAR(plan[0].radius[0].wear, 2.0, 1e-6);
    // Completion: the curve between absent ones over the section.
    EXPECT_EQ(set.curvePlanList.Size(), 3u);

    // Plan pieces: 1 to 1000 straight, transition, circular, transition,
    // straight, and the small curvature 3.5 kept as it is.
    std::vector<int> types;
    for (const auto& z : set.zlPlanList.records)
        types.push_back(z.zlType);
    // The seven pieces are [1, 1000], [1000, 1100], [1100, 1500], [1500, 1600], [1600, 3000],
    // [3000, 3100] and [3100, 5001]; the 3.5 stretch keeps type 1.
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 2, 1, 1, 1}));
    EXPECT_DOUBLE_EQ(set.zlPlanList.At(5).value_base, 3.5);
    // The versine list holds the plan curvature converted by SymmetricToAsymmetricVersine, piece
    // by piece.
    EXPECT_DOUBLE_EQ(set.zlRichList.At(2).value_base, SymmetricToAsymmetricVersine(40.0));
    // The versine, width and thread lists are cut into the same number of pieces as the plan.
    EXPECT_EQ(set.zlRichList.Size(), set.zlPlanList.Size());
    EXPECT_EQ(set.widthList.Size(), set.zlPlanList.Size());
    EXPECT_FLOAT_EQ(set.widthList.At(2).Radius, 1250.0f);
    // The thread of the curve (radius > 0, not straight) is -1.
    EXPECT_EQ(set.threadList.At(2).value, -1);
    EXPECT_EQ(set.threadList.At(0).value, 1);
}

TEST_F(CurveSourcesTest, EkasuiRadiusConversions)
{
    struct Case {
        double riht;
        double value;
    };
    // Values like 3.5 pass through unchanged. Radii become 50000 / radius with their sign kept, so
    // 500 gives 100 and -1000 gives -50.
    for (const Case& c : {Case{3.5, 3.5}, Case{500, 100.0}, Case{-1000, -50.0}}) {
        // Points are cleared so that each case loads a single point.
        Exec(L"delete from apr_crv_points");
        AddPlanPoint(KmM(1000), c.riht);
        VAprinfo apr = FiveKm();
        const VAprinfoCurveSet set = Ekasui(apr);
        // A single point cuts the section into two pieces that meet at it with its value.
        ASSERT_EQ(set.zlPlanList.Size(), 2u) << c.riht;
        EXPECT_DOUBLE_EQ(set.zlPlanList.At(0).value_end, c.value) << c.riht;
        EXPECT_DOUBLE_EQ(set.zlPlanList.At(1).value_base, c.value) << c.riht;
    }
}

TEST_F(CurveSourcesTest, EkasuiSignChangeSplitsEveryList)
{
    AddPlanPoint(KmM(1000), 2500);   // 20
    AddPlanPoint(KmM(1010), -2500);  // -20
    VAprinfo apr = FiveKm();
    const VAprinfoCurveSet set = Ekasui(apr);
    // [1, 1000], [1000, 1005] and [1005, 1010] meeting at 0, [1010, 5001].
    ASSERT_EQ(set.zlPlanList.Size(), 4u);
    const auto& first = set.zlPlanList.At(1);
    const auto& second = set.zlPlanList.At(2);
    // Opposite curvatures of 20 and -20 are joined through 0 at the midpoint 1005, and both halves
    // are transitions.
    EXPECT_DOUBLE_EQ(first.end, 1005.0);
    EXPECT_DOUBLE_EQ(second.base, 1005.0);
    EXPECT_DOUBLE_EQ(first.value_base, 20.0);
    EXPECT_DOUBLE_EQ(first.value_end, 0.0);
    EXPECT_DOUBLE_EQ(second.value_base, 0.0);
    EXPECT_DOUBLE_EQ(second.value_end, -20.0);
    EXPECT_EQ(first.zlType, 2);
    EXPECT_EQ(second.zlType, 2);
    // The versine, width and thread lists are split at the same coordinate.
    for (size_t i : {size_t(1), size_t(2)}) {
        EXPECT_DOUBLE_EQ(set.zlRichList.At(i).base, set.zlPlanList.At(i).base);
        EXPECT_DOUBLE_EQ(set.widthList.At(i).base, set.zlPlanList.At(i).base);
        EXPECT_DOUBLE_EQ(set.threadList.At(i).base, set.zlPlanList.At(i).base);
    }
    // Width falls back to 1520 when a point gives no shab, and Radius keeps the negative sign of
    // -2500.
    EXPECT_FLOAT_EQ(set.widthList.At(1).width_end, 1520.0f);
    EXPECT_FLOAT_EQ(set.widthList.At(2).Radius, -2500.0f);
    // The reference thread flips at the middle.
    EXPECT_EQ(set.threadList.At(1).value, -1);
    EXPECT_EQ(set.threadList.At(2).value, 1);
}

TEST_F(CurveSourcesTest, EkasuiPeakAndOpenCurves)
{
    // Two transitions only: one element at the peak, marks 1 m around it.
    AddPlanPoint(KmM(1000), 0);
    // The peak point becomes a circular part of 2 m, with marks at 1099 and 1101 carrying 50000 /
    // 1250 = 40 and this point's width.
    AddPlanPoint(KmM(1100), 1250, 1530, 4);
    AddPlanPoint(KmM(1200), 0);
    // Still open at the last point: closed at the section end with 0.
    AddPlanPoint(KmM(4000), 0);
    // 1000 gives 50. With no point back at 0 after 4500, the curve ends at the section end, 5001.
    AddPlanPoint(KmM(4100), 1000);
    AddPlanPoint(KmM(4500), 1000);
    VAprinfo apr = FiveKm();
    const auto plan = Present(Ekasui(apr).curvePlanList);
    ASSERT_EQ(plan.size(), 2u);
    ExpectMarks(MarksOf(plan[0]), {{1000, 0}, {1099, 40}, {1101, 40}, {1200, 0}});
    ASSERT_EQ(plan[0].radius.size(), 1u);
    EXPECT_NEAR(plan[0].radius[0].radius, 1250.0, 1e-6);
    EXPECT_NEAR(plan[0].radius[0].width, 1530.0, 1e-6);
    ExpectMarks(MarksOf(plan[1]), {{4000, 0}, {4100, 50}, {4500, 50}, {5001, 0}});
    EXPECT_DOUBLE_EQ(plan[1].end, 5001.0);
}

TEST_F(CurveSourcesTest, EkasuiLevelPiecesAndCurves)
{
    // A circular piece between two varying ones: 4 m becomes varying, 6 m
    // stays circular.
    for (double length : {4.0, 6.0}) {
        // Points are cleared between the two lengths.
        Exec(L"delete from apr_crv_points");
        AddLevelPoint(1000, 0);
        AddLevelPoint(1100, 20);
        AddLevelPoint(1200, 40);
        // The flat stretch at cant 40 is 4 m or 6 m long.
        AddLevelPoint(1200 + length, 40);
        AddLevelPoint(1300, 60);
        AddLevelPoint(1400, 0);
        VAprinfo apr = FiveKm();
        const VAprinfoCurveSet set = Ekasui(apr);
        std::vector<int> types;
        for (const auto& z : set.zlLevelList.records)
            types.push_back(z.zlType);
        // The pieces run straight to 1000, transition to 1100, then varying pieces around the flat
        // one, then transition to 1400 and straight to 5001. The expectation turns the flat piece
        // from varying to circular between 4 m and 6 m.
        EXPECT_EQ(types, (std::vector<int>{1, 2, 4, length < 5 ? 4 : 3, 4, 2, 1})) << length;
        const auto level = Present(set.curveLevelList);
        ASSERT_EQ(level.size(), 1u);
        // Every level curve begins and ends with no cant.
        EXPECT_EQ(level[0].labels.front().value, 0.0f);
        EXPECT_EQ(level[0].labels.back().value, 0.0f);
        // The whole run from 1000 to 1400 is one level curve with one radius record.
        EXPECT_EQ(level[0].radius.size(), 1u);
    }
}

TEST_F(CurveSourcesTest, EkasuiFailedPointStatement)
{
    // With the point table gone the select fails. The loader flags the error and still fills every
    // list with one default piece over [1, 5001].
    Exec(L"drop table apr_crv_points");
    VAprinfo apr = FiveKm();
    const VAprinfoCurveSet set = Ekasui(apr);
    EXPECT_TRUE(apr.error);
    EXPECT_NE(apr.message.find(L"Ошибка БД: select distinct km, m, riht, shab, izn from apr_crv_points "),
              std::wstring::npos);
    ASSERT_EQ(set.zlPlanList.Size(), 1u);
    EXPECT_EQ(set.zlPlanList.At(0).zlType, 1);
    ASSERT_EQ(set.widthList.Size(), 1u);
    EXPECT_FLOAT_EQ(set.widthList.At(0).width_end, 1520.0f);
    ASSERT_EQ(set.threadList.Size(), 1u);
    EXPECT_EQ(set.threadList.At(0).value, 1);
    ASSERT_EQ(set.curvePlanList.Size(), 1u);
    EXPECT_FALSE(set.curvePlanList.At(0).isThere);
    EXPECT_DOUBLE_EQ(set.curvePlanList.At(0).base, 1.0);
    EXPECT_DOUBLE_EQ(set.curvePlanList.At(0).end, 5001.0);
}

TEST_F(CurveSourcesTest, EkasuiPointsOfAFallingWayAreReadWhole)
{
    // Kilometres 4 down to 0: (km, m) lies at the km's end minus the metre,
    // so the order by km and metre runs against the coordinate.
    auto at = [](double x) {
        const int i = static_cast<int>((x - 1.0) / 1000.0);
        const double m = 1.0 + (1001.0 + 1000.0 * i - x);
        return std::to_wstring(4 - i) + L", " + std::to_wstring(m);
    };
    // Points are inserted in rising x, which is falling (km, m) order, yet the loader still builds
    // the one curve from all four points.
    AddPlanPoint(at(1000), 0);
    AddPlanPoint(at(1100), 1250);
    AddPlanPoint(at(1500), 1250);
    AddPlanPoint(at(1600), 0);
    VAprinfo apr = FiveKm(-1);
    ASSERT_DOUBLE_EQ(apr.GetAbsCoord(VWayCoord(3, 402.0f), true), 1600.0);
    const auto plan = Present(Ekasui(apr).curvePlanList);
    ASSERT_EQ(plan.size(), 1u);
    ExpectMarks(MarksOf(plan[0]), {{1000, 0}, {1100, 40}, {1500, 40}, {1600, 0}});
}

}  // namespace

}  // namespace curvesources_test
