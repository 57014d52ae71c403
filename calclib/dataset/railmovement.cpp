/*
 * Pairs the beacon marks of the two rails and places each pair on the way. Calculate turns both
 * beacon lists into marks with MarksOf, then joins left marks to right marks greedily, keeps the
 * leftover right marks as pairs of their own, and finds each pair's radius and railway coordinate
 * from its mean coordinate. The result, the loaded flag and the status text are replaced together
 * only after a successful run.
 */
#include "calclib/dataset/railmovement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "vztlib/indexlist.h"
#include "vztlib/parameters.h"

namespace {

// A mark whose frame index is at or past the coordinate count is dropped; a corrupt beacon gets
// flag 1, any other gets 0.
std::vector<VRailMovementMark> MarksOf(const VUgonList& list, const VAbsCoordData& abs)
{
    std::vector<VRailMovementMark> marks;
    marks.reserve(list.GetItems().size());
    for (const VUgon& ugon : list.GetItems())
        if (ugon.index < abs.GetCount())
            marks.push_back({abs.GetItem(ugon.index), ugon.value, static_cast<uint8_t>(ugon.corrupt ? 1 : 0)});
    return marks;
}

}  // namespace

double VRailMovementPair::GetPlace() const
{
    if (hasLeft && hasRight)
        return (left.coord + right.coord) / 2;
    return hasLeft ? left.coord : right.coord;
}

bool VRailMovement::Calculate(const VAbsCoordData& abs, const VUgonList& left, const VUgonList& right,
                              const VAprinfo& aprinfo)
{
    if (!abs.IsLoaded() || !left.IsLoaded() || !right.IsLoaded() || !aprinfo.isLoaded) {
        status_ = L"Не загружены исходные данные для расчёта";
        // The earlier pairs and loaded flag are left as they were, so a failed call after a good
        // one still reports true.
        return loaded_;
    }
    const std::vector<VRailMovementMark> lefts = MarksOf(left, abs);
    const std::vector<VRailMovementMark> rights = MarksOf(right, abs);
    std::vector<bool> taken(rights.size(), false);
    std::deque<VRailMovementPair> pairs;
    const auto place = [&aprinfo](VRailMovementPair& pair) {
        const double x = pair.GetPlace();
        pair.radius = aprinfo.GetPassportRadius(x);
        pair.wayCoord = aprinfo.GetRealCoord(x);
    };
    // Left marks are taken in list order, so an earlier left mark can take a right mark that a
    // later left mark lies nearer to.
    for (const VRailMovementMark& mark : lefts) {
        VRailMovementPair pair;
        pair.left = mark;
        pair.hasLeft = true;
        // The value rights.size() means no free right mark has been found yet; the strict < below
        // keeps the first of equally near ones.
        size_t nearest = rights.size();
        double distance = 0;
        for (size_t k = 0; k < rights.size(); ++k) {
            if (taken[k])
                continue;
            const double d = std::fabs(rights[k].coord - mark.coord);
            if (nearest == rights.size() || d < distance) {
                nearest = k;
                distance = d;
            }
        }
        // A right mark exactly kPairDistance away stays unpaired; for example, a left mark at 100
        // and a right mark at 103 pair, and the pair is placed at 101.5.
        if (nearest < rights.size() && distance < kPairDistance) {
            pair.right = rights[nearest];
            pair.hasRight = true;
            taken[nearest] = true;
        }
        place(pair);
        pairs.push_back(pair);
    }
    for (size_t k = 0; k < rights.size(); ++k) {
        if (taken[k])
            continue;
        VRailMovementPair pair;
        pair.right = rights[k];
        pair.hasRight = true;
        place(pair);
        pairs.push_back(pair);
    }
    // The sort is stable, so at equal places the pairs built from left marks stay ahead of the
    // leftover right marks.
    std::stable_sort(pairs.begin(), pairs.end(), [](const VRailMovementPair& a, const VRailMovementPair& b) {
        return a.GetPlace() < b.GetPlace();
    });
    pairs_ = std::move(pairs);
    loaded_ = true;
    status_.clear();
    return loaded_;
}
