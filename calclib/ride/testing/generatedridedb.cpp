/*
 * Builds a track database for a generated ride. A schema file is created from the SQL folder, then
 * one transaction writes the road, the direction, the way, the division chain, the periods and the
 * order speeds for that ride's way. GetGeneratedWayKey derives the direction code, the way code
 * and a whole-kilometre stretch from the ride's spec. The writer reuses that key, so the stored
 * way bounds match what a ride over the way asks for. The direction name, the distance codes and
 * the speeds are read from the ride's a-priori data, using its first distance record and its first
 * speed record.
 */
#include "calclib/ride/testing/generatedridedb.h"

#include <ctime>
#include <string>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprload/testing/waygenerator.h"
#include "calclib/ride/testing/generatedride.h"
#include "dblib/dblib.h"

namespace testing_support {

namespace {

// Midnight on the first of January of `year`. The value-initialised struct leaves every other
// field zero, and tm_year counts from 1900, so a year Y is stored as Y - 1900.
std::tm Date(int year)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = 0;
    t.tm_mday = 1;
    return t;
}

}  // namespace

// The stretch covers whole kilometres with zero metres: firstKm 100 and kilometres 5 give 100 km 0
// m to 105 km 0 m.
VGeneratedWayKey GetGeneratedWayKey(const VGeneratedRide& ride)
{
    const VGeneratedRideSpec& spec = ride.Spec();
    VGeneratedWayKey key;
    key.dirCode = ride.Way().dirCode;
    key.wayCode = ride.Way().wayName;
    key.stretch.begin = VWayCoord(spec.firstKm, 0.0f);
    key.stretch.end = VWayCoord(spec.firstKm + spec.kilometres, 0.0f);
    return key;
}

void WriteGeneratedRideDatabase(const VGeneratedRide& ride, const std::string& path, const std::string& sqlFolder)
{
    VIBDatabase db;
    // The schema must exist before the transaction starts, since every insert below goes into its
    // tables.
    CreateSchemaDatabase(db, path, sqlFolder);
    const VAprinfo& way = ride.Way();
    const VGeneratedWayKey key = GetGeneratedWayKey(ride);
    // Only the first distance record is read here, and only the first speed record further down,
    // so the generated way must carry at least one of each.
    const VAprinfoDistRecord& distance = way.pchList.At(0);
    const std::tm from = Date(2000), to = Date(2100);
    // Id 1 is also used for the road, the direction, the direction type, the node and the distance
    // name, so each foreign key below points at the single row of its table.
    const int64_t wayId = 1;

    VIBTransaction tr;
    db.StartTransaction(tr);
    InsertRow(db, tr, L"srv_options", {L"default_km_length"}, VIBParameters().AddInteger(1000));
    InsertRow(db, tr, L"enu_dir_type", {L"id", L"name"}, VIBParameters().AddInteger(1).AddString(L"Главный ход"));
    InsertRow(db, tr, L"adm_road", {L"id", L"code", L"name"},
           VIBParameters().AddInteger(1).AddString(L"1").AddString(L"Опытная"));
    InsertRow(db, tr, L"adm_direction", {L"id", L"adm_road_id", L"enu_dir_type_id", L"code", L"name"},
           VIBParameters().AddInteger(1).AddInteger(1).AddInteger(1).AddString(key.dirCode).AddString(way.dirName));
    InsertRow(db, tr, L"enu_dist_name", {L"id", L"name"}, VIBParameters().AddInteger(1).AddString(L"ПЧ"));
    InsertRow(db, tr, L"adm_nod", {L"id", L"adm_road_id", L"code", L"name"},
           VIBParameters().AddInteger(1).AddInteger(1).AddInteger(1).AddString(L"Опытный"));
    InsertRow(db, tr, L"adm_way", {L"id", L"adm_direction_id", L"code", L"start_km", L"start_m", L"end_km", L"end_m"},
           VIBParameters()
               .AddInteger(wayId)
               .AddInteger(1)
               .AddString(key.wayCode)
               .AddInteger(key.stretch.begin.km)
               .AddDouble(key.stretch.begin.m)
               .AddInteger(key.stretch.end.km)
               .AddDouble(key.stretch.end.m));
    InsertRow(db, tr, L"apr_date_comp", {L"adm_way_id", L"date_comp"}, VIBParameters().AddInteger(wayId).AddDate(from));

    // One period per table, and the rows over the whole way.
    int id = 10;
    // Each call takes the next id from the counter, which is captured by reference. Period ids
    // therefore never collide with the division ids drawn from the same counter. Each period spans
    // from `from` to `to`.
    auto period = [&](const std::wstring& table) {
        const int pid = ++id;
        InsertRow(db, tr, table + L"_period", {L"id", L"adm_way_id", L"start_date", L"end_date"},
               VIBParameters().AddInteger(pid).AddInteger(wayId).AddDate(from).AddDate(to));
        return pid;
    };
    // Writes one row of `table` over the stretch's kilometres, linked to the division row `value`
    // and to a fresh period in `table + "_period"`.
    auto whole = [&](const std::wstring& table, const std::wstring& column, int value) {
        InsertRow(db, tr, table, {table + L"_period_id", column, L"start_km", L"start_m", L"end_km", L"end_m"},
               VIBParameters()
                   .AddInteger(period(table))
                   .AddInteger(value)
                   .AddInteger(key.stretch.begin.km)
                   .AddDouble(1)
                   .AddInteger(key.stretch.end.km)
                   .AddDouble(1));
    };
    // Declarators are initialised in order, so with the counter at 10 these get 11, 12, 13 and 14.
    // The three `whole` calls below then make periods 15, 16 and 17.
    const int dist = ++id, pchu = ++id, pd = ++id, pdb = ++id;
    // The distance, its unit, the road master and the brigade form a chain, each row pointing to
    // the one above it by the id just drawn.
    InsertRow(db, tr, L"adm_distantion", {L"id", L"adm_nod_id", L"enu_dist_name_id", L"code", L"name", L"fio"},
           VIBParameters().AddInteger(dist).AddInteger(1).AddInteger(1).AddString(distance.pchCode).AddString(
               distance.pchName).AddString(L"Начальник"));
    InsertRow(db, tr, L"adm_pchu", {L"id", L"adm_distantion_id", L"code", L"fio"},
           VIBParameters().AddInteger(pchu).AddInteger(dist).AddString(L"1").AddString(L"Мастер"));
    InsertRow(db, tr, L"adm_pd", {L"id", L"adm_pchu_id", L"code", L"fio"},
           VIBParameters().AddInteger(pd).AddInteger(pchu).AddString(L"11").AddString(L"Дорожный мастер"));
    InsertRow(db, tr, L"adm_pdb", {L"id", L"adm_pd_id", L"code", L"fio"},
           VIBParameters().AddInteger(pdb).AddInteger(pd).AddString(L"111").AddString(L"Бригадир"));
    whole(L"tpl_dist_section", L"adm_distantion_id", dist);
    whole(L"tpl_pd_section", L"adm_pd_id", pd);
    whole(L"tpl_pdb_section", L"adm_pdb_id", pdb);

    // The order speeds of the generated way over all of it (first three
    // categories; the others not set).
    const VSpeeds& speeds = way.speedList.At(0).spd;
    VIBParameters p;
    p.AddInteger(wayId).AddDate(from).AddDate(to);
    std::vector<std::wstring> columns = {L"adm_way_id", L"start_date", L"end_date"};
    // Fills thirteen speed columns. Only speed1 to speed3 take the way's speeds, from categories 0
    // to 2, and negative values are written as 0. The remaining ten columns are 0.
    for (int c = 1; c <= 13; ++c) {
        const int32_t v = c <= 3 ? speeds.GetSpeed(static_cast<VTrainCategory>(c - 1)).GetValue() : 0;
        p.AddInteger(v < 0 ? 0 : v);
        columns.push_back(L"speed" + std::to_wstring(c));
    }
    // Absolute coordinates in metres. A stretch of 100 to 105 km gives 100000 and 106000, because
    // the end is taken one kilometre past end.km.
    p.AddDouble(key.stretch.begin.km * 1000.0).AddDouble((key.stretch.end.km + 1) * 1000.0);
    columns.push_back(L"start_abs");
    columns.push_back(L"end_abs");
    InsertRow(db, tr, L"apr_speed_section", columns, p);
    // Commits before disconnecting, so the inserted rows are kept in the file.
    db.CommitTransaction(tr);
    db.Disconnect();
}

}  // namespace testing_support
