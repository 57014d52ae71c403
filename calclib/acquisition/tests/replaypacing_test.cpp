#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "calclib/acquisition/receiverasio.h"

namespace replaypacing_test {

// A simulated ride waits at most a minute between two blocks, however far
// the block goes at however low a speed: a pause of exactly a minute stands
// as it is, a longer one becomes a minute with a warning.
TEST(ReplayPacing, CappedAtAMinute)
{
    testing_support::LogCapture log;
    EXPECT_EQ(LimitReplayPacing(0), 0u);
    EXPECT_EQ(LimitReplayPacing(60000), 60000u);
    EXPECT_TRUE(log.TextsAtLevel(VLOG_WARN).empty());
    EXPECT_EQ(LimitReplayPacing(60001), 60000u);
    EXPECT_EQ(LimitReplayPacing(UINT64_MAX), 60000u);
    EXPECT_EQ(log.TextsAtLevel(VLOG_WARN),
              (std::vector<std::wstring>{L"Имитация поездки: коррекция таймера ожидания 60001 -> 60000",
                                         L"Имитация поездки: коррекция таймера ожидания 18446744073709551615 -> 60000"}));
}

}  // namespace replaypacing_test
