#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "calclib/detection/prefixend.h"

namespace prefixend_test {

// Every prefix of rings of up to six records, with every hint from 0 to two
// past the end: a hint is taken only where the records on both sides bear it
// out, so a stale or wrong count never moves the answer.
TEST(FindPrefixEnd, AnyHintGivesThePrefixEnd)
{
    const auto passes = [](int record) { return record != 0; };
    for (std::size_t n = 0; n <= 6; ++n)
        for (std::size_t prefix = 0; prefix <= n; ++prefix) {
            std::vector<int> ring(n, 0);
            for (std::size_t i = 0; i < prefix; ++i)
                ring[i] = 1;
            for (std::size_t hint = 0; hint <= n + 2; ++hint)
                EXPECT_EQ(FindPrefixEnd(ring, hint, passes), prefix) << n << " " << prefix << " " << hint;
        }
}

// A right hint reads only the two records beside it.
TEST(FindPrefixEnd, RightHintReadsTwoRecords)
{
    std::vector<int> ring(1000, 0);
    for (std::size_t i = 0; i < 600; ++i)
        ring[i] = 1;
    int reads = 0;
    const auto passes = [&reads](int record) {
        ++reads;
        return record != 0;
    };
    EXPECT_EQ(FindPrefixEnd(ring, 600, passes), 600u);
    EXPECT_EQ(reads, 2);
}

}  // namespace prefixend_test
