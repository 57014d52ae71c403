#include "baselib/recycling.h"

#include <array>

namespace recycling_detail {

namespace {

struct FreeBlock {
    FreeBlock* next;
};

constexpr std::size_t kClasses = kMaxSize / kStep;

struct FreeLists {
    std::array<FreeBlock*, kClasses + 1> head{};
    std::array<std::size_t, kClasses + 1> kept{};

    ~FreeLists();
};

// Trivially destructible, so it can still be read after the lists of the
// thread are gone (a block freed by a thread-local or static destructor
// that runs later then goes back to the heap).
thread_local bool t_listsGone = false;
thread_local FreeLists t_lists;

FreeLists::~FreeLists()
{
    t_listsGone = true;
    for (FreeBlock* block : head)
        while (block) {
            FreeBlock* next = block->next;
            ::operator delete(block);
            block = next;
        }
}

std::size_t ClassOf(std::size_t bytes)
{
    return (bytes + kStep - 1) / kStep;
}

// Under AddressSanitizer every block comes from the heap and goes back to it,
// so that a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif

}  // namespace

void* Take(std::size_t bytes)
{
    const std::size_t c = ClassOf(bytes == 0 ? 1 : bytes);
    if (!kRecycle || c > kClasses || t_listsGone)
        return ::operator new(bytes);
    FreeLists& lists = t_lists;
    if (FreeBlock* block = lists.head[c]) {
        lists.head[c] = block->next;
        --lists.kept[c];
        return block;
    }
    return ::operator new(c * kStep);
}

void Give(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    const std::size_t c = ClassOf(bytes == 0 ? 1 : bytes);
    if (!kRecycle || c > kClasses || t_listsGone) {
        ::operator delete(block);
        return;
    }
    FreeLists& lists = t_lists;
    if ((lists.kept[c] + 1) * c * kStep > kMaxKept) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = lists.head[c];
    lists.head[c] = b;
    ++lists.kept[c];
}

}  // namespace recycling_detail
