#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/memorypages.h"

namespace memorypages_test {

namespace {

// Preparing pages never changes what they hold, whatever the range: inside
// a filled array, off its page edges, empty, null, or memory that cannot be
// written (refused quietly).
TEST(PrepareWritablePages, KeepsWhatIsThereAndNeverFails)
{
    std::vector<uint32_t> values(1 << 20);
    std::iota(values.begin(), values.end(), 7u);
    const std::vector<uint32_t> before = values;
    struct Range {
        std::size_t first;
        std::size_t count;
    };
    for (const Range r : {Range{0, values.size()}, Range{3, values.size() - 5}, Range{1000, 70000}, Range{5, 0},
                          Range{0, 1}}) {
        SCOPED_TRACE(r.first);
        platform::PrepareWritablePages(values.data() + r.first, r.count * sizeof(uint32_t));
        EXPECT_EQ(values, before);
    }
    platform::PrepareWritablePages(nullptr, 1 << 24);

    const std::size_t length = 1 << 20;
    void* readOnly = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(readOnly, MAP_FAILED);
    platform::PrepareWritablePages(readOnly, length);
    EXPECT_EQ(static_cast<const unsigned char*>(readOnly)[length - 1], 0);
    munmap(readOnly, length);

    // Reserved, prepared, then filled: an array like any other.
    std::vector<double> fresh;
    fresh.reserve(300000);
    platform::PrepareWritablePages(fresh.data(), fresh.capacity() * sizeof(double));
    fresh.assign(300000, 2.5);
    EXPECT_EQ(std::accumulate(fresh.begin(), fresh.end(), 0.0), 750000.0);
}

}  // namespace

}  // namespace memorypages_test
