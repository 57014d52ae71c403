/*
 * Turns the fields of a deviation into the texts of its report columns and of its debug line. Most
 * column getters first ask IsEmpty for their column and answer the empty text when it holds. Some
 * then hide a zero or excluded value, and several choose the form of the number by the deviation's
 * kind. The debug string is built from the other column getters, so a change to one column shows
 * there too.
 */
#include <locale>

#include "baselib/mathlib.h"
#include "baselib/textformat.h"
#include "baselib/vtime.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_classes.h"
#include "calclib/oversteps/overstep_types.h"

// The column texts of a deviation. Numbers bound to "%1%" take the stream's
// default form: at most six significant digits, no trailing zeros.

namespace {

template <class T>
std::wstring Plain(const T& x)
{
    return FormatText(L"%1%", {x});
}

// Rounds to a whole number with no decimals: 1234.6 gives "1235".
std::wstring WholeMetres(double x) { return FormatText(L"%0.0f", {x}); }

// The comments written one after the other, each with a blank in front,
// leaving out the rail-temperature marks ("25°C") of the gap detectors.
//
// A mark is blanks, an optional minus, blanks, digits, blanks, "°C", blanks.
// It is recognised by hand: a regular-expression match recurses per
// character and overflows the stack on a long comment, and the four kinds of
// character never overlap, so taking each run whole is the exact match.
bool IsTemperatureMark(const std::wstring& comment)
{
    // Which characters count as blanks follows the global locale current at the call.
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(std::locale());
    const size_t n = comment.size();
    size_t i = 0;
    const auto blanks = [&] {
        while (i < n && ctype.is(std::ctype_base::space, comment[i]))
            ++i;
    };
    blanks();
    if (i < n && comment[i] == L'-') {
        ++i;
        blanks();
    }
    // Remembers where the digit run starts; a mark with no digit, such as "°C" alone or "-°C", is
    // rejected.
    const size_t digits = i;
    while (i < n && comment[i] >= L'0' && comment[i] <= L'9')
        ++i;
    if (i == digits)
        return false;
    blanks();
    // Checking n - i first keeps both reads inside the string. For " 25 °C ", the digits end at 3,
    // the blanks at 4, "°C" takes 4 and 5, and the last blank ends at 7, which equals n.
    if (n - i < 2 || comment[i] != L'°' || comment[i + 1] != L'C')
        return false;
    i += 2;
    blanks();
    // Anything after the trailing blanks, as in "25°C crack", makes the comment an ordinary one
    // that is kept.
    return i == n;
}

std::wstring CommentsWithoutTemperature(const std::vector<std::wstring>& comments)
{
    std::wstring text;
    // The text starts with a blank when any comment is kept, and is empty when none is or the list
    // is empty.
    for (const std::wstring& comment : comments)
        if (!IsTemperatureMark(comment))
            text += L" " + comment;
    return text;
}

std::wstring SpeedsText(const VSpeeds& speeds, const VDetectOptions& options)
{
    // The instruction option picks the short form of the speeds; otherwise the compact one is
    // used.
    return options.IsInstructionCDI436() ? speeds.ToShortString() : speeds.ToCompactString();
}

}  // namespace

std::wstring VBasicOverstep::GetPositionText() const
{
    if (IsEmpty(VOverstepColumn::Position))
        return std::wstring();
    // Curve-info deviations fold the metre, the short name and the comment into the position
    // column. The metre here goes through "%1%", so it is not rounded as in the other kinds.
    if (GetKind() == VOverstepKind::VCurveInfoOverstep)
        return FormatText(L"%1% %2% %3%", {data_.wayCoord.m, GetOverstepShortName(GetType()), GetCommentText()});
    return WholeMetres(data_.wayCoord.m);
}

std::wstring VBasicOverstep::GetNameText() const
{
    if (IsEmpty(VOverstepColumn::Name))
        return std::wstring();
    const std::wstring name = GetPrefixText() + GetOverstepShortName(GetType());
    // Only control-section deviations append their comment to the name, after one blank.
    if (GetKind() == VOverstepKind::VControlSectionOverstep)
        return name + L" " + GetCommentText();
    return name;
}

std::wstring VBasicOverstep::GetTypeText() const
{
    // Unlike the other columns, it asks no IsEmpty; the flag words follow the short name after a
    // blank.
    return GetOverstepShortName(GetFlags()) + L" " + GetOverstepFlagWords(GetFlags());
}

std::wstring VBasicOverstep::GetDegreeText() const
{
    if (IsEmpty(VOverstepColumn::Degree))
        return std::wstring();
    // A degree of 0 and an excluded deviation both give an empty cell rather than "0".
    if (data_.degree == 0 || data_.excluded)
        return std::wstring();
    return std::to_wstring(data_.degree);
}

std::wstring VBasicOverstep::GetValueText() const
{
    if (IsEmpty(VOverstepColumn::Value))
        return std::wstring();
    // TwoDecimals gives 1.5 as "1.50". Slope divides by 100 first, so 250 reaches FormatSlope as
    // 2.5. Default falls through to the plain form.
    switch (GetValueForm(GetKind())) {
    case VValueForm::TwoDecimals:
        return FormatText(L"%1$.2f", {GetValue()});
    case VValueForm::Slope:
        return FormatSlope(GetValue() / 100);
    case VValueForm::Default:
        break;
    }
    return Plain(GetValue());
}

std::wstring VBasicOverstep::GetLengthText() const
{
    if (IsEmpty(VOverstepColumn::Length))
        return std::wstring();
    // Rich deviations round their length to whole metres; other kinds keep the default stream
    // form, so 12.4 stays "12.4".
    if (GetKind() == VOverstepKind::VRichOverstep)
        return WholeMetres(GetLength());
    return Plain(GetLength());
}

std::wstring VBasicOverstep::GetExtraText() const
{
    switch (GetKind()) {
    case VOverstepKind::VLevelOverstep:
    case VOverstepKind::VNarrowOverstep:
        // Level and narrowing show their amount even when it is 0; widening hides a zero amount;
        // every other kind has no extra text.
        return std::to_wstring(GetAmount());
    case VOverstepKind::VWidenOverstep: {
        const int64_t amount = GetAmount();
        return amount != 0 ? std::to_wstring(amount) : std::wstring();
    }
    default:
        return std::wstring();
    }
}

std::wstring VBasicOverstep::GetPenaltyText() const
{
    if (IsEmpty(VOverstepColumn::Penalty))
        return std::wstring();
    const int penalty = GetPenalty();
    if (penalty == 0 || data_.excluded)
        return std::wstring();
    return std::to_wstring(penalty);
}

std::wstring VBasicOverstep::GetCategorySpeedText(VTrainCategory category) const
{
    const VSpeed& speed = data_.prkSpeeds.GetSpeed(category);
    // An unset speed for the category shows as "-".
    return speed.IsSet() ? Plain(speed.GetValue()) : L"-";
}

std::wstring VBasicOverstep::GetRestrictedCategorySpeedText(VTrainCategory category) const
{
    const VSpeed& permitted = data_.prkSpeeds.GetSpeed(category);
    const VSpeed& restricted = data_.restrictedSpeeds.GetSpeed(category);
    // The restricted speed shows only when both speeds are set and it is strictly lower; 60
    // against 60 gives "-".
    if (permitted.IsSet() && restricted.IsSet() && restricted.GetValue() < permitted.GetValue())
        return Plain(restricted.GetValue());
    return L"-";
}

std::wstring VBasicOverstep::GetPrkSpeedsText() const
{
    return SpeedsText(data_.prkSpeeds, GetOptions());
}

std::wstring VBasicOverstep::GetRestrictionText() const
{
    if (IsEmpty(VOverstepColumn::Restriction))
        return std::wstring();
    // The speeds shown come from GetLoweredSpeeds over the permitted and restricted sets, not from
    // the restricted set alone.
    if (!RestrictsSpeed() || data_.excluded)
        return std::wstring();
    return SpeedsText(GetLoweredSpeeds(data_.prkSpeeds, data_.restrictedSpeeds), GetOptions());
}

std::wstring VBasicOverstep::GetDebugString() const
{
    switch (GetKind()) {
    case VOverstepKind::VAccelerationHorizontalOverstep:
    case VOverstepKind::VAccelerationVerticalOverstep:
        // Acceleration deviations leave out the bracketed coordinate that the general form
        // carries.
        return FormatText(L"%d км %0.0f м %s %s %s %s %s %s %s",
                          {data_.wayCoord.km, data_.wayCoord.m, GetNameText(), GetDegreeText(), GetValueText(),
                           GetLengthText(), GetExtraText(), GetRestrictionText(), GetCommentColumnText()});
    case VOverstepKind::VDiffWidthOverstep:
        // Prints the raw value to one decimal instead of the value column, and shows restricted
        // speeds only when the deviation restricts speed.
        return FormatText(L"%s %0.1f %s",
                          {GetNameText(), GetValue(),
                           RestrictsSpeed() ? SpeedsText(data_.restrictedSpeeds, GetOptions()) : std::wstring()});
    case VOverstepKind::VExtWearOverstep:
        // The flags print as a decimal number.
        return FormatText(L"%s / %0.1f", {std::to_wstring(GetFlags()), GetValue()});
    default:
        break;
    }
    return FormatText(L"%d км %0.0f м (%0.2f) %s %s %s %s %s %s %s",
                      {data_.wayCoord.km, data_.wayCoord.m, GetCoord(), GetNameText(), GetDegreeText(), GetValueText(),
                       GetLengthText(), GetExtraText(), GetRestrictionText(), GetCommentColumnText()});
}

std::wstring VBasicOverstep::GetCommentColumnText() const
{
    if (IsEmpty(VOverstepColumn::CommentColumn))
        return std::wstring();
    // Gap deviations join their raw comments without the temperature marks; every other kind uses
    // GetCommentText.
    if (GetKind() == VOverstepKind::VZazorOverstep)
        return CommentsWithoutTemperature(data_.comments);
    return GetCommentText();
}

std::wstring VBasicOverstep::GetTimeText() const
{
    return FormatTimeRuW(VTime(data_.time), 3);
}

std::wstring VBasicOverstep::GetKmText() const
{
    return Plain(data_.wayCoord.km);
}

std::wstring VBasicOverstep::GetMetreText() const
{
    return WholeMetres(data_.wayCoord.m);
}

std::wstring VBasicOverstep::GetPassportRadiusText() const
{
    const double radius = data_.passportRadius;
    // Radii below 1 or from 50000 up, such as 0 or 50000, show "-"; 49999 shows as it is.
    return (radius >= 1 && radius < 50000) ? Plain(radius) : L"-";
}

std::wstring VBasicOverstep::GetPassportLevelText() const
{
    // A zero passport level shows "-".
    return data_.passportLevel != 0 ? Plain(data_.passportLevel) : L"-";
}

std::wstring VBasicOverstep::GetOnSwitchText() const
{
    return data_.onSwitch ? L"+" : L"-";
}

// The picket specialization shows its picket number after "ПК".
std::wstring VPkCorruptOverstep<3>::GetPositionText() const { return FormatText(L"ПК%d", {picket_}); }

std::wstring VWidthZeroOverstep::GetValueText() const { return FormatText(L"%1$.2f", {figure_}); }
