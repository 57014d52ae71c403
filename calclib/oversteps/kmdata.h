#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "baselib/constset.h"
#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "baselib/vtime.h"
#include "calclib/aprinfo/aprinforecords.h"

class VBasicOverstep;
class VDetectOptions;
class VMvParameter;
class VTrackSituation;

// A set of deviation type codes as the kilometre's queries take it: a view of
// constant words (one of the shared sets, or an array the caller keeps).
class VOverstepTypeSet {
public:
    template <std::size_t N>
    VOverstepTypeSet(const VConstSet<uint32_t, N>& set) : items_(&*set.begin(), N)
    {
    }
    explicit VOverstepTypeSet(std::span<const uint32_t> items) : items_(items) {}

    // Walks the members.
    bool contains(uint32_t code) const;
    std::span<const uint32_t> items() const { return items_; }

private:
    std::span<const uint32_t> items_;
};

// The facts of a kilometre's place as it is opened: its a-priori record,
// speeds, classes and texts.
struct VMVKmPlace {
    VAprinfoKmRecord km;
    VSpeeds speedsAtBegin;
    VSpeeds minSpeeds;
    VSpeeds maxSpeeds;
    VSpeeds tempSpeeds;
    // 1 "ЦП-515", 3 "ЦП-617", 2 "ЦДИ-436/р", 0 otherwise.
    int32_t instruction = 0;
    // Smallest line class above 0 over the kilometre; 0 when none.
    int32_t lineClass = 0;
    bool first = false;
    bool last = false;
    bool aprinfoFlag = false;
    // Where the kilometre was opened: the first frame's coordinate.
    double coord = 0;
    // Kilometre index low, division index high; -1 before it is set.
    int64_t kmIndex = -1;
    std::wstring roadName;
    std::wstring stationText;
    std::wstring pchText;
    std::wstring pchuText;
    std::wstring distanceType;
    std::wstring sectionText;
    std::wstring sectionPostfix;
    // The decoding modes of the ride; the built-in defaults when empty.
    std::shared_ptr<const VDetectOptions> options;
};

// The data of one kilometre of a ride: its a-priori record, the frames that
// fell into it, the deviations found on it, its speeds and the texts that
// name its place, with its counts, sums, score, mark and texts.
//
// Threads: the kilometre stage fills it (AddFrame, AddOverstep,
// PushFrontOverstep) and passes it on by shared pointer; from then on it is
// only read, by several threads at once, without locks. Every query
// recomputes from the queues.
//
// Errors: GetFrame, GetOverstep, GetFramesMinCoord and GetTime raise
// std::out_of_range for an index past the end or a kilometre without frames.
class VMVKmData {
public:
    using FramePtr = std::shared_ptr<VMvParameter>;
    using OverstepPtr = std::shared_ptr<VBasicOverstep>;
    using FrameRange = std::pair<size_t, size_t>;

    explicit VMVKmData(VMVKmPlace place);
    // Reads the place of kilometre km, opened at coord, from the situation.
    VMVKmData(int32_t km, double coord, const VTrackSituation& situation, int32_t instruction,
              std::shared_ptr<const VDetectOptions> options = nullptr);
    // The same with the instruction code of the option INSTRUCTION of the
    // decoding modes given (the built-in defaults when empty).
    VMVKmData(int32_t km, double coord, const VTrackSituation& situation,
              std::shared_ptr<const VDetectOptions> options = nullptr);
    ~VMVKmData();

    // Filling, by the kilometre stage only.
    void AddFrame(FramePtr frame);
    // A deviation added after the kilometre's failure (10035) or no-speeds
    // (10080) record is excluded ("Км исключен из оценки").
    void AddOverstep(OverstepPtr overstep);
    // The service deviations of the kilometre go to the front.
    void PushFrontOverstep(OverstepPtr overstep);
    // The closing step of the kilometre stage, over the kilometre's own
    // frames (GetKmFrameRange). When more than a third of them have a corrupt
    // geometry point, the deviations of groups 1, 2 and 7 are excluded ("Км
    // исключен из оценки"), unless the speeds come from a repair project, and
    // a failure record (10035) goes to the front. A deviation whose extent
    // holds an own frame taken on a side track is excluded ("Съезд на боковой
    // путь"). When the largest speeds hold neither a passenger nor a freight
    // speed, a no-speeds record (10080) follows at the front.
    void Close(const VTrackSituation& situation);

    // ------------------------------------------------------ frames and place
    size_t GetFrameCount() const { return frames_.size(); }
    const VMvParameter& GetFrame(size_t i) const;
    const FramePtr& GetFramePtr(size_t i) const { return frames_.at(i); }
    // 1 when the last frame's coordinate is above the first's, -1 below, else 0.
    int GetDirection() const;
    // Mean of the frames' speeds rounded half away from zero; 0 without frames.
    int GetMeanSpeed() const;
    // 1 when GetMeanSpeed is not negative, else -1.
    int GetKmDirection() const;
    double GetFramesMinCoord() const;
    double GetCounterSpan() const;
    bool GetStartFlag() const;
    // The first frame's time, read as local time.
    VTime GetTime(const VTrackSituation& situation) const;
    double GetBegin() const { return place_.km.base; }
    double GetEnd() const { return place_.km.end; }
    double GetLength() const { return place_.km.end - place_.km.base; }
    int32_t GetKmNum() const { return place_.km.km; }
    double GetStartMetre() const { return place_.km.start_m; }
    int32_t GetInstructionCode() const { return place_.instruction; }
    const VAprinfoKmRecord& GetKmRecord() const { return place_.km; }
    const VMVKmPlace& GetPlace() const { return place_; }
    int32_t GetLineClass() const { return place_.lineClass; }
    bool IsFirst() const { return place_.first; }
    bool IsLast() const { return place_.last; }
    double GetCoord() const { return place_.coord; }
    int64_t GetKmIndex() const { return place_.kmIndex; }
    const VSpeeds& GetSpeedsAtBegin() const { return place_.speedsAtBegin; }
    const VSpeeds& GetMinSpeeds() const { return place_.minSpeeds; }
    const VSpeeds& GetMaxSpeeds() const { return place_.maxSpeeds; }
    const VSpeeds& GetTempSpeeds() const { return place_.tempSpeeds; }
    std::wstring GetComment() const { return place_.roadName; }
    std::wstring GetTitle() const { return place_.stationText; }
    std::wstring GetPchText() const { return place_.pchText; }
    std::wstring GetPchuText() const { return place_.pchuText; }
    std::wstring GetDistanceType() const { return place_.distanceType; }
    std::wstring GetSectionText() const { return place_.sectionText; }
    std::wstring GetAdminPostfix() const { return place_.sectionPostfix; }

    // ----------------------------------------- frame range and side tracks
    // Indices [first, last] of the frames that carry the kilometre's own km
    // index; empty (nullopt) when none does.
    std::optional<FrameRange> GetKmFrameRange(const VTrackSituation& situation) const;
    // The stretches of the frame range measured on a side track, each run of
    // flagged frames from its first to its last frame, both ends closed.
    std::deque<VInterval> GetSidewayRanges(const VTrackSituation& situation) const;
    // min(length, ceil(measured - side-track stretches)).
    double GetCheckedLength(const VTrackSituation& situation) const;

    // ------------------------------------------------------------ deviations
    size_t GetOverstepCount() const { return oversteps_.size(); }
    const OverstepPtr& GetOverstep(size_t i) const { return oversteps_.at(i); }
    bool IsCorrupt() const;
    bool HasNoSpeeds() const;
    bool HasRestriction(VOverstepTypeSet types) const;
    int64_t SumPoints(uint32_t type, int64_t degree) const;
    int64_t SumPointsByTypes(VOverstepTypeSet types, int64_t degree) const;
    int64_t GetCategoryPoints(int group) const;
    int64_t SumCategoryPoints(int group, int64_t degree) const;
    size_t CountCategoryDegree(int group, int64_t degree) const;
    size_t CountRestrictions(int group) const;
    bool HasOverstepsOfKind(int group) const { return CountRestrictions(group) != 0; }
    size_t CountCategoryRestrictions(int group, VTrainCategory category) const;
    size_t CountAllRestrictions() const;
    VSpeeds GetRestrictedSpeeds(VOverstepTypeSet types) const;
    VSpeeds GetCategoryRestrictedSpeeds(int group) const;
    VSpeeds GetAllRestrictedSpeeds() const;

    // ------------------------------------------------------ score and mark
    // Line class not 7 and the largest permitted speed above 60 km/h.
    bool IsFast() const;
    int GetTypesScore(VOverstepTypeSet types) const;
    int GetMainScore() const;
    int GetCurveScore() const;
    int GetExtraScore() const;
    int GetMainCurveScore() const { return GetMainScore() + GetCurveScore(); }
    int GetTotalScore() const { return GetMainScore() + GetCurveScore() + GetExtraScore(); }
    int GetCurveScore436() const { return place_.instruction == 2 ? GetCurveScore() : 0; }
    int GetExtraScore436() const { return place_.instruction == 2 ? GetExtraScore() : 0; }
    // Instruction 2: GetMainScore; otherwise VKmAssessment's.
    int GetScore() const;
    // Instruction 2: GetMark436; otherwise VKmAssessment's.
    int GetMark() const;
    int GetMark436() const;

    // ----------------------------------------------------------------- texts
    std::wstring GetDescription(VOverstepTypeSet types) const;
    std::wstring GetScoreText(int group, const VTrackSituation& situation) const;
    std::wstring GetSpeedsText(const VTrackSituation& situation) const;
    std::wstring GetMarkText() const;
    std::wstring GetRestrictionCountText(int group) const;
    std::wstring GetCategoryRestrictionText(int group) const;
    std::wstring GetAllRestrictionText() const;
    std::wstring GetKmNumText() const;

private:
    const VDetectOptions& GetOptions() const;
    // A speed set in the form of the instruction in force.
    std::wstring SpeedsToText(const VSpeeds& speeds) const;
    // A VKmAssessment fed with every deviation in queue order.
    int Assess(bool mark) const;

    VMVKmPlace place_;
    std::deque<FramePtr> frames_;
    std::deque<OverstepPtr> oversteps_;
    // A failure or no-speeds record is held.
    bool unassessed_ = false;
};

// The greatest total score that still earns the mark: instructions 1 and 3
// mark 3 499, 4 149, otherwise 39; instruction 2 mark 3 100 (fast) or 200, 4
// 25 or 40, otherwise 5 or 10; any other instruction 0.
int GetMarkThreshold(int instruction, int mark, bool fast);

// The mark word: 2 "Неуд.", 3 "Уд.", 4 "Хор.", 5 "Отл.", any other "-".
std::wstring GetMarkWord(int mark);
