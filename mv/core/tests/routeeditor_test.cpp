/*
 * Tests VRouteEditor, which edits a route vector it holds by reference. AddPoint opens a section
 * or closes the open one, AddWay appends a whole way to a closed route, and RemoveFirst,
 * RemoveLast and ReverseLast change its ends. A rejected edit returns a message and leaves the
 * route unchanged, while success returns an empty string. In the fixture's list, a whole way runs
 * from 1 km to 11 km.
 */
#include "mv/core/routeeditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mv/core/testing/wayobjectlist.h"

namespace routeeditor_test {

namespace {

// route_ is declared before editor_, so it already exists when the editor binds to it.
class RouteEditor : public ::testing::Test {
protected:
    VWayObjectList list_ = testing_support::MakeWayObjectList(2, 10);
    std::vector<VRouteItem> route_;
    VRouteEditor editor_{route_};

    VWayObjects& Way(size_t i) { return list_[i]; }
    // Copies the way's user point and moves only the copy, so the list's own point keeps its
    // coordinate.
    VWayPoint UserPointAt(size_t way, int32_t km, float m)
    {
        VWayPoint point = *Way(way).userPoint;
        point.coord = VWayCoord(km, m);
        return point;
    }
};

// After a single point the route holds one open section, whose end has kind 7 until the section is
// closed.
TEST_F(RouteEditor, PointsOpenAndCloseSectionsOnOneWayOnly)
{
    EXPECT_EQ(editor_.AddPoint(Way(0).way, *Way(0).switches[2]), L"");
    ASSERT_EQ(route_.size(), 1u);
    EXPECT_TRUE(editor_.IsLastOpen());
    EXPECT_FALSE(editor_.IsClosed());
    EXPECT_EQ(route_[0].endPoint->kind, 7);

    // A point of another way cannot close it, nor can a whole way.
    EXPECT_EQ(editor_.AddPoint(Way(1).way, *Way(1).switches[5]),
              L"Точки начала и конца участка маршрута должны лежать на одном пути");
    EXPECT_EQ(editor_.AddWay(Way(1).way), L"Не возможно добавить полный путь к незакрытому участку");
    EXPECT_EQ(route_.size(), 1u);
    EXPECT_TRUE(editor_.IsLastOpen());

    EXPECT_EQ(editor_.AddPoint(Way(0).way, *Way(0).stations[0]->axisPoint), L"");
    EXPECT_TRUE(editor_.IsClosed());
    EXPECT_EQ(route_[0].startPoint->GetShortText(), L"<Стрелка/3>");
    EXPECT_EQ(route_[0].endPoint->GetShortText(), L"<Станция 10/ось>");

    // A closed route takes a whole way as a new section.
    EXPECT_EQ(editor_.AddWay(Way(1).way), L"");
    ASSERT_EQ(route_.size(), 2u);
    // A whole way runs from its start point, kind 0, at 1 km to its end point, kind 5, at 11 km.
    EXPECT_EQ(route_[1].startPoint->kind, 0);
    EXPECT_EQ(route_[1].startPoint->coord, VWayCoord(1, 0.0f));
    EXPECT_EQ(route_[1].endPoint->kind, 5);
    EXPECT_EQ(route_[1].endPoint->coord, VWayCoord(11, 0.0f));
}

TEST_F(RouteEditor, UserPointMustLieWithinItsWayEndsIncluded)
{
    struct Case {
        int32_t km;
        float m;
        bool taken;
    };
    // Both ends of the way, 1 km 0 m and 11 km 0 m, count as inside, while 0 km 999 m and 11 km 1
    // m are outside.
    const Case cases[] = {{1, 0.0f, true}, {11, 0.0f, true}, {0, 999.0f, false}, {11, 1.0f, false}, {5, 0.0f, true}};
    for (const Case& c : cases) {
        // The route is cleared through the fixture's vector, which the editor sees by reference,
        // so each case starts empty.
        route_.clear();
        const std::wstring answer = editor_.AddPoint(Way(0).way, UserPointAt(0, c.km, c.m));
        EXPECT_EQ(answer.empty(), c.taken) << c.km << ":" << c.m;
        if (!c.taken) {
            EXPECT_EQ(answer, L"Пользовательская точка должна лежать внутри участка");
        }
        EXPECT_EQ(route_.size(), c.taken ? 1u : 0u);
    }
}

TEST_F(RouteEditor, SectionsOwnTheirPoints)
{
    // The user point of one way placed for two sections: each keeps its own.
    ASSERT_EQ(editor_.AddPoint(Way(0).way, UserPointAt(0, 3, 100.0f)), L"");
    ASSERT_EQ(editor_.AddPoint(Way(0).way, *Way(0).endPoint), L"");
    ASSERT_EQ(editor_.AddPoint(Way(0).way, UserPointAt(0, 7, 0.0f)), L"");
    EXPECT_EQ(route_[0].startPoint->coord, VWayCoord(3, 100.0f));
    EXPECT_EQ(route_[1].startPoint->coord, VWayCoord(7, 0.0f));
    // Nor does a later change of the list's point move a section.
    Way(0).switches[0]->coord = VWayCoord(9, 9.0f);
    ASSERT_EQ(editor_.AddPoint(Way(0).way, *Way(0).switches[1]), L"");
    // The section holds its own copy, not the list's point object.
    EXPECT_NE(route_[1].endPoint.get(), Way(0).switches[1].get());
    EXPECT_EQ(Way(0).userPoint->coord, VWayCoord(0, 0.0f));
}

TEST_F(RouteEditor, RemovingAndReversing)
{
    // On an empty route, every remove and reverse reports false.
    EXPECT_FALSE(editor_.RemoveFirst());
    EXPECT_FALSE(editor_.RemoveLast());
    EXPECT_FALSE(editor_.ReverseLast());
    ASSERT_EQ(editor_.AddWay(Way(0).way), L"");
    ASSERT_EQ(editor_.AddWay(Way(1).way), L"");

    // Reversing swaps the last section's end kinds and flips its kilometre direction to -1.
    EXPECT_TRUE(editor_.ReverseLast());
    EXPECT_EQ(route_[1].startPoint->kind, 5);
    EXPECT_EQ(route_[1].endPoint->kind, 0);
    EXPECT_EQ(route_[1].GetKmDirection(), -1);

    // "Удалить с конца" opens a closed section, and again removes it.
    const auto formerEnd = route_[1].endPoint;
    EXPECT_TRUE(editor_.RemoveLast());
    ASSERT_EQ(route_.size(), 2u);
    EXPECT_TRUE(editor_.IsLastOpen());
    EXPECT_EQ(route_[1].endPoint->coord, VWayCoord(0, 0.0f));
    EXPECT_EQ(formerEnd->kind, 0);
    EXPECT_TRUE(editor_.RemoveLast());
    ASSERT_EQ(route_.size(), 1u);
    EXPECT_TRUE(editor_.IsClosed());

    // RemoveFirst drops the one remaining section, leaving an empty route that does not count as
    // closed.
    EXPECT_TRUE(editor_.RemoveFirst());
    EXPECT_TRUE(editor_.IsEmpty());
    EXPECT_FALSE(editor_.IsClosed());
}

}  // namespace

}  // namespace routeeditor_test
