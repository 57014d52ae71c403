#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "baselib/waycoord.h"
#include "calclib/oversteps/overstep_kind.h"

class VConditionMakers;
class VDetectOptions;
class VDetectTables;
struct VRideContext;
class VTrackSituation;

// The deviation record: one deviation that a detector found, held by a
// shared pointer as it travels through the chain, the kilometre data, the
// lists, the sheets, the reports and the data file. VBasicOverstep is the
// root of the deviation classes, each derived from it directly, and of the
// record read back from the data file (VOverstepAnalysis).
//
// Errors: the operations do not fail, except that a comment pattern which is
// no valid regular expression raises std::regex_error to the caller.
//
// Threads: a record is filled by the thread that runs the chain before it is
// published; afterwards that thread and the user-interface thread read it.
// No operation takes a lock; the changing ones (Exclude, ClearExclusion,
// AddComment, SetCloseToLimit) are called by the thread that owns the
// record at the time.
//
// Options: the operations that depend on the decoding modes (instruction,
// visibility switches) read those of the ride that found the deviation,
// which the record shares: a snapshot or the ride's own copy, never the live
// process-wide set. A record without them answers by the built-in defaults.

// The members of a deviation record, in one place: the detectors, the
// record read back from the data file and the tests fill them, the
// operations of VBasicOverstep read them. A fresh record has all numbers
// zero, all flags false, all texts, speed sets and queues empty.
struct VOverstepData {
    // Absolute coordinates (m) of the first and last point, and of the
    // deviation's own point (the extreme of the run, else the middle).
    double begin = 0;
    double end = 0;
    double coord = 0;
    // The railway coordinate of the rounded coordinate.
    VWayCoord wayCoord;
    // Distance-sensor counts of the own, first and last point.
    int32_t dpp = 0;
    int32_t startDpp = 0;
    int32_t endDpp = 0;
    int32_t pprFrameCode = 0;
    int32_t pprFileCode = 0;
    // GNSS positions of the first, last and own point; time of the own point (s).
    double startLatitude = 0;
    double startLongitude = 0;
    double startAltitude = 0;
    double endLatitude = 0;
    double endLongitude = 0;
    double endAltitude = 0;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    double time = 0;
    // Largest and smallest measured value over the run.
    double maxValue = 0;
    double minValue = 0;
    // The value (its meaning depends on the class) and the extent.
    double value = 0;
    double length = 0;
    // -1 left, 1 right, 0 no side.
    int32_t side = 0;
    // Type code in bits 0 to 15, variant flags in bits 24 to 26.
    uint32_t type = 0;
    // 0 (none) to 4.
    int64_t degree = 0;
    bool closeToUpper = false;
    bool closeToUnsafe = false;
    // Permitted, temporary and restricted (demanded by the deviation) speeds.
    VSpeeds prkSpeeds;
    VSpeeds tempSpeeds;
    VSpeeds restrictedSpeeds;
    // Marks attached to the deviation ("м", "ис", "з", "?" ...) and texts
    // printed in front of its short name.
    std::vector<std::wstring> comments;
    std::vector<std::wstring> prefixes;
    bool excluded = false;
    std::wstring exclusionReason;
    // Texts and facts of the track situation at the rounded coordinate.
    std::wstring situationText;
    std::wstring roadName;
    std::wstring roadCodeText;
    std::wstring dirCode;
    std::wstring wayName;
    std::wstring pchText;
    int32_t wayClass = 0;
    // The norm the value was compared with.
    double norm = 0;
    double passportRadius = 0;
    double passportLevel = 0;
    bool onSwitch = false;
    // Kilometre index in the low 32 bits, division index in the high 32 bits.
    int64_t kmDivisionIndex = 0;
    // Direction of movement and car orientation, +1 or -1, from the situation.
    int32_t moveDirection = 0;
    int32_t carOrientation = 0;
    // Facts of the place: a bridge or a tunnel of at least 25 m, an a-priori
    // point object near the coordinate, an interval object near the range,
    // the object kind, the section class (1 to 4 for the section codes 9 to
    // 12, else 0) and code, and the rule of project curves.
    bool onBridgeOrTunnel = false;
    bool pointObjectNear = false;
    bool intervalObjectNear = false;
    uint8_t objectKind = 0;
    int32_t sectionClass = 0;
    int32_t sectionCode = 0;
    bool prjCurve = false;
    // Set by the pit record only: a switch's first point, and a second point
    // of the pit's side, within 6 m of the rounded coordinate.
    bool switchFrontNear = false;
    bool switchRearNear = false;
    // The decoding modes of the ride that found the deviation; the built-in
    // defaults when empty.
    std::shared_ptr<const VDetectOptions> options;
    // The norms of that ride: the penalty tables and the condition makers
    // the record judges itself and its members by (they live for the
    // process). Null in a record read back after the ride, which judges by
    // the process-wide ones.
    const VDetectTables* tables = nullptr;
    const VConditionMakers* makers = nullptr;
};

// Gives a record the ride's decoding modes and norms.
void TakeRide(VOverstepData& data, const VRideContext& ride);
// Gives a record those of another record (of the same ride).
void TakeRide(VOverstepData& data, const VOverstepData& from);

class VBasicOverstep {
public:
    VBasicOverstep() = default;
    explicit VBasicOverstep(VOverstepData data) : data_(std::move(data)) {}
    virtual ~VBasicOverstep();

    // Coordinates rounded to whole metres, floor(x + 0.5): -2.5 gives -2.
    double GetBegin() const;
    double GetEnd() const;
    // From the smaller to the larger of GetBegin and GetEnd, both ends closed.
    VInterval GetRange() const;
    int32_t GetDpp() const { return data_.dpp; }
    int32_t GetStartDpp() const { return data_.startDpp; }
    int32_t GetEndDpp() const { return data_.endDpp; }
    int32_t GetPprFrameCode() const { return data_.pprFrameCode; }
    int32_t GetPprFileCode() const { return data_.pprFileCode; }
    double GetLatitude() const { return data_.latitude; }
    double GetLongitude() const { return data_.longitude; }
    double GetAltitude() const { return data_.altitude; }
    double GetTime() const { return data_.time; }
    double GetStartLatitude() const { return data_.startLatitude; }
    double GetStartLongitude() const { return data_.startLongitude; }
    double GetStartAltitude() const { return data_.startAltitude; }
    double GetEndLatitude() const { return data_.endLatitude; }
    double GetEndLongitude() const { return data_.endLongitude; }
    double GetEndAltitude() const { return data_.endAltitude; }
    int32_t GetSide() const { return data_.side; }
    double GetMaxValue() const { return data_.maxValue; }
    double GetMinValue() const { return data_.minValue; }
    // 0; the classes that keep a mean value give it.
    virtual double GetMeanValue() const;
    double GetCoord() const;
    double GetExactCoord() const { return data_.coord; }
    const VWayCoord& GetWayCoord() const { return data_.wayCoord; }
    double GetValue() const { return data_.value; }
    // The size of the value whatever its sign.
    double GetAbsValue() const { return data_.value < 0 ? -data_.value : data_.value; }
    double GetLength() const { return data_.length; }
    double GetNorm() const { return data_.norm; }
    void SetDegree(int64_t degree) { data_.degree = degree; }
    int64_t GetDegree() const { return data_.degree; }
    // How prominently the deviation is shown: 0 not as a deviation
    // (excluded), 4 prominent (restricts speed, degree above 2, or degree 2
    // close to its upper bound), else 3.
    virtual int GetDisplayLevel() const;
    bool IsCloseToUpper() const { return data_.closeToUpper; }
    bool IsCloseToUnsafe() const { return data_.closeToUnsafe; }
    // "<km> км <metre> м (<coordinate>) " and the name, degree, value,
    // length, extra, restriction and comment columns, each after one blank
    // (an empty column leaves its blank).
    virtual std::wstring GetDebugString() const;

    // Appends the text unless an equal comment (same characters, case and
    // blanks count) is there already.
    void AddComment(const std::wstring& text);
    // The comments joined by one blank.
    virtual std::wstring GetCommentText() const;
    // Appends the text, also when it is there already.
    void AddPrefix(const std::wstring& text);
    // The prefixes one after the other, nothing between them.
    std::wstring GetPrefixText() const;
    // The comments in order, the separator before each but the first.
    std::wstring JoinComments(const std::wstring& separator) const;
    // The comments joined by a tab.
    std::wstring GetCommentTextTabbed() const;
    // Some comment equals the text; with asPattern, or matches the text as a
    // whole as an ECMAScript regular expression (std::regex_error when it is
    // none).
    bool HasComment(const std::wstring& text, bool asPattern) const;
    // The first comment that matches the pattern as a whole; empty when none
    // does (std::regex_error for an invalid pattern).
    std::wstring FindComment(const std::wstring& pattern) const;

    // The closed ranges from the smaller to the larger of the stored begin
    // and end share a point (touching ends count).
    bool Intersects(const VBasicOverstep& other) const;
    // Nearness by the stored ends: within the distance of the nearest ends.
    virtual bool IsSameAs(const VBasicOverstep& other, double distance) const;
    // Nearest ends within the tuning distance WAVE_SELECTOR_DISTANCE.
    bool IsNear(const VBasicOverstep& other) const;
    // 0 when the ranges intersect, else the distance of the rounded coordinates.
    double GetDistance(const VBasicOverstep& other) const;
    // 0 when the ranges intersect, else the least and the greatest of the
    // four end-to-end distances.
    double GetMinEndDistance(const VBasicOverstep& other) const;
    double GetMaxEndDistance(const VBasicOverstep& other) const;

    // Compares the type code only: a flagged word answers for its plain code.
    bool IsType(uint32_t code) const { return GetType() == code; }
    // The type code (low 16 bits of the type word).
    uint32_t GetType() const;
    // The whole type word.
    uint32_t GetFlags() const { return data_.type; }
    // By the type code: 2 for the extra penalty types, 1 for the main and
    // curve penalty types, else 0.
    virtual int GetGroup() const;

    const VSpeeds& GetPrkSpeeds() const { return data_.prkSpeeds; }
    const VSpeeds& GetTempSpeeds() const { return data_.tempSpeeds; }
    const VSpeeds& GetRestrictedSpeeds() const { return data_.restrictedSpeeds; }
    void SetRestrictedSpeeds(const VSpeeds& speeds) { data_.restrictedSpeeds = speeds; }
    // Not excluded, the category's permitted speed set, and its restricted
    // speed lower.
    bool RestrictsCategory(VTrainCategory category) const;
    // For some train category the restricted speed is set and below the
    // permitted one (or that is not set). Ignores the excluded flag.
    virtual bool RestrictsSpeed() const;
    // HasTempSpeeds, RestrictsSpeed, and for some category the restricted
    // speed is lower than the temporary one.
    bool RestrictsTempSpeed() const;
    // The temporary speeds hold a set speed for passenger or freight trains.
    bool HasTempSpeeds() const;
    // The number of elementary deviations: 1.
    virtual int64_t GetAmount() const;
    // Penalty points: 0; the classes that carry points give them (the
    // table classes read the process-wide penalty tables).
    virtual int GetPenalty() const;
    // The cross-check of points against the degree and the restriction:
    // points above 0 at a degree of at most 1 become 0; that, 0 points at a
    // degree above 1, or fewer than 100 points on a deviation that restricts
    // speed is a mismatch, logged at debug level as "Ошибка вычисления
    // баллов: " and the description. True on a mismatch.
    bool CheckPenalty(int& points) const;
    // The same checks, only under "ЦДИ-436/р", logged as "Penalty table
    // verification warning: " with the description, the permitted speeds,
    // the norm, the radius, the side-wear norm and the points given. True on
    // a mismatch.
    bool VerifyPenalty(int& points, int norm, int radius, int wearNorm) const;
    void Exclude(const std::wstring& reason);
    bool IsExcluded() const { return data_.excluded; }
    void ClearExclusion();
    const std::wstring& GetExclusionReason() const { return data_.exclusionReason; }
    // Marks the value close to the unsafe limit: the flag, the comment "?"
    // (once), and with exclude set the exclusion "Близкое к предельному".
    void SetCloseToLimit(bool exclude);

    // Copies the facts of the track situation at the rounded coordinate (the
    // switch and object tests over the range): the situation's text, road
    // name and code, direction code, way name, track-distance text, bridge or
    // tunnel, passport curve radius and level, objects near, whether a switch
    // lies on the range, way class, section class and code, the rule of
    // project curves, direction of movement, car orientation, object kind and
    // the packed kilometre and division index, which it returns.
    int64_t SetSituation(const VTrackSituation& situation);

    int32_t GetWayClass() const { return data_.wayClass; }
    double GetPassportRadius() const { return data_.passportRadius; }
    double GetPassportLevel() const { return data_.passportLevel; }
    bool IsOnSwitch() const { return data_.onSwitch; }
    int64_t GetKmDivisionIndex() const { return data_.kmDivisionIndex; }
    int32_t GetMoveDirection() const { return data_.moveDirection; }
    int32_t GetCarOrientation() const { return data_.carOrientation; }
    bool IsOnBridgeOrTunnel() const { return data_.onBridgeOrTunnel; }
    bool HasPointObjectNear() const { return data_.pointObjectNear; }
    bool HasIntervalObjectNear() const { return data_.intervalObjectNear; }
    uint8_t GetObjectKind() const { return data_.objectKind; }
    int32_t GetSectionClass() const { return data_.sectionClass; }
    int32_t GetSectionCode() const { return data_.sectionCode; }
    bool IsPrjCurve() const { return data_.prjCurve; }
    bool IsSwitchFrontNear() const { return data_.switchFrontNear; }
    bool IsSwitchRearNear() const { return data_.switchRearNear; }

    // Column texts of the lists and reports, built afresh on each call.
    // The metre of the way coordinate, "%0.0f".
    virtual std::wstring GetPositionText() const;
    // The prefixes followed by the short name of the type code.
    virtual std::wstring GetNameText() const;
    // The short name of the whole type word, a blank and the flag words.
    std::wstring GetTypeText() const;
    // The degree; empty for degree 0 and when excluded.
    virtual std::wstring GetDegreeText() const;
    // The value and the length in the default number form.
    virtual std::wstring GetValueText() const;
    virtual std::wstring GetLengthText() const;
    // Empty.
    virtual std::wstring GetExtraText() const;
    // The penalty points; empty for 0 points and when excluded.
    virtual std::wstring GetPenaltyText() const;
    // The permitted speed of the category; "-" when it is not set.
    std::wstring GetCategorySpeedText(VTrainCategory category) const;
    // The restricted speed of the category when the permitted one is set
    // and the restricted one is set and lower; else "-".
    std::wstring GetRestrictedCategorySpeedText(VTrainCategory category) const;
    // The permitted speeds, short form under "ЦДИ-436/р", else compact.
    std::wstring GetPrkSpeedsText() const;
    // When the deviation restricts speed and is not excluded: the lowered
    // speeds (the restricted speed of each category where both are set and
    // it is lower), short form under "ЦДИ-436/р", else compact; else empty.
    virtual std::wstring GetRestrictionText() const;
    // GetCommentText.
    virtual std::wstring GetCommentColumnText() const;
    std::wstring GetPrefix() const { return GetPrefixText(); }
    // Local date and time, "dd.mm.yyyy hh:mm:ss:mmm".
    std::wstring GetTimeText() const;
    std::wstring GetRoadName() const { return data_.roadName; }
    std::wstring GetRoadCodeText() const { return data_.roadCodeText; }
    std::wstring GetDirCode() const { return data_.dirCode; }
    std::wstring GetSpareText() const { return std::wstring(); }
    std::wstring GetWayClassText() const { return std::to_wstring(data_.wayClass); }
    std::wstring GetSituationText() const { return data_.situationText; }
    std::wstring GetWayName() const { return data_.wayName; }
    std::wstring GetPchText() const { return data_.pchText; }
    // The km of the way coordinate; its metre, "%0.0f".
    std::wstring GetKmText() const;
    std::wstring GetMetreText() const;
    // The radius when 1 <= radius < 50000, else "-".
    std::wstring GetPassportRadiusText() const;
    // The level when it is not 0, else "-".
    std::wstring GetPassportLevelText() const;
    // "+" on a switch, else "-".
    std::wstring GetOnSwitchText() const;

    // Whether the kilometre sheets draw the deviation: every degree but 1,
    // and 1 when the option SHOW_DEGREE1_GEOMETRY is "Да".
    virtual bool IsShown() const;
    // A second answer with the same rule and its own class variants.
    virtual bool IsShownSecondary() const;

    // The members as they are.
    const VOverstepData& GetData() const { return data_; }
    // The norms of the ride that found the deviation, or the process-wide
    // ones (their not-installed error when there are none).
    const VDetectTables& GetTables() const;
    const VConditionMakers& GetMakers() const;
    // The class of the deviation, by which its constant answers are found.
    virtual VOverstepKind GetKind() const { return VOverstepKind::Root; }

protected:
    VBasicOverstep(const VBasicOverstep&) = default;
    VBasicOverstep& operator=(const VBasicOverstep&) = default;
    // The ride's decoding modes, or the built-in defaults.
    const VDetectOptions& GetOptions() const;

    VOverstepData data_;

private:
    bool IsShownBy(VShownRule rule) const;
    bool IsEmpty(VOverstepColumn column) const { return IsColumnAlwaysEmpty(GetKind(), column); }
};

using VOverstepPtr = std::shared_ptr<VBasicOverstep>;
