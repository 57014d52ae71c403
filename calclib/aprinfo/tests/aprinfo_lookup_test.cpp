/*
 * Checks VAprinfo's look-ups by coordinate and the texts built from them. Rec and Index build
 * records over [base, end), and the Text overloads turn every result into a wstring, so one
 * LookUpRow table can hold look-ups of different return types. OneRecordEach fills each list with
 * one record over [0, 1000) whose value differs from the fallback; the table test runs every
 * look-up on empty data, inside that record and just outside it. Further tests check half-open
 * record ends, fields derived from the record found, check-section type codes, and station texts
 * built from pntList.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "baselib/exception.h"
#include "calclib/aprinfo/aprinfo.h"

namespace aprinfo_lookup_test {

namespace {

// T must be default-constructible with public base and end fields.
template <class T>
T Rec(double base, double end)
{
    T r;
    r.base = base;
    r.end = end;
    return r;
}

VAprinfoIndexRecord Index(double base, double end, int value)
{
    auto r = Rec<VAprinfoIndexRecord>(base, end);
    r.value = value;
    return r;
}

std::wstring Text(int v) { return std::to_wstring(v); }
// to_wstring prints floating values with six decimals, so expected values are built with Text as
// well rather than written as literals.
std::wstring Text(float v) { return std::to_wstring(v); }
std::wstring Text(double v) { return std::to_wstring(v); }
std::wstring Text(bool v) { return v ? L"true" : L"false"; }
// Quoting keeps an empty-string result visible as a pair of quotes in the table and in failure
// output.
std::wstring Text(const std::wstring& v) { return L"\"" + v + L"\""; }
// The result shows as kilometre and metre, as in the FindInsJoint row.
std::wstring Text(const VWayCoord& v) { return FormatWayCoord(v); }

// One record of every list over [0, 1000), each with a value unlike the
// fallback.
VAprinfo OneRecordEach()
{
    VAprinfo a(1);
    // Every value below differs from the corresponding fallback in the table, so a found record
    // can be told from a miss.
    a.bridgeList.Add(Index(0, 1000, 3));
    a.tonnelList.Add(Index(0, 1000, 4));
    a.chrouteList.Add(Index(0, 1000, 5));
    a.holeList.Add(Index(0, 1000, 50));
    a.nwidthStraightList.Add(Index(0, 1000, 1524));
    a.nlevelStraightList.Add(Index(0, 1000, 15));
    a.threadStraightList.Add(Index(0, 1000, -1));
    a.wayClassList.Add(Index(0, 1000, 2));
    auto spala = Rec<VAprinfoSpalaRecord>(0, 1000);
    spala.value = 2;
    spala.value_original = 7;
    a.spalaList.Add(spala);
    auto rail = Rec<VAprinfoRailRecord>(0, 1000);
    rail.value = 4;
    a.railsType.Add(rail);
    auto sw = Rec<VAprinfoSwitchRecord>(0, 1000);
    sw.isThere = true;
    a.switchList.Add(sw);
    // One loop fills both wob lists, giving each a different number so a swapped look-up would
    // fail.
    for (auto* list : {&a.wobLeftList, &a.wobRightList}) {
        auto wob = Rec<VAprinfoWobRecord>(0, 1000);
        wob.isThere = true;
        wob.num = list == &a.wobLeftList ? L"Л1" : L"П2";
        list->Add(wob);
    }
    auto subgrade = Rec<VAprinfoObjectDescrRecord>(0, 1000);
    subgrade.isThere = true;
    a.subgradeList.Add(subgrade);
    auto pnt = Rec<VAprinfoPntRecord>(0, 1000);
    pnt.isThere = true;
    pnt.name = L"А";
    pnt.code = 12345;
    a.pntList.Add(pnt);
    auto run = Rec<VAprinfoTestrunRecord>(0, 1000);
    run.machine = 8;
    a.testrunList.Add(run);
    auto restriction = Rec<VAprinfoTempSpeedRecord>(0, 1000);
    restriction.reason_id = 9;
    a.speedTmpList.Add(restriction);
    auto pch = Rec<VAprinfoDistRecord>(0, 1000);
    pch.pchCode = L"12";
    pch.pchName = L"Тверская";
    pch.roadName = L"Октябрьская";
    pch.roadCode = 1;
    pch.ekasuiVer = L"2";
    a.pchList.Add(pch);
    auto line = Rec<VAprinfoLineClassRecord>(0, 1000);
    line.descr_line_class = L"1";
    line.descr_line_spec = L"С";
    a.lineClassList.Add(line);
    auto area = Rec<VAprinfoControlAreaRecord>(0, 1000);
    area.isThere = true;
    area.mo = 1.5f;
    area.sko = 0.25f;
    // Section type 1, the type queried by the check-section rows.
    a.checkSections[1].Add(area);
    // A passport thread on the whole record, matching the straight-track value -1 for GetThread.
    a.crvPassport.threadList.Add(Index(0, 1000, -1));
    VAprinfoBasicLabel joint;
    // With no kilometres loaded, the joint at 500 is reported as 0 км 500 м.
    joint.coord = 500;
    a.insJointList.Add(joint);
    a.dirCode = L"11201";
    a.wayName = L"2";
    a.dirName = L"Москва - Тверь";
    a.ekasuiWayCode[L"17"] = L"E-17";
    return a;
}

// One look-up with its expected text on empty data and at 500 in OneRecordEach.
struct LookUpRow {
    const char* name;
    std::function<std::wstring(const VAprinfo&, double)> lookUp;
    std::wstring fallback;
    std::wstring found;        // at 500 in OneRecordEach()
    // When false, the checks just below and at the record end are skipped.
    bool byCoordinate = true;  // false: the answer does not depend on x
};

// The lambda captures nothing, so expr may use only a, x and names visible at namespace scope.
#define LOOKUP(expr) [](const VAprinfo& a, double x) { return Text(expr); }

TEST(AprinfoLookup, FallbackAndFoundValueOfEveryLookUp)
{
    // Name, road and station look-ups return this text instead of an empty value when nothing
    // covers x.
    const std::wstring outside = L"\"Выход за пределы направления\"";
    const LookUpRow rows[] = {
        {"GetBridgeValue", LOOKUP(a.GetBridgeValue(x)), L"0", L"3"},
        {"GetBridgeLength", LOOKUP(a.GetBridgeLength(x)), Text(0.0), Text(1000.0)},
        {"GetTunnelValue", LOOKUP(a.GetTunnelValue(x)), L"0", L"4"},
        {"GetTunnelLength", LOOKUP(a.GetTunnelLength(x)), Text(0.0), Text(1000.0)},
        {"GetChrouteValue", LOOKUP(a.GetChrouteValue(x)), L"0", L"5"},
        {"GetHoleDiameter", LOOKUP(a.GetHoleDiameter(x)), L"36", L"50"},
        {"GetNormWidthStraight", LOOKUP(a.GetNormWidthStraight(x)), L"1520", L"1524"},
        {"GetNormLevelStraight", LOOKUP(a.GetNormLevelStraight(x)), L"0", L"15"},
        {"GetStraightThread", LOOKUP(a.GetStraightThread(x)), L"1", L"-1"},
        {"GetThread", LOOKUP(a.GetThread(x)), L"1", L"-1"},
        {"GetWayClass", LOOKUP(a.GetWayClass(x)), L"-1", L"2"},
        {"GetSpalaType", LOOKUP(a.GetSpalaType(x)), L"0", L"2"},
        {"GetSpalaDbType", LOOKUP(a.GetSpalaDbType(x)), L"2", L"7"},
        {"GetSpalaHeight", LOOKUP(a.GetSpalaHeight(x)), Text(50.0), Text(30.0)},
        {"GetRailType", LOOKUP(a.GetRailType(x)), L"0", L"4"},
        {"GetRailCorrection", LOOKUP(a.GetRailCorrection(x)), Text(0.0), Text(3.0)},
        {"GetRailHeight", LOOKUP(a.GetRailHeight(x)), Text(180.0), Text(152.0)},
        {"IsSwitch", LOOKUP(a.IsSwitch(x)), L"false", L"true"},
        {"IsWobLeft", LOOKUP(a.IsWobLeft(x)), L"false", L"true"},
        {"IsWobRight", LOOKUP(a.IsWobRight(x)), L"false", L"true"},
        {"GetWobLeftNum", LOOKUP(a.GetWobLeftNum(x)), L"\"\"", L"\"Л1\""},
        {"GetWobRightNum", LOOKUP(a.GetWobRightNum(x)), L"\"\"", L"\"П2\""},
        {"IsSubgrade", LOOKUP(a.IsSubgrade(x)), L"false", L"true"},
        {"GetStationCode", LOOKUP(a.GetStationCode(x)), L"0", L"12345"},
        {"GetTestrunMachine", LOOKUP(a.GetTestrunMachine(x)), L"0", L"8"},
        {"GetTempSpeedReason", LOOKUP(a.GetTempSpeedReason(x)), L"0", L"9"},
        {"GetPchCode", LOOKUP(a.GetPchCode(x)), L"\"\"", L"\"12\""},
        {"GetPchName", LOOKUP(a.GetPchName(x)), outside, L"\"Тверская\""},
        {"GetPchText", LOOKUP(a.GetPchText(x)), L"\"ПЧ-0\"", L"\"ПЧ-12\""},
        {"GetRoadName", LOOKUP(a.GetRoadName(x)), outside, L"\"Октябрьская\""},
        {"GetRoadCodeText", LOOKUP(a.GetRoadCodeText(x)), outside, L"\"1\""},
        {"GetLineClassText", LOOKUP(a.GetLineClassText(x)), L"\"Не задан\"", L"\"1\""},
        {"GetLineSpecText", LOOKUP(a.GetLineSpecText(x)), L"\"Не задана\"", L"\"С\""},
        {"GetStationText", LOOKUP(a.GetStationText(x, 1, true)), outside, L"\"Ст. А [ещё 0.50 км]\""},
        {"IsCheckSection", LOOKUP(a.IsCheckSection(1, x)), L"false", L"true"},
        {"GetCheckSectionMo", LOOKUP(a.GetCheckSectionMo(1, x)), Text(0.0f), Text(1.5f)},
        {"GetCheckSectionSko", LOOKUP(a.GetCheckSectionSko(1, x)), Text(0.0f), Text(0.25f)},
        {"FindInsJoint", LOOKUP(a.FindInsJoint(x, 10)), L"0 км 0 м", L"0 км 500 м"},
        {"HasInsJoint", LOOKUP(a.HasInsJoint(x, 10)), L"false", L"true"},
        {"IsInDirection", LOOKUP(a.IsInDirection(x)), L"false", L"true"},
        {"GetStationRangeText", LOOKUP(a.GetStationRangeText(x, x + 100)), L"\" \"", L"\"А\"", false},
        {"GetWayText", LOOKUP(a.GetWayText()), L"\"- ()\"", L"\"11201-2 (Москва - Тверь)\"", false},
        {"GetEkasuiVersion", LOOKUP(a.GetEkasuiVersion()), L"\"\"", L"\"2\"", false},
        {"GetEkasuiWayCode", LOOKUP(a.GetEkasuiWayCode(L"17")), L"\"\"", L"\"E-17\"", false},
    };
    // A VAprinfo with no records gives every fallback; filled gives the found values.
    const VAprinfo empty(1);
    const VAprinfo filled = OneRecordEach();
    for (const auto& row : rows) {
        for (double x : {-100.0, 0.0, 1234.5})
            EXPECT_EQ(row.lookUp(empty, x), row.fallback) << row.name << " on empty data at " << x;
        EXPECT_EQ(row.lookUp(filled, 500.0), row.found) << row.name;
        // Below the record, and at its end where nothing begins.
        if (row.byCoordinate) {
            for (double x : {-0.5, 1000.0})
                EXPECT_EQ(row.lookUp(filled, x), row.fallback) << row.name << " at " << x;
        }
    }
}

TEST(AprinfoLookup, RecordEndBelongsToTheNextRecord)
{
    VAprinfo a(1);
    // Two adjacent records: a point belongs to the record it starts, never to the one it ends.
    a.bridgeList.Add(Index(0, 100, 1));
    a.bridgeList.Add(Index(100, 250, 2));
    EXPECT_EQ(a.GetBridgeValue(99.9), 1);
    EXPECT_EQ(a.GetBridgeValue(100), 2);
    // The length is that of the record found at 100, 250 - 100.
    EXPECT_EQ(a.GetBridgeLength(100), 150.0);
    EXPECT_EQ(a.GetBridgeValue(250), 0);  // nothing begins there
    EXPECT_EQ(a.GetBridgeLength(250), 0.0);

    a.holeList.Add(Index(0, 100, 42));
    EXPECT_EQ(a.GetHoleDiameter(50), 42);
    EXPECT_EQ(a.GetHoleDiameter(100), 36);

    // The passport curves' rail first, then the straight track's.
    a.threadStraightList.Add(Index(0, 1000, -1));
    a.crvPassport.threadList.Add(Index(200, 300, 1));
    EXPECT_EQ(a.GetThread(250), 1);
    EXPECT_EQ(a.GetThread(300), -1);
    // 1000 is the straight record's end, so the fallback 1 is returned.
    EXPECT_EQ(a.GetThread(1000), 1);

    // The insulated joint window is [x - r, x + r).
    VAprinfoBasicLabel joint;
    joint.coord = 5100;
    a.insJointList.Add(joint);
    auto km = Rec<VAprinfoKmRecord>(5000, 6000);
    km.km = 5;
    km.len = 1000;
    a.kmList.Add(km);
    EXPECT_FALSE(a.HasInsJoint(5090, 10));  // at x + r
    EXPECT_TRUE(a.HasInsJoint(5110, 10));   // at x - r
    EXPECT_EQ(a.FindInsJoint(5110, 10), VWayCoord(5, 100.0f));
    EXPECT_FALSE(a.HasInsJoint(5080, 20));
    EXPECT_EQ(a.FindInsJoint(5080, 20), VWayCoord(0, 0.0f));
}

TEST(AprinfoLookup, FieldsOfTheRecordFound)
{
    VAprinfo a(1);
    for (int v : {1, 2, 3, 4, 5, 7}) {
        auto rail = Rec<VAprinfoRailRecord>(v * 100.0, v * 100.0 + 100);
        rail.value = v;
        a.railsType.Add(rail);
    }
    // Heights and corrections follow the rail type found; type 7 gets the same 180 and 0 as types
    // 2 and 3.
    const double heights[] = {192, 180, 180, 152, 140, 180};
    const double corrections[] = {0, 0, 0, 3, 5, 0};
    int i = 0;
    for (int v : {1, 2, 3, 4, 5, 7}) {
        EXPECT_EQ(a.GetRailType(v * 100 + 50), v);
        EXPECT_EQ(a.GetRailHeight(v * 100 + 50), heights[i]) << v;
        EXPECT_EQ(a.GetRailCorrection(v * 100 + 50), corrections[i]) << v;
        ++i;
    }

    auto concrete = Rec<VAprinfoSpalaRecord>(0, 100);
    concrete.value = 2;
    concrete.value_original = 17;
    auto wooden = Rec<VAprinfoSpalaRecord>(100, 200);
    wooden.value = 3;
    a.spalaList.Add(concrete);
    a.spalaList.Add(wooden);
    // The sleeper height comes from the value: 2 gives 30 and 3 gives 50, the same as the
    // fallback.
    EXPECT_EQ(a.GetSpalaHeight(50), 30.0);
    EXPECT_EQ(a.GetSpalaHeight(150), 50.0);
    // GetSpalaDbType returns value_original, not value.
    EXPECT_EQ(a.GetSpalaDbType(50), 17);
    EXPECT_EQ(a.GetSpalaType(150), 3);

    auto pch = Rec<VAprinfoDistRecord>(0, 1000);
    pch.pchCode = L"12";
    pch.pchName = L"Тверская";
    pch.roadName = L"Октябрьская";
    pch.roadCode = 1;
    pch.ekasuiVer = L"10";
    a.pchList.Add(pch);
    pch.base = 1000;
    pch.end = 2000;
    pch.ekasuiVer = L"9";
    a.pchList.Add(pch);
    pch.base = 2000;
    pch.end = 3000;
    pch.ekasuiVer = L"1";
    a.pchList.Add(pch);
    EXPECT_EQ(a.GetPchText(10), L"ПЧ-12");
    EXPECT_EQ(a.GetPchName(10), L"Тверская");
    EXPECT_EQ(a.GetRoadName(10), L"Октябрьская");
    EXPECT_EQ(a.GetRoadCodeText(10), L"1");
    // The version is the greatest across all distance records in string order, so 9 beats 10 and
    // 1, and then 90 beats 9.
    EXPECT_EQ(a.GetEkasuiVersion(), L"9");
    // A longer version beats its own prefix.
    pch.base = 3000;
    pch.end = 4000;
    pch.ekasuiVer = L"90";
    a.pchList.Add(pch);
    EXPECT_EQ(a.GetEkasuiVersion(), L"90");
    a.ekasuiWayCode[L"1"] = L"E-1";
    EXPECT_EQ(a.GetEkasuiWayCode(L"1"), L"E-1");

    auto area = Rec<VAprinfoControlAreaRecord>(0, 100);
    area.isThere = true;
    area.mo = 1.5f;
    area.sko = 0.25f;
    a.checkSections[1].Add(area);
    area.base = 100;
    area.end = 200;
    area.isThere = false;
    a.checkSections[1].Add(area);
    // The found record's isThere decides the answer; the second record still carries mo 1.5 and
    // sko 0.25 but reads as 0 because its isThere is false.
    EXPECT_TRUE(a.IsCheckSection(1, 50));
    EXPECT_EQ(a.GetCheckSectionMo(1, 50), 1.5f);
    EXPECT_EQ(a.GetCheckSectionSko(1, 50), 0.25f);
    EXPECT_FALSE(a.IsCheckSection(1, 150));
    EXPECT_EQ(a.GetCheckSectionMo(1, 150), 0.0f);
    // A type without a list has no control area anywhere.
    EXPECT_FALSE(a.IsCheckSection(42, 50));
    EXPECT_EQ(a.GetCheckSectionSko(42, 50), 0.0f);

    a.dirCode = L"11201";
    a.wayName = L"2";
    a.dirName = L"Москва - Тверь";
    EXPECT_EQ(a.GetWayText(), L"11201-2 (Москва - Тверь)");
}

TEST(AprinfoLookup, CheckSectionTypeOfParameters)
{
    struct Case {
        int code;
        int type;
    };
    // Several parameter codes share a type, for example 31, 32, 33, 65 and 239 all give 1.
    const Case cases[] = {{29, 0},  {31, 1},  {32, 1},  {33, 1},  {65, 1},   {239, 1},  {68, 2},  {69, 3},
                          {46, 4},  {70, 4},  {47, 5},  {71, 5},  {72, 6},   {73, 7},   {228, 8}, {229, 9},
                          {137, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(VAprinfo::GetCheckSectionType(c.code), c.type) << c.code;
    // Codes outside the table must throw VException; ADD_FAILURE fires if the call returns.
    for (int code : {30, 0, -1, 240}) {
        try {
            VAprinfo::GetCheckSectionType(code);
            ADD_FAILURE() << code;
        } catch (const VException& e) {
            EXPECT_EQ(e.GetDescription(), L"неверный тип контрольной секции");
            EXPECT_EQ(e.GetDetails(), L"имя типа контрольной секции");
        }
    }
}

// isThere marks a station; reverse is the stretch name used when travelling in direction -1.
VAprinfoPntRecord Pnt(double base, double end, bool station, const std::wstring& name,
                      const std::wstring& reverse = L"")
{
    auto r = Rec<VAprinfoPntRecord>(base, end);
    r.isThere = station;
    r.name = name;
    r.nameReverse = reverse;
    return r;
}

// Stations А, Б, В with the stretches between them.
VAprinfo Stations()
{
    // Stations А [0, 1000), Б [10000, 11000) and В [14000, 15000), with the stretches between
    // them; the way ends at 15000.
    VAprinfo a(1);
    a.pntList.Add(Pnt(0, 1000, true, L"А"));
    a.pntList.Add(Pnt(1000, 10000, false, L"А - Б", L"Б - А"));
    a.pntList.Add(Pnt(10000, 11000, true, L"Б"));
    a.pntList.Add(Pnt(11000, 14000, false, L"Б - В", L"В - Б"));
    a.pntList.Add(Pnt(14000, 15000, true, L"В"));
    a.absCoordBase = 0;
    a.absCoordEnd = 15000;
    return a;
}

TEST(AprinfoLookup, StationTexts)
{
    const VAprinfo a = Stations();
    struct Case {
        double x;
        int direction;
        bool distance;
        std::wstring text;
    };
    // The distance runs to the record's end in direction 1 and to its base in direction -1, and
    // its precision depends on size: up to 1 km two decimals (500 gives 0.50, 1000 gives 1.00),
    // above 1 km to 5 km one decimal (1400 gives 1.4, 5000 gives 5.0), and above that none (5100
    // gives 5, 7600 gives 8). 15000 is the last record's end, so it falls outside the direction.
    const Case cases[] = {
        {7655, 1, true, L"А - Б [ещё 2.3 км]"},
        {9500, 1, true, L"А - Б [ещё 0.50 км]"},
        {2400, 1, true, L"А - Б [ещё 8 км]"},
        {2400, -1, true, L"Б - А [ещё 1.4 км]"},
        {6000, 1, true, L"А - Б [ещё 4.0 км]"},
        {5000, 1, true, L"А - Б [ещё 5.0 км]"},
        {4900, 1, true, L"А - Б [ещё 5 км]"},
        {9000, 1, true, L"А - Б [ещё 1.00 км]"},
        {2400, -1, false, L"Б - А"},
        {10500, 1, false, L"Ст. Б"},
        {10500, -1, true, L"Ст. Б [ещё 0.50 км]"},
        {15000, 1, true, L"Выход за пределы направления"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.GetStationText(c.x, c.direction, c.distance), c.text) << c.x << " " << c.direction;

    struct Range {
        double a, b;
        std::wstring text;
    };
    // Ends on stretches use the station behind the start and the station ahead of the end;
    // reversed coordinates reverse the names, and ends beyond the data take the first or last
    // station.
    const Range ranges[] = {
        {5000, 12000, L"А - В"},   // from a stretch to a stretch: behind and ahead
        {12000, 5000, L"В - А"},   // the same ride backwards
        {10500, 14500, L"Б - В"},  // station to station
        {-100, 20000, L"А - В"},   // ends outside the data
        {500, 5000, L"А - Б"},
    };
    for (const Range& r : ranges)
        EXPECT_EQ(a.GetStationRangeText(r.a, r.b), r.text) << r.a << " " << r.b;

    // A single non-station record gives its own name.
    VAprinfo one(1);
    one.pntList.Add(Pnt(0, 100, false, L"Перегон"));
    EXPECT_EQ(one.GetStationRangeText(0, 50), L"Перегон");
}

}  // namespace

}  // namespace aprinfo_lookup_test
