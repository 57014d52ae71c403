#pragma once

// The frame records of the ride's chain, made in blocks the pool keeps. A
// record is several kilobytes, the ride makes one per frame (tens of
// thousands a second) and the kilometre in progress holds thousands of them
// until it closes: from the heap, every kilometre would give thousands of
// blocks back and ask for them again. The pool keeps the blocks of the
// records let go, up to a bound, and makes the next records in them.
//
// Errors: std::bad_alloc as from operator new.
// Threads: Make on one thread at a time (another thread that makes records
// later must be ordered after it, as a thread it starts or joins is); a
// record may be let go on any thread (a lock guards the blocks let go, and
// the maker takes them over all at once, so a record made takes no lock
// while blocks taken over are left). The blocks live as long as the
// pool or the last record made from it, whichever goes later.

#include <cstddef>
#include <cstdint>
#include <memory>

class VMvImportedParameter;
class VMvParameter;

class VFramePool {
public:
    // Keeps at most `keep` blocks of records let go.
    explicit VFramePool(std::size_t keep);
    ~VFramePool();
    VFramePool(const VFramePool&) = delete;
    VFramePool& operator=(const VFramePool&) = delete;

    // A shared record copied from the frame, in a kept block when there is one.
    std::shared_ptr<VMvParameter> Make(const VMvParameter& frame);
    // The same, a chain record built from a received frame with the marks
    // word given (VMvParameter's constructor).
    std::shared_ptr<VMvParameter> Make(const VMvImportedParameter& frame, std::uint16_t marksWord);

    // The blocks kept now.
    std::size_t GetKeptCount() const;

    struct Blocks;

private:
    std::shared_ptr<Blocks> blocks_;
};
