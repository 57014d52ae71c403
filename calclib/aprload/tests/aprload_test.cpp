/*
 * Tests the a-priori load with gtest against copies of a test way's database. AprLoadTest loads
 * the whole way through Load, which also checks that no transaction is left open. SectionsTest
 * loads only the sections on a database with km 10 first. Most tests change the copy with Exec
 * before loading, then check the filled lists, the message text and the error and loaded flags.
 * Tests without a fixture call the helpers for period filters, error texts and coordinate checks
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "calclib/aprload/aprload.h"
#include "calclib/aprload/loadframe.h"
#include "calclib/aprload/tests/aprtestdb.h"
#include "calclib/options/detectoptions.h"
#include "dblib/testing/fbtest.h"

namespace aprload_test {

namespace {

using aprtestdb::Day;
using aprtestdb::Stretch;

// A copy of the test way's database for each test.
class AprLoadTest : public aprtestdb::TestWayFixture {
protected:
    // The defaults load way "1" of direction 10301 from km 10 to km 15 on 2024-05-01; each call
    // also checks that the loader left no transaction open, whatever the result.
    bool Load(VAprinfo& apr, const std::wstring& wayCode = L"1", const VWayRange& stretch = Stretch(10, 0, 15, 0),
              const std::wstring& dirCode = L"10301")
    {
        const bool ok = LoadAprinfo(apr, *db_, dirCode, wayCode, stretch, Day(2024, 5, 1), options_);
        EXPECT_TRUE(db_->GetOpenTransactions().empty());
        return ok;
    }

    // Default options; TestWayLoadsWhole relies on the RFID and GNSS correction being off in them.
    VDetectOptions options_;
};

// The older tests of the sections place km 10 first.
class SectionsTest : public aprtestdb::SectionsFixture {};

TEST_F(AprLoadTest, WithoutConnectionNothingStarts)
{
    // An unconnected database: the load fails before any transaction, replaces the old message and
    // leaves error false.
    VIBDatabase none;
    VAprinfo apr(1);
    apr.message = L"старое";
    EXPECT_FALSE(LoadAprinfo(apr, none, L"10301", L"1", Stretch(10, 0, 15, 0), Day(2024, 5, 1), options_));
    EXPECT_EQ(apr.message, L"Отсутствует соединение с БД");
    EXPECT_FALSE(apr.error);
    EXPECT_FALSE(apr.isLoaded);
    EXPECT_TRUE(none.GetOpenTransactions().empty());
}

TEST_F(AprLoadTest, TestWayLoadsWhole)
{
    VAprinfo apr(1);
    ASSERT_TRUE(Load(apr));
    EXPECT_TRUE(apr.isLoaded);
    EXPECT_EQ(apr.dirCode, L"10301");
    EXPECT_EQ(apr.dirName, L"Берёзовка - Светлогорск");
    EXPECT_EQ(apr.wayName, L"1");
    EXPECT_EQ(apr.dirType, 1);
    EXPECT_EQ(apr.section.begin, VWayCoord(10, 0));
    EXPECT_EQ(apr.section.end, VWayCoord(15, 0));
    EXPECT_EQ(apr.defaultKmLength, 1000);
    EXPECT_EQ(apr.dateRide, Day(2024, 5, 1));
    EXPECT_EQ(apr.dateComp.year, 2024);
    EXPECT_EQ(apr.dateComp.month, 3);
    EXPECT_EQ(apr.dateComp.day, 15);
    EXPECT_EQ(apr.mode, L"База данных ЗАЛВИР (ЦДИ-436/р)");
    EXPECT_EQ(apr.ekasuiWayCode.size(), 2u);
    EXPECT_EQ(apr.ekasuiWayCode[L"17"], L"1100012");

    // Kilometres: km 12 starts at metre 1 and is 999 m long, km 13 1005 m;
    // the older period's km 11 is not read.
    ASSERT_EQ(apr.kmList.Size(), 5u);
    EXPECT_DOUBLE_EQ(apr.kmList.At(0).base, 10001.0);
    EXPECT_FLOAT_EQ(apr.kmList.At(1).len, 1000.0f);
    EXPECT_FLOAT_EQ(apr.kmList.At(2).len, 999.0f);
    EXPECT_FLOAT_EQ(apr.kmList.At(3).len, 1005.0f);
    EXPECT_DOUBLE_EQ(apr.absCoordBase, 10001.0);
    EXPECT_DOUBLE_EQ(apr.absCoordEnd, 15005.0);
    EXPECT_FALSE(apr.kmList.At(0).pk.empty());

    // Norms: the two touching 1530 rows are one; the gaps carry 1520.
    ASSERT_EQ(apr.nwidthStraightList.Size(), 5u);
    EXPECT_EQ(apr.nwidthStraightList.At(1).value, 1530);
    EXPECT_DOUBLE_EQ(apr.nwidthStraightList.At(1).base, 10100.0);
    EXPECT_DOUBLE_EQ(apr.nwidthStraightList.At(1).end, 11200.0);
    EXPECT_EQ(apr.nlevelStraightList.Size(), 3u);

    ASSERT_EQ(apr.pchList.Size(), 2u);
    EXPECT_EQ(apr.pchList.At(0).pchName, L"Берёзовская");
    EXPECT_EQ(apr.pchList.At(0).roadCode, 17);
    EXPECT_EQ(apr.pchList.At(0).nodCode, 3);
    EXPECT_EQ(apr.pchList.At(0).ekasuiVer, L"3.4");
    EXPECT_EQ(apr.pchList.At(1).distType, L"ИЧ");
    EXPECT_DOUBLE_EQ(apr.pchList.At(0).base, apr.absCoordBase);
    EXPECT_DOUBLE_EQ(apr.pchList.At(1).end, apr.absCoordEnd);

    // USE_PDB "Да": the PDB form.
    ASSERT_GE(apr.divisionList.Size(), 2u);
    EXPECT_EQ(apr.divisionList.At(0).pdbCode, L"111");
    EXPECT_EQ(apr.divisionList.At(0).pdbFio, L"Яковлев Ы. Ь.");
    EXPECT_EQ(apr.divisionList.At(0).pchFio, L"Ёлкин П. С.");

    // Temporary speeds of the current period with the gaps between them.
    std::vector<VAprinfoTempSpeedRecord> tmp;
    // Records with reason_id 0 fill the gaps between the real temporary speeds; dropping them
    // leaves the two rows of the current period.
    for (const auto& r : apr.speedTmpList.records)
        if (r.reason_id != 0)
            tmp.push_back(r);
    ASSERT_EQ(tmp.size(), 2u);
    EXPECT_EQ(tmp[0].reason_full, L"Ремонт пути");
    EXPECT_EQ(tmp[0].time_start.year, 2024);
    EXPECT_EQ(tmp[0].time_start.month, 4);
    EXPECT_EQ(tmp[0].time_start.day, 20);
    EXPECT_EQ(apr.rfidList.Size(), 2u);
    EXPECT_EQ(apr.rfidList.At(0).name, L"Метка 1");
    EXPECT_EQ(apr.testrunList.Size(), 5u);
    ASSERT_EQ(apr.subgradeList.Size(), 3u);
    EXPECT_EQ(apr.subgradeList.At(1).descr, L"Просадка насыпи");

    // Sections after the norms: every list filled.
    ASSERT_EQ(apr.checkSections[1].Size(), 1u);
    EXPECT_FLOAT_EQ(apr.checkSections[1].At(0).sko, 0.0f);
    EXPECT_EQ(apr.checkSections[0].Size(), 1u);
    EXPECT_EQ(apr.checkSections[10].Size(), 1u);
    ASSERT_EQ(apr.pntList.Size(), 5u);
    EXPECT_EQ(apr.pntList.At(1).code, 230105);
    EXPECT_EQ(apr.pntList.At(2).name, L"Берёзовка - Светлогорск");
    ASSERT_EQ(apr.speedList.Size(), 1u);
    EXPECT_EQ(apr.speedList.At(0).spd.GetSpeed(0), VSpeed(120));
    EXPECT_EQ(apr.speedStatus, 1);
    EXPECT_EQ(apr.bridgeList.Size(), 5u);
    EXPECT_EQ(apr.tonnelList.Size(), 5u);
    EXPECT_EQ(apr.insJointList.Size(), 2u);
    EXPECT_EQ(apr.profList.Size(), 1u);
    ASSERT_EQ(apr.crossingList.Size(), 1u);
    EXPECT_EQ(apr.crossingList.At(0).side, -1);
    ASSERT_EQ(apr.switchList.Size(), 1u);
    EXPECT_EQ(apr.switchList.At(0).uid, 7u);
    EXPECT_EQ(apr.wobLeftList.Size(), 3u);
    EXPECT_EQ(apr.wobRightList.Size(), 3u);
    ASSERT_EQ(apr.spalaList.Size(), 3u);
    EXPECT_EQ(apr.spalaList.At(1).value_original, 4);
    EXPECT_EQ(apr.threadStraightList.Size(), 3u);
    ASSERT_EQ(apr.holeList.Size(), 3u);
    EXPECT_EQ(apr.holeList.At(1).value, 38);
    // Automatic choice: the EKASUI points give a plan curve.
    EXPECT_EQ(apr.crvPassport.dataSource, L"кривые ЕКАСУИ");
    EXPECT_EQ(apr.crvPassport.GetPlanCurveCount(), 1u);
    ASSERT_GE(apr.repairList.Size(), 4u);
    EXPECT_EQ(apr.repairList.At(1).type_descr, L"Капитальный ремонт");
    EXPECT_EQ(apr.repairList.At(1).start_date.year, 2019);
    EXPECT_EQ(apr.railsType.Size(), 3u);
    EXPECT_EQ(apr.railsBrace.Size(), 3u);
    EXPECT_EQ(apr.chamJointList.Size(), 3u);
    EXPECT_EQ(apr.trafficList.Size(), 2u);
    ASSERT_EQ(apr.wayClassList.Size(), 1u);
    EXPECT_EQ(apr.wayClassList.At(0).value, 2);
    ASSERT_EQ(apr.lineClassList.Size(), 1u);
    EXPECT_EQ(apr.lineClassList.At(0).descr_line_class, L"1 класс");
    EXPECT_EQ(apr.lineClassList.At(0).descr_line_spec_short, L"ОГН");
    ASSERT_EQ(apr.gnssList.Size(), 2u);
    EXPECT_DOUBLE_EQ(apr.gnssList.At(1).altitude, 172.5);

    // Markers of the reference ride and of the passport.
    ASSERT_EQ(apr.markers.markers.size(), 2u);
    EXPECT_EQ(apr.markers.markers[0].type, MARKER_KM);
    EXPECT_TRUE(apr.markers.loaded);
    std::set<int32_t> kinds;
    for (const VMarker& m : apr.markers_passport.markers)
        kinds.insert(m.type);
    // RFID tags and GNSS points follow the correction options, off here.
    EXPECT_EQ(kinds, (std::set<int32_t>{MARKER_KM, MARKER_CURVE_BEGIN, MARKER_CURVE_END}));
    EXPECT_TRUE(apr.markers_passport.loaded);
    EXPECT_EQ(apr.message, L"");
    EXPECT_FALSE(apr.error);
}

TEST_F(AprLoadTest, WayRowChoice)
{
    // Way "2": two rows, km 20-25 and km 24-30 (returned in that order).
    Exec(L"insert into adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m, date_start) "
         L"values (2, 1, '2', 20, 0, 25, 0, '2000-01-01')");
    Exec(L"insert into adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m, date_start) "
         L"values (3, 1, '2', 24, 0, 30, 0, '2001-01-01')");
    // The first row in query order that overlaps the stretch wins; touching a row only at its end
    // is no overlap.
    struct Case {
        VWayRange stretch;
        bool found;
        int32_t startKm;
    };
    const Case cases[] = {
        {Stretch(25, 0, 26, 0), true, 24},      // touches the first row only at its end
        {Stretch(24, 500, 24, 600), true, 20},  // both overlap: the first
        {Stretch(22, 0, 21, 0), true, 20},      // given backwards
        {Stretch(30, 0, 31, 0), false, 0},      // touches the last row at its end
        {Stretch(12, 0, 19, 999), false, 0},    // ends before the first row
    };
    for (const Case& c : cases) {
        VAprinfo apr(1);
        EXPECT_EQ(Load(apr, L"2", c.stretch), c.found) << c.stretch.begin.km;
        if (c.found) {
            EXPECT_EQ(apr.section.begin.km, c.startKm);
        } else {
            EXPECT_EQ(apr.message, L"Направление/путь отсутствуют в базе");
            EXPECT_TRUE(apr.error);
            EXPECT_FALSE(apr.isLoaded);
        }
    }
}

TEST_F(AprLoadTest, CodesAreValuesNotSql)
{
    // Each pair carries SQL text in a code; because the codes are bound as values, none of them
    // finds a way.
    for (const auto& [dir, way] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"10301", L"1' or '1'='1"}, {L"10301 or 1=1", L"1"}, {L"10302", L"1"}}) {
        VAprinfo apr(1);
        EXPECT_FALSE(Load(apr, way, Stretch(10, 0, 15, 0), dir)) << way;
        EXPECT_EQ(apr.message, L"Направление/путь отсутствуют в базе");
        EXPECT_TRUE(apr.error);
    }
}

TEST_F(AprLoadTest, ComparisonDateNeedsExactlyOneRow)
{
    // Both no row and two rows leave the comparison date empty and log the message without setting
    // error.
    for (int rows : {0, 2}) {
        Exec(L"delete from apr_date_comp");
        for (int i = 0; i < rows; ++i)
            Exec(L"insert into apr_date_comp (adm_way_id, date_comp) values (1, '2024-0" + std::to_wstring(i + 1) +
                 L"-01')");
        testing_support::LogCapture log;
        VAprinfo apr(1);
        ASSERT_TRUE(Load(apr));
        EXPECT_TRUE(apr.dateComp.IsEmpty()) << rows;
        EXPECT_TRUE(log.Contains(L"Некорректный результат функции GET_LAST_DATE_COMP()"));
        EXPECT_FALSE(apr.error);
    }
}

TEST_F(AprLoadTest, OptionsAndEkasuiEdges)
{
    // Without srv_options the preset 900 m stays and the first kilometre takes it; the extra
    // EKASUI row for the same road does not replace the first code.
    Exec(L"delete from srv_options");
    Exec(L"insert into adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) values (1, 1, '9999999')");
    VAprinfo apr(1);
    apr.defaultKmLength = 900;
    ASSERT_TRUE(Load(apr));
    EXPECT_EQ(apr.defaultKmLength, 900);
    EXPECT_FLOAT_EQ(apr.kmList.At(0).len, 900.0f);
    EXPECT_EQ(apr.ekasuiWayCode[L"17"], L"1100012");
}

TEST_F(AprLoadTest, FailingStatementIsRecordedAndTheLoadGoesOn)
{
    // The EKASUI statement then fails; the load records the statement and database text and goes
    // on.
    Exec(L"drop table adm_ekasui_code");
    // A stretch without a division, reported as missing data.
    Exec(L"update tpl_pdb_section set start_km = 13 where adm_pdb_id = 2");
    VAprinfo apr(1);
    ASSERT_TRUE(Load(apr));
    EXPECT_TRUE(apr.isLoaded);
    EXPECT_TRUE(apr.error);
    EXPECT_TRUE(apr.ekasuiWayCode.empty());
    const std::wstring statement =
        L"select adm_road.code, adm_ekasui_code.ekasui_id from adm_ekasui_code inner join adm_road "
        L"on adm_ekasui_code.adm_road_id = adm_road.id where adm_ekasui_code.adm_way_id = ?;";
    const std::wstring head = L"Ошибка БД: " + statement + L"\n\n";
    const size_t at = apr.message.find(head);
    ASSERT_NE(at, std::wstring::npos) << apr.message;
    const size_t lineEnd = apr.message.find(L"\n", at + head.size());
    ASSERT_NE(lineEnd, std::wstring::npos);
    EXPECT_NE(apr.message.substr(at + head.size(), lineEnd - at - head.size()).find(L"ADM_EKASUI_CODE"),
              std::wstring::npos)
        << apr.message;
    // The missing-data text comes first.
    const std::wstring missing = L"Отсутствуют подразделения на участке:\n12 км 700 м - 13 км 700 м\n\n";
    // The first 11 characters after the missing-data text are "Ошибка БД: ", so this checks that
    // the database error comes straight after it.
    EXPECT_EQ(apr.message.substr(0, missing.size() + 11), missing + L"Ошибка БД: ");
    // The rest of the way is loaded.
    EXPECT_EQ(apr.pchList.Size(), 2u);
}

TEST_F(AprLoadTest, BadRowIsSkippedAndReported)
{
    // A road whose code is no number: its distance cannot be read.
    Exec(L"insert into adm_road (id, code, name) values (3, 'Х7', 'Пробная')");
    Exec(L"insert into adm_nod (id, adm_road_id, code, name) values (2, 3, 4, 'Ёмкий')");
    Exec(L"insert into adm_distantion (id, adm_nod_id, enu_dist_name_id, code, name) values (3, 2, 1, '9', 'Лишняя')");
    // Distance 1 now ends at 11 km 500 m, and the new row for distance 3 covers km 11:500 to
    // 12:500.
    Exec(L"update tpl_dist_section set end_km = 11, end_m = 500 where adm_distantion_id = 1");
    Exec(L"insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         L"end_m) values (1, 3, 11, 500, 12, 500)");
    VAprinfo apr(1);
    ASSERT_TRUE(Load(apr));
    EXPECT_TRUE(apr.error);
    ASSERT_EQ(apr.pchList.Size(), 2u);
    EXPECT_EQ(apr.pchList.At(0).pchName, L"Берёзовская");
    EXPECT_EQ(apr.pchList.At(1).pchName, L"Светлогорская");
    const size_t at = apr.message.find(L"Ошибка БД: select adm_distantion.code");
    ASSERT_NE(at, std::wstring::npos) << apr.message;
    EXPECT_NE(apr.message.find(L"\n\nСтрока 2 пропущена: ", at), std::wstring::npos) << apr.message;
    // The load went on past the section.
    EXPECT_EQ(apr.rfidList.Size(), 2u);
}

TEST(AprLoadHelpers, PeriodFilterBindsItsValues)
{
    VIBParameters parameters;
    // Tm fields count years from 1900 and months from 0, so 2024-05-01 gives 124 and 4.
    EXPECT_EQ(MakePeriodFilter(L"p", Day(2024, 5, 1), 12, parameters),
              L"(p.adm_way_id = ? and p.start_date <= ? and p.end_date >= ?)");
    ASSERT_EQ(parameters.Size(), 3u);
    EXPECT_EQ(std::get<int64_t>(parameters.Values()[0]), 12);
    const std::tm date = std::get<VIBParameters::Date>(parameters.Values()[1]).value;
    EXPECT_EQ(date.tm_year, 124);
    EXPECT_EQ(date.tm_mon, 4);
    EXPECT_EQ(date.tm_mday, 1);
    EXPECT_TRUE(std::holds_alternative<VIBParameters::Date>(parameters.Values()[2]));

    VIBParameters noWay;
    // A way id of -1 drops the way condition, leaving only the two date parameters.
    EXPECT_EQ(MakePeriodFilter(L"t", Day(2024, 5, 1), -1, noWay), L"(t.start_date <= ? and t.end_date >= ?)");
    EXPECT_EQ(noWay.Size(), 2u);
    EXPECT_EQ(MakeDbErrorText(L"select 1", L"нет"), L"Ошибка БД: select 1\n\nнет");
}

TEST(AprLoadHelpers, WayCoordCheck)
{
    VAprinfo apr(1);
    VAprinfoKmRecord km;
    km.km = 5;
    km.start_m = 1.0f;
    km.len = 999.0f;
    km.base = 5001.0;
    km.end = 6000.0;
    apr.kmList.Add(km);
    // Km 5 starts at metre 1 and is 999 m long, so metres 1 to 1000 are valid; 1000.5 is reported
    // as 1001 m and 0.5 as 1 m.
    EXPECT_EQ(CheckWayCoord(apr, VWayCoord(5, 1000.0f)), L"");
    EXPECT_EQ(CheckWayCoord(apr, VWayCoord(5, 1000.5f)), L"5 км 1001 м: некорректный метр на км");
    EXPECT_EQ(CheckWayCoord(apr, VWayCoord(5, 0.5f)), L"5 км 1 м: некорректный метр на км");
    testing_support::LogCapture log;
    // An unknown kilometre gives no message text but is logged.
    EXPECT_EQ(CheckWayCoord(apr, VWayCoord(7, 10.0f)), L"");
    EXPECT_TRUE(log.Contains(L"7 км 10 м: отсутствует километр"));
}

TEST_F(SectionsTest, DefaultKilometresAndMode)
{
    // The flag changes only the mode text; without kilometre rows every km takes 1000 m and the
    // last one is cut at 350 m.
    for (bool cdi436 : {false, true}) {
        VAprinfo apr(1);
        LoadSections(apr, Stretch(10, 0, 12, 350), cdi436);
        EXPECT_EQ(apr.mode, cdi436 ? L"База данных ЗАЛВИР (ЦДИ-436/р)" : L"База данных ЗАЛВИР");
        ASSERT_EQ(apr.kmList.Size(), 3u);
        EXPECT_DOUBLE_EQ(apr.kmList.At(0).base, 10001.0);
        EXPECT_FLOAT_EQ(apr.kmList.At(1).len, 1000.0f);
        EXPECT_EQ(apr.kmList.At(2).km, 12);
        EXPECT_FLOAT_EQ(apr.kmList.At(2).len, 350.0f);
        EXPECT_FLOAT_EQ(apr.kmList.At(2).start_m, 1.0f);
        EXPECT_TRUE(apr.nwidthStraightList.records.empty());
        // No order speeds: the only failure, its line in front.
        EXPECT_TRUE(apr.error);
        EXPECT_EQ(apr.message, L"Отсутствуют скорости по приказу: список пуст\n");
        EXPECT_TRUE(apr.speedList.records.empty());
        EXPECT_EQ(apr.speedStatus, 1);
    }
    VAprinfo apr(1);
    // A stretch ending at 12 km 0 m holds km 10 and km 11 only.
    LoadSections(apr, Stretch(10, 0, 12, 0));
    ASSERT_EQ(apr.kmList.Size(), 2u);
    EXPECT_EQ(apr.kmList.Last().km, 11);
}

TEST_F(SectionsTest, KilometreRowsAndTheirDisagreement)
{
    // Km 10 starts at metre 0 and is read as start 1 with 999 m; km 11's length 1005 disagrees
    // with its end minus start, is logged once at level 1 and kept; km 40 lies outside the
    // stretch.
    AddPeriod(L"tpl_nst_km", 10);
    Exec(L"insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (10, 10, 0, 1000, 1000)");
    Exec(L"insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (10, 11, 0, 1000, 1005)");
    Exec(L"insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values (10, 40, 1, 501, 500)");
    testing_support::LogCapture log;
    VAprinfo apr(1);
    LoadSections(apr, Stretch(10, 0, 12, 0));
    ASSERT_EQ(apr.kmList.Size(), 2u);
    EXPECT_FLOAT_EQ(apr.kmList.At(0).start_m, 1.0f);
    EXPECT_FLOAT_EQ(apr.kmList.At(0).len, 999.0f);
    EXPECT_FLOAT_EQ(apr.kmList.At(1).len, 1005.0f);
    EXPECT_DOUBLE_EQ(apr.kmList.At(1).base, 11000.0);
    const auto errors = log.TextsAtLevel(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], L"км 11; start 1; end 1000; len 1005");
}

TEST_F(SectionsTest, NormsMergeOnlyWhenTouching)
{
    AddPeriod(L"apr_norma_width", 10);
    AddPeriod(L"apr_norma_level", 10);
    // Inserts a width row on km 10 over the given metres.
    auto width = [&](int norm, int m1, int m2) {
        Exec(L"insert into apr_norma_width (apr_norma_width_period_id, enu_norma_width_id, start_km, start_m, end_km, "
             L"end_m) values (10, " +
             std::to_wstring(norm) + L", 10, " + std::to_wstring(m1) + L", 10, " + std::to_wstring(m2) + L")");
    };
    width(1, 100, 200);
    width(1, 200, 300);  // touches, same norm: merged
    width(2, 300, 400);  // touches, other norm
    width(2, 401, 500);  // a metre apart
    Exec(L"insert into apr_norma_level (apr_norma_level_period_id, enu_norma_level_id, start_km, start_m, end_km, "
         L"end_m) values (10, 2, 11, 1, 11, 500)");
    VAprinfo apr(1);
    LoadSections(apr, Stretch(10, 0, 12, 0));
    std::vector<std::tuple<double, double, int>> got;
    for (const auto& r : apr.nwidthStraightList.records)
        got.emplace_back(r.base, r.end, r.value);
    // The gap of 1 m closes by moving the later record's start.
    const std::vector<std::tuple<double, double, int>> want = {
        {10001, 10100, 1520}, {10100, 10300, 1520}, {10300, 10400, 1530}, {10400, 10500, 1530}, {10500, apr.absCoordEnd, 1520}};
    // The gaps before 10100 and after 10500 are filled with 1520 up to the section end.
    EXPECT_EQ(got, want);
    EXPECT_DOUBLE_EQ(apr.absCoordEnd, 12001.0);
    ASSERT_EQ(apr.nlevelStraightList.Size(), 3u);
    // The single level row lies in the middle of three records with the gaps on both sides.
    EXPECT_EQ(apr.nlevelStraightList.At(1).value, 10);
}

TEST_F(SectionsTest, FailingGaugeStatementLeavesTheLevelNorms)
{
    AddPeriod(L"apr_norma_level", 10);
    Exec(L"insert into apr_norma_level (apr_norma_level_period_id, enu_norma_level_id, start_km, start_m, end_km, "
         L"end_m) values (10, 2, 11, 1, 11, 500)");
    // Without the width table its statement fails, while the level norms before it are still
    // loaded.
    Exec(L"drop table apr_norma_width");
    VAprinfo apr(1);
    LoadSections(apr, Stretch(10, 0, 12, 0));
    EXPECT_TRUE(apr.error);
    EXPECT_TRUE(apr.nwidthStraightList.records.empty());
    EXPECT_EQ(apr.nlevelStraightList.Size(), 3u);
    const std::wstring speeds = L"Отсутствуют скорости по приказу: список пуст\n";
    ASSERT_EQ(apr.message.rfind(speeds, 0), 0u);
    EXPECT_EQ(apr.message.rfind(L"Ошибка БД: select e.norma, t.start_km, t.start_m, t.end_km, t.end_m from "
                                L"apr_norma_width t inner join apr_norma_width_period p on "
                                L"t.apr_norma_width_period_id = p.id inner join enu_norma_width e on "
                                L"t.enu_norma_width_id = e.id where (p.adm_way_id = ? and p.start_date <= ? and "
                                L"p.end_date >= ?) order by t.start_km, t.start_m\n\n",
                                speeds.size()),
              speeds.size())
        << apr.message;
    // The message ends with a newline after the last recorded failure.
    EXPECT_EQ(apr.message.back(), L'\n');
}

}  // namespace

}  // namespace aprload_test
