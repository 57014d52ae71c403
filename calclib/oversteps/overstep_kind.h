#pragma once

#include <cstdint>
#include <optional>

// The deviation classes by name. Every class derives directly from
// VBasicOverstep and answers its kind; the constant answers of a class
// (group, display level, visibility, columns that are always empty) are
// looked up by kind in one table per operation, so a class adds only what
// is its own.

// The classes in name order that need no more than their kind, with the
// ballast classes in their place: those keep the sleeper type (and the
// shoulder also the a-priori index code) and are declared on their own, but
// keep their place among the kinds, whose numbers the ride digests carry.
// OWN is applied to the classes with fields of their own.
#define MV_NAME_ORDER_OVERSTEP_CLASSES(X, OWN) \
    X(VAccelerationHorizontalOverstep) \
    X(VAccelerationVerticalOverstep) \
    X(VAnpAverageOverstep) \
    X(VAnpHorizontalOverstep) \
    X(VAnpOverstepOld) \
    X(VAnpOverstepTalgo) \
    OWN(VBallastArmOverstep) \
    OWN(VBallastDepthOverstep) \
    X(VComfortIndicatorDiscreteOverstep) \
    X(VControlCantingOverstep) \
    X(VControlNPKOverstep) \
    X(VDiffWidthOverstep) \
    X(VEquivalentConicityOverstep) \
    X(VKmCorruptOverstep) \
    X(VKmNoSpeedsOverstep) \
    X(VLevel75Overstep) \
    X(VLevelOnStraightOverstep) \
    X(VNarrowExpress) \
    X(VOtvodWidthOverstep) \
    X(VPassportLevelOverstep) \
    X(VPsiOverstep) \
    X(VPsiOverstepOld) \
    X(VPsiOverstepTalgo) \
    X(VReverseLevelOverstep) \
    X(VSummaryAccelerationOverstep) \
    X(VSummaryCantingOverstep) \
    X(VSummaryNPKOverstep) \
    X(VTapMismatchOverstep) \
    X(VTapOverstep) \
    X(VTransitionWidthOverstep) \
    X(VWearOverstep) \
    X(VWheelDiameterOverstep) \
    X(VWidenExpress) \
    X(VWidthCorrelationOverstep)

// The classes that add nothing to the record; the others follow in
// MV_OVERSTEP_CLASSES.
#define MV_SKIP_OVERSTEP_CLASS(NAME)
#define MV_PLAIN_OVERSTEP_CLASSES(X) MV_NAME_ORDER_OVERSTEP_CLASSES(X, MV_SKIP_OVERSTEP_CLASS)
// The group, summary and combination classes: they hold their member
// deviations (so do VD3Overstep, VRichOrDistortionGroupOverstep and
// VW10Overstep, which also count their members of high degree, and
// VRichGroupOverstep, which also gives its first member's side).
#define MV_GROUP_OVERSTEP_CLASSES(X) \
    X(V8PitGroupOverstep) \
    X(VAnpAverageGroupOverstep) \
    X(VDistortionGroupOverstep) \
    X(VK100Overstep) \
    X(VK60Overstep) \
    X(VPitGroupOverstep) \
    X(VRichAndDistortionCombination) \
    X(VRichAndPitCombination) \
    X(VSummaryCurveOverstep) \
    X(VSummaryWearOverstep)

// Every class: the pit, alignment and distortion deviations keep their wave
// slope, the canting, NPK and outer-wear deviations their mean value,
// VControlSectionOverstep judges its measurement against its norm,
// VFallbackOverstep keeps its own group, VCurveInfoOverstep its radius, cant
// and wear; VPkCorruptOverstep3 is the kind of
// VPkCorruptOverstep<3>; VPitExpressOverstep is made from a wave or a
// coordinate; VImpulseOverstep keeps its rail and base; the ballast
// deviations keep the sleeper type (and the shoulder the index code).
#define MV_OVERSTEP_CLASSES(X)                                                                         \
    MV_NAME_ORDER_OVERSTEP_CLASSES(X, X)                                                               \
    MV_GROUP_OVERSTEP_CLASSES(X)                                                                       \
    X(VD3Overstep) X(VRichOrDistortionGroupOverstep) X(VW10Overstep) X(VRichGroupOverstep)            \
    X(VLevelOverstep) X(VNarrowOverstep) X(VWidenOverstep) X(VLevel150Overstep) X(VProfileOverstep)    \
    X(VWidthZeroOverstep) X(VCurveInfoOverstep)                                                        \
    X(VImpulseOverstep)                                                                                \
    X(VPitOverstep) X(VRichOverstep) X(VDistortionOverstep) X(VCantingOverstep) X(VNPKOverstep)        \
    X(VExtWearOverstep) X(VControlSectionOverstep) X(VFallbackOverstep) X(VPkCorruptOverstep3)        \
    X(VJaggyPlanOverstep) X(VJaggyProfileOverstep) X(VPitExpressOverstep)                            \
    X(VWearExpress) X(VZazorOverstep) X(VZeroZazorOverstep) X(VZazorExpress)

enum class VOverstepKind : uint8_t {
    // VBasicOverstep itself and the record read back from the data file.
    Root,
#define MV_OVERSTEP_KIND(NAME) NAME,
    MV_OVERSTEP_CLASSES(MV_OVERSTEP_KIND)
#undef MV_OVERSTEP_KIND
};

// ---------------------------------------------------------------------------
// The constant answers of the classes, one table per operation.

// The group of a class that answers a constant; none for those that keep
// the rule by type code (and for VFallbackOverstep, which keeps its own).
std::optional<int> GetClassGroup(VOverstepKind kind);
// The display level of a class that answers a constant.
std::optional<int> GetClassDisplayLevel(VOverstepKind kind);

// Visibility rules of the sheets.
enum class VShownRule {
    Root,            // every degree but 1; 1 with SHOW_DEGREE1_GEOMETRY
    Pit,             // 1 with SHOW_DEGREE1_GEOMETRY, 2 to 4, no other degree
    ControlSection,  // the means (29, 30), the СКО (44, 45) with SHOW_CONTROL_SECTION_SKO
    Fallback,        // with SHOW_FALLBACK_OVERSTEPS
    Always,
    Never,
};
VShownRule GetShownRule(VOverstepKind kind);
VShownRule GetShownSecondaryRule(VOverstepKind kind);

// Column texts that some classes leave empty (IsColumnAlwaysEmpty counts on
// this order).
enum class VOverstepColumn {
    Comment,
    Position,
    Name,
    Degree,
    Value,
    Length,
    Penalty,
    Restriction,
    CommentColumn,
};
bool IsColumnAlwaysEmpty(VOverstepKind kind, VOverstepColumn column);

// How the value column writes the value.
enum class VValueForm {
    Default,      // the stream's default number form
    TwoDecimals,  // fixed, two decimals
    Slope,        // the value / 100 as a slope, "1/N"
};
VValueForm GetValueForm(VOverstepKind kind);

// Penalty points of the classes whose points need no norm table and no
// member deviations; an excluded deviation carries none.
enum class VPenaltyRule {
    None,                  // 0
    HundredWhenRestricts,  // 100 when it restricts speed, else 0
    Hundred,               // 100
    Twenty,                // 20
};
VPenaltyRule GetPenaltyRule(VOverstepKind kind);
