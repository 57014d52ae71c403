#include "calclib/intake/framepool.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#include "calclib/intake/mvparameter.h"

struct VFramePool::Blocks {
    explicit Blocks(std::size_t keepCount) : keep(keepCount)
    {
        kept.reserve(keep);
        taking.reserve(keep);
    }
    ~Blocks()
    {
        for (void* block : kept)
            ::operator delete(block);
        for (void* block : taking)
            ::operator delete(block);
    }
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;

    std::mutex mutex;
    // The blocks let go, under the mutex.
    std::vector<void*> kept;
    // The size of a block: that of the first one let go (a pool makes
    // records of one type only), under the mutex.
    std::size_t size = 0;
    const std::size_t keep;
    // The blocks the maker takes from, its own: when it runs out it takes
    // all those let go in one go, so a record made costs no lock while
    // blocks are left here. Their count is written under the mutex when the
    // blocks are taken over and lowered by the maker, so that a record let
    // go sees it no lower than it is and the two lists together keep no
    // more than `keep` blocks.
    std::vector<void*> taking;
    std::atomic<std::size_t> takingCount{0};
    // The block size as the maker last saw it under the mutex.
    std::size_t takingSize = 0;
};

namespace {

// Takes blocks from the pool and gives them back; it travels inside each
// record's control block, so the blocks outlive the pool while records do.
template <class T>
class BlockAllocator {
public:
    using value_type = T;

    explicit BlockAllocator(std::shared_ptr<VFramePool::Blocks> blocks) : blocks_(std::move(blocks)) {}
    template <class U>
    BlockAllocator(const BlockAllocator<U>& other) : blocks_(other.blocks_)
    {
    }

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        VFramePool::Blocks& b = *blocks_;
        if (b.taking.empty()) {
            std::lock_guard<std::mutex> lock(b.mutex);
            // Reserved for `keep` blocks: the swap moves no block and the
            // record let go next pushes into the emptied list's storage.
            b.taking.swap(b.kept);
            b.takingCount.store(b.taking.size(), std::memory_order_relaxed);
            b.takingSize = b.size;
        }
        if (bytes == b.takingSize && !b.taking.empty()) {
            void* block = b.taking.back();
            b.taking.pop_back();
            b.takingCount.store(b.taking.size(), std::memory_order_relaxed);
            return static_cast<T*>(block);
        }
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        {
            std::lock_guard<std::mutex> lock(blocks_->mutex);
            if (blocks_->size == 0)
                blocks_->size = bytes;
            // Reserved for `keep` blocks: no push_back below reallocates.
            if (bytes == blocks_->size &&
                blocks_->kept.size() + blocks_->takingCount.load(std::memory_order_relaxed) < blocks_->keep) {
                blocks_->kept.push_back(p);
                return;
            }
        }
        ::operator delete(p);
    }

    template <class U>
    bool operator==(const BlockAllocator<U>& other) const noexcept
    {
        return blocks_ == other.blocks_;
    }

private:
    template <class U>
    friend class BlockAllocator;
    std::shared_ptr<VFramePool::Blocks> blocks_;
};

}  // namespace

VFramePool::VFramePool(std::size_t keep) : blocks_(std::make_shared<Blocks>(keep)) {}

VFramePool::~VFramePool() = default;

std::shared_ptr<VMvParameter> VFramePool::Make(const VMvParameter& frame)
{
    return std::allocate_shared<VMvParameter>(BlockAllocator<VMvParameter>(blocks_), frame);
}

std::shared_ptr<VMvParameter> VFramePool::Make(const VMvImportedParameter& frame, std::uint16_t marksWord)
{
    return std::allocate_shared<VMvParameter>(BlockAllocator<VMvParameter>(blocks_), frame, marksWord);
}

std::size_t VFramePool::GetKeptCount() const
{
    std::lock_guard<std::mutex> lock(blocks_->mutex);
    return blocks_->kept.size() + blocks_->takingCount.load(std::memory_order_relaxed);
}
