// Check sections, stations, order speeds, structures, joints, crossings and
// switches, each loaded on its own for way 99.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "calclib/aprload/tests/aprtestdb.h"

namespace objectsections_test {

namespace {

using aprtestdb::Stretch;
using Pieces = std::vector<std::tuple<double, double, int>>;

// Each test writes its rows with period id 10, fills a fresh VAprinfo through LoadSections and
// compares the resulting lists; the section speed is added after the base set-up so every load
// finds it.
class ObjectSectionsTest : public aprtestdb::SectionsFixture {
protected:
    void SetUp() override
    {
        SectionsFixture::SetUp();
        AddSectionSpeed();
    }
    // A row of a table of periods (period 10) over [x1, x2] after the given
    // leading columns and values.
    void AddRanged(const std::wstring& table, const std::wstring& columns, const std::wstring& values, double x1,
                   double x2)
    {
        // The period-id column is the table name plus _period_id, so only tables named that way
        // fit. columns and values are pasted straight before start_km, so each must be empty or
        // end in a comma and a space. Each KmM call fills two columns, km and m; for example 2000
        // and 2012 become a crossing's start and end.
        Exec(L"insert into " + table + L" (" + table + L"_period_id, " + columns +
             L"start_km, start_m, end_km, end_m) values (10, " + values + KmM(x1) + L", " + KmM(x2) + L")");
    }

    // Flattens a list into (base, end, value) tuples so one EXPECT_EQ compares a whole list and
    // prints both sides on a mismatch.
    static Pieces ZonesOf(const VAprinfoParameter<VAprinfoIndexRecord>& list)
    {
        Pieces got;
        for (const auto& r : list.records)
            got.emplace_back(r.base, r.end, r.value);
        return got;
    }
};

// The width row fills type 1 with mean 1520 and, its deviation being NULL, a deviation of 0; the
// box pair lands in type 10. The level has a NULL mean, so despite its deviation it adds nothing,
// and the loop below finds every type from 0 to 9 other than 1 empty.
TEST_F(ObjectSectionsTest, CheckSectionsByTypeWithNulls)
{
    AddPeriod(L"apr_check_sections", 10);
    // Gauge with a NULL deviation, no level (NULL mean, a deviation given),
    // the box pair; a second row wholly outside the section.
    AddRanged(L"apr_check_sections", L"avg_width, sko_width, avg_level, sko_level, box_mo, box_sko, ",
              L"1520.0, NULL, NULL, 1.5, 3.0, 0.5, ", 1001, 1501);
    // Km 7 lies past the default section end at 5001, so this row is expected to add no second
    // width record.
    Exec(L"insert into apr_check_sections (apr_check_sections_period_id, start_km, start_m, end_km, end_m, "
         L"avg_width, sko_width) values (10, 7, 1, 7, 500, 1530.0, 2.0)");
    VAprinfo apr(1);
    LoadSections(apr);
    EXPECT_FALSE(apr.error) << apr.message;
    ASSERT_EQ(apr.checkSections[1].Size(), 1u);
    const VAprinfoControlAreaRecord& width = apr.checkSections[1].At(0);
    EXPECT_TRUE(width.isThere);
    EXPECT_DOUBLE_EQ(width.base, 1001.0);
    EXPECT_DOUBLE_EQ(width.end, 1501.0);
    EXPECT_FLOAT_EQ(width.mo, 1520.0f);
    EXPECT_FLOAT_EQ(width.sko, 0.0f);
    ASSERT_EQ(apr.checkSections[10].Size(), 1u);
    EXPECT_FLOAT_EQ(apr.checkSections[10].At(0).mo, 3.0f);
    EXPECT_FLOAT_EQ(apr.checkSections[10].At(0).sko, 0.5f);
    for (int type = 0; type < 10; ++type) {
        if (type != 1) {
            EXPECT_EQ(apr.checkSections[type].Size(), 0u) << type;
        }
    }
}

TEST_F(ObjectSectionsTest, StationsAndTheStretchesBetween)
{
    AddPeriod(L"tpl_station_section", 10);
    Exec(L"insert into adm_station (id, code, name) values (91, 100, 'Аистово')");
    Exec(L"insert into adm_station (id, code, name) values (92, 200, 'Ёлкино')");
    struct Case {
        double a1, a2, b1, b2;
        size_t records;
    };
    // Apart (five records), touching and overlapping (no stretch between).
    for (const Case& c : {Case{100, 200, 500, 600, 5}, Case{100, 200, 200, 600, 4}, Case{100, 300, 250, 600, 4}}) {
        Exec(L"delete from tpl_station_section");
        // The axis is written as the midpoint of the station's own bounds, which p[1].axis is
        // checked against.
        for (const auto& [station, x1, x2] : {std::tuple{91, c.a1, c.a2}, std::tuple{92, c.b1, c.b2}})
            Exec(L"insert into tpl_station_section (tpl_station_section_period_id, adm_station_id, start_km, "
                 L"start_m, end_km, end_m, axis_km, axis_m) values (10, " +
                 std::to_wstring(station) + L", " + KmM(x1) + L", " + KmM(x2) + L", " + KmM((x1 + x2) / 2) + L")");
        VAprinfo apr(1);
        LoadSections(apr, Stretch(0, 0, 1, 0));
        ASSERT_EQ(apr.pntList.Size(), c.records) << c.b1;
        const auto& p = apr.pntList.records;
        EXPECT_DOUBLE_EQ(p.front().base, 1.0);
        EXPECT_DOUBLE_EQ(p.back().end, 1001.0);
        EXPECT_EQ(p[0].name, L"???? - Аистово");
        EXPECT_EQ(p[0].nameReverse, L"Аистово - ????");
        EXPECT_FALSE(p[0].isThere);
        EXPECT_EQ(p[0].code, 0);
        EXPECT_EQ(p[1].name, L"Аистово");
        EXPECT_EQ(p[1].nameReverse, L"Аистово");
        EXPECT_EQ(p[1].code, 100);
        EXPECT_TRUE(p[1].isThere);
        EXPECT_DOUBLE_EQ(p[1].axis, (c.a1 + c.a2) / 2);
        EXPECT_EQ(p.back().name, L"Ёлкино - ????");
        EXPECT_EQ(p.back().nameReverse, L"???? - Ёлкино");
        EXPECT_DOUBLE_EQ(p.back().axis, (1001.0 + c.b2) * 0.5);
        if (c.records == 5) {
            EXPECT_EQ(p[2].name, L"Аистово - Ёлкино");
            EXPECT_EQ(p[2].nameReverse, L"Ёлкино - Аистово");
            EXPECT_DOUBLE_EQ(p[2].base, 200.0);
            EXPECT_DOUBLE_EQ(p[2].end, 500.0);
            EXPECT_DOUBLE_EQ(p[2].axis, 350.0);
        }
        // Chained: each record begins where the one before ends.
        for (size_t i = 1; i < p.size(); ++i)
            EXPECT_DOUBLE_EQ(p[i].base, p[i - 1].end);
    }
}

// Each station gets a 100 m section at its index times 1000. '230105' and ' 42' are expected to
// read as numbers, the latter as 42 despite its leading space. 'Б-17' is no number and
// '99999999999' is beyond 32 bits, so rows 2 and 3 are skipped, each named in the message after
// the database error. The load must not throw and sets apr.error. With no station left between
// them, the stretch after Аистово reaches Горки.
TEST_F(ObjectSectionsTest, StationCodeThatIsNoNumberSkipsOnlyItsRow)
{
    // Codes kept as texts: one that is no number and one beyond 32 bits.
    Exec(L"alter table adm_station alter column code type varchar(20)");
    AddPeriod(L"tpl_station_section", 10);
    Exec(L"insert into adm_station (id, code, name) values (91, '230105', 'Аистово')");
    Exec(L"insert into adm_station (id, code, name) values (92, 'Б-17', 'Бобры')");
    Exec(L"insert into adm_station (id, code, name) values (93, '99999999999', 'Вязьма')");
    Exec(L"insert into adm_station (id, code, name) values (94, ' 42', 'Горки')");
    for (int id = 1; id <= 4; ++id)
        Exec(L"insert into tpl_station_section (tpl_station_section_period_id, adm_station_id, start_km, start_m, "
             L"end_km, end_m, axis_km, axis_m) values (10, " +
             std::to_wstring(90 + id) + L", " + KmM(id * 1000.0) + L", " + KmM(id * 1000.0 + 100) + L", " +
             KmM(id * 1000.0 + 50) + L")");
    VAprinfo apr(1);
    EXPECT_NO_THROW(LoadSections(apr));
    EXPECT_TRUE(apr.error);
    std::vector<std::pair<std::wstring, int>> stations;
    for (const auto& p : apr.pntList.records)
        if (p.isThere)
            stations.emplace_back(p.name, p.code);
    const std::vector<std::pair<std::wstring, int>> want = {{L"Аистово", 230105}, {L"Горки", 42}};
    EXPECT_EQ(stations, want);
    EXPECT_NE(apr.message.find(L"Ошибка БД: select t.code, t.name"), std::wstring::npos) << apr.message;
    EXPECT_NE(apr.message.find(L"Строка 2 пропущена: "), std::wstring::npos) << apr.message;
    EXPECT_NE(apr.message.find(L"Строка 3 пропущена: "), std::wstring::npos) << apr.message;
    // The stretch after Аистово runs to Горки.
    EXPECT_NE(std::find_if(apr.pntList.records.begin(), apr.pntList.records.end(),
                           [](const VAprinfoPntRecord& p) { return p.name == L"Аистово - Горки"; }),
              apr.pntList.records.end());
}

// Row 1 sets only speed13, so despite the zeros elsewhere the first record holds one speed. Rows 2
// and 3 share [2001, 5001] and differ only in not_cdi436: with cdi436 true the row with 0 gives
// 60, otherwise the row with 1 gives 90. The -5 in speed2 adds no second speed, and the row at
// 6000 lies past the section end, which leaves two records.
TEST_F(ObjectSectionsTest, OrderSpeedsByCategoryAndInstruction)
{
    Exec(L"delete from apr_speed_section");
    // speed13 only; sections told apart by the instruction flag the procedure
    // receives; one outside the section.
    Exec(L"insert into apr_speed_section (adm_way_id, start_date, end_date, speed1, speed2, speed3, speed4, speed5, "
         L"speed6, speed7, speed8, speed9, speed10, speed11, speed12, speed13, start_abs, end_abs) values "
         L"(99, '2024-01-01', '2024-12-31', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 80, 1, 2001)");
    Exec(L"insert into apr_speed_section (adm_way_id, start_date, end_date, speed1, speed2, start_abs, end_abs, "
         L"not_cdi436) values (99, '2024-01-01', '2024-12-31', 60, -5, 2001, 5001, 0)");
    Exec(L"insert into apr_speed_section (adm_way_id, start_date, end_date, speed1, start_abs, end_abs, not_cdi436) "
         L"values (99, '2024-01-01', '2024-12-31', 90, 2001, 5001, 1)");
    Exec(L"insert into apr_speed_section (adm_way_id, start_date, end_date, speed1, start_abs, end_abs) "
         L"values (99, '2024-01-01', '2024-12-31', 40, 6000, 7000)");
    for (bool cdi436 : {true, false}) {
        VAprinfo apr(1);
        LoadSections(apr, Stretch(0, 0, 5, 0), cdi436);
        EXPECT_FALSE(apr.error) << apr.message;
        EXPECT_EQ(apr.speedStatus, 1);
        ASSERT_EQ(apr.speedList.Size(), 2u);
        const VSpeeds& first = apr.speedList.At(0).spd;
        EXPECT_EQ(first.size(), 1u);
        EXPECT_EQ(first.GetSpeed(13), VSpeed(80));
        const VSpeeds& second = apr.speedList.At(1).spd;
        EXPECT_EQ(second.size(), 1u);
        EXPECT_EQ(second.GetSpeed(0), VSpeed(cdi436 ? 60 : 90));
    }
}

TEST_F(ObjectSectionsTest, FailedSpeedStatementLeavesTwoEntries)
{
    // Without the procedure the speed query fails: the list stays empty and speedStatus is still
    // 1. The message must start with the empty-list line, rfind at 0 being a starts-with test. The
    // database error, which quotes the query, follows at once and is closed by a blank line.
    Exec(L"drop procedure GET_SPEEDS_SECTIONS");
    VAprinfo apr(1);
    LoadSections(apr);
    EXPECT_TRUE(apr.error);
    EXPECT_TRUE(apr.speedList.records.empty());
    EXPECT_EQ(apr.speedStatus, 1);
    const std::wstring line = L"Отсутствуют скорости по приказу: список пуст\n";
    ASSERT_EQ(apr.message.rfind(line, 0), 0u) << apr.message;
    const std::wstring error = L"Ошибка БД: select speed1, speed2, speed3, speed4, speed5, speed6, speed7, speed8, "
                               L"speed9, speed10, speed11, speed12, speed13, start_abs, end_abs from "
                               L"GET_SPEEDS_SECTIONS(?, 1, ?);\n\n";
    EXPECT_EQ(apr.message.find(error), line.size()) << apr.message;
    EXPECT_EQ(apr.message.back(), L'\n');
}

// Bridges read 1, approach zones 2 and the rest 0. By these cases, 24 m gets no zone, 25 m and 30
// m get 200 m each side and 100 m gets 500 m. Zones between two bridges merge into one piece from
// 1030 to 1300, and a zone past the section end is cut at 5001. A bridge reaching past the end is
// dropped, leaving one filler, while no rows leave the list empty. The last case deletes every
// bridge, so the tunnel load below sees none.
TEST_F(ObjectSectionsTest, StructuresAndTheirApproachZones)
{
    struct Case {
        const wchar_t* what;
        std::vector<std::pair<double, double>> bridges;
        Pieces want;
    };
    const double end = 5001.0;
    const Case cases[] = {
        {L"24 m: no zones", {{1000, 1024}}, {{1, 1000, 0}, {1000, 1024, 1}, {1024, end, 0}}},
        {L"25 m: 200 m zones", {{1000, 1025}}, {{1, 800, 0}, {800, 1000, 2}, {1000, 1025, 1}, {1025, 1225, 2}, {1225, end, 0}}},
        {L"100 m: 500 m zones",
         {{1000, 1100}},
         {{1, 500, 0}, {500, 1000, 2}, {1000, 1100, 1}, {1100, 1600, 2}, {1600, end, 0}}},
        {L"zones overlapping each other and a bridge",
         {{1000, 1030}, {1300, 1330}},
         {{1, 800, 0}, {800, 1000, 2}, {1000, 1030, 1}, {1030, 1300, 2}, {1300, 1330, 1}, {1330, 1530, 2}, {1530, end, 0}}},
        {L"a zone beyond the section end", {{4900, 4950}}, {{1, 4700, 0}, {4700, 4900, 2}, {4900, 4950, 1}, {4950, end, 2}}},
        {L"reaching beyond the section: dropped", {{4990, 5100}}, {{1, end, 0}}},
        {L"no rows", {}, {}},
    };
    AddPeriod(L"bld_bridge_section", 10);
    AddPeriod(L"bld_tunnel_section", 10);
    for (const Case& c : cases) {
        Exec(L"delete from bld_bridge_section");
        for (const auto& [x1, x2] : c.bridges)
            AddRanged(L"bld_bridge_section", L"name, ", L"'Мост', ", x1, x2);
        VAprinfo apr(1);
        LoadSections(apr);
        EXPECT_EQ(ZonesOf(apr.bridgeList), c.want) << c.what;
        EXPECT_TRUE(apr.tonnelList.records.empty());
    }
    // A 300 m tunnel with a NULL name is expected to get the same 500 m zones as the 100 m bridge.
    AddRanged(L"bld_tunnel_section", L"name, ", L"NULL, ", 2000, 2300);
    VAprinfo apr(1);
    LoadSections(apr);
    EXPECT_EQ(ZonesOf(apr.tonnelList), (Pieces{{1, 1500, 0}, {1500, 2000, 2}, {2000, 2300, 1}, {2300, 2800, 2}, {2800, end, 0}}));
}

TEST_F(ObjectSectionsTest, JointsMarksCrossingsAndSwitchesKeepTheirRows)
{
    for (const wchar_t* table : {L"apr_insulated_joint", L"apr_profmarks", L"apr_crossings", L"tpl_switch"})
        AddPeriod(table, 10);
    // Joints: one exactly at the section end, one beyond it.
    for (double x : {3000.0, 5001.0, 5100.0})
        Exec(L"insert into apr_insulated_joint (apr_insulated_joint_period_id, km, m) values (10, " + KmM(x) + L")");
    Exec(L"insert into apr_profmarks (apr_profmarks_period_id, profil, km, m) values (10, 131.25, " + KmM(1500) + L")");
    // Crossings: [2000, 2012]; one whose middle lies beyond the end though
    // its start lies inside.
    AddRanged(L"apr_crossings", L"name, enu_side_id, ", L"'Переезд', -1, ", 2000, 2012);
    AddRanged(L"apr_crossings", L"name, enu_side_id, ", L"'Дальний', 7, ", 4990, 5030);
    Exec(L"insert into enu_cross_mark (id, mark, len, itype) values (91, '1/11', 33.0, 1)");
    // Switches in the order of their rows; the last one lies beyond the end.
    for (const auto& [x, dir, num] :
         {std::tuple{3000.0, 1, L"5"}, std::tuple{3500.0, -1, L"7"}, std::tuple{5100.0, 1, L"9"}})
        Exec(L"insert into tpl_switch (tpl_switch_period_id, km, m, enu_switch_dir_id, enu_side_id, num, "
             L"enu_cross_mark_id) values (10, " +
             KmM(x) + L", " + std::to_wstring(dir) + L", 1, '" + num + L"', 91)");
    VAprinfo apr(1);
    LoadSections(apr);
    EXPECT_FALSE(apr.error) << apr.message;

    // The joint at 5100 is dropped, and the one lying exactly on 5001 is kept as the second.
    ASSERT_EQ(apr.insJointList.Size(), 2u);
    EXPECT_DOUBLE_EQ(apr.insJointList.At(1).coord, 5001.0);
    ASSERT_EQ(apr.profList.Size(), 1u);
    EXPECT_DOUBLE_EQ(apr.profList.At(0).coord, 1500.0);
    EXPECT_FLOAT_EQ(apr.profList.At(0).value, 131.25f);

    // Crossings are placed at their middle with their length: 2000 to 2012 gives coord 2006 and
    // len 12, and side -1 is kept as given.
    ASSERT_EQ(apr.crossingList.Size(), 1u);
    const VAprinfoCrossing& crossing = apr.crossingList.At(0);
    EXPECT_DOUBLE_EQ(crossing.coord, 2006.0);
    EXPECT_DOUBLE_EQ(crossing.len, 12.0);
    EXPECT_EQ(crossing.side, -1);
    EXPECT_EQ(crossing.name, L"Переезд");

    // Switches keep row order, with the one at 5100 dropped, and each gets its own uid, checked at
    // the end.
    ASSERT_EQ(apr.switchList.Size(), 2u);
    // Built by the record's constructor at 3000 with number 5 and mark 1/11, so x, base and end
    // are compared with what that constructor derives rather than with numbers written here.
    const VAprinfoSwitchRecord want(1, 1, 3000.0, L"5", L"1/11", 0);
    const VAprinfoSwitchRecord& first = apr.switchList.At(0);
    EXPECT_EQ(first.num, L"5");
    EXPECT_EQ(first.cross_mark, L"1/11");
    EXPECT_TRUE(first.isThere);
    EXPECT_DOUBLE_EQ(first.o, 3000.0);
    EXPECT_DOUBLE_EQ(first.x, want.x);
    EXPECT_DOUBLE_EQ(first.base, want.base);
    EXPECT_DOUBLE_EQ(first.end, want.end);
    EXPECT_EQ(apr.switchList.At(1).num, L"7");
    EXPECT_EQ(apr.switchList.At(1).dir, -1);
    EXPECT_NE(apr.switchList.At(0).uid, apr.switchList.At(1).uid);
}

}  // namespace

}  // namespace objectsections_test
