#include <gtest/gtest.h>

#include <signal.h>

#include <vector>

#include "platform/termination.h"

namespace termination_test {

namespace {

// Removes the handlers even when a case fails half-way.
class TerminationTest : public ::testing::Test {
protected:
    void TearDown() override { platform::RemoveTerminationHandlers(); }
};

TEST_F(TerminationTest, EachSignalIsNotedOnceAndTakenOnce)
{
    ASSERT_TRUE(platform::InstallTerminationHandlers());
    EXPECT_TRUE(platform::InstallTerminationHandlers());  // a second call keeps the first
    EXPECT_FALSE(platform::TakeTerminationRequest());
    for (int signal : {SIGTERM, SIGINT}) {
        ASSERT_EQ(raise(signal), 0);
        // The process is still here: the handler only noted the request.
        EXPECT_TRUE(platform::TakeTerminationRequest()) << signal;
        EXPECT_FALSE(platform::TakeTerminationRequest()) << signal;
    }
    // Several before one look count as one.
    raise(SIGTERM);
    raise(SIGTERM);
    EXPECT_TRUE(platform::TakeTerminationRequest());
    EXPECT_FALSE(platform::TakeTerminationRequest());
}

// A tool ends with the code of the signal that ended it: the first of those
// that came before one look.
TEST_F(TerminationTest, TheFirstSignalBeforeALookIsTheOneTaken)
{
    ASSERT_TRUE(platform::InstallTerminationHandlers());
    EXPECT_EQ(platform::TakeTerminationSignal(), 0);
    struct Case {
        std::vector<int> raised;
        int taken;
    };
    const Case cases[] = {
        {{SIGINT}, SIGINT},
        {{SIGTERM}, SIGTERM},
        {{SIGTERM, SIGINT}, SIGTERM},
        {{SIGINT, SIGTERM, SIGTERM}, SIGINT},
    };
    for (const Case& c : cases) {
        for (const int signal : c.raised)
            ASSERT_EQ(raise(signal), 0);
        EXPECT_EQ(platform::TakeTerminationSignal(), c.taken) << c.raised.size();
        EXPECT_EQ(platform::TakeTerminationSignal(), 0) << c.raised.size();
    }
}

TEST_F(TerminationTest, RemovingPutsBackTheHandlerFoundAndDropsRequests)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGTERM, &ignore, &before), 0);
    ASSERT_TRUE(platform::InstallTerminationHandlers());
    raise(SIGTERM);
    platform::RemoveTerminationHandlers();
    EXPECT_FALSE(platform::TakeTerminationRequest());
    struct sigaction now = {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    // Ignored again: the signal changes nothing.
    raise(SIGTERM);
    EXPECT_FALSE(platform::TakeTerminationRequest());
    sigaction(SIGTERM, &before, nullptr);
}

}  // namespace

}  // namespace termination_test
