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

// Calls f with the same value slot of each record, for every slot of a
// received-frame record. A slot added to the record must be added here: the
// size check below is a reminder.
template <class F, class... R>
void ForEachSlot(F&& f, R&... r)
{
    static_assert(sizeof(VMvImportedParameter) == 2248, "a slot of the record may be missing from ForEachSlot");
    f(r.pitLeft...);
    f(r.pitRight...);
    f(r.richLeft...);
    f(r.richRight...);
    f(r.width...);
    f(r.uniWear...);
    f(r.widthFront...);
    f(r.widthBack...);
    f(r.wearLeft...);
    f(r.wearRight...);
    f(r.tempLeft...);
    f(r.tempRight...);
    f(r.spare1...);
    f(r.spare2...);
    f(r.level...);
    f(r.gradient...);
    f(r.uskVert...);
    f(r.uskHor...);
    f(r.uskLinear...);
    f(r.latitude...);
    f(r.longitude...);
    f(r.curv...);
    f(r.kurs...);
    f(r.kren...);
    f(r.tangage...);
    f(r.gpsTime...);
    f(r.gpsLatitude...);
    f(r.gpsLongitude...);
    f(r.gpsAltitude...);
    f(r.zazorLeft...);
    f(r.zazorRight...);
    f(r.spare3...);
    f(r.spare4...);
    f(r.magZazorLeft...);
    f(r.magZazorRight...);
    f(r.shnl02...);
    f(r.shnr02...);
    f(r.shnl07...);
    f(r.shnr07...);
    f(r.shnl15...);
    f(r.shnr15...);
    f(r.railLenLeft...);
    f(r.railLenRight...);
    f(r.pprIznVertRight...);
    f(r.pprIznVertLeft...);
    f(r.pprDpp...);
    f(r.pprFileCode...);
    f(r.pprKadrCode...);
    f(r.ppr.width...);
    f(r.ppr.iznLeft...);
    f(r.ppr.iznRight...);
    f(r.ppr.podLeft...);
    f(r.ppr.podRight...);
    f(r.ppr.nakLeft...);
    f(r.ppr.nakRight...);
    f(r.ppr.iznIntLeft...);
    f(r.ppr.iznIntRight...);
    f(r.ppr.iznExtLeft...);
    f(r.ppr.iznExtRight...);
    f(r.ppr.impulseLeft...);
    f(r.ppr.impulseRight...);
    f(r.ppr.stepVertLeft...);
    f(r.ppr.stepVertRight...);
    f(r.ppr.stepHorLeft...);
    f(r.ppr.stepHorRight...);
    f(r.ppr.intALeft...);
    f(r.ppr.intARight...);
    f(r.ppr.intBLeft...);
    f(r.ppr.intBRight...);
    f(r.ppr.ballastArmLeft...);
    f(r.ppr.ballastArmRight...);
    f(r.ppr.sleeperBoxLeft...);
    f(r.ppr.sleeperBoxRight...);
    f(r.ppr.zazorLeft...);
    f(r.ppr.zazorRight...);
    f(r.ppr.tempLeft...);
    f(r.ppr.tempRight...);
    f(r.ppr.equivCon...);
    f(r.uskBuksXLeft...);
    f(r.uskBuksYLeft...);
    f(r.uskBuksZLeft...);
    f(r.uskBuksXRight...);
    f(r.uskBuksYRight...);
    f(r.uskBuksZRight...);
    f(r.rkvLeft...);
    f(r.rkvRight...);
    f(r.bkLeft...);
    f(r.bkRight...);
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

VMvParameter::VMvParameter(const VMvImportedParameter& frame) : VMvParameter(frame, frame.buttons) {}

VMvParameter::VMvParameter(const VMvImportedParameter& frame, std::uint16_t marksWord) : VMvImportedParameter(frame)
{
    // The frame is taken over whole, which is much cheaper than slot by slot
    // assignment over a copy of the initial record; then the slots get back
    // the chain record's codes and the spare slots its own state.
    const VMvParameter& initial = InitialRecord();
    ForEachSlot([](auto& slot, const auto& own) { slot.code = own.code; }, *this, initial);
    spare1 = initial.spare1;
    spare2 = initial.spare2;
    spare3 = initial.spare3;
    spare4 = initial.spare4;
    buttons = marksWord;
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
