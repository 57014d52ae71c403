/*
 * Checks the route data types: VDirWay and VWayPoint defaults and texts, and VRouteItem direction,
 * range test and move behaviour. It also covers the adapter-based host identifier in VHostInfo and
 * CreateFixedStream formatting. Point() builds a shared VWayPoint at a given coordinate, and most
 * tests build a VRouteItem from a fresh VDirWay and two such points. Table-driven cases print
 * their inputs on failure so the failing row can be found.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/aprinfo/hostinfo.h"
#include "calclib/aprinfo/routeitem.h"

namespace routeitem_test {

namespace {

std::shared_ptr<VWayPoint> Point(int km, float m)
{
    auto p = std::make_shared<VWayPoint>();
    p->coord = VWayCoord(km, m);
    return p;
}

TEST(RouteItem, NewItemAndDefaultStates)
{
    // Defaults are -1 in wayId and wayType, recSize 20 and zero coordinates. A point defaults to
    // kind 7, which GetWayPointKindName maps to 'точка не указана'.
    const VDirWay way;
    EXPECT_TRUE(way.dirCode.empty() && way.wayCode.empty() && way.dirName.empty() && way.siteCode.empty());
    EXPECT_EQ(way.wayId, -1);
    EXPECT_EQ(way.range.recSize, 20);
    EXPECT_EQ(way.range.begin, VWayCoord(0, 0.0f));
    EXPECT_EQ(way.wayType, -1);
    const VWayPoint point;
    EXPECT_EQ(point.kind, 7);
    EXPECT_EQ(point.coord, VWayCoord(0, 0.0f));
    EXPECT_EQ(point.markFlag, 0);

    auto dirWay = std::make_shared<VDirWay>();
    auto start = Point(1, 0);
    auto end = Point(2, 0);
    const VRouteItem item(dirWay, start, end);
    // The item holds its own reference to the way, so the count is 2 together with dirWay.
    EXPECT_EQ(dirWay.use_count(), 2);
    EXPECT_EQ(item.direction, 0);
    EXPECT_FALSE(item.aprinfo);
    // A new item takes its host ID from GetAdapterHostId(), with registration fields empty and
    // both day limits at INT32_MAX.
    EXPECT_EQ(item.host.hostId, GetAdapterHostId());
    EXPECT_TRUE(item.host.guid.empty());
    EXPECT_TRUE(item.host.fragment.empty());
    EXPECT_TRUE(item.baseEntry.name.empty() && item.baseEntry.server.empty() && item.baseEntry.database.empty() &&
                item.baseEntry.ridesFolder.empty());
    EXPECT_EQ(item.baseEntry.backupDays, 2147483647);
    EXPECT_EQ(item.baseEntry.checkDays, 2147483647);
}

TEST(RouteItem, DirectionFollowsThePoints)
{
    struct Case {
        int startKm;
        float startM;
        int endKm;
        float endM;
        int32_t own;
        int32_t expected;
    };
    // A nonzero own direction is returned as it is. With 0, the sign comes from comparing start
    // and end: 12/400 -> 12/300 gives -1, and equal points give 0.
    const Case cases[] = {
        {12, 400, 12, 300, 0, -1}, {12, 300, 12, 400, 0, 1}, {12, 400, 12, 400, 0, 0},
        {11, 900, 12, 0, 0, 1},    {13, 0, 12, 999, 0, -1},  {12, 400, 12, 300, 1, 1},
        {10, 0, 12, 0, -1, -1},
    };
    for (const Case& c : cases) {
        VRouteItem item(std::make_shared<VDirWay>(), Point(c.startKm, c.startM), Point(c.endKm, c.endM));
        item.direction = c.own;
        EXPECT_EQ(item.GetKmDirection(), c.expected) << c.startKm << "/" << c.startM << " -> " << c.endKm << "/"
                                                     << c.endM << " own " << c.own;
    }
    // Without a start point there is nothing to compare, so the direction is 0.
    VRouteItem missing(std::make_shared<VDirWay>(), nullptr, Point(1, 0));
    EXPECT_EQ(missing.GetKmDirection(), 0);
}

TEST(RouteItem, MoveTakesEverythingOver)
{
    auto dirWay = std::make_shared<VDirWay>();
    auto start = Point(12, 400);
    auto end = Point(12, 300);
    auto aprinfo = std::make_shared<VAprinfo>(1);
    std::vector<VRouteItem> items;
    items.emplace_back(dirWay, start, end);
    items[0].direction = -1;
    items[0].aprinfo = aprinfo;
    items[0].host.guid = L"GUID";
    items[0].host.fragment = L"FRAG";
    items[0].baseEntry.name = L"База";
    items[0].baseEntry.database = L"/data/base.fdb";
    items[0].baseEntry.backupDays = 7;
    // Growth moves the items it holds.
    for (int i = 0; i < 20; ++i)
        items.emplace_back(std::make_shared<VDirWay>(), Point(i, 0), Point(i + 1, 0));
    // These checks run after the vector has grown past its first capacity, and show the item kept
    // its pointers and strings through the moves.
    EXPECT_EQ(items[0].dirWay, dirWay);
    EXPECT_EQ(items[0].aprinfo, aprinfo);
    EXPECT_EQ(items[0].host.guid, L"GUID");

    // Move construction leaves the source's shared pointers null and its strings empty. The
    // integer fields backupDays and direction keep their values in the source.
    VRouteItem moved(std::move(items[0]));
    EXPECT_FALSE(items[0].dirWay);
    EXPECT_FALSE(items[0].startPoint);
    EXPECT_FALSE(items[0].endPoint);
    EXPECT_FALSE(items[0].aprinfo);
    EXPECT_TRUE(items[0].host.hostId.empty() && items[0].host.guid.empty() && items[0].host.fragment.empty());
    EXPECT_TRUE(items[0].baseEntry.name.empty() && items[0].baseEntry.database.empty());
    EXPECT_EQ(items[0].baseEntry.backupDays, 7);
    EXPECT_EQ(items[0].direction, -1);

    EXPECT_EQ(moved.dirWay, dirWay);
    EXPECT_EQ(moved.startPoint, start);
    EXPECT_EQ(moved.endPoint, end);
    EXPECT_EQ(moved.aprinfo, aprinfo);
    EXPECT_EQ(moved.direction, -1);
    EXPECT_EQ(moved.host.guid, L"GUID");
    EXPECT_EQ(moved.host.fragment, L"FRAG");
    EXPECT_EQ(moved.baseEntry.name, L"База");
    EXPECT_EQ(moved.baseEntry.backupDays, 7);
    EXPECT_EQ(moved.baseEntry.checkDays, 2147483647);
    // Only the local dirWay and moved hold the way now; the moved-from item released its
    // reference.
    EXPECT_EQ(dirWay.use_count(), 2);
}

TEST(RouteTexts, WayAndRange)
{
    VDirWay way;
    way.dirCode = L"12001";
    way.wayCode = L"1";
    way.dirName = L"Москва - Тверь";
    way.siteCode = L"17";
    way.range.begin = VWayCoord(5, 999.6f);
    way.range.end = VWayCoord(7, 300.5f);
    // The metre is rounded and the kilometre never carried; halves go up.
    EXPECT_EQ(FormatWayCoordRange(way.range), L"5 км 1000 м - 7 км 301 м");
    // The short text is dirCode-wayCode followed by dirName in brackets; GetText appends the
    // range.
    EXPECT_EQ(way.GetShortText(), L"12001-1 (Москва - Тверь)");
    EXPECT_EQ(way.GetText(), L"12001-1 (Москва - Тверь) 5 км 1000 м - 7 км 301 м");
    // Registration keys are a JSON-style fragment of three quoted pairs: siteCode as siteid,
    // dirCode as upnom and wayCode as putnom.
    EXPECT_EQ(way.GetRegistrationKeys(), L"\"siteid\": \"17\", \"upnom\": \"12001\", \"putnom\": \"1\"");
    way.dirName.clear();
    // An empty name still leaves the brackets.
    EXPECT_EQ(way.GetShortText(), L"12001-1 ()");
}

TEST(RouteTexts, PointKinds)
{
    struct Case {
        int32_t kind;
        const wchar_t* name;
        const wchar_t* shortText;
        const wchar_t* text;  // without the mark
    };
    // Kinds 1 to 3 print the point's name and number, and kind 4 prints its text. Kinds 8 and -1
    // give an empty name and short text. The coordinate 12.4 m prints as 12 м.
    const Case cases[] = {
        {0, L"начало пути", L"<Нач.напр.>", L"3 км 12 м: начало пути"},
        {1, L"начало", L"<Клин/начало>", L"3 км 12 м: Клин (2) - начало"},
        {2, L"ось", L"<Клин/ось>", L"3 км 12 м: Клин (2) - ось"},
        {3, L"конец", L"<Клин/конец>", L"3 км 12 м: Клин (2) - конец"},
        {4, L"стрелка", L"<Стрелка/2>", L"3 км 12 м: стрелка 2 у поста"},
        {5, L"конец пути", L"<Конец напр.>", L"3 км 12 м: конец пути"},
        {6, L"произв. точка", L"<Произвольная точка>", L"3 км 12 м: произв. точка"},
        {7, L"точка не указана", L"<Неуказанная точка>", L"3 км 12 м: точка не указана"},
        {8, L"", L"", L"3 км 12 м: "},
        {-1, L"", L"", L"3 км 12 м: "},
    };
    for (const Case& c : cases) {
        VWayPoint p;
        p.kind = c.kind;
        p.name = L"Клин";
        p.number = L"2";
        p.text = L"стрелка 2 у поста";
        p.coord = VWayCoord(3, 12.4f);
        EXPECT_EQ(GetWayPointKindName(c.kind), c.name) << c.kind;
        EXPECT_EQ(p.GetShortText(), c.shortText) << c.kind;
        EXPECT_EQ(p.GetText(false), c.text) << c.kind;
        // With a mark requested, markFlag 0 adds [нач.уч.] and markFlag 5 adds [метка оп.].
        EXPECT_EQ(p.GetText(true), std::wstring(c.text) + L" [нач.уч.]") << c.kind;
        p.markFlag = 5;
        EXPECT_EQ(p.GetText(true), std::wstring(c.text) + L" [метка оп.]") << c.kind;
    }
}

TEST(RouteItem, ContainsBothBoundsInTheRightOrder)
{
    struct Case {
        int startKm;
        int endKm;
        int32_t direction;
        VWayCoord x;
        bool inside;
    };
    // With direction 0 the bounds may come in either order, and both ends are inclusive. Direction
    // 1 requires start <= x <= end, so 12 -> 10 with direction 1 excludes 11 km.
    const Case cases[] = {
        {10, 12, 0, VWayCoord(10, 0), true},   {10, 12, 0, VWayCoord(12, 0), true},
        {10, 12, 0, VWayCoord(9, 999.9f), false}, {10, 12, 0, VWayCoord(12, 0.1f), false},
        {12, 10, 0, VWayCoord(11, 0), true},   {12, 10, 0, VWayCoord(12, 0), true},
        {10, 12, 1, VWayCoord(11, 500), true}, {12, 10, 1, VWayCoord(11, 0), false},
        // Direction -1 with the start before the end: the test is end <= x <= start.
        {10, 12, -1, VWayCoord(11, 0), false}, {10, 12, -1, VWayCoord(10, 0), false},
        {12, 10, -1, VWayCoord(11, 0), true},
        // Both points equal and no direction: only the point itself.
        {10, 10, 0, VWayCoord(10, 0), true},   {10, 10, 0, VWayCoord(10, 0.5f), false},
    };
    for (const Case& c : cases) {
        VRouteItem item(std::make_shared<VDirWay>(), Point(c.startKm, 0), Point(c.endKm, 0));
        item.direction = c.direction;
        EXPECT_EQ(item.Contains(c.x), c.inside)
            << c.startKm << " -> " << c.endKm << " dir " << c.direction << " x " << c.x.km << "/" << c.x.m;
    }
    // A missing start or end point makes Contains return false here.
    EXPECT_FALSE(VRouteItem(std::make_shared<VDirWay>(), nullptr, Point(1, 0)).Contains(VWayCoord(1, 0)));
    EXPECT_FALSE(VRouteItem(std::make_shared<VDirWay>(), Point(1, 0), nullptr).Contains(VWayCoord(1, 0)));
}

TEST(HostInfo, IdentifierFromAdapterAddresses)
{
    // ToBase36Unsigned writes lowercase digits and maps 0 to an empty string, not '0'.
    EXPECT_EQ(ToBase36Unsigned(0), L"");
    EXPECT_EQ(ToBase36Unsigned(1), L"1");
    EXPECT_EQ(ToBase36Unsigned(35), L"z");
    EXPECT_EQ(ToBase36Unsigned(36), L"10");
    EXPECT_EQ(ToBase36Unsigned(0x001A2B3C4D5EULL), L"1fmsso66");
    EXPECT_EQ(ToBase36Unsigned(UINT64_MAX), L"3w5e11264sgsf");

    using Addresses = std::vector<std::vector<uint8_t>>;
    const std::vector<uint8_t> universal{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    const std::vector<uint8_t> smaller{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5D};
    const std::vector<uint8_t> local{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::vector<uint8_t> group{0x01, 0x00, 0x00, 0x00, 0x00, 0x01};
    // Address bytes are read big-endian into 64 bits. An address without the locally administered
    // bit (0x02 in the first byte) wins over local ones, even if it is a group address. With two
    // such addresses the test expects ...5E, which is both first and larger. With only local
    // addresses, the local one is used.
    EXPECT_EQ(MakeAdapterHostId(Addresses{universal, smaller}), L"1fmsso66");
    EXPECT_EQ(MakeAdapterHostId(Addresses{local, smaller, local}), ToBase36Unsigned(0x001A2B3C4D5DULL));
    EXPECT_EQ(MakeAdapterHostId(Addresses{local}), ToBase36Unsigned(0xFEFFFFFFFFFFULL));
    EXPECT_EQ(MakeAdapterHostId(Addresses{group, local}), ToBase36Unsigned(0x010000000001ULL));
    EXPECT_EQ(MakeAdapterHostId(Addresses{{0x00, 0x00, 0x00, 0x00, 0x00, 0x01}}), L"1");
    EXPECT_EQ(MakeAdapterHostId(Addresses{{0x00, 0x00, 0x00, 0x00, 0x00, 0x24}}), L"10");
    EXPECT_EQ(MakeAdapterHostId(Addresses{{0x80, 0, 0, 0, 0, 0, 0, 1}}), ToBase36Unsigned(0x8000000000000001ULL));
    // An all-zero address plus an empty one gives an empty ID, as does an empty list.
    EXPECT_EQ(MakeAdapterHostId(Addresses{{0, 0, 0, 0, 0, 0}, {}}), L"");
    EXPECT_EQ(MakeAdapterHostId(Addresses{}), L"");
    // A locally administered group address is still local; an address
    // longer than 8 bytes counts by its first 8.
    EXPECT_EQ(MakeAdapterHostId(Addresses{{0x03, 0, 0, 0, 0, 9}, {0, 0, 0, 0, 0, 2}}), L"2");
    EXPECT_EQ(MakeAdapterHostId(Addresses{{0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF}}), L"1");

    VHostInfo host;
    host.guid = L"g";
    VHostInfo taken(std::move(host));
    EXPECT_EQ(taken.guid, L"g");
    // The moved-from host is left with empty strings.
    EXPECT_TRUE(host.guid.empty() && host.hostId.empty());
}

TEST(HostInfo, TextsAndClearedRegistration)
{
    VHostInfo host;
    host.hostId = L"1fmsso66";
    // ToString joins hostId, guid and fragment with ' : ', so empty fields leave bare separators.
    EXPECT_EQ(host.GetGuidText(), L"GUID:  / FRAG: ");
    EXPECT_EQ(host.ToString(), L"1fmsso66 :  : ");
    host.guid = L"s2k1";
    host.fragment = L"s2k9";
    EXPECT_EQ(host.GetGuidText(), L"GUID: s2k1 / FRAG: s2k9");
    EXPECT_EQ(host.ToString(), L"1fmsso66 : s2k1 : s2k9");
    const VHostInfo copy = host;
    // ClearRegistration keeps hostId but empties guid and fragment. The copy made earlier keeps
    // all three values.
    host.ClearRegistration();
    EXPECT_EQ(host.hostId, L"1fmsso66");
    EXPECT_TRUE(host.guid.empty() && host.fragment.empty());
    EXPECT_EQ(copy.ToString(), L"1fmsso66 : s2k1 : s2k9");
}

TEST(RouteItem, FixedStream)
{
    // The argument is the number of fixed digits after the point: 2 pads 1.5 to 1.50 and 0 rounds
    // 2.4 to 2. A negative value leaves the default general format, where 0.000001 prints as
    // 1e-06.
    auto two = CreateFixedStream(2);
    two << 1.5;
    EXPECT_EQ(two.str(), L"1.50");
    auto zero = CreateFixedStream(0);
    zero << 2.4;
    EXPECT_EQ(zero.str(), L"2");
    auto general = CreateFixedStream(-1);
    general << 1.5 << L" " << 0.000001;
    EXPECT_EQ(general.str(), L"1.5 1e-06");
}

}  // namespace

}  // namespace routeitem_test
