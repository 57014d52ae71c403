// Welded rails, sleepers, threads, bolt holes, the choice of the curve
// source, repairs, rails, fastenings, chamfered joints, traffic, classes and
// GNSS marks, loaded for way 99 over [1, 5001].

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include "calclib/aprload/loadframe.h"
#include "calclib/aprload/passportsections.h"
#include "calclib/aprload/tests/aprtestdb.h"
#include "dblib/testing/fbtest.h"

namespace tracksections_test {

namespace {

using aprtestdb::Stretch;

// Flattens a list into (base, end, value) tuples using a chosen value of each record. Callers
// spell out both template arguments and pass captureless lambdas with unary +, which converts each
// into the plain function pointer this parameter takes.
template <class T, class Value>
std::vector<std::tuple<double, double, Value>> Steps(const VAprinfoParameter<T>& list, Value (*value)(const T&))
{
    std::vector<std::tuple<double, double, Value>> steps;
    for (const T& r : list.records)
        steps.emplace_back(r.base, r.end, value(r));
    return steps;
}

// Same set-up as the object tests: the section speed is added after the base set-up, and rows go
// in with period id 10 over the default section [1, 5001].
class TrackSectionsTest : public aprtestdb::SectionsFixture {
protected:
    void SetUp() override
    {
        SectionsFixture::SetUp();
        AddSectionSpeed();
    }
    // The period-id column is derived from the table name, and columns and values are pasted
    // straight before start_km, so each must be empty or end in a comma and a space.
    void AddRanged(const std::wstring& table, const std::wstring& columns, const std::wstring& values, double x1,
                   double x2)
    {
        Exec(L"insert into " + table + L" (" + table + L"_period_id, " + columns +
             L"start_km, start_m, end_km, end_m) values (10, " + values + KmM(x1) + L", " + KmM(x2) + L")");
    }
    // Repairs are stored per way, id 99, with no period table; the date text goes in as an SQL
    // literal for both the start and the end date.
    void AddRepair(int type, const std::wstring& date, double x1, double x2)
    {
        Exec(L"insert into repair_project (adm_way_id, enu_repair_type_id, start_date, end_date, start_km, start_m, "
             L"end_km, end_m) values (99, " +
             std::to_wstring(type) + L", '" + date + L"', '" + date + L"', " + KmM(x1) + L", " + KmM(x2) + L")");
    }
};

// Welded rails on side -2 go to the left list and on side 5 to the right, while the side 0 row
// appears in neither. Gaps are filled with records that the lambda turns into an empty number.
// Sleeper records keep the raw type in value_original beside a mapped value: 4 gives 2, 17 gives 3
// and 2 gives 0, and the gaps read {2, 2}.
TEST_F(TrackSectionsTest, WeldedRailsBySideAndSleeperKinds)
{
    AddPeriod(L"apr_long_rails", 10);
    AddRanged(L"apr_long_rails", L"enu_side_id, num, ", L"-2, 'Л7', ", 1000, 2000);
    AddRanged(L"apr_long_rails", L"enu_side_id, num, ", L"0, 'Н', ", 2000, 2500);
    AddRanged(L"apr_long_rails", L"enu_side_id, num, ", L"5, 'П9', ", 3000, 4000);
    AddPeriod(L"apr_crosstie", 10);
    AddRanged(L"apr_crosstie", L"enu_crosstie_type_id, ", L"4, ", 1000, 2000);
    AddRanged(L"apr_crosstie", L"enu_crosstie_type_id, ", L"17, ", 2000, 3000);
    AddRanged(L"apr_crosstie", L"enu_crosstie_type_id, ", L"2, ", 3000, 3500);
    VAprinfo apr(1);
    LoadSections(apr);
    EXPECT_FALSE(apr.error) << apr.message;

    auto present = [](const VAprinfoWobRecord& r) { return r.isThere ? r.num : std::wstring(); };
    using Wob = std::vector<std::tuple<double, double, std::wstring>>;
    EXPECT_EQ((Steps<VAprinfoWobRecord, std::wstring>(apr.wobLeftList, +present)),
              (Wob{{1, 1000, L""}, {1000, 2000, L"Л7"}, {2000, 5001, L""}}));
    EXPECT_EQ((Steps<VAprinfoWobRecord, std::wstring>(apr.wobRightList, +present)),
              (Wob{{1, 3000, L""}, {3000, 4000, L"П9"}, {4000, 5001, L""}}));

    auto kind = [](const VAprinfoSpalaRecord& r) { return std::make_pair(r.value, r.value_original); };
    using Kinds = std::vector<std::tuple<double, double, std::pair<int, int>>>;
    EXPECT_EQ((Steps<VAprinfoSpalaRecord, std::pair<int, int>>(apr.spalaList, +kind)),
              (Kinds{{1, 1000, {2, 2}}, {1000, 2000, {2, 4}}, {2000, 3000, {3, 17}}, {3000, 3500, {0, 2}},
                     {3500, 5001, {2, 2}}}));
}

// With rails only on side 0, both welded lists stay empty rather than filled, and with no sleeper
// rows so does spalaList. The straight-thread row on side -1 reads -1, with 1 in the gaps. The
// bolt-hole row takes norma 38 from its diameter row and ends 1.5 m short of 5001; the gap before
// it reads 36.
TEST_F(TrackSectionsTest, EmptyListsStayEmptyAndDefaultsCloseTheRest)
{
    AddPeriod(L"apr_long_rails", 10);
    AddRanged(L"apr_long_rails", L"enu_side_id, num, ", L"0, 'Н', ", 2000, 2500);
    AddPeriod(L"apr_straight_side", 10);
    AddRanged(L"apr_straight_side", L"enu_side_id, ", L"-1, ", 1000, 2000);
    AddPeriod(L"apr_boltslot", 10);
    Exec(L"insert into enu_norma_diameter (id, norma) values (91, 38)");
    AddRanged(L"apr_boltslot", L"enu_norma_diameter_id, ", L"91, ", 4000, 4999.5);
    VAprinfo apr(1);
    LoadSections(apr);
    EXPECT_TRUE(apr.wobLeftList.records.empty());
    EXPECT_TRUE(apr.wobRightList.records.empty());
    EXPECT_TRUE(apr.spalaList.records.empty());
    auto value = [](const VAprinfoIndexRecord& r) { return int(r.value); };
    using Values = std::vector<std::tuple<double, double, int>>;
    EXPECT_EQ((Steps<VAprinfoIndexRecord, int>(apr.threadStraightList, +value)),
              (Values{{1, 1000, 1}, {1000, 2000, -1}, {2000, 5001, 1}}));
    // A gap under 2 m closes by stretching the neighbour.
    EXPECT_EQ((Steps<VAprinfoIndexRecord, int>(apr.holeList, +value)), (Values{{1, 4000, 36}, {4000, 5001, 38}}));
}

// The three 300 m curves at 1000, 2000 and 3000 exist only in apr_zline_plan, reported as ДИ. The
// automatic choice takes that source and logs each source's count and span: 1000 to 3300 is 2300
// m, logged as 2 km. A named source is used as asked even when empty, logged at level 4, while нет
// logs at level 2. Each case sets PASSPORT before its load because the option keeps its last
// value.
TEST_F(TrackSectionsTest, CurveSourceChoice)
{
    // No EKASUI points; three curves from the zero lines; none in the
    // passport.
    AddPeriod(L"apr_zline", 10);
    for (double x : {1000.0, 2000.0, 3000.0})
        Exec(L"insert into apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, "
             L"crv_len_1, crv_len_2, radius, width, wear, enu_side_id) values (10, " +
             KmM(x) + L", " + KmM(x + 300) + L", 20, 20, 600, 1520, 0, 1)");
    struct Case {
        const wchar_t* passport;
        const wchar_t* source;
        size_t curves;
        const wchar_t* log;
        int level;
    };
    const Case cases[] = {
        {L"автоматический выбор", L"кривые ДИ", 3,
         L"Кривые ЕКАСУИ 0 шт / 0 км; ДИ 3 шт / 2 км; ЗАЛВИР 0 шт / 0 км", 4},
        {L"кривые ДИ", L"кривые ДИ", 3, L"Используются кривые ДИ", 4},
        {L"кривые ЕКАСУИ", L"кривые ЕКАСУИ", 0, L"Используются кривые ЕКАСУИ", 4},
        {L"кривые ЗАЛВИР", L"кривые ЗАЛВИР", 0, L"Используются кривые ЗАЛВИР", 4},
        {L"нет", L"нет", 0, L"Паспортные кривые не загружены", 2},
    };
    for (const Case& c : cases) {
        options_.GetOption(L"PASSPORT").SetValue(c.passport);
        testing_support::LogCapture log;
        VAprinfo apr(1);
        LoadSections(apr);
        EXPECT_EQ(apr.crvPassport.dataSource, c.source) << c.passport;
        EXPECT_EQ(apr.crvPassport.GetPlanCurveCount(), c.curves) << c.passport;
        EXPECT_TRUE(log.Contains(c.level, c.log)) << c.passport;
        EXPECT_FALSE(apr.error) << apr.message;
    }

    // Nothing anywhere: the automatic choice keeps the maker's own, empty set.
    Exec(L"delete from apr_zline_plan");
    options_.GetOption(L"PASSPORT").SetValue(L"автоматический выбор");
    VAprinfo apr(1);
    LoadSections(apr);
    EXPECT_EQ(apr.crvPassport.dataSource, L"кривые ЗАЛВИР");
    EXPECT_EQ(apr.crvPassport.GetPlanCurveCount(), 0u);
}

// The 60 km stretch is needed because the second curve at 52200 lies past the default end at 5001;
// 50500 m is logged as 50, so only whole kilometres count.
TEST_F(TrackSectionsTest, CurveSpanInWholeKilometres)
{
    // Curves from 2000 to 52 500 on a section of 60 km: 50 km.
    AddPeriod(L"apr_zline", 10);
    for (double x : {2000.0, 52200.0})
        Exec(L"insert into apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, "
             L"crv_len_1, crv_len_2, radius, width, wear, enu_side_id) values (10, " +
             KmM(x) + L", " + KmM(x + 300) + L", 20, 20, 600, 1520, 0, 1)");
    testing_support::LogCapture log;
    VAprinfo apr(1);
    LoadSections(apr, Stretch(0, 0, 60, 0));
    EXPECT_TRUE(log.Contains(4, L"ДИ 2 шт / 50 км;")) << log.Texts().size();
}

// Gaps become records with isThere false and an empty start date. Overlapping repairs are expected
// as 100 to 300 then 300 to 400, the later one starting where the earlier ends. Index 1 is the
// first repair in every case and carries the type name from enu_repair_type along with the date's
// year and month. With no rows the list stays empty, without a filler.
TEST_F(TrackSectionsTest, RepairsFromTheProcedure)
{
    Exec(L"insert into enu_repair_type (id, name) values (91, 'Подъёмочный')");
    struct Case {
        const wchar_t* what;
        std::vector<std::pair<double, double>> repairs;
        std::vector<std::tuple<double, double, bool>> want;
    };
    const Case cases[] = {
        {L"apart",
         {{100, 200}, {500, 600}},
         {{1, 100, false}, {100, 200, true}, {200, 500, false}, {500, 600, true}, {600, 5001, false}}},
        {L"overlapping", {{100, 300}, {200, 400}}, {{1, 100, false}, {100, 300, true}, {300, 400, true}, {400, 5001, false}}},
        // Beyond the last kilometre its metres count from 0: km 5 m 100 is 5101.
        {L"beyond the end", {{4900, 5100}}, {{1, 4900, false}, {4900, 5101, true}, {5101, 5001, false}}},
    };
    for (const Case& c : cases) {
        Exec(L"delete from repair_project");
        for (const auto& [x1, x2] : c.repairs)
            AddRepair(91, L"2021-07-01", x1, x2);
        VAprinfo apr(1);
        LoadSections(apr);
        std::vector<std::tuple<double, double, bool>> got;
        for (const auto& r : apr.repairList.records)
            got.emplace_back(r.base, r.end, r.isThere);
        EXPECT_EQ(got, c.want) << c.what;
        ASSERT_GE(apr.repairList.Size(), 2u);
        const VAprinfoRepairRecord& repair = apr.repairList.At(1);
        EXPECT_EQ(repair.type_descr, L"Подъёмочный") << c.what;
        EXPECT_EQ(repair.type_id, 91);
        EXPECT_EQ(repair.start_date.year, 2021);
        EXPECT_EQ(repair.start_date.month, 7);
        EXPECT_TRUE(apr.repairList.At(0).start_date.IsEmpty());
    }
    Exec(L"delete from repair_project");
    VAprinfo none(1);
    LoadSections(none);
    EXPECT_TRUE(none.repairList.records.empty());
}

// On km 3 an older repair is expected to vanish when the newer one overlaps it, as 100-300 against
// 200-900 or 500-600 against 100-550 do, and to stay when they are apart. LoadSections first fills
// apr. The repair list is then cleared and LoadRepairs is run alone with its own frame, inside a
// transaction started before the frame and committed after. The descending sort makes the check
// independent of record order, and the want lists are written in that order.
TEST_F(TrackSectionsTest, RepairsNotOverlappedByALaterOne)
{
    Exec(L"insert into enu_repair_type (id, name) values (91, 'Старый')");
    Exec(L"insert into enu_repair_type (id, name) values (92, 'Новый')");
    struct Case {
        double older1, older2, newer1, newer2;
        bool olderKept;
    };
    // All on km 3 (absolute 3001 + metre - 1).
    for (const Case& c : {Case{100, 300, 200, 900, false}, Case{500, 600, 100, 550, false},
                          Case{100, 150, 200, 900, true}, Case{700, 900, 100, 650, true}}) {
        Exec(L"delete from repair_project");
        AddRepair(91, L"2018-05-01", 3000 + c.older1, 3000 + c.older2);
        AddRepair(92, L"2022-05-01", 3000 + c.newer1, 3000 + c.newer2);
        VAprinfo apr(1);
        LoadSections(apr);
        VIBTransaction tr;
        db_->StartTransaction(tr);
        VAprinfoLoadFrame frame(apr, *db_, tr, kWay, aprtestdb::Day(2024, 5, 1));
        apr.repairList.records.clear();
        LoadRepairs(frame, false);
        db_->CommitTransaction(tr);
        std::vector<std::wstring> kept;
        for (const auto& r : apr.repairList.records)
            if (r.isThere)
                kept.push_back(r.type_descr);
        const std::vector<std::wstring> want =
            c.olderKept ? std::vector<std::wstring>{L"Старый", L"Новый"} : std::vector<std::wstring>{L"Новый"};
        std::vector<std::wstring> sorted = kept;
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        EXPECT_EQ(sorted, want) << c.older1 << L"-" << c.older2;
        EXPECT_FALSE(apr.error) << apr.message;
    }
}

// Rails and fastenings outside the 1000 to 2000 rows get default records: р65 with value 2 and
// head 75, and К2 with value 1. The row's record takes its type id 91 as value, with name and head
// from its type row. Chamfered joints read 3 and the gaps 0. With no rails rows, railsType stays
// empty instead of holding a default.
TEST_F(TrackSectionsTest, RailsFasteningsAndChamferedJoints)
{
    Exec(L"insert into enu_rails_type (id, type_of_rail, rail_head) values (91, 'р50', 70)");
    Exec(L"insert into enu_brace_type (id, type_of_brace) values (91, 'ЖБР')");
    AddPeriod(L"apr_rails_sections", 10);
    AddRanged(L"apr_rails_sections", L"enu_rails_type_id, ", L"91, ", 1000, 2000);
    AddPeriod(L"apr_rails_brace", 10);
    AddRanged(L"apr_rails_brace", L"enu_brace_type_id, ", L"91, ", 1000, 2000);
    AddPeriod(L"apr_cham_joint", 10);
    AddRanged(L"apr_cham_joint", L"", L"", 100, 110);
    AddRanged(L"apr_cham_joint", L"", L"", 105, 120);  // starts before the last end: skipped
    AddRanged(L"apr_cham_joint", L"", L"", 4990, 5050);  // reaches beyond the end: skipped
    VAprinfo apr(1);
    LoadSections(apr);
    EXPECT_FALSE(apr.error) << apr.message;

    ASSERT_EQ(apr.railsType.Size(), 3u);
    for (size_t i : {size_t(0), size_t(2)}) {
        EXPECT_EQ(apr.railsType.At(i).descr, L"р65");
        EXPECT_EQ(apr.railsType.At(i).value, 2);
        EXPECT_EQ(apr.railsType.At(i).head, 75);
        EXPECT_EQ(apr.railsBrace.At(i).descr, L"К2");
        EXPECT_EQ(apr.railsBrace.At(i).value, 1);
    }
    EXPECT_EQ(apr.railsType.At(1).descr, L"р50");
    EXPECT_EQ(apr.railsType.At(1).head, 70);
    EXPECT_EQ(apr.railsType.At(1).value, 91);
    EXPECT_DOUBLE_EQ(apr.railsType.At(1).base, 1000.0);
    EXPECT_EQ(apr.railsBrace.At(1).descr, L"ЖБР");

    auto value = [](const VAprinfoChamJointRecord& r) { return int(r.value); };
    using Values = std::vector<std::tuple<double, double, int>>;
    EXPECT_EQ((Steps<VAprinfoChamJointRecord, int>(apr.chamJointList, +value)),
              (Values{{1, 100, 0}, {100, 110, 3}, {110, 5001, 0}}));

    // A joint at the section's start gives a first record of no length.
    Exec(L"delete from apr_cham_joint");
    AddRanged(L"apr_cham_joint", L"", L"", 1, 20);
    VAprinfo start(1);
    LoadSections(start);
    EXPECT_EQ((Steps<VAprinfoChamJointRecord, int>(start.chamJointList, +value)),
              (Values{{1, 1, 0}, {1, 20, 3}, {20, 5001, 0}}));

    VAprinfo none(1);
    Exec(L"delete from apr_rails_sections");
    LoadSections(none);
    EXPECT_TRUE(none.railsType.records.empty());
}

// Traffic and way class each give three records, the row between fillers of 0. Line classes are
// stored per way and cover the section in three rows; class 95 has no name row and specialisation
// 96 has none either, so their texts stay empty. The GNSS mark at 1000 is expected first though
// inserted after the one at 3000, and the mark on km 7, past absCoordEnd, is kept last.
TEST_F(TrackSectionsTest, TrafficClassesAndGnssTakeEveryRow)
{
    AddPeriod(L"apr_traffic", 10);
    AddRanged(L"apr_traffic", L"traffic, ", L"45.5, ", 1000, 2000);
    AddPeriod(L"apr_wayclass", 10);
    AddRanged(L"apr_wayclass", L"enu_wayclass_id, ", L"3, ", 1000, 2000);
    Exec(L"insert into enu_lineclass (id, name) values (91, '2 класс')");
    Exec(L"insert into enu_special_lines (id, name, s_name) values (91, 'Скоростная', 'С')");
    for (const auto& [cls, spec, x1, x2] :
         {std::tuple{91, 91, 1.0, 2000.0}, std::tuple{95, 0, 2000.0, 3000.0}, std::tuple{91, 96, 3000.0, 5001.0}})
        Exec(L"insert into apr_lineclass (adm_way_id, start_km, start_m, end_km, end_m, enu_lineclass_id, "
             L"enu_special_lines_id) values (99, " +
             KmM(x1) + L", " + KmM(x2) + L", " + std::to_wstring(cls) + L", " + std::to_wstring(spec) + L")");
    AddPeriod(L"apr_gnss", 10);
    for (const auto& [x, lat] : {std::pair{3000.0, 56.5}, std::pair{1000.0, 56.1}})
        Exec(L"insert into apr_gnss (apr_gnss_period_id, km, m, latitude, longitude, altitude) values (10, " + KmM(x) +
             L", " + std::to_wstring(lat) + L", 38.25, 150.5)");
    // Outside the section, still taken.
    Exec(L"insert into apr_gnss (apr_gnss_period_id, km, m, latitude, longitude, altitude) values (10, 7, 1, 57, 39, 1)");
    VAprinfo apr(1);
    LoadSections(apr);
    EXPECT_FALSE(apr.error) << apr.message;

    ASSERT_EQ(apr.trafficList.Size(), 3u);
    EXPECT_DOUBLE_EQ(apr.trafficList.At(1).traffic, 45.5);
    EXPECT_DOUBLE_EQ(apr.trafficList.At(0).traffic, 0.0);
    ASSERT_EQ(apr.wayClassList.Size(), 3u);
    EXPECT_EQ(apr.wayClassList.At(1).value, 3);
    EXPECT_EQ(apr.wayClassList.At(2).value, 0);

    ASSERT_EQ(apr.lineClassList.Size(), 3u);
    EXPECT_EQ(apr.lineClassList.At(0).descr_line_class, L"2 класс");
    EXPECT_EQ(apr.lineClassList.At(0).descr_line_spec, L"Скоростная");
    EXPECT_EQ(apr.lineClassList.At(0).descr_line_spec_short, L"С");
    // A class without its name, a specialisation 0 without a row.
    EXPECT_EQ(apr.lineClassList.At(1).value_line_class, 95);
    EXPECT_EQ(apr.lineClassList.At(1).descr_line_class, L"");
    EXPECT_EQ(apr.lineClassList.At(1).descr_line_spec, L"");
    EXPECT_EQ(apr.lineClassList.At(1).descr_line_spec_short, L"");
    EXPECT_EQ(apr.lineClassList.At(2).descr_line_spec, L"");

    // Row order, the one outside included.
    ASSERT_EQ(apr.gnssList.Size(), 3u);
    EXPECT_DOUBLE_EQ(apr.gnssList.At(0).coord, 1000.0);
    EXPECT_DOUBLE_EQ(apr.gnssList.At(0).latitude, 56.1);
    EXPECT_DOUBLE_EQ(apr.gnssList.At(1).longitude, 38.25);
    EXPECT_DOUBLE_EQ(apr.gnssList.At(1).altitude, 150.5);
    EXPECT_GT(apr.gnssList.At(2).coord, apr.absCoordEnd);
}

// Dropping enu_special_lines makes only the specialisation lookup fail: apr.error is set and the
// message quotes the query, yet the one line-class record stays with its class name and its raw
// specialisation 3.
TEST_F(TrackSectionsTest, FailedNameLookUpKeepsTheRecord)
{
    Exec(L"insert into enu_lineclass (id, name) values (91, '2 класс')");
    Exec(L"insert into apr_lineclass (adm_way_id, start_km, start_m, end_km, end_m, enu_lineclass_id, "
         L"enu_special_lines_id) values (99, 0, 1, 4, 1001, 91, 3)");
    Exec(L"drop table enu_special_lines");
    VAprinfo apr(1);
    LoadSections(apr);
    EXPECT_TRUE(apr.error);
    EXPECT_NE(apr.message.find(L"Ошибка БД: select name, s_name from enu_special_lines where id = ?\n\n"),
              std::wstring::npos)
        << apr.message;
    ASSERT_EQ(apr.lineClassList.Size(), 1u);
    EXPECT_EQ(apr.lineClassList.At(0).descr_line_class, L"2 класс");
    EXPECT_EQ(apr.lineClassList.At(0).value_line_spec, 3);
    EXPECT_TRUE(apr.gnssList.records.empty());
}

}  // namespace

}  // namespace tracksections_test
