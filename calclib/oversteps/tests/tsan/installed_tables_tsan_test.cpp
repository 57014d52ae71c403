#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/penaltytables.h"
#include "calclib/oversteps/testing/fakes.h"

namespace installed_tables_tsan_test {

// Readers ask for the tables while they are being installed; once they are
// there every reader sees the same tables and the points of a shared record.
TEST(InstalledTablesThreads, ReadersSeeTheTablesOnceInstalled)
{
    VOverstepData data;
    data.value = 15;
    data.length = 8;
    data.degree = 2;
    data.prkSpeeds = VSpeeds(120, 80);
    const auto pit = std::make_shared<const VPitOverstep>(data);

    // The refusal's text goes through the stream library, whose lazily filled
    // character cache is itself a benign race; filling it once here keeps the
    // report about the tables alone.
    try {
        GetPenaltyTables();
    } catch (const std::runtime_error&) {
    }

    std::atomic<bool> go{false};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            // Bounded: the installation happens right after the start.
            for (int attempt = 0; attempt < 1000000; ++attempt) {
                try {
                    GetPenaltyTables();
                    break;
                } catch (const std::runtime_error&) {
                    std::this_thread::yield();
                }
            }
            for (int k = 0; k < 200; ++k)
                if (pit->GetPenalty() != 40)
                    mismatches.fetch_add(1);
        });
    go.store(true);
    testing_support::InstallOverstepFakes();
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
    // A second installation changes nothing.
    EXPECT_FALSE(InstallPenaltyTables(std::make_shared<testing_support::FakePenaltyTables>()));
    EXPECT_EQ(pit->GetPenalty(), 40);
}

}  // namespace installed_tables_tsan_test
