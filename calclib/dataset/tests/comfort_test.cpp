#include "calclib/dataset/comfort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/memoryride.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace comfort_test {

// A ride made in memory: points `step` metres apart from 0, a plain way.
class Comfort : public ::testing::Test {
protected:
    // A new data set each time.
    void Ride(uint64_t n, double step = 1.0) { ds_ = testing_support::MakeMemoryRide(n, step); }
    VParameter& Values(int32_t code, const std::vector<float>& values)
    {
        return testing_support::SetValues(*ds_, code, values);
    }
    const VDerivedOverstepQueue& List(int32_t code)
    {
        EXPECT_TRUE(ds_->Load(code)) << ds_->GetLastMessage();
        return ds_->GetDerivedOversteps(code);
    }

    testing_support::ScopedOptions options_;
    std::unique_ptr<VDataSet> ds_;
};

TEST_F(Comfort, SummaryAccelerationDegreeBands)
{
    const struct {
        double value;
        int32_t degree;  // the band that holds it
    } cases[] = {{1.1, 1}, {1.11, 2}, {2.3, 2}, {2.31, 3}, {3.0, 3}, {3.01, 4}, {0.0, 1}};
    for (const auto& c : cases)
        for (const int32_t degree : {1, 2, 3, 4})
            EXPECT_EQ(VSummaryAccelerationCondition(degree).Check(c.value, 99), degree == c.degree)
                << c.value << " degree " << degree;
}

// Through the data set, from the two body accelerations the list's input is
// made of: the runs of each degree longer than 1 m, also at the ride's end.
TEST_F(Comfort, SummaryAccelerationDeviations)
{
    const struct {
        std::vector<float> values;
        size_t count;
        int64_t degree;
        double value, begin, end;
    } cases[] = {
        {{1.0f, 1.5f, 2.0f, 1.8f, 1.0f}, 1, 2, 2.0, 1, 3},
        {{1.0f, 1.5f, 2.0f, 1.0f}, 0, 0, 0, 0, 0},
        // The degree-2 points on either side make one-point runs: nothing.
        {{2.0f, 2.5f, 2.5f, 2.5f, 2.0f}, 1, 3, 2.5, 1, 3},
        {{1.0f, 3.2f, 3.5f, 3.01f, 1.0f}, 1, 4, 3.5, 1, 3},
        // A run still open at the last point is judged like any other.
        {{1.0f, 1.5f, 2.0f, 1.8f}, 1, 2, 2.0, 1, 3},
    };
    for (const auto& c : cases) {
        Ride(c.values.size());
        Values(USK_VERT, c.values);
        Values(USK_HOR, std::vector<float>(c.values.size(), 0.0f));
        const VDerivedOverstepQueue& list = List(SUMMARY_ACCELERATION_OVERSTEPS);
        ASSERT_EQ(list.oversteps.size(), c.count) << c.values.size() << " " << c.values[1];
        if (c.count == 1) {
            const VBasicOverstep& o = *list.oversteps.front();
            EXPECT_EQ(o.GetKind(), VOverstepKind::VSummaryAccelerationOverstep);
            EXPECT_EQ(o.GetDegree(), c.degree);
            EXPECT_DOUBLE_EQ(o.GetValue(), c.value);
            EXPECT_EQ(o.GetData().type, 20002u);
            EXPECT_DOUBLE_EQ(o.GetData().begin, c.begin);
            EXPECT_DOUBLE_EQ(o.GetData().end, c.end);
            EXPECT_DOUBLE_EQ(o.GetLength(), 2.0);
            EXPECT_DOUBLE_EQ(o.GetExactCoord(), 2.0);
        }
    }
}

// A summary-acceleration run must be longer than 1 m: five points 0.25 m
// apart span exactly 1 m, five points 0.2505 m apart just over it.
TEST_F(Comfort, SummaryAccelerationRunLongerThanOneMetre)
{
    const struct {
        double step;
        size_t count;
    } cases[] = {{0.25, 0}, {0.2505, 1}, {0.2475, 0}};
    for (const auto& c : cases) {
        Ride(7, c.step);
        Values(USK_SUMMARY, {1.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 1.0f});
        EXPECT_EQ(List(SUMMARY_ACCELERATION_OVERSTEPS).oversteps.size(), c.count) << c.step;
    }
}

TEST_F(Comfort, ComfortIndicatorDeviationsAboveTenAfterRounding)
{
    const struct {
        std::vector<float> values;
        size_t count;
        double value;
    } cases[] = {
        {{0, 10.0f, 10.4f, 0}, 0, 0},
        {{0, 10.6f, 12.4f, 0}, 1, 12},
        // One point is a run too: the list makes no length test.
        {{0, 11.0f, 0, 0}, 1, 11},
        // Open at the last point.
        {{0, 0, 10.6f, 14.0f}, 1, 14},
    };
    for (const auto& c : cases) {
        Ride(c.values.size());
        Values(COMFORT_INDICATOR_DISCRETE, c.values);
        const VDerivedOverstepQueue& list = List(COMFORT_INDICATOR_DISCRETE_OVERSTEPS);
        ASSERT_EQ(list.oversteps.size(), c.count) << c.values[1] << " " << c.values[2];
        if (c.count == 1) {
            EXPECT_DOUBLE_EQ(list.oversteps.front()->GetValue(), c.value);
            EXPECT_EQ(list.oversteps.front()->GetData().type, 20001u);
            EXPECT_EQ(list.oversteps.front()->GetDegree(), 0);
            EXPECT_GE(list.oversteps.front()->GetLength(), 1.0);
        }
    }
}

TEST_F(Comfort, ListsAreComputedOnceAndCarryTheFrameData)
{
    Ride(5);
    Values(USK_SUMMARY, {1.0f, 1.5f, 2.0f, 1.8f, 1.0f});
    VTemplateParameter<unsigned int>& dpp = ds_->GetUlongParameter(DPP);
    dpp.Create(5, 0, 0u);
    for (unsigned i = 0; i < 5; ++i)
        dpp.GetItem(i) = 100 + i;
    ds_->MarkChanged(DPP);
    ASSERT_EQ(List(SUMMARY_ACCELERATION_OVERSTEPS).oversteps.size(), 1u);
    const VBasicOverstep& o = *ds_->GetDerivedOversteps(SUMMARY_ACCELERATION_OVERSTEPS).oversteps.front();
    EXPECT_EQ(o.GetStartDpp(), 101);
    EXPECT_EQ(o.GetDpp(), 102);
    EXPECT_EQ(o.GetEndDpp(), 103);
    // A later change of the input does not recompute the list.
    Values(USK_SUMMARY, {2.0f, 2.5f, 2.5f, 2.5f, 2.0f});
    EXPECT_EQ(List(SUMMARY_ACCELERATION_OVERSTEPS).oversteps.size(), 1u);
    EXPECT_EQ(ds_->GetDerivedOversteps(SUMMARY_ACCELERATION_OVERSTEPS).oversteps.front()->GetDegree(), 2);
}

TEST_F(Comfort, TiltAndItsPointsWithoutATilt)
{
    Ride(5);
    Values(LEVEL, {50, 1600, 10, 1520, -1519});
    Values(WIDTH, {1520, 1520, 0, 1520, 1520});
    ASSERT_TRUE(ds_->Load(TILT)) << ds_->GetLastMessage();
    const VParameter& tilt = ds_->GetParameter(TILT);
    EXPECT_NEAR(tilt.GetItem(0), 0.0329, 1e-4);
    EXPECT_FALSE(tilt.GetCorrupt(0));
    // Level above the gauge, no gauge, level equal to the gauge: 0, marked.
    for (const uint64_t i : {1u, 2u, 3u}) {
        EXPECT_EQ(tilt.GetItem(i), 0.0f) << i;
        EXPECT_TRUE(tilt.GetCorrupt(i)) << i;
    }
    EXPECT_NEAR(tilt.GetItem(4), -1.5345, 1e-3);
    EXPECT_FALSE(tilt.GetCorrupt(4));
}

TEST_F(Comfort, MissingOrMismatchedInputsFailTheirCodeWithTheReason)
{
    Ride(4);
    Values(LEVEL, {1, 2, 3, 4});
    EXPECT_FALSE(ds_->Load(TILT));
    EXPECT_EQ(ds_->GetLastMessage(), VDataSet::MakeNotLoadedMessage(TILT, L"Необходимый параметр не загружен"));
    EXPECT_FALSE(ds_->IsLoaded(TILT));

    // Inputs of another length than the ride: the combination's error is
    // the code's reason, nothing escapes the load.
    Values(USK_VERT, {1, 2, 3});
    Values(USK_HOR, {1, 2, 3});
    EXPECT_FALSE(ds_->Load(USK_SUMMARY));
    EXPECT_EQ(ds_->GetLastMessage().rfind(VDataSet::MakeNotLoadedMessage(USK_SUMMARY, L""), 0), 0u);
    EXPECT_GT(ds_->GetLastMessage().size(), VDataSet::MakeNotLoadedMessage(USK_SUMMARY, L"").size());
    EXPECT_FALSE(ds_->GetParameter(USK_SUMMARY).IsLoaded());
    EXPECT_FALSE(ds_->Load(USK_INTEGRAL));
    EXPECT_EQ(ds_->GetLastMessage(),
              VDataSet::MakeNotLoadedMessage(USK_INTEGRAL, L"Необходимый параметр не загружен"));

    // Without its input a list is empty but loaded.
    EXPECT_TRUE(List(SUMMARY_ACCELERATION_OVERSTEPS).oversteps.empty());
}

TEST_F(Comfort, SummaryAndFullAccelerationsMarkWhereAnInputIsCorrupt)
{
    Ride(3);
    Values(USK_VERT, {3, 0, 1}).SetCorrupt(2, true);
    Values(USK_HOR, {4, 2, 1});
    Values(USK_LINEAR, {12, 0, 1});
    ASSERT_TRUE(ds_->Load(USK_SUMMARY)) << ds_->GetLastMessage();
    ASSERT_TRUE(ds_->Load(USK_INTEGRAL)) << ds_->GetLastMessage();
    const VParameter& summary = ds_->GetParameter(USK_SUMMARY);
    const VParameter& full = ds_->GetParameter(USK_INTEGRAL);
    EXPECT_FLOAT_EQ(summary.GetItem(0), 5.0f);
    EXPECT_FLOAT_EQ(full.GetItem(0), 13.0f);
    EXPECT_FLOAT_EQ(summary.GetItem(1), 2.0f);
    EXPECT_FALSE(summary.GetCorrupt(1));
    EXPECT_TRUE(summary.GetCorrupt(2));
    EXPECT_TRUE(full.GetCorrupt(2));
}

TEST_F(Comfort, ComfortIndicatorOverTwoSecondsOfTravel)
{
    // 3.6 km/h covers 2 m in 2 s: the window is one metre either side.
    Ride(5);
    Values(USK_INTEGRAL, {1, 1, 1, 1, 1});
    Values(SPEED, {3.6f, 3.6f, 3.6f, 3.6f, 0});
    ASSERT_TRUE(ds_->Load(COMFORT_INDICATOR_DISCRETE)) << ds_->GetLastMessage();
    const VParameter& c = ds_->GetParameter(COMFORT_INDICATOR_DISCRETE);
    // The window leaves the ride at the first point: nothing to measure.
    EXPECT_FLOAT_EQ(c.GetItem(0), 0.0f);
    EXPECT_NEAR(c.GetItem(2), 13.05, 1e-4);
    // Standing still: a window of no length.
    EXPECT_FLOAT_EQ(c.GetItem(4), 0.0f);
}

// The running extremes and sum must give what the parameter's own window
// queries give, also where the speed falls and the window moves back.
TEST_F(Comfort, ComfortIndicatorEqualsTheWindowQueries)
{
    const uint64_t n = 2000;
    Ride(n, 0.25);
    std::vector<float> values(n), speeds(n);
    for (uint64_t i = 0; i < n; ++i) {
        values[i] = static_cast<float>(1.0 + 0.5 * std::sin(i * 0.37) + 0.3 * std::cos(i * 1.9));
        speeds[i] = static_cast<float>(i < 600 ? 40 + i * 0.1 : i < 1200 ? 100 - (i - 600) * 0.15 : (i % 7) * 10);
    }
    VParameter& integral = Values(USK_INTEGRAL, values);
    Values(SPEED, speeds);
    ASSERT_TRUE(ds_->Load(COMFORT_INDICATOR_DISCRETE)) << ds_->GetLastMessage();
    const VParameter& c = ds_->GetParameter(COMFORT_INDICATOR_DISCRETE);
    const VAbsCoordData& abs = ds_->GetAbsCoord();
    for (uint64_t i = 0; i < n; ++i) {
        const double w = std::fabs(speeds[i] * 2 * 1000.0 / 3600.0);
        const uint64_t a = abs.FindIndex(abs.GetItem(i) - w / 2, false);
        const uint64_t b = abs.FindIndex(abs.GetItem(i) + w / 2, false);
        const double expected =
            std::max(0.0, 0.0846 * integral.GetRange(a, b) + 0.1305 * std::fabs(integral.GetMean(a, b))) * 100;
        ASSERT_NEAR(c.GetItem(i), expected, 1e-3) << i;
    }
}

}  // namespace comfort_test
