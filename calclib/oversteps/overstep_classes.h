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

// Deviations of a wave: their slope is the change of value per metre
// between the two extremes of the wave (for the distortion against the
// working level zero line); 0 when both lie at one coordinate. Two of them
// are one deviation when they are of the same class and overlap, or lie
// within 1 m when their slopes have the same sign (both at least 0 or both
// below 0), within the given distance when the signs differ.
#define MV_DECLARE_WAVE_OVERSTEP(NAME)                                                                 \
    class NAME : public VBasicOverstep {                                                               \
    public:                                                                                            \
        NAME() = default;                                                                              \
        explicit NAME(VOverstepData data, double waveSlope = 0) : VBasicOverstep(std::move(data)), waveSlope_(waveSlope) {} \
        VOverstepKind GetKind() const override { return VOverstepKind::NAME; }                        \
        double GetWaveSlope() const { return waveSlope_; }                                             \
        bool IsSameAs(const VBasicOverstep& other, double distance) const override;                   \
                                                                                                       \
    private:                                                                                           \
        double waveSlope_ = 0;                                                                         \
    };
MV_DECLARE_WAVE_OVERSTEP(VPitOverstep)
MV_DECLARE_WAVE_OVERSTEP(VRichOverstep)
MV_DECLARE_WAVE_OVERSTEP(VDistortionOverstep)
#undef MV_DECLARE_WAVE_OVERSTEP

// Deviations that keep the mean value of their run.
#define MV_DECLARE_MEAN_OVERSTEP(NAME)                                                                 \
    class NAME : public VBasicOverstep {                                                               \
    public:                                                                                            \
        NAME() = default;                                                                              \
        explicit NAME(VOverstepData data, double mean = 0) : VBasicOverstep(std::move(data)), mean_(mean) {} \
        VOverstepKind GetKind() const override { return VOverstepKind::NAME; }                        \
        double GetMeanValue() const override { return mean_; }                                        \
                                                                                                       \
    private:                                                                                           \
        double mean_ = 0;                                                                              \
    };
MV_DECLARE_MEAN_OVERSTEP(VCantingOverstep)
MV_DECLARE_MEAN_OVERSTEP(VNPKOverstep)
MV_DECLARE_MEAN_OVERSTEP(VExtWearOverstep)
#undef MV_DECLARE_MEAN_OVERSTEP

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
