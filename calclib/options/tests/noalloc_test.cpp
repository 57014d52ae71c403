/*
 * Checks that the per-frame queries of a default VDetectOptions make no allocation over 100
 * rounds: the flag tests, the number getters and an option looked up by name hash.
 */
#include <gtest/gtest.h>

#include "baselib/testing/allocationcounter.h"
#include "calclib/options/detectoptions.h"

namespace noalloc_test {

using testing_support::CountAllocations;

// The queries that run for every frame allocate nothing.
TEST(DetectQueries, PerFrameQueriesDoNotAllocate)
{
    VDetectOptions d;
    // Calls go through a const reference, so the const overloads are the ones measured.
    const VDetectOptions& c = d;
    long before = CountAllocations();
    double sum = 0;
    for (int i = 0; i < 100; ++i) {
        sum += c.IsInstructionCP617() + c.IsInstructionCDI436() + c.UseWidth() + c.UseWearLeft() + c.UseWearRight();
        sum += c.UseLevel() + c.UseZazorLeft() + c.UsePassport() + c.UseCoordCorrectionGps();
        sum += c.GetExpressZazorThreshold() + c.GetScale() + c.GetGeometryChannelScale();
        sum += c.GetOptionByHash(HashName(L"DATE_TIME_SOURCE")).IsValue(L"авто");
    }
    EXPECT_EQ(CountAllocations() - before, 0);
    // The sum requires at least one query to be non-zero with the defaults.
    EXPECT_GT(sum, 0);
}

}  // namespace noalloc_test
