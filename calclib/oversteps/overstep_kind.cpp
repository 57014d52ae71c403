/*
 * Answers constant per-kind questions (group, display level, visibility, always-empty columns,
 * value form, penalty rule) by looking a VOverstepKind up in fixed tables. Membership tables are
 * plain kind lists searched by In, and numeric tables are kind/int pairs searched by Find. Each
 * public function is a thin wrapper, and some check several tables in a set order so one answer
 * wins. IsColumnAlwaysEmpty picks its list by the numeric value of VOverstepColumn, so its array
 * must follow the enum's order.
 */
#include "calclib/oversteps/overstep_kind.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <utility>

namespace {

using K = VOverstepKind;

// Groups of the classes that answer a constant.
constexpr std::pair<K, int> kGroups[] = {
    {K::V8PitGroupOverstep, 1},
    {K::VAnpAverageGroupOverstep, 1},
    {K::VAnpAverageOverstep, 1},
    {K::VAnpHorizontalOverstep, 1},
    {K::VAnpOverstepOld, 1},
    {K::VAnpOverstepTalgo, 1},
    {K::VCurveInfoOverstep, 1},
    {K::VD3Overstep, 1},
    {K::VDistortionGroupOverstep, 1},
    {K::VDistortionOverstep, 1},
    {K::VK100Overstep, 1},
    {K::VK60Overstep, 1},
    {K::VLevel150Overstep, 1},
    {K::VLevel75Overstep, 1},
    {K::VLevelOnStraightOverstep, 1},
    {K::VLevelOverstep, 1},
    {K::VNarrowOverstep, 1},
    {K::VOtvodWidthOverstep, 1},
    {K::VPassportLevelOverstep, 1},
    {K::VPitExpressOverstep, 1},
    {K::VPitGroupOverstep, 1},
    {K::VPitOverstep, 1},
    {K::VPsiOverstep, 1},
    {K::VPsiOverstepOld, 1},
    {K::VPsiOverstepTalgo, 1},
    {K::VReverseLevelOverstep, 1},
    {K::VRichAndDistortionCombination, 1},
    {K::VRichAndPitCombination, 1},
    {K::VRichGroupOverstep, 1},
    {K::VRichOrDistortionGroupOverstep, 1},
    {K::VRichOverstep, 1},
    {K::VSummaryCurveOverstep, 1},
    {K::VTapMismatchOverstep, 1},
    {K::VTapOverstep, 1},
    {K::VTransitionWidthOverstep, 1},
    {K::VW10Overstep, 1},
    {K::VWidenOverstep, 1},
    {K::VAccelerationHorizontalOverstep, 2},
    {K::VAccelerationVerticalOverstep, 2},
    {K::VCantingOverstep, 2},
    {K::VComfortIndicatorDiscreteOverstep, 2},
    {K::VDiffWidthOverstep, 2},
    {K::VEquivalentConicityOverstep, 2},
    {K::VImpulseOverstep, 2},
    {K::VNPKOverstep, 2},
    {K::VProfileOverstep, 2},
    {K::VSummaryAccelerationOverstep, 2},
    {K::VSummaryCantingOverstep, 2},
    {K::VSummaryNPKOverstep, 2},
    {K::VSummaryWearOverstep, 2},
    {K::VWearOverstep, 2},
    {K::VZazorOverstep, 2},
    {K::VZeroZazorOverstep, 2},
    {K::VKmCorruptOverstep, 3},
    {K::VKmNoSpeedsOverstep, 3},
    {K::VPkCorruptOverstep3, 3},
    {K::VWheelDiameterOverstep, 3},
    {K::VWidthCorrelationOverstep, 3},
    {K::VWidthZeroOverstep, 3},
    {K::VControlCantingOverstep, 4},
    {K::VControlNPKOverstep, 4},
    {K::VNarrowExpress, 5},
    {K::VWidenExpress, 5},
    {K::VWearExpress, 6},
    {K::VZazorExpress, 6},
    {K::VControlSectionOverstep, 8},
};
// Each kEmpty*Text list holds the kinds whose text in one VOverstepColumn is always empty; adding
// a kind to a list makes IsColumnAlwaysEmpty report that column empty for it.
constexpr K kEmptyCommentText[] = {
    K::VControlCantingOverstep,
    K::VControlNPKOverstep,
};
// Position column, index 1 in kEmptyColumns.
constexpr K kEmptyPositionText[] = {
    K::VD3Overstep,
    K::VK100Overstep,
    K::VK60Overstep,
    K::VKmCorruptOverstep,
    K::VKmNoSpeedsOverstep,
    K::VW10Overstep,
};
constexpr K kEmptyNameText[] = {
    K::VCurveInfoOverstep,
};
// Degree column, index 3.
constexpr K kEmptyDegreeText[] = {
    K::VAccelerationHorizontalOverstep,
    K::VAccelerationVerticalOverstep,
    K::VAnpAverageGroupOverstep,
    K::VAnpAverageOverstep,
    K::VAnpHorizontalOverstep,
    K::VAnpOverstepOld,
    K::VAnpOverstepTalgo,
    K::VD3Overstep,
    K::VK100Overstep,
    K::VK60Overstep,
    K::VLevelOnStraightOverstep,
    K::VPassportLevelOverstep,
    K::VProfileOverstep,
    K::VPsiOverstep,
    K::VPsiOverstepOld,
    K::VPsiOverstepTalgo,
    K::VSummaryCurveOverstep,
    K::VSummaryWearOverstep,
    K::VTapMismatchOverstep,
    K::VTapOverstep,
    K::VW10Overstep,
};
// Value column, index 4; VFallbackOverstep appears here although it has no row in kGroups.
constexpr K kEmptyValueText[] = {
    K::V8PitGroupOverstep,
    K::VAnpAverageGroupOverstep,
    K::VControlSectionOverstep,
    K::VCurveInfoOverstep,
    K::VD3Overstep,
    K::VDistortionGroupOverstep,
    K::VFallbackOverstep,
    K::VK100Overstep,
    K::VK60Overstep,
    K::VKmCorruptOverstep,
    K::VKmNoSpeedsOverstep,
    K::VPitGroupOverstep,
    K::VPkCorruptOverstep3,
    K::VRichAndDistortionCombination,
    K::VRichAndPitCombination,
    K::VRichGroupOverstep,
    K::VRichOrDistortionGroupOverstep,
    K::VSummaryCurveOverstep,
    K::VSummaryWearOverstep,
    K::VW10Overstep,
};
// Length column, index 5, the longest list.
constexpr K kEmptyLengthText[] = {
    K::V8PitGroupOverstep,
    K::VAnpAverageGroupOverstep,
    K::VAnpAverageOverstep,
    K::VControlCantingOverstep,
    K::VControlNPKOverstep,
    K::VControlSectionOverstep,
    K::VCurveInfoOverstep,
    K::VD3Overstep,
    K::VDistortionGroupOverstep,
    K::VFallbackOverstep,
    K::VK100Overstep,
    K::VK60Overstep,
    K::VKmCorruptOverstep,
    K::VKmNoSpeedsOverstep,
    K::VPitGroupOverstep,
    K::VPkCorruptOverstep3,
    K::VPsiOverstep,
    K::VPsiOverstepOld,
    K::VPsiOverstepTalgo,
    K::VRichAndDistortionCombination,
    K::VRichAndPitCombination,
    K::VRichGroupOverstep,
    K::VRichOrDistortionGroupOverstep,
    K::VSummaryCurveOverstep,
    K::VSummaryWearOverstep,
    K::VTapOverstep,
    K::VW10Overstep,
    K::VWheelDiameterOverstep,
    K::VWidthCorrelationOverstep,
    K::VWidthZeroOverstep,
    K::VZazorExpress,
    K::VZazorOverstep,
};
// Penalty column, index 6.
constexpr K kEmptyPenaltyText[] = {
    K::VAnpAverageOverstep,
    K::VAnpHorizontalOverstep,
    K::VAnpOverstepOld,
    K::VAnpOverstepTalgo,
    K::VProfileOverstep,
    K::VPsiOverstep,
    K::VPsiOverstepOld,
    K::VPsiOverstepTalgo,
    K::VTapMismatchOverstep,
    K::VTapOverstep,
    K::VZazorOverstep,
};
// Restriction column, index 7.
constexpr K kEmptyRestrictionText[] = {
    K::VControlCantingOverstep,
    K::VControlNPKOverstep,
    K::VControlSectionOverstep,
    K::VNarrowExpress,
    K::VWearExpress,
    K::VWheelDiameterOverstep,
    K::VWidenExpress,
    K::VWidthCorrelationOverstep,
    K::VWidthZeroOverstep,
    K::VZazorExpress,
};
// CommentColumn, the last enumerator, index 8.
constexpr K kEmptyCommentColumnText[] = {
    K::VAccelerationHorizontalOverstep,
    K::VAccelerationVerticalOverstep,
    K::VControlSectionOverstep,
    K::VCurveInfoOverstep,
    K::VPsiOverstep,
};

// Only these four kinds have a display level; a 0 here is a real answer, distinct from the nullopt
// every other kind gets.
constexpr std::pair<K, int> kDisplayLevels[] = {
    {K::VCantingOverstep, 0},
    {K::VNPKOverstep, 0},
    {K::VSummaryNPKOverstep, 0},
    {K::VSummaryCantingOverstep, 4},
};

// Checked before kNeverShown, so a kind listed in both would be Always; the two lists currently
// share no kind.
constexpr K kAlwaysShown[] = {
    K::VCantingOverstep, K::VOtvodWidthOverstep, K::VProfileOverstep, K::VSummaryCantingOverstep,
    K::VSummaryNPKOverstep,
};
constexpr K kNeverShown[] = {
    K::VNPKOverstep, K::VWheelDiameterOverstep, K::VWidthCorrelationOverstep, K::VWidthZeroOverstep,
};

// Checked before kValuesAsSlopes, so a kind in both lists would be written with two decimals; the
// lists are currently disjoint.
constexpr K kValuesWithTwoDecimals[] = {
    K::VAnpAverageOverstep, K::VAnpHorizontalOverstep, K::VPsiOverstep,      K::VTapMismatchOverstep,
    K::VTapOverstep,        K::VWidthCorrelationOverstep,
};
constexpr K kValuesAsSlopes[] = {
    K::VCantingOverstep, K::VControlCantingOverstep, K::VControlNPKOverstep,
    K::VNPKOverstep,     K::VSummaryCantingOverstep, K::VSummaryNPKOverstep,
};

// Level150 is listed here, while VLevel75Overstep is handled separately in GetPenaltyRule and
// always gets 100.
constexpr K kHundredWhenRestricting[] = {
    K::V8PitGroupOverstep,          K::VDistortionGroupOverstep,       K::VLevel150Overstep,
    K::VOtvodWidthOverstep,         K::VPitGroupOverstep,              K::VReverseLevelOverstep,
    K::VRichAndDistortionCombination, K::VRichAndPitCombination,       K::VRichGroupOverstep,
    K::VRichOrDistortionGroupOverstep,
};

// Linear search; an empty span gives false.
bool In(std::span<const K> kinds, K kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Returns the int of the first row whose kind matches, so a duplicated kind answers its first
// entry; nullopt when the kind is absent.
std::optional<int> Find(std::span<const std::pair<K, int>> rows, K kind)
{
    for (const auto& row : rows)
        if (row.first == kind)
            return row.second;
    return std::nullopt;
}

}  // namespace

// For example, VWearExpress gives 6 and VControlSectionOverstep gives 8, while VFallbackOverstep
// and Root have no row and give nullopt.
std::optional<int> GetClassGroup(VOverstepKind kind)
{
    return Find(kGroups, kind);
}

// VSummaryCantingOverstep gives 4, VCantingOverstep gives 0, and any unlisted kind gives nullopt.
std::optional<int> GetClassDisplayLevel(VOverstepKind kind)
{
    return Find(kDisplayLevels, kind);
}

// The rule is chosen in this order: the always list, the never list, three named kinds, and
// otherwise Root. So a kind in the always list can never reach the switch.
VShownRule GetShownRule(VOverstepKind kind)
{
    if (In(kAlwaysShown, kind))
        return VShownRule::Always;
    if (In(kNeverShown, kind))
        return VShownRule::Never;
    // Any kind not named below, including Root itself and group kinds such as VK60Overstep, falls
    // back to the Root rule.
    switch (kind) {
    case K::VPitOverstep:
        return VShownRule::Pit;
    case K::VControlSectionOverstep:
        return VShownRule::ControlSection;
    case K::VFallbackOverstep:
        return VShownRule::Fallback;
    default:
        return VShownRule::Root;
    }
}

// Differs from GetShownRule for only two kinds: VControlSectionOverstep becomes Never instead of
// ControlSection, and VFallbackOverstep becomes Root instead of Fallback. Every other kind returns
// exactly its primary rule.
VShownRule GetShownSecondaryRule(VOverstepKind kind)
{
    switch (kind) {
    case K::VControlSectionOverstep:
        return VShownRule::Never;
    case K::VFallbackOverstep:
        return VShownRule::Root;
    default:
        return GetShownRule(kind);
    }
}

// The column must be one of the nine VOverstepColumn enumerators, because its value indexes
// kEmptyColumns directly.
bool IsColumnAlwaysEmpty(VOverstepKind kind, VOverstepColumn column)
{
    // In the order of VOverstepColumn.
    static constexpr std::span<const K> kEmptyColumns[] = {
        kEmptyCommentText, kEmptyPositionText, kEmptyNameText,        kEmptyDegreeText,        kEmptyValueText,
        kEmptyLengthText,  kEmptyPenaltyText,  kEmptyRestrictionText, kEmptyCommentColumnText,
    };
    // For example, Penalty is the seventh enumerator, value 6, so it selects kEmptyPenaltyText;
    // VPsiOverstep is listed there and gives true.
    return In(kEmptyColumns[static_cast<std::size_t>(column)], kind);
}

// VPsiOverstep gives TwoDecimals, VNPKOverstep gives Slope, and unlisted kinds such as
// VLevelOverstep give Default.
VValueForm GetValueForm(VOverstepKind kind)
{
    if (In(kValuesWithTwoDecimals, kind))
        return VValueForm::TwoDecimals;
    if (In(kValuesAsSlopes, kind))
        return VValueForm::Slope;
    return VValueForm::Default;
}

// The list is checked first, then two single kinds. VLevel150Overstep gives HundredWhenRestricts,
// VLevel75Overstep gives Hundred, VTransitionWidthOverstep gives Twenty, and any other kind gives
// None.
VPenaltyRule GetPenaltyRule(VOverstepKind kind)
{
    if (In(kHundredWhenRestricting, kind))
        return VPenaltyRule::HundredWhenRestricts;
    if (kind == K::VLevel75Overstep)
        return VPenaltyRule::Hundred;
    if (kind == K::VTransitionWidthOverstep)
        return VPenaltyRule::Twenty;
    return VPenaltyRule::None;
}
