/*
 * Holds back the frames of one rail-profile file in pending_. When a frame of another file
 * arrives, or Flush is called, it fetches nineteen arrays for that file, fills in each frame's row
 * and moves the frames to output_ in order. For each slot, the query code for the left or right
 * side is chosen from the run's direction and the sign of its speed. While unconnected, frames go
 * straight to output_. A reconnect is tried only when the file changes, and TryConnect logs a
 * message only when it differs from the last one.
 */
#include "calclib/chain/parametersourceppr.h"

#include <array>
#include <cmath>
#include <exception>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/speeds.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/calcoptions.h"

namespace {

// Both ZeroToMinusOne and GapRounding turn a fetched 0.0 into -1.0; GapRounding also rounds the
// value when it is written, so 2.6 becomes 3 while -1 stays -1.
enum class Treatment { None, ZeroToMinusOne, GapRounding };

// One value slot of the rail-profile block and the query codes that feed it.
struct SlotSpec {
    VFloatSlot VPprValues::*floatSlot;  // null for an integer slot
    VIntSlot VPprValues::*intSlot;      // null for a float slot
    // The slot's own side; SideByDirection may swap it according to direction and run before a
    // code is chosen.
    int side;                           // -1 left, 1 right
    // Asked when the resolved side is -1, rightCode otherwise; equivCon has the same code for
    // both, so its side does not matter.
    uint16_t leftCode;
    uint16_t rightCode;
    Treatment treatment;
};

using T = Treatment;
using V = VPprValues;

// Slots 12 to 30, in the order they are asked.
constexpr std::array<SlotSpec, VParameterSourcePPR::kArrayCount> kSlots = {{
    {&V::impulseLeft, nullptr, -1, 1027, 1024, T::None},
    {&V::impulseRight, nullptr, 1, 1027, 1024, T::None},
    {&V::stepVertLeft, nullptr, -1, 1028, 1025, T::ZeroToMinusOne},
    {&V::stepVertRight, nullptr, 1, 1028, 1025, T::ZeroToMinusOne},
    {&V::stepHorLeft, nullptr, -1, 1029, 1026, T::ZeroToMinusOne},
    {&V::stepHorRight, nullptr, 1, 1029, 1026, T::ZeroToMinusOne},
    {nullptr, &V::intALeft, -1, 1032, 1030, T::None},
    {nullptr, &V::intARight, 1, 1032, 1030, T::None},
    {nullptr, &V::intBLeft, -1, 1033, 1031, T::None},
    {nullptr, &V::intBRight, 1, 1033, 1031, T::None},
    {&V::ballastArmLeft, nullptr, -1, 1036, 1034, T::None},
    {&V::ballastArmRight, nullptr, 1, 1036, 1034, T::None},
    {&V::sleeperBoxLeft, nullptr, -1, 1037, 1035, T::None},
    {&V::sleeperBoxRight, nullptr, 1, 1037, 1035, T::None},
    {&V::zazorLeft, nullptr, -1, 1051, 1050, T::GapRounding},
    {&V::zazorRight, nullptr, 1, 1051, 1050, T::GapRounding},
    {&V::tempLeft, nullptr, -1, 1054, 1053, T::None},
    {&V::tempRight, nullptr, 1, 1054, 1053, T::None},
    {&V::equivCon, nullptr, 1, 1052, 1052, T::None},
}};

// The fetched arrays of one slot: one of the two, by the slot's type.
struct SlotArray {
    // Only the member matching the slot's type is filled; the other stays empty.
    std::deque<float> floats;
    std::deque<uint32_t> words;
};

}  // namespace

// The options are read once. An empty value makes Connect throw, and TryConnect logs that like any
// other connect failure.
VParameterSourcePPR::VParameterSourcePPR(const VCalcOptions& options)
    : host_(options.GetOption(L"PPR_SERVER_ADDRESS").GetValue()),
      port_(options.GetOption(L"PPR_SERVER_PORT").GetValue())
{
    TryConnect();
}

VParameterSourcePPR::~VParameterSourcePPR()
{
    // Covers both frames still held back and frames not yet taken from output_.
    if (!pending_.empty() || !output_.empty())
        ReportUnprocessedData(L"VParameterSourcePPR");
}

void VParameterSourcePPR::TryConnect()
{
    try {
        source_.Connect(host_, port_);
        lastConnectError_.clear();
    } catch (const std::exception& e) {
        std::wstring text = Utf8ToWString(e.what());
        // The same failure repeated at every file is logged once; a success clears the text, so a
        // later failure is logged again.
        if (text != lastConnectError_)
            VLogStream(VLOG_ERROR) << text;
        lastConnectError_ = std::move(text);
    }
}

void VParameterSourcePPR::Put(const std::shared_ptr<VMvParameter>& frame)
{
    const int32_t file = frame->pprFileCode.value;
    // False for the very first frame, because lastFile_ is still empty.
    const bool newFile = lastFile_ && *lastFile_ != file;
    lastFile_ = file;
    if (newFile) {
        if (!pending_.empty())
            ProcessBatch();
        // The constructor's attempt stands for the first file.
        if (!source_.IsConnected())
            TryConnect();
    }
    // Checked after a possible reconnect, so the first frame of a file whose server has just
    // become reachable is already held back.
    if (source_.IsConnected()) {
        pending_.push_back(frame);
    } else {
        // Any held frames go out before this one, keeping the frames in order.
        ReleasePending();
        output_.push_back(frame);
    }
}

void VParameterSourcePPR::Flush()
{
    if (!pending_.empty())
        ProcessBatch();
}

void VParameterSourcePPR::ReleasePending()
{
    while (!pending_.empty()) {
        output_.push_back(std::move(pending_.front()));
        pending_.pop_front();
    }
}

void VParameterSourcePPR::ProcessBatch()
{
    const VMvParameter& first = *pending_.front();
    const VMvParameter& last = *pending_.back();
    // Equal first and last coordinates give -1; a speed of zero counts as run 1.
    const int direction = last.absCoord > first.absCoord ? 1 : -1;
    const int run = last.speed < 0 ? -1 : 1;
    // Every pending frame has this file code, because a change of file processes the held frames
    // before the new frame is queued.
    const auto file = static_cast<uint32_t>(last.pprFileCode.value);

    // Once a query fails the connection is closed and the rest come back
    // empty at once: a failure costs one time-out, not nineteen.
    std::array<SlotArray, kArrayCount> arrays;
    for (size_t i = 0; i < kSlots.size(); ++i) {
        const SlotSpec& spec = kSlots[i];
        const int side = SideByDirection(spec.side, direction, run);
        const uint16_t code = side == -1 ? spec.leftCode : spec.rightCode;
        // A failed query yields an empty array, so that slot is left untouched in every frame
        // below.
        if (spec.floatSlot)
            arrays[i].floats = source_.GetParameter<float>(code, file);
        else
            arrays[i].words = source_.GetParameter<uint32_t>(code, file);
        // Applied to the whole array before rows are picked; for example a fetched 0.0 becomes
        // -1.0 and is then written as -1.
        if (spec.treatment != Treatment::None)
            for (float& v : arrays[i].floats)
                if (v == 0.0f)
                    v = -1.0f;
    }

    for (const auto& framePtr : pending_) {
        VPprValues& ppr = framePtr->ppr;
        // No row yet (-1) becomes the largest row, beyond every array.
        const auto row = static_cast<uint32_t>(framePtr->pprKadrCode.value);
        for (size_t i = 0; i < kSlots.size(); ++i) {
            const SlotSpec& spec = kSlots[i];
            if (spec.floatSlot) {
                const std::deque<float>& values = arrays[i].floats;
                // A row beyond the array leaves the slot as the decoders set it.
                if (row >= values.size())
                    continue;
                float v = values[row];
                if (spec.treatment == Treatment::GapRounding)
                    v = std::round(v);
                (ppr.*spec.floatSlot).Update(v, false);
            } else {
                const std::deque<uint32_t>& values = arrays[i].words;
                // The unsigned word is reinterpreted as signed, so 0xFFFFFFFF is written as -1.
                if (row < values.size())
                    (ppr.*spec.intSlot).Update(static_cast<int32_t>(values[row]), false);
            }
        }
    }
    // Released only after every frame has been filled, in their arrival order.
    ReleasePending();
}
