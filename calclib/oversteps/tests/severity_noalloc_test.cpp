/*
 * Checks that FindWorstOverstep with an OverstepSeverityLess comparator makes no heap allocation
 * under either instruction, using the allocation counter read before and after the search.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baselib/testing/allocationcounter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep_order.h"

namespace severity_noalloc_test {

using testing_support::CountAllocations;

// Picking the worst of a kilometre's deviations asks the instruction at
// every comparison; that query allocates nothing.
TEST(OverstepSeverity, ComparisonsDoNotAllocate)
{
    VDetectOptions options;
    std::vector<VOverstepPtr> oversteps;
    // The 50 deviations differ in degree (i % 4) and value ((i * 7) % 11), and every fifth one has
    // a restriction, so the comparator has to look past the first field it compares.
    for (int i = 0; i < 50; ++i) {
        VOverstepData data;
        data.coord = i;
        data.degree = i % 4;
        data.value = (i * 7) % 11;
        data.prkSpeeds = VSpeeds(120, 80);
        if (i % 5 == 0)
            data.restrictedSpeeds = VSpeeds(60 - i % 3, 50);
        oversteps.push_back(std::make_shared<VBasicOverstep>(data));
    }
    for (const wchar_t* instruction : {L"ЦДИ-436/р", L"ЦП-617"}) {
        options.GetOption(L"INSTRUCTION").SetValue(instruction);
        // The comparator is built after the instruction is set, so each pass compares under its
        // own instruction.
        const OverstepSeverityLess less(options);
        // Only the search falls between the two counter readings; building the vector and the
        // comparator is not counted.
        const long before = CountAllocations();
        auto worst = FindWorstOverstep(oversteps, less);
        EXPECT_EQ(CountAllocations() - before, 0);
        // With 50 deviations the search has to return one of them, not end().
        EXPECT_NE(worst, oversteps.end());
    }
}

}  // namespace severity_noalloc_test
