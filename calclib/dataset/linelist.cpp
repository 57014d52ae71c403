/*
 * Builds the straight sections by building the plan elements twice from the same inputs, once with
 * the straights split at the straight marks and once with each straight whole. It then walks both
 * lists in order to number every split piece within the whole straight that contains it.
 */
#include "calclib/dataset/linelist.h"

#include "calclib/aprinfo/aprinfo.h"
#include "vztlib/parameters.h"

bool VLineList::Build(const VCurveList& modelCurves, const VLineMarkList& marks, const VSidewayList& sideways,
                      const VAprinfo& aprinfo, const VAbsCoordData& abs)
{
    // The list is emptied and marked unloaded before any check, so every failure below leaves an
    // empty, unloaded list.
    items_.clear();
    loaded_ = false;
    if (!aprinfo.isLoaded || !abs.IsLoaded()) {
        status_ = VDataStatusText::ParameterNotLoaded;
        return false;
    }
    const VLineMarkSource markSource(marks);
    const VSidewayListSource sidewaySource(sideways);
    // A: the straights split at the marks; B: each straight whole.
    VPlanElemList split, whole;
    if (!split.Build(modelCurves, markSource, sidewaySource, aprinfo, abs, false, true)) {
        status_ = split.GetStatus();
        return false;
    }
    if (!whole.Build(modelCurves, markSource, sidewaySource, aprinfo, abs, false, false)) {
        status_ = whole.GetStatus();
        return false;
    }
    const std::vector<VPlanElement>& b = whole.GetItems();
    size_t k = 0;
    int32_t piece = 0;
    for (const VPlanElement& a : split.GetItems()) {
        if (k < b.size()) {
            // For example, with whole elements [0,100] and [100,200] and split pieces [0,40],
            // [40,100] and [100,150], the pieces get the numbers 0, 1 and 0. The second piece lies
            // inside b[0] and starts after it. The third starts where b[0] ends, which moves k on.
            if (b[k].beginIndex < a.beginIndex && b[k].endIndex >= a.endIndex) {
                ++piece;
            } else if (a.beginIndex == b[k].endIndex) {
                piece = 0;
                ++k;
            }
        }
        // Elements of kind PLAN_ELEM_COMPLEX_STRAIGHT or above are left out of the list but still
        // move the numbering above.
        if (a.kind < PLAN_ELEM_COMPLEX_STRAIGHT)
            items_.push_back(
                VLine{static_cast<int32_t>(a.beginIndex), static_cast<int32_t>(a.endIndex), piece});
    }
    status_ = VDataStatusText::Ok;
    loaded_ = true;
    return true;
}
