#pragma once

// The track situation: the a-priori picture of one way that the processing
// chain, the deviation records, the kilometre sheets and the window consult
// by absolute coordinate (metres), with the measured corrections of switches
// and joints made during a ride.
//
// Threads. The ride installs a new situation at every route section (by
// assignment to the process-wide object) while other threads may be asking
// it. The a-priori picture is therefore held as one immutable block behind a
// shared pointer: a new block is built aside and swapped in under the
// object's mutex, and every query takes its own reference to the block for
// its length, so it sees the old or the new situation whole. The per-frame
// queries read the block in force through an atomic pointer, without a lock,
// and may answer by reference into it: a block replaced stays alive for a
// grace period (kGracePeriod, many orders of magnitude longer than a query
// takes) before a later installation lets it go. What changes
// during a ride (ride values, switch and joint corrections, working zero
// lines) is guarded by the same mutex; the per-frame queries read the working
// lines in force through atomic pointers too, and a line replaced stays alive
// for the grace period like a picture. The remembered positions of the three
// searched lists have mutexes of their own. The picket speeds are worked out
// with the picture and read without a lock. No query throws for a coordinate outside the a-priori data.
//
// Errors: every query by coordinate answers outside the data with its fixed
// fallback and throws nothing; a file the situation writes reports failure by
// its result and a log line.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "baselib/interval.h"
#include "baselib/mathlib.h"
#include "baselib/speeds.h"
#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/oversteps/tracksituation.h"
#include "calclib/situation/cachedrecordlist.h"
#include "calclib/situation/correctedswitch.h"

class VDetectOptions;
class VZeroLine;
class VMvParameter;

// The frames of one curve, in ride order.
using VCurveFrames = std::deque<std::shared_ptr<VMvParameter>>;

// What one curve stretch is fitted from, by the parameters of
// VZeroLine::Build; every list ascends in coordinate.
struct VCurveFit {
    std::deque<point_t> marking;
    std::deque<point_t> measured;
    std::deque<point_t> directionPairs;  // (coordinate, curve mark)
    std::deque<point_t> tagPairs;        // (coordinate, path-sensor count)
    std::deque<point_t> checkPoints;
    std::pair<double, double> lengths{10, 10};
    VSpeeds speeds;
    bool switchFlag = false;
    bool repositoryFlag = false;
};

// Completes the frames of a curve cut by the end of the ride with their
// mirror images about the last frame (the first image at its coordinate),
// and those of a curve cut by the start with the images about the first
// frame, put in front. An empty queue is left alone.
void AppendMirroredFrames(VCurveFrames& frames);
void PrependMirroredFrames(VCurveFrames& frames);
// A copy of the frame with its coordinates reflected about the pivot's.
std::shared_ptr<VMvParameter> MakeMirroredFrame(const VMvParameter& frame, const VMvParameter& pivot);

class VSituation : public VTrackSituation, public VSituationWriter {
public:
    static constexpr const char* kClassName = "class VSituation";
    static constexpr size_t kNotFound = static_cast<size_t>(-1);
    // How long a replaced picture stays alive for the readers that took it.
    static constexpr std::chrono::seconds kGracePeriod{10};

    // Empty: unloaded a-priori data, empty lists, constant zero lines.
    VSituation();
    explicit VSituation(const VAprinfo& aprinfo);
    // Copies keep the answers, drop the remembered search positions and share
    // the zero lines' traits.
    VSituation(const VSituation& other);
    VSituation& operator=(const VSituation& other);
    // Installs other's picture without copying it: the way the ride puts the
    // situation it built aside into the process-wide object.
    VSituation& operator=(VSituation&& other);
    ~VSituation() override;

    // The decoding modes the situation answers by: those of the ride it
    // serves, from when the ride hands them at its start (null: the published
    // ones again); until then the snapshot published last, at each query
    // (the window, tests). Copies and assignments take the other's.
    void SetRideOptions(std::shared_ptr<const VDetectOptions> options);

    // Replaces the a-priori copy and rebuilds everything derived from it.
    // The joint correction events, the corrected joint coordinates and the
    // ride values stay.
    void SetAprinfo(const VAprinfo& aprinfo);
    // The a-priori copy; the reference lasts until the next SetAprinfo or
    // assignment, so a thread other than the ride's takes GetAprinfoShared.
    const VAprinfo& GetAprinfo() const;
    std::shared_ptr<const VAprinfo> GetAprinfoShared() const;

    // ------------------------------------------------------------ ride values
    void SetVps(const std::wstring& text);
    void SetVpsVendor(const std::wstring& text);
    void SetVpsModel(const std::wstring& text);
    std::wstring GetVps() const;
    std::wstring GetVpsVendor() const;
    std::wstring GetVpsModel() const;
    void SetCarOrientation(int32_t value) override;
    int32_t GetCarOrientation() const override;
    void SetMoveDirection(int32_t value) override;
    int32_t GetMoveDirection() const override;
    void SetStartGpsTime(double value) override;
    double GetStartGpsTime() const override;
    void SetRideTime(uint32_t value) override;
    uint32_t GetRideTime() const override;
    // 0 working, 1 control, 2 reconciliation, 3 additional, 4 debug; -1 unset.
    void SetRideKind(int32_t value);
    int32_t GetRideKind() const;

    // The passport markers and then the markers, each marker a line (text, a
    // blank, its time), each list followed by an empty line, as UTF-8 with a
    // byte-order mark. False, and an error record naming the path, when the
    // file cannot be written.
    bool WriteMarkers(const std::wstring& path) const;

    // ------------------------------------------------- derived lists and lines
    std::vector<VAprinfoKmRecord> GetSectionKmList() const;
    std::vector<VAprinfoDivisionRecord> GetDivisionList() const;
    std::vector<VAprinfoSpeedRecord> GetSpeedList() const;
    std::vector<VAprinfoChamJointRecord> GetChamJoints() const;
    std::vector<VAprinfoGNSSLabel> GetGnssLabels() const;
    std::deque<VMarkerList> GetMarkerLists() const override;
    double GetWayLength() const override;
    std::vector<VCorrectedSwitch> GetCorrectedSwitches() const;
    std::vector<VAprinfoBasicLabel> GetInsulatedJoints() const;
    // The zero lines; each pointer keeps its line alive across installations.
    std::shared_ptr<const VZeroLine> GetPassportLevelLine() const;
    std::shared_ptr<const VZeroLine> GetPassportPlanLine() const;
    std::shared_ptr<const VZeroLine> GetGaugeNormLine() const;
    std::shared_ptr<const VZeroLine> GetWearNormLine() const;
    std::shared_ptr<const VZeroLine> GetWorkingLevelLine() const;
    std::shared_ptr<const VZeroLine> GetWorkingPlanLine() const;
    void SetWorkingLevelLine(const VZeroLine& line) override;
    void SetWorkingPlanLine(const VZeroLine& line) override;

    // ---------------------------------------------- kilometre and division
    size_t GetKmIndex(double x) const;
    int32_t GetKmNum(double x) const override;
    size_t GetDivisionIndex(double x) const;
    // With speedStatus 4 the km index alone; otherwise the km index in the
    // lower and the division index in the upper 32 bits; all bits set when
    // not found.
    uint64_t GetKmDivisionIndex(double x) const override;
    std::wstring GetPchNum(double x) const override;
    std::wstring GetPchuNum(double x) const override;
    std::wstring GetDistantionType(double x) const override;
    std::wstring GetAdminSectionString(double x) const override;
    std::wstring GetAdminSectionPostfix(double x) const override;

    // ------------------------------------------------------ railway coordinate
    VWayCoord GetRealCoord(double x) const override;
    VAprinfoKmRecord GetKm(double km) const override;
    VPkInfo GetPk(double x) const;
    VAprinfoKmRecord FindNearestKm(double x) const override;
    // Latitude and longitude in radians; an empty record unless a GNSS label
    // lies within 100 m.
    VAprinfoKmRecord FindKmByGnss(double latitude, double longitude) const override;
    bool IsInDirection(double x) const override;
    bool IsFirstKm(int32_t km) const override;
    bool IsLastKm(int32_t km) const override;
    // The smallest line class above 0 over [a, b]; 0 when none.
    int32_t GetLineClass(double a, double b) const override;
    // The a-priori data are loaded.
    bool HasAprinfo() const override;
    // No operation adds a measured stretch, so no coordinate lies in one.
    bool FindExclusion(double x) const override;
    // The repair project's name and its start date.
    std::wstring GetRepairProjectName() const override;
    VTime GetRepairProjectDate() const override;
    // SelectFrameTime with the process-wide decoding modes (their defaults
    // before they are loaded), this situation's start GPS time and the
    // computer's clock.
    uint32_t GetFrameTime(const VMvImportedParameter& frame) const override;

    // ---------------------------------------------------------------- speeds
    // The order speeds of the record holding x, its end included: a
    // reference into the picture, valid while the situation lives.
    const VSpeeds& GetSpeeds(double x) const override;
    VSpeeds GetMaxSpeeds(double a, double b) const override;
    VSpeeds GetMinSpeeds(double a, double b) const override;
    VSpeeds GetSectionMaxSpeeds() const;
    // The largest speeds over the picket holding x, worked out with the
    // picture.
    const VSpeeds& GetPkSpeeds(double x) const override;
    VSpeed GetTransitionSpeed(double x, VTrainCategory category) const;
    // The situation holds no override speeds: the a-priori speed of the
    // category at x.
    VSpeed GetSpeed(double x, VTrainCategory category) const override;
    VSpeeds GetTempSpeeds(double x) const override;
    VSpeeds GetTempSpeedsInRange(double a, double b) const override;
    std::set<uint16_t> GetSpeedCategories(double a, double b) const;
    bool IsHighSpeedRange(const VInterval& interval) const;
    bool HasSpeeds() const override;
    bool HasRepairProjectSpeeds() const override;

    // ----------------------------------------------------- texts and headers
    std::wstring GetWayName() const override;
    std::wstring GetDirCode() const override;
    std::wstring GetDirName() const override;
    std::wstring GetAprinfoVersionText() const;
    VTime GetAprinfoRideDate() const;
    std::wstring GetRoadCodeText(double x) const override;
    std::wstring GetRoadName(double x) const override;
    std::wstring GetStationText(double x) const override;

    // ------------------------------------------------ other values at x
    int32_t GetRailType(double x) const override;
    int32_t GetHoleDiameter(double x) const override;
    int32_t GetWayClass(double x) const override;
    int32_t GetSpalaType(double x) const;
    bool IsCheckSection(int type, double x) const override;
    float GetCheckSectionMoWidth(int type, double x) const override;
    float GetCheckSectionSkoWidth(int type, double x) const override;
    bool IsWob(double x, int side) const;
    bool IsLongBridgeOrTunnel(double x) const override;
    // The VPS text of the ride.
    std::wstring GetText() const override;
    // The a-priori data hold no lists of point objects, interval objects,
    // object descriptions or coded section records: no object is near, no
    // object kind (0) and no section code (0) at any place.
    bool HasPointObjectNear(const VInterval& range) const override;
    bool HasIntervalObjectNear(const VInterval& range) const override;
    uint8_t GetObjectKind(double x) const override;
    int32_t GetSectionCode(double x) const override;
    // The corrupt flag of the frame's geometry point (MakeGeometryCorruptPoint).
    bool IsGeometryCorrupt(const VMvParameter& frame) const override;
    bool IsSubgrade(double x) const;
    int32_t GetTempSpeedReasonId(double x) const;
    int32_t GetTempSpeedReasonGroup(double x) const;

    // ------------------------------------------ record lists over (a, b)
    std::vector<VAprinfoDivisionRecord> SelectDivisions(double a, double b) const;
    std::vector<VAprinfoSpeedRecord> SelectSpeedRecords(double a, double b) const;
    std::vector<VAprinfoTempSpeedRecord> SelectTempSpeedRecords(double a, double b) const;
    std::vector<VAprinfoRepairRecord> SelectRepairs(double a, double b) const;
    std::vector<VAprinfoRailRecord> SelectRailTypes(double a, double b) const;
    std::vector<VAprinfoPntRecord> SelectStations(double a, double b) const;
    std::vector<VAprinfoTestrunRecord> SelectTestruns(double a, double b) const;
    std::vector<VAprinfoObjectDescrRecord> SelectSubgrades(double a, double b) const;
    VAprinfoCurveSet SelectPassportCurves(double a, double b) const;
    std::vector<VAprinfoWobRecord> SelectWobLabels(double a, double b, int side) const;

    // ------------------------------------------------- values of the lines
    // The working plan line: versines of the 4.1 m + 17.4 m chord (mm).
    double GetPlanZeroLine(double x) const override;
    // The same on the symmetric 20 m chord.
    double GetSymmetricPlanZeroLine(double x) const;
    int GetPlanSign(double x) const;
    int GetPlanElementKind(double x) const;
    line_t GetPlanZeroLineSegment(double x) const;
    VInterval GetPlanSegmentRange(double x) const;
    // GetPlanSegmentRange.
    VInterval GetPlanElementRange(double x) const override;
    int64_t CountPlanBreakPoints(const VInterval& interval) const;
    // The working level line: cross level (mm).
    double GetLevelZeroLine(double x) const;
    int GetLevelSign(double x) const;
    int GetLevelElementKind(double x) const;
    line_t GetLevelZeroLineSegment(double x) const;
    double GetLevelSegmentLength(double x) const;
    int64_t CountLevelBreakPoints(const VInterval& interval) const;
    // The larger |y| of the segment's break points, rounded.
    double GetRoundedLevel(double x) const;
    // GetRoundedLevel.
    double GetZeroLineLevel(double x) const override;
    double GetPassportPlanZeroLine(double x) const override;
    int GetPassportPlanSign(double x) const override;
    // A passport plan break point inside the interval has the sign of y.
    bool HasPassportPlanBreakPoint(const VInterval& interval, int sign) const override;
    int GetPassportLevelElementKind(double x) const;
    double GetPassportLevelSegmentLength(double x) const;
    double GetPassportRoundedLevel(double x) const;
    double GetCurveLevel(double x) const override;
    int GetNormWidthElementKind(double x) const override;
    // The working lines as point files; false (and an error record naming the
    // path) when the file cannot be written.
    bool SaveLevelZeroLine(const std::wstring& path) const;
    bool SavePlanZeroLine(const std::wstring& path) const;

    // ---------------------------------------------- curves and norms at x
    // The level to which the cross level is compared: the straight-track
    // norm, faded to 0 over 10 m on the side of a norm change, unless the
    // line's value at x lies outside the band between 0 and that norm.
    double GetLevelBase(double x, const VZeroLine& line) const;
    double GetLevelZero(double x) const override;
    double GetPassportLevelZero(double x) const override;
    // 0 outside the direction; -1 where the working plan line is above 0, 1
    // where it is below; else the straight-track thread.
    int32_t GetCurveSide(double x) const override;
    bool IsInPlanCurve(double x) const override;
    // From the passport plan line (50000 on straight track), rounded.
    double GetCurveRadius(double x) const override;
    double GetPassportCurveRadius(double x) const;
    // From the working plan line, sign kept, rounded.
    double GetZeroLineRadius(double x) const override;
    bool IsPrjCurve(double x) const override;
    double GetMaxNormWidth(double x) const override;
    double GetMinNormWidth(double x) const override;
    // The a-priori straight-track norm (the mean of the eleven metres from
    // x - 5 to x + 5 where it changes anywhere among them) or the gauge norm
    // line's value, the larger.
    double GetPassportNormWidth(double x) const;
    double GetWearNorm(double x) const override;
    bool IsGauge1520OnSpala(double x) const override;
    // Half the unbalanced-acceleration base of the greatest speed, averaged
    // over 21 m where it changes.
    double GetAnpNorm(double x) const override;
    // The same with the larger of the passenger and freight speeds.
    double GetAnpNormPassFreight(double x) const override;
    // The wear correction of the rail type at x, when it is enabled.
    double GetP50WearCorrection(double x) const;
    // The same whether enabled or not, for callers that read the option
    // themselves.
    double GetRailWearCorrection(double x) const override;

    // --------------------------------------------- per-curve working lines
    // Refits the working level (plan) line over one curve from the frames
    // measured on it; side is the curve's side (-1 or 1), the flag lets the
    // fit use the repositories. A curve without enough support changes
    // nothing.
    void BuildCurveLevelZeroLine(const VCurveFrames& frames, int32_t side, bool flag) override;
    void BuildCurvePlanZeroLine(const VCurveFrames& frames, int32_t side, bool flag) override;
    // The fits the two above hand to VZeroLine::Build; nothing when the
    // curve is not to be fitted (logged as the refinement would).
    std::optional<VCurveFit> PrepareCurveLevelFit(const VCurveFrames& frames, int32_t side, bool flag) const;
    std::optional<VCurveFit> PrepareCurvePlanFit(const VCurveFrames& frames, int32_t side, bool flag) const;

    // ------------------------------------------ switch and joint corrections
    // Ties a measured switch part to the nearest switch within
    // MAX_SWITCH_CORRECTION_DISTANCE; otherwise only logs it.
    void AddSwitchCorrection(const VSwitchCorrectionEvent& event) override;
    // Moves the insulated joint 1 to 6 m from a measured rail gap, once.
    void CorrectJoint(double x, int side) override;
    size_t GetCorrectionCount() const;
    // std::out_of_range past the end.
    VJointCorrectionEvent GetCorrectionEvent(size_t index) const;
    VSwitchFound HasSwitchInRange(const VInterval& interval) const override;
    VSwitchFound HasSwitchAt(double x) const;
    VSwitchFound FindSwitchInRange(const VInterval& interval, int32_t side, bool intersect) const override;
    VSwitchFound FindSwitchBySide(const VInterval& interval, int32_t side, bool intersect) const override;
    VSwitchFound FindMark122Switch(const VInterval& interval) const;
    // The zone of a 1/22 crossing: FindMark122Switch.
    bool FindSwitchZone(const VInterval& interval) const override;
    bool HasSwitchPointInRange(const VInterval& interval, int side) const override;
    bool HasSwitchRearInRange(const VInterval& interval, int side) const;
    bool HasSwitchFrontInRange(const VInterval& interval) const;
    bool HasSwitchFrontPartInRange(const VInterval& interval) const;
    std::vector<VCorrectedSwitch> GetSwitchesInRange(const VInterval& interval) const;
    bool IsOutsideFrogZone(double x) const override;
    bool IsOutsideFrogZone(const VInterval& interval) const override;
    bool HasChamJointNear(const VInterval& interval) const override;
    bool HasInsulatedJointNear(const VInterval& interval) const;
    std::vector<VAprinfoBasicLabel> SelectInsulatedJoints(const VInterval& interval) const;
    // The CSV list of the corrected switches. False, and an error record
    // naming the path, when the file cannot be written.
    bool WriteSwitchCorrections(const std::wstring& path) const;

    // The two halves of the state, and what the queries read of the
    // options, defined in the library's own sources.
    struct Data;
    struct RideState;
    struct Settings;

    // The settings in force: the ride's, else those of the published options.
    const Settings& CurrentSettings() const;

private:

    // The picture in force, held for the length of one query.
    std::shared_ptr<const Data> Picture() const;
    // The same without a lock or a count, for the per-frame queries: a
    // picture replaced stays alive for kGracePeriod.
    const Data& Current() const { return *current_.load(std::memory_order_acquire); }
    // Installs a picture (under mutex_): the one before is kept for the
    // grace period, older ones let go.
    void InstallPicture(std::shared_ptr<const Data> picture);
    // The same for the ride's settings.
    void InstallRideSettings(std::shared_ptr<const Settings> settings);
    // Points the per-frame queries at the ride's working lines (under
    // mutex_); the lines replaced are kept for the grace period.
    void PublishWorkingLines(std::shared_ptr<const VZeroLine> oldLevel, std::shared_ptr<const VZeroLine> oldPlan);
    // The working lines in force, without a lock or a count.
    const VZeroLine& WorkingLevelLine() const { return *workingLevel_.load(std::memory_order_acquire); }
    const VZeroLine& WorkingPlanLine() const { return *workingPlan_.load(std::memory_order_acquire); }
    // Index of the first candidate switch of a scan over the interval.
    static size_t FirstCandidate(const std::vector<VCorrectedSwitch>& switches, double begin, int sideCorrection);

    mutable std::mutex mutex_;
    std::shared_ptr<const Data> data_;
    std::atomic<const Data*> current_{nullptr};
    template <class T>
    struct Retired {
        std::shared_ptr<const T> object;
        std::chrono::steady_clock::time_point since;
    };
    std::deque<Retired<Data>> retired_;
    // The ride's settings (null: none); replaced ones are kept like the
    // pictures.
    std::shared_ptr<const VDetectOptions> rideOptions_;
    std::shared_ptr<const Settings> rideSettingsOwner_;
    std::atomic<const Settings*> rideSettings_{nullptr};
    std::deque<Retired<Settings>> retiredSettings_;
    std::unique_ptr<RideState> ride_;
    std::atomic<const VZeroLine*> workingLevel_{nullptr};
    std::atomic<const VZeroLine*> workingPlan_{nullptr};
    std::deque<Retired<VZeroLine>> retiredLines_;
    // An unusable GPS-based frame time was logged since the ride's options
    // were set.
    mutable std::atomic<bool> frameTimeReported_{false};
};
