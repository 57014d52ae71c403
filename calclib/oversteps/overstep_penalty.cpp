/*
 * Computes penalty points for pit, alignment, distortion, level and gauge deviations and for the
 * group kinds. It also cross-checks points against the degree and the speed restriction, writing a
 * debug log record on a mismatch. Single deviations look up a norm table by norm, largest
 * permitted speed, value, length and radius. They then apply comment raises or length adjustments,
 * the verification, and a final floor of 100 for restricting deviations. Group classes derive
 * their points from their members instead. The file also holds the gauge classes' construction and
 * the storing of their computed data.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/log.h"
#include "baselib/textformat.h"
#include "calclib/norms/detecttables.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/oversteps/overstep_classes.h"

// Penalty points of the deviation classes that take them from the norm
// tables or from their members, and the cross-checks of points against the
// degree and the restriction.

namespace {

// A whole number of a double by truncation toward zero; 0 for no number,
// clamped to the range of int (a damaged norm must not make the conversion
// undefined).
int32_t Truncate(double x)
{
    // x == x is false only for NaN, so no number gives 0.
    if (!(x == x))
        return 0;
    // The limits are compared as doubles, and values at or past them clamp: 3e9 gives the int32
    // maximum.
    if (x >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

// The largest permitted speed as the tables take it: -1 when it is not set.
int32_t MaxSpeed(const VBasicOverstep& o)
{
    return o.GetPrkSpeeds().GetMaxSpeed().GetValue();
}

// Whether a speed lies in [low, high]; a speed that is not set lies in no
// interval.
bool SpeedIn(const VSpeed& speed, int32_t low, int32_t high)
{
    // IsSet is tested first, so the value of an unset speed is never compared.
    return speed.IsSet() && speed.GetValue() >= low && speed.GetValue() <= high;
}

// 100 for a restricting deviation whose points are below it.
int FinalPoints(const VBasicOverstep& o, int points)
{
    // Examples: 60 points on a restricting deviation become 100, and 150 stay 150. A
    // non-restricting deviation keeps its points, except that a negative count becomes 0.
    return std::max(points, o.RestrictsSpeed() ? 100 : 0);
}

// The rule of the comments "м" (and for the pit "ис", "з"): a restricting
// deviation that carries one gets at least 100 points.
int RaiseByComment(const VBasicOverstep& o, int points, bool pitComments)
{
    const bool marked = o.HasComment(L"м", false) ||
                        (pitComments && (o.HasComment(L"ис", false) || o.HasComment(L"з", false)));
    // Unlike FinalPoints, this raises only marked deviations. It runs before the verification, so
    // the verification sees the raised points.
    if (marked && o.RestrictsSpeed() && points < 100)
        return 100;
    return points;
}

// The pit, alignment and distortion rule once the table gave its points.
int WavePoints(const VBasicOverstep& o, int points, bool pitComments)
{
    // With the raise done first, a marked restricting deviation raised to 100 logs no restriction
    // mismatch. An unmarked one below 100 is logged, and then FinalPoints lifts it.
    points = RaiseByComment(o, points, pitComments);
    // The norm and the wear norm are 0, and the radius serves only the log text. Any zeroing that
    // VerifyPenalty does to points is kept.
    o.VerifyPenalty(points, 0, Truncate(o.GetPassportRadius()), 0);
    return FinalPoints(o, points);
}

int TablePoints(const VPenaltyTable& table, const VBasicOverstep& o, int32_t norm, double radius)
{
    return table.FindPenalty(norm, MaxSpeed(o), o.GetValue(), o.GetLength(), radius);
}

}  // namespace

bool VBasicOverstep::CheckPenalty(int& points) const
{
    // There are three checks: points on a degree of 0 or 1 (the points are then zeroed), no points
    // on a degree above 1, and a restricting deviation below 100. Only the first changes points;
    // the result is true on any mismatch. Unlike VerifyPenalty, this runs under every instruction.
    bool mismatch = false;
    if (points > 0 && data_.degree <= 1) {
        points = 0;
        mismatch = true;
    } else if (points == 0 && data_.degree > 1) {
        mismatch = true;
    }
    if (RestrictsSpeed() && points < 100)
        mismatch = true;
    if (mismatch)
        VLog::Instance().Write(VLogRecord(L"Ошибка вычисления баллов: " + GetDebugString(), VLOG_DEBUG));
    return mismatch;
}

bool VBasicOverstep::VerifyPenalty(int& points, int norm, int radius, int wearNorm) const
{
    // Under any instruction other than "ЦДИ-436/р" nothing is checked, and the points stay as
    // given.
    if (!GetOptions().IsInstructionCDI436())
        return false;
    // The incoming points are kept for the log because the first check may zero points.
    const int given = points;
    bool mismatch = false;
    if (points > 0 && data_.degree <= 1) {
        points = 0;
        mismatch = true;
    } else if (points == 0 && data_.degree > 1) {
        mismatch = true;
    }
    if (RestrictsSpeed() && points < 100)
        mismatch = true;
    if (!mismatch)
        return false;
    std::wstring text = L"Penalty table verification warning: " + GetDebugString() + L" ";
    text += L" Прк " + data_.prkSpeeds.ToShortString() + L" ";
    // Zero values of norm and wear norm are left out of the text.
    if (norm != 0)
        text += FormatText(L"Норма %d ", {norm});
    // The radius is printed only when it lies strictly between 0 and 50000.
    if (radius > 0 && radius < 50000)
        text += FormatText(L"R %d ", {radius});
    if (wearNorm != 0)
        text += FormatText(L"Изн %d ", {wearNorm});
    text += FormatText(L"Балл %d", {given});
    VLog::Instance().Write(VLogRecord(std::move(text), VLOG_DEBUG));
    return true;
}

int VPitOverstep::GetPenalty() const
{
    // An excluded deviation scores 0 with no table lookup, so no verification record is logged.
    if (IsExcluded())
        return 0;
    // Only the pit passes true for pitComments, so only pits are raised by "ис" and "з".
    return WavePoints(*this, TablePoints(GetTables().GetPitTable(), *this, 0, GetPassportRadius()), true);
}

int VRichOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    return WavePoints(*this, TablePoints(GetTables().GetRichTable(), *this, 0, GetPassportRadius()), false);
}

int VDistortionOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    // Short distortions at middle speeds with a freight speed of 61 to 90
    // km/h have a table of their own; where it gives nothing, the general
    // table holds.
    const VDetectTables& tables = GetTables();
    // Example: a length of 8 m, a largest speed of 100 and a freight speed of 75 use the short
    // table. A length of 10, or a freight speed of 91, goes straight to the general table.
    const double length = GetLength();
    int points = 0;
    if (length > 0 && length < 10 && SpeedIn(GetPrkSpeeds().GetMaxSpeed(), 61, 120) &&
        SpeedIn(GetPrkSpeeds().GetSpeed(1), 61, 90))
        points = TablePoints(tables.GetShortDistortionTable(), *this, 0, GetPassportRadius());
    // A short-table result of 0 counts as no result and falls back to the general table.
    if (points == 0)
        points = TablePoints(tables.GetDistortionTable(), *this, 0, GetPassportRadius());
    return WavePoints(*this, points, false);
}

int VLevelOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    // The level table is asked with a norm and a radius of 0.
    int points = TablePoints(GetTables().GetLevelTable(), *this, 0, 0);
    // The check runs on the table's points, before the length adjustment. The adjusted points are
    // only floored afterwards.
    VerifyPenalty(points, 0, 0, 0);
    points = AdjustLevelPenaltyByLength(GetLength(), points);
    return FinalPoints(*this, points);
}

int VNarrowOverstep::GetPenalty() const
{
    if (IsExcluded())
        return 0;
    // The truncated norm goes to the table lookup and the log. The 1520 test below uses the
    // untruncated norm.
    const int32_t norm = Truncate(GetNorm());
    const VSpeed& maxSpeed = GetPrkSpeeds().GetMaxSpeed();
    // A speed that is not set is no speed of at most 200 km/h.
    const bool gauge1520 = gauge1520OnSleepers_ && GetNorm() == 1520 && maxSpeed.IsSet() && maxSpeed.GetValue() <= 200;
    const VDetectTables& tables = GetTables();
    int points = TablePoints(gauge1520 ? tables.GetNarrow1520Table() : tables.GetNarrowTable(), *this, norm, 0);
    VerifyPenalty(points, norm, 0, 0);
    // The length adjustment comes after verification, so an adjusted value is never checked
    // against the degree.
    points = AdjustGaugePenaltyByLength(GetLength(), points);
    return FinalPoints(*this, points);
}

double VNarrowOverstep::CountHighDegreeUnits(const VSpeeds& speeds) const
{
    // The count is left to the condition makers, with this deviation and the given speeds.
    return GetMakers().CountHighDegreeUnits(*this, speeds);
}

int VWidenOverstep::GetPenalty() const
{
    // Degree 0 also scores 0 here, before any lookup and so without verification.
    if (IsExcluded() || GetDegree() == 0)
        return 0;
    const int32_t norm = Truncate(GetNorm());
    const int32_t radius = Truncate(GetPassportRadius());
    // The table receives the radius as a double, while the log receives the truncated value.
    int points = TablePoints(GetTables().GetWidenTable(), *this, norm, GetPassportRadius());
    // The wear norm takes part only in the log text.
    VerifyPenalty(points, norm, radius, Truncate(wearNorm_));
    points = AdjustGaugePenaltyByLength(GetLength(), points);
    return FinalPoints(*this, points);
}

double VWidenOverstep::CountHighDegreeUnits(const VSpeeds& speeds) const
{
    return GetMakers().CountHighDegreeUnits(*this, speeds);
}

VNarrowOverstep::VNarrowOverstep(int64_t degree, const std::deque<VPoint>& run) : run_(run)
{
    data_.type = 2;
    data_.degree = degree;
}

VNarrowOverstep::VNarrowOverstep(int64_t degree, std::deque<VPoint>&& run)
{
    // A swap, where a deque's move construction would take new storage for
    // the queue moved from.
    run_.swap(run);
    data_.type = 2;
    data_.degree = degree;
}

void VNarrowOverstep::Calculate(const VTrackSituation& situation)
{
    GetConditionMakers().CalculateGauge(*this, situation);
}

void VNarrowOverstep::SetCalculated(VOverstepData&& data, double baseWidth, bool gauge1520OnSleepers)
{
    // The incoming data must carry the type and the degree themselves, because the constructor's
    // values are overwritten.
    data_ = std::move(data);
    baseWidth_ = baseWidth;
    gauge1520OnSleepers_ = gauge1520OnSleepers;
}

VWidenOverstep::VWidenOverstep(int64_t degree, const std::deque<VPoint>& run) : run_(run)
{
    data_.type = 1;
    data_.degree = degree;
}

VWidenOverstep::VWidenOverstep(int64_t degree, std::deque<VPoint>&& run)
{
    run_.swap(run);
    data_.type = 1;
    data_.degree = degree;
}

void VWidenOverstep::Calculate(const VTrackSituation& situation)
{
    GetConditionMakers().CalculateGauge(*this, situation);
}

void VWidenOverstep::SetCalculated(VOverstepData&& data, double baseWidth, double wearNorm)
{
    data_ = std::move(data);
    baseWidth_ = baseWidth;
    wearNorm_ = wearNorm;
}

void VLevel150Overstep::Calculate(const VTrackSituation& situation)
{
    // TakeRide is called while data_ still holds the old record. After the move that record is
    // gone.
    VOverstepData data = GetMakers().CalculateLevel150(run_, situation);
    TakeRide(data, data_);
    data_ = std::move(data);
}

int VProfileOverstep::GetDisplayLevel() const
{
    if (IsExcluded())
        return 0;
    const VConditionMakers& makers = GetMakers();
    // The condition made with 2 is tried first, so a deviation that passes both gets 4, not 3.
    if (makers.MakeJaggyProfileCondition(2, GetPrkSpeeds())->Check(GetValue(), GetLength()))
        return 4;
    if (makers.MakeJaggyProfileCondition(1, GetPrkSpeeds())->Check(GetValue(), GetLength()))
        return 3;
    return 0;
}

// ---------------------------------------------------------------------------
// Group, summary and combination deviations

namespace {

std::wstring SumOfAmounts(const std::deque<VOverstepPtr>& members)
{
    // The amounts are summed as int64 and printed through a double with no decimals: 3 and 4 give
    // "7".
    int64_t sum = 0;
    for (const VOverstepPtr& m : members)
        sum += m->GetAmount();
    return FormatText(L"%0.0f", {static_cast<double>(sum)});
}

bool AnyRestricts(const std::deque<VOverstepPtr>& members, uint32_t type)
{
    return std::any_of(members.begin(), members.end(),
                       [type](const VOverstepPtr& m) { return m->IsType(type) && m->RestrictsSpeed(); });
}

int CountRestricting(const std::deque<VOverstepPtr>& members, uint32_t type)
{
    return static_cast<int>(std::count_if(members.begin(), members.end(), [type](const VOverstepPtr& m) {
        return m->IsType(type) && m->RestrictsSpeed();
    }));
}

// 50 points for each restricting member of the types 59 and 105, one 50
// each for some restricting member of 57 and of 58, and one 50 for some
// ordinary-level member of 76.
int SummaryCurvePoints(const std::deque<VOverstepPtr>& members)
{
    // Example: two restricting type-59 members, one restricting type-105 member, any number of
    // restricting type-57 members and an ordinary-level type-76 member give 50 × (2 + 1 + 1 + 1) =
    // 250.
    const bool ordinary76 = std::any_of(members.begin(), members.end(), [](const VOverstepPtr& m) {
        return m->IsType(76) && m->GetDisplayLevel() == 3;
    });
    return 50 * (CountRestricting(members, 59) + CountRestricting(members, 105) + (AnyRestricts(members, 57) ? 1 : 0) +
                 (AnyRestricts(members, 58) ? 1 : 0) + (ordinary76 ? 1 : 0));
}

}  // namespace

// Every group class gets the same three overrides, which dispatch on GetKind at run time rather
// than on the class. Kinds not listed fall back to the base behaviour. A summary wear deviation
// scores 50 when any member restricts. An averaged group restricts when some type-56 member
// restricts, and then scores 50.
#define MV_DEFINE_GROUP_OVERSTEP(NAME)                                                                 \
    std::wstring NAME::GetExtraText() const                                                            \
    {                                                                                                  \
        switch (GetKind()) {                                                                           \
        case VOverstepKind::VD3Overstep:                                                               \
        case VOverstepKind::VK100Overstep:                                                             \
        case VOverstepKind::VK60Overstep:                                                              \
        case VOverstepKind::VW10Overstep:                                                              \
            return SumOfAmounts(members_);                                                             \
        default:                                                                                       \
            return VBasicOverstep::GetExtraText();                                                     \
        }                                                                                              \
    }                                                                                                  \
    int NAME::GetPenalty() const                                                                       \
    {                                                                                                  \
        switch (GetKind()) {                                                                           \
        case VOverstepKind::VSummaryCurveOverstep:                                                     \
            return IsExcluded() ? 0 : SummaryCurvePoints(members_);                                    \
        case VOverstepKind::VSummaryWearOverstep:                                                      \
            return IsExcluded() ? 0                                                                    \
                                : (std::any_of(members_.begin(), members_.end(),                       \
                                               [](const VOverstepPtr& m) { return m->RestrictsSpeed(); }) \
                                       ? 50                                                            \
                                       : 0);                                                           \
        case VOverstepKind::VAnpAverageGroupOverstep:                                                  \
            return IsExcluded() ? 0 : (RestrictsSpeed() ? 50 : 0);                                     \
        default:                                                                                       \
            return VBasicOverstep::GetPenalty();                                                       \
        }                                                                                              \
    }                                                                                                  \
    bool NAME::RestrictsSpeed() const                                                                  \
    {                                                                                                  \
        if (GetKind() == VOverstepKind::VAnpAverageGroupOverstep)                                      \
            return AnyRestricts(members_, 56);                                                         \
        return VBasicOverstep::RestrictsSpeed();                                                       \
    }
// The overrides are defined for each class that the list macro names, then for the four classes
// named below.
MV_GROUP_OVERSTEP_CLASSES(MV_DEFINE_GROUP_OVERSTEP)
MV_DEFINE_GROUP_OVERSTEP(VD3Overstep)
MV_DEFINE_GROUP_OVERSTEP(VRichOrDistortionGroupOverstep)
MV_DEFINE_GROUP_OVERSTEP(VW10Overstep)
MV_DEFINE_GROUP_OVERSTEP(VRichGroupOverstep)
#undef MV_DEFINE_GROUP_OVERSTEP
