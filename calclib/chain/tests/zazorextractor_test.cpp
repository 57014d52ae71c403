/*
 * Tests the rail-gap extractor. The cases cover which sides of a frame give records, what each
 * record takes from the frame and from the track situation, and how the counter follows the
 * USE_DPP_PPR option held by the ride's context. The fixture turns the option off, then builds the
 * extractor. Records pile up with each Put until TakeRecords hands them over and empties the
 * queue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "calclib/chain/testing/chaintesting.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/ridestart.h"

namespace zazorextractor_test {

namespace {

using namespace testing_support;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class ZazorExtractor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The option is set before the context is made, because the extractor fixes its counter
        // choice when it is constructed.
        SetCalcOption(L"USE_DPP_PPR", L"Нет");
        extractor = std::make_unique<VMvZazorExtractor>(MakeProcessRideContext());
    }

    // The situation the records take their direction (-1) and orientation (1) from.
    ScopedSituation situation_{-1, 1};

    // dpp and pprDpp get different values (111 and 222), so a record's counter shows which of the
    // two was chosen.
    std::shared_ptr<VMvParameter> Frame(float left, float right, double coord = 1500.5)
    {
        auto f = MakeFrame(1, coord);
        f->zazorLeft.value = left;
        f->zazorRight.value = right;
        f->dpp = 111;
        f->pprDpp.value = 222;
        return f;
    }

    std::unique_ptr<VMvZazorExtractor> extractor;
};

TEST_F(ZazorExtractor, RecordsTheSidesWhoseGapIsAtLeastZero)
{
    // Only a value of at least 0 counts. -0.0f passes, because -0.0 >= 0 is true. NaN and -0.5
    // fail.
    const struct {
        float left, right;
        std::vector<int32_t> sides;
    } cases[] = {
        {-1, -1, {}},
        {0.0f, 3, {-1, 1}},
        {kNaN, kNaN, {}},
        {kNaN, 2, {1}},
        {4, -0.5f, {-1}},
        {-0.0f, kNaN, {-1}},
    };
    for (const auto& c : cases) {
        extractor->Put(Frame(c.left, c.right));
        std::vector<int32_t> sides;
        for (const VZazorRecord& r : extractor->TakeRecords()) {
            sides.push_back(r.side);
            // Each record carries the frame's own gap value for its side.
            EXPECT_EQ(r.gap, r.side < 0 ? c.left : c.right);
        }
        EXPECT_EQ(sides, c.sides) << c.left << " " << c.right;
    }
}

TEST_F(ZazorExtractor, RecordCarriesThePlaceAndTheSituationsRideValues)
{
    extractor->Put(Frame(1.5f, -1, 1500.5));
    extractor->Put(Frame(-1, 2.5f, 2100));
    // GetCount counts the records that have not yet been taken; TakeRecords resets it to 0.
    EXPECT_EQ(extractor->GetCount(), 2u);
    const auto records = extractor->TakeRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(extractor->GetCount(), 0u);

    EXPECT_EQ(records[0].side, -1);
    EXPECT_EQ(records[0].gap, 1.5f);
    EXPECT_EQ(records[0].coordinate, 1500.5);
    // Under this situation 1500.5 m reads as 2 km 500.5 m, and the second frame at 2100 m falls on
    // km 3.
    EXPECT_EQ(records[0].wayCoord.km, 2);
    EXPECT_FLOAT_EQ(records[0].wayCoord.m, 500.5f);
    EXPECT_EQ(records[0].direction, -1);
    EXPECT_EQ(records[0].orientation, 1);
    // With the option off, the counter is the frame's dpp.
    EXPECT_EQ(records[0].counter, 111u);

    EXPECT_EQ(records[1].side, 1);
    EXPECT_EQ(records[1].wayCoord.km, 3);
}

// The counter follows USE_DPP_PPR of the ride's options: a ride started
// after the change records the other counter, the running one keeps its own.
TEST_F(ZazorExtractor, CounterComesFromTheRidesOptions)
{
    extractor->Put(Frame(1, -1));
    // The running extractor keeps the choice it made when constructed, so both of its records
    // carry 111.
    SetCalcOption(L"USE_DPP_PPR", L"Да");
    extractor->Put(Frame(1, -1));
    VMvZazorExtractor next(MakeProcessRideContext());
    next.Put(Frame(1, -1));
    SetCalcOption(L"USE_DPP_PPR", L"Нет");
    // Turning the option back off does not affect next, which was built while it was on, so both
    // of its records carry 222.
    next.Put(Frame(1, -1));
    const auto records = extractor->TakeRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].counter, 111u);
    EXPECT_EQ(records[1].counter, 111u);
    const auto nextRecords = next.TakeRecords();
    ASSERT_EQ(nextRecords.size(), 2u);
    EXPECT_EQ(nextRecords[0].counter, 222u);
    EXPECT_EQ(nextRecords[1].counter, 222u);
}

TEST(ZazorExtractorSetup, NeedsASituation)
{
    const VRideContext noSituation = MakeRideContext(VDetectOptions(), VCalcOptions());
    // A context without a situation fails in the constructor with std::runtime_error.
    EXPECT_THROW(VMvZazorExtractor{noSituation}, std::runtime_error);
}

}  // namespace

}  // namespace zazorextractor_test
