#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// A record list searched by predicate with a remembered position: the chain
// asks about almost the same coordinate frame after frame, so the record found
// last is tried first. Each search holds the list's own mutex, so several
// threads may search one list at once; the records never change after the
// list is filled.
//
// Copies take the records only: the remembered position starts empty and the
// mutex is the copy's own.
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
            std::lock_guard<std::mutex> lock(mutex_);
            records_ = other.records_;
            cached_.reset();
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
        std::lock_guard<std::mutex> lock(mutex_);
        if (cached_ && predicate(static_cast<const T&>(records_[*cached_])))
            return *cached_;
        cached_.reset();
        for (size_t i = 0; i < records_.size(); ++i) {
            if (predicate(static_cast<const T&>(records_[i]))) {
                cached_ = i;
                return i;
            }
        }
        return kNotFound;
    }

    // The remembered position, for tests and diagnostics.
    std::optional<size_t> CachedPosition() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return cached_;
    }

private:
    std::vector<T> records_;
    mutable std::optional<size_t> cached_;
    T empty_{};
    mutable std::mutex mutex_;
};
