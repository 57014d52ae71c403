#include "calclib/intake/mvparameter.h"

#include "calclib/aprinfo/markerlist.h"

namespace {

// Mark flags of VMvParameter::marks.
constexpr std::size_t kBridgeFlag = 1;
constexpr std::size_t kStationFlag = 3;
constexpr std::size_t kSwitchFlag = 4;
constexpr std::size_t kPicketFlag = 5;
constexpr std::size_t kKmPostFlag = 6;

// Slots of the received frame that the chain record starts differently.
void SetGapStart(VFloatSlot& slot)
{
    slot = VFloatSlot(0, -1.0f);
    slot.code = 0;
}

// The chain record's initial state, made once: copying it is much cheaper
// than building every slot afresh for every frame.
const VMvParameter& InitialRecord()
{
    static const VMvParameter initial;
    return initial;
}

}  // namespace

VMvParameter::VMvParameter()
{
    width = VFloatSlot(0, 1520.0f);
    widthFront = VFloatSlot(0, 1520.0f);
    widthBack = VFloatSlot(0, 1520.0f);
    for (VFloatSlot* slot : {&zazorLeft, &zazorRight, &spare3, &spare4, &magZazorLeft, &magZazorRight, &railLenLeft,
                             &railLenRight})
        SetGapStart(*slot);
}

VMvParameter::VMvParameter(const VMvImportedParameter& frame) : VMvParameter(InitialRecord())
{
    // The spare slots belong to the stages of the chain, not to the frame.
    const VFloatSlot keep[4] = {spare1, spare2, spare3, spare4};
    static_cast<VMvImportedParameter&>(*this) = frame;
    spare1 = keep[0];
    spare2 = keep[1];
    spare3 = keep[2];
    spare4 = keep[3];
    UnpackMarks();
}

bool VMvParameter::GetMarkKindFlag(int kind) const
{
    switch (kind) {
    case 0: return marks[kKmPostFlag];
    case 1: return marks[kStationFlag];
    case 2: return marks[kSwitchFlag];
    case 3: return marks[kPicketFlag];
    case 4: return marks[kBridgeFlag];
    default: return false;
    }
}

void VMvParameter::AddMarker(std::int32_t type, std::int64_t id, const VDetectOptions& options)
{
    if (IsMarkerKindEnabled(type, options))
        markers.emplace(type, id);
}

bool VMvParameter::HasEventFlags() const
{
    if (marks[4])
        return true;
    for (std::size_t i = 7; i <= 12; ++i)
        if (marks[i])
            return true;
    return false;
}
