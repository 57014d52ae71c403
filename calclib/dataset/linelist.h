#pragma once

// The straight sections of a ride (LINES): the pieces of every straight of
// the model plan between curves, side tracks and straight marks, numbered
// within their straight from 0. Derived, never stored. Also the views
// through which the plan element builder reads the data set's straight
// marks and side-track sections.

#include <cstdint>

#include "calclib/dataset/linemarks.h"
#include "calclib/dataset/sideways.h"
#include "calclib/geometry/planelements.h"
#include "vztlib/indexlist.h"

class VAbsCoordData;
class VAprinfo;
class VCurveList;

// The straight marks as the plan element builder reads them.
class VLineMarkSource : public VStraightMarkSource {
public:
    explicit VLineMarkSource(const VLineMarkList& list) : list_(list) {}
    bool IsMarkListLoaded() const override { return list_.IsLoaded(); }
    uint64_t GetMarkCount() const override { return list_.GetCount(); }
    uint64_t GetMarkIndex(uint64_t position) const override { return list_.GetItem(position).index; }

private:
    const VLineMarkList& list_;
};

// The side-track sections as the plan element builder reads them.
class VSidewayListSource : public VSidewaySource {
public:
    explicit VSidewayListSource(const VSidewayList& list) : list_(list) {}
    bool IsSidewayListLoaded() const override { return list_.IsLoaded(); }
    uint64_t GetSidewayCount() const override { return list_.GetCount(); }
    void GetSideway(uint64_t position, uint64_t& begin, uint64_t& end, int32_t& kind) const override
    {
        const VSideway& s = list_.GetItem(position);
        begin = s.begin;
        end = s.end;
        kind = s.kind;
    }

private:
    const VSidewayList& list_;
};

// One straight section: its first and last point and its number within
// its straight.
struct VLine {
    int32_t start = 0;
    int32_t end = 0;
    int32_t piece = 0;
    bool operator==(const VLine&) const = default;
};

class VLineList : public VIndexList<VLine> {
public:
    // From the model curves, the straight marks, the side tracks, the file's
    // a-priori data and the coordinates: the straights of the plan elements
    // split at the marks, each numbered by the marks before it in the same
    // unsplit straight. False with "Необходимый параметр не загружен"
    // without the coordinates or the a-priori data, or with the plan
    // elements' own reason.
    bool Build(const VCurveList& modelCurves, const VLineMarkList& marks, const VSidewayList& sideways,
               const VAprinfo& aprinfo, const VAbsCoordData& abs);
    // Empty, not loaded, "Загрузка не производилась".
    void Clear() { Reset(); }
};
