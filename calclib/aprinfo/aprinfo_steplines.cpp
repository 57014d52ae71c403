/*
 * Turns a run of step values (base, end, value) into a polyline with sloped transitions, and
 * converts steps into ZL or width records. MakeStepLine merges neighbours with equal values and
 * drops inner steps too short to hold the ramps to both neighbours. It then splits gaps at their
 * midpoints, merges again, and places one point on each side of every change, RampHalfLength away
 * from the boundary. StepsToWidthRecords turns each pair of consecutive polyline points into one
 * record. StepsToZLRecords copies the steps as they are.
 */
#include <algorithm>
#include <cstdlib>

#include "calclib/aprinfo/aprinfolists.h"

namespace {

// Half the length of the ramp between two neighbouring values: 5 m per unit.
// Computed in 64 bits: the values come from files and the database, and the
// difference of two 32-bit values times 5 does not fit in an int.
int64_t RampHalfLength(int32_t u, int32_t w)
{
    // Example: values 1520 and 1530 differ by 10, so the half length is 50.
    return 5 * std::abs(static_cast<int64_t>(u) - static_cast<int64_t>(w));
}

}  // namespace

size_t GetRequiredCircularParts(const VAprinfoPlanCurve& curve)
{
    const size_t marks = curve.labels.size();
    // Fewer than two labels give no circular part; otherwise the count is (labels - 1) / 2, but at
    // least 1. Example: 2 labels give 0, raised to 1; 5 labels give 2.
    return marks < 2 ? 0 : std::max<size_t>(1, (marks - 1) / 2);
}

std::vector<VAprinfoIndexRecord> MergeEqualSteps(const std::vector<VAprinfoIndexRecord>& steps)
{
    std::vector<VAprinfoIndexRecord> merged;
    for (size_t i = 0; i < steps.size(); ++i) {
        // A step with the same value as the one before only stretches the last merged step to its
        // end, which also absorbs any gap between them; empty input gives empty output.
        if (i > 0 && steps[i].value == steps[i - 1].value)
            merged.back().end = steps[i].end;
        else
            merged.push_back(steps[i]);
    }
    return merged;
}

std::vector<point_t> MakeStepLine(const std::vector<VAprinfoIndexRecord>& steps)
{
    std::vector<point_t> points;
    const std::vector<VAprinfoIndexRecord> merged = MergeEqualSteps(steps);
    if (merged.empty())
        return points;

    std::vector<VAprinfoIndexRecord> kept;
    for (size_t i = 0; i < merged.size(); ++i) {
        // The first and last steps are always kept; only inner steps are tested against their
        // ramps.
        const bool inner = i > 0 && i + 1 < merged.size();
        if (inner) {
            const int64_t ramps = RampHalfLength(merged[i - 1].value, merged[i].value) +
                                  RampHalfLength(merged[i].value, merged[i + 1].value);
            // Example: values 10, 14, 10 give ramps of 20 + 20 = 40, so a middle step 40 m long or
            // shorter is dropped.
            if (!(merged[i].end - merged[i].base > ramps))
                continue;
        }
        kept.push_back(merged[i]);
    }
    for (size_t i = 1; i < kept.size(); ++i) {
        // Gaps, including those left by dropped steps, are split at their midpoint; overlaps are
        // left as they are.
        if (kept[i].base > kept[i - 1].end) {
            const double middle = (kept[i - 1].end + kept[i].base) / 2;
            kept[i - 1].end = middle;
            kept[i].base = middle;
        }
    }
    // Dropping a step can bring equal values next to each other, so they are merged a second time.
    const std::vector<VAprinfoIndexRecord> line = MergeEqualSteps(kept);

    points.emplace_back(line.front().base, line.front().value);
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        const int64_t h = RampHalfLength(line[k].value, line[k + 1].value);
        // Each side of a change gets a point only when its step is longer than h. Example: a
        // boundary at 100 between values 10 and 14 (h = 20) gives points (80, 10) and (120, 14).
        if (line[k].end - line[k].base > h)
            points.emplace_back(line[k].end - h, line[k].value);
        if (line[k + 1].end - line[k + 1].base > h)
            points.emplace_back(line[k + 1].base + h, line[k + 1].value);
    }
    points.emplace_back(line.back().end, line.back().value);
    return points;
}

std::vector<VAprinfoZLRecord> StepsToZLRecords(const std::vector<VAprinfoIndexRecord>& steps, int32_t zlType)
{
    std::vector<VAprinfoZLRecord> records;
    // Each step becomes exactly one record whose start and end values are equal; nothing is merged
    // and no ramps are added.
    for (const auto& step : steps) {
        VAprinfoZLRecord r;
        r.base = step.base;
        r.end = step.end;
        r.zlType = zlType;
        r.value_base = step.value;
        r.value_end = step.value;
        records.push_back(r);
    }
    return records;
}

std::vector<VAprinfoWidthRecord> StepsToWidthRecords(const std::vector<VAprinfoIndexRecord>& steps, int32_t zlType)
{
    std::vector<VAprinfoWidthRecord> records;
    const std::vector<point_t> line = MakeStepLine(steps);
    // n points give n - 1 records with width running linearly between them; fewer than two points
    // give no record. Radius and wear are zeroed, and y is narrowed to float.
    for (size_t i = 1; i < line.size(); ++i) {
        VAprinfoWidthRecord r;
        r.base = line[i - 1].x;
        r.end = line[i].x;
        r.zlType = zlType;
        r.Radius = 0.0f;
        r.width_begin = static_cast<float>(line[i - 1].y);
        r.width_end = static_cast<float>(line[i].y);
        r.wear_begin = 0.0f;
        r.wear_end = 0.0f;
        records.push_back(r);
    }
    return records;
}
