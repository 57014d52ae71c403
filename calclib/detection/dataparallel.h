#pragma once

#include <deque>
#include <memory>
#include <utility>

#include "baselib/exception.h"
#include "baselib/processing.h"
#include "calclib/detection/stagequeue.h"

// Member stages fed side by side: every input goes to each member in the
// order the members were added, and what a member has ready joins the
// common output at once, so the outputs of one input appear member by
// member. Without members an input is dropped. Flush and Finish pass the
// signal to each member in turn and take everything it still holds.
template <class In, class Out>
class VDataParallel : public VRingQueuedProcessor<In, Out> {
public:
    using Stage = VDataProcessor<In, Out>;

    // Members are added while the owner is built, never removed.
    void AddStage(std::shared_ptr<Stage> stage)
    {
        if (!stage)
            throw MakeNullPointerError(__FILE__, __LINE__);
        stages_.push_back(std::move(stage));
    }

    std::size_t GetStageCount() const { return stages_.size(); }

    void Put(const In& item) override
    {
        for (const auto& stage : stages_) {
            stage->Put(item);
            while (stage->Ready())
                this->output_.push_back(stage->TakeFront());
        }
    }

    void Flush() override
    {
        for (const auto& stage : stages_) {
            stage->Flush();
            Drain(*stage);
        }
    }

    void Finish() override
    {
        for (const auto& stage : stages_) {
            stage->Finish();
            Drain(*stage);
        }
    }

private:
    void Drain(Stage& stage)
    {
        while (!stage.Empty())
            this->output_.push_back(stage.TakeFront());
    }

    std::deque<std::shared_ptr<Stage>> stages_;
};
