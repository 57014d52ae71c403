/*
 * Implements the behaviour shared by all deviations: coordinates rounded on read, comments and
 * prefixes, distances between deviations, type and group codes, counts, penalties, exclusion,
 * display level and visibility. Every method reads or writes the data_ record. What differs by
 * deviation kind is looked up through GetKind in per-kind rules: the group, penalty rule, display
 * level and shown rule. The decoding modes, tables and condition makers reach the record through
 * TakeRide and fall back to shared defaults when none were taken. SetSituation copies the track
 * facts into the record, and it reads the coordinate and extent, so those must be set first.
 */
#include "calclib/oversteps/overstep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <regex>

#include "baselib/debugoption.h"
#include "baselib/mathlib.h"
#include "calclib/norms/detecttables.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/conditionmakers.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/oversteps/tracksituation.h"

VBasicOverstep::~VBasicOverstep() = default;

double VBasicOverstep::GetBegin() const
{
    // Begin, end and coordinate are rounded only when read; the record keeps raw values, and
    // Intersects and the end distances work on those raw values.
    return Round(data_.begin);
}

double VBasicOverstep::GetEnd() const
{
    return Round(data_.end);
}

VInterval VBasicOverstep::GetRange() const
{
    const double b = GetBegin();
    const double e = GetEnd();
    // Begin and end may be stored in either order; the range is normalised and closed at both
    // ends.
    return VInterval(std::min(b, e), std::max(b, e), true, true);
}

double VBasicOverstep::GetMeanValue() const
{
    return 0;
}

double VBasicOverstep::GetCoord() const
{
    return Round(data_.coord);
}

void VBasicOverstep::AddComment(const std::wstring& text)
{
    // A duplicate comment is dropped, so each text appears once, in the order it was first added.
    if (std::find(data_.comments.begin(), data_.comments.end(), text) == data_.comments.end())
        data_.comments.push_back(text);
}

std::wstring VBasicOverstep::GetCommentText() const
{
    // An empty comment column gives empty text even when comments are held.
    if (IsEmpty(VOverstepColumn::Comment))
        return std::wstring();
    return JoinComments(L" ");
}

void VBasicOverstep::AddPrefix(const std::wstring& text)
{
    // Prefixes keep duplicates and their order, and GetPrefixText joins them with no separator.
    data_.prefixes.push_back(text);
}

std::wstring VBasicOverstep::GetPrefixText() const
{
    std::wstring text;
    for (const std::wstring& prefix : data_.prefixes)
        text += prefix;
    return text;
}

std::wstring VBasicOverstep::JoinComments(const std::wstring& separator) const
{
    std::wstring text;
    for (std::size_t i = 0; i < data_.comments.size(); ++i) {
        // The separator goes only between items: comments "a" and "b" with a blank give "a b", and
        // no comments give empty text.
        if (i > 0)
            text += separator;
        text += data_.comments[i];
    }
    return text;
}

std::wstring VBasicOverstep::GetCommentTextTabbed() const
{
    return JoinComments(L"\t");
}

bool VBasicOverstep::HasComment(const std::wstring& text, bool asPattern) const
{
    // By default the match is exact. As a pattern, a comment matches when it equals the text or
    // matches it whole as an ECMAScript regex. The regex is compiled on each call, and an invalid
    // pattern makes std::wregex throw std::regex_error.
    if (!asPattern)
        return std::find(data_.comments.begin(), data_.comments.end(), text) != data_.comments.end();
    const std::wregex pattern(text, std::regex_constants::ECMAScript);
    for (const std::wstring& comment : data_.comments)
        if (comment == text || std::regex_match(comment, pattern))
            return true;
    return false;
}

std::wstring VBasicOverstep::FindComment(const std::wstring& pattern) const
{
    // Returns the first comment that matches the pattern in full, or empty text when none does. A
    // bad pattern throws as in HasComment.
    const std::wregex compiled(pattern, std::regex_constants::ECMAScript);
    for (const std::wstring& comment : data_.comments)
        if (std::regex_match(comment, compiled))
            return comment;
    return std::wstring();
}

bool VBasicOverstep::Intersects(const VBasicOverstep& other) const
{
    const double lo = std::min(data_.begin, data_.end);
    const double hi = std::max(data_.begin, data_.end);
    const double otherLo = std::min(other.data_.begin, other.data_.end);
    const double otherHi = std::max(other.data_.begin, other.data_.end);
    // This is an overlap of closed intervals on the raw ends, so touching counts: [0,10] and
    // [10,20] intersect.
    return lo <= otherHi && otherLo <= hi;
}

double VBasicOverstep::GetDistance(const VBasicOverstep& other) const
{
    // Overlapping extents are 0 apart; otherwise the distance is measured between the rounded
    // coordinates, not between the ends.
    return Intersects(other) ? 0.0 : std::fabs(GetCoord() - other.GetCoord());
}

uint32_t VBasicOverstep::GetType() const
{
    return GetOverstepTypeCode(data_.type);
}

int VBasicOverstep::GetGroup() const
{
    // A kind's own group wins. Otherwise the type code decides: the extra set gives 2, the main or
    // curve set gives 1, and any other code gives 0. Extra is tested first, so a code in both the
    // extra and main sets gives 2.
    if (const auto group = GetClassGroup(GetKind()))
        return *group;
    const uint32_t code = GetType();
    if (ExtraPenaltyTypes.contains(code))
        return 2;
    if (MainPenaltyTypes.contains(code) || CurvePenaltyTypes.contains(code))
        return 1;
    return 0;
}

bool VBasicOverstep::RestrictsCategory(VTrainCategory category) const
{
    // An excluded deviation, or a category with no prk speed, never restricts. Otherwise the
    // deviation restricts when its restricted speed is below the prk speed.
    if (data_.excluded || !data_.prkSpeeds.HasSpeed(category))
        return false;
    return data_.restrictedSpeeds.GetSpeed(category) < data_.prkSpeeds.GetSpeed(category);
}

bool VBasicOverstep::RestrictsSpeed() const
{
    // Unlike RestrictsCategory, this check does not look at exclusion.
    return data_.restrictedSpeeds.IsAnyLess(data_.prkSpeeds);
}

bool VBasicOverstep::RestrictsTempSpeed() const
{
    return HasTempSpeeds() && RestrictsSpeed() && data_.restrictedSpeeds.IsAnyLess(data_.tempSpeeds);
}

bool VBasicOverstep::HasTempSpeeds() const
{
    // Temporary speeds count as present only for category 0 or 1.
    return data_.tempSpeeds.HasSpeed(0) || data_.tempSpeeds.HasSpeed(1);
}

namespace {

// A count from a rounded number: 0 for no number, clamped to the range of
// the count (a damaged length must not make the conversion undefined).
int64_t ToCount(double x)
{
    // x == x is false only for NaN.
    if (!(x == x))
        return 0;
    // 9.2e18 lies just under INT64_MAX (about 9.223e18), so larger magnitudes clamp to the limits
    // instead of reaching a cast outside its range.
    if (x >= 9.2e18)
        return INT64_MAX;
    if (x <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(x);
}

}  // namespace

int64_t VBasicOverstep::GetAmount() const
{
    // Rounding halves away from zero, as the kilometre counting does.
    const double length = data_.length;
    // The step length depends on the kind and the instruction. Canting and widening use length/4,
    // rounded: 10 m gives round(2.5) = 3. Narrowing under ЦП-617 rounds up: 9 m gives ceil(2.25) =
    // 3. Level uses /10 (rounded up under ЦП-617) or /20 under ЦДИ-436. Degree 4 counts 1 for
    // widening, narrowing and level, and every other kind counts 1.
    switch (GetKind()) {
    case VOverstepKind::VCantingOverstep:
        return ToCount(std::round(length / 4));
    case VOverstepKind::VWidenOverstep:
        return data_.degree == 4 ? 1 : ToCount(std::round(length / 4));
    case VOverstepKind::VNarrowOverstep:
        if (data_.degree == 4)
            return 1;
        return ToCount(GetOptions().IsInstructionCP617() ? std::ceil(length / 4) : std::round(length / 4));
    case VOverstepKind::VLevelOverstep:
        if (data_.degree == 4)
            return 1;
        if (GetOptions().IsInstructionCP617())
            return ToCount(std::ceil(length / 10));
        if (GetOptions().IsInstructionCDI436())
            return ToCount(std::round(length / 20));
        return ToCount(std::round(length / 10));
    default:
        return 1;
    }
}

int VBasicOverstep::GetPenalty() const
{
    const VPenaltyRule rule = GetPenaltyRule(GetKind());
    // An excluded deviation, or a kind with rule None, gives 0. HundredWhenRestricts gives 100
    // only while the deviation restricts speed.
    if (rule == VPenaltyRule::None || data_.excluded)
        return 0;
    switch (rule) {
    case VPenaltyRule::HundredWhenRestricts:
        return RestrictsSpeed() ? 100 : 0;
    case VPenaltyRule::Hundred:
        return 100;
    case VPenaltyRule::Twenty:
        return 20;
    case VPenaltyRule::None:
        break;
    }
    return 0;
}

void VBasicOverstep::Exclude(const std::wstring& reason)
{
    data_.excluded = true;
    // The address test skips assigning the stored reason to itself when a caller passes
    // data_.exclusionReason back in.
    if (&reason != &data_.exclusionReason)
        data_.exclusionReason = reason;
}

void VBasicOverstep::ClearExclusion()
{
    data_.excluded = false;
    data_.exclusionReason.clear();
}

int VBasicOverstep::GetDisplayLevel() const
{
    // A kind's own level wins. Otherwise: excluded gives 0; restricting, or degree above 2, gives
    // 4; degree 2 gives 4 when close to the upper limit, else 3; everything else gives 3.
    if (const auto level = GetClassDisplayLevel(GetKind()))
        return *level;
    if (data_.excluded)
        return 0;
    if (RestrictsSpeed() || data_.degree > 2)
        return 4;
    if (data_.degree == 2)
        return data_.closeToUpper ? 4 : 3;
    return 3;
}

bool VBasicOverstep::IsSameAs(const VBasicOverstep& other, double distance) const
{
    // Overlapping deviations are 0 apart, so they are always the same for any distance that is not
    // negative.
    return GetMinEndDistance(other) <= distance;
}

bool VBasicOverstep::IsNear(const VBasicOverstep& other) const
{
    // The threshold is read from the WAVE_SELECTOR_DISTANCE option on each call.
    return GetMinEndDistance(other) <= WAVE_SELECTOR_DISTANCE::Instance().value;
}

double VBasicOverstep::GetMinEndDistance(const VBasicOverstep& other) const
{
    if (Intersects(other))
        return 0;
    // Takes the smallest gap among the four end pairs, on raw coordinates. For [0,10] and [15,30],
    // the gaps are 5, 30, 15 and 20, so the result is 5.
    return std::min({std::fabs(data_.end - other.data_.begin), std::fabs(data_.begin - other.data_.end),
                     std::fabs(data_.begin - other.data_.begin), std::fabs(data_.end - other.data_.end)});
}

double VBasicOverstep::GetMaxEndDistance(const VBasicOverstep& other) const
{
    if (Intersects(other))
        return 0;
    // Takes the largest gap of the same four pairs: 30 for [0,10] and [15,30].
    return std::max({std::fabs(data_.end - other.data_.begin), std::fabs(data_.begin - other.data_.end),
                     std::fabs(data_.begin - other.data_.begin), std::fabs(data_.end - other.data_.end)});
}

void VBasicOverstep::SetCloseToLimit(bool exclude)
{
    // The "?" comment is added once, since AddComment drops duplicates. The deviation is excluded
    // only when asked.
    data_.closeToUnsafe = true;
    AddComment(L"?");
    if (exclude)
        Exclude(L"Близкое к предельному");
}

int64_t VBasicOverstep::SetSituation(const VTrackSituation& situation)
{
    // Point facts are read at the rounded coordinate and range facts over the rounded extent. The
    // point-object test uses a zero-length closed interval at x.
    const double x = GetCoord();
    const VInterval range = GetRange();
    data_.situationText = situation.GetText();
    data_.roadName = situation.GetRoadName(x);
    data_.roadCodeText = situation.GetRoadCodeText(x);
    data_.dirCode = situation.GetDirCode();
    data_.wayName = situation.GetWayName();
    data_.pchText = situation.GetPchNum(x);
    data_.onBridgeOrTunnel = situation.IsLongBridgeOrTunnel(x);
    data_.passportRadius = situation.GetCurveRadius(x);
    data_.passportLevel = situation.GetCurveLevel(x);
    data_.pointObjectNear = situation.HasPointObjectNear(VInterval(x, x, true, true));
    data_.onSwitch = situation.HasSwitchInRange(range).found;
    data_.intervalObjectNear = situation.HasIntervalObjectNear(range);
    data_.wayClass = situation.GetWayClass(x);
    data_.sectionCode = situation.GetSectionCode(x);
    // Section codes 9 to 12 map to classes 1 to 4, so 11 gives 3; any other code gives 0.
    data_.sectionClass = data_.sectionCode >= 9 && data_.sectionCode <= 12 ? data_.sectionCode - 8 : 0;
    data_.prjCurve = situation.IsPrjCurve(x);
    data_.moveDirection = situation.GetMoveDirection();
    data_.carOrientation = situation.GetCarOrientation();
    data_.objectKind = situation.GetObjectKind(x);
    data_.kmDivisionIndex = static_cast<int64_t>(situation.GetKmDivisionIndex(x));
    // The km division index is stored and also returned.
    return data_.kmDivisionIndex;
}

void TakeRide(VOverstepData& data, const VRideContext& ride)
{
    data.options = ride.detectOptions;
    data.tables = ride.penaltyTables;
    data.makers = ride.conditionMakers;
}

void TakeRide(VOverstepData& data, const VOverstepData& from)
{
    // Copies another record's ride settings, so both deviations read the same modes, tables and
    // makers.
    data.options = from.options;
    data.tables = from.tables;
    data.makers = from.makers;
}

const VDetectTables& VBasicOverstep::GetTables() const
{
    // Without tables or makers from the ride, the shared GetDetectTables and GetConditionMakers
    // are used.
    return data_.tables ? *data_.tables : GetDetectTables();
}

const VConditionMakers& VBasicOverstep::GetMakers() const
{
    return data_.makers ? *data_.makers : GetConditionMakers();
}

const VDetectOptions& VBasicOverstep::GetOptions() const
{
    if (data_.options)
        return *data_.options;
    // Without options from the ride, a default-built VDetectOptions is used; it is made once and
    // shared by every such deviation.
    static const VDetectOptions defaults;
    return defaults;
}

bool VBasicOverstep::IsShown() const
{
    return IsShownBy(GetShownRule(GetKind()));
}

bool VBasicOverstep::IsShownSecondary() const
{
    return IsShownBy(GetShownSecondaryRule(GetKind()));
}

bool VBasicOverstep::IsShownBy(VShownRule rule) const
{
    const int64_t degree = data_.degree;
    switch (rule) {
    case VShownRule::Root:
        // Root shows every degree except 1, which needs ShowDegree1Geometry. Pit shows degree 1 by
        // the same option, degrees 2 to 4 always, and hides 0 and anything above 4. ControlSection
        // always shows codes 29 and 30, and 44 and 45 only with ShowControlSectionSko.
        return degree != 1 || GetOptions().ShowDegree1Geometry();
    case VShownRule::Pit:
        return degree == 1 ? GetOptions().ShowDegree1Geometry() : (degree >= 2 && degree <= 4);
    case VShownRule::ControlSection: {
        const uint32_t code = GetType();
        return code == 29 || code == 30 || ((code == 44 || code == 45) && GetOptions().ShowControlSectionSko());
    }
    case VShownRule::Fallback:
        return GetOptions().ShowFallbackOversteps();
    case VShownRule::Always:
        return true;
    case VShownRule::Never:
        return false;
    }
    // Any rule value outside the listed cases is not shown.
    return false;
}
