/*
 * Fills a Firebird database with made-up passport data for benchmarking the a-priori load.
 * CreateSchemaDatabase makes the database file, runs the two schema scripts and leaves db
 * connected, so it must run before GenerateWays on a fresh file. GenerateWays then writes
 * everything in one transaction through Writer, which passes each row to InsertRow with the same
 * database and transaction. It first writes dictionary rows keyed from 901, then for each
 * requested length it writes a way and its per-kilometre objects. Period rows and other generated
 * keys come from one counter shared by all ways, and each table gets one lazily created period per
 * way.
 */
#include "calclib/aprload/testing/waygenerator.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include <ibase.h>
#include <tuple>

#include "calclib/aprload/loadframe.h"
#include "dblib/dblib.h"

namespace testing_support {

namespace {

// Holds the database and the transaction so the many inserts below pass only the table, the
// columns and the bound values.
class Writer {
public:
    Writer(VIBDatabase& db, VIBTransaction& tr) : db_(db), tr_(tr) {}

    void Insert(const std::wstring& table, const std::vector<std::wstring>& columns, const VIBParameters& values)
    {
        InsertRow(db_, tr_, table, columns, values);
    }

private:
    VIBDatabase& db_;
    VIBTransaction& tr_;
};

// Column names of a km/m range, in the same order in which AddRange binds its four values.
const std::vector<std::wstring> kRange = {L"start_km", L"start_m", L"end_km", L"end_m"};

// Takes head by value and appends tail, so Cols({L"adm_way_id"}) gives adm_way_id, start_km,
// start_m, end_km, end_m.
std::vector<std::wstring> Cols(std::vector<std::wstring> head, const std::vector<std::wstring>& tail = kRange)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Binds the kilometres as integers and the metres as doubles, matching kRange, and returns p so
// the call can sit inside a chained parameter list.
VIBParameters& AddRange(VIBParameters& p, int32_t km1, double m1, int32_t km2, double m2)
{
    return p.AddInteger(km1).AddDouble(m1).AddInteger(km2).AddDouble(m2);
}

}  // namespace

// Builds the column list and one placeholder per column in a single pass, so columns {a, b} give
// "insert into t (a, b) values (?, ?)"; the values are bound by position, so their count and order
// must match the columns.
void InsertRow(VIBDatabase& db, VIBTransaction& tr, const std::wstring& table, const std::vector<std::wstring>& columns,
               const VIBParameters& values)
{
    std::wstring sql = L"insert into " + table + L" (";
    std::wstring marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? L", " : L"") + columns[i];
        marks += i ? L", ?" : L"?";
    }
    // The insert returns no rows, so the handler only satisfies the call's signature.
    VIBDataHandler none;
    db.ExecuteStatementW(tr, sql + L") values (" + marks + L")", none, values);
}

void CreateSchemaDatabase(VIBDatabase& db, const std::string& path, const std::string& sqlFolder)
{
    // The status vector starts zeroed so the check after the call sees only what the call wrote
    // into it.
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_tr_handle tr = 0;
    const std::string sql =
        "CREATE DATABASE '" + path + "' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251";
    // With both handles zero, CREATE DATABASE through execute-immediate creates the file and
    // attaches to it, filling handle.
    isc_dsql_execute_immediate(status, &handle, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    // A first element of 1 with a non-zero second element is the client library's error form;
    // GetStatusText turns the vector into the thrown message.
    if (status[0] == 1 && status[1])
        throw std::runtime_error("CREATE DATABASE: " + GetStatusText(status));
    // The raw attachment is only needed to create the file; the later work goes through db's own
    // connection.
    isc_detach_database(status, &handle);
    db.Connect("", path.c_str(), "SYSDBA", "masterkey", true);
    // The scripts run in this order, each in its own committed transaction, so the data script
    // runs against the schema the first one built.
    for (const char* script : {"create_base.sql", "create_base_data.sql"}) {
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        db.ExecuteScriptFile(transaction, (sqlFolder + "/" + script).c_str(), true);
        db.CommitTransaction(transaction);
    }
}

std::vector<GeneratedWay> GenerateWays(VIBDatabase& db, const std::vector<int32_t>& lengthsKm, const VTime& date)
{
    VIBTransaction tr;
    db.StartTransaction(tr);
    Writer w(db, tr);
    // Periods run from a year before date to a year after it, so every generated period contains
    // the ride date.
    std::tm from = ToDateTm(date), to = ToDateTm(date);
    from.tm_year -= 1;
    to.tm_year += 1;

    // Dictionaries.
    w.Insert(L"srv_options", {L"default_km_length"}, VIBParameters().AddInteger(1000));
    // Dictionary rows take key 901, and the way, direction and object rows below refer to it.
    w.Insert(L"enu_dir_type", {L"id", L"name"}, VIBParameters().AddInteger(901).AddString(L"Главный ход"));
    w.Insert(L"adm_road", {L"id", L"code", L"name"},
             VIBParameters().AddInteger(901).AddString(L"91").AddString(L"Опытная"));
    w.Insert(L"adm_direction", {L"id", L"adm_road_id", L"enu_dir_type_id", L"code", L"name"},
             VIBParameters().AddInteger(901).AddInteger(901).AddInteger(901).AddString(L"90001").AddString(
                 L"Нижнеозёрск - Верхнеозёрск"));
    w.Insert(L"enu_dist_name", {L"id", L"name"}, VIBParameters().AddInteger(901).AddString(L"ПЧ"));
    w.Insert(L"adm_nod", {L"id", L"adm_road_id", L"code", L"name"},
             VIBParameters().AddInteger(901).AddInteger(901).AddInteger(9).AddString(L"Озёрский"));
    // Each norm value gets key 901 plus its index: width 901→1520, 902→1530, 903→1535; level
    // 901→0, 902→5, 903→10; diameter 901→36, 902→38.
    for (const auto& [table, column, values] : std::vector<std::tuple<std::wstring, std::wstring, std::vector<int>>>{
             {L"enu_norma_width", L"norma", {1520, 1530, 1535}},
             {L"enu_norma_level", L"norma", {0, 5, 10}},
             {L"enu_norma_diameter", L"norma", {36, 38}}}) {
        for (size_t i = 0; i < values.size(); ++i)
            w.Insert(table, {L"id", column},
                     VIBParameters().AddInteger(901 + static_cast<int>(i)).AddInteger(values[i]));
    }
    w.Insert(L"enu_tempspeed_reason", {L"id", L"name", L"s_name"},
             VIBParameters().AddInteger(901).AddString(L"Ремонт пути").AddString(L"РП"));
    w.Insert(L"enu_cross_mark", {L"id", L"mark", L"len", L"itype"},
             VIBParameters().AddInteger(901).AddString(L"1/11").AddDouble(33.0).AddInteger(1));
    w.Insert(L"enu_repair_type", {L"id", L"name"}, VIBParameters().AddInteger(901).AddString(L"Капитальный"));
    w.Insert(L"enu_rails_type", {L"id", L"type_of_rail", L"rail_head"},
             VIBParameters().AddInteger(901).AddString(L"Р65").AddInteger(75));
    w.Insert(L"enu_brace_type", {L"id", L"type_of_brace"}, VIBParameters().AddInteger(901).AddString(L"КБ"));
    // Switch texts of the start-of-ride object list.
    for (const auto& [sideId, side] : std::vector<std::pair<int, std::wstring>>{{-1, L"лев."}, {1, L"прав."}})
        w.Insert(L"enu_side", {L"id", L"s_name"}, VIBParameters().AddInteger(sideId).AddString(side));
    // Switch direction key 1 is the one every generated switch uses.
    w.Insert(L"enu_switch_dir", {L"id", L"name", L"name2"},
             VIBParameters().AddInteger(1).AddString(L"Противошёрстная").AddString(L"прот."));
    w.Insert(L"enu_point_object_type", {L"id", L"stype"}, VIBParameters().AddInteger(901).AddString(L"Стр."));
    w.Insert(L"enu_lineclass", {L"id", L"name"}, VIBParameters().AddInteger(901).AddString(L"1 класс"));
    w.Insert(L"enu_special_lines", {L"id", L"name", L"s_name"},
             VIBParameters().AddInteger(901).AddString(L"Грузовая").AddString(L"Г"));

    std::vector<GeneratedWay> ways;
    // Shared by all ways, so each ++id below gives a key above 1000 that no other generated row of
    // the same kind uses.
    int id = 1000;
    for (size_t n = 0; n < lengthsKm.size(); ++n) {
        GeneratedWay way;
        // Way n gets key 900+n and code n+1; every way starts at km 1, so a 250 km way ends at km
        // 251.
        way.wayId = 900 + static_cast<int64_t>(n);
        way.dirCode = L"90001";
        way.wayCode = std::to_wstring(n + 1);
        way.startKm = 1;
        way.endKm = 1 + lengthsKm[n];
        const int64_t wayId = way.wayId;
        w.Insert(L"adm_way", {L"id", L"adm_direction_id", L"code", L"start_km", L"start_m", L"end_km", L"end_m"},
                 VIBParameters()
                     .AddInteger(wayId)
                     .AddInteger(901)
                     .AddString(way.wayCode)
                     .AddInteger(way.startKm)
                     .AddDouble(0)
                     .AddInteger(way.endKm)
                     .AddDouble(0));
        w.Insert(L"adm_ekasui_code", {L"adm_way_id", L"adm_road_id", L"ekasui_id"},
                 VIBParameters().AddInteger(wayId).AddInteger(901).AddString(L"77" + std::to_wstring(wayId)));
        // The comparison date is from, a year before the ride date.
        w.Insert(L"apr_date_comp", {L"adm_way_id", L"date_comp"}, VIBParameters().AddInteger(wayId).AddDate(from));

        // One period per table for this way.
        std::map<std::wstring, int> period;
        // Returns the table's period id for this way, inserting the period row with a fresh id on
        // first use and reusing it afterwards.
        auto periodOf = [&](const std::wstring& table) {
            auto it = period.find(table);
            if (it != period.end())
                return it->second;
            const int pid = ++id;
            w.Insert(table + L"_period", {L"id", L"adm_way_id", L"start_date", L"end_date"},
                     VIBParameters().AddInteger(pid).AddInteger(wayId).AddDate(from).AddDate(to));
            period[table] = pid;
            return pid;
        };
        // A row of a period table over [km1:m1, km2:m2] with leading values.
        auto ranged = [&](const std::wstring& table, const std::wstring& periodTable,
                          const std::vector<std::wstring>& head, VIBParameters values, int32_t km1, double m1,
                          int32_t km2, double m2) {
            VIBParameters p;
            p.AddInteger(periodOf(periodTable));
            // Re-binds the leading values after the period id; only integer, double and string
            // values are copied, which are the kinds the callers below pass.
            for (const auto& v : values.Values()) {
                if (const auto* i = std::get_if<int64_t>(&v))
                    p.AddInteger(*i);
                else if (const auto* d = std::get_if<double>(&v))
                    p.AddDouble(*d);
                else if (const auto* s = std::get_if<std::wstring>(&v))
                    p.AddString(*s);
            }
            AddRange(p, km1, m1, km2, m2);
            std::vector<std::wstring> columns = {periodTable + L"_period_id"};
            columns.insert(columns.end(), head.begin(), head.end());
            w.Insert(table, Cols(columns), p);
        };

        // Distance and division staff per 100 km.
        const int units = (lengthsKm[n] + 99) / 100;
        for (int u = 0; u < units; ++u) {
            // Four fresh keys per unit for the distance and its three levels of staff, each level
            // pointing at the one above.
            const int dist = ++id, pchu = ++id, pd = ++id, pdb = ++id;
            // The last unit is cut at the way's end kilometre.
            const int32_t km1 = way.startKm + u * 100, km2 = std::min(way.endKm, km1 + 100);
            w.Insert(L"adm_distantion", {L"id", L"adm_nod_id", L"enu_dist_name_id", L"code", L"name", L"fio"},
                     VIBParameters().AddInteger(dist).AddInteger(901).AddInteger(901).AddString(
                         std::to_wstring(u + 1)).AddString(L"Дистанция " + std::to_wstring(u + 1)).AddString(L"Ёлкин"));
            w.Insert(L"adm_pchu", {L"id", L"adm_distantion_id", L"code", L"fio"},
                     VIBParameters().AddInteger(pchu).AddInteger(dist).AddString(L"1").AddString(L"Жуков"));
            w.Insert(L"adm_pd", {L"id", L"adm_pchu_id", L"code", L"fio"},
                     VIBParameters().AddInteger(pd).AddInteger(pchu).AddString(L"11").AddString(L"Цветков"));
            w.Insert(L"adm_pdb", {L"id", L"adm_pd_id", L"code", L"fio"},
                     VIBParameters().AddInteger(pdb).AddInteger(pd).AddString(L"111").AddString(L"Юдин"));
            ranged(L"tpl_dist_section", L"tpl_dist_section", {L"adm_distantion_id"}, VIBParameters().AddInteger(dist),
                   km1, 1, km2, 1);
            ranged(L"tpl_pd_section", L"tpl_pd_section", {L"adm_pd_id"}, VIBParameters().AddInteger(pd), km1, 1, km2,
                   1);
            ranged(L"tpl_pdb_section", L"tpl_pdb_section", {L"adm_pdb_id"}, VIBParameters().AddInteger(pdb), km1, 1,
                   km2, 1);
        }

        // One pass per kilometre from startKm up to endKm-1, so a way of L km gets L kilometre
        // rows.
        for (int32_t km = way.startKm; km < way.endKm; ++km) {
            // Odd kilometres run from metre 1 to 1001 with a length of 1000; even ones run to 1011
            // with a length of 1010.
            const bool odd = km % 2 == 1;
            w.Insert(L"tpl_nst_km", {L"tpl_nst_km_period_id", L"km", L"start_m", L"end_m", L"len"},
                     VIBParameters().AddInteger(periodOf(L"tpl_nst_km")).AddInteger(km).AddInteger(1).AddInteger(
                         odd ? 1001 : 1011).AddInteger(odd ? 1000 : 1010));
            // Two order-speed sections per km (absolute bounds as the
            // procedure would give them, near enough).
            for (int half = 0; half < 2; ++half) {
                // Km 3 with half 1 gives the section 3500–4000.
                const double base = km * 1000.0 + half * 500.0;
                VIBParameters p;
                p.AddInteger(wayId).AddDate(from).AddDate(to);
                // Thirteen speed columns: the first three hold 80 on the first half and 90 on the
                // second, the rest 0.
                for (int c = 0; c < 13; ++c)
                    p.AddInteger(c < 3 ? 80 + 10 * half : 0);
                p.AddDouble(base).AddDouble(base + 500.0);
                std::vector<std::wstring> cols = {L"adm_way_id", L"start_date", L"end_date"};
                for (int c = 1; c <= 13; ++c)
                    cols.push_back(L"speed" + std::to_wstring(c));
                cols.push_back(L"start_abs");
                cols.push_back(L"end_abs");
                w.Insert(L"apr_speed_section", cols, p);
            }
            // Norms, sleepers, rails, fastenings, threads, bolt holes, traffic,
            // classes, check sections: one or two rows per km.
            ranged(L"apr_norma_width", L"apr_norma_width", {L"enu_norma_width_id"},
                   VIBParameters().AddInteger(odd ? 901 : 902), km, 1, km, 501);
            // Level key 901 (0) on odd kilometres and 903 (10) on even ones.
            ranged(L"apr_norma_level", L"apr_norma_level", {L"enu_norma_level_id"},
                   VIBParameters().AddInteger(odd ? 901 : 903), km, 101, km, 601);
            ranged(L"apr_crosstie", L"apr_crosstie", {L"enu_crosstie_type_id"}, VIBParameters().AddInteger(odd ? 1 : 2),
                   km, 1, km + 1, 1);
            ranged(L"apr_rails_sections", L"apr_rails_sections", {L"enu_rails_type_id"},
                   VIBParameters().AddInteger(901), km, 1, km + 1, 1);
            ranged(L"apr_rails_brace", L"apr_rails_brace", {L"enu_brace_type_id"}, VIBParameters().AddInteger(901),
                   km, 1, km + 1, 1);
            ranged(L"apr_straight_side", L"apr_straight_side", {L"enu_side_id"}, VIBParameters().AddInteger(odd ? -1 : 1),
                   km, 1, km + 1, 1);
            ranged(L"apr_boltslot", L"apr_boltslot", {L"enu_norma_diameter_id"}, VIBParameters().AddInteger(907),
                   km, 301, km, 401);
            ranged(L"apr_traffic", L"apr_traffic", {L"traffic"}, VIBParameters().AddDouble(45.5), km, 1, km + 1, 1);
            ranged(L"apr_wayclass", L"apr_wayclass", {L"enu_wayclass_id"}, VIBParameters().AddInteger(2), km, 1,
                   km + 1, 1);
            // Long rails alternate sides by kilometre and are numbered "П" plus the kilometre.
            ranged(L"apr_long_rails", L"apr_long_rails", {L"enu_side_id", L"num"},
                   VIBParameters().AddInteger(odd ? -1 : 1).AddString(L"П" + std::to_wstring(km)), km, 1, km + 1, 1);
            ranged(L"apr_check_sections", L"apr_check_sections", {L"avg_width", L"sko_width"},
                   VIBParameters().AddDouble(1521.5).AddDouble(1.2), km, 201, km, 401);
            ranged(L"apr_cham_joint", L"apr_cham_joint", {}, VIBParameters(), km, 701, km, 725);
            w.Insert(L"apr_lineclass", Cols({L"adm_way_id", L"enu_lineclass_id", L"enu_special_lines_id"}),
                     AddRange(VIBParameters().AddInteger(wayId).AddInteger(901).AddInteger(901), km, 1, km + 1, 1));
            // Two insulated joints, ten GNSS marks, a profile mark, a switch and
            // an RFID label per km.
            for (double m : {150.0, 850.0})
                w.Insert(L"apr_insulated_joint", {L"apr_insulated_joint_period_id", L"km", L"m"},
                         VIBParameters().AddInteger(periodOf(L"apr_insulated_joint")).AddInteger(km).AddDouble(m));
            // GNSS points every 100 m from metre 1; latitude grows with the kilometre, longitude
            // with the point index.
            for (int g = 0; g < 10; ++g)
                w.Insert(L"apr_gnss",
                         {L"apr_gnss_period_id", L"km", L"m", L"latitude", L"longitude", L"altitude"},
                         VIBParameters()
                             .AddInteger(periodOf(L"apr_gnss"))
                             .AddInteger(km)
                             .AddDouble(1 + g * 100.0)
                             .AddDouble(55.0 + km * 0.009)
                             .AddDouble(37.0 + g * 0.001)
                             .AddDouble(150.0));
            w.Insert(L"apr_profmarks", {L"apr_profmarks_period_id", L"profil", L"km", L"m"},
                     VIBParameters().AddInteger(periodOf(L"apr_profmarks")).AddDouble(120.5).AddInteger(km).AddDouble(500));
            // One switch at metre 600 with direction 1, side 1, the kilometre as its number and
            // cross mark 901 (1/11, 33 m).
            w.Insert(L"tpl_switch",
                     {L"tpl_switch_period_id", L"km", L"m", L"enu_switch_dir_id", L"enu_side_id", L"num",
                      L"enu_cross_mark_id", L"enu_point_object_type_id"},
                     VIBParameters()
                         .AddInteger(periodOf(L"tpl_switch"))
                         .AddInteger(km)
                         .AddDouble(600)
                         .AddInteger(1)
                         .AddInteger(1)
                         .AddString(std::to_wstring(km))
                         .AddInteger(901)
                         .AddInteger(901));
            w.Insert(L"apr_rfid", {L"apr_rfid_period_id", L"km", L"m", L"name"},
                     VIBParameters().AddInteger(periodOf(L"apr_rfid")).AddInteger(km).AddDouble(10).AddString(
                         L"Метка " + std::to_wstring(km)));
            // A curve every 2 km with three elements and its zero lines.
            if (odd) {
                const int curve = ++id;
                w.Insert(L"apr_curve",
                         {L"id", L"apr_curve_period_id", L"enu_side_id", L"angle", L"crv_start_km", L"crv_start_m",
                          L"lvl_start_km", L"lvl_start_m", L"crv_end_km", L"crv_end_m", L"lvl_end_km", L"lvl_end_m"},
                         VIBParameters()
                             .AddInteger(curve)
                             .AddInteger(periodOf(L"apr_curve"))
                             .AddInteger(1)
                             .AddDouble(12.5)
                             .AddInteger(km).AddDouble(200)
                             .AddInteger(km).AddDouble(200)
                             .AddInteger(km).AddDouble(800)
                             .AddInteger(km).AddDouble(800));
                for (int e = 0; e < 3; ++e)
                    w.Insert(L"apr_elcurve",
                             {L"apr_curve_id", L"radius", L"lvl", L"width", L"wear", L"crv_start_km", L"crv_start_m",
                              L"crv_len", L"lvl_start_km", L"lvl_start_m", L"lvl_len"},
                             VIBParameters()
                                 .AddInteger(curve)
                                 .AddDouble(600 + 100 * e)
                                 .AddDouble(60)
                                 .AddDouble(1530)
                                 .AddDouble(0)
                                 .AddInteger(km).AddDouble(250 + 180 * e).AddDouble(100)
                                 .AddInteger(km).AddDouble(250 + 180 * e).AddDouble(100));
                // The plan and level zero lines of the curve share the apr_zline period.
                const int zp = periodOf(L"apr_zline");
                w.Insert(L"apr_zline_plan",
                         {L"apr_zline_period_id", L"crv_start_km", L"crv_start_m", L"crv_end_km", L"crv_end_m",
                          L"crv_len_1", L"crv_len_2", L"radius", L"width", L"wear", L"enu_side_id"},
                         VIBParameters().AddInteger(zp).AddInteger(km).AddDouble(200).AddInteger(km).AddDouble(800)
                             .AddDouble(50).AddDouble(50).AddDouble(700).AddDouble(1530).AddDouble(0).AddInteger(1));
                w.Insert(L"apr_zline_level",
                         {L"apr_zline_period_id", L"lvl_start_km", L"lvl_start_m", L"lvl_end_km", L"lvl_end_m",
                          L"lvl_len_1", L"lvl_len_2", L"lvl"},
                         VIBParameters().AddInteger(zp).AddInteger(km).AddDouble(200).AddInteger(km).AddDouble(800)
                             .AddDouble(50).AddDouble(50).AddDouble(60));
                // Four points at metres 200, 400, 600 and 800 with ptype alternating 0 and 1; the
                // two inner points carry 70 and 60, the end points 0.
                for (int pt = 0; pt < 4; ++pt)
                    w.Insert(L"apr_crv_points",
                             {L"adm_way_id", L"ptype", L"km", L"m", L"riht", L"shab", L"izn", L"urov"},
                             VIBParameters().AddInteger(wayId).AddInteger(pt % 2).AddInteger(km).AddDouble(
                                 200 + 200 * pt).AddDouble(pt == 0 || pt == 3 ? 0 : 70).AddDouble(1530).AddDouble(0)
                                 .AddDouble(pt == 0 || pt == 3 ? 0 : 60));
            }
            // A bridge, a crossing, a temporary speed, a test run, a subgrade
            // deformation, a station and a repair every 10 km.
            if (km % 10 == 0) {
                ranged(L"bld_bridge_section", L"bld_bridge_section", {L"name"}, VIBParameters().AddString(L"Мост"), km,
                       300, km, 360);
                ranged(L"bld_tunnel_section", L"bld_tunnel_section", {L"name"}, VIBParameters().AddString(L"Тоннель"),
                       km, 600, km, 900);
                ranged(L"apr_crossings", L"apr_crossings", {L"name", L"enu_side_id"},
                       VIBParameters().AddString(L"Переезд").AddInteger(1), km, 950, km, 960);
                ranged(L"apr_tempspeed", L"apr_tempspeed",
                       {L"enu_tempspeed_reason_id", L"speed1", L"speed2", L"speed3"},
                       VIBParameters().AddInteger(901).AddInteger(60).AddInteger(50).AddInteger(50), km, 100, km, 700);
                ranged(L"apr_deform_subgrade", L"apr_deform_subgrade", {L"comment"},
                       VIBParameters().AddString(L"Пучина"), km, 400, km, 450);
                w.Insert(L"apr_testrun",
                         Cols({L"adm_way_id", L"start_date", L"end_date", L"enu_machine_type_id", L"speed1"}),
                         AddRange(VIBParameters().AddInteger(wayId).AddDate(from).AddDate(to).AddInteger(3).AddInteger(60),
                                  km, 100, km, 900));
                // The repair project spans five kilometres from this one.
                w.Insert(L"repair_project",
                         Cols({L"adm_way_id", L"enu_repair_type_id", L"start_date", L"end_date"}),
                         AddRange(VIBParameters().AddInteger(wayId).AddInteger(901).AddDate(from).AddDate(to), km, 1,
                                  km + 5, 1));
                // The station's fresh key is also used as its code.
                const int station = ++id;
                w.Insert(L"adm_station", {L"id", L"code", L"name"},
                         VIBParameters().AddInteger(station).AddInteger(station).AddString(L"Станция " +
                                                                                             std::to_wstring(km)));
                ranged(L"tpl_station_section", L"tpl_station_section", {L"adm_station_id", L"axis_km", L"axis_m"},
                       VIBParameters().AddInteger(station).AddInteger(km).AddDouble(500), km, 1, km + 1, 1);
            }
        }
        ways.push_back(way);
    }
    // A single commit covers the rows of every way.
    db.CommitTransaction(tr);
    return ways;
}

}  // namespace testing_support
