#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baselib/log.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "calclib/chain/parametersourceppr.h"
#include "calclib/chain/testing/chaintesting.h"
#include "calclib/chain/testing/fakepprserver.h"
#include "calclib/geometry/testing/pointstreams.h"
#include "calclib/options/calcoptions.h"

namespace parametersourceppr_tsan_test {

// The ride thread queries the fake server, which answers from a thread of
// its own, over several files, one of which the server leaves unanswered
// (the client's time-out closes the connection while its read is pending)
// and the next reconnects: no data race.
TEST(PprSourceThreads, FilesThroughTheFakeServer)
{
    using namespace testing_support;
    const ScopedOptions options;
    FakePprServer server;
    server.UseInOptions();
    server.SetAnswer(1024, 2, PprSilent());
    testing_support::LogCapture log;

    std::vector<std::shared_ptr<VMvParameter>> out;
    {
        VParameterSourcePPR stage(VSingleton<VCalcOptions>::Instance());
        for (int32_t i = 0; i < 20; ++i) {
            auto f = MakeFrame(i, 100.0 + i);
            f->pprFileCode.value = i / 5;
            f->pprKadrCode.value = i % 5;
            f->speed = 50;
            stage.Put(f);
            for (const auto& g : testing_support::TakeReady<std::shared_ptr<VMvParameter>>(stage))
                out.push_back(g);
        }
        stage.Flush();
        while (!stage.Empty()) {
            out.push_back(stage.Front());
            stage.Pop();
        }
    }
    ASSERT_EQ(out.size(), 20u);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i]->frameNumber, static_cast<int32_t>(i));
        EXPECT_EQ(out[i]->ppr.impulseLeft.value, FakePprServer::DefaultValue(1027, i % 5)) << i;
        if (i / 5 != 2) {
            EXPECT_EQ(out[i]->ppr.equivCon.value, FakePprServer::DefaultValue(1052, i % 5)) << i;
        }
    }
    EXPECT_EQ(server.GetConnectionCount(), 2);
    EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 1u);
}

}  // namespace parametersourceppr_tsan_test
