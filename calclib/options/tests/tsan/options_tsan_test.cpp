#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "baselib/singleton.h"
#include "baselib/testing/tempdir.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/optionfiles.h"
#include "calclib/options/testing/scopedoptions.h"

namespace options_tsan_test {

using testing_support::TempDir;
using testing_support::WriteBytes;

// One thread (the user interface) reloads and edits the decoding modes while
// ride threads query their snapshots and their own copies: no data race, and
// every snapshot is one consistent state of the set.
TEST(OptionsThreads, ReloadWhileRidesQuery)
{
    const testing_support::ScopedOptions beforeStartUp;
    TempDir config;
    LoadOptionFiles(config.wpath());

    std::atomic<bool> stop{false};
    std::atomic<int> mismatches{0};
    std::atomic<long> queries{0};

    auto ride = [&] {
        while (!stop.load()) {
            std::shared_ptr<const VDetectOptions> snap = VSingleton<VDetectOptions>::Snapshot();
            VDetectOptions own = *snap;  // a ride's copy
            for (int i = 0; i < 50; ++i) {
                // The writer always changes these two together.
                bool cp617 = snap->IsInstructionCP617();
                bool ppr = snap->GetOption(L"WIDTH_SOURCE").IsValue(L"ППР");
                if (cp617 != ppr || own.IsInstructionCP617() != cp617 || snap->IsInstructionCDI436() == cp617)
                    ++mismatches;
                if (snap->UseWidth() != own.UseWidth() || snap->GetScale() != own.GetScale() ||
                    snap->GetExpressWidenThreshold() != 1548.0f)
                    ++mismatches;
                ++queries;
            }
        }
    };

    std::vector<std::thread> rides;
    for (int i = 0; i < 3; ++i)
        rides.emplace_back(ride);

    std::thread gui([&] {
        for (int i = 0; i < 150; ++i) {
            const bool odd = i % 2;
            WriteBytes(config.file(".detectoptions"),
                       odd ? "INSTRUCTION=ЦП-617\r\nWIDTH_SOURCE=ППР\r\n" : "INSTRUCTION=ЦДИ-436/р\r\nWIDTH_SOURCE=авто\r\n");
            ReloadOptionFiles(config.wpath());
            VSingleton<VDetectOptions>::Instance().GetOption(L"SCALE").SetChoice(i % 3);
            VSingleton<VDetectOptions>::Publish();
        }
    });
    gui.join();
    stop = true;
    for (auto& t : rides)
        t.join();

    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_GT(queries.load(), 0);
}

}  // namespace options_tsan_test
