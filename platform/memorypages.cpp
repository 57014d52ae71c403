/*
 * Asks the kernel, in one madvise call, to back the whole pages of a writable range before it is
 * filled. Null addresses and ranges under the minimum length are skipped, and madvise's result is
 * ignored.
 */
#include "platform/memorypages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;  // Linux 5.14; older kernels refuse it
#endif

// Below this the faults cost less than the call.
constexpr std::size_t kMinimumLength = std::size_t{256} << 10;

}  // namespace

void PrepareWritablePages(void* address, std::size_t length)
{
    if (!address || length < kMinimumLength)
        return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Start rounds up and end rounds down to the page, so only pages wholly inside are touched;
    // with 4096-byte pages, 0x1001 and length 0x3000 give 0x2000 to 0x4000, two pages.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(address) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(address) + length) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
}

}  // namespace platform
