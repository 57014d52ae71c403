/*
 * Tests how loading RAIL_MOVEMENT pairs the left and right beacon marks of a small ride with 1 m
 * steps. SetBeacons fills a beacon list by index and marks it changed. PairsOf flattens the result
 * into left and right coordinates, with -1 for a side that has no mark, so whole expected lists
 * can be compared. The fixture sets the INSTRUCTION detect option before each test.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/smallride.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace railmovement_test {

using namespace testing_support;

class RailMovement : public ::testing::Test {
protected:
    void SetUp() override { SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р"); }

    ScopedOptions scoped_;
};

// Beacon marks at whole metres of a ride of 1 m steps: the index is the coordinate.
void SetBeacons(VDataSet& ds, int32_t code, std::initializer_list<uint64_t> at)
{
    VUgonList& list = ds.GetUgonList(code);
    // Loaded also when it holds no mark.
    list.Add(VUgon{});
    list.GetItems().clear();
    for (const uint64_t index : at)
        list.Add(VUgon{index, static_cast<float>(index) / 10, index % 2 == 1});
    ds.MarkChanged(code);
}

struct Pair {
    double left;   // -1: absent
    double right;  // -1: absent
};

std::vector<Pair> PairsOf(VDataSet& ds)
{
    std::vector<Pair> pairs;
    for (const VRailMovementPair& p : ds.GetRailMovement().GetPairs())
        pairs.push_back({p.hasLeft ? p.left.coord : -1, p.hasRight ? p.right.coord : -1});
    return pairs;
}

// Together with PrintTo, this lets EXPECT_EQ compare and print vectors of Pair.
bool operator==(const Pair& a, const Pair& b)
{
    return a.left == b.left && a.right == b.right;
}

void PrintTo(const Pair& p, std::ostream* os)
{
    *os << "(" << p.left << ", " << p.right << ")";
}

TEST_F(RailMovement, MarksArePairedWithTheNearestRightMarkCloserThanFiveMetres)
{
    // Each left mark takes the nearest unused right mark that is closer than 5 m, and the first
    // one on a tie. A mark left without a partner on either side stays as a one-sided pair.
    const struct {
        const char* what;
        std::initializer_list<uint64_t> left;
        std::initializer_list<uint64_t> right;
        std::vector<Pair> pairs;
    } cases[] = {
        {"3 m is nearer than 4 m", {100}, {97, 104}, {{100, 97}, {-1, 104}}},
        {"exactly 5 m is not paired", {100}, {105}, {{100, -1}, {-1, 105}}},
        {"just under 5 m is", {100}, {104}, {{100, 104}}},
        {"of two equally near the first", {100}, {98, 102}, {{100, 98}, {-1, 102}}},
        {"a right mark is taken once", {100, 101}, {100}, {{100, 100}, {101, -1}}},
        {"no right marks", {10, 20}, {}, {{10, -1}, {20, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto ds = MakeSmallRide(300);
        SetBeacons(*ds, BEACONS_LEFT, c.left);
        SetBeacons(*ds, BEACONS_RIGHT, c.right);
        ASSERT_TRUE(ds->Load(RAIL_MOVEMENT)) << ds->GetLastMessage();
        EXPECT_EQ(PairsOf(*ds), c.pairs);
    }
}

TEST_F(RailMovement, PairCarriesItsPlaceOnTheWayAndThePassportRadius)
{
    auto ds = MakeSmallRide(300);
    SetBeacons(*ds, BEACONS_LEFT, {100});
    SetBeacons(*ds, BEACONS_RIGHT, {97});
    ASSERT_TRUE(ds->Load(RAIL_MOVEMENT)) << ds->GetLastMessage();
    const VRailMovementPair& pair = ds->GetRailMovement().GetPairs().at(0);
    // The place is the midpoint of the two marks: (100 + 97) / 2 = 98.5. The way coordinate is the
    // a-priori coordinate at that place.
    EXPECT_DOUBLE_EQ(pair.GetPlace(), 98.5);
    EXPECT_EQ(pair.wayCoord, ds->GetAprinfo().GetRealCoord(98.5));
    // Outside every passport curve.
    EXPECT_EQ(pair.radius, 50000);
    // The left value is 100 / 10 = 10. The right flag is 1 because 97 is odd.
    EXPECT_FLOAT_EQ(pair.left.value, 10.0f);
    EXPECT_EQ(pair.right.flag, 1);
}

TEST_F(RailMovement, MissingBeaconsLeaveTheListNotLoaded)
{
    auto ds = MakeSmallRide(300);
    SetBeacons(*ds, BEACONS_LEFT, {100});
    // With BEACONS_RIGHT never loaded, the load fails with the missing-input status, and the list
    // stays empty and not loaded.
    EXPECT_FALSE(ds->Load(RAIL_MOVEMENT));
    EXPECT_EQ(ds->GetLastMessage(), VDataSet::MakeNotLoadedMessage(RAIL_MOVEMENT, L"Не загружены исходные данные для расчёта"));
    EXPECT_FALSE(ds->GetRailMovement().IsLoaded());
    EXPECT_TRUE(ds->GetRailMovement().GetPairs().empty());
}

}  // namespace railmovement_test
