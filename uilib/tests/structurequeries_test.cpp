// The statements that fill the levels of the railway-structure trees: the
// texts and bound values as a golden table, then each run on the railway
// structure; the labels; the ISO dates the periods travel as.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "baselib/exception.h"
#include "dblib/ibdatabase.h"
#include "uilib/structurequeries.h"
#include "uilib/testing/structurefixture.h"

namespace structurequeries_test {

using testing_support::ParameterTexts;
using testing_support::WayRange;
using Texts = std::vector<std::wstring>;

namespace {

// Checks the statement builders for the road, station and direction trees, the label formatters
// and the ISO date helpers. A golden table first pins each builder's exact text and its bound
// parameters, in binding order. The same builders are then run on the fixture's railway structure,
// and the tests compare selected columns of the rows. The date tests cover what parsing accepts,
// the round trip back to text, and a bad period date making a builder throw.
const wchar_t* const kWayPeriodColumns =
    L"select w.code as wCode, c.start_km as st_km, c.start_m as st_m, c.end_km as end_km, c.end_m as end_m, "
    L"c.start_date as start_date, c.end_date as end_date from ";
// Shared prefix of both way-period-section texts; it ends right after the closing parenthesis, so
// the every-road case reads ")order by" while the one-road case appends " and r.name=?" with its
// own space. The range test keeps a section whose start is past the range start (greater km, or
// same km and metre not below it), and likewise for the end: with a range of 10 km 250 m, a
// section starting at 10 km 0 m fails because 0 < 250.
const wchar_t* const kPeriodSectionsStart =
    L"select d.code, d.name, ds.start_km, ds.start_m, ds.end_km, ds.end_m, (select name from enu_dist_name where "
    L"enu_dist_name.id=d.enu_dist_name_id) from TPL_DIST_SECTION ds, TPL_DIST_SECTION_PERIOD dsp, ADM_ROAD r, "
    L"ADM_DISTANTION d, ADM_WAY w, ADM_DIRECTION dir where ds.ADM_DISTANTION_ID=d.id and "
    L"ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id and dsp.start_date>=? and dsp.end_date<=? and d.ADM_ROAD_ID=r.id  and "
    L"dsp.ADM_WAY_ID=w.id and w.ADM_DIRECTION_ID=dir.id and dir.code=? and w.code=? and (ds.start_km>? or "
    L"ds.start_km=? and not ds.start_m<?) and (ds.end_km<? or ds.end_km=? and not ds.end_m>?)";

// The builder is kept as a callable so it runs inside the test loop, under that case's trace,
// rather than while the static table is built.
struct GoldenCase {
    const char* name;
    std::function<VBoundQuery()> make;
    std::wstring text;
    Texts parameters;
};

const std::vector<GoldenCase>& GoldenCases()
{
    // Function-local static: built once on first call, so no other static is needed to exist
    // first.
    static const std::vector<GoldenCase> cases = {
        {"distances of a road",
         [] { return MakeDistantionsQuery(L"17"); },
         L"select ADM_DISTANTION.code, ADM_DISTANTION.name, ENU_DIST_NAME.name from ADM_DISTANTION inner join "
         L"ENU_DIST_NAME on ADM_DISTANTION.ENU_DIST_NAME_ID=ENU_DIST_NAME.ID where ADM_ROAD_ID=(select id from "
         L"ADM_ROAD where code=?) order by code",
         {L"s:17"}},
        {"sections of a distance",
         [] { return MakeDistantionSectionsQuery(L"17", L"8"); },
         L" select dir.code as dirCode, w.code as wCode, ds.start_km, ds.start_m, ds.end_km, ds.end_m from "
         L"TPL_DIST_SECTION ds, TPL_DIST_SECTION_PERIOD dsp, ADM_ROAD r, ADM_DISTANTION d, ADM_WAY w, ADM_DIRECTION "
         L"dir where ds.ADM_DISTANTION_ID=d.id and ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id and d.ADM_ROAD_ID=r.id and "
         L"dsp.end_date=(select max(tdp.end_date) from TPL_DIST_SECTION_PERIOD tdp inner join adm_way ad on "
         L"tdp.adm_way_id = ad.id and ad.id = w.id) and w.id=dsp.ADM_WAY_ID and w.ADM_DIRECTION_ID=dir.id and "
         L"r.code=? and d.code=? order by dir.Code, w.Code",
         {L"s:17", L"s:8"}},
        {"parks of a station",
         [] { return MakeParksQuery(L"1001"); },
         L"select p.name as pName from STW_PARK p inner join ADM_STATION s on s.id=p.ADM_STATION_ID where s.code=? "
         L"order by p.name",
         {L"s:1001"}},
        {"ways of a park",
         [] { return MakeParkWaysQuery(L"Парк 'Б'", L"1001"); },
         L"select sw.code from STW_WAY sw inner join STW_PARK p on p.id=sw.STW_PARK_ID inner join ADM_STATION s on "
         L"s.id=p.ADM_STATION_ID where p.name=? and s.code=?",
         {L"s:Парк 'Б'", L"s:1001"}},
        {"ways of a direction, every road",
         [] { return MakeWayPeriodsQuery(L"10301", kAllRoadsFilter); },
         std::wstring(kWayPeriodColumns) +
             L"GET_WAY_COORD_DP c inner join ADM_WAY w on c.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
             L"w.ADM_DIRECTION_ID=d.id where d.code=? order by w.code, c.start_km, c.start_m ",
         {L"s:10301"}},
        {"ways of a direction, one road",
         [] { return MakeWayPeriodsQuery(L"10301", L"Северная 'А'"); },
         std::wstring(kWayPeriodColumns) +
             L"GET_WAY_ROAD_COORD_DP c inner join ADM_WAY w on c.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
             L"w.ADM_DIRECTION_ID=d.id inner join ADM_ROAD r on c.ADM_ROAD_ID=r.id where d.code=? and r.name=? "
             L"order by w.code, c.start_km, c.start_m ",
         {L"s:10301", L"s:Северная 'А'"}},
        {"sections of a way period, every road",
         [] {
             // The two dates bind first as "d:" values; each range kilometre binds twice as "i:"
             // and each metre once as "f:", matching the doubled km placeholders in the range
             // test.
             return MakeWayPeriodSectionsQuery(L"10301", L"1", WayRange(10, 250, 12, 0), L"2020-01-01", L"2023-12-31",
                                               kAllRoadsFilter);
         },
         std::wstring(kPeriodSectionsStart) + L"order by ds.start_km, ds.start_m",
         {L"d:2020-01-01", L"d:2023-12-31", L"s:10301", L"s:1", L"i:10", L"i:10", L"f:250", L"i:12", L"i:12", L"f:0"}},
        {"sections of a way period, one road",
         [] {
             return MakeWayPeriodSectionsQuery(L"10301", L"1", WayRange(10, 0, 15, 0), L"2024-01-01", L"2100-01-01",
                                               L"Свердловская");
         },
         std::wstring(kPeriodSectionsStart) + L" and r.name=? order by ds.start_km, ds.start_m",
         {L"d:2024-01-01", L"d:2100-01-01", L"s:10301", L"s:1", L"i:10", L"i:10", L"f:0", L"i:15", L"i:15", L"f:0",
          L"s:Свердловская"}},
    };
    return cases;
}

TEST(StructureQueries, GoldenTexts)
{
    for (const GoldenCase& c : GoldenCases()) {
        // Puts the case name on any failure report, since all cases share one loop.
        SCOPED_TRACE(c.name);
        const VBoundQuery query = c.make();
        EXPECT_EQ(query.text, c.text);
        // Parameters are compared as tagged texts, so both the value and the bound type must
        // match.
        EXPECT_EQ(ParameterTexts(query.parameters), c.parameters);
    }
}

TEST(StructureQueries, Labels)
{
    EXPECT_EQ(FormatDistantionLabel(L"7", L"Берёзовская"), L"7 - Берёзовская");
    // Section labels join direction, way and range with " - " and have no trailing space.
    EXPECT_EQ(FormatDistantionSectionLabel(L"10301", L"1", WayRange(12, 500, 15, 0)),
              L"10301 - 1 - 12 км 500 м : 15 км 0 м");
    // The way-period label ends with a space after the range, unlike the other labels.
    EXPECT_EQ(FormatWayPeriodLabel(L"w1", WayRange(10, 250, 12, 0)), L"w1 - 10 км 250 м : 12 км 0 м ");
    // The type and code join with a bare hyphen, and a negative kilometre is printed as given.
    EXPECT_EQ(FormatWayPeriodSectionLabel(L"ПЧ", L"7", L"Берёзовская", WayRange(-1, 0, 2, 999)),
              L"ПЧ-7 (Берёзовская) - -1 км 0 м : 2 км 999 м");
    // Metres cut toward zero; the widest kilometres.
    EXPECT_EQ(FormatWayPeriodLabel(L"3", WayRange(-2147483647 - 1, 12.7f, 2147483647, -3.9f)),
              L"3 - -2147483648 км 12 м : 2147483647 км -3 м ");
}

// Period dates go into the statements as dates; a text that is no ISO date
// is refused before anything runs.
TEST(StructureQueries, IsoDates)
{
    struct Case {
        const wchar_t* text;
        bool valid;
    };
    // Covers leap days (2100 is not a leap year, 2000 is), months 0 and 13, April 31, other
    // layouts, an unpadded month, a trailing space, an empty text and year 0.
    const Case cases[] = {
        {L"2024-02-29", true},  {L"2023-02-28", true},  {L"2100-01-01", true},  {L"2023-02-29", false},
        {L"2100-02-29", false}, {L"2000-02-29", true},  {L"2024-13-01", false}, {L"2024-00-10", false},
        {L"2024-04-31", false}, {L"01.04.2024", false}, {L"2024-4-01", false},  {L"2024-04-01 ", false},
        {L"", false},           {L"0000-01-01", false},
    };
    for (const Case& c : cases) {
        std::tm date{};
        EXPECT_EQ(ParseIsoDate(c.text, date), c.valid) << c.text;
        if (c.valid) {
            // A parsed valid date must format back to exactly the text it came from.
            EXPECT_EQ(FormatIsoDate(date), c.text);
        }
    }
    // Years of fewer and of more than four digits.
    struct Formatted {
        int year;
        int month;
        int day;
        const wchar_t* text;
    };
    // Years below 1000 are padded to four digits and 10000 takes five. Year 0 formats although
    // parsing refuses it, and year -1 comes out as "-001".
    const Formatted formatted[] = {
        {5, 3, 9, L"0005-03-09"},         {999, 12, 31, L"0999-12-31"}, {1000, 1, 1, L"1000-01-01"},
        {9999, 12, 31, L"9999-12-31"},    {10000, 1, 1, L"10000-01-01"}, {0, 1, 1, L"0000-01-01"},
        {-1, 1, 1, L"-001-01-01"},
    };
    for (const Formatted& f : formatted) {
        std::tm date{};
        // std::tm counts years from 1900 and months from zero, so 2024-03 is stored as 124 and 2.
        date.tm_year = f.year - 1900;
        date.tm_mon = f.month - 1;
        date.tm_mday = f.day;
        EXPECT_EQ(FormatIsoDate(date), f.text) << f.year;
    }
    // A start date in day.month.year form is refused with VSimpleException when the statement is
    // built, before any query runs.
    EXPECT_THROW(MakeWayPeriodSectionsQuery(L"10301", L"1", WayRange(10, 0, 15, 0), L"01.01.2024", L"2100-01-01",
                                            kAllRoadsFilter),
                 VSimpleException);
}

class QueriesOnStructure : public testing_support::StructureFixture {
protected:
    // Column 0 (or the given one) of every row, as texts.
    Texts Values(const VBoundQuery& query, uint64_t column = 0)
    {
        // Runs the statement with its bound parameters through the fixture; rows are then read in
        // the order the statement returns them.
        const auto rows = Query(query.text, query.parameters);
        Texts values;
        for (uint64_t row = 0; row < rows->GetRowCount(); ++row)
            values.push_back(rows->GetField(row, column).GetString());
        return values;
    }
};

TEST_F(QueriesOnStructure, RoadTreeLevels)
{
    // Distances of road 17 come back ordered by code.
    EXPECT_EQ(Values(MakeDistantionsQuery(L"17")), (Texts{L"7", L"8"}));
    // Column 2 is the joined distance-name text.
    EXPECT_EQ(Values(MakeDistantionsQuery(L"17"), 2), (Texts{L"ПЧ", L"ИЧ"}));
    // A road with no distances yields no rows, not an error.
    EXPECT_EQ(Values(MakeDistantionsQuery(L"35")), Texts{});
    // The latest distance period of each way period: the older period of
    // way "1" is not read.
    const VBoundQuery sections = MakeDistantionSectionsQuery(L"17", L"8");
    // Rows are ordered by direction code, then way code.
    EXPECT_EQ(Values(sections, 0), (Texts{L"10301", L"10301", L"10302"}));
    EXPECT_EQ(Values(sections, 1), (Texts{L"1", L"2", L"1"}));
    // Column 2 is the section's start kilometre.
    EXPECT_EQ(Values(sections, 2), (Texts{L"12", L"12", L"1"}));
    // The statement needs both the road code and the distance code to match the same distance.
    EXPECT_EQ(Values(MakeDistantionSectionsQuery(L"28", L"8")), Texts{}) << "distance 8 belongs to road 17";
}

TEST_F(QueriesOnStructure, StationTreeLevels)
{
    // Parks come back ordered by name; the quoted name shows that quotes in a value travel as a
    // bound parameter.
    EXPECT_EQ(Values(MakeParksQuery(L"1001")), (Texts{L"Парк 'Б'", L"Чётный"}));
    EXPECT_EQ(Values(MakeParksQuery(L"3501")), Texts{});
    EXPECT_EQ(Values(MakeParkWaysQuery(L"Парк 'Б'", L"1001")), (Texts{L"1", L"2"}));
    // The park name alone is not enough: the park must also belong to the given station.
    EXPECT_EQ(Values(MakeParkWaysQuery(L"Главный", L"1001")), Texts{}) << "a park of another station";
}

// A way with two periods is listed once per period; the filter names a
// road; the sections of a period lie inside its range and its dates.
TEST_F(QueriesOnStructure, DirectionTreeLevels)
{
    const VBoundQuery ways = MakeWayPeriodsQuery(L"10301", kAllRoadsFilter);
    // Way "1" appears twice, once for each of its coordinate periods, ordered by way code and then
    // start position.
    EXPECT_EQ(Values(ways, 0), (Texts{L"1", L"1", L"2"}));
    EXPECT_EQ(Values(MakeWayPeriodsQuery(L"10301", L"Северная 'А'"), 0), (Texts{L"1", L"1", L"2"}));
    // A road name that covers none of the direction's ways leaves the list empty.
    EXPECT_EQ(Values(MakeWayPeriodsQuery(L"10301", L"Свердловская")), Texts{});

    // The older period of way 1, bounded by its own dates, so sections of the current period are
    // not read.
    const VBoundQuery older = MakeWayPeriodSectionsQuery(L"10301", L"1", WayRange(10, 250, 12, 0), L"2020-01-01",
                                                         L"2023-12-31", kAllRoadsFilter);
    // Column 2 is start_km; only the section lying wholly inside 10 km 250 m to 12 km 0 m remains.
    EXPECT_EQ(Values(older, 2), Texts{L"10"}) << "the section before the range is left out";
    // Column 6 is the distance-name subselect.
    EXPECT_EQ(Values(older, 6), Texts{L"ПЧ"});
    const VBoundQuery current = MakeWayPeriodSectionsQuery(L"10301", L"1", WayRange(10, 0, 15, 0), L"2024-01-01",
                                                           L"2100-01-01", kAllRoadsFilter);
    // The current period's wider range 10 km 0 m to 15 km 0 m holds sections of distances 7 and 8.
    EXPECT_EQ(Values(current, 0), (Texts{L"7", L"8"}));
    // Moving the start to 10 km 1 m drops distance 7's section: its start km equals 10 and its
    // metre 0 is below 1.
    const VBoundQuery narrower = MakeWayPeriodSectionsQuery(L"10301", L"1", WayRange(10, 1, 15, 0), L"2024-01-01",
                                                            L"2100-01-01", kAllRoadsFilter);
    EXPECT_EQ(Values(narrower, 0), Texts{L"8"}) << "a section starting 1 m before the range";
    // The road filter is applied to the section query as well; a road with no sections there
    // returns no rows.
    EXPECT_EQ(Values(MakeWayPeriodSectionsQuery(L"10301", L"1", WayRange(10, 0, 15, 0), L"2024-01-01", L"2100-01-01",
                                                L"Свердловская")),
              Texts{});
}

}  // namespace

}  // namespace structurequeries_test
