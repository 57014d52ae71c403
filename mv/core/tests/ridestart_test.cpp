/*
 * Tests the steps that start a ride over a route of sections: where the warning or exit point goes
 * on a section's marker list, how a database is recognised as the same one, which menu items a
 * riding window enables, and how a section without a kilometre grid cuts or cancels the route.
 * Sections are loaded in turn, as the riding window loads them, and each one marks its exit point
 * only after its grid is known.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <optional>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/aprinfo/testing/makeway.h"
#include "dblib/baselist.h"
#include "mv/core/commands.h"
#include "mv/core/ridestart.h"

namespace ridestart_test {

namespace {

using namespace testing_support;

// One ChooseExitPoint case: the section's index and the route's section count, whether the exit is
// immediate, and the absolute point expected, or none.
struct ExitCase {
    const char* name;
    VWayCoord start;
    VWayCoord end;
    std::size_t section;
    std::size_t sections;
    bool immediate;
    std::optional<double> expected;
};

// Builds a section of way 15201-1 between two coordinates. Tests that need other ways copy the way
// object before changing it, so the sections do not share one.
VRouteItem Section(VWayCoord start, VWayCoord end)
{
    auto way = std::make_shared<VDirWay>();
    way->dirCode = L"15201";
    way->wayCode = L"1";
    way->dirName = L"Тестовое";
    auto from = std::make_shared<VWayPoint>();
    from->coord = start;
    auto to = std::make_shared<VWayPoint>();
    to->coord = end;
    return VRouteItem(way, from, to);
}

}  // namespace

// With the end at 5000, the point lies 1000 before the end when the coordinate grows along the
// section, and 1000 after it when the coordinate falls or stays equal. An immediate exit is the
// end itself, and the last section gets no point. Kilometres are compared first, then metres, so
// {3, 100} to {3, 100.5} counts as increasing.
TEST(RideStartTest, ExitPointLiesBeforeTheEndInTheDirectionOfTravel)
{
    const double end = 5000.0;
    const ExitCase cases[] = {
        {"increasing", {1, 0}, {5, 0}, 0, 2, false, end - 1000},
        {"same km, greater metre", {3, 100}, {3, 100.5f}, 0, 2, false, end - 1000},
        {"same km, smaller metre", {3, 100.5f}, {3, 100}, 0, 2, false, end + 1000},
        {"decreasing", {5, 0}, {1, 0}, 0, 2, false, end + 1000},
        {"equal points", {3, 100}, {3, 100}, 0, 2, false, end + 1000},
        {"immediate", {1, 0}, {5, 0}, 0, 2, true, end},
        {"middle of three", {1, 0}, {5, 0}, 1, 3, false, end - 1000},
        {"last section", {1, 0}, {5, 0}, 1, 2, false, std::nullopt},
        {"only section, immediate", {1, 0}, {5, 0}, 0, 1, true, std::nullopt},
    };
    for (const ExitCase& c : cases)
        EXPECT_EQ(ChooseExitPoint(c.section, c.sections, c.start, c.end, end, c.immediate), c.expected) << c.name;
}

// The marker list is split at the point into two records: value 1 from -FLT_MAX up to the point,
// and -1 from the point to FLT_MAX.
TEST(RideStartTest, MarkedExitPointSplitsTheMarkerListAndIsLogged)
{
    VAprinfo aprinfo = MakeWay(1, 6);
    const VRouteItem item = Section({1, 0}, {4, 500});
    LogCapture log;
    const std::optional<double> point = MarkExitPoint(aprinfo, item, 0, 2, false);
    ASSERT_TRUE(point);
    // On this way the end at 4 km 500 m maps to 3500, so the warning point is 2500, as the log
    // line shows.
    const double endAbs = aprinfo.GetAbsCoord({4, 500}, false);
    EXPECT_DOUBLE_EQ(*point, endAbs - 1000);
    ASSERT_EQ(aprinfo.chrouteList.Size(), 2u);
    const auto& before = aprinfo.chrouteList.records[0];
    const auto& after = aprinfo.chrouteList.records[1];
    EXPECT_EQ(before.base, -FLT_MAX);
    EXPECT_EQ(before.end, *point);
    EXPECT_EQ(before.value, 1);
    EXPECT_EQ(after.base, *point);
    EXPECT_EQ(after.end, FLT_MAX);
    EXPECT_EQ(after.value, -1);
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Добавили точку предупреждения о съезде 2500.00"));

    VAprinfo immediate = MakeWay(1, 6);
    log.Restart();
    // An immediate exit marks the end itself, 3500, and is logged as an exit point rather than a
    // warning point.
    EXPECT_EQ(MarkExitPoint(immediate, item, 0, 2, true), endAbs);
    EXPECT_TRUE(log.Contains(VLOG_INFO, L"Добавили точку съезда 3500.00"));

    VAprinfo last = MakeWay(1, 6);
    // The last section gets no point, and its list stays empty.
    EXPECT_FALSE(MarkExitPoint(last, item, 1, 2, false));
    EXPECT_EQ(last.chrouteList.Size(), 0u);
}

TEST(RideStartTest, SameDatabaseComparesLocalhostAsTheLocalAddress)
{
    VBaseListEntry entry;
    entry.server = L"localhost";
    entry.database = L"/data/base.fdb";
    EXPECT_TRUE(IsSameDatabase(L"127.0.0.1", L"/data/base.fdb", entry));
    EXPECT_TRUE(IsSameDatabase(L"localhost", L"/data/base.fdb", entry));
    EXPECT_FALSE(IsSameDatabase(L"127.0.0.1", L"/data/other.fdb", entry));
    EXPECT_FALSE(IsSameDatabase(L"10.0.0.1", L"/data/base.fdb", entry));
    entry.server.clear();
    EXPECT_TRUE(IsSameDatabase(L"", L"/data/base.fdb", entry));
    EXPECT_FALSE(IsSameDatabase(L"127.0.0.1", L"/data/base.fdb", entry));
}

// Sections from the given index onward are listed as left out. Index 1 omits way 1 and lists ways
// 2 and 3, separated by a semicolon.
TEST(RideStartTest, TextsOfARouteCutForWantOfAKilometreGrid)
{
    std::vector<VRouteItem> route = {Section({1, 0}, {2, 0}), Section({2, 0}, {3, 0}), Section({3, 0}, {4, 0})};
    route[1].dirWay = std::make_shared<VDirWay>(*route[1].dirWay);
    route[1].dirWay->wayCode = L"2";
    route[2].dirWay = std::make_shared<VDirWay>(*route[2].dirWay);
    route[2].dirWay->wayCode = L"3";
    EXPECT_EQ(MakeNoKmGridText(L"15201-1"), L"Для направления/пути 15201-1 недоступна километровая сетка");
    const std::wstring left = MakeSectionsLeftOutText(route, 1);
    EXPECT_EQ(left.find(L"15201-1 "), std::wstring::npos) << left;
    EXPECT_NE(left.find(L"15201-2 (Тестовое);"), std::wstring::npos) << left;
    EXPECT_NE(left.find(L"15201-3 (Тестовое)"), std::wstring::npos) << left;
}

// The sections loaded in turn as the window does, each with or without its
// kilometre grid: the first without one decides what becomes of the ride.
TEST(RideStartTest, ASectionWithoutAKilometreGridCutsTheRoute)
{
    struct Case {
        const char* name;
        std::vector<bool> grids;
        VKmGridCut outcome;
        std::size_t kept;  // sections left in the route
    };
    // A missing grid on the first section cancels the ride whole. On a later section the route is
    // cut to the sections before it, so the count kept equals the index of the missing grid.
    const Case cases[] = {
        {"none missing", {true, true, true}, VKmGridCut::Kept, 3},
        {"first", {false, true, true}, VKmGridCut::Cancelled, 3},
        {"middle", {true, false, true}, VKmGridCut::Cut, 1},
        {"last", {true, true, false}, VKmGridCut::Cut, 2},
        {"all", {false, false, false}, VKmGridCut::Cancelled, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<VRouteItem> route = {Section({1, 0}, {2, 0}), Section({2, 0}, {3, 0}),
                                         Section({3, 0}, {4, 0})};
        const std::size_t sections = route.size();
        LogCapture log;
        VKmGridCut outcome = VKmGridCut::Kept;
        std::size_t missing = 0;
        // Loading stops at the first section without a grid; VAprinfo(1) has no kilometre grid
        // here, while MakeWay(1, 6) has one.
        for (std::size_t i = 0; i < route.size() && outcome == VKmGridCut::Kept; ++i) {
            VAprinfo aprinfo = c.grids[i] ? MakeWay(1, 6) : VAprinfo(1);
            outcome = CutRouteAtMissingKmGrid(route, i, aprinfo);
            if (outcome != VKmGridCut::Kept) {
                missing = i;
                break;
            }
            // Exit points are marked with the original section count, so the section that becomes
            // last after a cut already had one. The checks below expect the cut to have removed
            // it.
            MarkExitPoint(aprinfo, route[i], i, sections, false);
            route[i].aprinfo = std::make_shared<VAprinfo>(aprinfo);
        }
        EXPECT_EQ(outcome, c.outcome);
        ASSERT_EQ(route.size(), c.kept);
        if (c.outcome == VKmGridCut::Kept) {
            EXPECT_TRUE(log.TextsAtLevel(VLOG_ERROR).empty());
            continue;
        }
        EXPECT_TRUE(log.Contains(VLOG_ERROR, L"недоступна километровая сетка"));
        // The line listing the sections left out is logged only when the route is cut, not when
        // the ride is cancelled.
        EXPECT_EQ(log.Contains(VLOG_ERROR, L"не будут проезжены"), c.outcome == VKmGridCut::Cut);
        if (c.outcome == VKmGridCut::Cancelled)
            continue;
        EXPECT_EQ(missing, c.kept);
        // The new last section has no exit point; those before keep theirs.
        EXPECT_EQ(route.back().aprinfo->chrouteList.Size(), 0u);
        for (std::size_t i = 0; i + 1 < route.size(); ++i)
            EXPECT_EQ(route[i].aprinfo->chrouteList.Size(), 2u) << i;
    }
}

// For every data source while riding, exit, setup, detection options and database connection are
// off, and stop, restart and notifications are on. Pause is on for the file sources only, not for
// the network source.
TEST(RideStartTest, MenuStatesOfARidingWindow)
{
    // Collapses the id and state pairs into a map so each item can be looked up; a repeated id
    // keeps its last state.
    const auto states = [](int source) {
        std::map<int, bool> map;
        for (const auto& [id, on] : GetRidingMenuStates(source))
            map[id] = on;
        return map;
    };
    for (int source : {kDataSourceInmFast, kDataSourceInmRide, kDataSourceNetwork}) {
        const std::map<int, bool> s = states(source);
        EXPECT_FALSE(s.at(kIdExit));
        EXPECT_TRUE(s.at(kIdStopRide));
        EXPECT_EQ(s.at(kIdPause), source != kDataSourceNetwork) << source;
        EXPECT_TRUE(s.at(kIdRestart));
        EXPECT_TRUE(s.at(kIdNotifications));
        EXPECT_FALSE(s.at(kIdSetup));
        EXPECT_FALSE(s.at(kIdDetectOptions));
        EXPECT_FALSE(s.at(kIdConnectDatabase));
        // The change items follow the ride's own state.
        EXPECT_EQ(s.count(kIdChangeNow), 0u);
    }
}

}  // namespace ridestart_test
