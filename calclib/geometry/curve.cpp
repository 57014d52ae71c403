/*
 * Keeps a curve as two sorted mark lines, plan and level, each mark a frame index and a value. It
 * answers queries on them: positions, interpolated values, signs, well-formedness, Anp points and
 * the limits within which a mark may move. Values between marks are interpolated on the absolute
 * coordinate of the frames, not on the index. Bounds come from the neighbours of the active curve
 * in the data set's curve list, and a history of well-formed mark sets lets RestoreHistory return
 * to an earlier set. The file also holds the status and reason texts and the table of standard
 * cants.
 */
#include "calclib/geometry/curve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "baselib/debugoption.h"
#include "baselib/mathlib.h"
#include "calclib/aprinfo/recordio.h"
#include "calclib/geometry/datasetaccess.h"
#include "calclib/options/detectoptions.h"
#include "vztlib/parameters.h"

const std::vector<std::wstring> CurveModelStatuses = {
    L"Не оценивалась", L"Соответствует паспорту", L"Требует выправочных работ",
    L"Не соответствует установленной скорости", L"Неизвестный статус модели",
};

const std::vector<std::wstring> CurveReasons = {
    L"Избыточное возвышение", L"Не обеспечиваются требования по Анп", L"Недостаточное возвышение",
    L"Несовпадение отводов", L"Особые условия", L"Сложная кривая", L"Другое",
};

// Any status outside 0..3, negative ones included, gets the last text: 7 and -1 both give
// "Неизвестный статус модели".
const std::wstring& GetCurveModelStatusText(int32_t status)
{
    const size_t unknown = CurveModelStatuses.size() - 1;
    return status >= 0 && static_cast<size_t>(status) < unknown ? CurveModelStatuses[static_cast<size_t>(status)]
                                                                  : CurveModelStatuses[unknown];
}

// Holds 57 cants: -150 to -15 and 15 to 150 in steps of 5, 28 on each side, plus 0. Nothing lies
// strictly between -15 and 15 except 0.
const std::vector<double> StandardCants = [] {
    std::vector<double> cants;
    for (int c = -150; c <= -15; c += 5)
        cants.push_back(c);
    cants.push_back(0);
    for (int c = 15; c <= 150; c += 5)
        cants.push_back(c);
    return cants;
}();

bool VCurveMark::SaveKeys(VDataTree& tree, const std::wstring& prefix, uint64_t index) const
{
    return record_io::SaveKeyed(*this, tree, prefix, index);
}

bool VCurveMark::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    return record_io::LoadKeyed(*this, tree, prefix, index);
}

namespace {

// A value >= 0 counts as +1, below 0 as -1.
int SignOf(double v)
{
    return v >= 0 ? 1 : -1;
}

// An empty line passes. Otherwise it needs at least four marks, an even count and strictly
// increasing indexes. With signs, neighbouring values may not have opposite signs, and 0 fits
// either: 0, 5, 5, 0 passes, while 0, 5, -5, 0 fails.
bool IsWellFormed(const VCurveMarks& marks, bool signs)
{
    if (marks.empty())
        return true;
    if (marks.size() < 4 || marks.size() % 2 != 0)
        return false;
    for (size_t i = 1; i < marks.size(); ++i) {
        if (marks[i - 1].index >= marks[i].index)
            return false;
        if (signs) {
            const double a = marks[i - 1].value;
            const double b = marks[i].value;
            if ((a < 0 && b > 0) || (a > 0 && b < 0))
                return false;
        }
    }
    return true;
}

// An empty line, or an index between the first and last marks inclusive, gives 0.
int GetPosition(const VCurveMarks& marks, uint64_t index)
{
    if (marks.empty())
        return 0;
    if (index < marks.front().index)
        return -1;
    if (index > marks.back().index)
        return 1;
    return 0;
}

// The marks as a piecewise-linear function of the absolute coordinate.
double GetValue(const VCurveMarks& marks, uint64_t index, const VAbsCoordData& abs)
{
    // Outside the marks the end value holds. Worked: marks of 0 at coordinate 100 and 10 at 150
    // give 4 at coordinate 120. Marks at the same coordinate give the mean of their values. The
    // final 0 is returned only when no segment holds the index.
    if (!abs.IsLoaded() || index >= abs.GetCount() || marks.size() < 4)
        return 0;
    if (index <= marks.front().index)
        return marks.front().value;
    if (index >= marks.back().index)
        return marks.back().value;
    for (size_t i = 1; i < marks.size(); ++i) {
        if (marks[i - 1].index <= index && index <= marks[i].index) {
            const double s0 = abs.GetItem(marks[i - 1].index);
            const double s1 = abs.GetItem(marks[i].index);
            const double v0 = marks[i - 1].value;
            const double v1 = marks[i].value;
            if (s1 != s0)
                return (abs.GetItem(index) - s0) / (s1 - s0) * (v1 - v0) + v0;
            return (v0 + v1) / 2;
        }
    }
    return 0;
}

double Coord(const VAbsCoordData& abs, uint64_t index)
{
    return abs.GetItem(index);
}

uint64_t LastFrame(const VAbsCoordData& abs)
{
    return abs.GetCount() > 0 ? abs.GetCount() - 1 : 0;
}

}  // namespace

VCurve::VCurve() : speeds_(100, 80), instruction_(GetInstructionCode(L"INSTRUCTION"))
{
    speeds_.SetSpeed(3, 60);
}

// The copy takes the status, comment, speeds, model flag, instruction code and marks, but not the
// histories, and sets planTraits_ to true.
VCurve::VCurve(const VCurve& other)
    : modelStatus_(other.modelStatus_),
      modelComment_(other.modelComment_),
      speeds_(other.speeds_),
      isModel_(other.isModel_),
      instruction_(other.instruction_),
      planMarks_(other.planMarks_),
      levelMarks_(other.levelMarks_),
      planTraits_(true)
{
}

// Assignment copies less than the copy constructor: this curve keeps its own instruction code,
// histories and planTraits_.
VCurve& VCurve::operator=(const VCurve& other)
{
    if (this != &other) {
        modelStatus_ = other.modelStatus_;
        modelComment_ = other.modelComment_;
        speeds_ = other.speeds_;
        isModel_ = other.isModel_;
        planMarks_ = other.planMarks_;
        levelMarks_ = other.levelMarks_;
    }
    return *this;
}

// Orders by the first plan mark when both curves have plan marks, else by the first level mark
// when both have level marks; otherwise neither curve precedes the other.
bool VCurve::operator<(const VCurve& other) const
{
    if (!planMarks_.empty() && !other.planMarks_.empty())
        return planMarks_.front().index < other.planMarks_.front().index;
    if (!levelMarks_.empty() && !other.levelMarks_.empty())
        return levelMarks_.front().index < other.levelMarks_.front().index;
    return false;
}

void VCurve::AddMark(VCurveMarks& marks, uint64_t index, double value)
{
    const auto at = std::lower_bound(marks.begin(), marks.end(), index,
                                     [](const VCurveMark& m, uint64_t i) { return m.index < i; });
    // A mark at an index already held is ignored, so the first value at that index stays.
    if (at != marks.end() && at->index == index)
        return;
    marks.push_back(VCurveMark{index, value});
    std::stable_sort(marks.begin(), marks.end(),
                     [](const VCurveMark& a, const VCurveMark& b) { return a.index < b.index; });
}

void VCurve::AddPlanMark(uint64_t index, double value)
{
    AddMark(planMarks_, index, value);
}

void VCurve::AddLevelMark(uint64_t index, double value)
{
    AddMark(levelMarks_, index, value);
}

int VCurve::GetPlanPosition(uint64_t index) const
{
    return GetPosition(planMarks_, index);
}

int VCurve::GetLevelPosition(uint64_t index) const
{
    return GetPosition(levelMarks_, index);
}

int VCurve::GetPlanSign() const
{
    double sum = 0;
    for (const VCurveMark& m : planMarks_)
        sum += m.value;
    // Returns 0 when the values sum to 0, which includes an empty line.
    return sum > 0 ? 1 : (sum < 0 ? -1 : 0);
}

int VCurve::GetElementMarkIndex(int a, int which) const
{
    const int n = static_cast<int>(planMarks_.size());
    // With 4 or 5 marks, or an a of -1, the ends of the whole curve answer: which 1 gives mark 1,
    // 2 gives n - 2, 3 gives n - 1, and anything else gives 0.
    if (n / 2 == 2 || a == -1) {
        switch (which) {
            case 1: return 1;
            case 2: return n - 2;
            case 3: return n - 1;
            default: return 0;
        }
    }
    const auto v = [this](int i) { return std::fabs(planMarks_.at(static_cast<size_t>(i)).value); };
    switch (which) {
        case 0:
            // Of the pair 2a and 2a + 1, the one with the smaller |value| is chosen, 2a on a tie.
            if (a == 0)
                return 0;
            return v(2 * a) > v(2 * a + 1) ? 2 * a + 1 : 2 * a;
        case 1: return 2 * a + 1;
        case 2: return 2 * a + 2;
        case 3:
            // With 8 marks and an a of 2, this is the last element and gives mark 7. With an a of
            // 1, marks 4 and 5 are compared as above. at() throws when the index passes the end.
            if (n / 2 == a + 2)
                return 2 * a + 3;
            return v(2 * a + 2) > v(2 * a + 3) ? 2 * a + 3 : 2 * a + 2;
        default: return 0;
    }
}

bool VCurve::IsPlanWellFormed(bool signs) const
{
    return IsWellFormed(planMarks_, signs);
}

bool VCurve::IsLevelWellFormed(bool signs) const
{
    return IsWellFormed(levelMarks_, signs);
}

bool VCurve::IsLevelConsistent(bool signs) const
{
    if (!IsPlanWellFormed(signs) || !IsLevelWellFormed(signs))
        return false;
    if (planMarks_.size() != levelMarks_.size() || planMarks_.empty())
        return false;
    // Only the inner marks are checked. A plan value of 0 counts as positive, so plan 0 with level
    // -20 fails, while a level of 0 fits any plan sign.
    for (size_t i = 1; i + 1 < levelMarks_.size(); ++i) {
        const double level = levelMarks_[i].value;
        if (SignOf(level) != SignOf(planMarks_[i].value) && level != 0)
            return false;
        if (std::fabs(level) > 150)
            return false;
    }
    return true;
}

double VCurve::GetPlanValue(uint64_t index, const VAbsCoordData& abs) const
{
    return GetValue(planMarks_, index, abs);
}

double VCurve::GetLevelValue(uint64_t index, const VAbsCoordData& abs) const
{
    return GetValue(levelMarks_, index, abs);
}

double VCurve::GetRadius(uint64_t index, const VAbsCoordData& abs) const
{
    double v = 0;
    if (abs.IsLoaded() && index < abs.GetCount() && planMarks_.size() >= 4) {
        if (index <= planMarks_.front().index) {
            v = planMarks_.front().value;
        } else if (index >= planMarks_.back().index) {
            v = planMarks_.back().value;
        } else {
            for (size_t i = 1; i < planMarks_.size(); ++i) {
                if (planMarks_[i - 1].index <= index && index <= planMarks_[i].index) {
                    const double a = planMarks_[i - 1].value;
                    const double b = planMarks_[i].value;
                    // The end with the larger |value| wins, the first on a tie, so a segment
                    // between marks of 0 and 600 answers 600 throughout. When the index or the
                    // marks rule out a value, RadiusToVersine gets 0.
                    v = std::fabs(b) > std::fabs(a) ? b : a;
                    break;
                }
            }
        }
    }
    return RadiusToVersine(std::fabs(v));
}

std::vector<std::pair<uint64_t, double>> VCurve::GetAnpPoints(const VAbsCoordData& abs, VTrainCategory category) const
{
    std::vector<std::pair<uint64_t, double>> points;
    const VSpeed& speed = speeds_.GetSpeed(category);
    // Returns empty when the category has no speed set.
    if (!speed.IsSet())
        return points;
    const double V = speed.GetValue();
    for (const VCurveMark& m : planMarks_)
        points.emplace_back(m.index, CalcAnp(V, std::fabs(m.value), std::fabs(GetLevelValue(m.index, abs))));
    for (const VCurveMark& m : levelMarks_)
        points.emplace_back(m.index, CalcAnp(V, std::fabs(GetPlanValue(m.index, abs)), std::fabs(m.value)));
    // The stable sort puts the plan point before the level point at the same index.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return points;
}

uint64_t VCurve::GetLowerBound(VDataSetAccess& dataSet, bool plan) const
{
    const VCurveList& list = dataSet.GetCurveList(GetListCode());
    const uint64_t n = list.GetCount();
    const auto k = static_cast<uint64_t>(list.GetActiveIndex());  // -1 is the largest
    // An empty list has no neighbour either.
    if (n == 0 || k == 0 || k >= n)
        return 0;
    // With no active curve, or the first one active, the bound is frame 0. Otherwise it is the
    // last mark of the curve before, and an empty mark line there throws.
    const VCurve& before = list.GetItem(k - 1);
    const VCurveMarks& marks = plan ? before.planMarks_ : before.levelMarks_;
    if (marks.empty())
        throw std::out_of_range("VCurve: the curve before the active one has no marks");
    return marks.back().index;
}

uint64_t VCurve::GetUpperBound(VDataSetAccess& dataSet, bool plan) const
{
    const VCurveList& list = dataSet.GetCurveList(GetListCode());
    const uint64_t n = list.GetCount();
    const auto k = static_cast<uint64_t>(list.GetActiveIndex());
    // No active curve, or the last one active, gives the last frame. A next curve without marks of
    // that kind makes at() throw std::out_of_range.
    if (n == 0 || k + 1 == n || k >= n)
        return LastFrame(dataSet.GetAbsCoord());
    const VCurve& after = list.GetItem(k + 1);
    return (plan ? after.planMarks_ : after.levelMarks_).at(0).index;
}

uint64_t VCurve::GetPlanLowerBound(VDataSetAccess& dataSet) const
{
    return GetLowerBound(dataSet, true);
}

uint64_t VCurve::GetLevelLowerBound(VDataSetAccess& dataSet) const
{
    return GetLowerBound(dataSet, false);
}

uint64_t VCurve::GetPlanUpperBound(VDataSetAccess& dataSet) const
{
    return GetUpperBound(dataSet, true);
}

uint64_t VCurve::GetLevelUpperBound(VDataSetAccess& dataSet) const
{
    return GetUpperBound(dataSet, false);
}

uint64_t VCurve::GetMarkUpperLimit(VDataSetAccess& dataSet, const VCurveMarks& marks, size_t x, bool plan) const
{
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const uint64_t index = marks.at(x).index;
    // The last mark may move forward over every frame that accepts a mark, up to the last frame.
    if (x + 1 == marks.size()) {
        const uint64_t last = LastFrame(abs);
        uint64_t i = index;
        while (i < last && (plan ? dataSet.CanPlacePlanMark(i + 1, GetListCode())
                                 : dataSet.CanPlaceLevelMark(i + 1, GetListCode())))
            ++i;
        return i;
    }
    // After an odd mark, the next one must lie MIN_LENGTH_CIRC away; after an even one,
    // MIN_LENGTH_TRANS away. For mark 1, the limit is mark 2's coordinate less MIN_LENGTH_CIRC.
    const double length = x % 2 == 1 ? MIN_LENGTH_CIRC::Instance().value : MIN_LENGTH_TRANS::Instance().value;
    return abs.FindIndex(Coord(abs, marks.at(x + 1).index) - length, true);
}

uint64_t VCurve::GetPlanMarkUpperLimit(VDataSetAccess& dataSet, size_t x) const
{
    return GetMarkUpperLimit(dataSet, planMarks_, x, true);
}

uint64_t VCurve::GetLevelMarkUpperLimit(VDataSetAccess& dataSet, size_t x) const
{
    return GetMarkUpperLimit(dataSet, levelMarks_, x, false);
}

uint64_t VCurve::GetPlanMarkLowerLimit(VDataSetAccess& dataSet, size_t x) const
{
    const VAbsCoordData& abs = dataSet.GetAbsCoord();
    const uint64_t index = planMarks_.at(x).index;
    // The first mark may move back over every frame that accepts a mark, down to frame 0.
    if (x == 0) {
        uint64_t i = index;
        while (i > 0 && dataSet.CanPlacePlanMark(i - 1, GetListCode()))
            --i;
        return i;
    }
    // This mirrors the upper limit: the segment before an odd mark is at least MIN_LENGTH_TRANS
    // long, and before an even one at least MIN_LENGTH_CIRC.
    const double length = x % 2 == 1 ? MIN_LENGTH_TRANS::Instance().value : MIN_LENGTH_CIRC::Instance().value;
    return abs.FindIndex(Coord(abs, planMarks_.at(x - 1).index) + length, true);
}

void VCurve::SaveHistory()
{
    // Only a well-formed set with matching signs is saved, and never when it equals the last one
    // saved, so repeated calls add nothing.
    if (IsPlanWellFormed(true) && (planHistory_.empty() || planHistory_.back() != planMarks_))
        planHistory_.push_back(planMarks_);
    if (IsLevelWellFormed(true) && (levelHistory_.empty() || levelHistory_.back() != levelMarks_))
        levelHistory_.push_back(levelMarks_);
}

// Each line pops its own history independently; an empty history leaves that line's marks as they
// are.
void VCurve::RestoreHistory()
{
    if (!planHistory_.empty()) {
        planMarks_ = std::move(planHistory_.back());
        planHistory_.pop_back();
    }
    if (!levelHistory_.empty()) {
        levelMarks_ = std::move(levelHistory_.back());
        levelHistory_.pop_back();
    }
}

bool VCurve::Save(VDataTree& tree, uint64_t i, const std::wstring& prefix) const
{
    return record_io::SaveKeyed(*this, tree, prefix, i);
}

bool VCurve::Load(const VDataTree& tree, uint64_t i, const std::wstring& prefix)
{
    // Every stored mark writes two entries: a count beyond the tree's entries
    // cannot be real, and must not make us loop or allocate.
    for (const wchar_t* list : {L"planMark.recCount", L"levelMark.recCount"}) {
        // A missing count reads as 0 and passes on to the loader.
        const int64_t count = tree.GetInt64(VDataTree::MakeListKey(prefix, i, list), 0);
        if (count > 0 && static_cast<uint64_t>(count) > tree.GetCount())
            return false;
    }
    return record_io::LoadKeyed(*this, tree, prefix, i);
}

void VCurveList::Clear()
{
    Reset();
    active_ = -1;
    ForgetSearches();
}

void VCurveList::SetLoaded(const std::wstring& status)
{
    loaded_ = true;
    status_ = status;
}
