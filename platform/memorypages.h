#pragma once

#include <cstddef>

namespace platform {

// Backs the whole pages inside [address, address + length) with memory at
// once, in one call, as about to be written. A long array filled right after
// its allocation otherwise takes one page fault for each of its pages, which
// on a virtual machine costs far more than the filling. Nothing happens
// where the system cannot do it; the memory stays usable either way.
void PrepareWritablePages(void* address, std::size_t length);

}  // namespace platform
