#pragma once

#include "calclib/oversteps/overstep.h"

// The deviation classes, each derived directly from VBasicOverstep. A class
// here answers its kind, by which its constant answers are found; the
// members and rules of its own come with the detectors that build it.

#define MV_DECLARE_PLAIN_OVERSTEP(NAME)                                 \
    class NAME : public VBasicOverstep {                                \
    public:                                                             \
        NAME() = default;                                               \
        explicit NAME(VOverstepData data) : VBasicOverstep(std::move(data)) {} \
        VOverstepKind GetKind() const override { return VOverstepKind::NAME; } \
    };
MV_PLAIN_OVERSTEP_CLASSES(MV_DECLARE_PLAIN_OVERSTEP)
#undef MV_DECLARE_PLAIN_OVERSTEP

// The mean or the standard deviation (СКО) of a parameter over a control
// section, against the value the section is known to have (its norm).
class VControlSectionOverstep : public VBasicOverstep {
public:
    VControlSectionOverstep() = default;
    explicit VControlSectionOverstep(VOverstepData data) : VBasicOverstep(std::move(data)) {}

    VOverstepKind GetKind() const override { return VOverstepKind::VControlSectionOverstep; }
    // 3 when the measurement agrees with the norm, else 4.
    int GetDisplayLevel() const override;
    // Whether the value agrees with the norm, by a rule of the type code.
    // A norm of 0 takes no percentage: the value must be 0 too.
    bool IsWithinTolerance() const;
};

// A record of a switched-off measuring channel: its group is the one its
// detector gives.
class VFallbackOverstep : public VBasicOverstep {
public:
    VFallbackOverstep(VOverstepData data, int group) : VBasicOverstep(std::move(data)), group_(group) {}

    VOverstepKind GetKind() const override { return VOverstepKind::VFallbackOverstep; }
    int GetGroup() const override { return group_; }

private:
    int group_;
};

// A picket whose frames are corrupt; only the third kind exists.
template <int N>
class VPkCorruptOverstep;

template <>
class VPkCorruptOverstep<3> : public VBasicOverstep {
public:
    VPkCorruptOverstep() = default;
    explicit VPkCorruptOverstep(VOverstepData data) : VBasicOverstep(std::move(data)) {}

    VOverstepKind GetKind() const override { return VOverstepKind::VPkCorruptOverstep3; }
};
