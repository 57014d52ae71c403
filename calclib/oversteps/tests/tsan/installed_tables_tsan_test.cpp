#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "calclib/norms/detecttables.h"
#include "calclib/oversteps/overstep_classes.h"

namespace installed_tables_tsan_test {

// Four readers compute the points of shared deviations while two threads
// install the penalty tables: every computation either meets the
// not-installed error or gives the right points, and once one has given
// them no later one on that thread fails.
TEST(InstalledTablesThreads, ReadersGetTheErrorOrTheRightPoints)
{
    VOverstepData pitData;
    pitData.value = 15;
    pitData.length = 8;
    pitData.degree = 2;
    pitData.prkSpeeds = VSpeeds(120, 80);
    VOverstepData levelData = pitData;
    levelData.value = 18;
    levelData.length = 30.5;
    levelData.prkSpeeds = VSpeeds(130, 80);
    VOverstepData narrowData = pitData;
    narrowData.value = 1514;
    narrowData.length = 4;
    narrowData.norm = 1520;
    narrowData.prkSpeeds = VSpeeds(201, 80);
    const struct {
        std::shared_ptr<const VBasicOverstep> deviation;
        int points;
    } shared[] = {
        {std::make_shared<const VPitOverstep>(pitData), 2},
        {std::make_shared<const VLevelOverstep>(levelData), 22},
        {std::make_shared<const VNarrowOverstep>(narrowData, true), 18},
    };

    // The refusal's text goes through the stream library, whose lazily filled
    // character cache is itself a benign race; filling it once here keeps the
    // report about the tables alone.
    EXPECT_THROW(GetDetectTables(), std::runtime_error);

    std::atomic<bool> go{false};
    std::atomic<int> wrongPoints{0};
    std::atomic<int> failedAfterSuccess{0};
    std::atomic<int> installs{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            int computed = 0;
            // Bounded: the installation happens right after the start.
            for (int attempt = 0; attempt < 1000000 && computed < 300; ++attempt) {
                const auto& s = shared[attempt % 3];
                try {
                    if (s.deviation->GetPenalty() != s.points)
                        wrongPoints.fetch_add(1);
                    ++computed;
                } catch (const std::runtime_error&) {
                    if (computed > 0)
                        failedAfterSuccess.fetch_add(1);
                    std::this_thread::yield();
                }
            }
        });
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            if (InstallDetectTables())
                installs.fetch_add(1);
        });
    go.store(true);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrongPoints.load(), 0);
    EXPECT_EQ(failedAfterSuccess.load(), 0);
    EXPECT_EQ(installs.load(), 1);
    // A later install changes nothing.
    const VDetectTables* tables = &GetDetectTables();
    EXPECT_FALSE(InstallDetectTables());
    EXPECT_EQ(&GetDetectTables(), tables);
    for (const auto& s : shared)
        EXPECT_EQ(s.deviation->GetPenalty(), s.points);
}

}  // namespace installed_tables_tsan_test
