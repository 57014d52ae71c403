/*
 * Builds the bound statements that fill the structure trees' levels and formats the labels of
 * their items. Each query maker writes "?" markers into the text and adds the matching values to
 * the parameters in the order the markers appear, so a marker moved in the text needs its Add call
 * moved with it. Period dates come in as ISO text and are parsed before anything is bound, and a
 * bad one throws. The label formatters share AppendRangeText, which writes numbers with
 * std::to_chars into a label whose room is reserved up front.
 */
#include "uilib/structurequeries.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "baselib/exception.h"

namespace {

// The decimal digits of an integer appended to a text. A tree fills
// thousands of labels at once, and std::to_wstring goes through the C
// library's wide printf, several times slower.
void AppendDecimal(std::wstring& text, int64_t value)
{
    // 24 chars hold any int64_t in decimal (at most 19 digits and a minus sign), so to_chars
    // cannot run out of room here.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof(digits), value);
    // The digits and the minus sign are plain ASCII, so widening each char to wchar_t keeps its
    // meaning.
    text.append(digits, written.ptr);
}

// "10 км 250 м : 12 км 0 м" appended; metres cut to whole ones toward zero.
void AppendRangeText(std::wstring& text, const VRideSection& range)
{
    AppendDecimal(text, range.start.km);
    text += L" км ";
    // The cast cuts the float toward zero: a start of 10 km 250.7 m is written "10 км 250 м".
    AppendDecimal(text, static_cast<int64_t>(range.start.m));
    text += L" м : ";
    AppendDecimal(text, range.end.km);
    text += L" км ";
    AppendDecimal(text, static_cast<int64_t>(range.end.m));
    text += L" м";
}

// Room for a label: its texts and a range of the longest numbers.
constexpr size_t kRangeTextRoom = 64;

// Throws with the offending text, so a statement with an unreadable period date is never built.
std::tm ParseIsoDateOrThrow(const std::wstring& text)
{
    std::tm date{};
    if (!ParseIsoDate(text, date))
        V_THROW(L"Неверная дата периода", text);
    return date;
}

}  // namespace

VBoundQuery MakeDistantionsQuery(const std::wstring& roadCode)
{
    VBoundQuery q;
    q.text =
        L"select ADM_DISTANTION.code, ADM_DISTANTION.name, ENU_DIST_NAME.name from ADM_DISTANTION inner join "
        L"ENU_DIST_NAME on ADM_DISTANTION.ENU_DIST_NAME_ID=ENU_DIST_NAME.ID where ADM_ROAD_ID=(select id from "
        L"ADM_ROAD where code=?) order by code";
    q.parameters.AddString(roadCode);
    return q;
}

// The subselect takes the latest end date among the periods of the row's own way, so each way
// lists only the sections of its newest distance period. The two markers are the road code and
// then the distance code.
VBoundQuery MakeDistantionSectionsQuery(const std::wstring& roadCode, const std::wstring& distantionCode)
{
    VBoundQuery q;
    q.text =
        L" select dir.code as dirCode, w.code as wCode, ds.start_km, ds.start_m, ds.end_km, ds.end_m "
        L"from TPL_DIST_SECTION ds, TPL_DIST_SECTION_PERIOD dsp, ADM_ROAD r, ADM_DISTANTION d, ADM_WAY w, "
        L"ADM_DIRECTION dir "
        L"where ds.ADM_DISTANTION_ID=d.id and ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id and "
        L"d.ADM_ROAD_ID=r.id and dsp.end_date=(select max(tdp.end_date) from TPL_DIST_SECTION_PERIOD tdp inner "
        L"join adm_way ad on tdp.adm_way_id = ad.id and ad.id = w.id) and "
        L"w.id=dsp.ADM_WAY_ID and w.ADM_DIRECTION_ID=dir.id and r.code=? and d.code=? order by dir.Code, w.Code";
    q.parameters.AddString(roadCode).AddString(distantionCode);
    return q;
}

VBoundQuery MakeParksQuery(const std::wstring& stationCode)
{
    VBoundQuery q;
    q.text =
        L"select p.name as pName from STW_PARK p inner join ADM_STATION s on s.id=p.ADM_STATION_ID "
        L"where s.code=? "
        L"order by p.name";
    q.parameters.AddString(stationCode);
    return q;
}

// The park name is bound first and the station code second, matching p.name=? and s.code=? in the
// text.
VBoundQuery MakeParkWaysQuery(const std::wstring& parkName, const std::wstring& stationCode)
{
    VBoundQuery q;
    q.text =
        L"select sw.code from STW_WAY sw inner join STW_PARK p on p.id=sw.STW_PARK_ID "
        L"inner join ADM_STATION s on s.id=p.ADM_STATION_ID "
        L"where p.name=? and s.code=?";
    q.parameters.AddString(parkName).AddString(stationCode);
    return q;
}

VBoundQuery MakeWayPeriodsQuery(const std::wstring& directionCode, const std::wstring& roadFilter)
{
    // Only an exact match with the filter constant lists every road; any other text is taken as a
    // road name.
    const bool allRoads = roadFilter == kAllRoadsFilter;
    VBoundQuery q;
    q.text =
        L"select w.code as wCode, c.start_km as st_km, c.start_m as st_m, c.end_km as end_km, c.end_m as end_m, "
        L"c.start_date as start_date, c.end_date as end_date from ";
    // Only the per-road source has an ADM_ROAD_ID, so the road join and the road condition are
    // added only with it.
    q.text += allRoads ? L"GET_WAY_COORD_DP c " : L"GET_WAY_ROAD_COORD_DP c ";
    q.text += L"inner join ADM_WAY w on c.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id ";
    if (!allRoads)
        q.text += L"inner join ADM_ROAD r on c.ADM_ROAD_ID=r.id ";
    q.text += L"where d.code=? ";
    // The direction value is bound before the optional road value because its marker comes first
    // in the text.
    q.parameters.AddString(directionCode);
    if (!allRoads) {
        q.text += L"and r.name=? ";
        q.parameters.AddString(roadFilter);
    }
    q.text += L"order by w.code, c.start_km, c.start_m ";
    return q;
}

VBoundQuery MakeWayPeriodSectionsQuery(const std::wstring& directionCode, const std::wstring& wayCode,
                                       const VRideSection& range, const std::wstring& startDate,
                                       const std::wstring& endDate, const std::wstring& roadFilter)
{
    VBoundQuery q;
    // The range test compares (km, m) pairs in order. For a range starting at 10 km 250 m, a
    // section starting at 11 km 0 m or 10 km 300 m passes, and one starting at 10 km 200 m fails.
    // The end is tested the same way against the range's end.
    q.text =
        L"select d.code, d.name, ds.start_km, ds.start_m, ds.end_km, ds.end_m, (select name from enu_dist_name "
        L"where enu_dist_name.id=d.enu_dist_name_id) "
        L"from TPL_DIST_SECTION ds, TPL_DIST_SECTION_PERIOD dsp, ADM_ROAD r, ADM_DISTANTION d, ADM_WAY w, "
        L"ADM_DIRECTION dir "
        L"where ds.ADM_DISTANTION_ID=d.id and ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id and "
        L"dsp.start_date>=? and dsp.end_date<=? and d.ADM_ROAD_ID=r.id  and "
        L"dsp.ADM_WAY_ID=w.id and w.ADM_DIRECTION_ID=dir.id and dir.code=? and w.code=? "
        L"and (ds.start_km>? or ds.start_km=? and not ds.start_m<?) "
        L"and (ds.end_km<? or ds.end_km=? and not ds.end_m>?)";
    // Both dates are parsed before any value is bound. The period's start date bounds
    // dsp.start_date from below and its end date bounds dsp.end_date from above.
    q.parameters.AddDate(ParseIsoDateOrThrow(startDate)).AddDate(ParseIsoDateOrThrow(endDate));
    q.parameters.AddString(directionCode).AddString(wayCode);
    // Each km is bound twice because its marker appears twice in the range test, and the metres go
    // in as doubles.
    q.parameters.AddInteger(range.start.km).AddInteger(range.start.km).AddDouble(range.start.m);
    q.parameters.AddInteger(range.end.km).AddInteger(range.end.km).AddDouble(range.end.m);
    // The road condition is appended after the range test, so its value is bound last, in step
    // with the text.
    if (roadFilter != kAllRoadsFilter) {
        q.text += L" and r.name=? ";
        q.parameters.AddString(roadFilter);
    }
    q.text += L"order by ds.start_km, ds.start_m";
    return q;
}

std::wstring FormatIsoDate(const std::tm& date)
{
    const int year = date.tm_year + 1900;
    const int month = date.tm_mon + 1;
    const int day = date.tm_mday;
    // Inside these bounds every part fits its digit count, so each digit can be written directly.
    // For 2024-03-07 the result is "2024-03-07".
    if (year >= 0 && year <= 9999 && month >= 0 && month <= 99 && day >= 0 && day <= 99) {
        // The usual date without the C library's wide printf (a tree
        // formats two for each of thousands of way periods).
        const wchar_t text[10] = {static_cast<wchar_t>(L'0' + year / 1000),  static_cast<wchar_t>(L'0' + year / 100 % 10),
                                  static_cast<wchar_t>(L'0' + year / 10 % 10), static_cast<wchar_t>(L'0' + year % 10),
                                  L'-',
                                  static_cast<wchar_t>(L'0' + month / 10),     static_cast<wchar_t>(L'0' + month % 10),
                                  L'-',
                                  static_cast<wchar_t>(L'0' + day / 10),       static_cast<wchar_t>(L'0' + day % 10)};
        return std::wstring(text, 10);
    }
    // Values outside the fast path, such as a year above 9999 or below zero, go through swprintf,
    // whose widths are minimums only, so a five-digit year prints in full.
    wchar_t text[32];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1,
                  date.tm_mday);
    return text;
}

// Checks the layout first, then the digits, then the calendar. The date is written only on
// success, so on false the caller's tm is left untouched.
bool ParseIsoDate(const std::wstring& text, std::tm& date)
{
    if (text.size() != 10 || text[4] != L'-' || text[7] != L'-')
        return false;
    int parts[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8};
    const size_t lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < L'0' || text[i] > L'9')
                return false;
            parts[p] = parts[p] * 10 + (text[i] - L'0');
        }
    }
    const int year = parts[0], month = parts[1], day = parts[2];
    // Year 0 and month 0 are rejected, so "0000-01-01" and "2020-00-10" give false.
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: "2000-02-29" is accepted, while "1900-02-29" and "2023-02-29" are rejected.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    // Zeroes every other field of the tm, so only year, month and day carry values.
    date = std::tm{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    return true;
}

std::wstring FormatDistantionLabel(const std::wstring& code, const std::wstring& name) { return code + L" - " + name; }

std::wstring FormatDistantionSectionLabel(const std::wstring& directionCode, const std::wstring& wayCode,
                                          const VRideSection& range)
{
    std::wstring label;
    // The codes' sizes plus room for the separators and the range text, so appending usually needs
    // no further growth.
    label.reserve(directionCode.size() + wayCode.size() + kRangeTextRoom);
    label += directionCode;
    label += L" - ";
    label += wayCode;
    label += L" - ";
    AppendRangeText(label, range);
    return label;
}

std::wstring FormatWayPeriodLabel(const std::wstring& wayCode, const VRideSection& range)
{
    std::wstring label;
    label.reserve(wayCode.size() + kRangeTextRoom);
    label += wayCode;
    label += L" - ";
    AppendRangeText(label, range);
    // The trailing blank promised by the header's label format.
    label += L' ';
    return label;
}

std::wstring FormatWayPeriodSectionLabel(const std::wstring& typeName, const std::wstring& code,
                                         const std::wstring& name, const VRideSection& range)
{
    std::wstring label;
    label.reserve(typeName.size() + code.size() + name.size() + kRangeTextRoom);
    label += typeName;
    label += L"-";
    label += code;
    label += L" (";
    label += name;
    label += L") - ";
    AppendRangeText(label, range);
    return label;
}
