#pragma once

// The pull protocol of the processing stages: a stage takes items on its
// input side and offers results on its output side. Whoever holds a stage
// puts an item in, then, while the stage is Ready, takes the Front item and
// Pops it. At the end of the data Flush makes everything takeable, and the
// holder drains the stage until it is Empty.
//
// Items are shared pointers to records (or small values such as points), so
// a frame or a deviation is never copied on its way: every queue holds a
// reference to the same object.
//
// Errors: the framework swallows nothing. An exception of a stage leaves the
// chain's call at once; the items already moved stay where they were moved
// and the item being passed leaves its source, so that none is delivered
// twice. The holder decides what happens next.
//
// Threads: a chain, its stages and its fan-outs belong to one thread.

#include <cassert>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "baselib/exception.h"

// The input side of a stage.
template <class T>
class VDataIn {
public:
    virtual ~VDataIn() = default;
    // Hands one item to the stage.
    virtual void Put(const T& item) = 0;
};

// The output side of a stage.
//
// Ready and Empty are two questions: a stage that holds an item back (a
// delay, a window not yet full, a wave not yet closed) answers Ready false
// while Empty is false too. During the data a holder drains a stage while it
// is Ready; at the end it calls Flush and drains while it is not Empty.
template <class T>
class VDataOut {
public:
    virtual ~VDataOut() = default;
    // An item may be taken now.
    virtual bool Ready() const = 0;
    // The stage has no item left to give.
    virtual bool Empty() const = 0;
    // The first item that can be taken; only when Ready or not Empty.
    virtual const T& Front() const = 0;
    // Removes the first item.
    virtual void Pop() = 0;
    // Front and Pop in one: the first item, removed. A stage whose queue
    // allows it moves the item out instead of copying it, which spares a
    // shared pointer two reference-count updates.
    virtual T TakeFront()
    {
        T item = Front();
        Pop();
        return item;
    }
    // End of the data: push out what the stage holds back.
    virtual void Flush() {}
    // A second end-of-data signal, for stages with inner chains; the holder
    // calls it directly on the stages that need it, chains do not pass it on.
    virtual void Finish() {}
};

// A stage: an input side of one type followed by an output side of another.
template <class In, class Out>
class VDataProcessor : public VDataIn<In>, public VDataOut<Out> {
};

// The report of a stage destroyed while it still holds items: one record at
// level error, the stage's name followed by ": Необработанные данные...".
// The name is the stage's own literal (L"VPitOverstepDetector"), never taken
// from type information. Throws nothing, so a destructor may call it.
void ReportUnprocessedData(std::wstring_view stageName) noexcept;

// The standard output queue: a stage that keeps its results in a first-in
// first-out queue. Ready when the queue holds an item, Empty when it holds
// none, Front the first, Pop removes it; Flush and Finish do nothing. A stage
// derives from it, appends its results to output_ and overrides what it does
// differently. Queue is any first-in first-out container with empty, front,
// pop_front and push_back: a stage that makes items at a high rate may name
// a queue with an allocator of its own, or a ring that keeps its storage.
template <class In, class Out, class Queue = std::deque<Out>>
class VQueuedDataProcessor : public VDataProcessor<In, Out> {
public:
    bool Ready() const override { return !output_.empty(); }
    bool Empty() const override { return output_.empty(); }
    const Out& Front() const override
    {
        assert(!output_.empty());
        return output_.front();
    }
    void Pop() override
    {
        assert(!output_.empty());
        output_.pop_front();
    }
    Out TakeFront() override
    {
        assert(!output_.empty());
        Out item = std::move(output_.front());
        output_.pop_front();
        return item;
    }

protected:
    // For the destructor of a stage that reports what it loses: one record
    // when the output queue still holds items, however many.
    void ReportUnprocessed(std::wstring_view stageName) const noexcept
    {
        if (!output_.empty())
            ReportUnprocessedData(stageName);
    }

    Queue output_;
};

// A vector used as a queue whose live items are those from `first` on: the
// taken ones before it are dropped once none is live, or once they are at
// least `least` and half of all; `first` then starts at 0 again. The vector
// keeps its storage, where a deque would free and take its blocks again.
template <class T, class A>
void DropTakenFront(std::vector<T, A>& items, std::size_t& first, std::size_t least)
{
    if (first == items.size()) {
        items.clear();
        first = 0;
    } else if (first >= least && 2 * first >= items.size()) {
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(first));
        first = 0;
    }
}

namespace processing_detail {

// Moves the first item of a source into a target. The item leaves the source
// even when the target throws: it is then lost unless the target kept it,
// but never delivered twice.
// Generic over the two sides so that a holder of final stages calls them
// directly (see PassReady).
template <class Source, class Target>
inline void MoveFront(Source& source, Target& target)
{
    try {
        target.Put(source.Front());
    } catch (...) {
        source.Pop();
        throw;
    }
    source.Pop();
}

}  // namespace processing_detail

// MoveReady on the stages' own types, for a holder that knows them: calls of
// final classes then go straight to them instead of through the interfaces.
// Always inlined: it runs between every two stages of a frame, and left as a
// call of its own it costs the wave detectors about 2 % of the ride's work.
template <class Source, class Target>
[[gnu::always_inline]] inline void PassReady(Source& source, Target& target)
{
    while (source.Ready())
        processing_detail::MoveFront(source, target);
}

// During the data: while the source is Ready, puts its Front into the target
// and Pops it. Returns the target.
template <class T>
VDataIn<T>& MoveReady(VDataOut<T>& source, std::type_identity_t<VDataIn<T>>& target)
{
    PassReady(source, target);
    return target;
}

// At the end of the data: Flushes the source, then, while it is not Empty,
// puts its Front into the target and Pops it. Returns the target.
template <class T>
VDataIn<T>& FlushInto(VDataOut<T>& source, std::type_identity_t<VDataIn<T>>& target)
{
    source.Flush();
    while (!source.Empty())
        processing_detail::MoveFront(source, target);
    return target;
}

// The pass-through stage and the plain buffer.
template <class T>
class VDummyProcessor : public VQueuedDataProcessor<T, T> {
public:
    void Put(const T& item) override { this->output_.push_back(item); }
};

// A sequence of stages that is itself a stage. One Put moves everything that
// has become ready through the whole chain, stage by stage; what a stage holds
// back stays there until a later Put or the Flush. The items ready at the last
// stage stay there for the holder of the chain to take. A chain to which
// nothing was added behaves as a first-in first-out queue: its first use adds
// a pass-through stage.
template <class T>
class VDataChain : public VDataProcessor<T, T> {
public:
    using Stage = VDataProcessor<T, T>;

    // Appends a stage at the end; stages are never removed. The chain shares
    // the stage with whoever else holds it.
    void AddStage(std::shared_ptr<Stage> stage)
    {
        if (!stage)
            throw MakeNullPointerError(__FILE__, __LINE__);
        stages_.push_back(std::move(stage));
    }

    // Appends a pass-through stage when the chain has none.
    void EnsureStage() const
    {
        if (stages_.empty())
            stages_.push_back(std::make_shared<VDummyProcessor<T>>());
    }

    std::size_t GetStageCount() const { return stages_.size(); }

    void Put(const T& item) override
    {
        EnsureStage();
        stages_.front()->Put(item);
        // The count is read again on every pass: a stage may add stages.
        for (std::size_t i = 1; i < stages_.size(); ++i)
            PassReady(*stages_[i - 1], *stages_[i]);
    }

    bool Ready() const override { return Last().Ready(); }
    bool Empty() const override { return Last().Empty(); }
    const T& Front() const override { return Last().Front(); }
    void Pop() override { Last().Pop(); }

    // Each stage is flushed after everything the stages before it held has
    // reached it; the last stage's items stay there for the holder.
    void Flush() override
    {
        EnsureStage();
        for (std::size_t i = 1; i < stages_.size(); ++i) {
            Stage& source = *stages_[i - 1];
            Stage& target = *stages_[i];
            source.Flush();
            while (!source.Empty())
                processing_detail::MoveFront(source, target);
        }
        stages_.back()->Flush();
    }

    // Not passed on: the holder calls Finish on the stages that need it.
    void Finish() override {}

private:
    Stage& Last() const
    {
        EnsureStage();
        return *stages_.back();
    }

    // Indexed directly: the pumping reaches stages i - 1 and i in constant
    // time, one load each. A stage that adds stages may move the pointers but
    // not the stages the pumping refers to. Mutable because asking an empty
    // chain adds its pass-through stage.
    mutable std::vector<std::shared_ptr<Stage>> stages_;
};

// Fan-out: hands each item to several inputs in their order. The targets are
// not owned; whoever uses the fan-out keeps them alive.
template <class T>
class VMultipleIn : public VDataIn<T> {
public:
    explicit VMultipleIn(std::vector<VDataIn<T>*> targets) : targets_(std::move(targets)) {}
    VMultipleIn(std::initializer_list<VDataIn<T>*> targets) : targets_(targets) {}

    // A null target throws "Null pointer" after the targets before it have
    // received the item.
    void Put(const T& item) override
    {
        for (VDataIn<T>* target : targets_) {
            if (!target)
                throw MakeNullPointerError(__FILE__, __LINE__);
            target->Put(item);
        }
    }

private:
    std::vector<VDataIn<T>*> targets_;
};
