#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "baselib/exception.h"
#include "calclib/aprinfo/aprinfo.h"

namespace {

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
std::wstring Text(float v) { return std::to_wstring(v); }
std::wstring Text(double v) { return std::to_wstring(v); }
std::wstring Text(bool v) { return v ? L"true" : L"false"; }
std::wstring Text(const std::wstring& v) { return L"\"" + v + L"\""; }
std::wstring Text(const VWayCoord& v) { return FormatWayCoord(v); }

struct Fallback {
    const char* name;
    std::function<std::wstring(const VAprinfo&, double)> lookUp;
    std::wstring expected;
};

#define LOOKUP(expr) [](const VAprinfo& a, double x) { return Text(expr); }

TEST(AprinfoLookup, FallbackOfEveryLookUpOnEmptyData)
{
    const std::wstring outside = L"\"Выход за пределы направления\"";
    const Fallback rows[] = {
        {"GetBridgeValue", LOOKUP(a.GetBridgeValue(x)), L"0"},
        {"GetBridgeLength", LOOKUP(a.GetBridgeLength(x)), Text(0.0)},
        {"GetTunnelValue", LOOKUP(a.GetTunnelValue(x)), L"0"},
        {"GetTunnelLength", LOOKUP(a.GetTunnelLength(x)), Text(0.0)},
        {"GetChrouteValue", LOOKUP(a.GetChrouteValue(x)), L"0"},
        {"GetHoleDiameter", LOOKUP(a.GetHoleDiameter(x)), L"36"},
        {"GetNormWidthStraight", LOOKUP(a.GetNormWidthStraight(x)), L"1520"},
        {"GetNormLevelStraight", LOOKUP(a.GetNormLevelStraight(x)), L"0"},
        {"GetStraightThread", LOOKUP(a.GetStraightThread(x)), L"1"},
        {"GetThread", LOOKUP(a.GetThread(x)), L"1"},
        {"GetWayClass", LOOKUP(a.GetWayClass(x)), L"-1"},
        {"GetSpalaType", LOOKUP(a.GetSpalaType(x)), L"0"},
        {"GetSpalaDbType", LOOKUP(a.GetSpalaDbType(x)), L"2"},
        {"GetSpalaHeight", LOOKUP(a.GetSpalaHeight(x)), Text(50.0)},
        {"GetRailType", LOOKUP(a.GetRailType(x)), L"0"},
        {"GetRailCorrection", LOOKUP(a.GetRailCorrection(x)), Text(0.0)},
        {"GetRailHeight", LOOKUP(a.GetRailHeight(x)), Text(180.0)},
        {"IsSwitch", LOOKUP(a.IsSwitch(x)), L"false"},
        {"IsWobLeft", LOOKUP(a.IsWobLeft(x)), L"false"},
        {"IsWobRight", LOOKUP(a.IsWobRight(x)), L"false"},
        {"GetWobLeftNum", LOOKUP(a.GetWobLeftNum(x)), L"\"\""},
        {"GetWobRightNum", LOOKUP(a.GetWobRightNum(x)), L"\"\""},
        {"IsSubgrade", LOOKUP(a.IsSubgrade(x)), L"false"},
        {"GetStationCode", LOOKUP(a.GetStationCode(x)), L"0"},
        {"GetTestrunMachine", LOOKUP(a.GetTestrunMachine(x)), L"0"},
        {"GetTempSpeedReason", LOOKUP(a.GetTempSpeedReason(x)), L"0"},
        {"GetPchCode", LOOKUP(a.GetPchCode(x)), L"\"\""},
        {"GetPchName", LOOKUP(a.GetPchName(x)), outside},
        {"GetPchText", LOOKUP(a.GetPchText(x)), L"\"ПЧ-0\""},
        {"GetRoadName", LOOKUP(a.GetRoadName(x)), outside},
        {"GetRoadCodeText", LOOKUP(a.GetRoadCodeText(x)), outside},
        {"GetLineClassText", LOOKUP(a.GetLineClassText(x)), L"\"Не задан\""},
        {"GetLineSpecText", LOOKUP(a.GetLineSpecText(x)), L"\"Не задана\""},
        {"GetStationText", LOOKUP(a.GetStationText(x, 1, true)), outside},
        {"GetStationRangeText", LOOKUP(a.GetStationRangeText(x, x + 100)), L"\" \""},
        {"GetWayText", LOOKUP(a.GetWayText()), L"\"- ()\""},
        {"GetEkasuiVersion", LOOKUP(a.GetEkasuiVersion()), L"\"\""},
        {"GetEkasuiWayCode", LOOKUP(a.GetEkasuiWayCode(L"17")), L"\"\""},
        {"IsCheckSection", LOOKUP(a.IsCheckSection(1, x)), L"false"},
        {"GetCheckSectionMo", LOOKUP(a.GetCheckSectionMo(1, x)), Text(0.0f)},
        {"GetCheckSectionSko", LOOKUP(a.GetCheckSectionSko(1, x)), Text(0.0f)},
        {"FindInsJoint", LOOKUP(a.FindInsJoint(x, 10)), L"0 км 0 м"},
        {"HasInsJoint", LOOKUP(a.HasInsJoint(x, 10)), L"false"},
        {"IsInDirection", LOOKUP(a.IsInDirection(x)), L"false"},
    };
    const VAprinfo empty(1);
    for (const auto& row : rows)
        for (double x : {-100.0, 0.0, 1234.5})
            EXPECT_EQ(row.lookUp(empty, x), row.expected) << row.name << " at " << x;
}

TEST(AprinfoLookup, RecordEndBelongsToTheNextRecord)
{
    VAprinfo a(1);
    a.bridgeList.Add(Index(0, 100, 1));
    a.bridgeList.Add(Index(100, 250, 2));
    EXPECT_EQ(a.GetBridgeValue(99.9), 1);
    EXPECT_EQ(a.GetBridgeValue(100), 2);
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
    EXPECT_EQ(a.GetSpalaHeight(50), 30.0);
    EXPECT_EQ(a.GetSpalaHeight(150), 50.0);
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
    EXPECT_EQ(a.GetEkasuiVersion(), L"9");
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
    const Case cases[] = {{29, 0},  {31, 1},  {32, 1},  {33, 1},  {65, 1},   {239, 1},  {68, 2},  {69, 3},
                          {46, 4},  {70, 4},  {47, 5},  {71, 5},  {72, 6},   {73, 7},   {228, 8}, {229, 9},
                          {137, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(VAprinfo::GetCheckSectionType(c.code), c.type) << c.code;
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
    const Range ranges[] = {
        {5000, 12000, L"А - В"},   // from a stretch to a stretch: behind and ahead
        {12000, 5000, L"В - А"},   // the same ride backwards
        {10500, 14500, L"Б - В"},  // station to station
        {-100, 20000, L"А - В"},   // ends outside the data
        {500, 5000, L"А - Б"},
    };
    for (const Range& r : ranges)
        EXPECT_EQ(a.GetStationRangeText(r.a, r.b), r.text) << r.a << " " << r.b;

    VAprinfo one(1);
    one.pntList.Add(Pnt(0, 100, false, L"Перегон"));
    EXPECT_EQ(one.GetStationRangeText(0, 50), L"Перегон");
}

}  // namespace
