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
