/*
 * Tests the route file round trip. VRouteFile::Format turns a list of route sections into text,
 * the fixture's Bytes helper turns its LF line ends into CR LF, and VRouteFile::Parse or Load
 * reads such bytes back against a list of two ways. ExpectSameSections compares what was read with
 * what was written, allowing for metres being written as whole numbers. Further tests cover
 * several cases: a malformed file is refused whole with one fixed message and an empty route;
 * lines naming unknown ways or places outside a way are skipped and reported together; metres are
 * truncated; Format refuses some names; and routes are saved to and loaded from disk.
 */
#include "mv/core/routefile.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/tempdir.h"
#include "mv/core/routeeditor.h"
#include "mv/core/testing/wayobjectlist.h"

namespace routefile_test {

using testing_support::TempDir;

namespace {

// Each test gets a fresh list of two ways, and Parse resolves the ways and points of every line
// against that same list.
class RouteFile : public ::testing::Test {
protected:
    // A line naming a way code not in this list is skipped with a message, so written sections
    // read back only because their ways come from here.
    VWayObjectList list_ = testing_support::MakeWayObjectList(2, 10);

    // From switch 3 to the axis of station 10 on way 1, and from a user
    // point at 3 km 100.7 m to the end of way 2.
    std::vector<VRouteItem> TwoSections()
    {
        std::vector<VRouteItem> route;
        // The editor appends sections to route; in these tests each pair of points added on one
        // way closes one section, so four points give the two sections the comment names.
        VRouteEditor editor(route);
        editor.AddPoint(list_[0].way, *list_[0].switches[2]);
        editor.AddPoint(list_[0].way, *list_[0].stations[0]->axisPoint);
        // The list's user point is copied by value, so setting its coordinate leaves the list's
        // own point at 0 km 0 m.
        VWayPoint user = *list_[1].userPoint;
        // 100.7 m is written as 100, so this round trip also exercises the truncation of metres.
        user.coord = VWayCoord(3, 100.7f);
        editor.AddPoint(list_[1].way, user);
        editor.AddPoint(list_[1].way, *list_[1].endPoint);
        return route;
    }

    // Format ends lines with a bare LF, since a CR LF from it would come out here as CR CR LF;
    // widening each LF gives the bytes Save puts on disk, as the disk test checks. A failing
    // Format fails the test through EXPECT_TRUE but still returns whatever text it produced.
    std::string Bytes(const std::vector<VRouteItem>& route)
    {
        std::string text;
        std::wstring error;
        EXPECT_TRUE(VRouteFile::Format(route, text, error)) << WStringToUtf8(error);
        std::string bytes;
        for (char c : text)
            bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return bytes;
    }
};

// Compares section by section: the way and, for both ends, the kind, the short text and the km
// must match exactly. The written metres are first cut to a whole number, because the file holds
// whole metres.
void ExpectSameSections(const std::vector<VRouteItem>& read, const std::vector<VRouteItem>& written)
{
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].dirWay, written[i].dirWay) << i;
        // Points are compared through the shared pointers' contents rather than their identity,
        // because the read sections own separate points.
        for (auto [a, b] : {std::pair(read[i].startPoint, written[i].startPoint),
                            std::pair(read[i].endPoint, written[i].endPoint)}) {
            EXPECT_EQ(a->kind, b->kind) << i;
            EXPECT_EQ(a->GetShortText(), b->GetShortText()) << i;
            EXPECT_EQ(a->coord.km, b->coord.km) << i;
            // The cast truncates toward zero: 100.7 written must read back as 100.0.
            EXPECT_EQ(a->coord.m, static_cast<float>(static_cast<int>(b->coord.m))) << i;
        }
    }
}

TEST_F(RouteFile, WrittenInCodePageWithCrLfAndReadBackTheSame)
{
    const auto route = TwoSections();
    const std::string bytes = Bytes(route);
    // A header line, the section count and one semicolon-separated line per section, all in CP1251
    // rather than UTF-8.
    EXPECT_EQ(bytes, WStringToCp1251(L"MARCHROUTE\r\n2\r\n"
                                     L"90001;1;0;0;3;600;10;500;0;<Стрелка/3>;0;<Станция 10/ось>\r\n"
                                     L"90001;2;0;0;3;100;11;0;0;<Произвольная точка>;0;<Конец напр.>\r\n"));
    const VRouteFileRead read = VRouteFile::Parse(bytes, list_);
    ASSERT_TRUE(read.ok) << WStringToUtf8(read.message);
    // An empty message means no line was skipped.
    EXPECT_EQ(read.message, L"");
    ExpectSameSections(read.route, route);
    // The file's sections own their points: the list's user point stays.
    EXPECT_EQ(list_[1].userPoint->coord, VWayCoord(0, 0.0f));
    // Different addresses show that Parse made a new point rather than sharing the list's switch.
    EXPECT_NE(read.route[0].startPoint.get(), list_[0].switches[2].get());

    // A UTF-8 copy and one with bare LF read the same.
    std::string utf8 = WStringToUtf8(Cp1251ToWString(bytes));
    // Dropping every CR leaves LF-only line ends.
    std::string lf;
    for (char c : bytes)
        if (c != '\r')
            lf += c;
    for (const std::string& copy : {utf8, lf}) {
        const VRouteFileRead again = VRouteFile::Parse(copy, list_);
        ASSERT_TRUE(again.ok);
        ExpectSameSections(again.route, route);
    }
}

// A user point ends a section as well as starts one: the end's place is
// read from the last two numbers of its line.
TEST_F(RouteFile, ASectionEndingAtAUserPointReadsBackThere)
{
    std::vector<VRouteItem> route;
    VRouteEditor editor(route);
    editor.AddPoint(list_[1].way, *list_[1].startPoint);
    VWayPoint user = *list_[1].userPoint;
    user.coord = VWayCoord(7, 250.0f);
    editor.AddPoint(list_[1].way, user);
    ASSERT_EQ(route.size(), 1u);
    const std::string bytes = Bytes(route);
    // The start of way 2 is written as 1 km 0 m, and it is followed by the user point's 7 km 250
    // m.
    EXPECT_NE(bytes.find(";1;0;7;250;0;"), std::string::npos) << bytes;
    const VRouteFileRead read = VRouteFile::Parse(bytes, list_);
    ASSERT_TRUE(read.ok) << WStringToUtf8(read.message);
    ExpectSameSections(read.route, route);
    ASSERT_EQ(read.route.size(), 1u);
    // The end takes its place from the line, not from the list's user point, which stays at 0 km 0
    // m.
    EXPECT_EQ(read.route[0].endPoint->coord, VWayCoord(7, 250.0f));
}

TEST_F(RouteFile, DamagedFilesAreRefusedWhole)
{
    const std::string good = Bytes(TwoSections());
    // line1 is a valid first section; user is a second section whose start metres are left as %
    // for withUserMetre to fill in.
    const std::string line1 = "90001;1;0;0;3;600;10;500;0;" + WStringToCp1251(L"<Стрелка/3>;0;<Станция 10/ось>");
    const std::string user = "90001;2;0;0;3;%;11;0;0;" + WStringToCp1251(L"<Произвольная точка>;0;<Конец напр.>");
    auto withUserMetre = [&](const std::string& m) { return std::string(user).replace(user.find('%'), 1, m); };
    // A user point ending the section, its km and metres given.
    auto endingAtUser = [](const std::string& km, const std::string& m) {
        return "90001;2;0;0;1;0;" + km + ";" + m + ";0;" + WStringToCp1251(L"<Нач.напр.>;0;<Произвольная точка>");
    };
    // Each case breaks one rule. The header may be other than exactly MARCHROUTE (trailing space,
    // BOM, lower case) or stand alone. The count may be missing or not plain digits (letter, sign,
    // -0, empty, decimal). The count may exceed the lines present, up to overflow. A line may have
    // an extra or a missing field. A metre may not be a whole number. A byte may be one that
    // neither encoding accepts.
    const std::string cases[] = {
        "MARCHROUTE \r\n1\r\n" + line1 + "\r\n",
        "\xEF\xBB\xBF" + good,
        "marchroute\r\n1\r\n" + line1 + "\r\n",
        "MARCHROUTE\r\n",
        "MARCHROUTE",
        "",
        "MARCHROUTE\r\nx\r\n" + line1 + "\r\n",
        "MARCHROUTE\r\n-1\r\n",
        "MARCHROUTE\r\n-0\r\n",
        "MARCHROUTE\r\n+1\r\n" + line1 + "\r\n",
        "MARCHROUTE\r\n\r\n",
        "MARCHROUTE\r\n1.0\r\n" + line1 + "\r\n",
        "MARCHROUTE\r\n3\r\n" + line1 + "\r\n" + line1 + "\r\n",
        "MARCHROUTE\r\n3\r\n" + line1 + "\r\n" + line1,
        "MARCHROUTE\r\n2147483647\r\n" + line1 + "\r\n",
        "MARCHROUTE\r\n99999999999\r\n" + line1 + "\r\n",
        "MARCHROUTE\r\n2\r\n" + line1 + "\r\n" + line1 + ";\r\n",
        "MARCHROUTE\r\n2\r\n" + line1 + "\r\n" + line1.substr(0, line1.rfind(';')) + "\r\n",
        "MARCHROUTE\r\n2\r\n" + line1 + "\r\n" + withUserMetre("1a") + "\r\n",
        "MARCHROUTE\r\n2\r\n" + line1 + "\r\n" + withUserMetre("100.5") + "\r\n",
        "MARCHROUTE\r\n2\r\n" + line1 + "\r\n" + withUserMetre("") + "\r\n",
        "MARCHROUTE\r\n1\r\n" + endingAtUser("7", "2.5") + "\r\n",
        // 0x98 is no letter of CP1251 and no valid UTF-8.
        "MARCHROUTE\r\n1\r\n" + line1 + "\x98\r\n",
    };
    // Every refusal gives the same message and an empty route; no partly read route comes back.
    for (const std::string& bytes : cases) {
        const VRouteFileRead read = VRouteFile::Parse(bytes, list_);
        EXPECT_FALSE(read.ok) << bytes;
        EXPECT_EQ(read.message, L"Выбранный файл не является файлом маршрута") << bytes;
        EXPECT_TRUE(read.route.empty()) << bytes;
    }
    // Just inside: a count below the lines, extra lines ignored, a user
    // point with a sign.
    for (const std::string& bytes : {std::string("MARCHROUTE\r\n1\r\n") + line1 + "\r\n" + line1 + "\r\n",
                                     std::string("MARCHROUTE\r\n0\r\n"), std::string("MARCHROUTE\r\n0"),
                                     "MARCHROUTE\n1\n" + withUserMetre("+100"),
                                     "MARCHROUTE\r\n1\r\n" + withUserMetre("-0") + "\r\n",
                                     "MARCHROUTE\r\n1\r\n" + endingAtUser("7", "250") + "\r\n"}) {
        // Accepted cases: a count below the lines present reads just that many; a zero count may
        // have or lack a line end; LF-only ends are allowed; a signed metre (+100, -0) is allowed,
        // though a signed count is not; and a whole end metre is allowed.
        const VRouteFileRead read = VRouteFile::Parse(bytes, list_);
        EXPECT_TRUE(read.ok) << bytes;
    }
}

TEST_F(RouteFile, UnknownAndOutsideLinesAreSkippedInOneMessage)
{
    const std::string name = WStringToCp1251(L";0;<Нач.напр.>;0;<Конец напр.>");
    // Five lines: one with an unknown way code, one valid section of way 1, and three of way 2
    // that the parser finds outside the way. Only the second becomes a section, and ok stays true.
    const std::string bytes = "MARCHROUTE\r\n5\r\n"
                              "77777;1;0;0;3;600;10;500" + name + "\r\n"
                              "90001;1;0;0;1;0;11;0" + name + "\r\n"
                              "90001;2;0;0;0;999;11;0" + name + "\r\n"
                              "90001;2;0;0;11;1;5;0" + name + "\r\n"
                              "90001;2;0;0;1;0;11;0;0;" + WStringToCp1251(L"<Стрелка/99>;0;<Конец напр.>") + "\r\n";
    const VRouteFileRead read = VRouteFile::Parse(bytes, list_);
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.route.size(), 1u);
    EXPECT_EQ(read.route[0].dirWay, list_[0].way);
    // Each skipped line is named by its place in the file, its way code and way, and its ends as
    // km.m with unpadded metres (km 11, m 1 shows as 11.1, and km 11, m 0 as 11.0). The reason
    // follows, and entries are separated by blank lines.
    EXPECT_EQ(read.message,
              L"Участок #1 (77777-1; 3.600 - 10.500) не добавлен в маршрут.\n\nНеизвестные направление-путь.\n\n"
              L"Участок #3 (90001-2; 0.999 - 11.0) не добавлен в маршрут.\n\n"
              L"Участок маршрута не укладывается в пределы участка пути.\n\n"
              L"Участок #4 (90001-2; 11.1 - 5.0) не добавлен в маршрут.\n\n"
              L"Участок маршрута не укладывается в пределы участка пути.\n\n"
              L"Участок #5 (90001-2; 1.0 - 11.0) не добавлен в маршрут.\n\n"
              L"Участок маршрута не укладывается в пределы участка пути.");

    // Beyond twenty skipped lines the rest are counted.
    struct Many {
        int skipped;
        int named;
        const wchar_t* counted;  // the count's line, or none
    };
    // Up to twenty skipped lines are named; from the 21st on they are only counted, so 23 skipped
    // lines give entries up to #20 and a count of 3.
    for (const Many c : {Many{20, 20, nullptr}, Many{21, 20, L"Не добавлено ещё участков: 1"},
                         Many{23, 20, L"Не добавлено ещё участков: 3"}}) {
        std::string many = "MARCHROUTE\r\n" + std::to_string(c.skipped) + "\r\n";
        for (int i = 0; i < c.skipped; ++i)
            many += "77777;1;0;0;3;600;10;500" + name + "\r\n";
        const VRouteFileRead manyRead = VRouteFile::Parse(many, list_);
        ASSERT_TRUE(manyRead.ok) << c.skipped;
        EXPECT_NE(manyRead.message.find(L"Участок #" + std::to_wstring(c.named) + L" "), std::wstring::npos)
            << c.skipped;
        EXPECT_EQ(manyRead.message.find(L"Участок #" + std::to_wstring(c.named + 1) + L" "), std::wstring::npos)
            << c.skipped;
        const size_t counted = manyRead.message.find(L"Не добавлено ещё");
        if (c.counted) {
            ASSERT_NE(counted, std::wstring::npos) << c.skipped;
            // The count closes the message as its own paragraph after a blank line.
            EXPECT_EQ(manyRead.message.substr(counted - 2), std::wstring(L"\n\n") + c.counted);
        } else {
            EXPECT_EQ(counted, std::wstring::npos) << c.skipped;
        }
    }
}

// Metres are written truncated toward zero; a value no whole number of 32
// bits holds is written as 0, never as whatever the conversion makes of it.
TEST_F(RouteFile, MetresWrittenWholeWithin32Bits)
{
    struct Case {
        float m;
        const char* written;
    };
    // 2^31 and the next float below -2^31 do not fit an int32 and are written as 0, as are NaN and
    // both infinities; -0.5 truncates to 0 with no sign.
    const Case cases[] = {
        {100.7f, "100"},
        {-100.7f, "-100"},
        {-0.5f, "0"},
        {2147483520.0f, "2147483520"},  // the largest float below 2^31
        {2147483648.0f, "0"},
        {-2147483648.0f, "-2147483648"},
        {-2147483904.0f, "0"},  // the next float below -2^31
        {std::numeric_limits<float>::quiet_NaN(), "0"},
        {std::numeric_limits<float>::infinity(), "0"},
        {-std::numeric_limits<float>::infinity(), "0"},
    };
    for (const Case& c : cases) {
        auto route = TwoSections();
        // This changes the second section's start, the user point, whose metres are the sixth
        // field of its line.
        route[1].startPoint->coord.m = c.m;
        const std::string bytes = Bytes(route);
        const std::string expected = "\r\n90001;2;0;0;3;" + std::string(c.written) + ";11;0;";
        EXPECT_NE(bytes.find(expected), std::string::npos) << c.m << "\n" << bytes;
    }
}

TEST_F(RouteFile, TextsThatWouldReadBackOtherwiseAreRefused)
{
    // A semicolon or a line break in a name would split the field or the line when it is read
    // back, and characters outside CP1251 cannot be written. Format refuses each of these and
    // quotes the name in its error.
    for (const std::wstring& name : {std::wstring(L"Дальняя;Ближняя"), std::wstring(L"Дальняя\r\nБлижняя"),
                                     std::wstring(L"Дальняя\nБлижняя"), std::wstring(L"北京")}) {
        auto route = TwoSections();
        // The end is replaced by a new copy of the station axis point, so the rename leaves the
        // list's own point unchanged.
        route[0].endPoint = std::make_shared<VWayPoint>(*list_[0].stations[0]->axisPoint);
        route[0].endPoint->name = name;
        std::string text;
        std::wstring error;
        EXPECT_FALSE(VRouteFile::Format(route, text, error));
        EXPECT_NE(error.find(name), std::wstring::npos);
    }
    auto route = TwoSections();
    // The way is copied before its code is changed, so the list's way keeps its code; a semicolon
    // in the way code is refused as well.
    route[1].dirWay = std::make_shared<VDirWay>(*route[1].dirWay);
    route[1].dirWay->wayCode = L"2;1";
    std::string text;
    std::wstring error;
    EXPECT_FALSE(VRouteFile::Format(route, text, error));
}

TEST_F(RouteFile, SavedWholeAndLoadedFromDisk)
{
    TempDir dir;
    // The Cyrillic file name checks that a wide path reaches the disk intact for both Save and
    // Load.
    const std::wstring path = dir.wfile(L"маршрут.MCH");
    const auto route = TwoSections();
    std::wstring error;
    ASSERT_TRUE(VRouteFile::Save(path, route, error));
    // Save writes exactly the bytes Format gives once its line ends are CR LF.
    EXPECT_EQ(testing_support::ReadBytes(WStringToUtf8(path)), Bytes(route));
    const VRouteFileRead read = VRouteFile::Load(path, list_);
    ASSERT_TRUE(read.ok);
    ExpectSameSections(read.route, route);

    // A missing file and a folder that doesn't exist each fail with their own fixed message.
    const VRouteFileRead missing = VRouteFile::Load(dir.wfile(L"нет.MCH"), list_);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, L"Не удалось прочитать выбранный файл");
    EXPECT_FALSE(VRouteFile::Save(dir.wfile(L"нет/маршрут.MCH"), route, error));
    EXPECT_EQ(error, L"Не открыть для записи выбранный файл");
}

}  // namespace

}  // namespace routefile_test
