#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "calclib/options/detectoptions.h"

// Every allocation of this test program passes here, so a test can count
// the allocations of the code it runs.
namespace {
thread_local long allocations = 0;
}

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// The queries that run for every frame allocate nothing.
TEST(DetectQueries, PerFrameQueriesDoNotAllocate)
{
    VDetectOptions d;
    const VDetectOptions& c = d;
    long before = allocations;
    double sum = 0;
    for (int i = 0; i < 100; ++i) {
        sum += c.IsInstructionCP617() + c.IsInstructionCDI436() + c.UseWidth() + c.UseWearLeft() + c.UseWearRight();
        sum += c.UseLevel() + c.UseZazorLeft() + c.UsePassport() + c.UseCoordCorrectionGps();
        sum += c.GetExpressZazorThreshold() + c.GetScale() + c.GetGeometryChannelScale();
        sum += c.GetOptionByHash(HashName(L"DATE_TIME_SOURCE")).IsValue(L"авто");
    }
    EXPECT_EQ(allocations - before, 0);
    EXPECT_GT(sum, 0);
}
