/*
 * Builds one kilometre holding twenty degree-2 deviations, then hands it as a const pointer to
 * four threads that, released together by a shared flag, each read its score, mark, main score and
 * main-penalty description 200 times. Any reading that differs from the expected values bumps a
 * shared atomic counter, which must stay zero.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_types.h"

namespace kmdata_tsan_test {

// A kilometre passed on is read by several consumers at once, without locks:
// each assesses it with its own accumulator.
TEST(KmDataThreads, ConsumersReadAndAssessOneKilometre)
{
    VMVKmPlace place;
    place.km.km = 5;
    place.km.base = 0;
    place.km.end = 1000;
    place.instruction = 1;
    place.maxSpeeds = VSpeeds(120, 80);
    auto km = std::make_shared<VMVKmData>(place);
    for (int i = 0; i < 20; ++i) {
        VOverstepData data;
        data.begin = data.end = data.coord = 10.0 * i;
        data.type = 1;
        data.degree = 2;
        data.prkSpeeds = VSpeeds(120, 80);
        // All deviations are added before any reader starts, so the threads only ever read the
        // kilometre.
        km->AddOverstep(std::make_shared<VOverstepAnalysis>(data, 1, 1, 5));
    }
    // The const view limits readers to const methods.
    std::shared_ptr<const VMVKmData> shared = km;

    std::atomic<bool> go{false};
    // Atomic because all four readers increment it at once.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            // Each reader spins here until the flag is set, so all start together and their reads
            // overlap.
            while (!go.load())
                std::this_thread::yield();
            for (int n = 0; n < 200; ++n) {
                // 20 degree-2 deviations above 60 km/h: more than 5, not more than 25.
                if (shared->GetScore() != 40 || shared->GetMark() != 4)
                    ++wrong;
                if (shared->GetMainScore() != 100 || shared->GetDescription(MainPenaltyTypes).empty() == false)
                    ++wrong;
            }
        });
    go = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace kmdata_tsan_test
