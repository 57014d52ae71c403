#pragma once

#include <deque>

#include "baselib/point.h"
#include "calclib/oversteps/overstep.h"

class VTrackSituation;
class VWave;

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

// Deviations of a wave: their points come from the pit, alignment or
// distortion table, raised to 100 for a restricting deviation. Their slope is the change of value per metre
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
        int GetPenalty() const override;                                                               \
                                                                                                       \
    private:                                                                                           \
        double waveSlope_ = 0;                                                                         \
    };
MV_DECLARE_WAVE_OVERSTEP(VPitOverstep)
MV_DECLARE_WAVE_OVERSTEP(VDistortionOverstep)
#undef MV_DECLARE_WAVE_OVERSTEP

// The switches an alignment deviation found at its extent under the
// instructions that look for them: one by its side and one in its extent,
// each with whether one of them needed no measured correction of its place.
struct VRichSwitchFlags {
    bool bySide = false;
    bool bySideUncorrected = false;
    bool inExtent = false;
    bool inExtentUncorrected = false;
};

// An alignment deviation: a wave deviation that also keeps its switches.
class VRichOverstep : public VBasicOverstep {
public:
    VRichOverstep() = default;
    explicit VRichOverstep(VOverstepData data, double waveSlope = 0, const VRichSwitchFlags& switches = {})
        : VBasicOverstep(std::move(data)), waveSlope_(waveSlope), switches_(switches)
    {
    }
    VOverstepKind GetKind() const override { return VOverstepKind::VRichOverstep; }
    double GetWaveSlope() const { return waveSlope_; }
    const VRichSwitchFlags& GetSwitches() const { return switches_; }
    bool IsSameAs(const VBasicOverstep& other, double distance) const override;
    int GetPenalty() const override;

private:
    double waveSlope_ = 0;
    VRichSwitchFlags switches_;
};

// A pit of the express assessment of a rail joint: type 5 on the left rail
// (side -1), 6 on the right, degree 0; it neither takes texts of the track
// situation nor restricts speed.
class VPitExpressOverstep : public VBasicOverstep {
public:
    VPitExpressOverstep() = default;
    explicit VPitExpressOverstep(VOverstepData data) : VBasicOverstep(std::move(data)) {}
    // From the wave: begin and end at its extremes with their counters and
    // positions, the point nearest its middle for the own counter and
    // position when the extremes lie within its points, the coordinate
    // halfway between the extremes, the amplitude as both measured values,
    // value = the rounded amplitude, length = the extent rounded up.
    VPitExpressOverstep(const VWave& wave, int32_t side, const VTrackSituation& situation);
    // At x with no value and no extent.
    VPitExpressOverstep(double x, int32_t side, const VTrackSituation& situation);

    VOverstepKind GetKind() const override { return VOverstepKind::VPitExpressOverstep; }
};

// The outer wear keeps the mean value of its run.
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
MV_DECLARE_MEAN_OVERSTEP(VExtWearOverstep)
#undef MV_DECLARE_MEAN_OVERSTEP

// An impulse irregularity of the running surface: the rail (-1 left, 1
// right) and the base (decimetres) of the list that found it.
class VImpulseOverstep : public VBasicOverstep {
public:
    VImpulseOverstep() = default;
    explicit VImpulseOverstep(VOverstepData data, int32_t railSide = 0, int32_t base = 0)
        : VBasicOverstep(std::move(data)), railSide_(railSide), base_(base)
    {
    }
    VOverstepKind GetKind() const override { return VOverstepKind::VImpulseOverstep; }
    int32_t GetRailSide() const { return railSide_; }
    int32_t GetBase() const { return base_; }

private:
    int32_t railSide_ = 0;
    int32_t base_ = 0;
};

// A ballast shoulder narrower than its threshold (10063 left, 10064 right):
// the sleeper type and the a-priori index code (VAprinfo::GetThread) at its
// rounded coordinate, for the office's ballast work lists.
class VBallastArmOverstep : public VBasicOverstep {
public:
    VBallastArmOverstep() = default;
    explicit VBallastArmOverstep(VOverstepData data, int32_t sleeperType = 0, int32_t indexCode = 0)
        : VBasicOverstep(std::move(data)), sleeperType_(sleeperType), indexCode_(indexCode)
    {
    }
    VOverstepKind GetKind() const override { return VOverstepKind::VBallastArmOverstep; }
    int32_t GetSleeperType() const { return sleeperType_; }
    int32_t GetIndexCode() const { return indexCode_; }

private:
    int32_t sleeperType_ = 0;
    int32_t indexCode_ = 0;
};

// Sleeper boxes filled below the norm (10065): the sleeper type at its
// rounded coordinate, kept as a number like the record's other values.
class VBallastDepthOverstep : public VBasicOverstep {
public:
    VBallastDepthOverstep() = default;
    explicit VBallastDepthOverstep(VOverstepData data, double sleeperType = 0)
        : VBasicOverstep(std::move(data)), sleeperType_(sleeperType)
    {
    }
    VOverstepKind GetKind() const override { return VOverstepKind::VBallastDepthOverstep; }
    double GetSleeperType() const { return sleeperType_; }

private:
    double sleeperType_ = 0;
};

// Rail canting beyond its tolerance: the mean value of its run and the cross
// level (mm) at the deviation. It counts one per 4 m of its length in the
// kilometre assessment.
class VCantingOverstep : public VBasicOverstep {
public:
    VCantingOverstep() = default;
    explicit VCantingOverstep(VOverstepData data, double mean = 0, double crossLevel = 0)
        : VBasicOverstep(std::move(data)), mean_(mean), crossLevel_(crossLevel)
    {
    }
    VOverstepKind GetKind() const override { return VOverstepKind::VCantingOverstep; }
    double GetMeanValue() const override { return mean_; }
    double GetCrossLevel() const { return crossLevel_; }
    // length x 0.25 rounded half away from zero (0 for a length that is no
    // number or not above 0).
    int64_t GetAmount() const override;

private:
    double mean_ = 0;
    double crossLevel_ = 0;
};

// The curve information of a circular part: its radius (m), cant (mm) and
// side wear (mm), the same three its comment writes.
class VCurveInfoOverstep : public VBasicOverstep {
public:
    VCurveInfoOverstep() = default;
    explicit VCurveInfoOverstep(VOverstepData data, double radius = 0, double cant = 0, double wear = 0)
        : VBasicOverstep(std::move(data)), radius_(radius), cant_(cant), wear_(wear)
    {
    }
    VOverstepKind GetKind() const override { return VOverstepKind::VCurveInfoOverstep; }
    double GetRadius() const { return radius_; }
    double GetCant() const { return cant_; }
    double GetWear() const { return wear_; }

private:
    double radius_ = 0;
    double cant_ = 0;
    double wear_ = 0;
};

// The tilt of the rolling surface (НПК) beyond its tolerance, with the cross
// level (mm) at the deviation; its detector sets no mean value.
class VNPKOverstep : public VBasicOverstep {
public:
    VNPKOverstep() = default;
    explicit VNPKOverstep(VOverstepData data, double mean = 0, double crossLevel = 0)
        : VBasicOverstep(std::move(data)), mean_(mean), crossLevel_(crossLevel)
    {
    }
    VOverstepKind GetKind() const override { return VOverstepKind::VNPKOverstep; }
    double GetMeanValue() const override { return mean_; }
    double GetCrossLevel() const { return crossLevel_; }

private:
    double mean_ = 0;
    double crossLevel_ = 0;
};

// Deviations of one rail that keep their rail in a field of their own (-1
// left, 1 right): the record's own side stays 0, the rail shows in the type
// code. The express side wear, the rail gaps and the series of closed gaps.
#define MV_DECLARE_RAIL_OVERSTEP(NAME, ...)                                                            \
    class NAME : public VBasicOverstep {                                                               \
    public:                                                                                            \
        NAME() = default;                                                                              \
        explicit NAME(VOverstepData data, int32_t railSide = 0) : VBasicOverstep(std::move(data)), railSide_(railSide) {} \
        VOverstepKind GetKind() const override { return VOverstepKind::NAME; }                        \
        int32_t GetRailSide() const { return railSide_; }                                             \
        __VA_ARGS__                                                                                    \
                                                                                                       \
    private:                                                                                           \
        int32_t railSide_ = 0;                                                                         \
    };
MV_DECLARE_RAIL_OVERSTEP(VWearExpress)
MV_DECLARE_RAIL_OVERSTEP(VZeroZazorOverstep)
MV_DECLARE_RAIL_OVERSTEP(VZazorExpress)
#undef MV_DECLARE_RAIL_OVERSTEP

// A rail gap too wide for the speed: its rail, the bolt-hole diameter (mm)
// and the rail temperature (°C) at it, and whether a switch point lies near.
struct VZazorFacts {
    int32_t railSide = 0;
    double holeDiameter = 0;
    double temperature = 0;
    bool nearSwitchPoint = false;
};

class VZazorOverstep : public VBasicOverstep {
public:
    using Facts = VZazorFacts;
    VZazorOverstep() = default;
    explicit VZazorOverstep(VOverstepData data, const Facts& facts = Facts())
        : VBasicOverstep(std::move(data)), facts_(facts)
    {
    }
    VOverstepKind GetKind() const override { return VOverstepKind::VZazorOverstep; }
    int32_t GetRailSide() const { return facts_.railSide; }
    double GetHoleDiameter() const { return facts_.holeDiameter; }
    double GetTemperature() const { return facts_.temperature; }
    bool IsNearSwitchPoint() const { return facts_.nearSwitchPoint; }

private:
    Facts facts_;
};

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
    // picket: the number of the picket at the deviation's coordinate.
    explicit VPkCorruptOverstep(VOverstepData data, int32_t picket = 0)
        : VBasicOverstep(std::move(data)), picket_(picket)
    {
    }
    // The corrupt share (per cent, not rounded) of the points from begin to
    // end, of the type code: at their middle, with its railway coordinate
    // rounded to whole metres and the number of the picket there; degree 0,
    // no speeds, no facts of the place; the ride's modes and norms. The
    // ride's situation must be there ("Null pointer" otherwise).
    VPkCorruptOverstep(double begin, double end, double value, uint32_t type, int32_t picket,
                       const VRideContext& ride);

    VOverstepKind GetKind() const override { return VOverstepKind::VPkCorruptOverstep3; }
    int32_t GetPicket() const { return picket_; }
    // "ПК<picket>".
    std::wstring GetPositionText() const override;

private:
    int32_t picket_ = 0;
};

// Group, summary and combination deviations hold the deviations they were
// built from. The kilometre groups (D3, K100, K60, W10) write the sum of
// their members' elementary deviations as their extra column; the summary
// curve, the summary wear and the ANP average group carry points by their
// members (the ANP average group also restricts speed by them).
#define MV_GROUP_OVERSTEP_BODY(NAME, ...)                                                              \
    class NAME : public VBasicOverstep {                                                               \
    public:                                                                                            \
        NAME() = default;                                                                              \
        explicit NAME(VOverstepData data, std::deque<VOverstepPtr> members = {})                      \
            : VBasicOverstep(std::move(data)), members_(std::move(members))                            \
        {                                                                                              \
        }                                                                                              \
        VOverstepKind GetKind() const override { return VOverstepKind::NAME; }                        \
        const std::deque<VOverstepPtr>& GetMembers() const { return members_; }                       \
        std::wstring GetExtraText() const override;                                                    \
        int GetPenalty() const override;                                                               \
        bool RestrictsSpeed() const override;                                                          \
        __VA_ARGS__                                                                                    \
                                                                                                       \
    private:                                                                                           \
        std::deque<VOverstepPtr> members_;                                                             \
    };
#define MV_DECLARE_GROUP_OVERSTEP(NAME) MV_GROUP_OVERSTEP_BODY(NAME)
MV_GROUP_OVERSTEP_CLASSES(MV_DECLARE_GROUP_OVERSTEP)

// The kilometre group of third-degree deviations: the sum of the
// elementary deviations of the members that reach degree 3 or 4 of their
// own kind (alignment 13, distortion 11, level 9, pits 5 and 6) under the
// speeds, with the norms of the situation at each member.
MV_GROUP_OVERSTEP_BODY(VD3Overstep,
    double CountHighDegrees(const VSpeeds& speeds, const VTrackSituation& situation) const;)
// The number of alignment and distortion members that reach degree 3 or 4
// under the group's restricted speeds.
MV_GROUP_OVERSTEP_BODY(VRichOrDistortionGroupOverstep,
    int CountHighDegrees(const VTrackSituation& situation) const;)
// The high-degree units of the widening (1) and narrowing (2) members that
// reach degree 3 or 4 under the group's restricted speeds.
MV_GROUP_OVERSTEP_BODY(VW10Overstep,
    double CountHighDegrees(const VTrackSituation& situation) const;)
// A cluster of alignment deviations of one rail: the side of its first
// member, by which it is "3Р" or "3Рнр".
MV_GROUP_OVERSTEP_BODY(VRichGroupOverstep,
    int32_t GetFirstMemberSide() const { return members_.empty() ? 0 : members_.front()->GetSide(); })
#undef MV_DECLARE_GROUP_OVERSTEP
#undef MV_GROUP_OVERSTEP_BODY

// Cross level: points from the level table, raised by the length. It keeps
// its run of points, which the join of an episode's pieces may grow; its
// detector then computes the members afresh from the run.
class VLevelOverstep : public VBasicOverstep {
public:
    VLevelOverstep() = default;
    explicit VLevelOverstep(VOverstepData data, std::deque<VPoint> run = {})
        : VBasicOverstep(std::move(data)), run_(std::move(run))
    {
    }

    VOverstepKind GetKind() const override { return VOverstepKind::VLevelOverstep; }
    int GetPenalty() const override;
    const std::deque<VPoint>& GetRun() const { return run_; }
    // Takes the points of another run in ascending coordinate order.
    void AppendRun(const std::deque<VPoint>& points) { AppendPointsAscending(run_, points); }
    // The members computed afresh from the run; the run stays.
    void SetData(VOverstepData data) { data_ = std::move(data); }

private:
    std::deque<VPoint> run_;
};

// Gauge narrowing against the narrowing norm (the record's norm). Where the
// 1520 mm gauge on the sleepers that call for it holds, on a 1520 mm norm up
// to 200 km/h, its points come from the table of that gauge.
//
// A detected narrowing keeps the run of gauge points it describes, with the
// base width it was measured from; Calculate computes every member afresh
// from the run (through the condition makers), so a record given more points
// by the joining of an episode's runs is computed again. Comments and the
// exclusion of an earlier computation stay.
class VNarrowOverstep : public VBasicOverstep {
public:
    VNarrowOverstep() = default;
    explicit VNarrowOverstep(VOverstepData data, bool gauge1520OnSleepers = false)
        : VBasicOverstep(std::move(data)), gauge1520OnSleepers_(gauge1520OnSleepers)
    {
    }
    // Not yet computed: the degree, the type code 2 and the run.
    VNarrowOverstep(int64_t degree, const std::deque<VPoint>& run);
    // The run's points taken over; it is left empty.
    VNarrowOverstep(int64_t degree, std::deque<VPoint>&& run);

    VOverstepKind GetKind() const override { return VOverstepKind::VNarrowOverstep; }
    bool IsGauge1520OnSleepers() const { return gauge1520OnSleepers_; }
    double GetBaseWidth() const { return baseWidth_; }
    const std::deque<VPoint>& GetRun() const { return run_; }
    // Takes the points of another run in ascending coordinate order.
    void AppendRun(const std::deque<VPoint>& points) { AppendPointsAscending(run_, points); }
    void Calculate(const VTrackSituation& situation);
    // What a computation gives: the members, the base width, the sleeper flag.
    void SetCalculated(VOverstepData&& data, double baseWidth, bool gauge1520OnSleepers);
    int GetPenalty() const override;
    // The count of degree-3-and-4 units under the speeds.
    double CountHighDegreeUnits(const VSpeeds& speeds) const;

private:
    bool gauge1520OnSleepers_ = false;
    double baseWidth_ = 0;
    std::deque<VPoint> run_;
};

// Gauge widening against the widening norm (the record's norm), with the
// side-wear norm its detector allowed for. Run, base width and Calculate as
// for the narrowing.
class VWidenOverstep : public VBasicOverstep {
public:
    VWidenOverstep() = default;
    explicit VWidenOverstep(VOverstepData data, double wearNorm = 0)
        : VBasicOverstep(std::move(data)), wearNorm_(wearNorm)
    {
    }
    // Not yet computed: the degree, the type code 1 and the run.
    VWidenOverstep(int64_t degree, const std::deque<VPoint>& run);
    // The run's points taken over; it is left empty.
    VWidenOverstep(int64_t degree, std::deque<VPoint>&& run);

    VOverstepKind GetKind() const override { return VOverstepKind::VWidenOverstep; }
    double GetWearNorm() const { return wearNorm_; }
    double GetBaseWidth() const { return baseWidth_; }
    const std::deque<VPoint>& GetRun() const { return run_; }
    void AppendRun(const std::deque<VPoint>& points) { AppendPointsAscending(run_, points); }
    void Calculate(const VTrackSituation& situation);
    // What a computation gives: the members, the base width, the wear allowance.
    void SetCalculated(VOverstepData&& data, double baseWidth, double wearNorm);
    int GetPenalty() const override;
    // The count of degree-3-and-4 units under the speeds.
    double CountHighDegreeUnits(const VSpeeds& speeds) const;

private:
    double wearNorm_ = 0;
    double baseWidth_ = 0;
    std::deque<VPoint> run_;
};

// Cross level over the 150 m base, computed from its run of points; two
// neighbours that restrict no speed are joined into one.
class VLevel150Overstep : public VBasicOverstep {
public:
    VLevel150Overstep() = default;
    explicit VLevel150Overstep(VOverstepData data, std::deque<VPoint> run = {})
        : VBasicOverstep(std::move(data)), run_(std::move(run))
    {
    }

    VOverstepKind GetKind() const override { return VOverstepKind::VLevel150Overstep; }
    const std::deque<VPoint>& GetRun() const { return run_; }
    // Takes the points of another run in ascending coordinate order.
    void AppendRun(const std::deque<VPoint>& points) { AppendPointsAscending(run_, points); }
    // Computes every member afresh from the run on the situation; the
    // record keeps the decoding modes it had.
    void Calculate(const VTrackSituation& situation);

private:
    std::deque<VPoint> run_;
};

// The longitudinal profile: prominent when its value and length make a
// profile deviation of degree 2 under its permitted speeds, ordinary for
// degree 1, else not shown as a deviation.
class VProfileOverstep : public VBasicOverstep {
public:
    VProfileOverstep() = default;
    explicit VProfileOverstep(VOverstepData data) : VBasicOverstep(std::move(data)) {}

    VOverstepKind GetKind() const override { return VOverstepKind::VProfileOverstep; }
    int GetDisplayLevel() const override;
};

// A stretch where the gauge reads zero: it prints, with two decimals, its
// own copy of the value, which its detector sets equal to the value.
class VWidthZeroOverstep : public VBasicOverstep {
public:
    VWidthZeroOverstep() = default;
    explicit VWidthZeroOverstep(VOverstepData data) : VBasicOverstep(std::move(data)), figure_(data_.value) {}

    VOverstepKind GetKind() const override { return VOverstepKind::VWidthZeroOverstep; }
    double GetFigure() const { return figure_; }
    std::wstring GetValueText() const override;

private:
    double figure_ = 0;
};
