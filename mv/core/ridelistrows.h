#pragma once

// What a ride list shows in a row, decided without a window: the rank that
// lets a deviation into the list, the colour kinds of a row's text and
// background, when a new row is scrolled into view, the texts of the
// columns, and the pairing of the two rails' gaps into one row.
//
// Colour kinds are those of the list colour table: 0 alarming text,
// 1 notable text, 3 normal text, 4 a kilometre marked good, 5 and 6 the two
// backgrounds of the striping.
//
// Errors: none thrown.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baselib/waycoord.h"

class VBasicOverstep;
class VMVKmData;
struct VZazorRecord;

inline constexpr int kRowTextAlarm = 0;
inline constexpr int kRowTextNotable = 1;
inline constexpr int kRowTextNormal = 3;
inline constexpr int kRowTextGood = 4;
inline constexpr int kRowBackFirst = 5;
inline constexpr int kRowBackSecond = 6;

// Every cell of the row between two parts of a ride.
inline constexpr const wchar_t* kSeparatorCell = L"-----";

// The cells of a separator row of a list of that many columns.
std::vector<std::wstring> MakeSeparatorCells(std::size_t columnCount);

// What decides a deviation's rank.
struct VOverstepRankInput {
    int64_t degree = 0;
    bool restrictsSpeed = false;
    bool closeToUpper = false;
    uint32_t typeCode = 0;
};

// 0 most urgent (degree 4, a restriction, the mean and deviation checks of
// gauge and level) to 5 (the rest).
int RankOverstep(const VOverstepRankInput& in);
VOverstepRankInput MakeRankInput(const VBasicOverstep& overstep);

// Whether a deviation of that rank is listed with the setting IndicateOvrs.
inline bool IsRankListed(int rank, int indicateOvrs) { return rank <= indicateOvrs; }

// The text colour kind of a deviation row.
int OverstepTextKind(bool restrictsSpeed, int64_t degree);
// The text colour kind of a kilometre row by its mark.
int KmTextKind(int mark);
// The text colour kind of a control-area row by its display level.
int AreaTextKind(int displayLevel);

// The background kind of a new row: the first row the first background; a
// row of the same item value as the one above its background, otherwise
// the other one.
int StripeBackground(bool firstRow, bool sameItemAsAbove, int aboveBackground);

// Whether a new row is scrolled into view: unless the operator looks at a
// selected row of a list that has the focus.
// rowCount includes the new row; firstSelected is -1 when none.
bool ShouldScrollToNew(std::size_t rowCount, bool hasFocus, long firstSelected);

// The row texts of a deviation, before they become cells.
struct VOverstepTexts {
    VWayCoord wayCoord;
    uint32_t typeCode = 0;
    std::wstring typeText;
    std::wstring valueText;
    std::wstring lengthText;
    std::wstring extraText;
    std::wstring degreeText;
    std::wstring penaltyText;
    std::wstring permittedSpeeds;
    std::wstring restrictionText;
    bool excluded = false;
    std::wstring commentText;
};

// The ten cells of a deviation row; with the instruction ЦП-617 the points
// are "-".
std::vector<std::wstring> MakeOverstepCells(const VOverstepTexts& t, bool instructionCP617);
// The texts of a deviation record (they may throw what its text
// operations throw).
VOverstepTexts MakeOverstepTexts(const VBasicOverstep& overstep);
// The instruction of the ride that found the deviation (the built-in
// decoding modes when the record has none) is ЦП-617.
bool IsOverstepInstructionCP617(const VBasicOverstep& overstep);

// The kilometre row's texts.
struct VKmTexts {
    int32_t km = 0;
    int64_t points2 = 0;
    int64_t points3 = 0;
    int64_t points4 = 0;
    int64_t restrictionCount = 0;
    // With ЦП-617.
    std::wstring scoreText;
    int64_t totalPoints = 0;
    int64_t geometryPoints = 0;
    int64_t curvePoints = 0;
    int64_t extraPoints = 0;
    std::wstring restrictionText;
    std::wstring markText;
    // The points of degree 0 of the types 53, 55 and 54.
    int64_t points53 = 0;
    int64_t points55 = 0;
    int64_t points54 = 0;
    std::wstring pchText;
    std::wstring pchuText;
    double measuredLength = 0.0;
};

std::vector<std::wstring> MakeKmCells(const VKmTexts& t, bool instructionCP617);
// The texts of a kilometre record: its group-1 points of degrees 2 to 4,
// its restrictions, points, score, mark, the types 53, 55 and 54 of degree
// 0, its distance and section, and the length between its first and last
// frame (0 without frames).
VKmTexts MakeKmTexts(const VMVKmData& km);
// The log line of a kilometre row that could not be added.
std::wstring MakeKmRowFailedText(int32_t km);
// The item value that stripes the kilometre list: the hash of
// distance "-" section.
uint64_t KmItemValue(const std::wstring& pchText, const std::wstring& pchuText);

// The control-area row.
struct VAreaTexts {
    VWayCoord wayCoord;
    std::wstring shortName;
    double absValue = 0.0;
    double norm = 0.0;
    std::wstring commentText;
};
std::vector<std::wstring> MakeAreaCells(const VAreaTexts& t);
VAreaTexts MakeAreaTexts(const VBasicOverstep& overstep);

// One row of the rail-gap list: the gaps of both rails at one place.
struct VZazorRow {
    float leftGap = -1.0f;
    float rightGap = -1.0f;
    VWayCoord wayCoord;
    double coordinate = 0.0;
    uint32_t counter = 0;
    int32_t direction = 0;
    int32_t orientation = 0;

    // None when the record's side is neither left nor right.
    static std::optional<VZazorRow> FromRecord(const VZazorRecord& record);
    // The coordinate text, ": левый N мм", "; правый N мм" for the sides
    // that have a gap (whole millimetres, cut).
    std::wstring GetTitle() const;
};

// Pairs the gaps of the two rails: a gap waits for the other rail's within
// 1 m; a row is finished when the next gap does not fit it.
class VZazorPairing {
public:
    // The row this record finishes, if any: the pending row, with this
    // record's gap when it pairs.
    std::vector<VZazorRow> Add(const VZazorRecord& record);
    const std::optional<VZazorRow>& Pending() const { return pending_; }
    // The pending row, given up by the gap waiting for its pair: at the end
    // of a part it belongs to that part, not to the next one.
    std::optional<VZazorRow> Flush()
    {
        std::optional<VZazorRow> row = std::move(pending_);
        pending_.reset();
        return row;
    }
    void Clear() { pending_.reset(); }

private:
    std::optional<VZazorRow> pending_;
};

// The six cells of a rail-gap row; previous is the row shown before it in
// this list (none for the first), for the step column.
std::vector<std::wstring> MakeZazorCells(const VZazorRow& row, const VZazorRow* previous);
