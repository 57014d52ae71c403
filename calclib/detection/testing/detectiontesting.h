#pragma once

// Test support of the detector stages: stages that pass items on or count
// them, conditions that record being asked, deviations made to order, the
// decoding modes of a test, a scoped change of the ride's tuning values and
// the drains a test runs after the end of the data.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/processing.h"
#include "baselib/speeds.h"
#include "calclib/detection/detectiontuning.h"
#include "calclib/detection/stagequeue.h"
#include "calclib/geometry/overstepcondition.h"
#include "calclib/oversteps/overstep.h"

class VDetectOptions;

namespace testing_support {

// Passes every item on at once, through a queue that keeps its storage.
template <class T>
class VPassThroughStage : public VRingQueuedProcessor<T, T> {
public:
    void Put(const T& item) override { this->output_.push_back(item); }
};

// Holds everything until Flush (or, with onFinish, until Finish): Ready is
// false while Empty is false, as a stage that holds results back.
template <class T>
class VHoldingStage : public VRingQueuedProcessor<T, T> {
public:
    explicit VHoldingStage(bool onFinish = false) : onFinish_(onFinish) {}
    void Put(const T& item) override { held_.push_back(item); }
    bool Ready() const override { return false; }
    bool Empty() const override { return this->output_.empty(); }
    void Flush() override
    {
        if (!onFinish_)
            Release();
    }
    void Finish() override
    {
        if (onFinish_)
            Release();
    }

private:
    void Release()
    {
        for (const T& item : held_)
            this->output_.push_back(item);
        held_.clear();
    }
    std::vector<T> held_;
    bool onFinish_;
};

// A condition that answers a fixed verdict and writes its name into a shared
// journal each time it is asked.
class VSpyCondition : public VOverstepCondition {
public:
    VSpyCondition(std::string name, bool answer, std::shared_ptr<std::vector<std::string>> journal)
        : name_(std::move(name)), answer_(answer), journal_(std::move(journal))
    {
    }
    bool Check(double, double) const override
    {
        if (journal_)
            journal_->push_back(name_);
        return answer_;
    }

private:
    std::string name_;
    bool answer_;
    std::shared_ptr<std::vector<std::string>> journal_;
};

// A condition on the value alone: value >= threshold.
class VAtLeastCondition : public VOverstepCondition {
public:
    explicit VAtLeastCondition(double threshold) : threshold_(threshold) {}
    bool Check(double value, double) const override { return value >= threshold_; }

private:
    double threshold_;
};

// A deviation made to order: its range [begin, end] with its own point at
// coord (the middle when coord is NaN), value, length, degree, penalty
// points, the speeds in force and the restriction speeds, the type word.
struct VOverstepSpec {
    double coord = 0;
    double value = 0;
    double length = 0;
    int64_t degree = 0;
    int penalty = 0;
    double halfWidth = 0;  // begin = coord - halfWidth, end = coord + halfWidth
    uint32_t type = 5;
    VSpeeds speeds = VSpeeds(120, 80);
    VSpeeds restricted = VSpeeds();  // empty: restricts nothing
};
VOverstepPtr MakeOverstep(const VOverstepSpec& spec);
// A deviation at one coordinate; everything else as VOverstepSpec has it.
VOverstepPtr MakeOverstepAt(double coord, double value = 0, int64_t degree = 0);

// The decoding modes of a test: the instruction, and any USE_* or other
// option set to the value given ("Да"/"Нет" for the switches).
struct VOptionsSpec {
    std::wstring instruction = L"ЦДИ-436/р";
    std::vector<std::pair<std::wstring, std::wstring>> values = {};
};
std::shared_ptr<const VDetectOptions> MakeDetectOptions(const VOptionsSpec& spec = {});
std::shared_ptr<const VDetectOptions> MakeDetectOptions(const std::wstring& instruction);

// Changes a ride's tuning values for a scope and puts the old ones back.
class VScopedTuning {
public:
    explicit VScopedTuning(VDetectionTuning& tuning) : tuning_(tuning), saved_(tuning) {}
    VScopedTuning(const VScopedTuning&) = delete;
    VScopedTuning& operator=(const VScopedTuning&) = delete;
    ~VScopedTuning() { tuning_ = saved_; }
    VDetectionTuning& operator*() { return tuning_; }
    VDetectionTuning* operator->() { return &tuning_; }

private:
    VDetectionTuning& tuning_;
    VDetectionTuning saved_;
};

// Everything a stage holds, without an end signal.
template <class T>
std::vector<T> TakeAll(VDataOut<T>& stage)
{
    std::vector<T> items;
    while (!stage.Empty()) {
        items.push_back(stage.Front());
        stage.Pop();
    }
    return items;
}
// What a stage gives during the data: its Front and Pop while Ready.
template <class T>
std::vector<T> TakeReady(VDataOut<T>& stage)
{
    std::vector<T> items;
    while (stage.Ready()) {
        items.push_back(stage.Front());
        stage.Pop();
    }
    return items;
}
// After the end of the data: Flush (or Finish), then Front and Pop while
// not Empty.
template <class T>
std::vector<T> DrainAfterFlush(VDataOut<T>& stage)
{
    stage.Flush();
    return TakeAll(stage);
}
template <class T>
std::vector<T> DrainAfterFinish(VDataOut<T>& stage)
{
    stage.Finish();
    return TakeAll(stage);
}
// The rounded coordinates of deviations, in their order.
std::vector<double> CoordsOf(const std::vector<VOverstepPtr>& oversteps);

}  // namespace testing_support
