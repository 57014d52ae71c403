/*
 * Builds and normalizes index zones over a coordinate range. MakeApproachZones gives a record of
 * code 2 on each side of a stretch. RebuildZones cuts the list at every record boundary inside
 * [begin, end] and replaces it with contiguous stretches coded 1, 2 or 0, where adjacent stretches
 * of equal code are merged.
 */
#include <algorithm>
#include <iterator>
#include <set>

#include "calclib/aprinfo/aprinfolists.h"

std::vector<VAprinfoIndexRecord> MakeApproachZones(double begin, double end)
{
    std::vector<VAprinfoIndexRecord> zones;
    const double length = end - begin;
    if (length < 25.0)
        return zones;
    // Stretches from 25 up to under 100 get 200 on each side, longer ones 500; begin 1000 and end
    // 1060 give [800,1000] and [1060,1260].
    const double zone = length < 100.0 ? 200.0 : 500.0;
    VAprinfoIndexRecord before;
    before.base = begin - zone;
    before.end = begin;
    before.value = 2;
    VAprinfoIndexRecord after;
    after.base = end;
    after.end = end + zone;
    after.value = 2;
    zones.push_back(before);
    zones.push_back(after);
    return zones;
}

void RebuildZones(VAprinfoParameter<VAprinfoIndexRecord>& list, double begin, double end)
{
    std::set<double> breaks{begin, end};
    for (const auto& r : list.records) {
        if (r.base > begin && r.base < end)
            breaks.insert(r.base);
        if (r.end > begin && r.end < end)
            breaks.insert(r.end);
    }

    std::vector<VAprinfoIndexRecord> zones;
    // With begin not below end the list ends up empty.
    if (begin < end) {
        for (auto q = std::next(breaks.begin()); q != breaks.end(); ++q) {
            const double p = *std::prev(q);
            bool structure = false, approach = false;
            for (const auto& r : list.records) {
                // Overlap is open, so a record touching the piece only at a point does not count,
                // and code 1 wins over 2; code 1 on [100,200] and code 2 on [0,300] within
                // [0,1000] give 2, 1, 2, then 0 from 300.
                if (std::max(p, r.base) < std::min(*q, r.end)) {
                    structure = structure || r.value == 1;
                    approach = approach || r.value == 2;
                }
            }
            const int32_t code = structure ? 1 : (approach ? 2 : 0);
            if (!zones.empty() && zones.back().value == code) {
                zones.back().end = *q;
                continue;
            }
            VAprinfoIndexRecord stretch;
            stretch.base = p;
            stretch.end = *q;
            stretch.value = code;
            zones.push_back(stretch);
        }
    }
    // Replaced wholesale: the list keeps its isDefault.
    list.records = std::move(zones);
}
