/*
 * Checks the point type's flags, accessors and distance, and how `AppendPointsAscending` joins a
 * block of points to a queue. It also checks that a single processing stage serves as both its
 * input and its output side, and is destroyed through its input interface.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "baselib/point.h"
#include "baselib/processing.h"

namespace point_test {

namespace {

// Reduces points to their coordinates so that whole queues compare with `EXPECT_EQ`.
std::vector<double> Coords(const std::deque<VPoint>& q)
{
    std::vector<double> out;
    for (const auto& p : q)
        out.push_back(p.coord);
    return out;
}

// Builds points at the given coordinates, each with value 0.
std::deque<VPoint> Points(std::vector<double> coords)
{
    std::deque<VPoint> q;
    for (double c : coords)
        q.emplace_back(c, 0.0);
    return q;
}

// The smallest stage: keeps what it is given until it is taken.
class Queue : public VDataProcessor<VPoint, VPoint> {
public:
    // Counts destructions across instances; the test resets it before use.
    static inline int destroyed = 0;
    ~Queue() override { ++destroyed; }
    void Put(const VPoint& p) override { items_.push_back(p); }
    bool Ready() const override { return !items_.empty(); }
    bool Empty() const override { return items_.empty(); }
    const VPoint& Front() const override { return items_.front(); }
    void Pop() override { items_.pop_front(); }

private:
    std::deque<VPoint> items_;
};

}  // namespace

TEST(Point, ConstructorsAndFlags)
{
    VPoint a(12.5, 3.0);
    EXPECT_FALSE(a.corrupt);
    EXPECT_FALSE(a.sideTrack);
    EXPECT_EQ(a.GetCounter(), 0);
    EXPECT_EQ(a.GetTime(), 0.0);
    EXPECT_TRUE(a.IsValid());
    EXPECT_EQ(a.GetPoint().x, 12.5);
    EXPECT_EQ(a.GetPoint().y, 3.0);

    VPoint b(1, 2, true);
    EXPECT_FALSE(b.IsValid());
    VPoint c(1, 2, false, true, 7, 8, 9, 0.1, 0.2, 150, 1.7e9);
    EXPECT_FALSE(c.IsValid());  // the side-track flag alone makes a point invalid
    EXPECT_EQ(c.GetPprFrameCode(), 8);
    EXPECT_EQ(c.GetPprFileCode(), 9);
    EXPECT_EQ(c.GetAltitude(), 150);
    // `GetSideTrackFlag` returns a reference, so this assignment clears the flag and the point
    // becomes valid.
    c.GetSideTrackFlag() = false;
    EXPECT_TRUE(c.IsValid());

    // The distance is the coordinate gap |3 - (-2)| = 5; the values 0 and 5 do not add to it, and
    // the order of arguments does not matter.
    EXPECT_EQ(GetPointDistance(VPoint(3, 0), VPoint(-2, 5)), 5.0);
    EXPECT_EQ(GetPointDistance(VPoint(-2, 5), VPoint(3, 0)), 5.0);
}

TEST(Point, AppendPointsAscending)
{
    std::deque<VPoint> t = Points({1, 2});
    // The added block keeps its own order, neither sorted nor reversed. It goes to the back when
    // it follows the queue (5, 6, 7 after 1, 2) and to the front when it comes before (7, 6, 5
    // before 10, 11).
    AppendPointsAscending(t, Points({5, 6, 7}));
    EXPECT_EQ(Coords(t), (std::vector<double>{1, 2, 5, 6, 7}));
    t = Points({10, 11});
    AppendPointsAscending(t, Points({7, 6, 5}));
    EXPECT_EQ(Coords(t), (std::vector<double>{7, 6, 5, 10, 11}));
    t = Points({10, 11});
    AppendPointsAscending(t, Points({4}));
    EXPECT_EQ(Coords(t), (std::vector<double>{4, 10, 11}));
    t = Points({10, 11});
    AppendPointsAscending(t, Points({3, 9, 3}));
    EXPECT_EQ(Coords(t), (std::vector<double>{3, 9, 3, 10, 11}));
    AppendPointsAscending(t, {});
    EXPECT_EQ(t.size(), 5u);
}

TEST(Processing, StagesAreUsedThroughTheirSides)
{
    Queue::destroyed = 0;
    std::unique_ptr<VDataIn<VPoint>> in = std::make_unique<Queue>();
    // The cast succeeds only because the one object implements both the input and the output
    // interface.
    auto* out = dynamic_cast<VDataOut<VPoint>*>(in.get());
    ASSERT_NE(out, nullptr);
    in->Put(VPoint(1, 2));
    // `Queue` does not override `Flush` or `Finish`; these inherited calls leave its item in
    // place.
    out->Flush();
    out->Finish();
    ASSERT_TRUE(out->Ready());
    EXPECT_EQ(out->Front().value, 2.0);
    out->Pop();
    EXPECT_TRUE(out->Empty());
    // Deleting through the input-side pointer runs `~Queue` exactly once.
    in.reset();
    EXPECT_EQ(Queue::destroyed, 1);
}

}  // namespace point_test
