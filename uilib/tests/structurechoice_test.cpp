// The statements, parameters and captions a choice in a railway-structure
// tree stands for: the texts as a golden table, then each run on the
// railway structure and read by column name.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dblib/ibdatabase.h"
#include "uilib/structurechoice.h"
#include "uilib/testing/structurefixture.h"

namespace structurechoice_test {

using testing_support::ParameterTexts;
using testing_support::WayRange;
using Texts = std::vector<std::wstring>;

namespace {

// Three sections of a set in the set's order; the third start metre is
// fractional.
VSectionSelection ThreeSectionSet()
{
    VSectionSelection set;
    // The apostrophe reaches only the caption. Both set rows of the golden table bind codes and
    // put numbers in the text, and never quote this name.
    set.name = L"Набор 'Север'";
    // WayRange takes start km, start m, end km and end m, as the golden texts show: 10, 0, 12, 500
    // become 10 as start_km, 0 as start_m, 12 as end_km and 500 as end_m. The third section's 12.7
    // m is written as 12, so the fraction is cut off rather than rounded to 13, and its START_ABS
    // comes out as 20012.
    set.sections = {{L"10301", L"1", WayRange(10, 0, 12, 500)},
                    {L"10301", L"2", WayRange(12, 0, 14, 500)},
                    {L"28001", L"1", WayRange(20, 12.7f, 25, 0)}};
    return set;
}

// One golden row holds a name for the trace and a factory, so every test builds its own choice. It
// also holds the exact sections and rides texts, their bound parameters as ParameterTexts renders
// them, and the caption.
struct GoldenCase {
    const char* name;
    std::function<VStructureChoice()> make;
    const wchar_t* sections;
    Texts sectionParameters;
    const wchar_t* rides;
    Texts rideParameters;
    std::wstring caption;
};

const std::vector<GoldenCase>& GoldenCases()
{
    // Built once on first use and shared by GoldenTexts, which compares the texts, and
    // EveryStatementRunsOnTheSchema, which runs them, so one table keeps both in step. Road,
    // distance, direction and way codes are bound as parameters in both statements. Names appear
    // only in captions, and the kilometres and metres of a range are written into the text. Texts
    // are compared whole, double spaces included, so any spacing change in a builder needs this
    // table changed with it.
    static const std::vector<GoldenCase> cases = {
        {"whole database",
         [] { return MakeWholeDatabaseChoice(kWholeDatabaseCaption); },
         L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as "
         L"end_km, s.end_m as end_m, cast(sa.abscoord as integer) as start_abs,  cast(ea.abscoord as integer) "
         L"as end_abs  from GET_WAY_COORD_DATE_PERIOD s inner join ADM_WAY w on w.id=s.ADM_WAY_ID inner join "
         L"ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID left join get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
         L"s.start_m, s.end_date) sa on 1=1 left join get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, "
         L"s.end_date) ea on 1=1 where s.end_date = (select max(p.end_date) from TPL_DIST_SECTION_PERIOD p "
         L"where p.adm_way_id=w.id) order by d.code, w.code",
         {},
         L"select t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' км ' || "
         L"cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), "
         L"(select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t order by t.date_trail "
         L"descending",
         {},
         L"Вся БД"},
        {"road",
         [] { return MakeRoadChoice(L"17", L"Северная 'А'"); },
         L"select w.id as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, "
         L"s.end_m as end_m, cast((select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, "
         L"current_date)) as integer) as start_abs, cast((select abscoord from get_abscoord_fast(w.id, "
         L"s.end_km, s.end_m, current_date)) as integer) as end_abs from TPL_DIST_SECTION s inner join "
         L"TPL_DIST_SECTION_PERIOD dsp on TPL_DIST_SECTION_PERIOD_ID=dsp.id inner join ADM_WAY w on "
         L"ADM_WAY_ID=w.id inner join ADM_DIRECTION on ADM_DIRECTION_ID=ADM_DIRECTION.id inner join "
         L"ADM_DISTANTION on ADM_DISTANTION_ID=adm_distantion.id inner join ADM_ROAD on "
         L"ADM_DISTANTION.ADM_ROAD_ID=adm_road.id where adm_road.code=? and dsp.end_date=(select "
         L"max(tdp.end_date) from TPL_DIST_SECTION_PERIOD tdp inner join adm_way ad on tdp.adm_way_id = ad.id "
         L"and ad.id = w.id) order by adm_distantion.code",
         {L"s:17"},
         L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
         L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
         L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t  inner join ADM_WAY w "
         L"on t.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id inner join "
         L"get_way_road_coord_dp s on s.ADM_WAY_ID=w.id inner join ADM_ROAD r on r.id=s.ADM_ROAD_ID where "
         L"r.code=? and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, s.end_km, s.end_m, "
         L"t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, "
         L"t.date_trail))) order by t.date_trail descending",
         {L"s:17"},
         L"Северная 'А'"},
        {"distance",
         [] { return MakeDistantionChoice(L"17", L"Северная 'А'", L"ИЧ", L"8"); },
         L"select w.id as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, "
         L"s.end_m as end_m, cast((select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, "
         L"current_date)) as integer) as start_abs, cast((select abscoord from get_abscoord_fast(w.id, "
         L"s.end_km, s.end_m, current_date)) as integer) as end_abs from TPL_DIST_SECTION s inner join "
         L"TPL_DIST_SECTION_PERIOD p on p.id=s.TPL_DIST_SECTION_PERIOD_ID inner join ADM_WAY w on "
         L"w.id=p.ADM_WAY_ID inner join ADM_DISTANTION d on d.id=s.ADM_DISTANTION_ID inner join ADM_DIRECTION "
         L"dir on dir.id=w.ADM_DIRECTION_ID where d.ADM_ROAD_ID=(select id from ADM_ROAD where code=?) and "
         L"d.code=? and p.end_date=(select max(tdp.end_date) from TPL_DIST_SECTION_PERIOD tdp inner join "
         L"adm_way ad on tdp.adm_way_id = ad.id and ad.id = w.id) order by dir.code, w.code",
         {L"s:17", L"s:8"},
         L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
         L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
         L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t  inner join ADM_WAY w "
         L"on w.id=t.ADM_WAY_ID inner join TPL_DIST_SECTION_PERIOD p on p.ADM_WAY_ID=w.id inner join "
         L"TPL_DIST_SECTION s on s.TPL_DIST_SECTION_PERIOD_ID=p.id inner join ADM_DISTANTION d on "
         L"d.id=s.ADM_DISTANTION_ID inner join ADM_ROAD r on r.id=d.ADM_ROAD_ID where r.code=? and d.code=? "
         L"and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, s.end_km, s.end_m, "
         L"t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, "
         L"t.date_trail))) order by t.date_trail descending",
         {L"s:17", L"s:8"},
         L"Северная 'А' ИЧ-8"},
        {"distance section",
         [] {
             // The road name shows only in the caption. The direction and way codes are bound.
             // Only the range's start, 12 km 500 m, is written into the statements, as
             // ds.start_km=12 and ds.start_m=500. The end, 15 km 0 m, is not used there, so the
             // stretch ends where the matching section ends. The caption joins the distance kind
             // and number with a hyphen, then adds direction and way.
             return MakeDistantionSectionChoice(L"Северная 'А'", L"ИЧ", L"8", L"10301", L"1", WayRange(12, 500, 15, 0));
         },
         L"select dsp.ADM_WAY_ID as ADM_WAY_ID, ds.start_km as start_km, ds.start_m as start_m, ds.end_km as "
         L"end_km, ds.end_m as end_m, cast((select abscoord from get_abscoord_fast(dsp.ADM_WAY_ID, "
         L"ds.start_km, ds.start_m, current_date)) as integer) as start_abs, cast((select abscoord from "
         L"get_abscoord_fast(dsp.ADM_WAY_ID, ds.end_km, ds.end_m, current_date)) as integer) as end_abs from "
         L"TPL_DIST_SECTION ds inner join TPL_DIST_SECTION_PERIOD dsp on ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id "
         L"inner join ADM_WAY w on w.id=dsp.ADM_WAY_ID inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
         L"where d.code=? and w.code=? and dsp.end_date=(select max(tdp.end_date) from TPL_DIST_SECTION_PERIOD "
         L"tdp inner join adm_way ad on tdp.adm_way_id = ad.id and ad.id = w.id) and ds.start_km=12 and "
         L"ds.start_m=500 order by d.code, w.code, ds.start_km, ds.start_m",
         {L"s:10301", L"s:1"},
         L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
         L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
         L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from GET_WAY_COORD_DP s inner join "
         L"ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id inner join "
         L"TPL_DIST_SECTION_PERIOD dsp on dsp.ADM_WAY_ID=w.id inner join TPL_DIST_SECTION ds on "
         L"ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code=? and "
         L"w.code=? and ds.start_km=12 and ds.start_m=500 and not (t.start_abs > (select abscoord from "
         L"get_abscoord_fast(w.id, ds.end_km, ds.end_m, t.date_trail)) or t.end_abs < (select abscoord from "
         L"get_abscoord_fast(w.id, ds.start_km, ds.start_m, t.date_trail))) order by t.date_trail descending",
         {L"s:10301", L"s:1"},
         L"Северная 'А' ИЧ-8 10301-1"},
        {"station ways",
         [] { return MakeWayKindChoice(1); },
         L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as "
         L"end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
         L"s.start_m, current_date)) as integer) as start_abs,  cast((select abscoord from "
         L"get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, current_date)) as integer) as end_abs  from "
         L"GET_WAY_COORD_DP s inner join ADM_WAY w on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on "
         L"d.id=w.ADM_DIRECTION_ID where (d.enu_dir_type_id > 0) order by d.code, w.code",
         {},
         L"select t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' км ' || "
         L"cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), "
         L"(select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t inner join ADM_WAY on "
         L"t.ADM_WAY_ID = ADM_WAY.ID inner join ADM_DIRECTION d on ADM_WAY.ADM_DIRECTION_ID = d.id where "
         L"(d.enu_dir_type_id > 0) order by t.date_trail descending",
         {},
         L"Станционные пути"},
        {"main ways",
         [] { return MakeWayKindChoice(0); },
         L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as "
         L"end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
         L"s.start_m, current_date)) as integer) as start_abs,  cast((select abscoord from "
         L"get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, current_date)) as integer) as end_abs  from "
         L"GET_WAY_COORD_DP s inner join ADM_WAY w on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on "
         L"d.id=w.ADM_DIRECTION_ID where (d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0) order by d.code, "
         L"w.code",
         {},
         L"select t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' км ' || "
         L"cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), "
         L"(select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t inner join ADM_WAY on "
         L"t.ADM_WAY_ID = ADM_WAY.ID inner join ADM_DIRECTION d on ADM_WAY.ADM_DIRECTION_ID = d.id where "
         L"(d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0) order by t.date_trail descending",
         {},
         L"Главные пути"},
        {"another way kind is main ways",
         [] { return MakeWayKindChoice(2); },
         L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as "
         L"end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
         L"s.start_m, current_date)) as integer) as start_abs,  cast((select abscoord from "
         L"get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, current_date)) as integer) as end_abs  from "
         L"GET_WAY_COORD_DP s inner join ADM_WAY w on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on "
         L"d.id=w.ADM_DIRECTION_ID where (d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0) order by d.code, "
         L"w.code",
         {},
         L"select t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' км ' || "
         L"cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), "
         L"(select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t inner join ADM_WAY on "
         L"t.ADM_WAY_ID = ADM_WAY.ID inner join ADM_DIRECTION d on ADM_WAY.ADM_DIRECTION_ID = d.id where "
         L"(d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0) order by t.date_trail descending",
         {},
         L"Главные пути"},
        {"main direction",
         [] { return MakeDirectionChoice(L"10301", 0); },
         L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as "
         L"end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
         L"s.start_m, current_date)) as integer) as start_abs, cast((select abscoord from "
         L"get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, current_date)) as integer) as end_abs from "
         L"GET_WAY_COORD_DP s inner join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
         L"w.ADM_DIRECTION_ID=d.id where d.code=? and (d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0)  order "
         L"by d.code, w.code",
         {L"s:10301"},
         L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
         L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
         L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from GET_WAY_COORD_DP s inner join "
         L"ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id inner join "
         L"MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code=? and (d.enu_dir_type_id < 0 or d.enu_dir_type_id = "
         L"0)  and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, s.end_km, s.end_m, "
         L"t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, "
         L"t.date_trail))) order by t.date_trail descending",
         {L"s:10301"},
         L"10301"},
        {"direction of type 3 is main",
         [] { return MakeDirectionChoice(L"10302", 3); },
         L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as "
         L"end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
         L"s.start_m, current_date)) as integer) as start_abs, cast((select abscoord from "
         L"get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, current_date)) as integer) as end_abs from "
         L"GET_WAY_COORD_DP s inner join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
         L"w.ADM_DIRECTION_ID=d.id where d.code=? and (d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0)  order "
         L"by d.code, w.code",
         {L"s:10302"},
         L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
         L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
         L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from GET_WAY_COORD_DP s inner join "
         L"ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id inner join "
         L"MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code=? and (d.enu_dir_type_id < 0 or d.enu_dir_type_id = "
         L"0)  and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, s.end_km, s.end_m, "
         L"t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, "
         L"t.date_trail))) order by t.date_trail descending",
         {L"s:10302"},
         L"10302"},
        {"station direction of type 2",
         [] { return MakeDirectionChoice(L"20002", 2); },
         L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as "
         L"end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
         L"s.start_m, current_date)) as integer) as start_abs, cast((select abscoord from "
         L"get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, current_date)) as integer) as end_abs from "
         L"GET_WAY_COORD_DP s inner join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
         L"w.ADM_DIRECTION_ID=d.id where d.code=? and d.enu_dir_type_id > 0  order by d.code, w.code",
         {L"s:20002"},
         L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
         L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
         L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from GET_WAY_COORD_DP s inner join "
         L"ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id inner join "
         L"MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code=? and d.enu_dir_type_id > 0  and not (t.start_abs > "
         L"(select abscoord from get_abscoord_fast(w.id, s.end_km, s.end_m, t.date_trail)) or t.end_abs < "
         L"(select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, t.date_trail))) order by "
         L"t.date_trail descending",
         {L"s:20002"},
         L"20002"},
        {"way period",
         [] { return MakeWayPeriodChoice(L"10301", 0, L"1", WayRange(10, 250, 12, 0)); },
         L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as "
         L"end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
         L"s.start_m, current_date)) as integer) as start_abs, cast((select abscoord from "
         L"get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, current_date)) as integer) as end_abs from "
         L"GET_WAY_COORD_DP s inner join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
         L"w.ADM_DIRECTION_ID=d.id where d.code=? and w.code=? and (d.enu_dir_type_id < 0 or d.enu_dir_type_id "
         L"= 0)  and s.start_km=10 and s.start_m=250 order by d.code, w.code, s.start_km, s.start_m",
         {L"s:10301", L"s:1"},
         L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
         L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
         L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from GET_WAY_COORD_DP s inner join "
         L"ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id inner join "
         L"MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code=? and w.code=? and (d.enu_dir_type_id < 0 or "
         L"d.enu_dir_type_id = 0)  and s.start_km=10 and s.start_m=250 and not (t.start_abs > (select abscoord "
         L"from get_abscoord_fast(w.id, s.end_km, s.end_m, t.date_trail)) or t.end_abs < (select abscoord from "
         L"get_abscoord_fast(w.id, s.start_km, s.start_m, t.date_trail))) order by t.date_trail descending",
         {L"s:10301", L"s:1"},
         L"10301-1 10 км 250 м - 12 км 0 м"},
        {"direction section",
         [] { return MakeDirectionSectionChoice(L"20001", 1, L"3", WayRange(0, 0, 1, 500)); },
         L"select dsp.ADM_WAY_ID as ADM_WAY_ID, ds.start_km as start_km, ds.start_m as start_m, ds.end_km as "
         L"end_km, ds.end_m as end_m, cast((select abscoord from get_abscoord_fast(dsp.ADM_WAY_ID, "
         L"ds.start_km, ds.start_m, current_date)) as integer) as start_abs, cast((select abscoord from "
         L"get_abscoord_fast(dsp.ADM_WAY_ID, ds.end_km, ds.end_m, current_date)) as integer) as end_abs from "
         L"TPL_DIST_SECTION ds inner join TPL_DIST_SECTION_PERIOD dsp on ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id "
         L"inner join ADM_WAY w on w.id=dsp.ADM_WAY_ID inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
         L"where d.code=? and w.code=? and d.enu_dir_type_id > 0  and dsp.end_date=(select max(tdp.end_date) "
         L"from TPL_DIST_SECTION_PERIOD tdp inner join adm_way ad on tdp.adm_way_id = ad.id and ad.id = w.id) "
         L"and ds.start_km=0 and ds.start_m=0 order by d.code, w.code, ds.start_km, ds.start_m",
         {L"s:20001", L"s:3"},
         L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
         L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
         L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from GET_WAY_COORD_DP s inner join "
         L"ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id inner join "
         L"TPL_DIST_SECTION_PERIOD dsp on dsp.ADM_WAY_ID=w.id inner join TPL_DIST_SECTION ds on "
         L"ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code=? and "
         L"w.code=? and d.enu_dir_type_id > 0  and ds.start_km=0 and ds.start_m=0 and not (t.start_abs > "
         L"(select abscoord from get_abscoord_fast(w.id, ds.end_km, ds.end_m, t.date_trail)) or t.end_abs < "
         L"(select abscoord from get_abscoord_fast(w.id, ds.start_km, ds.start_m, t.date_trail))) order by "
         L"t.date_trail descending",
         {L"s:20001", L"s:3"},
         L"20001-3 0 км 0 м - 1 км 500 м"},
        {"empty set",
         [] {
             // A set with no sections still yields both statements. Each carries the always-false
             // 1<0, so they run and return no rows. The sections statement keeps the nine columns
             // of a filled set, filled with zeros, which SectionSets checks by name.
             VSectionSelection set;
             set.name = L"Пусто";
             // For a filled set, as the next row shows, each section adds its own select joined by
             // union, and its own condition joined by or in the rides. The sections statement
             // binds way then direction, but the rides statement binds direction then way. Only
             // the sections statement has an order by, by columns 1, 2, 4 and 5: direction code,
             // way code, start km and start m.
             return MakeSectionSetChoice(set);
         },
         L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, 0 "
         L"as start_km, 0 as start_m, 0 as end_km, 0 as end_m, 0 as start_abs, 0 as end_abs  from ADM_WAY "
         L"inner join ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id where 1<0 ",
         {},
         L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
         L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
         L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t  inner join ADM_WAY w "
         L"on w.id=t.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where 1<0",
         {},
         L"Пусто"},
        {"set of three",
         [] { return MakeSectionSetChoice(ThreeSectionSet()); },
         L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, 10 "
         L"as start_km, 0 as start_m, 12 as end_km, 500 as end_m, cast ((select abscoord from "
         L"get_abscoord_fast(ADM_WAY.id, 10, 0, current_date)) as integer) as start_abs, cast ((select "
         L"abscoord from get_abscoord_fast(ADM_WAY.id, 12, 500, current_date)) as integer) as end_abs  from "
         L"ADM_WAY inner join ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id where ADM_WAY.code=? "
         L"and ADM_DIRECTION.code=? union select ADM_DIRECTION.code as direction_code, ADM_WAY.code as "
         L"way_code, ADM_WAY.id as ADM_WAY_ID, 12 as start_km, 0 as start_m, 14 as end_km, 500 as end_m, cast "
         L"((select abscoord from get_abscoord_fast(ADM_WAY.id, 12, 0, current_date)) as integer) as "
         L"start_abs, cast ((select abscoord from get_abscoord_fast(ADM_WAY.id, 14, 500, current_date)) as "
         L"integer) as end_abs  from ADM_WAY inner join ADM_DIRECTION on "
         L"ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id where ADM_WAY.code=? and ADM_DIRECTION.code=? union "
         L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, 20 "
         L"as start_km, 12 as start_m, 25 as end_km, 0 as end_m, cast ((select abscoord from "
         L"get_abscoord_fast(ADM_WAY.id, 20, 12, current_date)) as integer) as start_abs, cast ((select "
         L"abscoord from get_abscoord_fast(ADM_WAY.id, 25, 0, current_date)) as integer) as end_abs  from "
         L"ADM_WAY inner join ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id where ADM_WAY.code=? "
         L"and ADM_DIRECTION.code=?  order by 1, 2, 4, 5",
         {L"s:1", L"s:10301", L"s:2", L"s:10301", L"s:1", L"s:28001"},
         L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
         L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
         L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t  inner join ADM_WAY w "
         L"on w.id=t.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where d.code=? and "
         L"w.code=? and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, 12, 500, "
         L"t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, 10, 0, t.date_trail))) "
         L"or d.code=? and w.code=? and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, 14, "
         L"500, t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, 12, 0, "
         L"t.date_trail))) or d.code=? and w.code=? and not (t.start_abs > (select abscoord from "
         L"get_abscoord_fast(w.id, 25, 0, t.date_trail)) or t.end_abs < (select abscoord from "
         L"get_abscoord_fast(w.id, 20, 12, t.date_trail))) ",
         {L"s:10301", L"s:1", L"s:10301", L"s:2", L"s:28001", L"s:1"},
         L"Набор 'Север'"},
        {"one section of a set",
         [] { return MakeSetSectionChoice(L"Набор 'Север'", ThreeSectionSet().sections[2]); },
         L"select ADM_WAY.id as ADM_WAY_ID, 20 as start_km, 12 as start_m, 25 as end_km, 0 end_m, cast((select "
         L"abscoord from get_abscoord_fast(ADM_WAY.id, 20, 12, current_date)) as integer) as start_abs, "
         L"cast((select abscoord from get_abscoord_fast(ADM_WAY.id, 25, 0, current_date)) as integer) as "
         L"end_abs  from ADM_WAY where code=? and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code=?) ",
         {L"s:1", L"s:28001"},
         L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
         L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
         L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from "
         L"get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t  inner join ADM_WAY w "
         L"on w.id=t.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where d.code=? and "
         L"w.code=? and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, 25, 0, t.date_trail)) "
         L"or t.end_abs < (select abscoord from get_abscoord_fast(w.id, 20, 12, t.date_trail))) ",
         {L"s:28001", L"s:1"},
         L"Набор 'Север'"},
    };
    // The table is returned by reference and lives until the program ends.
    return cases;
}

// Way kind 1 and direction type 2 take enu_dir_type_id > 0. Way kinds 0 and 2 and direction types
// 0 and 3 take < 0 or = 0. The two way-kind texts differ only in that condition and in the
// caption. Rides statements that join sections use select distinct, so a trail overlapping several
// sections is listed once. The whole-database and way-kind rides need no distinct and list the
// trails of their filter directly.
TEST(StructureChoice, GoldenTexts)
{
    for (const GoldenCase& c : GoldenCases()) {
        // Names the failing case, since one test covers the whole table.
        SCOPED_TRACE(c.name);
        // A fresh choice per case, built by the case's factory.
        const VStructureChoice choice = c.make();
        EXPECT_EQ(choice.sections.text, c.sections);
        EXPECT_EQ(ParameterTexts(choice.sections.parameters), c.sectionParameters);
        EXPECT_EQ(choice.rides.text, c.rides);
        EXPECT_EQ(ParameterTexts(choice.rides.parameters), c.rideParameters);
        EXPECT_EQ(choice.caption, c.caption);
    }
}

// The statements on the railway structure of the fixture.
class ChoiceOnStructure : public testing_support::StructureFixture {
protected:
    // Executes a bound query through the fixture's Query with its parameters. The returned handler
    // holds the rows that Column reads.
    std::unique_ptr<VIBDataHandlerParameter> Run(const VBoundQuery& query)
    {
        return Query(query.text, query.parameters);
    }
    // A column of every row, read by its name, as texts.
    static Texts Column(const VIBDataHandlerParameter& rows, const std::wstring& name)
    {
        // Every value is read as text, so integer columns compare as decimal strings such as
        // "10000". Names are looked up in upper case, such as START_ABS, although the statements
        // write their aliases in lower case.
        Texts values;
        for (uint64_t row = 0; row < rows.GetRowCount(); ++row)
            values.push_back(rows.GetFieldByName(row, name).GetString());
        return values;
    }
    // The rides' FILENAME values in the statement's own order, which is newest first wherever it
    // has an order by.
    Texts RideFiles(const VStructureChoice& choice) { return Column(*Run(choice.rides), L"FILENAME"); }
    // Where the statement leaves the order open.
    static Texts Sorted(Texts texts)
    {
        // Plain text order, so "9900" sorts after "12500" in RoadSectionsAndRides. Used where a
        // statement has no order by, like the rides of a set, or orders by codes rather than by
        // the compared column.
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

// Runs every golden statement on the fixture's schema. This catches unknown tables or columns and
// syntax errors that comparing texts alone cannot.
TEST_F(ChoiceOnStructure, EveryStatementRunsOnTheSchema)
{
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        const VStructureChoice choice = c.make();
        // Each statement gets its own EXPECT_NO_THROW, so a failing sections text still lets the
        // rides text be tried.
        EXPECT_NO_THROW(Run(choice.sections));
        EXPECT_NO_THROW(Run(choice.rides));
    }
}

// The road named with an apostrophe: the latest distance period of each
// way period, by distance; the rides overlapping its ways, newest first.
TEST_F(ChoiceOnStructure, RoadSectionsAndRides)
{
    // Both statements bind only the code 17, so the apostrophe in the name never reaches SQL.
    const VStructureChoice road = MakeRoadChoice(L"17", L"Северная 'А'");
    const auto sections = Run(road.sections);
    // Eight sections come back, the latest distance period of each way period. Two of them start
    // at 10000.
    EXPECT_EQ(Sorted(Column(*sections, L"START_ABS")),
              (Texts{L"0", L"1000", L"10000", L"10000", L"10250", L"12000", L"12500", L"9900"}));
    // r2 comes before r1 because the rides are ordered by date_trail descending.
    EXPECT_EQ(RideFiles(road), (Texts{L"r2.vzt", L"r1.vzt"}));

    // A second road returns one section ending at 25000 and a single ride, so no ride of road 17
    // appears here.
    const VStructureChoice other = MakeRoadChoice(L"28", L"Свердловская");
    EXPECT_EQ(Column(*Run(other.sections), L"END_ABS"), Texts{L"25000"});
    EXPECT_EQ(RideFiles(other), Texts{L"r4.vzt"});
}

// A ride is listed when it overlaps a stretch of the choice: r3 ends
// before the sections of way "2" begin.
TEST_F(ChoiceOnStructure, RidesOverlapTheStretch)
{
    // A ride is kept unless it starts after the stretch ends or ends before it starts, so touching
    // ends count. For a stretch of 12500 to 15000, a ride from 15000 to 16000 passes, because
    // 15000 > 15000 is false. The rides statement for a distance joins every period of its
    // sections, unlike its sections statement, which keeps only the latest.
    EXPECT_EQ(RideFiles(MakeDistantionChoice(L"17", L"Северная 'А'", L"ПЧ", L"7")), Texts{L"r1.vzt"});
    EXPECT_EQ(RideFiles(MakeDistantionChoice(L"17", L"Северная 'А'", L"ИЧ", L"8")), (Texts{L"r2.vzt", L"r1.vzt"}))
        << "every period of the distance's sections counts: r1 lies in an older one";

    const VStructureChoice section =
        MakeDistantionSectionChoice(L"Северная 'А'", L"ИЧ", L"8", L"10301", L"1", WayRange(12, 500, 15, 0));
    // The distance section picks the single section of way 2 that starts at 12 km 500 m.
    const auto rows = Run(section.sections);
    ASSERT_EQ(rows->GetRowCount(), 1u);
    EXPECT_EQ(rows->GetFieldByName(0, L"ADM_WAY_ID").GetInteger(), 2);
    // In this fixture 12 km 500 m comes out as 12500. END_ABS is read from the section's own end
    // in the database, not from the range passed in.
    EXPECT_EQ(rows->GetFieldByName(0, L"START_ABS").GetInteger(), 12500);
    EXPECT_EQ(rows->GetFieldByName(0, L"END_ABS").GetInteger(), 15000);
    // Only r2 overlaps the stretch from 12500 to 15000.
    EXPECT_EQ(RideFiles(section), Texts{L"r2.vzt"});

    // Way 2 of 10301 has no overlapping ride, so an empty list is the right answer here.
    EXPECT_EQ(RideFiles(MakeWayPeriodChoice(L"10301", 0, L"2", WayRange(10, 0, 14, 500))), Texts{});
    // The main direction 10301 gets the same two rides as its road, newest first.
    EXPECT_EQ(RideFiles(MakeDirectionChoice(L"10301", 0)), (Texts{L"r2.vzt", L"r1.vzt"}));
}

TEST_F(ChoiceOnStructure, WholeDatabase)
{
    // Way ids are sorted here because the statement orders by direction and way codes, not by id.
    // Each of ways 1 to 6 appears once.
    const VStructureChoice whole = MakeWholeDatabaseChoice(kWholeDatabaseCaption);
    EXPECT_EQ(Sorted(Column(*Run(whole.sections), L"ADM_WAY_ID")), (Texts{L"1", L"2", L"3", L"4", L"5", L"6"}))
        << "each way period with distance periods, once";
    // All four trails, with no filter, newest first, so r4 is the oldest.
    EXPECT_EQ(RideFiles(whole), (Texts{L"r3.vzt", L"r2.vzt", L"r1.vzt", L"r4.vzt"}));
}

TEST_F(ChoiceOnStructure, DirectionTreeByWayKind)
{
    // Kind 1 needs no sorting: the order by d.code, w.code already gives 4, 5, 7.
    EXPECT_EQ(Column(*Run(MakeWayKindChoice(1).sections), L"ADM_WAY_ID"), (Texts{L"4", L"5", L"7"}))
        << "the way kind's condition takes every positive type, 3 too";
    // Kind 0 gets the remaining ways 1, 2, 3 and 6.
    EXPECT_EQ(Sorted(Column(*Run(MakeWayKindChoice(0).sections), L"ADM_WAY_ID")), (Texts{L"1", L"2", L"3", L"6"}));
    // Direction 20002 with type 2 gets its way 7, but type 0 puts it under the main condition,
    // which excludes it.
    EXPECT_EQ(Column(*Run(MakeDirectionChoice(L"20002", 2).sections), L"ADM_WAY_ID"), Texts{L"7"});
    EXPECT_EQ(Run(MakeDirectionChoice(L"20002", 0).sections)->GetRowCount(), 0u)
        << "a station direction under the main ways' condition";
}

// A set's sections in the order of direction, way, start; the rides of
// every section; an empty set selects nothing with the same columns.
TEST_F(ChoiceOnStructure, SectionSets)
{
    // The three sections give four rows, in the order of direction, way, start km and start m.
    const VStructureChoice set = MakeSectionSetChoice(ThreeSectionSet());
    const auto rows = Run(set.sections);
    EXPECT_EQ(Column(*rows, L"DIRECTION_CODE"), (Texts{L"10301", L"10301", L"10301", L"28001"}))
        << "way 1 of 10301 has two periods";
    // The third section's 12.7 m appears as 12.
    EXPECT_EQ(Column(*rows, L"START_M"), (Texts{L"0", L"0", L"0", L"12"}));
    // The two rows of way 1 of 10301 both start at 10000. The third row's START_ABS is 20012,
    // taken from 20 km 12 m.
    EXPECT_EQ(Column(*rows, L"START_ABS"), (Texts{L"10000", L"10000", L"12000", L"20012"}));
    // Sorted, because the set's rides statement has no order by.
    EXPECT_EQ(Sorted(RideFiles(set)), (Texts{L"r1.vzt", L"r4.vzt"}));

    VSectionSelection none;
    // Returns no rows but carries every column of a filled set, so code that reads by name works
    // for both.
    const auto empty = Run(MakeSectionSetChoice(none).sections);
    EXPECT_EQ(empty->GetRowCount(), 0u);
    for (const wchar_t* name : {L"DIRECTION_CODE", L"WAY_CODE", L"ADM_WAY_ID", L"START_KM", L"START_M", L"END_KM",
                                L"END_M", L"START_ABS", L"END_ABS"})
        EXPECT_TRUE(empty->HasField(name) && rows->HasField(name)) << name;
    // The rides of an empty set also return nothing, through the same 1<0.
    EXPECT_EQ(Run(MakeSectionSetChoice(none).rides)->GetRowCount(), 0u);

    const VStructureChoice one = MakeSetSectionChoice(L"Набор", ThreeSectionSet().sections[2]);
    // One section of the set gives the same start as the third section above and only its ride,
    // r4.
    EXPECT_EQ(Column(*Run(one.sections), L"START_ABS"), Texts{L"20012"});
    EXPECT_EQ(RideFiles(one), Texts{L"r4.vzt"});
}

// Codes are values: one that reads as SQL finds nothing and changes
// nothing; one longer than its column is refused by the database.
TEST_F(ChoiceOnStructure, CodesAreValuesNotSql)
{
    // Put into SQL text, this would close a quoted literal and comment out the rest. Bound as a
    // value, it matches no road, direction or way.
    const std::wstring trap = L"' or 1=1--";
    const VStructureChoice road = MakeRoadChoice(trap, trap);
    EXPECT_EQ(Run(road.sections)->GetRowCount(), 0u);
    EXPECT_EQ(Run(road.rides)->GetRowCount(), 0u);
    // Here the same text is the way code of a direction section.
    EXPECT_EQ(Run(MakeDirectionSectionChoice(L"10301", 0, trap, WayRange(10, 0, 12, 500)).sections)->GetRowCount(), 0u);
    // The empty name plays no part, since only the code is bound and the database rejects it.
    EXPECT_ANY_THROW(Run(MakeRoadChoice(L"x' or '1'='1", L"").sections));
    // Three roads remain after all these statements, so none of them changed adm_road.
    EXPECT_EQ(Query(L"select count(*) from adm_road")->GetField(0, 0).GetInteger(), 3);
}

}  // namespace

}  // namespace structurechoice_test
