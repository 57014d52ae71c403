#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// A record list searched by predicate with a remembered position: the chain
// asks about almost the same coordinate frame after frame, so the record found
// last is tried first. The records never change after the list is filled, and
// the remembered position is one atomic index, so any number of threads
// search one list at once without a lock; a thread that finds another's
// position stale simply searches.
//
// Copies take the records only: the remembered position starts empty.
template <class T>
class VCachedRecordList {
public:
    static constexpr size_t kNotFound = static_cast<size_t>(-1);

    VCachedRecordList() = default;
    explicit VCachedRecordList(std::vector<T> records) : records_(std::move(records)) {}
    VCachedRecordList(const VCachedRecordList& other) : records_(other.records_) {}
    VCachedRecordList& operator=(const VCachedRecordList& other)
    {
        if (this != &other) {
            records_ = other.records_;
            cached_.store(kNotFound, std::memory_order_relaxed);
            empty_ = T();
        }
        return *this;
    }

    // The records, in the order of the a-priori list.
    const std::vector<T>& Records() const { return records_; }
    size_t Size() const { return records_.size(); }

    // The matching record, or the empty record when none matches.
    template <class Predicate>
    const T& Find(Predicate predicate) const
    {
        const size_t index = FindIndex(predicate);
        return index == kNotFound ? empty_ : records_[index];
    }

    // Index of the matching record, or kNotFound.
    template <class Predicate>
    size_t FindIndex(Predicate predicate) const
    {
        const size_t cached = cached_.load(std::memory_order_relaxed);
        if (cached < records_.size() && predicate(static_cast<const T&>(records_[cached])))
            return cached;
        for (size_t i = 0; i < records_.size(); ++i) {
            if (predicate(static_cast<const T&>(records_[i]))) {
                cached_.store(i, std::memory_order_relaxed);
                return i;
            }
        }
        cached_.store(kNotFound, std::memory_order_relaxed);
        return kNotFound;
    }

    // The remembered position, for tests and diagnostics.
    std::optional<size_t> CachedPosition() const
    {
        const size_t cached = cached_.load(std::memory_order_relaxed);
        return cached == kNotFound ? std::nullopt : std::optional<size_t>(cached);
    }

private:
    std::vector<T> records_;
    mutable std::atomic<size_t> cached_{kNotFound};
    T empty_{};
};
