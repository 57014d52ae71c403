#pragma once

// A first-in first-out queue of large records that keeps its storage. The
// frame records of the intake are several kilobytes each and pass at tens of
// thousands a second; a std::deque allocates and frees a node for every one
// of them. The ring reuses the slots of the records taken out for those put
// in later, so a steady stream costs no allocation, and a record is built
// directly in its slot. It grows (doubling) when it is full and never
// shrinks: its size follows the longest the queue has been, not the length
// of the ride. The number of slots is a power of two, so that a position
// wraps by a mask rather than by a comparison.
//
// Records are copied and destroyed as in a std::deque: a record put in is
// copy-, move- or otherwise constructed in its slot, a record taken out is
// destroyed.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

template <class T>
class VRecordRing {
public:
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }

    // Record i from the front; i < size().
    T& operator[](std::size_t i) { return *slots_[Slot(i)]; }
    const T& operator[](std::size_t i) const { return *slots_[Slot(i)]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[count_ - 1]; }
    const T& back() const { return (*this)[count_ - 1]; }

    // Builds a record at the back from the arguments, in its slot.
    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        if (count_ == slots_.size())
            Grow();
        std::optional<T>& slot = slots_[Slot(count_)];
        slot.emplace(std::forward<Args>(args)...);
        ++count_;
        return *slot;
    }
    void push_back(const T& record) { emplace_back(record); }
    void push_back(T&& record) { emplace_back(std::move(record)); }

    void pop_front()
    {
        slots_[head_].reset();
        head_ = (head_ + 1) & mask_;
        --count_;
    }
    void pop_back()
    {
        slots_[Slot(count_ - 1)].reset();
        --count_;
    }
    // Removes record i; the later records move up by one.
    void erase(std::size_t i)
    {
        for (; i + 1 < count_; ++i)
            slots_[Slot(i)].swap(slots_[Slot(i + 1)]);
        pop_back();
    }
    void clear()
    {
        while (count_ != 0)
            pop_back();
        head_ = 0;
    }

private:
    std::size_t Slot(std::size_t i) const { return (head_ + i) & mask_; }

    // Doubles the slots; the records keep their order from slot 0 on.
    void Grow()
    {
        std::vector<std::optional<T>> grown(slots_.empty() ? 16 : slots_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i)
            grown[i] = std::move(slots_[Slot(i)]);
        slots_ = std::move(grown);
        mask_ = slots_.size() - 1;
        head_ = 0;
    }

    std::vector<std::optional<T>> slots_;
    // The number of slots less one (0 before the first grows them).
    std::size_t mask_ = 0;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};
