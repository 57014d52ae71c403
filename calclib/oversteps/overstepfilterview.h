#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>

#include "baselib/interval.h"
#include "calclib/oversteps/kmdata.h"

class VBasicOverstep;

// A view of the deviations of a queue that a predicate accepts, walked as a
// range. The first begin finds the first accepted deviation and keeps its
// place, counted from the front of the queue; later begins reuse it, so a
// deviation added in front afterwards does not move it. Advancing tests the
// predicate on each further deviation.
//
// The view refers to the queue, which must outlive it; one thread at a time.
class VOverstepFilterView {
public:
    using Queue = std::deque<std::shared_ptr<VBasicOverstep>>;
    using Predicate = std::function<bool(const VBasicOverstep&)>;

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::shared_ptr<VBasicOverstep>;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        Iterator() = default;
        reference operator*() const { return (*view_->queue_)[index_]; }
        pointer operator->() const { return &**this; }
        Iterator& operator++()
        {
            index_ = view_->Next(index_ + 1);
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }
        // The place in the queue, counted from its front.
        std::size_t GetIndex() const { return index_; }

    private:
        friend class VOverstepFilterView;
        Iterator(const VOverstepFilterView* view, std::size_t index) : view_(view), index_(index) {}

        const VOverstepFilterView* view_ = nullptr;
        std::size_t index_ = 0;
    };

    VOverstepFilterView(const Queue& queue, Predicate accepts) : queue_(&queue), accepts_(std::move(accepts)) {}

    // The first accepted deviation as found by the first call; the end when
    // there was none (or the queue has since become shorter than that place).
    Iterator begin() const;
    Iterator end() const { return Iterator(this, queue_->size()); }

private:
    // The first accepted place from i on; the size when none.
    std::size_t Next(std::size_t i) const;

    const Queue* queue_;
    Predicate accepts_;
    mutable int64_t position_ = -1;
};

// The views the kilometre description walks.

// Deviations of the types that restrict speed, with the rounded coordinate
// in the picket (begin closed, end open).
VOverstepFilterView MakePicketRestrictionView(const VOverstepFilterView::Queue& queue, VOverstepTypeSet types,
                                              const VInterval& picket);
// "ПрУ" (76), not excluded.
VOverstepFilterView MakePrUView(const VOverstepFilterView::Queue& queue);
// Left rail gaps ("Заз.лв", 21) that restrict no speed.
VOverstepFilterView MakeLeftGapView(const VOverstepFilterView::Queue& queue);
// Profile irregularities ("Нер.Проф.", 90) that the degree-2 condition of
// their permitted speeds holds for value and length.
VOverstepFilterView MakeJaggyProfileView(const VOverstepFilterView::Queue& queue);
// Additional unbalanced-acceleration deviations (10083), not excluded.
VOverstepFilterView MakeExtraAnpView(const VOverstepFilterView::Queue& queue);
// Degree-2 pits whose whole type word carries the "ис " flag.
VOverstepFilterView MakeQualifiedPitView(const VOverstepFilterView::Queue& queue);
