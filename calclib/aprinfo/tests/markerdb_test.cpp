/*
 * Runs VMarkerList::LoadFromDatabase against a test database that the fixture fills. SetUp inserts
 * a road, a direction, two ways, three marker types and four rides, then markers for each ride.
 * The tests check which ride's markers are taken, their order and their fields. They also check
 * that codes pass as bound parameters, and that a database failure reaches the caller and leaves
 * the list not loaded.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "calclib/aprinfo/markerlist.h"
#include "calclib/options/detectoptions.h"
#include "dblib/testing/fbtest.h"

namespace markerdb_test {

namespace {

// Two reference rides of one way, an older one and a newer one, and a ride
// that is no reference, each with markers; a second way of the direction.
class MarkerBaseTest : public testing_support::BaseFixture {
protected:
    // Later inserts refer to road 1, direction 1 and ways 1 and 2, so the row ids are taken to
    // start at 1.
    void SetUp() override
    {
        BaseFixture::SetUp();
        Exec(L"insert into adm_road (code, name) values ('1', 'Дорога')");
        Exec(L"insert into adm_direction (adm_road_id, code, name) values (1, '11010', 'Направление')");
        Exec(L"insert into adm_way (adm_direction_id, code) values (1, '1')");
        Exec(L"insert into adm_way (adm_direction_id, code) values (1, '2')");
        // Marker type ids 10, 11 and 12 map to way marker kinds 1, 5 and 4; the markers below
        // refer to these ids.
        Exec(L"insert into enu_marker_type (id, way_marker_type) values (10, 1)");
        Exec(L"insert into enu_marker_type (id, way_marker_type) values (11, 5)");
        Exec(L"insert into enu_marker_type (id, way_marker_type) values (12, 4)");
        Trail(1, 1, L"2024-01-10 08:00:00", 1);  // older reference
        Trail(2, 1, L"2024-06-10 08:00:00", 1);  // newer reference
        Trail(3, 1, L"2024-09-10 08:00:00", 0);  // not a reference
        Trail(4, 2, L"2024-06-10 08:00:00", 1);  // the other way
        Marker(1, 10, 5003.0, 5);
        Marker(1, 10, 6001.0, 6);
        Marker(1, 11, 5500.0, 0xAB);
        Marker(2, 10, 4998.0, 5);
        Marker(2, 11, 5510.0, 0xAB);
        Marker(2, 12, 5600.0, 0);  // a switch: never a marker
        Marker(3, 10, 7000.0, 7);
        Marker(4, 10, 1000.0, 1);
    }

    // Adds a ride with the given id, way and date. A reference value of 1 marks a reference ride.
    void Trail(int id, int way, const std::wstring& date, int reference)
    {
        Exec(L"insert into msr_trail (id, adm_way_id, date_trail, reference_file) values (" + std::to_wstring(id) +
             L", " + std::to_wstring(way) + L", '" + date + L"', " + std::to_wstring(reference) + L")");
    }
    // Adds a marker through a parameterised statement. Every marker gets latitude 0.5 and
    // longitude 0.25, which the first test checks.
    void Marker(int trail, int type, double x, long long ident)
    {
        Exec(L"insert into msr_way_marker (msr_trail_id, enu_marker_type_id, abscoord, ident_object, latitude, "
             L"longitude) values (?, ?, ?, ?, 0.5, 0.25)",
             VIBParameters().AddInteger(trail).AddInteger(type).AddDouble(x).AddInteger(ident));
    }

    // Turns on RFID correction so that kind 5 markers pass the kind filter.
    static VDetectOptions Options()
    {
        VDetectOptions options;
        options.GetOption(L"COORDINATES_CORRECTION_RFID").SetValue(L"Да");
        return options;
    }
};

TEST_F(MarkerBaseTest, NewestReferenceRideWinsAndTheListIsSorted)
{
    VMarkerList list;
    // Way 1 of direction 11010 has rides 1, 2 and 3, and only rides 1 and 2 are references.
    ASSERT_TRUE(list.LoadFromDatabase(*db_, L"11010", L"1", Options()));
    EXPECT_TRUE(list.loaded);
    std::vector<std::tuple<int32_t, double, int64_t>> got;
    for (const VMarker& m : list.markers) {
        got.emplace_back(m.type, m.abscoord, m.id);
        EXPECT_EQ(m.source, L"факт");
        EXPECT_EQ(m.index, -1);
        EXPECT_EQ(m.latitude, 0.5);
        EXPECT_EQ(m.longitude, 0.25);
    }
    // km 5 and tag 0xAB of the newer ride; km 6 only in the older one.
    const std::vector<std::tuple<int32_t, double, int64_t>> expected = {
        {1, 4998.0, 5}, {5, 5510.0, 0xAB}, {1, 6001.0, 6}};
    // The expected list is ordered by abscoord, not by ride. The switch and ride 3's km 7 are
    // absent.
    EXPECT_EQ(got, expected);
    ASSERT_EQ(list.markers.size(), 3u);
    // The first marker carries the newer ride's date and the last carries the older ride's date.
    EXPECT_EQ(list.markers[0].timestamp.year, 2024);
    EXPECT_EQ(list.markers[0].timestamp.month, 6);
    EXPECT_EQ(list.markers[2].timestamp.month, 1);
}

TEST_F(MarkerBaseTest, CodesAreBoundNotPastedIntoTheStatement)
{
    VMarkerList list;
    // The direction code is passed as a parameter, so this quoted text matches no direction. The
    // list comes back empty but still counts as loaded.
    ASSERT_TRUE(list.LoadFromDatabase(*db_, L"' or 1=1", L"1", Options()));
    EXPECT_TRUE(list.markers.empty());
    EXPECT_TRUE(list.loaded);
    // Loading again replaces the list: way 2 gives only its own marker, at 1000.
    ASSERT_TRUE(list.LoadFromDatabase(*db_, L"11010", L"2", Options()));
    ASSERT_EQ(list.markers.size(), 1u);
    EXPECT_EQ(list.markers[0].abscoord, 1000.0);
}

TEST_F(MarkerBaseTest, DatabaseErrorReachesTheCaller)
{
    // With the marker table dropped, the query fails; the exception reaches the caller and loaded
    // stays false.
    Exec(L"drop table msr_way_marker");
    VMarkerList list;
    EXPECT_ANY_THROW(list.LoadFromDatabase(*db_, L"11010", L"1", Options()));
    EXPECT_FALSE(list.loaded);
}

}  // namespace

}  // namespace markerdb_test
