#pragma once

// The plan elements of a recorded ride: curves (whole, or split into
// transitions and circular parts), side tracks, incomplete curves and the
// straights between them (split at the straight marks). The ride data set
// builds the lists from its curve marking, straight marks and side-track
// sections, which it hands over through the two small interfaces below; the
// plan calculations read the lists through the data-set interface.

#include <cstdint>
#include <string>

#include "baselib/interval.h"
#include "baselib/waycoord.h"
#include "vztlib/indexlist.h"

class VAbsCoordData;
class VAprinfo;
class VCurveList;
class VDataSetAccess;

// Kinds of plan elements.
enum VPlanElementKind : int32_t {
    PLAN_ELEM_STRAIGHT = 0,
    PLAN_ELEM_INCOMPLETE_STRAIGHT = 1,
    PLAN_ELEM_COMPLEX_STRAIGHT = 2,
    PLAN_ELEM_CURVE = 3,
    PLAN_ELEM_INCOMPLETE_CURVE = 4,
    PLAN_ELEM_SIDEWAY = 5,
    PLAN_ELEM_CIRCULAR = 6,
    PLAN_ELEM_TRANSITION = 7,
};

struct VPlanElement {
    int32_t kind = PLAN_ELEM_STRAIGHT;
    // The railway coordinates of the end points.
    VRideSection section;
    // Absolute coordinates of the end points, m.
    double begin = 0;
    double end = 0;
    // Indices of the end points among the ride's frames.
    uint32_t beginIndex = 0;
    uint32_t endIndex = 0;
    // For the curve kinds the index of the curve in its list; else -1.
    int64_t curveNumber = -1;
};

// Kinds 3, 6 and 7.
bool IsCurvePlanElementKind(int32_t kind);
// Kinds 4 and 5.
bool IsSidewayPlanElementKind(int32_t kind);
// "прямая", "кривая", ...; "неизвестный тип" for any other code.
std::wstring GetPlanElementKindName(int32_t kind);

// The straight marks (LINE_MARKS) as the builder reads them: the frame of
// each mark, in list order.
class VStraightMarkSource {
public:
    virtual ~VStraightMarkSource() = default;
    virtual bool IsMarkListLoaded() const = 0;
    virtual uint64_t GetMarkCount() const = 0;
    virtual uint64_t GetMarkIndex(uint64_t position) const = 0;
};

// The side-track sections (SIDEWAYS) as the builder reads them.
class VSidewaySource {
public:
    virtual ~VSidewaySource() = default;
    virtual bool IsSidewayListLoaded() const = 0;
    virtual uint64_t GetSidewayCount() const = 0;
    // Begin and end frame and kind (1 declared, 2 automatic at a ride end,
    // 3 from the recorded side-track flag) of one section.
    virtual void GetSideway(uint64_t position, uint64_t& begin, uint64_t& end, int32_t& kind) const = 0;
};

// Marks and sections that are not there (not loaded).
const VStraightMarkSource& GetNoStraightMarks();
const VSidewaySource& GetNoSideways();

class VPlanElemList : public VIndexList<VPlanElement> {
public:
    // The first element (in list order) whose closed span holds x decides;
    // false when none does.
    bool IsCurveAt(double x) const;
    bool HasElementAt(double x) const;
    // Some element of the kind has a closed span overlapping the interval.
    bool HasCurveIn(const VInterval& interval) const;
    bool HasSidewayIn(const VInterval& interval) const;
    // The first element whose closed span holds x; nullptr when none does.
    // A list in track order is searched by halving, starting from the
    // element the last search found, so a pass along the ride costs the
    // same with 300 elements as with 3.
    const VPlanElement* FindElementAt(double x) const;

    // Empty and not loaded.
    void Clear()
    {
        Forget();
        Reset();
    }
    // Marks the list loaded (also an empty one) with the frame count.
    void SetLoaded(uint64_t frameCount)
    {
        kadrCount_ = frameCount;
        this->loaded_ = true;
        this->status_ = VDataStatusText::Ok;
    }

    // Loads ABS_COORD, SIDEWAYS, the curve list (CURVE_MARKS, or
    // MODEL_CURVES for the model list) and LINE_MARKS of the data set
    // (their results ignored) and builds from them. True at once when loaded.
    bool Load(VDataSetAccess& dataSet, bool model, bool detailedCurves, bool splitStraights);
    // The elements of the curve list (split at their plan marks with
    // detailed curves), of the side-track sections of kinds 1 and 2 and the
    // straights between them, sorted by frame. False, not loaded, with the
    // status "Необходимый параметр не загружен" without coordinates or
    // a-priori data, "Элементы плана пересекаются: ..." when an element
    // begins before the one before it ends, "Элемент плана пересекается с
    // концом пути" when the last one ends past the last frame.
    bool Build(const VCurveList& curves, const VStraightMarkSource& marks, const VSidewaySource& sideways,
               const VAprinfo& aprinfo, const VAbsCoordData& abs, bool detailedCurves, bool splitStraights);
    // The straights from frame a to frame b: split at the marks strictly
    // between them (kind 0 each) when asked and the marks are loaded, else
    // one element, kind 2 when it holds marks.
    void AddStraights(uint64_t a, uint64_t b, bool split, const VStraightMarkSource& marks, const VAprinfo& aprinfo,
                      const VAbsCoordData& abs);

    // Writable access forgets where the last search ended.
    VPlanElement& GetItem(uint64_t position) override
    {
        Forget();
        return VIndexList<VPlanElement>::GetItem(position);
    }
    const VPlanElement& GetItem(uint64_t position) const override
    {
        return VIndexList<VPlanElement>::GetItem(position);
    }
    std::vector<VPlanElement>& GetItems()
    {
        Forget();
        return items_;
    }
    const std::vector<VPlanElement>& GetItems() const { return items_; }
    void Add(const VPlanElement& element)
    {
        Forget();
        VIndexList<VPlanElement>::Add(element);
    }

private:
    // An element from frame a to frame b with its coordinates and section.
    VPlanElement MakeElement(int32_t kind, uint64_t a, uint64_t b, int64_t curve, const VAprinfo& aprinfo,
                             const VAbsCoordData& abs) const;
    void SortByFrame();
    void Forget() const
    {
        ordered_ = Unknown;
        hint_ = 0;
    }

    enum Order { Unknown, Ordered, Unordered };
    // Whether begins and ends both rise along the list (then the first
    // element holding x is the first whose end is not below x).
    mutable Order ordered_ = Unknown;
    mutable size_t hint_ = 0;
};
