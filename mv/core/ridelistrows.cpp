/*
 * Formats the rows of the ride's lists: deviations, kilometre summaries, control areas and rail
 * gaps. Each kind is first read from its source object into a plain texts record, and a cells
 * function then turns that record into one string per column. The rank, text kind and background
 * helpers decide how a row is ordered and drawn. VZazorPairing holds at most one unpaired gap
 * record and joins a left and a right gap measured within a metre of each other into one row.
 */
#include "mv/core/ridelistrows.h"

#include <cmath>
#include <memory>

#include "baselib/speeds.h"
#include "calclib/chain/zazorextractor.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstep_types.h"
#include "mv/core/fixednumber.h"

namespace {

// Pairs closer than this (metres, inclusive) are one place on both rails.
constexpr double kZazorPairDistance = 1.0;

}  // namespace

std::vector<std::wstring> MakeSeparatorCells(std::size_t columnCount)
{
    return std::vector<std::wstring>(columnCount, kSeparatorCell);
}

int RankOverstep(const VOverstepRankInput& in)
{
    // Ranks run from 0, the most serious, to 5, and the first test that matches wins: a
    // restricting degree-2 deviation ranks 0, and type 21 ranks 1 whatever its degree.
    const uint32_t t = in.typeCode;
    if (in.degree == 4 || in.restrictsSpeed || t == 29 || t == 30 || t == 44 || t == 45)
        return 0;
    if ((in.degree == 3 && in.closeToUpper) || t == 21 || t == 22)
        return 1;
    if (in.degree == 3)
        return 2;
    if (in.degree == 2 && in.closeToUpper)
        return 3;
    if (in.degree == 2)
        return 4;
    return 5;
}

VOverstepRankInput MakeRankInput(const VBasicOverstep& overstep)
{
    VOverstepRankInput in;
    in.degree = overstep.GetDegree();
    in.restrictsSpeed = overstep.RestrictsSpeed();
    in.closeToUpper = overstep.IsCloseToUpper();
    in.typeCode = overstep.GetType();
    return in;
}

int OverstepTextKind(bool restrictsSpeed, int64_t degree)
{
    // A speed restriction outranks the degree, so a restricting degree-2 row still gets the alarm
    // text.
    if (restrictsSpeed)
        return kRowTextAlarm;
    if (degree == 4 || degree == 3)
        return kRowTextNotable;
    return kRowTextNormal;
}

int KmTextKind(int mark)
{
    // Every mark other than 2, 3 and 4, including 0 and negative marks, gives the normal text.
    switch (mark) {
    case 2:
        return kRowTextAlarm;
    case 3:
        return kRowTextNotable;
    case 4:
        return kRowTextGood;
    default:
        return kRowTextNormal;
    }
}

int AreaTextKind(int displayLevel) { return displayLevel == 4 ? kRowTextAlarm : kRowTextNormal; }

int StripeBackground(bool firstRow, bool sameItemAsAbove, int aboveBackground)
{
    // Rows of one item share a background and each new item flips it, so items a, a, b, c get
    // first, first, second, first.
    if (firstRow)
        return kRowBackFirst;
    if (sameItemAsAbove)
        return aboveBackground;
    return aboveBackground == kRowBackFirst ? kRowBackSecond : kRowBackFirst;
}

bool ShouldScrollToNew(std::size_t rowCount, bool hasFocus, long firstSelected)
{
    if (rowCount == 0)
        return false;
    // An empty list never scrolls; otherwise the view jumps to the new row unless the list has
    // focus with a selection inside it, and a selection of -1 or past the end counts as none.
    return !hasFocus || firstSelected < 0 || static_cast<std::size_t>(firstSelected) >= rowCount;
}

std::vector<std::wstring> MakeOverstepCells(const VOverstepTexts& t, bool instructionCP617)
{
    std::wstring length = t.lengthText;
    // Types 9, 1 and 2 append the extra text to the length, so a length "12" with extra "3"
    // becomes "12 (3)".
    if (t.typeCode == 9 || t.typeCode == 1 || t.typeCode == 2)
        length += L" (" + t.extraText + L")";
    // Ten columns in fixed order: under the instruction the penalty column shows "-", and an
    // excluded deviation shows no restriction.
    return {std::to_wstring(t.wayCoord.km),
            FormatFixed(t.wayCoord.m, 0),
            t.typeText,
            t.valueText,
            length,
            t.degreeText,
            instructionCP617 ? std::wstring(L"-") : t.penaltyText,
            t.permittedSpeeds,
            t.excluded ? std::wstring() : t.restrictionText,
            t.commentText};
}

std::vector<std::wstring> MakeKmCells(const VKmTexts& t, bool instructionCP617)
{
    // Under the instruction the points column is the score alone; otherwise it is the total
    // followed by geometry/curve/extra, as in "150 (100/30/20)".
    std::wstring points = instructionCP617 ? t.scoreText
                                           : std::to_wstring(t.totalPoints) + L" (" + std::to_wstring(t.geometryPoints) +
                                                 L"/" + std::to_wstring(t.curvePoints) + L"/" +
                                                 std::to_wstring(t.extraPoints) + L")";
    std::wstring special;
    const std::pair<int64_t, const wchar_t*> specials[] = {
        {t.points53, L"Ш10"}, {t.points55, L"К60"}, {t.points54, L"К100"}};
    // Each nonzero sum adds its name, space-separated, in the order Ш10, К60, К100; sums 0, 2 and
    // 5 give "К60 К100".
    for (const auto& [sum, name] : specials) {
        if (sum == 0)
            continue;
        if (!special.empty())
            special += L" ";
        special += name;
    }
    // The last column joins the two division texts and adds the measured length in whole metres.
    return {std::to_wstring(t.km),
            std::to_wstring(t.points2),
            std::to_wstring(t.points3),
            std::to_wstring(t.points4),
            std::to_wstring(t.restrictionCount),
            std::move(points),
            t.restrictionText,
            t.markText,
            std::move(special),
            t.pchText + L"/" + t.pchuText + L" (" + FormatFixed(t.measuredLength, 0) + L")"};
}

VOverstepTexts MakeOverstepTexts(const VBasicOverstep& overstep)
{
    VOverstepTexts t;
    t.wayCoord = overstep.GetWayCoord();
    t.typeCode = overstep.GetType();
    t.typeText = overstep.GetTypeText();
    t.valueText = overstep.GetValueText();
    t.lengthText = overstep.GetLengthText();
    t.extraText = overstep.GetExtraText();
    t.degreeText = overstep.GetDegreeText();
    t.penaltyText = overstep.GetPenaltyText();
    t.permittedSpeeds = overstep.GetPrkSpeeds().ToCompactString();
    t.restrictionText = overstep.GetRestrictionText();
    t.excluded = overstep.IsExcluded();
    t.commentText = overstep.GetCommentText();
    return t;
}

bool IsOverstepInstructionCP617(const VBasicOverstep& overstep)
{
    // A deviation without options falls back to one default options object, made on first use and
    // shared after that.
    if (const std::shared_ptr<const VDetectOptions>& options = overstep.GetData().options)
        return options->IsInstructionCP617();
    static const VDetectOptions defaults;
    return defaults.IsInstructionCP617();
}

VKmTexts MakeKmTexts(const VMVKmData& km)
{
    VKmTexts t;
    t.km = km.GetKmNum();
    t.points2 = km.SumCategoryPoints(1, 2);
    t.points3 = km.SumCategoryPoints(1, 3);
    t.points4 = km.SumCategoryPoints(1, 4);
    t.restrictionCount = static_cast<int64_t>(km.CountAllRestrictions());
    t.scoreText = std::to_wstring(km.GetScore());
    t.totalPoints = km.GetTotalScore();
    t.geometryPoints = km.GetMainScore();
    t.curvePoints = km.GetCurveScore();
    t.extraPoints = km.GetExtraScore();
    t.restrictionText = km.GetAllRestrictionText();
    t.markText = km.GetMarkText();
    t.points53 = km.SumPoints(53, 0);
    t.points55 = km.SumPoints(55, 0);
    t.points54 = km.SumPoints(54, 0);
    t.pchText = km.GetPchText();
    t.pchuText = km.GetPchuText();
    // The length is the distance between the first and last frames' corrected coordinates,
    // whichever way the ride ran; a kilometre with no frames keeps the record's default.
    if (km.GetFrameCount() > 0)
        t.measuredLength =
            std::fabs(km.GetFrame(km.GetFrameCount() - 1).correctedAbsCoord - km.GetFrame(0).correctedAbsCoord);
    return t;
}

std::wstring MakeKmRowFailedText(int32_t km) { return L"Не удалось добавить запись для км " + std::to_wstring(km); }

uint64_t KmItemValue(const std::wstring& pchText, const std::wstring& pchuText)
{
    // The value is the hash of "pch-pchu", so rows with the same pair of division texts get the
    // same value.
    return HashName(pchText + L"-" + pchuText);
}

std::vector<std::wstring> MakeAreaCells(const VAreaTexts& t)
{
    // The sixth column is the value minus the norm to two decimals, so 12.50 against a norm of
    // 10.00 gives 2.50.
    return {std::to_wstring(t.wayCoord.km),
            FormatFixed(t.wayCoord.m, 0),
            t.shortName,
            FormatFixed(t.absValue, 2),
            FormatFixed(t.norm, 2),
            FormatFixed(t.absValue - t.norm, 2),
            t.commentText};
}

VAreaTexts MakeAreaTexts(const VBasicOverstep& overstep)
{
    VAreaTexts t;
    t.wayCoord = overstep.GetWayCoord();
    t.shortName = GetOverstepShortName(overstep.GetType());
    t.absValue = overstep.GetAbsValue();
    t.norm = overstep.GetNorm();
    t.commentText = overstep.GetCommentText();
    return t;
}

std::optional<VZazorRow> VZazorRow::FromRecord(const VZazorRecord& record)
{
    // Only sides -1 and +1 make a row: -1 fills the left gap, +1 fills the right, and the other
    // gap keeps the row's default.
    if (record.side != -1 && record.side != 1)
        return std::nullopt;
    VZazorRow row;
    (record.side < 0 ? row.leftGap : row.rightGap) = record.gap;
    row.wayCoord = record.wayCoord;
    row.coordinate = record.coordinate;
    row.counter = record.counter;
    row.direction = record.direction;
    row.orientation = record.orientation;
    return row;
}

std::wstring VZazorRow::GetTitle() const
{
    std::wstring title = FormatWayCoord(wayCoord) + L": ";
    bool first = true;
    // A negative gap counts as absent, so a title can name either side or both; the cast
    // truncates, so a gap of 5.8 shows as "левый 5 мм".
    if (leftGap >= 0) {
        title += L"левый " + std::to_wstring(static_cast<int>(leftGap)) + L" мм";
        first = false;
    }
    if (rightGap >= 0) {
        if (!first)
            title += L"; ";
        title += L"правый " + std::to_wstring(static_cast<int>(rightGap)) + L" мм";
    }
    return title;
}

std::vector<VZazorRow> VZazorPairing::Add(const VZazorRecord& record)
{
    std::optional<VZazorRow> row = VZazorRow::FromRecord(record);
    if (!row)
        return {};
    // The first valid record waits as pending, and nothing is emitted yet.
    if (!pending_) {
        pending_ = row;
        return {};
    }
    VZazorRow& p = *pending_;
    const bool left = record.side < 0;
    const bool sideFree = (left ? p.leftGap : p.rightGap) < 0;
    // The pending row takes the new gap only when the coordinates are at most 1 m apart and that
    // side is still empty; a left gap at 100.0 and a right gap at 100.8 make one row, and the
    // pending slot is cleared.
    if (std::fabs(row->coordinate - p.coordinate) <= kZazorPairDistance && sideFree) {
        (left ? p.leftGap : p.rightGap) = record.gap;
        std::vector<VZazorRow> done{p};
        pending_.reset();
        return done;
    }
    // Otherwise the pending row is emitted alone and the new record waits in its place, so two
    // left gaps at one place give two rows.
    std::vector<VZazorRow> done{p};
    pending_ = row;
    return done;
}

std::vector<std::wstring> MakeZazorCells(const VZazorRow& row, const VZazorRow* previous)
{
    // The fifth column is the distance from the previous row's coordinate and is blank for the
    // first row; an absent gap gives a blank cell.
    return {std::to_wstring(row.wayCoord.km),
            FormatFixed(row.wayCoord.m, 0),
            row.leftGap >= 0 ? FormatFixed(row.leftGap, 0) : std::wstring(),
            row.rightGap >= 0 ? FormatFixed(row.rightGap, 0) : std::wstring(),
            previous ? FormatFixed(std::fabs(row.coordinate - previous->coordinate), 0) : std::wstring(),
            std::to_wstring(row.counter)};
}
