// Version 1 of the older binary a-priori form: the header, the code table and
// the record layouts, from payloads of the test writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/oldformat.h"
#include "calclib/aprinfo/testing/oldformatwriter.h"
#include "vztlib/datablock.h"

namespace oldformat1_test {

using testing_support::FillOldFormatBlock;
using testing_support::VOldAprinfoWriter;
using testing_support::VOldLabel;
using testing_support::VOldV1Header;

namespace {

// Starts from VTime::Zero, so every field besides year, month and day stays zero. This lets the
// tests compare loaded dates with operator== directly.
VTime Date(int year, int month, int day)
{
    VTime t = VTime::Zero();
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    return t;
}

// Default version-1 header used by most tests. Each field gets a value that can be told apart
// after loading, and the short and long way names differ within the compared bytes, so the short
// name is the expected way name.
VOldV1Header Header()
{
    VOldV1Header h;
    h.absCoordBase = 1000;
    h.absCoordEnd = 9000;
    h.dirNumber = 5;
    h.dirName = "Ведущая - Конечная";
    h.section = VWayRange{20, VWayCoord(1, 0), VWayCoord(8, 1000)};
    h.shortWayName = "1";
    h.longWayName = "1 главный";
    h.dateComp = Date(2008, 10, 20);
    h.dirCodeText = "777";
    return h;
}

// Writes the version-1 header first, because the codes that follow are appended after it. The
// argument defaults to Header(), so most tests need no setup of their own.
VOldAprinfoWriter V1(const VOldV1Header& header = Header())
{
    VOldAprinfoWriter w(1);
    w.V1Header(header);
    return w;
}

// Keeps the data set, the loader's return value and the read position together, so a test can
// still check what was read when loading fails.
struct Loaded {
    VAprinfo aprinfo{1};
    bool result = false;
    // The loader moves this forward as it reads. HeaderOnly expects 260, and the full-payload test
    // expects the writer's size, meaning the whole payload was consumed.
    uint64_t position = 12;
};

// Reads the payload from position 12 into a fresh data set.
Loaded LoadV1(const std::string& payload)
{
    Loaded out;
    VDataBlock block;
    FillOldFormatBlock(block, payload);
    // The return value is kept apart from aprinfo, so failure tests can still inspect the lists
    // that were filled before the stop.
    out.result = out.aprinfo.LoadOldFormatV1(block, out.position);
    return out;
}

// Keeps only records with isThere set, since curve lists also hold entries that are not present,
// as the second curve of CombinedPassportCurve shows.
template <class T>
std::vector<T> Present(const VAprinfoParameter<T>& list)
{
    std::vector<T> out;
    for (const T& r : list.records)
        if (r.isThere)
            out.push_back(r);
    return out;
}

}  // namespace

// A header followed at once by the end marker must load with no message and with every list it
// checks left empty.
TEST(OldFormatV1, HeaderOnly)
{
    VOldAprinfoWriter w = V1();
    // The header alone reaches old_aprinfo::kV1DataStart, so whatever code the writer adds next
    // begins at that offset.
    EXPECT_EQ(w.Size(), old_aprinfo::kV1DataStart);
    const Loaded l = LoadV1(w.V1End().Bytes());
    ASSERT_TRUE(l.result);
    const VAprinfo& a = l.aprinfo;
    EXPECT_TRUE(a.isLoaded);
    EXPECT_EQ(a.message, L"");
    // From its start at 12, the reader ends at 260, past the header and the end marker.
    EXPECT_EQ(l.position, 260u);
    EXPECT_EQ(a.absCoordBase, 1000);
    EXPECT_EQ(a.absCoordEnd, 9000);
    EXPECT_EQ(a.dirName, L"Ведущая - Конечная");
    EXPECT_EQ(a.section.recSize, 20);
    EXPECT_EQ(a.section.begin, VWayCoord(1, 0));
    EXPECT_EQ(a.section.end, VWayCoord(8, 1000));
    EXPECT_EQ(a.dateComp, Date(2008, 10, 20));
    EXPECT_EQ(a.wayName, L"1");  // "1" and "1 г" differ in their third byte
    // No kilometre code was written, so the kilometre list stays empty.
    EXPECT_EQ(a.kmList.Size(), 0u);
}

// The direction code is the decimal text of a non-zero direction number, and the 8-byte code text
// when the number is 0. The way name is the long name when the 3-byte short name equals the long
// name's first three bytes up to a zero byte, and the short name otherwise.
TEST(OldFormatV1, DirectionCodeAndWayName)
{
    struct Case {
        int32_t number;
        std::string codeText, shortName, longName;
        std::wstring dirCode, wayName;
    };
    // For example, "ABCD" is cut to "ABC", which matches the start of the long name. So the long
    // name, cut to 31 bytes ("ABC" plus 28 x), becomes the way name.
    const Case cases[] = {
        {5, "777", "ABC", "ABCDEF", L"5", L"ABCDEF"},
        {0, "777", "XYZ", "ABCDEF", L"777", L"XYZ"},
        {-12, "777", "AB", "ABD", L"-12", L"AB"},
        // The code text fills its 8 bytes; the short name its 3, the long name its 31.
        {0, "ABCDEFGH", "ABCD", "ABC" + std::string(40, 'x'), L"ABCDEFGH", L"ABC" + std::wstring(28, L'x')},
        {0, "1", "XYZW", "ABC", L"1", L"XYZ"},
        // Both empty: equal up to the zero byte.
        {0, "", "", "", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longName);
        // Each case starts from a fresh Header() with only the four fields changed, so nothing
        // carries over between cases.
        VOldV1Header h = Header();
        h.dirNumber = c.number;
        h.dirCodeText = c.codeText;
        h.shortWayName = c.shortName;
        h.longWayName = c.longName;
        const Loaded l = LoadV1(V1(h).V1End().Bytes());
        ASSERT_TRUE(l.result);
        EXPECT_EQ(l.aprinfo.dirCode, c.dirCode);
        EXPECT_EQ(l.aprinfo.wayName, c.wayName);
    }
}

TEST(OldFormatV1, NarrowTextsAreUtf8OrCp1251)
{
    VOldV1Header h = Header();
    // Converted to CP1251 bytes, the Russian name must still load as the same wide text.
    h.dirName = WStringToCp1251(L"Москва - Рязань");
    h.dirNumber = 0;
    h.dirCodeText = std::string(8, '\x98');  // no character in CP1251
    const Loaded l = LoadV1(V1(h).V1End().Bytes());
    ASSERT_TRUE(l.result);
    EXPECT_EQ(l.aprinfo.dirName, L"Москва - Рязань");
    // Each of the 8 undecodable bytes becomes one U+FFFD replacement character, so the character
    // count equals the field width.
    EXPECT_EQ(l.aprinfo.dirCode, std::wstring(8, L'\uFFFD'));
    // 81 bytes without a zero byte: the text is the first 80.
    h.dirName = std::string(81, 'n');
    // The cut to 80 characters applies to the direction name, whereas the 256-byte mode text in
    // ModeTextAndTheCodeAfterIt keeps all 256 letters.
    EXPECT_EQ(LoadV1(V1(h).V1End().Bytes()).aprinfo.dirName, std::wstring(80, L'n'));
}

// Each of these codes, 0 and 256 included, is rejected. The loader then returns false with the
// message for an unexpected end of block and leaves isLoaded false.
TEST(OldFormatV1, CodesOutsideTheTableStopTheReading)
{
    for (uint32_t code : {130u, 145u, 200u, 254u, 0u, 256u}) {
        SCOPED_TRACE(code);
        VOldAprinfoWriter w = V1();
        VAprinfoKmRecord km;
        km.base = 1000;
        km.end = 2000;
        km.km = 1;
        km.len = 1000;
        // The kilometre sub-block comes before the bad code, so the test can show that earlier
        // results stay. The route after the code shows that nothing past it is read.
        w.V1Kms(100, {km}).V1Code(code, 1).V1Route(0, 1).V1End();
        const Loaded l = LoadV1(w.Bytes());
        EXPECT_FALSE(l.result);
        EXPECT_FALSE(l.aprinfo.isLoaded);
        EXPECT_EQ(l.aprinfo.message, L"Неожиданный конец блока");
        EXPECT_EQ(l.aprinfo.kmList.Size(), 1u);  // read before: stays
        EXPECT_EQ(l.aprinfo.routeList.Size(), 0u);
    }
}

TEST(OldFormatV1, ModeTextAndTheCodeAfterIt)
{
    VOldAprinfoWriter w = V1();
    // Whatever count follows code 138 (12345 here, then -1 and 0), exactly one 256-byte text is
    // read. The route after code 113 loading with the right bounds proves the reader resumed at
    // the right offset.
    w.V1Code(138, 12345).Text(std::string(256, 'M'), 256);  // no zero byte: 256 letters
    w.V1Code(138, -1).Text(WStringToUtf8(L"Рабочий"), 256);
    w.V1Code(113, 1).V1Route(10, 20).V1End();
    const Loaded l = LoadV1(w.Bytes());
    ASSERT_TRUE(l.result);
    // Two mode texts were read, and the later one is the one kept.
    EXPECT_EQ(l.aprinfo.mode, L"Рабочий");
    ASSERT_EQ(l.aprinfo.routeList.Size(), 1u);
    EXPECT_EQ(l.aprinfo.routeList.At(0).base, 10);
    EXPECT_EQ(l.aprinfo.routeList.At(0).end, 20);

    VOldAprinfoWriter only = V1();
    // With no zero byte, the text takes its whole 256-byte field.
    only.V1Code(138, 0).Text(std::string(256, 'M'), 256).V1End();
    EXPECT_EQ(LoadV1(only.Bytes()).aprinfo.mode, std::wstring(256, L'M'));
}

TEST(OldFormatV1, KmAndValueLayouts)
{
    VAprinfoKmRecord km;
    km.base = 1000;
    km.end = 1999.5;
    km.km = 7;
    km.len = 999.5f;
    VOldAprinfoWriter w = V1();
    w.V1Kms(100, {km});  // whole metres as i32: 999
    km.km = 8;
    // Code 129 carries the same kilometre record with the length as a float, so 999.5 comes
    // through unchanged, unlike code 100 above.
    w.V1Kms(129, {km});
    // Codes 120 and 121 have 8 bytes in front of the value that code 103 lacks. Codes 103 and 120
    // both land in nwidthStraightList, and code 121 lands in nlevelStraightList.
    w.V1Code(103, 1).V1Value(1000, 2000, 1524);
    w.V1Code(120, 1).Zeros(8).V1Value(2000, 3000, 1530);
    w.V1Code(121, 1).Zeros(8).V1Value(2000, 3000, 40);
    // Code 106 fills spalaList. The written 3 stays as value, while value_original comes out as 2.
    w.V1Code(106, 1).V1Value(1000, 2000, 3);
    // A count of 0 and one of -4 both read no records, and reading still reaches the end marker
    // with success.
    w.V1Code(126, 0).V1Code(125, -4).V1End();  // no records
    const Loaded l = LoadV1(w.Bytes());
    ASSERT_TRUE(l.result);
    const VAprinfo& a = l.aprinfo;
    ASSERT_EQ(a.kmList.Size(), 2u);
    EXPECT_EQ(a.kmList.At(0).km, 7);
    EXPECT_EQ(a.kmList.At(0).len, 999.0f);
    EXPECT_EQ(a.kmList.At(1).len, 999.5f);
    EXPECT_EQ(a.kmList.At(1).base, 1000);
    EXPECT_EQ(a.kmList.At(1).end, 1999.5);
    // The code-100 record gives no start offset, so start_m loads as 0.
    EXPECT_EQ(a.kmList.At(0).start_m, 0.0f);
    EXPECT_FALSE(a.kmList.At(0).pk.empty());  // built by the defaults step
    // Both value records appended to the same list, in the order their codes appeared.
    ASSERT_EQ(a.nwidthStraightList.Size(), 2u);
    EXPECT_EQ(a.nwidthStraightList.At(0).value, 1524);
    EXPECT_EQ(a.nwidthStraightList.At(1).value, 1530);
    // Reading records into a list clears its isDefault flag.
    EXPECT_FALSE(a.nwidthStraightList.isDefault);
    EXPECT_EQ(a.nlevelStraightList.At(0).value, 40);
    ASSERT_EQ(a.spalaList.Size(), 1u);
    EXPECT_EQ(a.spalaList.At(0).value, 3);
    EXPECT_EQ(a.spalaList.At(0).value_original, 2);
    EXPECT_TRUE(a.holeList.isDefault);  // left empty: filled by the defaults step
}

TEST(OldFormatV1, SpeedForms)
{
    VOldAprinfoWriter w = V1();
    // Code 101 stores speeds as characters. '7' gives 7 and 'x', not a digit, gives no speed, so
    // the set holds exactly one speed.
    w.V1Code(101, 1).V1SpeedRange(0, 100).U8('7').U8('x');
    // Code 118 takes three i32 speeds, where -1 marks an absent one.
    w.V1Code(118, 1).V1SpeedRange(100, 200).I32(80).I32(-1).I32(50);
    // Code 135 takes five i32 values. The expectations below put 70 at index 2 and the fifth
    // value, 160, at index 7, while index 4 stays empty.
    w.V1Code(135, 1).V1SpeedRange(200, 300).I32(120).I32(90).I32(70).I32(-1).I32(160);
    // Code 141 carries the speeds packed, and after loading they must equal the same VSpeeds.
    w.V1Code(141, 1).V1SpeedRange(300, 400).PackedSpeeds(VSpeeds(VSpeed(140), VSpeed(90), VSpeed(60), VSpeed(200)));
    // Code 119 fills speedTmpList. No reason or times are written, so the record gets reason 0
    // with its default texts and zero times.
    w.V1Code(119, 1).V1SpeedRange(10, 20).I32(25).I32(15).I32(-1);
    // Code 137 fills speedProjList, and its value at index 4 is checked below.
    w.V1Code(137, 1).V1SpeedRange(0, 900).I32(1).I32(2).I32(3).I32(4).I32(5).V1End();
    const Loaded l = LoadV1(w.Bytes());
    ASSERT_TRUE(l.result);
    const VAprinfo& a = l.aprinfo;
    // Codes 101, 118, 135 and 141 all go to speedList, in the order they were read.
    ASSERT_EQ(a.speedList.Size(), 4u);
    const VSpeeds& digits = a.speedList.At(0).spd;
    EXPECT_EQ(digits.size(), 1u);
    EXPECT_EQ(digits.GetSpeed(0).GetValue(), 7);
    EXPECT_EQ(a.speedList.At(1).spd, VSpeeds(VSpeed(80), VSpeed(), VSpeed(50)));
    const VSpeeds& five = a.speedList.At(2).spd;
    EXPECT_FALSE(five.HasSpeed(4));
    EXPECT_EQ(five.GetSpeed(7).GetValue(), 160);
    EXPECT_EQ(five.GetSpeed(2).GetValue(), 70);
    EXPECT_EQ(a.speedList.At(3).spd, VSpeeds(VSpeed(140), VSpeed(90), VSpeed(60), VSpeed(200)));
    EXPECT_EQ(a.speedList.At(3).base, 300);
    EXPECT_EQ(a.speedList.At(3).end, 400);
    ASSERT_EQ(a.speedTmpList.Size(), 1u);
    const VAprinfoTempSpeedRecord& temp = a.speedTmpList.At(0);
    EXPECT_EQ(temp.spd, VSpeeds(VSpeed(25), VSpeed(15)));
    EXPECT_EQ(temp.reason_id, 0);
    EXPECT_EQ(temp.reason_full, L"Не определён");
    EXPECT_EQ(temp.reason_short, L"НО");
    EXPECT_EQ(temp.time_start, VTime::Zero());
    EXPECT_EQ(temp.time_end, VTime::Zero());
    ASSERT_EQ(a.speedProjList.Size(), 1u);
    EXPECT_EQ(a.speedProjList.At(0).spd.GetSpeed(4).GetValue(), 4);
}

TEST(OldFormatV1, CharToDigit)
{
    // Every byte value is tried: '0' to '9' map to 0 to 9, and all others map to -1.
    for (int c = 0; c < 256; ++c) {
        const int expected = c >= '0' && c <= '9' ? c - '0' : -1;
        EXPECT_EQ(CharToDigit(static_cast<unsigned char>(c)), expected) << c;
    }
}

TEST(OldFormatV1, DistanceStationAndSwitchLayouts)
{
    VOldAprinfoWriter w = V1();
    // Codes 105, 128 and 140 all fill pchList. The first two give the distance number as text in
    // pchCode ("12", "-3") with nodCode as written, and code 140 adds an 80-byte name and a CP1251
    // name.
    w.V1Code(105, 1).V1Dist(105, 0, 100, 12, 0, "", "");
    w.V1Code(128, 1).V1Dist(128, 100, 200, -3, 4, "", "");
    w.V1Code(140, 1).V1Dist(140, 200, 300, 9, 5, std::string(80, 'p'), WStringToCp1251(L"НОД-5"));
    // Code 107 is written with code and axis 0 and loads with axis 200, between its bounds 100 and
    // 300. Its isThere follows the written flag.
    w.V1Code(107, 1).V1Station(107, 100, 300, true, 0, 0, "Лесная", "Обратная", 20);
    // Code 127 keeps the written code 4321 and axis 555. With the last argument 4, both names load
    // as their first four bytes.
    w.V1Code(127, 1).V1Station(127, 400, 600, false, 4321, 555, "ABCDEFGH", "abcdefgh", 4);  // no zero byte
    // Codes 108 and 139 fill switchList. Code 108 is written with all numbers zero and both texts
    // empty.
    w.V1Code(108, 1).V1Switch(108, 10, 20, 0, 0, 0, "", "");
    w.V1Code(139, 1).V1Switch(139, 1, 2, 1, 5000, 3, "12", "1/11").V1End();
    const Loaded l = LoadV1(w.Bytes());
    ASSERT_TRUE(l.result);
    const VAprinfo& a = l.aprinfo;
    ASSERT_EQ(a.pchList.Size(), 3u);
    EXPECT_EQ(a.pchList.At(0).pchCode, L"12");
    EXPECT_EQ(a.pchList.At(0).nodCode, 0);
    EXPECT_EQ(a.pchList.At(1).pchCode, L"-3");
    EXPECT_EQ(a.pchList.At(1).nodCode, 4);
    EXPECT_EQ(a.pchList.At(2).pchName, std::wstring(80, L'p'));
    EXPECT_EQ(a.pchList.At(2).nodName, L"НОД-5");
    // Code 140 gives no road code, so roadCode is 0.
    EXPECT_EQ(a.pchList.At(2).roadCode, 0);

    ASSERT_EQ(a.pntList.Size(), 2u);
    const VAprinfoPntRecord& s107 = a.pntList.At(0);
    EXPECT_EQ(s107.axis, 200);
    EXPECT_EQ(s107.code, 0);
    EXPECT_TRUE(s107.isThere);
    EXPECT_EQ(s107.name, L"Лесная");
    EXPECT_EQ(s107.nameReverse, L"Обратная");
    const VAprinfoPntRecord& s127 = a.pntList.At(1);
    EXPECT_EQ(s127.code, 4321);
    EXPECT_EQ(s127.axis, 555);
    EXPECT_FALSE(s127.isThere);
    EXPECT_EQ(s127.name, L"ABCD");
    EXPECT_EQ(s127.nameReverse, L"abcd");

    ASSERT_EQ(a.switchList.Size(), 2u);
    // The expected records come from the record constructor, so the fields it derives, such as x,
    // base and end, are the reference for the loaded ones.
    const VAprinfoSwitchRecord plain(0, 0, 0, L"", L"", 0xFFFFFFFFu);
    const VAprinfoSwitchRecord derived(1, 0, 5000, L"12", L"1/11", 0xFFFFFFFFu);
    // Every loaded switch has side 0 and uid 0xFFFFFFFF, whatever values were written.
    for (const auto& [read, expected] : {std::pair{a.switchList.At(0), plain}, std::pair{a.switchList.At(1), derived}}) {
        EXPECT_EQ(read.dir, expected.dir);
        EXPECT_EQ(read.side, 0);
        EXPECT_EQ(read.o, expected.o);
        EXPECT_EQ(read.x, expected.x);
        EXPECT_EQ(read.base, expected.base);
        EXPECT_EQ(read.end, expected.end);
        EXPECT_EQ(read.num, expected.num);
        EXPECT_EQ(read.cross_mark, expected.cross_mark);
        EXPECT_EQ(read.uid, 0xFFFFFFFFu);
        EXPECT_TRUE(read.isThere);
    }
    EXPECT_NE(a.switchList.At(1).x, 3);  // the file's frog point gives way to the derived one
    EXPECT_NE(a.switchList.At(1).base, 1);
}

TEST(OldFormatV1, ProfileRouteWeldedRailAndTestRunLayouts)
{
    // Builds a welded-rail record 100 long with one label per temperature. Min is the negated and
    // max the doubled fixed temperature, so all three fields differ.
    auto wob = [](double base, std::vector<int32_t> temps) {
        VAprinfoWobRecord r;
        r.base = base;
        r.end = base + 100;
        r.isThere = true;
        for (size_t i = 0; i < temps.size(); ++i) {
            VAprinfoWobLabel l;
            l.coord = base + static_cast<double>(i);
            l.fixTemp = temps[i];
            l.minTemp = -temps[i];
            l.maxTemp = 2 * temps[i];
            r.labels.push_back(l);
        }
        return r;
    };
    VAprinfoTestrunRecord run;
    run.base = 10;
    run.end = 20;
    run.isThere = true;
    run.machine = 3;
    run.spd = VSpeeds(VSpeed(40), VSpeed(30));
    run.date_start = Date(2010, 1, 2);
    run.date_end = Date(2010, 2, 3);
    VOldAprinfoWriter w = V1();
    // Two profile labels with distinct coordinates and signed float values.
    w.V1Code(112, 2).V1ProfLabel(100, 1.25f).V1ProfLabel(200, -2.5f);
    w.V1Code(113, 1).V1Route(5, 6);
    // Code 114, written with the flag false, has its min and max temperatures load as 0.
    w.V1Code(114, 2).V1Wob(wob(0, {21, 22}), false).V1Wob(wob(100, {23}), false);
    // Code 116, written with the flag true, keeps min and max. It also fills wobLeftList, after
    // the two code-114 records.
    w.V1Code(116, 1).V1Wob(wob(200, {24, 25, 26}), true);
    // Code 117 fills wobRightList, and a record with no labels must still load.
    w.V1Code(117, 1).V1Wob(wob(300, {}), true);
    w.V1Code(144, 1).V1Testrun(run).V1End();
    const Loaded l = LoadV1(w.Bytes());
    ASSERT_TRUE(l.result);
    const VAprinfo& a = l.aprinfo;
    ASSERT_EQ(a.profList.Size(), 2u);
    EXPECT_EQ(a.profList.At(1).coord, 200);
    EXPECT_EQ(a.profList.At(1).value, -2.5f);
    ASSERT_EQ(a.routeList.Size(), 1u);
    EXPECT_EQ(a.routeList.At(0).end, 6);

    ASSERT_EQ(a.wobLeftList.Size(), 3u);
    const std::vector<std::vector<int32_t>> fixTemps = {{21, 22}, {23}, {24, 25, 26}};
    for (size_t i = 0; i < 3; ++i) {
        const VAprinfoWobRecord& r = a.wobLeftList.At(i);
        ASSERT_EQ(r.labels.size(), fixTemps[i].size()) << i;
        EXPECT_EQ(r.num, L"");
        for (size_t k = 0; k < r.labels.size(); ++k) {
            EXPECT_EQ(r.labels[k].fixTemp, fixTemps[i][k]);
            // The first two records came from code 114, hence 0; the third came from code 116 and
            // keeps its temperatures.
            EXPECT_EQ(r.labels[k].minTemp, i < 2 ? 0 : -fixTemps[i][k]);
            EXPECT_EQ(r.labels[k].maxTemp, i < 2 ? 0 : 2 * fixTemps[i][k]);
            EXPECT_EQ(r.labels[k].startShift, 0);
        }
    }
    ASSERT_EQ(a.wobRightList.Size(), 1u);
    EXPECT_TRUE(a.wobRightList.At(0).labels.empty());

    // Code 144 gives one test-run record, with machine, speeds and both dates as written.
    ASSERT_EQ(a.testrunList.Size(), 1u);
    const VAprinfoTestrunRecord& t = a.testrunList.At(0);
    EXPECT_EQ(t.machine, 3);
    EXPECT_TRUE(t.isThere);
    EXPECT_EQ(t.spd, run.spd);
    EXPECT_EQ(t.date_start, run.date_start);
    EXPECT_EQ(t.date_end, run.date_end);
}

TEST(OldFormatV1, CombinedPassportCurve)
{
    // Builds combined entries with each plan label at 2000 + 10i and its level label one metre
    // further on. So the level bounds come out as 2001 and 2001 + 10(n-1).
    auto entries = [](std::vector<float> plan, std::vector<float> level) {
        std::vector<std::pair<VOldLabel, VOldLabel>> out;
        for (size_t i = 0; i < plan.size(); ++i)
            out.push_back({{2000.0 + 10.0 * i, plan[i]}, {2000.0 + 10.0 * i + 1, level[i]}});
        return out;
    };
    struct Case {
        const char* name;
        uint32_t code;
        std::vector<float> plan, level;
        std::vector<int32_t> widths;
        std::vector<double> radii;      // of the plan radii, in order
        std::vector<double> widthsRead;
        std::vector<double> levels;     // of the level radii
        bool levelBounds;
    };
    // With code 109 each radius gets width 1520, while code 124 reads widths and yields one radius
    // record per width, with radius 0 when the labels form no pair. The expected level 3 from
    // labels 0, 2, 4, 0 equals the mean of the two inner values.
    const Case cases[] = {
        {"six entries", 109, {2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0}, {}, {100000.0 / 7, 100000.0 / 11}, {1520, 1520},
         {0, 0}, true},
        {"pair sums 3 and -3", 109, {0, 1, 2, -1, -2, 0}, {0, 0, 0, 0, 0, 0}, {}, {20000, 20000}, {1520, 1520},
         {0, 0}, true},
        {"three entries", 109, {0, 10, 0}, {0, 2, 0}, {}, {}, {}, {}, false},
        {"four entries", 109, {0, 10, 10, 0}, {0, 2, 4, 0}, {}, {5000}, {1520}, {3}, true},
        {"widths read, no pairs", 124, {0, 10}, {0, 1}, {1530, 1535, 1540}, {0, 0, 0}, {1530, 1535, 1540}, {}, true},
        {"width with a pair", 124, {0, 40, 60, 0}, {0, 1, 2, 0}, {1524}, {1000}, {1524}, {1.5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VOldAprinfoWriter w = V1();
        // The curve under test has isThere true, and a second one with isThere false follows, so
        // Present must find exactly one plan and one level curve.
        w.V1Code(c.code, 2).V1CombinedCurve(c.code, 2000, 2100, true, entries(c.plan, c.level), c.widths);
        w.V1CombinedCurve(c.code, 2200, 2300, false, entries({0, 1, 1, 0}, {0, 1, 1, 0}), {1});
        const Loaded l = LoadV1(w.V1End().Bytes());
        ASSERT_TRUE(l.result);
        const auto plans = Present(l.aprinfo.crvPassport.curvePlanList);
        const auto levels = Present(l.aprinfo.crvPassport.curveLevelList);
        ASSERT_EQ(plans.size(), 1u);  // the one with isThere 0 yields nothing
        ASSERT_EQ(levels.size(), 1u);
        const VAprinfoPlanCurve& plan = plans[0];
        EXPECT_EQ(plan.base, 2000);
        EXPECT_EQ(plan.end, 2100);
        // Curves from these combined codes get id -1 and orientation 0, unlike the numbered curves
        // of codes 131 to 134.
        EXPECT_EQ(plan.id, -1);
        EXPECT_EQ(plan.orientation, 0);
        EXPECT_EQ(plan.labels.size(), c.plan.size());
        ASSERT_EQ(plan.radius.size(), c.radii.size());
        for (size_t j = 0; j < c.radii.size(); ++j) {
            EXPECT_DOUBLE_EQ(plan.radius[j].radius, c.radii[j]) << j;
            EXPECT_EQ(plan.radius[j].width, c.widthsRead[j]) << j;
            EXPECT_EQ(plan.radius[j].wear, 0);
        }
        const VAprinfoLevelCurve& level = levels[0];
        EXPECT_EQ(level.id, -1);
        EXPECT_EQ(level.labels.size(), c.level.size());
        // With three entries the level curve has no bounds, so bounds are checked only where
        // levelBounds is set.
        if (c.levelBounds) {
            EXPECT_EQ(level.base, 2001);
            EXPECT_EQ(level.end, 2001 + 10.0 * (c.level.size() - 1));
        }
        ASSERT_EQ(level.radius.size(), c.levels.size());
        for (size_t j = 0; j < c.levels.size(); ++j)
            EXPECT_DOUBLE_EQ(level.radius[j].level, c.levels[j]);
        // The lines of the set are rebuilt from the curves.
        EXPECT_GT(l.aprinfo.crvPassport.zlLevelList.Size() + l.aprinfo.crvPassport.zlPlanList.Size(), 0u);
    }
}

TEST(OldFormatV1, OddLevelLabelCountKeepsZeroBounds)
{
    // Three entries: the level curve keeps base and end 0 and has no radius;
    // the plan curve is placed as read.
    VOldAprinfoWriter w = V1();
    // Each entry places its plan and level labels at the same coordinate, so the level curve gets
    // three labels.
    w.V1Code(109, 1).V1CombinedCurve(109, 2000, 2100, true, {{{2000, 0}, {2000, 0}}, {{2050, 5}, {2050, 2}}, {{2100, 0}, {2100, 0}}});
    const Loaded l = LoadV1(w.V1End().Bytes());
    ASSERT_TRUE(l.result);
    bool found = false;
    // The records are scanned directly rather than through Present, so the curve can be found by
    // its three labels.
    for (const auto& curve : l.aprinfo.crvPassport.curveLevelList.records) {
        if (curve.isThere && curve.labels.size() == 3) {
            found = true;
            EXPECT_EQ(curve.base, 0);
            EXPECT_EQ(curve.end, 0);
            EXPECT_TRUE(curve.radius.empty());
        }
    }
    EXPECT_TRUE(found);
}

TEST(OldFormatV1, PlanAndLevelCurvesWithRadii)
{
    // Builds a plan curve with four labels 0, 50, 50, 0 and one radius whose fields all differ, so
    // each field can be checked after loading.
    auto plan = [](double base) {
        VAprinfoPlanCurve c;
        c.base = base;
        c.end = base + 300;
        c.angle = 12.5;
        c.latStart = 55.1;
        c.longStart = 37.2;
        c.latEnd = 55.3;
        c.longEnd = 37.4;
        for (int i = 0; i < 4; ++i) {
            VAprinfoCrvLabel l;
            l.coord = base + 100.0 * i;
            l.value = i == 0 || i == 3 ? 0.0f : 50.0f;
            c.labels.push_back(l);
        }
        VAprinfoPlanRadius r;
        r.radius = 1000;
        r.width = 1530;
        r.wear = 2;
        r.latStart = 1;
        r.longStart = 2;
        r.latEnd = 3;
        r.longEnd = 4;
        c.radius.push_back(r);
        return c;
    };
    VAprinfoLevelCurve level;
    level.base = 3000;
    level.end = 3300;
    for (int i = 0; i < 4; ++i) {
        VAprinfoCrvLabel l;
        l.coord = 3000 + 100.0 * i;
        l.value = 70.0f;
        level.labels.push_back(l);
    }
    VAprinfoLevelRadius lr;
    lr.level = 70;
    level.radius.push_back(lr);

    VOldAprinfoWriter w = V1();
    // Code 131 fills the passport plan list. The written orientations -7, 0 and 3 load as their
    // signs, -1, 0 and 1.
    w.V1Code(131, 3).V1PlanCurve(plan(2000), -7).V1PlanCurve(plan(4000), 0).V1PlanCurve(plan(6000), 3);
    // Code 132 fills the plan list of crvFact instead.
    w.V1Code(132, 1).V1PlanCurve(plan(2000), 1);
    // Code 133 fills the passport level list, and code 134 fills the fact one.
    w.V1Code(133, 1).V1LevelCurve(level);
    w.V1Code(134, 2).V1LevelCurve(level).V1LevelCurve(level).V1End();
    const Loaded l = LoadV1(w.Bytes());
    ASSERT_TRUE(l.result);
    const auto passport = Present(l.aprinfo.crvPassport.curvePlanList);
    ASSERT_EQ(passport.size(), 3u);
    EXPECT_EQ(passport[0].orientation, -1);
    EXPECT_EQ(passport[1].orientation, 0);
    EXPECT_EQ(passport[2].orientation, 1);
    // Ids count from 0 in the order the curves were read within their list, as the second fact
    // level curve with id 1 also shows.
    for (int64_t i = 0; i < 3; ++i)
        EXPECT_EQ(passport[static_cast<size_t>(i)].id, i);
    const VAprinfoPlanCurve& first = passport[0];
    EXPECT_EQ(first.angle, 12.5);
    EXPECT_EQ(first.latStart, 55.1);
    EXPECT_EQ(first.longStart, 37.2);
    EXPECT_EQ(first.latEnd, 55.3);
    EXPECT_EQ(first.longEnd, 37.4);
    ASSERT_EQ(first.radius.size(), 1u);
    EXPECT_EQ(first.radius[0].radius, 1000);
    EXPECT_EQ(first.radius[0].width, 1530);
    EXPECT_EQ(first.radius[0].wear, 2);
    EXPECT_EQ(first.radius[0].latStart, 1);
    EXPECT_EQ(first.radius[0].longStart, 2);
    EXPECT_EQ(first.radius[0].latEnd, 3);
    EXPECT_EQ(first.radius[0].longEnd, 4);
    EXPECT_EQ(Present(l.aprinfo.crvFact.curvePlanList).size(), 1u);
    const auto passportLevel = Present(l.aprinfo.crvPassport.curveLevelList);
    ASSERT_EQ(passportLevel.size(), 1u);
    EXPECT_EQ(passportLevel[0].id, 0);
    ASSERT_EQ(passportLevel[0].radius.size(), 1u);
    EXPECT_EQ(passportLevel[0].radius[0].level, 70);
    const auto factLevel = Present(l.aprinfo.crvFact.curveLevelList);
    ASSERT_EQ(factLevel.size(), 2u);
    EXPECT_EQ(factLevel[1].id, 1);
}

TEST(OldFormatV1, ListsAreAppendedAcrossSubBlocks)
{
    VOldAprinfoWriter w = V1();
    // In version 1, a second sub-block of the same code adds to the list: 1 route plus 2 give 3.
    w.V1Code(113, 1).V1Route(0, 1).V1Code(113, 2).V1Route(1, 2).V1Route(2, 3).V1End();
    const Loaded l = LoadV1(w.Bytes());
    ASSERT_TRUE(l.result);
    ASSERT_EQ(l.aprinfo.routeList.Size(), 3u);
    EXPECT_EQ(l.aprinfo.routeList.At(2).base, 2);
}

TEST(OldFormatV1, TheFullPayloadReads)
{
    const VOldAprinfoWriter w = testing_support::MakeFullOldV1();
    const Loaded l = LoadV1(w.Bytes());
    ASSERT_TRUE(l.result);
    // The position reaching the writer's size shows the whole payload was consumed.
    EXPECT_EQ(l.position, w.Size());
    const VAprinfo& a = l.aprinfo;
    EXPECT_EQ(a.kmList.Size(), 3u);
    EXPECT_EQ(a.speedList.Size(), 4u);
    EXPECT_EQ(a.speedTmpList.Size(), 4u);
    EXPECT_EQ(a.speedProjList.Size(), 4u);
    EXPECT_EQ(a.pchList.Size(), 3u);
    EXPECT_EQ(a.pntList.Size(), 2u);
    EXPECT_EQ(a.switchList.Size(), 2u);
    EXPECT_EQ(Present(a.crvPassport.curvePlanList).size(), 3u);
    EXPECT_EQ(a.testrunList.Size(), 1u);
    EXPECT_EQ(a.mode, L"Рабочий");
    EXPECT_EQ(a.dirCode, L"12345");
}

}  // namespace oldformat1_test
