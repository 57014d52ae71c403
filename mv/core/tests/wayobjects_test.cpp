/*
 * Tests LoadWayObjects against a test database. The first test fills the database with the way
 * generator and checks that the result matches the in-memory list the other tests use. The row
 * fixture inserts directions, ways and periods by hand, so that each matching rule can be checked
 * on a few rows: period dates, coordinates inside the way, the mapping of direction types, and
 * switch numbers and texts. The last test loads without points and checks what a failed query
 * leaves behind.
 */
#include "mv/core/wayobjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/recordingprogress.h"
#include "calclib/aprload/testing/waygenerator.h"
#include "dblib/dblib.h"
#include "dblib/testing/fbtest.h"
#include "mv/core/testing/wayobjectlist.h"

namespace wayobjects_test {

using testing_support::LogCapture;

namespace {

// VTime from a std::tm, with the year counted from 1900 and the month from zero.
VTime Date(int year, int month, int day)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return VTime(t);
}

class WayObjects : public testing_support::BaseFixture {
protected:
    // The load date. The period rows of WayObjectRows are placed around this day.
    const VTime date_ = Date(2024, 5, 1);
    VWayObjectList list_;
    std::wstring error_;

    bool Load(bool withPoints, VProgressInterface* progress = nullptr)
    {
        return LoadWayObjects(*db_, date_, withPoints, progress, list_, error_);
    }
};

// What the loading makes of the made-up ways is what the in-memory list of
// the other tests stands for.
TEST_F(WayObjects, GeneratedWaysLoadAsTheTestListMakesThem)
{
    // Two ways, with 10 and 20 switches respectively.
    testing_support::GenerateWays(*db_, {10, 20}, date_);
    LogCapture log;
    testing_support::RecordingProgress progress;
    ASSERT_TRUE(Load(true, &progress)) << WStringToUtf8(error_);
    const VWayObjectList expected = testing_support::MakeWayObjectList(2, 10);
    ASSERT_EQ(list_.size(), 2u);
    EXPECT_EQ(list_[1].way->range.end, VWayCoord(21, 0.0f));
    for (size_t w = 0; w < 2; ++w) {
        const VDirWay& way = *list_[w].way;
        EXPECT_EQ(way.GetShortText(), expected[w].way->GetShortText());
        EXPECT_EQ(way.wayId, expected[w].way->wayId);
        // The generator's direction type lies outside 0 to 2, so the loader maps it to -1.
        EXPECT_EQ(way.wayType, -1);  // the generator's direction type 901
        EXPECT_EQ(list_[w].switches.size(), w == 0 ? 10u : 20u);
        EXPECT_EQ(list_[w].stations.size(), w == 0 ? 1u : 2u);
        // Three points for the user, start and end points, one point per switch, and three points
        // (start, axis, end) per station.
        EXPECT_EQ(list_[w].points.size(), 3 + list_[w].switches.size() + 3 * list_[w].stations.size());
    }
    for (size_t i = 0; i < expected[0].points.size(); ++i) {
        const VWayPoint& a = *list_[0].points[i];
        const VWayPoint& b = *expected[0].points[i];
        EXPECT_EQ(a.GetShortText(), b.GetShortText()) << i;
        EXPECT_EQ(a.coord, b.coord) << i;
        EXPECT_EQ(a.markFlag, 0) << i;
        // Only switch points (kind 4) carry text that is compared.
        if (a.kind == 4) {
            EXPECT_EQ(a.text, b.text) << i;
        }
    }
    // Switches are numbered by their row in the whole result.
    EXPECT_EQ(list_[1].switches[0]->number, L"11");
    EXPECT_FALSE(log.Contains(VLOG_WARN, L"Пропущено"));
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Загрузка главных путей, сек: "));
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Загрузка стрелок, сек: "));
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Загрузка станций, сек: "));
    EXPECT_EQ(progress.CallsStartingWith(L"SetText").back(), L"SetText 0 Загрузка объектов: завершение операции");
    // The closing progress call passes -1, so the last position stays at 5, the value set by the
    // station reader.
    EXPECT_EQ(progress.CallsStartingWith(L"SetPosition").back(), L"SetPosition 0 5");
}

class WayObjectRows : public WayObjects {
protected:
    void SetUp() override
    {
        WayObjects::SetUp();
        // One row in each lookup table, all with id 1, which every switch inserted by Switch
        // refers to.
        Exec(L"insert into enu_side (id, s_name) values (1, 'лев.')");
        Exec(L"insert into enu_switch_dir (id, name2) values (1, 'прот.')");
        Exec(L"insert into enu_point_object_type (id, stype) values (1, 'Стр.')");
        // Directions of the types NULL, 7, 1 and 2, one way each over 1-20 km.
        int id = 1;
        // Five directions, ids 1 to 5, with the types null, 7, 1, 2 and 0, each with one way '1'
        // from 1 km 0 m to 20 km 0 m.
        for (const wchar_t* type : {L"null", L"7", L"1", L"2", L"0"}) {
            Exec(L"insert into adm_direction (id, enu_dir_type_id, code, name) values (" + std::to_wstring(id) + L", " +
                 type + L", '1000" + std::to_wstring(id) + L"', 'Направление " + std::to_wstring(id) + L"')");
            Exec(L"insert into adm_way (id, adm_direction_id, code, start_km, start_m, end_km, end_m) values (" +
                 std::to_wstring(id) + L", " + std::to_wstring(id) + L", '1', 1, 0, 20, 0)");
            ++id;
        }
        for (const wchar_t* table : {L"tpl_switch_period", L"tpl_station_section_period"}) {
            // Period 1 holds the day; 2 starts on it; 3 ends on it.
            Exec(std::wstring(L"insert into ") + table +
                 L" (id, adm_way_id, start_date, end_date) values (1, 1, '2024-04-30', '2024-05-02')");
            Exec(std::wstring(L"insert into ") + table +
                 L" (id, adm_way_id, start_date, end_date) values (2, 1, '2024-05-01', '2025-01-01')");
            Exec(std::wstring(L"insert into ") + table +
                 L" (id, adm_way_id, start_date, end_date) values (3, 1, '2023-01-01', '2024-05-01')");
        }
    }
    void Switch(int period, int km, double m, const wchar_t* num)
    {
        Exec(L"insert into tpl_switch (tpl_switch_period_id, km, m, enu_switch_dir_id, enu_side_id, num, "
             L"enu_cross_mark_id, enu_point_object_type_id) values (?, ?, ?, 1, 1, ?, 1, 1)",
             VIBParameters().AddInteger(period).AddInteger(km).AddDouble(m).AddString(num));
    }
    // The static counter gives each call a new station id, with code 500 plus that id, across
    // every test of the program.
    void Station(int period, int startKm, int axisKm, int endKm)
    {
        static int station = 0;
        ++station;
        Exec(L"insert into adm_station (id, code, name) values (?, ?, ?)",
             VIBParameters().AddInteger(station).AddInteger(500 + station).AddString(L"Озёрная"));
        Exec(L"insert into tpl_station_section (tpl_station_section_period_id, adm_station_id, start_km, start_m, "
             L"axis_km, axis_m, end_km, end_m) values (?, ?, ?, 0, ?, 0, ?, 0)",
             VIBParameters().AddInteger(period).AddInteger(station).AddInteger(startKm).AddInteger(axisKm).AddInteger(
                 endKm));
    }
};

TEST_F(WayObjectRows, MatchingRulesNumbersAndTexts)
{
    Switch(1, 3, 10, L"");
    Switch(1, 5, 10, L"7");
    // The query compares both dates strictly, so a period that starts or ends on the load day is
    // left out. Such a row does not count as skipped.
    Switch(2, 6, 10, L"8");   // starts that day: not loaded
    Switch(3, 6, 20, L"9");   // ends that day: not loaded
    // 25 km lies outside the 1–20 km way, so this row is counted as skipped.
    Switch(1, 25, 0, L"10");  // outside the way
    // Kept because its axis at 2 km lies on the way. Its start at 0 km is stored unchanged.
    Station(1, 0, 2, 3);      // the start outside the way, the axis inside
    Station(1, 30, 40, 50);   // outside
    Station(2, 5, 6, 7);      // starts that day
    LogCapture log;
    ASSERT_TRUE(Load(true)) << WStringToUtf8(error_);
    ASSERT_EQ(list_.size(), 5u);
    const VWayObjects& entry = list_[0];
    ASSERT_EQ(entry.switches.size(), 2u);
    EXPECT_EQ(entry.switches[0]->text, L"N/A (лев./прот.)");
    // Numbers are 1-based rows of the switch result, ordered by km. Rows 1 and 2 are 3 km and 5
    // km; row 3, at 25 km, is skipped.
    EXPECT_EQ(entry.switches[0]->number, L"1");
    EXPECT_EQ(entry.switches[1]->text, L"7 (лев./прот.)");
    EXPECT_EQ(entry.switches[1]->number, L"2");
    EXPECT_EQ(entry.switches[1]->GetShortText(), L"<Стрелка/2>");
    ASSERT_EQ(entry.stations.size(), 1u);
    EXPECT_EQ(entry.stations[0]->name, L"Озёрная");
    EXPECT_EQ(entry.stations[0]->startPoint->coord, VWayCoord(0, 0.0f));
    EXPECT_EQ(entry.stations[0]->axisPoint->GetShortText(), L"<Озёрная/ось>");
    EXPECT_EQ(log.Count(VLOG_WARN, L"Пропущено стрелок: 1"), 1u);
    EXPECT_EQ(log.Count(VLOG_WARN, L"Пропущено участков станций: 1"), 1u);

    // Direction types: NULL, 7 and 0 main ways, 1 and 2 station ways.
    std::vector<int32_t> types;
    for (const VWayObjects& e : list_)
        types.push_back(e.way->wayType);
    // null maps to 0, 7 to -1, 1 and 2 are kept, and 0 stays 0.
    EXPECT_EQ(types, (std::vector<int32_t>{0, -1, 1, 2, 0}));
}

TEST_F(WayObjectRows, WithoutRoutesOnlyTheWaysAndAFailureLeavesNothing)
{
    Switch(1, 3, 10, L"1");
    // Only the switch query joins enu_side, so the load without points still succeeds.
    Exec(L"drop table enu_side");
    testing_support::RecordingProgress progress;
    ASSERT_TRUE(Load(false, &progress)) << WStringToUtf8(error_);
    ASSERT_EQ(list_.size(), 5u);
    EXPECT_TRUE(list_[0].points.empty() && list_[0].switches.empty() && !list_[0].userPoint);
    // Without points the last position set is 1, the value from the way reader.
    EXPECT_EQ(progress.CallsStartingWith(L"SetPosition").back(), L"SetPosition 0 1");

    // The switch query now fails. Its error names the missing table and the list is emptied.
    EXPECT_FALSE(Load(true));
    EXPECT_NE(error_.find(L"ENU_SIDE"), std::wstring::npos) << WStringToUtf8(error_);
    EXPECT_TRUE(list_.empty());
    // The connection goes on: the transaction was rolled back.
    EXPECT_TRUE(Load(false));
}

}  // namespace

}  // namespace wayobjects_test
