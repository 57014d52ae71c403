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
    EXPECT_EQ(dirWay.use_count(), 2);
    EXPECT_EQ(item.direction, 0);
    EXPECT_FALSE(item.aprinfo);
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
    EXPECT_EQ(items[0].dirWay, dirWay);
    EXPECT_EQ(items[0].aprinfo, aprinfo);
    EXPECT_EQ(items[0].host.guid, L"GUID");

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
    EXPECT_EQ(dirWay.use_count(), 2);
}

TEST(HostInfo, IdentifierFromAdapterAddresses)
{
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
    EXPECT_EQ(MakeAdapterHostId(Addresses{universal, smaller}), L"1fmsso66");
    EXPECT_EQ(MakeAdapterHostId(Addresses{local, smaller, local}), ToBase36Unsigned(0x001A2B3C4D5DULL));
    EXPECT_EQ(MakeAdapterHostId(Addresses{local}), ToBase36Unsigned(0xFEFFFFFFFFFFULL));
    EXPECT_EQ(MakeAdapterHostId(Addresses{group, local}), ToBase36Unsigned(0x010000000001ULL));
    EXPECT_EQ(MakeAdapterHostId(Addresses{{0x00, 0x00, 0x00, 0x00, 0x00, 0x01}}), L"1");
    EXPECT_EQ(MakeAdapterHostId(Addresses{{0x00, 0x00, 0x00, 0x00, 0x00, 0x24}}), L"10");
    EXPECT_EQ(MakeAdapterHostId(Addresses{{0x80, 0, 0, 0, 0, 0, 0, 1}}), ToBase36Unsigned(0x8000000000000001ULL));
    EXPECT_EQ(MakeAdapterHostId(Addresses{{0, 0, 0, 0, 0, 0}, {}}), L"");
    EXPECT_EQ(MakeAdapterHostId(Addresses{}), L"");

    VHostInfo host;
    host.guid = L"g";
    VHostInfo taken(std::move(host));
    EXPECT_EQ(taken.guid, L"g");
    EXPECT_TRUE(host.guid.empty() && host.hostId.empty());
}

TEST(RouteItem, FixedStream)
{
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
