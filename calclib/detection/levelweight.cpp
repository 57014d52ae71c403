#include "calclib/detection/levelweight.h"

#include <algorithm>
#include <cmath>

#include "baselib/debugoption.h"
#include "baselib/exception.h"
#include "calclib/detection/prefixend.h"

double ResolveLevelWeightBase()
{
    return LEVEL_WEIGHT_BASE::Instance().value;
}

namespace {

void CheckWeightFrame(const std::shared_ptr<VMvParameter>& frame)
{
    if (!frame)
        throw MakeNullPointerError(__FILE__, __LINE__);
}

}  // namespace

VLevelWeightCalculator::VLevelWeightCalculator(int sign, double weightBase)
    : sign_(sign), window_(2.0 * weightBase), slot_(sign == -1 ? 1 : sign == 1 ? 2 : 0)
{
}

std::size_t VLevelWeightCalculator::FindUnweighted() const
{
    return FindPrefixEnd(held_, weighted_, [](const Held& h) { return h.weighted; });
}

void VLevelWeightCalculator::ComputeWeight(std::size_t index)
{
    Held& h = held_[index];
    double weight = 1.0;
    if (!h.ofSign) {
        // "Before" runs from the oldest to d, "after" from d to the newest;
        // both hold d. The frames of the sign among them, from the running
        // counts kept with the frames (d itself is not of the sign).
        const std::size_t before = index + 1;
        const std::size_t after = buffer_.size() - index;
        const Held& oldest = held_.front();
        const std::size_t j = static_cast<std::size_t>(h.count - (oldest.count - (oldest.ofSign ? 1u : 0u)));
        const std::size_t l = static_cast<std::size_t>(held_.back().count - h.count);
        if (j > 0 && l > 0) {
            const double cb = static_cast<double>(before - j);
            const double ca = static_cast<double>(after - l);
            weight = std::fabs(cb - ca) / (cb + ca);
        } else {
            weight = std::max(static_cast<double>(l) / static_cast<double>(after),
                              static_cast<double>(j) / static_cast<double>(before));
        }
    }
    VMvParameter& d = *buffer_[index];
    d.levelWeights[slot_].Update(static_cast<float>(weight), false);
    d.levelWeighted[slot_] = true;
    h.weighted = true;
    weighted_ = index + 1;
}

void VLevelWeightCalculator::Put(const std::shared_ptr<VMvParameter>& frame)
{
    CheckWeightFrame(frame);
    VFloatSlot& slot = frame->levelWeights[slot_];
    slot.value = 1.0f;
    slot.previous = 0.0f;
    slot.repeats = 0;
    slot.corruptIn = false;
    slot.corrupt = false;
    frame->levelWeighted[slot_] = false;
    buffer_.push_back(frame);
    const bool ofSign = frame->curveSide == sign_;
    counted_ += ofSign ? 1 : 0;
    held_.push_back(Held{counted_, frame->absCoord, ofSign, false});

    const std::size_t index = FindUnweighted();
    if (index == buffer_.size())
        return;
    const double half = window_ / 2.0;
    // The buffer holds the frame until the loop below lets go of frames
    // before it only.
    const VMvParameter* d = buffer_[index].get();
    const double x = held_[index].coord;
    // A coordinate that is not a number lies within no window: such a frame
    // is weighed and let go at once rather than holding every later frame.
    if (!(std::fabs(held_.back().coord - x) <= half))
        ComputeWeight(index);
    while (buffer_.front().get() != d && !(std::fabs(held_.front().coord - x) <= half))
        Release();
}

void VLevelWeightCalculator::Flush()
{
    while (!buffer_.empty()) {
        const std::size_t index = FindUnweighted();
        if (index < buffer_.size())
            ComputeWeight(index);
        Release();
    }
}

void VLevelWeightCalculator::Release()
{
    output_.push_back(std::move(buffer_.front()));
    buffer_.pop_front();
    held_.pop_front();
    if (weighted_ > 0)
        --weighted_;
}

void VMvParameterDelay::Put(const std::shared_ptr<VMvParameter>& frame)
{
    CheckWeightFrame(frame);
    buffer_.push_back(frame);
    while (buffer_.size() > 1 && !(std::fabs(buffer_.back()->absCoord - buffer_.front()->absCoord) <= distance_)) {
        output_.push_back(std::move(buffer_.front()));
        buffer_.pop_front();
    }
}

void VMvParameterDelay::Flush()
{
    while (!buffer_.empty()) {
        output_.push_back(std::move(buffer_.front()));
        buffer_.pop_front();
    }
}
