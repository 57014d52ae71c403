#pragma once

// One marked curve of a recorded ride and the two curve lists of the ride.
//
// Marks are tied to the ride by frame index; queries that need metres turn
// indices into absolute coordinates through the ride's coordinate array.
// Marks of one kind: 0 begin of the entry transition, then for circular part
// e the marks 2e + 1 and 2e + 2, the last one the end of the exit transition;
// the stretch from mark x to x + 1 is circular for odd x.
//
// Errors: a mark or frame index past the end, and a neighbour curve without
// marks of the kind, raise std::out_of_range. Building a curve before the
// decoding-mode options are initialised raises their "not initialised"
// std::runtime_error. Value queries never fail (0, radius 50000). The stored
// forms (curvelistio.h) turn damaged data into a failed load, never into an
// exception.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "baselib/speeds.h"
#include "calclib/geometry/zerolinetraits.h"
#include "vztlib/indexlist.h"

class VAbsCoordData;
class VDataSetAccess;
class VDataTree;

// A break point of a curve: frame index and value (plan: versine of the 20 m
// chord in mm, signed by the curve's direction; level: cant in mm, signed).
struct VCurveMark {
    uint64_t index = 0;
    double value = 0;

    bool operator==(const VCurveMark&) const = default;

    static bool WalkFields(auto& mark, auto& visit)
    {
        return visit(mark.index, L"index") && visit(mark.value, L"value");
    }
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index);
};

using VCurveMarks = std::vector<VCurveMark>;

// Texts of the model status 0 to 3; the fifth names any other value.
extern const std::vector<std::wstring> CurveModelStatuses;
// The reasons that can be given for a curve's state.
extern const std::vector<std::wstring> CurveReasons;
// The text of a model status value.
const std::wstring& GetCurveModelStatusText(int32_t status);

// The standard cants in mm, ascending: -150 ... -15 by 5, 0, 15 ... 150 by 5.
extern const std::vector<double> StandardCants;

class VCurve {
public:
    // Status 0, speeds 100/80 and category 3 60, a marked curve, the
    // instruction of the INSTRUCTION option, plan traits without the chord.
    VCurve();
    // Histories start empty, plan traits with the chord flag, default level
    // traits.
    VCurve(const VCurve& other);
    // Keeps this curve's instruction, histories and traits.
    VCurve& operator=(const VCurve& other);

    // By the first plan mark when both have one, else by the first level
    // mark, else false.
    bool operator<(const VCurve& other) const;

    int32_t GetModelStatus() const { return modelStatus_; }
    void SetModelStatus(int32_t status) { modelStatus_ = status; }
    const std::wstring& GetModelComment() const { return modelComment_; }
    void SetModelComment(const std::wstring& comment) { modelComment_ = comment; }
    const VSpeeds& GetSpeeds() const { return speeds_; }
    void SetSpeeds(const VSpeeds& speeds) { speeds_ = speeds; }
    bool IsModel() const { return isModel_; }
    void SetModel(bool model) { isModel_ = model; }
    int32_t GetInstruction() const { return instruction_; }
    void SetInstruction(int32_t instruction) { instruction_ = instruction; }
    // 23 (MODEL_CURVES) for a model curve, else 22 (CURVE_MARKS).
    int32_t GetListCode() const { return isModel_ ? 23 : 22; }

    const VCurveMarks& GetPlanMarks() const { return planMarks_; }
    const VCurveMarks& GetLevelMarks() const { return levelMarks_; }
    // Replace the marks as given (no sorting, no check).
    void SetPlanMarks(const VCurveMarks& marks) { planMarks_ = marks; }
    void SetLevelMarks(const VCurveMarks& marks) { levelMarks_ = marks; }
    // Nothing when a mark of the index exists; else added, marks sorted.
    void AddPlanMark(uint64_t index, double value);
    void AddLevelMark(uint64_t index, double value);
    const VCurveMark& GetPlanMark(size_t i) const { return planMarks_.at(i); }
    const VCurveMark& GetLevelMark(size_t i) const { return levelMarks_.at(i); }

    // -1 before the first mark, 1 after the last, 0 on the marks or without.
    int GetPlanPosition(uint64_t index) const;
    int GetLevelPosition(uint64_t index) const;
    // Sign of the sum of the plan values: the curve's direction.
    int GetPlanSign() const;
    // The plan mark bounding an element: which 0 its begin, 1 and 2 its
    // circular part, 3 its end; a transition between two circular parts
    // belongs to the sharper one. Element -1 means the curve as a whole.
    int GetElementMarkIndex(int element, int which) const;

    // No marks, or an even number of at least 4 with strictly rising
    // indices and, with signs, no neighbours of strictly opposite signs.
    bool IsPlanWellFormed(bool signs) const;
    bool IsLevelWellFormed(bool signs) const;
    // Both kinds well formed, as many level as plan marks (at least one),
    // every inner level of the plan's sign or 0 and at most 150 mm.
    bool IsLevelConsistent(bool signs) const;

    // The marks as a piecewise-linear function of the absolute coordinate.
    double GetPlanValue(uint64_t index, const VAbsCoordData& abs) const;
    double GetLevelValue(uint64_t index, const VAbsCoordData& abs) const;
    // Radius in m at a frame (50000 on the straight).
    double GetRadius(uint64_t index, const VAbsCoordData& abs) const;
    // Unbalanced acceleration at every mark for the category's speed, sorted
    // by frame index; none when the curve has no speed of the category.
    std::vector<std::pair<uint64_t, double>> GetAnpPoints(const VAbsCoordData& abs, VTrainCategory category) const;

    // Bounds set by the neighbours of the active curve of this curve's list:
    // the last mark of the curve before it, the first mark of the one after
    // (0 and the last frame when there is none).
    uint64_t GetPlanLowerBound(VDataSetAccess& dataSet) const;
    uint64_t GetLevelLowerBound(VDataSetAccess& dataSet) const;
    uint64_t GetPlanUpperBound(VDataSetAccess& dataSet) const;
    uint64_t GetLevelUpperBound(VDataSetAccess& dataSet) const;

    // How far mark x of this curve may move (MIN_LENGTH_CIRC and
    // MIN_LENGTH_TRANS from its neighbours; the end marks as far as the
    // placement checks allow).
    uint64_t GetPlanMarkLowerLimit(VDataSetAccess& dataSet, size_t x) const;
    uint64_t GetPlanMarkUpperLimit(VDataSetAccess& dataSet, size_t x) const;
    uint64_t GetLevelMarkUpperLimit(VDataSetAccess& dataSet, size_t x) const;

    // Pushes well-formed marks that differ from the newest snapshot.
    void SaveHistory();
    // Takes the newest snapshot back, per kind, when there is one.
    void RestoreHistory();
    size_t GetPlanHistorySize() const { return planHistory_.size(); }
    size_t GetLevelHistorySize() const { return levelHistory_.size(); }

    const VZeroLineTraitsPlan& GetPlanTraits() const { return planTraits_; }
    const VZeroLineTraitsLevel& GetLevelTraits() const { return levelTraits_; }

    // Keyed form: the fields under MakeListKey(prefix, i, key) in the order of
    // WalkFields, each mark list as "<key>.recCount" and its items.
    bool Save(VDataTree& tree, uint64_t i, const std::wstring& prefix) const;
    // Missing keys give 0, the empty text, the empty speed set, no marks.
    // False, with the curve unchanged, when a mark count is more than the
    // tree's entries could hold: the tree is damaged.
    bool Load(const VDataTree& tree, uint64_t i, const std::wstring& prefix);

    // The stored fields, once, in stored order.
    static bool WalkFields(auto& c, auto& visit)
    {
        return visit(c.modelStatus_, L"model.status") && visit(c.modelComment_, L"model.comment") &&
               visit(c.speeds_, L"model.spd") && visit(c.isModel_, L"isModel") &&
               visit(c.instruction_, L"instruction") && visit(c.planMarks_, L"planMark") &&
               visit(c.levelMarks_, L"levelMark");
    }

    // Markup from the ride's measurements and a-priori data.
    // Zeroes levels of the wrong sign; all zero: AlignLevelToPlan.
    void ReconcileLevelSigns(VDataSetAccess& dataSet);
    // Moves the level marks to the plan marks' frames, undone when the result
    // is not consistent.
    void AlignLevelToPlan(VDataSetAccess& dataSet);
    // Level marks from the plan marks and WEIGHTED_LEVEL or LEVEL.
    void LevelFromPlan(VDataSetAccess& dataSet);
    // Ends 0, each circular part at its mean (0 up to MIN_LEVEL).
    void SmoothLevel();
    // Each circular part at the standard cant nearest to its mean LEVEL.
    void SetStandardCant(VDataSetAccess& dataSet);
    // Level marks fitted to WEIGHTED_LEVEL.
    void FitLevel(VDataSetAccess& dataSet);
    // Plan marks fitted to CURV_FROM_KURS (edited by the plan rules when
    // edit is set), then scaled to the course.
    void FitPlan(VDataSetAccess& dataSet, bool edit);
    // Inner plan values scaled so that the plan turns as far as COURSE.
    void ScaleToCourse(VDataSetAccess& dataSet);
    // Speeds from the a-priori data between the first and last circular
    // part, by the INITIAL_SPEEDS option.
    void SetInitialSpeeds(VDataSetAccess& dataSet);

private:
    static void AddMark(VCurveMarks& marks, uint64_t index, double value);
    uint64_t GetMarkUpperLimit(VDataSetAccess& dataSet, const VCurveMarks& marks, size_t x, bool plan) const;
    uint64_t GetLowerBound(VDataSetAccess& dataSet, bool plan) const;
    uint64_t GetUpperBound(VDataSetAccess& dataSet, bool plan) const;

    int32_t modelStatus_ = 0;
    std::wstring modelComment_;
    VSpeeds speeds_;
    bool isModel_ = false;
    int32_t instruction_ = 0;
    VCurveMarks planMarks_;
    VCurveMarks levelMarks_;
    std::deque<VCurveMarks> planHistory_;
    std::deque<VCurveMarks> levelHistory_;
    VZeroLineTraitsPlan planTraits_{false};
    VZeroLineTraitsLevel levelTraits_;
};

// The curves of one list of a ride (code 22 or 23). The status is the load
// message: a reader adds one line for each curve it dropped.
//
// The searches by frame (FindByLevel, FindByPlan and what is built on them)
// keep what they found for the stretch of frames on which the answer cannot
// change, so that a pass over the frames costs the same with 30 curves as
// with 300. Every way of changing the curves (the operations here, Add, and
// the writable GetItem and GetItems) forgets it.
class VCurveList : public VIndexList<VCurve> {
public:
    // The curve being edited; -1 when none.
    int64_t GetActiveIndex() const { return active_; }
    void SetActiveIndex(int64_t index) { active_ = index; }

    // Empty, not loaded, no active curve, status "not loaded".
    void Clear();
    // Marks the list loaded with the given status (the load message).
    void SetLoaded(const std::wstring& status);
    void SetStatus(const std::wstring& status) { status_ = status; }

    // Reads the list's block (15 CURVE_MARKS, 154 MODEL_CURVES) from the data
    // set's file once: true at once when loaded; false with "Необходимый
    // параметр не загружен" without the coordinates, "Файл данных не
    // загружен" without a file, the block reader's text for a missing or
    // damaged block. An older curve marked badly is skipped with its line.
    bool Load(VDataSetAccess& dataSet, int32_t blockType);
    // Writes the list as the block of the type (an empty list deletes it).
    // A selected curve that fails the consistency check is never dropped:
    // the save is refused, false with a status naming it, and the file and
    // the list stay as they were.
    bool Save(VDataSetAccess& dataSet, int32_t blockType, const VAbsCoordData& abs);
    // Empties the list and reads the curves of a tree; loaded.
    bool LoadFromTree(const VDataTree& tree);
    // The curves of source with their marks moved from the frames of
    // sourceAbs to those of targetAbs; a curve with a mark that has no place
    // there is dropped. Loaded, no selection.
    bool CopyFrom(const VCurveList& source, const VAbsCoordData& sourceAbs, const VAbsCoordData& targetAbs);

    // The first curve whose level (plan) marks span the frame, ends
    // included; a curve without marks of the kind spans every frame. -1 when none.
    int64_t FindByLevel(uint64_t index) const;
    int64_t FindByPlan(uint64_t index) const;
    // The level (plan) model of the curve found at the frame; 0 when none.
    double GetModelLevel(uint64_t index, const VAbsCoordData& abs) const;
    double GetModelPlan(uint64_t index, const VAbsCoordData& abs) const;
    // The side the curve spanning the frame by its plan turns to: the sign
    // of its plan values' sum; 0 without one.
    int GetSideAt(uint64_t index) const;
    // The frame lies inside the plan marks of a curve other than the
    // selected one (the curves in track order).
    bool IsInOtherPlanSpan(uint64_t index) const;

    // Removes the curve; the selection follows the curve it named (none when
    // that one goes).
    void Erase(uint64_t index);
    // Clears a selection that points past the end or at a curve whose plan or
    // level marks are not well formed; keeps a valid one.
    void ValidateSelection();
    void Backup() { backup_ = items_; }
    void RestoreBackup();

    // Writable access forgets the searches' stretches.
    VCurve& GetItem(uint64_t position) override
    {
        ForgetSearches();
        return VIndexList<VCurve>::GetItem(position);
    }
    const VCurve& GetItem(uint64_t position) const override { return VIndexList<VCurve>::GetItem(position); }
    std::vector<VCurve>& GetItems()
    {
        ForgetSearches();
        return items_;
    }
    const std::vector<VCurve>& GetItems() const { return items_; }
    void Add(const VCurve& curve)
    {
        ForgetSearches();
        VIndexList<VCurve>::Add(curve);
    }

private:
    // One search's answer and the frames [from, to] on which it holds.
    struct SearchCache {
        int64_t found = -1;
        uint64_t from = 1;
        uint64_t to = 0;
    };
    int64_t Find(uint64_t index, bool plan, SearchCache& cache) const;
    void ForgetSearches() const
    {
        levelCache_ = SearchCache();
        planCache_ = SearchCache();
    }

    int64_t active_ = -1;
    std::vector<VCurve> backup_;
    mutable SearchCache levelCache_;
    mutable SearchCache planCache_;
};
