#pragma once

// Rail creep (RAIL_MOVEMENT): the beacon marks of the left and the right
// rail of a jointless track paired across the rails, each pair (or single
// mark) with the railway coordinate of its place and the passport curve
// radius there. Computed from the loaded beacon lists when the code is
// first asked for, never stored.
//
// Errors: a bool and the status text; a mark whose frame lies past the
// ride's points is left out (the lists are checked against the frame count
// when they are read, so only a list made in memory can hold one).

#include <cstdint>
#include <deque>
#include <string>

#include "baselib/waycoord.h"

class VAbsCoordData;
class VAprinfo;
class VUgonList;

// One beacon mark as its list gives it, at the absolute coordinate of its frame.
struct VRailMovementMark {
    double coord = 0;
    float value = 0;  // the displacement
    uint8_t flag = 0;
};

struct VRailMovementPair {
    VRailMovementMark left;
    bool hasLeft = false;
    VRailMovementMark right;
    bool hasRight = false;
    // The passport radius at the place; 50000 off the passport curves.
    double radius = 50000;
    VWayCoord wayCoord;

    // The mean coordinate of the marks present.
    double GetPlace() const;
};

class VRailMovement {
public:
    // Two marks closer than this (m) are one pair.
    static constexpr double kPairDistance = 5.0;

    // Pairs every left mark with the nearest right mark not yet taken (the
    // first of equally near ones) when it lies closer than kPairDistance;
    // the right marks left over become pairs of their own; the pairs sorted
    // by their place. Without the coordinates, either list or the a-priori
    // data: "Не загружены исходные данные для расчёта" and nothing changes.
    // Returns the loaded flag.
    bool Calculate(const VAbsCoordData& abs, const VUgonList& left, const VUgonList& right, const VAprinfo& aprinfo);

    bool IsLoaded() const { return loaded_; }
    const std::wstring& GetStatus() const { return status_; }
    const std::deque<VRailMovementPair>& GetPairs() const { return pairs_; }

private:
    bool loaded_ = false;
    std::wstring status_ = L"Загрузка не производилась";
    std::deque<VRailMovementPair> pairs_;
};
