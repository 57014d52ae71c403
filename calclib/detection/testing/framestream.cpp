/*
 * Builds shapes, functions of the absolute coordinate, and the VFrameStream that turns a
 * VRideMaker ride into decoded chain frames. Slot, Corrupt and Tweak only record settings: one
 * SlotShape per slot member, and the tweaks in the order given. Frames applies them to each frame
 * after decoding, in a fixed order: coordinates from the maker, then slot values and corrupt
 * flags, then the tweaks. Settings made between two Frames calls apply to the frames of the later
 * call only.
 */
#include "calclib/detection/testing/framestream.h"

#include <cmath>
#include <numbers>

#include "calclib/intake/framedecoder.h"

namespace testing_support {

VShape Dip(double start, double length, double depth)
{
    return [=](double x) {
        if (x < start || x > start + 2 * length)
            return 0.0;
        // Example: start 1010, length 4, depth 12. At 1014 the cosine is -1, so the value is 6 *
        // (-2) = -12. At 1018 the cosine is 1, so the value is 0 again.
        return depth / 2 * (std::cos(std::numbers::pi * (x - start) / length) - 1);
    };
}

VShape STurn(double start, double length, double amplitude)
{
    return [=](double x) {
        if (x < start || x > start + 2 * length)
            return 0.0;
        // At start + length / 2 the sine argument is pi / 2, which gives +amplitude. At start + 3
        // length / 2 it gives -amplitude.
        return amplitude * std::sin(std::numbers::pi * (x - start) / length);
    };
}

VShape Plateau(double begin, double end, double height, double ramp)
{
    return [=](double x) {
        if (x >= begin && x <= end)
            return height;
        const double d = x < begin ? begin - x : x - end;
        // d is the distance outside [begin, end]. With ramp 0, d < ramp never holds, so the
        // plateau has sharp edges. With begin 100, ramp 5 and x 98, d is 2 and the value is 0.6
        // height.
        return d < ramp ? height * (1 - d / ramp) : 0.0;
    };
}

VShape Step(double at, double height)
{
    return [=](double x) { return x >= at ? height : 0.0; };
}

VShape Trend(double slope)
{
    return [=](double x) { return slope * x; };
}

VShape Constant(double value)
{
    return [=](double) { return value; };
}

VShape Sum(std::vector<VShape> shapes)
{
    return [shapes = std::move(shapes)](double x) {
        double v = 0;
        for (const auto& s : shapes)
            v += s(x);
        return v;
    };
}

VFrameStream::VFrameStream(const VRideSpec& spec) : maker_(spec) {}

VFrameStream::SlotShape& VFrameStream::Find(VFloatSlotMember slot)
{
    // The first Slot or Corrupt call for a member adds its entry, and later calls change that same
    // entry, so a shape and a corrupt test for one slot apply together.
    for (auto& s : slots_)
        if (s.slot == slot)
            return s;
    slots_.push_back({slot, {}, {}});
    return slots_.back();
}

VFrameStream& VFrameStream::Slot(VFloatSlotMember slot, VShape shape)
{
    Find(slot).shape = std::move(shape);
    return *this;
}

VFrameStream& VFrameStream::Corrupt(VFloatSlotMember slot, std::function<bool(double)> test)
{
    Find(slot).corrupt = std::move(test);
    return *this;
}

VFrameStream& VFrameStream::Tweak(std::function<void(std::size_t, VMvParameter&)> tweak)
{
    tweaks_.push_back(std::move(tweak));
    return *this;
}

std::vector<std::shared_ptr<VMvParameter>> VFrameStream::Frames(std::size_t count, std::size_t first) const
{
    // Each call decodes with a fresh decoder, fed the maker's frames in index order.
    VFrameDecoder decoder{VFrameDecodeContext()};
    std::vector<std::shared_ptr<VMvParameter>> frames;
    frames.reserve(count);
    for (std::size_t i = first; i < first + count; ++i) {
        auto frame = std::make_shared<VMvParameter>(decoder.Decode(maker_.Frame(i)));
        frame->absCoord = maker_.Coord(i);
        // The bound and corrected coordinates start equal to the absolute one; a tweak can still
        // move them apart.
        frame->boundAbsCoord = frame->correctedAbsCoord = frame->absCoord;
        for (const auto& s : slots_) {
            auto& slot = (*frame).*(s.slot);
            // A slot with a corrupt test but no shape keeps its decoded value.
            if (s.shape)
                slot.value = static_cast<float>(s.shape(frame->absCoord));
            // Both flags are always set together. Without a test both are cleared, whatever the
            // decoder put there.
            slot.corruptIn = slot.corrupt = s.corrupt && s.corrupt(frame->absCoord);
        }
        // Tweaks run last, in the order added, with the ride index i rather than the position in
        // the result, so they can override the shapes and flags.
        for (const auto& tweak : tweaks_)
            tweak(i, *frame);
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::size_t VFrameStream::IndexAt(double x) const
{
    const VRideSpec& spec = maker_.Spec();
    // Example: startCoord 1000, step 0.25 and x 1010.1 give along 40.4, so the index is 41, at
    // 1010.25. The 1e-9 keeps x on a frame at that frame: 1010 gives 40, not 41. A negative speed
    // measures from the start down, and any x before the start gives 0.
    const double along = (spec.speed < 0 ? spec.startCoord - x : x - spec.startCoord) / spec.frameStep;
    return along <= 0 ? 0 : static_cast<std::size_t>(std::ceil(along - 1e-9));
}

}  // namespace testing_support
