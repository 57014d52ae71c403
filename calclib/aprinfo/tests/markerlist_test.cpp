/*
 * Tests marker kinds, identities and texts, and VMarkerList apart from the database. Which kinds
 * are enabled depends on the RFID and GNSS correction options. Angles and coordinates turn into
 * integer ids, Matches decides when two markers are the same object, and Add uses Matches to keep
 * only the first. LoadFromPassport builds markers from a way's kilometres, curves, tags and GNSS
 * labels, while SaveKeys, LoadKeys and Dump move a list to a key tree and to text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/datatree.h"
#include "baselib/encoding.h"
#include "baselib/mathlib.h"
#include "baselib/strlib.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/markerlist.h"
#include "calclib/options/detectoptions.h"
#include "calclib/aprinfo/testing/makeway.h"

namespace markerlist_test {

namespace {

// Radians per degree.
constexpr double kDeg = MATH_PI / 180.0;

// A fixed time: tm_year counts from 1900 and tm_mon from 0, so this is 5 March 2024, 12:04:09, the
// date the Dump text expects.
VTime Noon()
{
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 12;
    t.tm_min = 4;
    t.tm_sec = 9;
    return VTime(t);
}

// Short form for a passport marker with index -1 and the fixed time; latitude and longitude
// default to 0.
VMarker M(int32_t type, int64_t id, double x, double lat = 0, double lon = 0)
{
    return VMarker(-1, x, id, type, lat, lon, Noon(), L"паспорт");
}

VDetectOptions AllKinds()
{
    VDetectOptions options;
    options.GetOption(L"COORDINATES_CORRECTION_RFID").SetValue(L"Да");
    options.GetOption(L"COORDINATES_CORRECTION_GPS").SetValue(L"Да");
    return options;
}

TEST(MarkerKindTest, KindsByCorrectionOptions)
{
    struct Case {
        const wchar_t* rfid;
        const wchar_t* gps;
        // Per the cases, kinds 1 to 3 are always enabled and kinds 0, 4 and 9 never are. Kind 5
        // needs RFID correction, and kinds 6 to 8 need GNSS correction.
        bool enabled[10];  // kinds 0 ... 9
    } cases[] = {
        {L"Нет", L"Нет", {false, true, true, true, false, false, false, false, false, false}},
        {L"Да", L"Нет", {false, true, true, true, false, true, false, false, false, false}},
        {L"Нет", L"Да", {false, true, true, true, false, false, true, true, true, false}},
        {L"Да", L"Да", {false, true, true, true, false, true, true, true, true, false}},
    };
    for (const Case& c : cases) {
        VDetectOptions options;
        options.GetOption(L"COORDINATES_CORRECTION_RFID").SetValue(c.rfid);
        options.GetOption(L"COORDINATES_CORRECTION_GPS").SetValue(c.gps);
        for (int kind = 0; kind < 10; ++kind)
            EXPECT_EQ(IsMarkerKindEnabled(kind, options), c.enabled[kind]) << kind;
        EXPECT_FALSE(IsMarkerKindEnabled(-1, options));
    }
}

TEST(MarkerTest, KindNamesAndIdentities)
{
    // Kinds 6 to 8 share one name; kinds 0 and 9 and negative kinds have none.
    const std::vector<std::wstring> names = {L"", L"Км", L"НК", L"КК", L"Стр", L"RFID", L"ГНСС", L"ГНСС", L"ГНСС", L""};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(MarkKindNames(k), names[k]) << k;
    EXPECT_EQ(MarkKindNames(-3), L"");

    // An angle id is the angle times 10000, rounded half away from zero: 0.101 gives 1010, and
    // 0.00005 gives 1.
    EXPECT_EQ(AngleToMarkerId(0.101), 1010);
    EXPECT_EQ(AngleToMarkerId(-0.12), -1200);
    EXPECT_EQ(AngleToMarkerId(0.00005), 1);  // half away from zero
    EXPECT_EQ(AngleToMarkerId(-0.00005), -1);

    // 55°45'20.9" and 37°37'3.2": whole seconds 200720 and 135423; the signs
    // are not part of the identity.
    const double lat = (55 + 45 / 60.0 + 20.9 / 3600) * kDeg;
    const double lon = (37 + 37 / 60.0 + 3.2 / 3600) * kDeg;
    // The id packs the latitude seconds into the high 32 bits and the longitude seconds into the
    // low 32. One more second of latitude gives a different id.
    EXPECT_EQ(MakeGnssMarkerId(lat, lon), (int64_t{200720} << 32) | 135423);
    EXPECT_EQ(MakeGnssMarkerId(-lat, -lon), MakeGnssMarkerId(lat, lon));
    EXPECT_NE(MakeGnssMarkerId(lat + 1.0 / 3600 * kDeg, lon), MakeGnssMarkerId(lat, lon));
}

TEST(MarkerTest, TextsByKind)
{
    // Ids print in lowercase hexadecimal and the coordinate rounds to whole metres, so 500.6 gives
    // 501. A switch has a fixed text with no id; GNSS kinds add latitude and longitude in degrees
    // with six decimals; kind 9 gives an empty text.
    EXPECT_EQ(M(1, 12, 12000.4).GetText(), L"км столб 0xc с координатой 12000 м");
    EXPECT_EQ(M(2, 1010, 500.6).GetText(), L"начало кривой 0x3f2 с координатой 501 м");
    EXPECT_EQ(M(3, 1010, 700).GetText(), L"конец кривой 0x3f2 с координатой 700 м");
    EXPECT_EQ(M(4, 0, 700).GetText(), L"стрелка");
    EXPECT_EQ(M(5, 0xAB12, 7).GetText(), L"Метка RFID 0xab12 с координатой 7 м");
    EXPECT_EQ(M(8, 255, 10, 55 * kDeg, 37.5 * kDeg).GetText(),
              L"ГНСС 0xff с координатой 10 м [55.000000 37.500000]");
    EXPECT_EQ(M(6, 1, 10, kDeg, 2 * kDeg).GetText(), L"Широта 0x1 с координатой 10 м [1.000000 2.000000]");
    EXPECT_EQ(M(7, 1, 10, kDeg, 2 * kDeg).GetText(), L"Долгота 0x1 с координатой 10 м [1.000000 2.000000]");
    EXPECT_EQ(M(9, 1, 10).GetText(), L"");
}

TEST(MarkerTest, IdentityRules)
{
    const double lat = 55.5 * kDeg, lon = 37.5 * kDeg;
    // Used to place GNSS markers 20 m and 40 m apart in latitude. Per the cases, the match limit
    // lies between these two distances.
    const double metre = 1.0 / 6371000.0;  // radians of latitude per metre, near enough
    // Per the cases, km posts and RFID tags match on kind and id alone, at any distance. Curve
    // ends match only with the same kind and the same turn sign, ids about 17 % apart but not 25
    // %, and within 60 m but not 110 m. GNSS markers need the same cell id and nearness. Switches
    // never match, even when identical.
    struct Case {
        VMarker a, b;
        bool match;
        const char* why;
    } cases[] = {
        {M(1, 12, 0), M(1, 12, 5000), true, "kilometre posts by number only"},
        {M(1, 12, 0), M(1, 13, 0), false, "another kilometre"},
        {M(1, 12, 0), M(5, 12, 0), false, "another kind"},
        {M(5, 77, 0), M(5, 77, 900), true, "tags by code only"},
        {M(2, 1010, 0), M(2, 1200, 60), true, "17 % apart, 60 m"},
        {M(2, 1010, 0), M(2, 1200, 110), false, "17 % apart, 110 m"},
        {M(3, 1010, 0), M(3, 1300, 10), false, "25 % apart"},
        {M(2, 1010, 0), M(2, -1010, 0), false, "opposite turns"},
        {M(2, -1010, 0), M(2, -1200, 50), true, "both left"},
        {M(2, 1010, 0), M(3, 1010, 0), false, "beginning against end"},
        {M(8, 5, 0, lat, lon), M(8, 5, 0, lat + 20 * metre, lon), true, "same cell, 20 m"},
        {M(8, 5, 0, lat, lon), M(8, 5, 0, lat + 40 * metre, lon), false, "same cell, 40 m"},
        {M(8, 5, 0, lat, lon), M(8, 6, 0, lat, lon), false, "another cell"},
        {M(6, 5, 0, lat, lon), M(6, 5, 0, lat, lon), true, "latitude lines"},
        {M(4, 0, 0), M(4, 0, 0), false, "switches never"},
    };
    // Each pair is checked both ways round, so Matches must be symmetric.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Matches(c.b), c.match) << c.why;
        EXPECT_EQ(c.b.Matches(c.a), c.match) << c.why;
    }
}

// With RFID correction off a tag is refused, and a switch is refused anyway. A km post with the
// same number, and a curve beginning about 9 % and 30 m away, count as already present, so the
// first copy stays.
TEST(MarkerListTest, AddKeepsTheFirstOfMatchingMarkersAndHonoursTheKinds)
{
    VDetectOptions options;
    options.GetOption(L"COORDINATES_CORRECTION_RFID").SetValue(L"Нет");
    VMarkerList list;
    EXPECT_TRUE(list.Add(M(1, 12, 100), options));
    EXPECT_FALSE(list.Add(M(1, 12, 900), options));
    EXPECT_FALSE(list.Add(M(5, 1, 100), options));
    EXPECT_FALSE(list.Add(M(4, 1, 100), options));
    EXPECT_TRUE(list.Add(M(2, 1010, 0), options));
    EXPECT_FALSE(list.Add(M(2, 1100, 30), options));
    ASSERT_EQ(list.markers.size(), 2u);
    EXPECT_EQ(list.markers[0].abscoord, 100);
}

TEST(MarkerListTest, PassportMarkersFromKilometresCurvesTagsAndGnssLabels)
{
    // Per the expected output, this way yields km posts at 7000, 8000 and 9000, with the kilometre
    // number as id.
    VAprinfo a = testing_support::MakeWay(7, 3, 7000);
    VAprinfoPlanCurve curve;
    curve.base = 8100;
    curve.end = 8400;
    // The marker id comes from the angle in radians, and the curve's beginning and end share that
    // id.
    curve.angle = -5.7;  // degrees, as stored
    a.crvPassport.curvePlanList.Add(curve);
    VAprinfoRFID tag;
    tag.coord = 7500;
    tag.name = L"1F";
    a.rfidList.Add(tag);
    tag.coord = 7600;
    // A tag name that is not hexadecimal gives id 0, and the marker is still added.
    tag.name = L"zz";
    a.rfidList.Add(tag);
    VAprinfoGNSSLabel gnss;
    gnss.coord = 7050;
    gnss.latitude = 55.5;
    gnss.longitude = 37.25;
    a.gnssList.Add(gnss);

    VMarkerList list;
    ASSERT_TRUE(list.LoadFromPassport(a, AllKinds()));
    EXPECT_TRUE(list.loaded);
    std::vector<std::pair<int32_t, double>> got;
    for (const VMarker& m : list.markers) {
        got.emplace_back(m.type, m.abscoord);
        EXPECT_EQ(m.source, L"паспорт");
    }
    // Markers from all sources are merged and sorted by abscoord. A GNSS label keeps its list
    // index, 0, and its latitude converted to radians.
    const std::vector<std::pair<int32_t, double>> expected = {{1, 7000}, {8, 7050}, {5, 7500}, {5, 7600},
                                                              {1, 8000}, {2, 8100}, {3, 8400}, {1, 9000}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(list.markers[1].id, MakeGnssMarkerId(55.5 * kDeg, 37.25 * kDeg));
    EXPECT_EQ(list.markers[1].index, 0);
    EXPECT_DOUBLE_EQ(list.markers[1].latitude, 55.5 * kDeg);
    EXPECT_EQ(list.markers[2].id, 0x1F);
    EXPECT_EQ(list.markers[3].id, 0);  // not a hexadecimal number
    EXPECT_EQ(list.markers[5].id, AngleToMarkerId(-5.7 * kDeg));
    EXPECT_EQ(list.markers[6].id, list.markers[5].id);
    EXPECT_EQ(list.markers[4].id, 8);
}

TEST(MarkerListTest, KeyedFormRoundTripAndDump)
{
    VMarkerList list;
    // Two markers that differ in every field, so the round trip covers each field.
    list.markers.push_back(VMarker(3, 1500.25, 12, 1, 0.5, 0.25, Noon(), L"факт"));
    list.markers.push_back(VMarker(-1, 99, 1010, 2, 0, 0, Noon(), L"измерения"));
    VDataTree tree;
    ASSERT_TRUE(list.SaveKeys(tree, L"markers"));
    // The keys are prefix.recCount, plus prefix.N.field for each marker, with N counted from 0.
    EXPECT_EQ(tree.GetInt64(L"markers.recCount", -1), 2);
    EXPECT_EQ(tree.GetDouble(L"markers.0.abscoord", 0), 1500.25);
    EXPECT_EQ(tree.GetInt64(L"markers.1.type", 0), 2);
    EXPECT_EQ(tree.GetString(L"markers.0.source", L""), L"факт");

    VMarkerList back;
    // LoadKeys replaces the existing contents, so this stale tag is gone afterwards.
    back.markers.push_back(M(5, 1, 1));
    ASSERT_TRUE(back.LoadKeys(tree, L"markers"));
    EXPECT_TRUE(back.loaded);
    ASSERT_EQ(back.markers.size(), 2u);
    EXPECT_EQ(back.markers[0].index, 3);
    EXPECT_EQ(back.markers[0].id, 12);
    EXPECT_EQ(back.markers[0].latitude, 0.5);
    EXPECT_EQ(back.markers[0].longitude, 0.25);
    EXPECT_EQ(back.markers[0].timestamp, Noon());
    EXPECT_EQ(back.markers[1].source, L"измерения");

    // A damaged count asks for more markers than the tree holds keys.
    tree.SetInt64(L"markers.recCount", int64_t{1} << 40);
    // Loading stops at what the tree actually holds, so the list is no larger than the tree's key
    // count instead of growing to 2^40 entries.
    ASSERT_TRUE(back.LoadKeys(tree, L"markers"));
    EXPECT_LE(back.markers.size(), tree.GetCount());

    VUtf8TextBuffer buffer;
    // Dump writes one UTF-8 line per marker: the marker text, then its timestamp as day.month.year
    // and time.
    list.Dump(buffer);
    EXPECT_EQ(buffer.GetBuffer(), WStringToUtf8(L"км столб 0xc с координатой 1500 м 05.03.2024 12:04:09\n"
                                                L"начало кривой 0x3f2 с координатой 99 м 05.03.2024 12:04:09\n"));
}

}  // namespace

}  // namespace markerlist_test
