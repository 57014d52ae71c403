/*
 * Builds, for each kind of structure-tree node, a sections statement, a rides statement and a
 * caption. Codes are bound as ? parameters, added in the order the ? marks appear. Kilometres,
 * metres and condition texts go straight into the text through FormatText. Every rides statement
 * begins with the shared ride columns from SelectRides. Most rides statements keep a ride whose
 * absolute span overlaps a section's span, and most end with the newest ride first.
 */
#include "uilib/structurechoice.h"

#include <cstdint>

#include "baselib/textformat.h"

namespace {

// The columns of every rides statement, up to its "from".
constexpr const wchar_t* kChoiceRideColumns =
    L"t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' км ' || cast(m as "
    L"varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), (select cast(km "
    L"as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, "
    L"t.end_abs, t.date_trail)) from ";

// For example, SelectRides(true, L"X") gives "select distinct " followed by the columns and then
// "X". Distinct is used where a join can match one ride through several section rows.
std::wstring SelectRides(bool distinct, const wchar_t* rest)
{
    return std::wstring(distinct ? L"select distinct " : L"select ") + kChoiceRideColumns + rest;
}

// No parameters. Each way's sections come from its latest-ending period, with absolute coordinates
// taken at that end date.
constexpr const wchar_t* kWholeSections =
    L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, "
    L"s.end_m as end_m, cast(sa.abscoord as integer) as start_abs,  cast(ea.abscoord as integer) as end_abs  "
    L"from GET_WAY_COORD_DATE_PERIOD s inner join ADM_WAY w on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d "
    L"on d.id=w.ADM_DIRECTION_ID left join get_abscoord_fast(s.ADM_WAY_ID, s.start_km, s.start_m, s.end_date) "
    L"sa on 1=1 left join get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, s.end_date) ea on 1=1 where "
    L"s.end_date = (select max(p.end_date) from TPL_DIST_SECTION_PERIOD p where p.adm_way_id=w.id) order by "
    L"d.code, w.code";
// Every ride, newest first. There is no join, so no duplicates arise and distinct is not needed.
constexpr const wchar_t* kWholeRidesFrom = L"MSR_TRAIL t order by t.date_trail descending";

// One ? for the road code. Each way's sections come from its latest period, with absolute
// coordinates taken at the current date.
constexpr const wchar_t* kRoadSections =
    L"select w.id as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, s.end_m as "
    L"end_m, cast((select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, current_date)) as "
    L"integer) as start_abs, cast((select abscoord from get_abscoord_fast(w.id, s.end_km, s.end_m, "
    L"current_date)) as integer) as end_abs from TPL_DIST_SECTION s inner join TPL_DIST_SECTION_PERIOD dsp on "
    L"TPL_DIST_SECTION_PERIOD_ID=dsp.id inner join ADM_WAY w on ADM_WAY_ID=w.id inner join ADM_DIRECTION on "
    L"ADM_DIRECTION_ID=ADM_DIRECTION.id inner join ADM_DISTANTION on ADM_DISTANTION_ID=adm_distantion.id "
    L"inner join ADM_ROAD on ADM_DISTANTION.ADM_ROAD_ID=adm_road.id where adm_road.code=? and dsp.end_date=(select "
    L"max(tdp.end_date) from TPL_DIST_SECTION_PERIOD tdp inner join adm_way ad on tdp.adm_way_id = ad.id and "
    L"ad.id = w.id) order by adm_distantion.code";
// Overlap test: a ride is dropped only if it starts after the section's end or ends before its
// start. For example, with section 1000–2000, ride 1500–2500 is kept and ride 2100–2500 is
// dropped.
constexpr const wchar_t* kRoadRidesFrom =
    L"MSR_TRAIL t  inner join ADM_WAY w on t.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
    L"w.ADM_DIRECTION_ID=d.id inner join get_way_road_coord_dp s on s.ADM_WAY_ID=w.id inner join ADM_ROAD r "
    L"on r.id=s.ADM_ROAD_ID where r.code=? and not (t.start_abs > (select abscoord from "
    L"get_abscoord_fast(w.id, s.end_km, s.end_m, t.date_trail)) or t.end_abs < (select abscoord from "
    L"get_abscoord_fast(w.id, s.start_km, s.start_m, t.date_trail))) order by t.date_trail descending";

// Two ? marks: the road code, then the distantion code.
constexpr const wchar_t* kDistantionSections =
    L"select w.id as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, s.end_m as "
    L"end_m, cast((select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, current_date)) as "
    L"integer) as start_abs, cast((select abscoord from get_abscoord_fast(w.id, s.end_km, s.end_m, "
    L"current_date)) as integer) as end_abs from TPL_DIST_SECTION s inner join TPL_DIST_SECTION_PERIOD p on "
    L"p.id=s.TPL_DIST_SECTION_PERIOD_ID inner join ADM_WAY w on w.id=p.ADM_WAY_ID inner join ADM_DISTANTION d "
    L"on d.id=s.ADM_DISTANTION_ID inner join ADM_DIRECTION dir on dir.id=w.ADM_DIRECTION_ID where "
    L"d.ADM_ROAD_ID=(select id from ADM_ROAD where code=?) and d.code=? and p.end_date=(select "
    L"max(tdp.end_date) from TPL_DIST_SECTION_PERIOD tdp inner join adm_way ad on tdp.adm_way_id = ad.id and "
    L"ad.id = w.id) order by dir.code, w.code";
// Same overlap test, using the distantion's sections and the same two parameters in the same
// order.
constexpr const wchar_t* kDistantionRidesFrom =
    L"MSR_TRAIL t  inner join ADM_WAY w on w.id=t.ADM_WAY_ID inner join TPL_DIST_SECTION_PERIOD p on "
    L"p.ADM_WAY_ID=w.id inner join TPL_DIST_SECTION s on s.TPL_DIST_SECTION_PERIOD_ID=p.id inner join "
    L"ADM_DISTANTION d on d.id=s.ADM_DISTANTION_ID inner join ADM_ROAD r on r.id=d.ADM_ROAD_ID where r.code=? "
    L"and d.code=? and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, s.end_km, s.end_m, "
    L"t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, "
    L"t.date_trail))) order by t.date_trail descending";

// The start kilometre (%d) and start metre (%0.0f) are written into the text; the direction code
// and then the way code are bound.
constexpr const wchar_t* kRoadSectionSections =
    L"select dsp.ADM_WAY_ID as ADM_WAY_ID, ds.start_km as start_km, ds.start_m as start_m, ds.end_km as "
    L"end_km, ds.end_m as end_m, cast((select abscoord from get_abscoord_fast(dsp.ADM_WAY_ID, ds.start_km, "
    L"ds.start_m, current_date)) as integer) as start_abs, cast((select abscoord from "
    L"get_abscoord_fast(dsp.ADM_WAY_ID, ds.end_km, ds.end_m, current_date)) as integer) as end_abs from "
    L"TPL_DIST_SECTION ds inner join TPL_DIST_SECTION_PERIOD dsp on ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id "
    L"inner join ADM_WAY w on w.id=dsp.ADM_WAY_ID inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id where "
    L"d.code=? and w.code=? and dsp.end_date=(select max(tdp.end_date) from TPL_DIST_SECTION_PERIOD tdp inner "
    L"join adm_way ad on tdp.adm_way_id = ad.id and ad.id = w.id) and ds.start_km=%d and ds.start_m=%0.0f "
    L"order by d.code, w.code, ds.start_km, ds.start_m";
// Same placeholders as the sections statement, in the same order, so the same two arguments format
// both texts.
constexpr const wchar_t* kRoadSectionRidesFrom =
    L"GET_WAY_COORD_DP s inner join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
    L"w.ADM_DIRECTION_ID=d.id inner join TPL_DIST_SECTION_PERIOD dsp on dsp.ADM_WAY_ID=w.id inner join "
    L"TPL_DIST_SECTION ds on ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id "
    L"where d.code=? and w.code=? and ds.start_km=%d and ds.start_m=%0.0f and not (t.start_abs > (select "
    L"abscoord from get_abscoord_fast(w.id, ds.end_km, ds.end_m, t.date_trail)) or t.end_abs < (select "
    L"abscoord from get_abscoord_fast(w.id, ds.start_km, ds.start_m, t.date_trail))) order by t.date_trail "
    L"descending";

// The way kind's statements end with its condition and their ordering.
constexpr const wchar_t* kWayKindSections =
    L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, "
    L"s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, s.start_m, "
    L"current_date)) as integer) as start_abs,  cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, "
    L"s.end_km, s.end_m, current_date)) as integer) as end_abs  from GET_WAY_COORD_DP s inner join ADM_WAY w "
    L"on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where ";
// Like the sections prefix, this ends at "where ", so the caller appends the condition and the
// ordering.
constexpr const wchar_t* kWayKindRidesFrom =
    L"MSR_TRAIL t inner join ADM_WAY on t.ADM_WAY_ID = ADM_WAY.ID inner join ADM_DIRECTION d on "
    L"ADM_WAY.ADM_DIRECTION_ID = d.id where ";

// %s takes the direction-type condition text; the one ? is the direction code.
constexpr const wchar_t* kDirectionSections =
    L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, "
    L"s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, s.start_m, "
    L"current_date)) as integer) as start_abs, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, "
    L"s.end_km, s.end_m, current_date)) as integer) as end_abs from GET_WAY_COORD_DP s inner join ADM_WAY w "
    L"on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id where d.code=? and %s order "
    L"by d.code, w.code";
constexpr const wchar_t* kDirectionRidesFrom =
    L"GET_WAY_COORD_DP s inner join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
    L"w.ADM_DIRECTION_ID=d.id inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code=? and %s and not "
    L"(t.start_abs > (select abscoord from get_abscoord_fast(w.id, s.end_km, s.end_m, t.date_trail)) or "
    L"t.end_abs < (select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, t.date_trail))) order "
    L"by t.date_trail descending";

// Placeholders in order: the condition (%s), the start km (%d) and the start metre (%0.0f). The ?
// marks take the direction code, then the way code.
constexpr const wchar_t* kWayPeriodSections =
    L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, "
    L"s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, s.start_m, "
    L"current_date)) as integer) as start_abs, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, "
    L"s.end_km, s.end_m, current_date)) as integer) as end_abs from GET_WAY_COORD_DP s inner join ADM_WAY w "
    L"on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id where d.code=? and w.code=? "
    L"and %s and s.start_km=%d and s.start_m=%0.0f order by d.code, w.code, s.start_km, s.start_m";
constexpr const wchar_t* kWayPeriodRidesFrom =
    L"GET_WAY_COORD_DP s inner join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
    L"w.ADM_DIRECTION_ID=d.id inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code=? and w.code=? and %s "
    L"and s.start_km=%d and s.start_m=%0.0f and not (t.start_abs > (select abscoord from "
    L"get_abscoord_fast(w.id, s.end_km, s.end_m, t.date_trail)) or t.end_abs < (select abscoord from "
    L"get_abscoord_fast(w.id, s.start_km, s.start_m, t.date_trail))) order by t.date_trail descending";

// Same placeholders and binding as the way-period texts, but over distance sections of each way's
// latest period.
constexpr const wchar_t* kDirectionSectionSections =
    L"select dsp.ADM_WAY_ID as ADM_WAY_ID, ds.start_km as start_km, ds.start_m as start_m, ds.end_km as "
    L"end_km, ds.end_m as end_m, cast((select abscoord from get_abscoord_fast(dsp.ADM_WAY_ID, ds.start_km, "
    L"ds.start_m, current_date)) as integer) as start_abs, cast((select abscoord from "
    L"get_abscoord_fast(dsp.ADM_WAY_ID, ds.end_km, ds.end_m, current_date)) as integer) as end_abs from "
    L"TPL_DIST_SECTION ds inner join TPL_DIST_SECTION_PERIOD dsp on ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id "
    L"inner join ADM_WAY w on w.id=dsp.ADM_WAY_ID inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id where "
    L"d.code=? and w.code=? and %s and dsp.end_date=(select max(tdp.end_date) from TPL_DIST_SECTION_PERIOD "
    L"tdp inner join adm_way ad on tdp.adm_way_id = ad.id and ad.id = w.id) and ds.start_km=%d and "
    L"ds.start_m=%0.0f order by d.code, w.code, ds.start_km, ds.start_m";
constexpr const wchar_t* kDirectionSectionRidesFrom =
    L"GET_WAY_COORD_DP s inner join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
    L"w.ADM_DIRECTION_ID=d.id inner join TPL_DIST_SECTION_PERIOD dsp on dsp.ADM_WAY_ID=w.id inner join "
    L"TPL_DIST_SECTION ds on ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id "
    L"where d.code=? and w.code=? and %s and ds.start_km=%d and ds.start_m=%0.0f and not (t.start_abs > "
    L"(select abscoord from get_abscoord_fast(w.id, ds.end_km, ds.end_m, t.date_trail)) or t.end_abs < "
    L"(select abscoord from get_abscoord_fast(w.id, ds.start_km, ds.start_m, t.date_trail))) order by "
    L"t.date_trail descending";

// 1<0 is always false, so no rows come back, but the columns match those of a set section.
constexpr const wchar_t* kEmptySetSections =
    L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, 0 as "
    L"start_km, 0 as start_m, 0 as end_km, 0 as end_m, 0 as start_abs, 0 as end_abs  from ADM_WAY inner join "
    L"ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id where 1<0 ";
constexpr const wchar_t* kEmptySetRidesFrom =
    L"MSR_TRAIL t  inner join ADM_WAY w on w.id=t.ADM_WAY_ID inner join ADM_DIRECTION d on "
    L"d.id=w.ADM_DIRECTION_ID where 1<0";
// The rides of a set: this, then one condition per section joined by "or ".
constexpr const wchar_t* kSetRidesFrom =
    L"MSR_TRAIL t  inner join ADM_WAY w on w.id=t.ADM_WAY_ID inner join ADM_DIRECTION d on "
    L"d.id=w.ADM_DIRECTION_ID where ";
// Eight %d values: start km, start m, end km, end m, then the same four again for the absolute
// coordinates. The ? marks take the way code first, then the direction code.
constexpr const wchar_t* kSetSection =
    L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, %d as "
    L"start_km, %d as start_m, %d as end_km, %d as end_m, cast ((select abscoord from "
    L"get_abscoord_fast(ADM_WAY.id, %d, %d, current_date)) as integer) as start_abs, cast ((select abscoord "
    L"from get_abscoord_fast(ADM_WAY.id, %d, %d, current_date)) as integer) as end_abs  from ADM_WAY inner "
    L"join ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id where ADM_WAY.code=? and "
    L"ADM_DIRECTION.code=? ";
// The ? marks take the direction code, then the way code, the reverse of kSetSection. The %d
// values give the end km and metre first, because start_abs is compared with the section's end.
constexpr const wchar_t* kSetRide =
    L"d.code=? and w.code=? and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, %d, %d, "
    L"t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, %d, %d, t.date_trail))) ";
// The same bounds as kSetSection, without the code columns.
constexpr const wchar_t* kSetOneSection =
    L"select ADM_WAY.id as ADM_WAY_ID, %d as start_km, %d as start_m, %d as end_km, %d end_m, cast((select "
    L"abscoord from get_abscoord_fast(ADM_WAY.id, %d, %d, current_date)) as integer) as start_abs, "
    L"cast((select abscoord from get_abscoord_fast(ADM_WAY.id, %d, %d, current_date)) as integer) as end_abs  "
    L"from ADM_WAY where code=? and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code=?) ";

// The condition of the direction tree's way kind (level 1) and of a
// direction's type (below it); the two texts for station ways differ.
constexpr const wchar_t* kMainWaysCondition = L"(d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0) ";

// Way kind 1 selects station ways (type above 0); any other value selects main ways.
const wchar_t* WayKindCondition(int32_t wayKind)
{
    return wayKind == 1 ? L"(d.enu_dir_type_id > 0) " : kMainWaysCondition;
}

// Types 1 and 2 map to station ways; any other type falls back to the main-ways text.
const wchar_t* DirectionTypeCondition(int32_t directionType)
{
    return directionType == 1 || directionType == 2 ? L"d.enu_dir_type_id > 0 " : kMainWaysCondition;
}

// Narrows a kilometre to int for the %d placeholders.
int ChoiceKm(int32_t km) { return static_cast<int>(km); }

// A section set's metre, cut toward zero.
int CutMetre(float m) { return static_cast<int>(m); }

}  // namespace

// The only choice whose caption is passed in; neither statement binds anything.
VStructureChoice MakeWholeDatabaseChoice(const std::wstring& caption)
{
    VStructureChoice c;
    c.sections.text = kWholeSections;
    c.rides.text = SelectRides(false, kWholeRidesFrom);
    c.caption = caption;
    return c;
}

// Both statements bind the same single road code.
VStructureChoice MakeRoadChoice(const std::wstring& roadCode, const std::wstring& roadName)
{
    VStructureChoice c;
    c.sections.text = kRoadSections;
    c.sections.parameters.AddString(roadCode);
    c.rides.text = SelectRides(true, kRoadRidesFrom);
    c.rides.parameters.AddString(roadCode);
    c.caption = roadName;
    return c;
}

// For example, road "R", type "T" and distantion "5" give the caption "R T-5".
VStructureChoice MakeDistantionChoice(const std::wstring& roadCode, const std::wstring& roadName,
                                      const std::wstring& typeName, const std::wstring& distantionCode)
{
    VStructureChoice c;
    c.sections.text = kDistantionSections;
    c.sections.parameters.AddString(roadCode).AddString(distantionCode);
    c.rides.text = SelectRides(true, kDistantionRidesFrom);
    c.rides.parameters.AddString(roadCode).AddString(distantionCode);
    c.caption = FormatText(L"%s %s-%s", {roadName, typeName, distantionCode});
    return c;
}

// The start metre is a double formatted with %0.0f, so it prints rounded, e.g. 12.6 becomes 13.
// Set statements cut it with CutMetre instead.
VStructureChoice MakeDistantionSectionChoice(const std::wstring& roadName, const std::wstring& typeName,
                                             const std::wstring& distantionCode, const std::wstring& directionCode,
                                             const std::wstring& wayCode, const VRideSection& range)
{
    VStructureChoice c;
    const int k1 = ChoiceKm(range.start.km);
    const double m1 = range.start.m;
    c.sections.text = FormatText(kRoadSectionSections, {k1, m1});
    c.sections.parameters.AddString(directionCode).AddString(wayCode);
    c.rides.text = FormatText(SelectRides(true, kRoadSectionRidesFrom), {k1, m1});
    c.rides.parameters.AddString(directionCode).AddString(wayCode);
    c.caption = FormatText(L"%s %s-%s %s-%s", {roadName, typeName, distantionCode, directionCode, wayCode});
    return c;
}

// No parameters; the condition is appended straight into both texts.
VStructureChoice MakeWayKindChoice(int32_t wayKind)
{
    const wchar_t* condition = WayKindCondition(wayKind);
    VStructureChoice c;
    c.sections.text = std::wstring(kWayKindSections) + condition + L"order by d.code, w.code";
    c.rides.text = SelectRides(false, kWayKindRidesFrom) + condition + L"order by t.date_trail descending";
    c.caption = wayKind == 1 ? L"Станционные пути" : L"Главные пути";
    return c;
}

// The caption is the bare direction code.
VStructureChoice MakeDirectionChoice(const std::wstring& directionCode, int32_t directionType)
{
    const wchar_t* condition = DirectionTypeCondition(directionType);
    VStructureChoice c;
    c.sections.text = FormatText(kDirectionSections, {condition});
    c.sections.parameters.AddString(directionCode);
    c.rides.text = FormatText(SelectRides(true, kDirectionRidesFrom), {condition});
    c.rides.parameters.AddString(directionCode);
    c.caption = directionCode;
    return c;
}

namespace {

// The caption of a way period and of a distance section in the direction tree.
std::wstring WayRangeCaption(const std::wstring& directionCode, const std::wstring& wayCode, const VRideSection& range)
{
    // For example, D, W, 10 km 250 m to 12 km 0 m gives "D-W 10 км 250 м - 12 км 0 м".
    return FormatText(L"%s-%s %d км %0.0f м - %d км %0.0f м",
                      {directionCode, wayCode, ChoiceKm(range.start.km), static_cast<double>(range.start.m),
                       ChoiceKm(range.end.km), static_cast<double>(range.end.m)});
}

// A statement of one way's stretch in the direction tree: codes bound, the
// condition and the start in the text.
VBoundQuery WayStretchQuery(const std::wstring& pattern, const std::wstring& directionCode, int32_t directionType,
                            const std::wstring& wayCode, const VRideSection& range)
{
    VBoundQuery q;
    // The pattern must hold %s, %d and %0.0f in that order; the way-period and direction-section
    // texts do.
    q.text = FormatText(
        pattern, {DirectionTypeCondition(directionType), ChoiceKm(range.start.km), static_cast<double>(range.start.m)});
    // Direction code first, to match d.code=? coming before w.code=?.
    q.parameters.AddString(directionCode).AddString(wayCode);
    return q;
}

}  // namespace

VStructureChoice MakeWayPeriodChoice(const std::wstring& directionCode, int32_t directionType,
                                     const std::wstring& wayCode, const VRideSection& range)
{
    VStructureChoice c;
    // Both statements go through the same helper, so the sections and rides texts get identical
    // arguments.
    c.sections = WayStretchQuery(kWayPeriodSections, directionCode, directionType, wayCode, range);
    c.rides = WayStretchQuery(SelectRides(true, kWayPeriodRidesFrom), directionCode, directionType, wayCode, range);
    c.caption = WayRangeCaption(directionCode, wayCode, range);
    return c;
}

VStructureChoice MakeDirectionSectionChoice(const std::wstring& directionCode, int32_t directionType,
                                            const std::wstring& wayCode, const VRideSection& range)
{
    VStructureChoice c;
    c.sections = WayStretchQuery(kDirectionSectionSections, directionCode, directionType, wayCode, range);
    c.rides =
        WayStretchQuery(SelectRides(true, kDirectionSectionRidesFrom), directionCode, directionType, wayCode, range);
    c.caption = WayRangeCaption(directionCode, wayCode, range);
    return c;
}

namespace {

// The select of one set section: its bounds in the text, way and
// direction code bound.
void AppendSetSection(VBoundQuery& q, const wchar_t* pattern, const VSelectedSection& s)
{
    // Metres are cut toward zero, e.g. 250.9 becomes 250.
    const int k1 = ChoiceKm(s.range.start.km), m1 = CutMetre(s.range.start.m);
    const int k2 = ChoiceKm(s.range.end.km), m2 = CutMetre(s.range.end.m);
    // The four bounds fill the code columns and then the absolute-coordinate lookups.
    q.text += FormatText(pattern, {k1, m1, k2, m2, k1, m1, k2, m2});
    // The way code goes first, to match ADM_WAY.code=? preceding ADM_DIRECTION.code=?.
    q.parameters.AddString(s.wayCode).AddString(s.directionCode);
}

// The rides condition of one set section: a ride on its way that neither
// starts after its end nor ends before its start.
void AppendSetRide(VBoundQuery& q, const VSelectedSection& s)
{
    q.text += FormatText(kSetRide, {ChoiceKm(s.range.end.km), CutMetre(s.range.end.m), ChoiceKm(s.range.start.km),
                                    CutMetre(s.range.start.m)});
    q.parameters.AddString(s.directionCode).AddString(s.wayCode);
}

}  // namespace

// A set with no sections still gets runnable statements that return no rows, rather than empty
// texts.
VStructureChoice MakeSectionSetChoice(const VSectionSelection& set)
{
    VStructureChoice c;
    c.caption = set.name;
    if (set.sections.empty()) {
        c.sections.text = kEmptySetSections;
        c.rides.text = SelectRides(true, kEmptySetRidesFrom);
        return c;
    }
    c.rides.text = SelectRides(true, kSetRidesFrom);
    for (size_t i = 0; i < set.sections.size(); ++i) {
        // Separators go only between sections. For example, three sections give "S1 union S2 union
        // S3" and "where R1 or R2 or R3". SQL union also merges identical rows.
        const bool last = i + 1 == set.sections.size();
        AppendSetSection(c.sections, kSetSection, set.sections[i]);
        if (!last)
            c.sections.text += L"union ";
        AppendSetRide(c.rides, set.sections[i]);
        if (!last)
            c.rides.text += L"or ";
    }
    // Orders by column position: direction code, way code, start km and start m.
    c.sections.text += L" order by 1, 2, 4, 5";
    return c;
}

// A single set section: its sections statement has no ordering, and the caption is the set's name.
VStructureChoice MakeSetSectionChoice(const std::wstring& setName, const VSelectedSection& section)
{
    VStructureChoice c;
    AppendSetSection(c.sections, kSetOneSection, section);
    c.rides.text = SelectRides(true, kSetRidesFrom);
    AppendSetRide(c.rides, section);
    c.caption = setName;
    return c;
}
