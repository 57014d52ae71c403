/*
 * Builds the records of the two combination detectors, an alignment deviation paired with a pit or
 * with a distortion, through one template. The template orders the pair, chooses the type, sets
 * the length, computes the restriction and adds the range comment. The two public makers differ
 * only in what they pass in: the record class, the partner condition, whether both conditions or
 * either one must hold, the two type numbers, the length rule, the table rows and the bound on the
 * partner's length.
 */
#include "calclib/detectors/combinations.h"

#include <array>
#include <limits>

#include "calclib/detection/speedstepdown.h"
#include "calclib/detectors/distortion.h"
#include "calclib/detectors/grouprecord.h"
#include "calclib/detectors/pit.h"
#include "calclib/detectors/rich.h"

namespace {

// One row of the table: B above, A above, the speeds limited to.
struct VCombinationRow {
    double partner;
    double rich;
    int32_t limit;
};

// A pit pair with B at 22 and A at 30 passes rows one and two (22 > 15 and 30 > 15; 22 > 20 and 30
// > 25) but not row three (22 is not above 25), so LimitTo is called with 120 and then with 60.
constexpr std::array<VCombinationRow, 4> kPitRows{{{15, 15, 120}, {20, 25, 60}, {25, 35, 40}, {30, 40, 15}}};
constexpr std::array<VCombinationRow, 4> kDistortionRows{{{12, 15, 120}, {16, 25, 60}, {20, 35, 40}, {25, 40, 15}}};

void LimitByTable(VSpeeds& restriction, const std::array<VCombinationRow, 4>& rows, const VBasicOverstep& a,
                  const VBasicOverstep& b)
{
    // Every row is tried, not just the first match, and the comparisons are strict, so a value
    // equal to a threshold does not match its row.
    for (const VCombinationRow& row : rows)
        if (b.GetValue() > row.partner && a.GetValue() > row.rich)
            restriction.LimitTo(VSpeed(row.limit));
}

template <class Record, class PartnerCondition, bool both>
std::shared_ptr<Record> MakeCombination(const VOverstepPtr& earlier, const VOverstepPtr& later, uint32_t type13,
                                        uint32_t typeOther, double length,
                                        const std::array<VCombinationRow, 4>& rows, double partnerExtentBelow,
                                        const VWaveContext& context)
{
    // A is the alignment member whichever way round the pair arrives; when the earlier one is not
    // an alignment, the later is taken as A.
    const VOverstepPtr& a = IsRichOverstep(*earlier) ? earlier : later;
    const VOverstepPtr& b = IsRichOverstep(*earlier) ? later : earlier;
    const std::deque<VOverstepPtr> members{a, b};
    VGroupRecordBuilder r(members, a->IsType(13) ? type13 : typeOther, context);
    // A negative length, which the pit maker passes, means the distance between A and B. The
    // distortion maker passes 0, so its record keeps length 0.
    r.Data().length = length < 0 ? a->GetDistance(*b) : length;
    if (context.IsCp617()) {
        const double radius = r.GetPassportRadius();
        const bool prj = r.IsPrjCurve();
        // Each speed set the search proposes is tested against A's alignment condition and B's
        // partner condition, at degree 3 and then at degree 4.
        r.Restriction() = SearchRestrictionSpeeds(r.Restriction(), 15, true, [&](const VSpeeds& s) {
            const bool rich = VRichCondition(context, 3, s, radius, prj).Check(a->GetValue(), a->GetLength()) ||
                              VRichCondition(context, 4, s, radius, prj).Check(a->GetValue(), a->GetLength());
            const bool partner = PartnerCondition(context, 3, s).Check(b->GetValue(), b->GetLength()) ||
                                 PartnerCondition(context, 4, s).Check(b->GetValue(), b->GetLength());
            return both ? rich && partner : rich || partner;
        });
    } else if (a->GetLength() < 20 && b->GetLength() < partnerExtentBelow) {
        LimitByTable(r.Restriction(), rows, *a, *b);
    }
    r.AddComment(RangeComment(*a, *b, context));
    // The members stay in the order A, B, the same deque the builder was given.
    return std::make_shared<Record>(r.TakeData(), members);
}

}  // namespace

std::shared_ptr<VRichAndPitCombination> MakeRichAndPitCombination(const VOverstepPtr& earlier,
                                                                  const VOverstepPtr& later,
                                                                  const VWaveContext& context)
{
    return MakeCombination<VRichAndPitCombination, VPitCondition, false>(
        earlier, later, 17, 10012, -1, kPitRows, std::numeric_limits<double>::infinity(), context);
}

std::shared_ptr<VRichAndDistortionCombination> MakeRichAndDistortionCombination(const VOverstepPtr& earlier,
                                                                                const VOverstepPtr& later,
                                                                                const VWaveContext& context)
{
    return MakeCombination<VRichAndDistortionCombination, VDistortionCondition, true>(
        earlier, later, 18, 10011, 0, kDistortionRows, 10, context);
}
